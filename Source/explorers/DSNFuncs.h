#pragma once
#include "platform/odbcinst/OdbcDataSources.h"

#include <QList>
#include <QString>

// The ODBC data sources of the driver manager's two files, as the connect dialog lists them:
// one entry per data source, its name and its driver. The two stay apart: a name may hold any
// character, ";" included.

// Bits of GetDSNList's roots.
inline constexpr quint8 kDsnUserRoot = 0x01;   // the user's file ($ODBCINI)
inline constexpr quint8 kDsnSystemRoot = 0x02; // the system file ($ODBCSYSINI/odbc.ini)

// The entries of the roots asked for, sorted by name without regard to case (the locale's
// order). An entry whose driver does not contain driverFilter (letter case counts) is left out;
// an empty filter keeps every entry. A missing file gives no entries.
QList<TOdbcDataSource> GetDSNList(quint8 roots, const QString& driverFilter = QString());
