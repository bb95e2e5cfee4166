#pragma once
// The three engines the data-access tests run on, as a parameterised fixture: native SQLite,
// SQLite through its ODBC driver, and PostgreSQL through psqlODBC.
#include "TestEnv.h"
#include "WaitUntil.h"
#include "platform/ado/AdoCommand.h"
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoError.h"

#include <QCoreApplication>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <sqlite3.h>
#include <unistd.h>

// The first field of the first row of a query, as text.
inline QString Scalar(TAdoConnection& connection, const QString& sql)
{
    TAdoDataSet dataSet;
    dataSet.SetConnection(&connection);
    dataSet.SetCommandText(sql);
    dataSet.Open();
    return dataSet.Fields(0)->AsString();
}

// A query of the numbers 1 to count as x, and a text "n<x>" as name, on either engine: the rows
// tests fill a table with when only their number matters.
inline QString NumberedRowsQuery(bool sqlite, int count)
{
    return sqlite ? QString("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                            "SELECT x, 'n' || x FROM c")
                        .arg(count)
                  : QString("SELECT x, 'n' || x FROM generate_series(1, %1) AS x").arg(count);
}

// Records every completion event of a connection.
struct CompletionLog {
    explicit CompletionLog(TAdoConnection& connection)
    {
        QObject::connect(&connection, &TAdoConnection::ExecuteComplete, &connection,
                         [this](const TAdoExecuteCompleteEvent& event) { Events.push_back(event); });
    }
    std::vector<TAdoExecuteCompleteEvent> Events;
};

enum class AdoEngine { NativeSqlite, OdbcSqlite, OdbcPostgres };

inline std::string AdoEngineName(const ::testing::TestParamInfo<AdoEngine>& info)
{
    switch (info.param) {
    case AdoEngine::NativeSqlite:
        return "NativeSqlite";
    case AdoEngine::OdbcSqlite:
        return "OdbcSqlite";
    case AdoEngine::OdbcPostgres:
        return "OdbcPostgres";
    }
    return "Unknown";
}

class AdoEngineTest : public ::testing::TestWithParam<AdoEngine> {
protected:
    void SetUp() override
    {
        if (GetParam() == AdoEngine::OdbcPostgres) {
            QUILLET_REQUIRE_PG();
        }
        m_dir = TestEnv::NewTempDir();
        m_file = m_dir + "/data ベース.sqlite";
        if (IsSqlite()) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open_v2(m_file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                      nullptr),
                      SQLITE_OK);
            sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
    }

    void TearDown() override
    {
        if (GetParam() == AdoEngine::OdbcPostgres && !m_tables.isEmpty() && !TestEnv::PgOdbcConnectionString().isEmpty()) {
            TAdoConnection connection;
            connection.SetConnectionString(TestEnv::PgOdbcConnectionString());
            try {
                connection.Open();
                for (const QString& table : m_tables)
                    connection.Execute("DROP TABLE IF EXISTS " + table);
            } catch (const EAdoError&) {
            }
        }
    }

    bool IsSqlite() const { return GetParam() != AdoEngine::OdbcPostgres; }

    // The usual ADO string of the engine.
    QString ConnectionString() const
    {
        switch (GetParam()) {
        case AdoEngine::NativeSqlite:
            return "Provider=SQLite;Data Source=\"" + m_file + "\"";
        case AdoEngine::OdbcSqlite:
            return TestEnv::SqliteOdbcConnectionStringFor(m_file);
        case AdoEngine::OdbcPostgres:
            return TestEnv::PgOdbcConnectionString();
        }
        return {};
    }

    std::unique_ptr<TAdoConnection> Connect(const QString& text = QString())
    {
        auto connection = std::make_unique<TAdoConnection>();
        connection->SetConnectionString(text.isEmpty() ? ConnectionString() : text);
        connection->Open();
        return connection;
    }

    // A table name of this test process (tests of other processes run beside it on PostgreSQL).
    QString Table(const char* base)
    {
        const QString name = QString("ado_%1_%2").arg(base).arg(getpid());
        m_tables << name;
        return name;
    }

    QString BlobType() const { return IsSqlite() ? "BLOB" : "BYTEA"; }

    // A statement that runs for minutes unless stopped: far longer than any stop takes, even on a
    // loaded machine, so a run that ends as stopped was stopped.
    QString LongStatement() const
    {
        if (IsSqlite())
            return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000000) "
                   "SELECT count(*) FROM c";
        return "SELECT pg_sleep(180)";
    }

    // The same, as a statement that returns no rowset (the SQLite ODBC driver only runs a query
    // when its first row is fetched).
    QString LongCommand() const
    {
        if (IsSqlite())
            return "CREATE TEMP TABLE long_running AS " + LongStatement();
        return LongStatement();
    }

    QString m_dir;
    QString m_file;
    QStringList m_tables;
};

#define ADO_ALL_ENGINES(Suite)                                                                       \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                         \
                             ::testing::Values(AdoEngine::NativeSqlite, AdoEngine::OdbcSqlite,       \
                                               AdoEngine::OdbcPostgres),                             \
                             AdoEngineName)
