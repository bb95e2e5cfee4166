// The test script's throwaway databases answer through ODBC: every database test relies on it.
#include "TestEnv.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

namespace {

// Connects with the wide API and returns the integer of "SELECT 1", or -1 with the diagnostic.
int SelectOne(const QString& connectionString, std::string& error)
{
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    int result = -1;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    // ODBC 3 behaviour must be set on the environment before a connection handle can be allocated
    // from it.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    // The UTF-16 copy is kept in a named buffer because the wide call takes a non-const pointer;
    // SQL_NTS relies on the string's terminating null.
    std::u16string wide = connectionString.toStdU16String();
    SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR*>(wide.data()),
                                     SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (SQL_SUCCEEDED(rc)) {
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        std::u16string sql = u"SELECT 1";
        rc = SQLExecDirectW(stmt, reinterpret_cast<SQLWCHAR*>(sql.data()), SQL_NTS);
        SQLINTEGER value = 0;
        SQLLEN indicator = 0;
        // The result stays -1 unless execution, the first fetch and reading column 1 as a 32-bit
        // integer all succeed.
        if (SQL_SUCCEEDED(rc) && SQL_SUCCEEDED(SQLFetch(stmt))
            && SQL_SUCCEEDED(SQLGetData(stmt, 1, SQL_C_SLONG, &value, 0, &indicator)))
            result = value;
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        // Only a connection that succeeded is disconnected; the connection and environment handles
        // are freed on both paths, connection first.
        SQLDisconnect(dbc);
    } else {
        // A SQLSTATE is five characters plus its terminator; only the first diagnostic record is
        // read.
        SQLWCHAR state[6] = {}, text[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        SQLGetDiagRecW(SQL_HANDLE_DBC, dbc, 1, state, &native, text, 512, &len);
        error = QString::fromUtf16(reinterpret_cast<const char16_t*>(text), len).toStdString();
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return result;
}

} // namespace

TEST(TestDatabases, PostgreSqlAnswersThroughOdbc)
{
    QUILLET_REQUIRE_PG();
    std::string error;
    EXPECT_EQ(SelectOne(TestEnv::PgOdbcConnectionString(), error), 1) << error;
}

TEST(TestDatabases, SqliteDataSourceAnswersThroughOdbc)
{
    if (TestEnv::SqliteOdbcDsn().isEmpty()) {
        // FAIL() returns from the test, so the skip is reached only when databases are optional.
        if (TestEnv::DatabaseRequired())
            FAIL() << "SQLite data source not set up";
        GTEST_SKIP() << "SQLite data source not set up";
    }
    std::string error;
    EXPECT_EQ(SelectOne("DSN=" + TestEnv::SqliteOdbcDsn(), error), 1) << error;
}

TEST(TestDatabases, SqliteFileOfItsOwnAnswersThroughOdbc)
{
    std::string error;
    // A fresh temporary directory gives a file path no configured data source names, so this tests
    // a connection string built just for that path.
    const QString path = TestEnv::NewTempDir() + "/own.sqlite";
    EXPECT_EQ(SelectOne(TestEnv::SqliteOdbcConnectionStringFor(path), error), 1) << error;
}
