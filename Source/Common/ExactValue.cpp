/*
 * Turns variants into TExactValue and writes that value back out as text without rounding.
 * FromVariant sorts a variant by its type into a kind and fills the date and time parts through
 * SetDate and SetTime. ExactText formats each kind, composing the Put helpers in a char buffer.
 * Each Put helper writes at out and returns the position after what it wrote, so calls chain.
 */
#include "Common/ExactValue.h"

#include <QDateTime>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Writes the number with at least `width` digits, zeros in front.
char* PutDigits(char* out, int value, int width)
{
    // Twelve chars hold any 32-bit int, sign included (at most eleven).
    char digits[12];
    const int count = int(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    // Zeros go in front of any sign, so only a non-negative value comes out padded right; every
    // caller here passes one.
    out = std::fill_n(out, std::max(0, width - count), '0');
    return std::copy(digits, digits + count, out);
}

// A year before the common era is written as PostgreSQL writes it, counted back from 1 BC, with
// " BC" at the end of the value (PutCommonEra).
char* PutDate(char* out, const TExactValue& value)
{
    // Years counted PostgreSQL's way are written as their BC number: year 0 gives "0001" and -43
    // gives "0044".
    out = PutDigits(out, value.Year > 0 ? value.Year : 1 - value.Year, 4);
    *out++ = '-';
    out = PutDigits(out, value.Month, 2);
    *out++ = '-';
    return PutDigits(out, value.Day, 2);
}

char* PutTime(char* out, const TExactValue& value)
{
    out = PutDigits(out, value.Hour, 2);
    *out++ = ':';
    out = PutDigits(out, value.Minute, 2);
    *out++ = ':';
    out = PutDigits(out, value.Second, 2);
    if (value.Microsecond == 0)
        return out;
    // Whole milliseconds as three digits, the form SQLite's own date functions write.
    *out++ = '.';
    // For example, 123000 microseconds writes ".123" and 123456 writes ".123456". SetTime always
    // yields whole milliseconds.
    if (value.Microsecond % 1000 == 0)
        return PutDigits(out, value.Microsecond / 1000, 3);
    return PutDigits(out, value.Microsecond, 6);
}

// "+09", "-04", "+05:30", "+09:18:59": what PostgreSQL writes and reads.
char* PutOffset(char* out, int offsetSeconds)
{
    *out++ = offsetSeconds < 0 ? '-' : '+';
    // Example: -34200 seconds gives a magnitude of 34200, hours 09, minutes 30 and seconds 0, so
    // the text is "-09:30".
    const int magnitude = offsetSeconds < 0 ? -offsetSeconds : offsetSeconds;
    out = PutDigits(out, magnitude / 3600, 2);
    const int minutes = magnitude / 60 % 60;
    const int seconds = magnitude % 60;
    if (minutes == 0 && seconds == 0)
        return out;
    *out++ = ':';
    out = PutDigits(out, minutes, 2);
    if (seconds == 0)
        return out;
    *out++ = ':';
    return PutDigits(out, seconds, 2);
}

char* PutCommonEra(char* out, const TExactValue& value)
{
    // Year 0 and the years below it are BC, the same test PutDate uses to count back.
    return value.Year > 0 ? out : std::copy_n(" BC", 3, out);
}

void SetDate(TExactValue& exact, const QDate& date)
{
    // Qt counts 1 BC as the year -1.
    exact.Year = date.year() < 0 ? date.year() + 1 : date.year();
    exact.Month = date.month();
    exact.Day = date.day();
}

void SetTime(TExactValue& exact, const QTime& time)
{
    exact.Hour = time.hour();
    exact.Minute = time.minute();
    exact.Second = time.second();
    // QTime holds milliseconds, so the microsecond part here is always a multiple of 1000.
    exact.Microsecond = time.msec() * 1000;
}

} // namespace

TExactValue TExactValue::FromVariant(const QVariant& value)
{
    TExactValue exact;
    // A null variant stays Null whatever its type, before the type is looked at.
    if (value.isNull())
        return exact;
    switch (value.typeId()) {
    case QMetaType::Bool:
        exact.Kind = TKind::Boolean;
        exact.Integer = value.toBool() ? 1 : 0;
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULongLong:
        exact.Kind = TKind::Integer;
        exact.Integer = value.toLongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        exact.Kind = TKind::Real;
        exact.Real = value.toDouble();
        break;
    case QMetaType::QByteArray:
        exact.Kind = TKind::Binary;
        exact.Bytes = value.toByteArray();
        break;
    case QMetaType::QDate:
        exact.Kind = TKind::Date;
        SetDate(exact, value.toDate());
        break;
    case QMetaType::QTime:
        exact.Kind = TKind::Time;
        SetTime(exact, value.toTime());
        break;
    case QMetaType::QDateTime:
        exact.Kind = TKind::DateTime;
        SetDate(exact, value.toDateTime().date());
        SetTime(exact, value.toDateTime().time());
        // Only a date-time with a fixed offset keeps one; UTC and local date-times are written
        // without an offset.
        if (value.toDateTime().timeSpec() == Qt::OffsetFromUTC) {
            exact.HasOffset = true;
            exact.OffsetSeconds = value.toDateTime().offsetFromUtc();
        }
        break;
    // Any other type, a QString among them, becomes Text through toString.
    default:
        exact.Kind = TKind::Text;
        exact.Text = value.toString();
        break;
    }
    return exact;
}

QString ExactDoubleText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // 32 chars hold the shortest round-trip form of any double, which is at most 24 chars.
    char out[32];
    const std::to_chars_result written = std::to_chars(out, out + sizeof out, value);
    return QString::fromLatin1(out, written.ptr - out);
}

QString ExactText(const TExactValue& value)
{
    // The longest text written here is a date-time with a ten-digit year, a six-digit fraction, a
    // full offset and " BC", which comes to 44 chars.
    char out[48];
    switch (value.Kind) {
    case TExactValue::TKind::Null:
        return QString();
    case TExactValue::TKind::Integer:
        return QString::fromLatin1(out, std::to_chars(out, out + sizeof out, value.Integer).ptr - out);
    case TExactValue::TKind::Real:
        return ExactDoubleText(value.Real);
    case TExactValue::TKind::Boolean:
        return value.Integer ? QStringLiteral("True") : QStringLiteral("False");
    case TExactValue::TKind::Text:
        return value.Text;
    case TExactValue::TKind::Binary:
        // fromLatin1 maps each byte to the character of the same number.
        return QString::fromLatin1(value.Bytes);
    case TExactValue::TKind::Date:
        return QString::fromLatin1(out, PutCommonEra(PutDate(out, value), value) - out);
    case TExactValue::TKind::Time:
        return QString::fromLatin1(out, PutTime(out, value) - out);
    case TExactValue::TKind::DateTime: {
        char* end = PutDate(out, value);
        *end++ = ' ';
        end = PutTime(end, value);
        if (value.HasOffset)
            end = PutOffset(end, value.OffsetSeconds);
        // The BC mark follows the offset, as in "17:53:28+05:53:28 BC".
        end = PutCommonEra(end, value);
        return QString::fromLatin1(out, end - out);
    }
    }
    // Reached only for a Kind value outside the listed enumerators.
    return QString();
}
