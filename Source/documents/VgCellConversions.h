#pragma once
// Text conversions of the grid's cells, with the run-time library's rules: the boolean words,
// whole numbers, floating-point numbers with the locale's decimal point, and dates in the
// regional short form "yyyy/MM/dd" (date and time: "yyyy/MM/dd HH:mm:ss", the time left out at
// midnight).
#include <QDateTime>
#include <QString>
#include <optional>

namespace VgCellConversions {

// 0 is false, any other number true; the words True and False in any letter case.
std::optional<bool> TryStrToBool(const QString& text);
// Throws EVgError for a text that is not boolean.
bool StrToBool(const QString& text);
// Anything unreadable counts as false.
bool StrToBoolLenient(const QString& text);

std::optional<int> TryStrToInt(const QString& text);
// Throws EVgError for an empty or non-integer text.
int StrToInt(const QString& text);

std::optional<double> TryStrToFloat(const QString& text);
// The shortest text of the number, up to 15 significant digits (1.50 gives "1.5").
QString FloatToStr(double value);

std::optional<QDate> TryStrToDate(const QString& text);
std::optional<QDateTime> TryStrToDateTime(const QString& text);
QString DateToStr(const QDate& date);
QString DateTimeToStr(const QDateTime& dateTime);

} // namespace VgCellConversions
