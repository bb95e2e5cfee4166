#include "Common/RegionalDateTime.h"

namespace {

// Qt counts 1 BC as the year -1. Such a date is written as PostgreSQL writes it: its year counted
// back from 1 BC, and " BC" after the whole value ("0044/03/15 17:53:28 BC").
bool BeforeCommonEra(const QDate& date)
{
    return date.isValid() && date.year() < 0;
}

QString CountedBack(const QDate& date)
{
    return QStringLiteral("%1/%2/%3")
        .arg(-date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

} // namespace

QString RegionalDateText(const QDate& date)
{
    if (BeforeCommonEra(date))
        return CountedBack(date) + QStringLiteral(" BC");
    return date.toString(QStringLiteral("yyyy/MM/dd"));
}

QString RegionalDateTimeText(const QDateTime& dateTime)
{
    if (dateTime.time() == QTime(0, 0))
        return RegionalDateText(dateTime.date());
    if (BeforeCommonEra(dateTime.date()))
        return CountedBack(dateTime.date()) + u' ' + dateTime.time().toString(QStringLiteral("HH:mm:ss"))
               + QStringLiteral(" BC");
    return dateTime.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}
