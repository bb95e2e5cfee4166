#include "platform/ado/AdoDateEra.h"

#include <optional>

namespace {

struct TDay {
    int Year, Month, Day;
};

// "yyyy-mm-dd", its digits whatever they are.
std::optional<TDay> ReadIsoDay(const QString& text)
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    const auto number = [&](qsizetype at, qsizetype count) {
        int value = 0;
        for (qsizetype i = at; i < at + count; ++i) {
            if (text[i] < u'0' || text[i] > u'9')
                return -1;
            value = value * 10 + (text[i].unicode() - u'0');
        }
        return value;
    };
    const TDay day{number(0, 4), number(5, 2), number(8, 2)};
    if (day.Year < 1 || day.Month < 1 || day.Day < 1)
        return std::nullopt;
    return day;
}

// Whether the day is one of the proleptic Gregorian calendar, in a year counted as PostgreSQL
// counts it (0 is 1 BC, a leap year).
bool IsDayOfYear(int year, int month, int day)
{
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1])
        return false;
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month != 2 || day < 29 || leap;
}

// PostgreSQL's first day, 4714-11-24 BC (the year -4713).
bool IsServerDay(int year, int month, int day)
{
    constexpr int kFirstYear = -4713;
    return year > kFirstYear || (year == kFirstYear && (month > 11 || (month == 11 && day >= 24)));
}

} // namespace

namespace AdoDateEra {

QStringList Readings(const TExactValue& value)
{
    std::optional<TDay> read;
    if (value.Kind == TExactValue::TKind::Date && value.Year >= 1)
        read = TDay{value.Year, value.Month, value.Day};
    else if (value.Kind == TExactValue::TKind::Text)
        read = ReadIsoDay(value.Text);
    if (!read)
        return {ExactText(value)};
    const QString text = QStringLiteral("%1-%2-%3")
                             .arg(read->Year, 4, 10, QLatin1Char('0'))
                             .arg(read->Month, 2, 10, QLatin1Char('0'))
                             .arg(read->Day, 2, 10, QLatin1Char('0'));
    QStringList readings;
    if (IsDayOfYear(read->Year, read->Month, read->Day))
        readings << text;
    const int yearBefore = 1 - read->Year;
    if (IsDayOfYear(yearBefore, read->Month, read->Day) && IsServerDay(yearBefore, read->Month, read->Day))
        readings << text + QStringLiteral(" BC");
    if (readings.isEmpty())
        readings << ExactText(value); // no day of either era: the server says what it makes of it
    return readings;
}

} // namespace AdoDateEra
