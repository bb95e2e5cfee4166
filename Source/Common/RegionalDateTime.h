#pragma once
// The regional date and time text of the program: "yyyy/MM/dd HH:mm:ss", the time left out at
// midnight.
#include <QDateTime>
#include <QString>

QString RegionalDateText(const QDate& date);
QString RegionalDateTimeText(const QDateTime& dateTime);
