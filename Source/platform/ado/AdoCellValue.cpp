/*
 * Reads one cell of a TAdoRowStore as text, a QVariant, an exact value, bytes or a QDateTime,
 * choosing the path by the cell's stored kind. Date, time and date-time cells hold a packed value
 * that TAdoPackedDateTime::Unpack splits into fields. A zoned cell is read as its wall clock, and
 * only Exact keeps its offset. A text cell holding a date is parsed first by a fixed-layout reader
 * and then by a list of formats. Every QDateTime is built through WallClock, and FloatText writes
 * doubles with a shortest-digits fast path before falling back to exact rounding.
 */
#include "platform/ado/AdoCellValue.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Writes "yyyy/MM/dd HH:mm:ss": a packed 2024-01-05 10:00:00 gives "2024/01/05 10:00:00". A Time
// cell gives only "10:00:00", a Date cell only the date, and microseconds are never shown.
QString DateTimeText(uint64_t packed, TAdoCellKind kind)
{
    int y, mo, d, h, mi, s, us;
    TAdoPackedDateTime::Unpack(packed, y, mo, d, h, mi, s, us);
    // Written into one buffer: an export turns millions of dates into text. Every field but the
    // year unpacks as a non-negative number; a year before the common era is counted back from
    // 1 BC, with " BC" after the value, as PostgreSQL writes it.
    char out[40];
    char* o = out;
    // Writes value in decimal, padded with zeros on the left to width, and writes wider values
    // whole: put(7, 2) gives "07", put(12345, 4) gives "12345".
    const auto put = [&o](int value, int width) {
        char digits[12];
        const int count = int(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
        o = std::fill_n(o, std::max(0, width - count), '0');
        o = std::copy(digits, digits + count, o);
    };
    const auto commonEra = [&] {
        if (y <= 0)
            o = std::copy_n(" BC", 3, o);
        return QString::fromLatin1(out, o - out);
    };
    if (kind != TAdoCellKind::Time) {
        // A stored year 0 is shown as 1 and -43 as 44, so -43 ends up as "0044/... BC".
        put(y > 0 ? y : 1 - y, 4);
        *o++ = '/';
        put(mo, 2);
        *o++ = '/';
        put(d, 2);
        // The regional form leaves out the time at midnight.
        if (kind == TAdoCellKind::Date || (h == 0 && mi == 0 && s == 0 && us == 0))
            return commonEra();
        *o++ = ' ';
    }
    put(h, 2);
    *o++ = ':';
    put(mi, 2);
    *o++ = ':';
    put(s, 2);
    // A Time cell never gets " BC", because its year is not shown.
    return kind == TAdoCellKind::Time ? QString::fromLatin1(out, o - out) : commonEra();
}

QDateTime PackedToDateTime(uint64_t packed, TAdoCellKind kind)
{
    int y, mo, d, h, mi, s, us;
    TAdoPackedDateTime::Unpack(packed, y, mo, d, h, mi, s, us);
    // All times share the date 1899-12-30. Microseconds are cut down to milliseconds, so 999999 us
    // becomes 999 ms.
    if (kind == TAdoCellKind::Time)
        return AdoCellValue::WallClock(QDate(1899, 12, 30), QTime(h, mi, s, us / 1000));
    // Qt counts 1 BC as the year -1.
    return AdoCellValue::WallClock(QDate(y > 0 ? y : y - 1, mo, d), QTime(h, mi, s, us / 1000));
}

// The stored forms in their usual layout (two-digit fields, a three-digit fraction), read
// digit by digit: QDate::fromString reads its format anew for every value, which made a
// long history or a result of many date texts spend most of its time there. Anything else
// gives an invalid value and goes to the format list.
QDateTime ParseUsualDateTimeLayout(QStringView text)
{
    // Only the lengths of "yyyy-MM-dd" (10), "yyyy-MM-dd HH:mm:ss" (19) and the same with ".zzz"
    // (23) are read here.
    const qsizetype length = text.size();
    if (length != 10 && length != 19 && length != 23)
        return QDateTime();
    // Reads count ASCII digits starting at at; a sign, blank or any other character fails, which
    // sends the text to the format list.
    auto number = [&](qsizetype at, int count, int& value) {
        value = 0;
        for (qsizetype i = at; i < at + count; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c - u'0');
        }
        return true;
    };
    const QChar dateSeparator = text[4];
    // Both date separators must be the same character, so "2024-01/05" is turned down.
    if ((dateSeparator != u'-' && dateSeparator != u'/') || text[7] != dateSeparator)
        return QDateTime();
    int year, month, day;
    if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day))
        return QDateTime();
    const QDate date(year, month, day);
    // QDate rejects days that do not exist, such as "2024-02-30".
    if (!date.isValid())
        return QDateTime();
    if (length == 10)
        return AdoCellValue::WallClock(date, QTime(0, 0));
    // "-" takes a time after " " or "T", "/" after " " only; a fraction only in "-" and " ".
    const QChar timeSeparator = text[10];
    const bool dashes = dateSeparator == u'-';
    if (!(timeSeparator == u' ' || (timeSeparator == u'T' && dashes)) || text[13] != u':' || text[16] != u':')
        return QDateTime();
    int hour, minute, second, millisecond = 0;
    if (!number(11, 2, hour) || !number(14, 2, minute) || !number(17, 2, second))
        return QDateTime();
    // The fraction must be exactly three digits after ".", with "-" between the date fields and a
    // blank before the time: "2024-01-05 10:00:00.250" gives 250 ms.
    if (length == 23 && (!dashes || timeSeparator != u' ' || text[19] != u'.' || !number(20, 3, millisecond)))
        return QDateTime();
    const QTime time(hour, minute, second, millisecond);
    // QTime rejects impossible fields such as hour 24 or second 60.
    return time.isValid() ? AdoCellValue::WallClock(date, time) : QDateTime();
}

QString Utf8(const std::pair<const char*, size_t>& bytes)
{
    return QString::fromUtf8(bytes.first, qsizetype(bytes.second));
}

// The wall clock of a Date, Time, DateTime or ZonedDateTime cell.
uint64_t WallClockPacked(const TAdoRowStore& store, int64_t row, int column, TAdoCellKind kind)
{
    if (kind != TAdoCellKind::ZonedDateTime)
        return store.Packed(row, column);
    int32_t offsetSeconds;
    // The offset is filled in and then dropped; only the wall clock is returned.
    return store.ZonedPacked(row, column, offsetSeconds);
}

// An instant shows and reads as the wall clock it was shown at, like any date-time.
TAdoCellKind WallClockKind(TAdoCellKind kind)
{
    return kind == TAdoCellKind::ZonedDateTime ? TAdoCellKind::DateTime : kind;
}

} // namespace

namespace AdoCellValue {

QDateTime WallClock(const QDate& date, const QTime& time)
{
    // The UTC time spec, not a UTC zone object: the same instant and wall clock, but a value
    // without a zone to build, copy and consult on every comparison, which a long result or
    // history of dates paid for row by row.
    return QDateTime(date, time, Qt::UTC);
}

QDateTime ParseWallClock(const QString& text, const QString& format)
{
    // The time part of a format starts at a blank or "T" that is followed by "H", so
    // "yyyy-MM-ddTHH:mm:ss" splits at index 10.
    static const QRegularExpression timeStart(QStringLiteral("[ T](?=H)"));
    const qsizetype formatSplit = format.indexOf(timeStart);
    if (formatSplit < 0) {
        const QDate date = QDate::fromString(text, format);
        // With no time part, the whole text must match the date format, and the time is midnight.
        return date.isValid() ? WallClock(date, QTime(0, 0)) : QDateTime();
    }
    // The text is split at the first occurrence of the same character that splits the format:
    // "2024-01-05 10:00" splits at its blank.
    const qsizetype textSplit = text.indexOf(format[formatSplit]);
    if (textSplit < 0)
        return QDateTime();
    const QDate date = QDate::fromString(text.left(textSplit), format.left(formatSplit));
    const QTime time = QTime::fromString(text.mid(textSplit + 1), format.mid(formatSplit + 1));
    return date.isValid() && time.isValid() ? WallClock(date, time) : QDateTime();
}

std::optional<TCommonEraTwin> CommonEraTwin(const QString& text)
{
    // " BC" matches in any case; the length check requires room for a four-digit year before it.
    if (!text.endsWith(QLatin1String(" BC"), Qt::CaseInsensitive) || text.size() < 7)
        return std::nullopt;
    int year = 0;
    for (qsizetype i = 0; i < 4; ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
        year = year * 10 + (text[i].unicode() - u'0');
    }
    if (year == 0)
        return std::nullopt;
    // Worked through: "0044/03/15 BC" gives year 44, then (44 - 1) % 400 + 400 = 443, so the text
    // becomes "0443/03/15". Adding 400 keeps the year at four digits and above 0; year 0 was
    // turned away above.
    return TCommonEraTwin{QStringLiteral("%1").arg((year - 1) % 400 + 400, 4, 10, QLatin1Char('0'))
                              + text.mid(4, text.size() - 7),
                          year};
}

QDateTime TCommonEraTwin::Original(const QDateTime& read) const
{
    QDateTime original = read;
    // Qt reads a negative year as that many years BC, so 44 becomes -44, which is 44 BC. The
    // month, day and time come from the value that was read.
    original.setDate(QDate(-YearsBefore, read.date().month(), read.date().day()));
    return original;
}

QString InTextFormOf(const QVariant& value, const QString& sample)
{
    // Capture 1 is the date separator, 2 and 3 are the month and day digits, 4 is the time
    // separator, and 5 and 6 are the sample's seconds and fraction.
    static const QRegularExpression dateForm(QStringLiteral(
        "^\\d{4}([-/])(\\d{1,2})\\1(\\d{1,2})(?:([ T])\\d{1,2}:\\d{2}(:\\d{2})?(\\.\\d+)?)?$"));
    static const QRegularExpression timeForm(QStringLiteral("^\\d{1,2}:\\d{2}(:\\d{2})?(\\.\\d+)?$"));
    const QString text = sample.trimmed();
    QDate date;
    QTime time(0, 0);
    switch (value.typeId()) {
    case QMetaType::QDate:
        date = value.toDate();
        break;
    case QMetaType::QDateTime:
        date = value.toDateTime().date();
        time = value.toDateTime().time();
        break;
    case QMetaType::QTime:
        time = value.toTime();
        break;
    default:
        return QString();
    }
    // Midnight counts as no time: a date-time at 00:00 with the sample "2024-01-05" is written
    // "2024-01-05".
    const bool hasTime = time != QTime(0, 0);
    auto timeFormat = [&](bool sampleSeconds, bool sampleFraction) {
        QString format = QStringLiteral("HH:mm");
        // Seconds are written when the sample shows them or the value would lose them;
        // milliseconds likewise.
        if (sampleSeconds || time.second() != 0 || time.msec() != 0)
            format += QStringLiteral(":ss");
        if (sampleFraction || time.msec() != 0)
            format += QStringLiteral(".zzz");
        return format;
    };
    const QRegularExpressionMatch dateMatch = dateForm.match(text);
    // A QTime value has an invalid date, so it never takes the date form. For example, 2024-01-05
    // 10:30 with the sample "2024/1/5" gives the format "yyyy/M/d HH:mm" and the text "2024/1/5
    // 10:30".
    if (dateMatch.hasMatch() && date.isValid()) {
        const QString separator = dateMatch.captured(1);
        QString format = QStringLiteral("yyyy") + separator + (dateMatch.captured(2).size() == 2 ? "MM" : "M")
                         + separator + (dateMatch.captured(3).size() == 2 ? "dd" : "d");
        const bool sampleTime = !dateMatch.captured(4).isEmpty();
        if (sampleTime || hasTime) {
            const QString timeSeparator = sampleTime ? dateMatch.captured(4) : QStringLiteral(" ");
            // The "T" is quoted so that it is written as a literal letter.
            format += (timeSeparator == QLatin1String("T") ? QStringLiteral("'T'") : timeSeparator)
                      + timeFormat(!dateMatch.captured(5).isEmpty(), !dateMatch.captured(6).isEmpty());
        }
        return QDateTime(date, time).toString(format);
    }
    const QRegularExpressionMatch timeMatch = timeForm.match(text);
    // A time-only sample is used only for a QTime value; a date or date-time value gets a null
    // QString.
    if (timeMatch.hasMatch() && value.typeId() == QMetaType::QTime)
        return time.toString(timeFormat(!timeMatch.captured(1).isEmpty(), !timeMatch.captured(2).isEmpty()));
    return QString();
}

namespace {

// Rounds to 15 significant digits through exact arithmetic: slow, but right for every value.
QString RoundedFloatText(double value)
{
    // The value goes through "%.15g" form and then the exponent is rewritten: "1.5e+20" becomes
    // "1.5E20" and "1e-07" becomes "1E-7".
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(u'e');
    if (e < 0)
        return text;
    QString mantissa = text.left(e);
    QString exponent = text.mid(e + 1);
    const bool negative = exponent.startsWith(u'-');
    if (exponent.startsWith(u'+') || negative)
        exponent.remove(0, 1);
    while (exponent.size() > 1 && exponent.startsWith(u'0'))
        exponent.remove(0, 1);
    return mantissa + u'E' + (negative ? QStringLiteral("-") : QString()) + exponent;
}

} // namespace

QString FloatText(double value)
{
    // The shortest digits that read back as the value are, when there are at most 15 of them,
    // also the value rounded to 15 digits (a normal double is finer than 15 digits can tell
    // apart), and they come without the exact arithmetic that rounding needs. Exports turn
    // millions of values into text this way.
    constexpr int kDigits = 15;
    // Zero, subnormal, infinite and NaN values all take the slow path.
    if (std::fpclassify(value) != FP_NORMAL)
        return RoundedFloatText(value);
    char shortest[32];
    // Without a precision, to_chars writes the shortest digits that read back as the same double:
    // 0.1 gives "1e-01".
    const std::to_chars_result written =
        std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific);
    const char* p = shortest;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    char digits[kDigits];
    int count = 0;
    for (; p < written.ptr && *p != 'e'; ++p) {
        if (*p == '.')
            continue;
        // A 16th digit means the shortest form does not fit in 15 digits: 0.1 + 0.2 has 17
        // shortest digits, so it is rounded the slow way to "0.3".
        if (count == kDigits)
            return RoundedFloatText(value);
        digits[count++] = *p;
    }
    int exponent = 0;
    // from_chars does not accept "+", so the "e" and any "+" are skipped first: "e+20" reads as 20
    // and "e-07" as -7.
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), written.ptr, exponent);
    // As "%.15g" lays it out, trailing zeros dropped, the exponent bare: "1.5E20", "1E-7".
    char out[48];
    char* o = out;
    if (negative)
        *o++ = '-';
    // These are the same limits "%g" uses with precision 15: an exponent below -4 or at least 15
    // is written in scientific form.
    if (exponent < -4 || exponent >= kDigits) {
        *o++ = digits[0];
        if (count > 1) {
            *o++ = '.';
            o = std::copy(digits + 1, digits + count, o);
        }
        *o++ = 'E';
        o = std::to_chars(o, out + sizeof out, exponent).ptr;
    } else if (exponent < 0) {
        *o++ = '0';
        *o++ = '.';
        // For example, digits "15" with exponent -3 give "0." + "00" + "15" = "0.0015".
        o = std::fill_n(o, -exponent - 1, '0');
        o = std::copy(digits, digits + count, o);
    } else {
        // The digits are padded with zeros up to the units place, and any rest goes after the
        // point: "15" with exponent 3 gives "1500", "12345" with exponent 1 gives "12.345".
        for (int i = 0; i <= exponent; ++i)
            *o++ = i < count ? digits[i] : '0';
        if (count > exponent + 1) {
            *o++ = '.';
            o = std::copy(digits + exponent + 1, digits + count, o);
        }
    }
    return QString::fromLatin1(out, o - out);
}

QString Text(const TAdoRowStore& store, int64_t row, int column, TAdoFieldType type)
{
    const TAdoCellKind kind = store.Kind(row, column);
    switch (kind) {
    case TAdoCellKind::Null:
        return QString();
    case TAdoCellKind::Int:
        // In a Boolean field, any integer that is not zero is written "True".
        if (type == TAdoFieldType::Boolean)
            return store.Int(row, column) ? QStringLiteral("True") : QStringLiteral("False");
        return QString::number(store.Int(row, column));
    case TAdoCellKind::Real:
        return FloatText(store.Real(row, column));
    case TAdoCellKind::Bool:
        return store.Int(row, column) ? QStringLiteral("True") : QStringLiteral("False");
    case TAdoCellKind::Text:
        return Utf8(store.Bytes(row, column));
    case TAdoCellKind::Blob: {
        // One character per byte, as an ANSI string held a BLOB's bytes.
        const auto bytes = store.Bytes(row, column);
        // Latin-1 maps each byte 0 to 255 to the code point with the same value, so no byte is
        // lost.
        return QString::fromLatin1(bytes.first, qsizetype(bytes.second));
    }
    case TAdoCellKind::Date:
    case TAdoCellKind::Time:
    case TAdoCellKind::DateTime:
    case TAdoCellKind::ZonedDateTime:
        return DateTimeText(WallClockPacked(store, row, column, kind), WallClockKind(kind));
    }
    return QString();
}

QVariant Value(const TAdoRowStore& store, int64_t row, int column, TAdoFieldType type)
{
    const TAdoCellKind kind = store.Kind(row, column);
    switch (kind) {
    case TAdoCellKind::Null:
        return QVariant();
    case TAdoCellKind::Int:
        if (type == TAdoFieldType::Boolean)
            return QVariant(store.Int(row, column) != 0);
        return QVariant(qint64(store.Int(row, column)));
    case TAdoCellKind::Real:
        return QVariant(store.Real(row, column));
    case TAdoCellKind::Bool:
        return QVariant(store.Int(row, column) != 0);
    case TAdoCellKind::Text:
        return QVariant(Utf8(store.Bytes(row, column)));
    case TAdoCellKind::Blob: {
        const auto bytes = store.Bytes(row, column);
        return QVariant(QByteArray(bytes.first, qsizetype(bytes.second)));
    }
    case TAdoCellKind::Date:
        return QVariant(PackedToDateTime(store.Packed(row, column), kind).date());
    case TAdoCellKind::Time:
        return QVariant(PackedToDateTime(store.Packed(row, column), kind).time());
    case TAdoCellKind::DateTime:
    case TAdoCellKind::ZonedDateTime:
        // A zoned cell loses its offset here and becomes a plain date-time.
        return QVariant(PackedToDateTime(WallClockPacked(store, row, column, kind), TAdoCellKind::DateTime));
    }
    return QVariant();
}

TExactValue Exact(const TAdoRowStore& store, int64_t row, int column, TAdoFieldType type)
{
    TExactValue exact;
    const TAdoCellKind kind = store.Kind(row, column);
    switch (kind) {
    case TAdoCellKind::Null:
        break;
    case TAdoCellKind::Int:
        exact.Integer = store.Int(row, column);
        // In a Boolean field only 0 and 1 become Boolean; 2 stays the Integer 2.
        exact.Kind = type == TAdoFieldType::Boolean && (exact.Integer == 0 || exact.Integer == 1)
                         ? TExactValue::TKind::Boolean
                         : TExactValue::TKind::Integer;
        break;
    case TAdoCellKind::Real:
        exact.Kind = TExactValue::TKind::Real;
        exact.Real = store.Real(row, column);
        break;
    case TAdoCellKind::Bool:
        exact.Kind = TExactValue::TKind::Boolean;
        exact.Integer = store.Int(row, column) ? 1 : 0;
        break;
    case TAdoCellKind::Text:
        exact.Kind = TExactValue::TKind::Text;
        exact.Text = Utf8(store.Bytes(row, column));
        break;
    case TAdoCellKind::Blob: {
        const auto bytes = store.Bytes(row, column);
        exact.Kind = TExactValue::TKind::Binary;
        exact.Bytes = QByteArray(bytes.first, qsizetype(bytes.second));
        break;
    }
    case TAdoCellKind::Date:
    case TAdoCellKind::Time:
    case TAdoCellKind::DateTime:
        exact.Kind = kind == TAdoCellKind::Date   ? TExactValue::TKind::Date
                     : kind == TAdoCellKind::Time ? TExactValue::TKind::Time
                                                  : TExactValue::TKind::DateTime;
        TAdoPackedDateTime::Unpack(store.Packed(row, column), exact.Year, exact.Month, exact.Day, exact.Hour,
                                   exact.Minute, exact.Second, exact.Microsecond);
        break;
    case TAdoCellKind::ZonedDateTime:
        exact.Kind = TExactValue::TKind::DateTime;
        exact.HasOffset = true;
        // ZonedPacked writes the offset straight into OffsetSeconds while the wall-clock fields
        // are unpacked.
        TAdoPackedDateTime::Unpack(store.ZonedPacked(row, column, exact.OffsetSeconds), exact.Year, exact.Month,
                                   exact.Day, exact.Hour, exact.Minute, exact.Second, exact.Microsecond);
        break;
    }
    return exact;
}

QByteArray Bytes(const TAdoRowStore& store, int64_t row, int column, TAdoFieldType type)
{
    const TAdoCellKind kind = store.Kind(row, column);
    if (kind == TAdoCellKind::Null)
        return QByteArray();
    if (kind == TAdoCellKind::Text || kind == TAdoCellKind::Blob) {
        const auto bytes = store.Bytes(row, column);
        return QByteArray(bytes.first, qsizetype(bytes.second));
    }
    // Any other kind gives the UTF-8 bytes of its Text form, so a Real 0.5 gives "0.5".
    return Text(store, row, column, type).toUtf8();
}

TSharedBytes SharedBytes(const std::shared_ptr<const TAdoRowStore>& store, int64_t row, int column,
                         TAdoFieldType type)
{
    const TAdoCellKind kind = store->Kind(row, column);
    if (kind != TAdoCellKind::Text && kind != TAdoCellKind::Blob)
        return TSharedBytes::Of(Bytes(*store, row, column, type));
    const auto bytes = store->Bytes(row, column);
    // The bytes point into the store's own memory, and sharing the store pointer keeps that memory
    // alive; every other kind is a converted copy.
    return TSharedBytes(store, bytes.first, qint64(bytes.second));
}

QDateTime DateTime(const TAdoRowStore& store, int64_t row, int column)
{
    const TAdoCellKind kind = store.Kind(row, column);
    if (kind == TAdoCellKind::Date || kind == TAdoCellKind::Time || kind == TAdoCellKind::DateTime
        || kind == TAdoCellKind::ZonedDateTime)
        return PackedToDateTime(WallClockPacked(store, row, column, kind), WallClockKind(kind));
    // Only text cells are parsed; numbers and BLOBs give an invalid value.
    if (kind == TAdoCellKind::Text)
        return ParseStoredDateTime(Utf8(store.Bytes(row, column)));
    return QDateTime();
}

QDateTime ParseStoredDateTime(const QString& stored)
{
    const QString text = stored.trimmed();
    const QDateTime usual = ParseUsualDateTimeLayout(text);
    if (usual.isValid())
        return usual;
    // Reached only when the fixed-layout reader turns the text down; each format here costs a
    // QDate::fromString call per value.
    for (const char* format : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd",
                               "yyyy/MM/dd HH:mm:ss", "yyyy/MM/dd"}) {
        const QDateTime parsed = ParseWallClock(text, QLatin1String(format));
        if (parsed.isValid())
            return parsed;
    }
    return QDateTime();
}

} // namespace AdoCellValue
