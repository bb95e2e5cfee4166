#pragma once
#include "Common/ExactValue.h"
#include "Common/SharedBytes.h"
#include "platform/ado/AdoRowStore.h"
#include "platform/ado/AdoTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

// Reading one stored cell in the forms fields offer (see AdoField.h for the text forms).
namespace AdoCellValue {

QString Text(const TAdoRowStore& store, int64_t row, int column, TAdoFieldType type);
QVariant Value(const TAdoRowStore& store, int64_t row, int column, TAdoFieldType type);
// The value without loss (date-times to the microsecond). An integer of a Boolean field is a
// Boolean when it is 1 or 0 and stays the integer it is otherwise.
TExactValue Exact(const TAdoRowStore& store, int64_t row, int column, TAdoFieldType type);
QByteArray Bytes(const TAdoRowStore& store, int64_t row, int column, TAdoFieldType type);
// The bytes of Bytes without a copy of the value where the store holds them (a BLOB may be
// hundreds of megabytes): they keep the store alive.
TSharedBytes SharedBytes(const std::shared_ptr<const TAdoRowStore>& store, int64_t row, int column,
                         TAdoFieldType type);
QDateTime DateTime(const TAdoRowStore& store, int64_t row, int column);

// Date-times are wall-clock values, as the databases keep them: no zone, so that no gap or fold
// of summer time can move them or make them invalid.
QDateTime WallClock(const QDate& date, const QTime& time);
// Text in a date format, optionally followed by a space or "T" and a time format, as a
// wall-clock value; invalid when it does not match.
QDateTime ParseWallClock(const QString& text, const QString& format);
// A date-time stored as text in one of the forms the layer reads ("2024-01-05",
// "2024-01-05 10:00:00", "2024-01-05 10:00:00.250", "2024-01-05T10:00:00", "2024/01/05",
// "2024/01/05 10:00:00"; surrounding blanks ignored); invalid otherwise.
QDateTime ParseStoredDateTime(const QString& text);

// A date or date-time text before the common era, " BC" after the value as PostgreSQL writes it
// and the grid shows it ("0044/03/15 17:53:28 BC", "0044-03-15 17:53:28+05:53:28 BC"): the text
// without " BC", its year Y made one of the common era with the same leap years (those of the
// year Y - 1, 1 BC being a leap year; the calendar repeats every 400 years), so that its form
// and its day read as any other's. Nothing for any other text.
struct TCommonEraTwin {
    QString Text;
    int YearsBefore = 0; // Y
    // A date-time read from Text as the one the text stands for (Qt counts 1 BC as the year -1).
    QDateTime Original(const QDateTime& read) const;
};
std::optional<TCommonEraTwin> CommonEraTwin(const QString& text);

// A date, time or date-time value written as text in the form of `sample`, a value of the same
// column held as text ("2024-01-05", "2024/01/05 10:00", "2024-01-05T10:00:00.250"): a column
// that keeps its dates as text keeps one form. Whatever the value holds beyond the sample's
// form (a time, seconds, milliseconds) is added rather than lost. A null QString when the
// sample is no such text or the value is no such value.
QString InTextFormOf(const QVariant& value, const QString& sample);

// A double as Delphi's FloatToStr wrote it: 15 significant digits, "1E20" / "1.5E-7".
QString FloatText(double value);

} // namespace AdoCellValue
