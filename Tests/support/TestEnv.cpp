/*
 * Reads test locations and database settings from environment variables set by the test script and
 * by TestMain, and gives each process its own PostgreSQL schema. MakePgSchema runs at most once
 * per process, behind a once_flag, and is triggered by the first PostgreSQL accessor called. It
 * creates the schema through a direct ODBC connection and points PGOPTIONS at it, so connections
 * made afterwards find that schema first in their search path. A failed creation ends the process,
 * and DropPgSchema removes the schema only when it was made.
 */
#include "TestEnv.h"

#include <QDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

namespace {

QString PgOdbcFromScript() { return qEnvironmentVariable("QUILLET_TEST_PG_ODBC"); }

// The first diagnostic record of an ODBC handle, as "SQLSTATE: message".
QString DiagnosticOf(SQLSMALLINT handleType, SQLHANDLE handle)
{
    // Five characters of SQLSTATE plus the terminator.
    SQLWCHAR state[6] = {};
    SQLWCHAR text[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRecW(handleType, handle, 1, state, &native, text, SQLSMALLINT(std::size(text)), &length)))
        return QStringLiteral("no diagnostic");
    // The reported length is that of the whole message even when it was cut to fit the buffer, so
    // it is clamped to the characters actually written: a 2000-character message gives 1023.
    length = std::min<SQLSMALLINT>(length, SQLSMALLINT(std::size(text) - 1));
    // Exactly five state characters are read; the zeroed buffer keeps them defined if the driver
    // wrote fewer.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(state), 5) + QStringLiteral(": ")
           + QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

// Runs one statement on the PostgreSQL test server through ODBC; the driver's error when it
// could not, empty when it ran.
QString ExecOnPg(const QString& sql)
{
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    QString error;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    // ODBC 3 behaviour must be set on the environment before a connection handle can be allocated
    // from it.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    std::u16string connection = PgOdbcFromScript().toStdU16String();
    // With no window and NOPROMPT, a connection string that lacks details fails instead of opening
    // a dialog.
    if (SQL_SUCCEEDED(SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR*>(connection.data()), SQL_NTS,
                                        nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT))) {
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        std::u16string text = sql.toStdU16String();
        if (!SQL_SUCCEEDED(SQLExecDirectW(stmt, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS)))
            error = DiagnosticOf(SQL_HANDLE_STMT, stmt);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        // Disconnect follows only a successful connect; both handles are freed on either path.
        SQLDisconnect(dbc);
    } else {
        error = DiagnosticOf(SQL_HANDLE_DBC, dbc);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return error;
}

// Ends the process at once: run on the shared "public" schema instead of its own, it would meet
// the tables of the processes running beside it, and fail or pass by chance.
[[noreturn]] void FailWithoutPgSchema(const QString& name, const QString& error)
{
    std::fprintf(stderr, "FATAL: the PostgreSQL test schema %s could not be made: %s\n", qPrintable(name),
                 qPrintable(error));
    std::fflush(stderr);
    // _Exit skips atexit handlers and static destructors, so no test runs and nothing tries to use
    // the schema that was never made.
    std::_Exit(1);
}

std::once_flag pgSchemaMade;
QString pgSchema;

void MakePgSchema()
{
    std::call_once(pgSchemaMade, [] {
        // Without a server nothing is made and pgSchema stays empty, which PgSchema and
        // DropPgSchema read as no schema. call_once still counts as done, so no later call
        // retries.
        if (PgOdbcFromScript().isEmpty())
            return;
        // The pid plus eight hex digits of a random UUID, for example qt_4321_1a2b3c4d: only
        // lower-case letters, digits and underscores, so the name needs no quoting in the
        // statements below.
        const QString name = QStringLiteral("qt_%1_%2")
                                 .arg(::getpid())
                                 .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
        const QString error = ExecOnPg(QStringLiteral("CREATE SCHEMA ") + name);
        if (!error.isEmpty())
            FailWithoutPgSchema(name, error);
        // Set only after the creation succeeded, so DropPgSchema never drops a schema this process
        // did not make.
        pgSchema = name;
        // libpq reads it at every connect, through psqlODBC too; public stays searched after it.
        qputenv("PGOPTIONS", QStringLiteral("-c search_path=%1,public").arg(name).toUtf8());
    });
}

} // namespace

namespace TestEnv {

QString ProcessDir() { return qEnvironmentVariable("QUILLET_TEST_PROCESS_DIR"); }

QString NewTempDir()
{
    // Twelve hex digits of a fresh UUID keep the names apart between calls; mkpath also creates
    // ProcessDir when it is not there yet.
    const QString dir = ProcessDir() + "/t-" + QUuid::createUuid().toString(QUuid::Id128).left(12);
    QDir().mkpath(dir);
    return dir;
}

QString PgOdbcConnectionString()
{
    // Each PostgreSQL accessor makes the schema first, so whichever one a test calls first sets
    // PGOPTIONS before any connection is opened with the values it returns.
    MakePgSchema();
    return PgOdbcFromScript();
}
QString PgDsn()
{
    MakePgSchema();
    return qEnvironmentVariable("QUILLET_TEST_PG_DSN");
}
QString PgUser()
{
    MakePgSchema();
    return qEnvironmentVariable("QUILLET_TEST_PG_USER");
}
QString PgPassword()
{
    MakePgSchema();
    return qEnvironmentVariable("QUILLET_TEST_PG_PASSWORD");
}

QString PgMoneyWithDecimalComma() { return QStringLiteral("SET lc_monetary = 'de_DE.UTF-8'"); }
QString PgMoneyWithoutFraction() { return QStringLiteral("SET lc_monetary = 'ja_JP.UTF-8'"); }

QString PgSchema()
{
    MakePgSchema();
    return pgSchema;
}

void DropPgSchema()
{
    // Nothing is sent when no schema was made; any error of the drop is ignored.
    if (!pgSchema.isEmpty())
        ExecOnPg(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(pgSchema));
}
QString SqliteOdbcDsn() { return qEnvironmentVariable("QUILLET_TEST_SQLITE_DSN"); }

QString SqliteOdbcConnectionStringFor(const QString& path)
{
    return QString("DRIVER=SQLite3;Database=%1").arg(path);
}

// Any value other than exactly "1", unset included, gives false.
bool DatabaseRequired() { return qEnvironmentVariable("QUILLET_TEST_REQUIRE_DB") == "1"; }

} // namespace TestEnv
