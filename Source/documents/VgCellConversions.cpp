/*
 * Parses and formats grid cell texts. Each parser has a Try form that returns an empty optional
 * for text it cannot read. StrToBool and StrToInt throw EVgError on the same texts, and
 * StrToBoolLenient falls back to false. Boolean reading falls back on the float parser, and
 * date-time reading joins a date part and a time part split at the first blank.
 */
#include "documents/VgCellConversions.h"

#include "Common/RegionalDateTime.h"
#include "Common/VgError.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <limits>

namespace VgCellConversions {

std::optional<bool> TryStrToBool(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Only the whole trimmed word counts; otherwise any readable number decides, so 0 is false, -1
    // and 1.5 are true, and yes is unreadable.
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (const auto number = TryStrToFloat(trimmed))
        return *number != 0.0;
    return std::nullopt;
}

bool StrToBool(const QString& text)
{
    if (const auto value = TryStrToBool(text))
        return *value;
    throw EVgError(QStringLiteral("'%1' は有効なブール値ではありません").arg(text));
}

bool StrToBoolLenient(const QString& text)
{
    return TryStrToBool(text).value_or(false);
}

std::optional<int> TryStrToInt(const QString& text)
{
    // Leading blanks pass the pattern but trailing ones do not, so 12 followed by a blank is
    // unreadable. Values outside int, such as 3000000000, give no value.
    static const QRegularExpression pattern(QStringLiteral("^\\s*[+-]?\\d+$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

int StrToInt(const QString& text)
{
    if (const auto value = TryStrToInt(text))
        return *value;
    throw EVgError(QStringLiteral("'%1' は有効な整数値ではありません").arg(text));
}

std::optional<double> TryStrToFloat(const QString& text)
{
    QString trimmed = text.trimmed();
    // The locale's decimal point becomes a dot and the text is read with the C locale, so 1,5
    // reads as 1.5 where the comma is the decimal point.
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String("."))
        trimmed.replace(point, QLatin1String("."));
    // The pattern admits 1., .5 and exponents but no group separators, inf or nan; an overflow
    // such as 1e400 fails the finiteness check.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString FloatToStr(double value)
{
    // Up to 15 significant digits, in whichever of fixed and exponent form is shorter: 1e20 comes
    // out as 1e+20 and then becomes 1E20, and 1.5e-07 becomes 1.5E-7.
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(u'e');
    if (e >= 0) {
        // Exponents are written as E7 and E-7, without plus sign or leading zeros.
        const int exponent = text.mid(e + 1).toInt();
        text = text.left(e) + QStringLiteral("E") + QString::number(exponent);
    }
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String("."))
        text.replace(u'.', point);
    return text;
}

namespace {

std::optional<QDate> ParseDatePart(const QString& text)
{
    // Two parts are month/day in the current year, three are year/month/day. Each part must be one
    // to four ASCII digits, since isDigit alone would accept the digits of other scripts.
    const QStringList parts = text.split(u'/');
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    int numbers[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        if (part.isEmpty() || part.size() > 4)
            return std::nullopt;
        for (QChar c : part)
            if (!c.isDigit() || c.unicode() > 0x7F)
                return std::nullopt;
        numbers[i] = part.toInt();
    }
    int year = QDate::currentDate().year();
    int month = numbers[0];
    int day = numbers[1];
    if (parts.size() == 3) {
        year = numbers[0];
        month = numbers[1];
        day = numbers[2];
        if (parts.at(0).size() <= 2) {
            // Two-digit years fall into the 100 years around today, as the run-time library does.
            const int thisYear = QDate::currentDate().year();
            const int pivot = thisYear - 50;
            // A year of up to two digits gets the pivot's century, then 100 more if it is still
            // below the pivot: with a pivot of 1970, 75 becomes 1975, and 12 becomes 1912 and then
            // 2012.
            year += pivot / 100 * 100;
            if (year < pivot)
                year += 100;
        }
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> ParseTimePart(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d{1,3}))?)?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The fraction is read as a number of milliseconds, so .5 gives 5 ms, not 500. Missing seconds
    // and fraction count as 0, and QTime rejects hours above 23.
    const QTime time(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                     match.captured(4).toInt());
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace

std::optional<QDate> TryStrToDate(const QString& text)
{
    return ParseDatePart(text.trimmed());
}

std::optional<QDateTime> TryStrToDateTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    // The date must come before the first blank. The time after it is trimmed again, so extra
    // blanks between the two are accepted.
    const qsizetype blank = trimmed.indexOf(u' ');
    if (blank < 0) {
        if (const auto date = ParseDatePart(trimmed))
            return QDateTime(*date, QTime(0, 0));
        // A time alone lies on the day the run-time library counts from.
        if (const auto time = ParseTimePart(trimmed))
            return QDateTime(QDate(1899, 12, 30), *time);
        return std::nullopt;
    }
    const auto date = ParseDatePart(trimmed.left(blank));
    const auto time = ParseTimePart(trimmed.mid(blank + 1).trimmed());
    if (!date || !time)
        return std::nullopt;
    return QDateTime(*date, *time);
}

QString DateToStr(const QDate& date)
{
    return RegionalDateText(date);
}

QString DateTimeToStr(const QDateTime& dateTime)
{
    return RegionalDateTimeText(dateTime);
}

} // namespace VgCellConversions
