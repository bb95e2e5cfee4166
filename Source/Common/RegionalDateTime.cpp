#include "Common/RegionalDateTime.h"

QString RegionalDateText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy/MM/dd"));
}

QString RegionalDateTimeText(const QDateTime& dateTime)
{
    if (dateTime.time() == QTime(0, 0))
        return RegionalDateText(dateTime.date());
    return dateTime.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}
