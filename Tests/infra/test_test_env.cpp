// The test environment itself: a process that cannot have a PostgreSQL schema of its own must
// not go on in the shared one.
#include "TestEnv.h"

#include <gtest/gtest.h>

TEST(TestEnvDeathTest, AProcessWithoutItsOwnPgSchemaEndsNamingTheError)
{
    // The child runs this test again from its start in a fresh process: its schema is not made yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const bool wasSet = qEnvironmentVariableIsSet("QUILLET_TEST_PG_ODBC");
    const QByteArray saved = qgetenv("QUILLET_TEST_PG_ODBC");
    qputenv("QUILLET_TEST_PG_ODBC", "DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=1;DATABASE=none;UID=none;PWD=none");
    EXPECT_EXIT(TestEnv::PgOdbcConnectionString(), testing::ExitedWithCode(1),
                "the PostgreSQL test schema qt_[0-9]+_[0-9a-f]+ could not be made: 08001: .+");
    if (wasSet)
        qputenv("QUILLET_TEST_PG_ODBC", saved);
    else
        qunsetenv("QUILLET_TEST_PG_ODBC");
}
