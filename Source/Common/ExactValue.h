#pragma once
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstdint>

// A value as the database holds it, for everything that leaves the program as a copy of it
// (CSV, INSERT scripts, workbooks, conditions built from a picked value): integers whole,
// doubles to the last bit, date-times to the microsecond, text as stored. The regional forms
// of the grids round doubles to 15 digits and leave out a midnight time; these never do.
struct TExactValue {
    enum class TKind : uint8_t { Null, Integer, Real, Boolean, Text, Binary, Date, Time, DateTime };
    TKind Kind = TKind::Null;
    // DateTime of an instant (PostgreSQL's timestamptz): the wall clock above is shown at this
    // offset from UTC (seconds east), which together name the instant in any session's zone.
    bool HasOffset = false;
    int32_t OffsetSeconds = 0;
    qint64 Integer = 0; // Integer; Boolean as 1 or 0
    double Real = 0;
    QString Text;
    QByteArray Bytes;
    // Date: the date parts; Time: the time parts; DateTime: both. The year is one of the proleptic
    // Gregorian calendar as PostgreSQL counts them: 0 is 1 BC, -43 is 44 BC.
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, Microsecond = 0;

    bool IsNull() const { return Kind == TKind::Null; }
    // A number or a Boolean: what may stand bare in SQL. Text never does, whatever its column.
    bool IsNumeric() const { return Kind == TKind::Integer || Kind == TKind::Real || Kind == TKind::Boolean; }

    // The value a variant holds (qint64, double, bool, QString, QByteArray, QDate, QTime,
    // QDateTime; a null variant is Null). Qt's date-times hold milliseconds; one with an offset
    // from UTC keeps it.
    static TExactValue FromVariant(const QVariant& value);
};

// The shortest text that reads back as the same double ("0.30000000000000004", "1e+20",
// "9007199254740992"); NaN and the infinities as "NaN", "Infinity" and "-Infinity".
QString ExactDoubleText(double value);

// The value as exact text: integers in full, doubles as ExactDoubleText, Booleans "True" /
// "False", text and bytes as they are (bytes one character per byte), dates "yyyy-MM-dd",
// times "HH:mm:ss", date-times "yyyy-MM-dd HH:mm:ss" (midnight included); a fraction of a
// second follows as ".fff" when it is whole milliseconds, else ".ffffff", and an instant's
// offset as "+HH", "+HH:MM" when it has minutes ("+05:30", "-03:30"), "+HH:MM:SS" when it has
// seconds (a local mean time of the 19th century); a date before the common era ends in " BC",
// as PostgreSQL writes and reads it ("0044-03-15 17:53:28+05:53:28 BC"). Null is empty.
QString ExactText(const TExactValue& value);
