#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The ODBC data sources of the driver manager's configuration (odbcinst): the user's file
// ($ODBCINI, else ~/.odbc.ini) and the system file ($ODBCSYSINI/odbc.ini). Failures raise
// EVgError with the installer's message.

enum class TOdbcDsnScope { User, System };

using TOdbcAttributes = QList<QPair<QString, QString>>;

struct TOdbcDataSource {
    QString Name;
    QString Driver;
};

// The installed drivers' names, as odbcinst.ini lists them.
QStringList OdbcDriverNames();
// The data sources of one file, in file order, with their drivers.
QList<TOdbcDataSource> OdbcDataSources(TOdbcDsnScope scope);
// A data source's keys and values other than "Driver", in file order.
TOdbcAttributes OdbcDataSourceAttributes(TOdbcDsnScope scope, const QString& name);
// Writes the data source anew (an existing one of that name is replaced) with its driver and
// attributes.
void WriteOdbcDataSource(TOdbcDsnScope scope, const QString& name, const QString& driver,
                         const TOdbcAttributes& attributes);
void RemoveOdbcDataSource(TOdbcDsnScope scope, const QString& name);
