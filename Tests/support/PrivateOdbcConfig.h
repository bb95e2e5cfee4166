#pragma once
// An ODBC configuration of the test's own: an empty user file and a system folder with the
// machine's drivers and a data-source file, set through ODBCINI and ODBCSYSINI for as long as
// the object lives (the test script's files are shared by tests running beside this one).
#include "TestEnv.h"

#include <QByteArray>
#include <QFile>
#include <QString>

class PrivateOdbcConfig {
public:
    explicit PrivateOdbcConfig(const QByteArray& systemDataSources = QByteArray())
        : m_savedIni(qgetenv("ODBCINI")), m_savedSysIni(qgetenv("ODBCSYSINI"))
    {
        folder = TestEnv::NewTempDir();
        userIni = folder + QStringLiteral("/user.ini");
        QFile(userIni).open(QIODevice::WriteOnly);
        QFile::copy(QStringLiteral("/etc/odbcinst.ini"), folder + QStringLiteral("/odbcinst.ini"));
        QFile system(folder + QStringLiteral("/odbc.ini"));
        system.open(QIODevice::WriteOnly);
        system.write(systemDataSources);
        system.close();
        qputenv("ODBCINI", userIni.toUtf8());
        qputenv("ODBCSYSINI", folder.toUtf8());
    }
    ~PrivateOdbcConfig()
    {
        qputenv("ODBCINI", m_savedIni);
        qputenv("ODBCSYSINI", m_savedSysIni);
    }
    PrivateOdbcConfig(const PrivateOdbcConfig&) = delete;
    PrivateOdbcConfig& operator=(const PrivateOdbcConfig&) = delete;

    QString folder;
    QString userIni;

private:
    QByteArray m_savedIni;
    QByteArray m_savedSysIni;
};
