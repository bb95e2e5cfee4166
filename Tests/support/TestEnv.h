#pragma once
#include <QString>

// Where a test finds its private folders and the databases the test script started.
namespace TestEnv {

// A private folder of this test process (HOME, settings and data live below it).
QString ProcessDir();
// A new empty folder below ProcessDir(), unique for each call.
QString NewTempDir();

// ODBC connection strings ("DSN=...;UID=...;PWD=...") of the throwaway servers, empty when the
// test script did not start them. The PostgreSQL server is shared by the test processes that
// run in parallel: the first of these calls gives this process a schema of its own, first in
// the search path of every connection it makes (so unqualified names and the server's current
// schema are its own, and a listing of that schema holds only this process's objects).
QString PgOdbcConnectionString();
QString PgDsn();
QString PgUser();
QString PgPassword();
// This process's schema on the PostgreSQL server (see above); empty without the server.
QString PgSchema();
// The statement that makes a PostgreSQL session write money with a decimal comma and a
// grouping point ("1.234,56 €", de_DE's), where money's own input reads '12.34' as 1234: the
// test script makes that locale for its server.
QString PgMoneyWithDecimalComma();
// The same for money without fraction digits ("￥1,235", ja_JP's), where 7.89 is stored as 8.
QString PgMoneyWithoutFraction();
// Drops this process's schema with everything in it, when it was made (at the process's end).
void DropPgSchema();
QString SqliteOdbcDsn();
// An ODBC connection string for a SQLite file of the test's own, through the SQLite ODBC driver.
QString SqliteOdbcConnectionStringFor(const QString& path);

// True when a database the script should have started is missing: tests then fail under the
// test script (QUILLET_TEST_REQUIRE_DB=1) and are skipped when run by hand.
bool DatabaseRequired();

} // namespace TestEnv

// Skips (by hand) or fails (under the test script) when the PostgreSQL server is not there.
#define QUILLET_REQUIRE_PG()                                                                       \
    do {                                                                                           \
        if (TestEnv::PgOdbcConnectionString().isEmpty()) {                                         \
            if (TestEnv::DatabaseRequired())                                                       \
                FAIL() << "PostgreSQL test server not started";                                    \
            GTEST_SKIP() << "PostgreSQL test server not started";                                  \
        }                                                                                          \
    } while (0)
