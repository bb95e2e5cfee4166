#pragma once
// What the data module's test files share: a data module with pinned settings, target
// databases on the three engines, and the run log.
#include "TestEnv.h"
#include "core/AppOption.h"
#include "core/AppUtils.h"
#include "core/MainDataM.h"
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoDataSet.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace MainDataTestKit {

// PostgresPlain: the same server through psqlODBC's defaults (results read whole), for the
// tests where what the driver does around a result matters.
enum class Engine { NativeSqlite, OdbcSqlite, Postgres, PostgresPlain };

inline constexpr Engine kAllEngines[] = {Engine::NativeSqlite, Engine::OdbcSqlite, Engine::Postgres};
inline constexpr Engine kEnginesAndBothPostgresSources[] = {Engine::NativeSqlite, Engine::OdbcSqlite, Engine::Postgres,
                                                            Engine::PostgresPlain};

inline bool IsPostgres(Engine engine) { return engine == Engine::Postgres || engine == Engine::PostgresPlain; }

inline std::string EngineName(const testing::TestParamInfo<Engine>& info)
{
    switch (info.param) {
    case Engine::NativeSqlite:
        return "NativeSqlite";
    case Engine::OdbcSqlite:
        return "OdbcSqlite";
    case Engine::PostgresPlain:
        return "PostgresPlain";
    default:
        return "Postgres";
    }
}

inline void CreateEmptySqliteFile(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_close(db);
}

// A target database of one engine with a table name of this test process's own (tests of one
// file run in parallel processes against the one PostgreSQL server).
class TargetDatabase {
public:
    explicit TargetDatabase(Engine engine) : m_engine(engine)
    {
        static int counter = 0;
        m_table = QStringLiteral("dm_t%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        if (IsPostgres(engine)) {
            m_connectionString = engine == Engine::Postgres ? TestEnv::PgOdbcConnectionString()
                                                            : TestEnv::PgPlainOdbcConnectionString();
            return;
        }
        m_file = TestEnv::NewTempDir() + QStringLiteral("/target.sqlite");
        CreateEmptySqliteFile(m_file);
        m_connectionString = engine == Engine::NativeSqlite
                                 ? QStringLiteral("Provider=SQLite;Data Source=%1").arg(m_file)
                                 : TestEnv::SqliteOdbcConnectionStringFor(m_file);
    }
    ~TargetDatabase()
    {
        if (IsPostgres(m_engine) && m_created) {
            try {
                Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(m_table));
            } catch (...) {
            }
        }
    }

    Engine engine() const { return m_engine; }
    const QString& connectionString() const { return m_connectionString; }
    const QString& table() const { return m_table; }

    // A table (id, name) holding the rows 1..rows, on a connection of its own.
    void CreateTable(int rows)
    {
        m_created = true;
        Execute(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name VARCHAR(40))").arg(m_table));
        if (rows <= 0)
            return;
        QString insert = QStringLiteral("INSERT INTO %1 (id, name) VALUES ").arg(m_table);
        for (int i = 1; i <= rows; ++i)
            insert += QStringLiteral("%1(%2, 'row %2')").arg(i == 1 ? "" : ",").arg(i);
        Execute(insert);
    }

    // Rows of the table as another session sees them (committed work only).
    qint64 CommittedRows() { return CommittedRowsWhere(QStringLiteral("1 = 1")); }
    qint64 CommittedRowsWhere(const QString& condition)
    {
        TAdoConnection connection;
        connection.SetConnectionString(m_connectionString);
        connection.Open();
        TAdoDataSet count;
        count.SetConnection(&connection);
        count.SetCommandText(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(m_table, condition));
        count.Open();
        return count.Fields(0)->AsLargeInt();
    }

    void Execute(const QString& sql)
    {
        TAdoConnection connection;
        connection.SetConnectionString(m_connectionString);
        connection.Open();
        connection.Execute(sql);
    }

private:
    Engine m_engine;
    QString m_connectionString;
    QString m_file;
    QString m_table;
    bool m_created = false;
};

// The data module of one test, with the settings the tests assume whatever the previous test
// of the process stored; the settings come back afterwards.
class DataModuleFixture {
public:
    DataModuleFixture() : m_saved(ApplicationOption)
    {
        data = std::make_unique<TMainData>();
        ApplicationOption.LogRecord = true;
        ApplicationOption.HstryExpMaxRecord = 100;
        ApplicationOption.QueryTransAutoStart = false;
        ApplicationOption.QueryTransAutoCommit = false;
        ApplicationOption.QueryMaxRecords = 0;
        ApplicationOption.QueryTimeout = 180;
        ApplicationOption.QueryConnTimeout = 10;
        ApplicationOption.StartLastProjectName.clear();
        data->SetAsyncExecute(true);
        data->SetCursorLocation(0);
        RunLog.Clear();
        RunLog.SetSizeLimit(0);
        RunLog.SetActive(true);
    }
    ~DataModuleFixture()
    {
        data.reset();
        ApplicationOption = m_saved;
        RunLog.Clear();
    }

    std::unique_ptr<TMainData> data;

private:
    TApplicationOption m_saved;
};

// A test with a target database of its engine and a data module; the PostgreSQL tests skip (or
// fail where the databases are required) without the test server. A fixture that adds to SetUp
// returns early when this one skipped or failed.
class DataModuleOnEngine : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        if (IsPostgres(GetParam()))
            QUILLET_REQUIRE_PG();
        if (GetParam() == Engine::PostgresPlain && TestEnv::PgPlainOdbcConnectionString().isEmpty()) {
            if (TestEnv::DatabaseRequired())
                FAIL() << "the second PostgreSQL data source is not set up";
            GTEST_SKIP() << "the second PostgreSQL data source is not set up";
        }
        target = std::make_unique<TargetDatabase>(GetParam());
        fixture = std::make_unique<DataModuleFixture>();
        data = fixture->data.get();
    }
    void TearDown() override
    {
        fixture.reset();
        target.reset();
    }

    std::unique_ptr<TargetDatabase> target;
    std::unique_ptr<DataModuleFixture> fixture;
    TMainData* data = nullptr;
};

inline QStringList RunLogTexts()
{
    QStringList texts;
    for (const TLogRecord& record : RunLog.Records())
        texts << record.Text;
    return texts;
}

// Message lines with the milliseconds of the two time lines replaced by "#".
inline QStringList WithoutTimes(const QStringList& lines)
{
    static const QRegularExpression time(QStringLiteral("^(ステートメント実行完了までの時間は|クエリー完了までの時間は) [0-9,]+ ミリ秒でした。$"));
    QStringList result;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = time.match(line);
        result << (match.hasMatch() ? match.captured(1) + QStringLiteral(" # ミリ秒でした。") : line);
    }
    return result;
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QFileDevice::Permissions OwnerOnly()
{
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

inline QFileDevice::Permissions AccessOf(const QString& path)
{
    // The "user" bits mirror the owner's for the owner; compare owner, group and others only.
    return QFile::permissions(path)
           & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
              | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
              | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

} // namespace MainDataTestKit
