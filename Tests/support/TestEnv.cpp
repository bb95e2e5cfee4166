#include "TestEnv.h"

#include <QDir>
#include <QUuid>

namespace TestEnv {

QString ProcessDir() { return qEnvironmentVariable("QUILLET_TEST_PROCESS_DIR"); }

QString NewTempDir()
{
    const QString dir = ProcessDir() + "/t-" + QUuid::createUuid().toString(QUuid::Id128).left(12);
    QDir().mkpath(dir);
    return dir;
}

QString PgOdbcConnectionString() { return qEnvironmentVariable("QUILLET_TEST_PG_ODBC"); }
QString PgDsn() { return qEnvironmentVariable("QUILLET_TEST_PG_DSN"); }
QString PgUser() { return qEnvironmentVariable("QUILLET_TEST_PG_USER"); }
QString PgPassword() { return qEnvironmentVariable("QUILLET_TEST_PG_PASSWORD"); }
QString SqliteOdbcDsn() { return qEnvironmentVariable("QUILLET_TEST_SQLITE_DSN"); }

QString SqliteOdbcConnectionStringFor(const QString& path)
{
    return QString("DRIVER=SQLite3;Database=%1").arg(path);
}

bool DatabaseRequired() { return qEnvironmentVariable("QUILLET_TEST_REQUIRE_DB") == "1"; }

} // namespace TestEnv
