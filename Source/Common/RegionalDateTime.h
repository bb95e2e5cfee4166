#pragma once
// The regional date and time text of the program: "yyyy/MM/dd HH:mm:ss", the time left out at
// midnight; a date before the common era ends in " BC" ("0044/03/15 17:53:28 BC").
#include <QDateTime>
#include <QString>

QString RegionalDateText(const QDate& date);
QString RegionalDateTimeText(const QDateTime& dateTime);
