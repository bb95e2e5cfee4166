// Fetching a large result into a client-cursor dataset, side by side with the command-line
// clients writing the same query as CSV to /dev/null: time and peak memory (SQLite natively and
// through its ODBC driver).
//
// The result: 1,000,000 rows of six columns (two integers, a real, a short and a long text, a
// date-time), about 150 MB as CSV. Each measurement runs in a child process of its own, so that
// its peak memory is its own: for the dataset, the growth of the resident set from just before
// the open to its peak; for the clients, their peak resident set.
//
// Run it:
//   build/bench/bench_ado_fetch
// PostgreSQL: under scripts/test.sh the QUILLET_TEST_PG_* variables name the test server;
// otherwise the benchmark starts a throwaway server of its own with scripts/test-postgres.sh
// (found through QUILLET_SOURCE_DIR, else two folders above the executable's folder) and stops
// it at the end. QUILLET_BENCH_ROWS changes the row count.
#include "BenchSupport.h"
#include "Common/ProcessLocale.h"
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoDataSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <odbcinst.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>

namespace {

using BenchSupport::InChild;
using BenchSupport::ResidentKiB;
using BenchSupport::RowCount;

const char* const kQuery = "SELECT id, qty, amount, code, note, created FROM bench_fetch";

struct Measurement {
    double Seconds = 0;
    double CpuSeconds = 0; // user + system time of the process (all its threads)
    double PeakMiB = 0;    // peak resident set (clients) or its growth during the fetch (dataset)
    long long Rows = 0;
    bool Ok = false;
};

std::map<std::string, Measurement> g_results;
QString g_sqliteFile;
QString g_pgOdbc;
QString g_pgHost = QStringLiteral("127.0.0.1");
QString g_pgPort;
QString g_pgUser;
QString g_pgPassword;
QString g_pgDatabase;
double g_csvMiB = 0;
double g_pgCsvMiB = 0;

double CpuSecondsOf(const struct rusage& usage)
{
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double OwnCpuSeconds()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return CpuSecondsOf(usage);
}

// Runs a client program with stdout to a file; its wall time and peak resident set.
Measurement RunClient(const QString& program, const QStringList& arguments, const QString& output,
                      const QStringList& environment = {})
{
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid == 0) {
        FILE* out = freopen(output.toUtf8().constData(), "w", stdout);
        if (!out)
            _exit(127);
        for (const QString& assignment : environment)
            putenv(strdup(assignment.toUtf8().constData()));
        std::vector<QByteArray> args{program.toUtf8()};
        for (const QString& a : arguments)
            args.push_back(a.toUtf8());
        std::vector<char*> argv;
        for (QByteArray& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage = {};
    wait4(pid, &status, 0, &usage);
    Measurement m;
    m.Seconds = timer.nsecsElapsed() / 1e9;
    m.CpuSeconds = CpuSecondsOf(usage);
    m.PeakMiB = usage.ru_maxrss / 1024.0;
    m.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return m;
}

Measurement FetchIntoDataSet(const QString& connectionString, bool asynchronous)
{
    int argc = 1;
    char name[] = "bench";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    Measurement m;
    try {
        TAdoConnection connection;
        connection.SetConnectionString(connectionString);
        connection.Open();
        TAdoDataSet dataSet;
        dataSet.SetConnection(&connection);
        dataSet.SetCommandText(QString::fromLatin1(kQuery));
        dataSet.SetCursorLocation(TAdoCursorLocation::Client);
        dataSet.SetCommandTimeout(0);
        const long before = ResidentKiB("VmRSS:");
        const double cpuBefore = OwnCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        if (asynchronous) {
            // As the script executor runs it: asynchronous execution and fetch, 1 row first,
            // then 20 rows per step with a progress event each.
            bool done = false;
            QObject::connect(&dataSet, &TAdoDataSet::FetchComplete, [&] { done = true; });
            QObject::connect(&connection, &TAdoConnection::ExecuteComplete, [&](const TAdoExecuteCompleteEvent& e) {
                if (e.Status != TAdoEventStatus::OK || !e.RecordsetOpen)
                    done = true;
            });
            dataSet.SetExecuteOptions(eoAsyncExecute | eoAsyncFetch);
            dataSet.Open();
            while (!done)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        } else {
            dataSet.Open();
        }
        m.Seconds = timer.nsecsElapsed() / 1e9;
        m.CpuSeconds = OwnCpuSeconds() - cpuBefore;
        m.Rows = dataSet.RecordCount();
        m.PeakMiB = (ResidentKiB("VmHWM:") - before) / 1024.0;
        m.Ok = m.Rows == RowCount();
    } catch (const std::exception& error) {
        fprintf(stderr, "fetch failed: %s\n", error.what());
    }
    return m;
}

void Report(benchmark::State& state, const std::string& key, const Measurement& m, double csvMiB)
{
    g_results[key] = m;
    state.SetIterationTime(m.Seconds);
    state.counters["peak_MiB"] = m.PeakMiB;
    state.counters["cpu_s"] = m.CpuSeconds;
    state.counters["csv_MiB"] = csvMiB;
    state.counters["rows"] = double(m.Rows);
    if (!m.Ok)
        state.SkipWithError("the run failed");
}

// The dataset fetch, each iteration in a child process of its own, reported under key.
void MeasureDataSetFetch(benchmark::State& state, const std::string& key, const QString& connectionString,
                         bool asynchronous, double csvMiB)
{
    for (auto _ : state) {
        const Measurement m = InChild([&] { return FetchIntoDataSet(connectionString, asynchronous); });
        Report(state, key, m, csvMiB);
    }
}

// Whether the PostgreSQL benchmark has to skip: no server was found or started.
bool SkippedWithoutPostgres(benchmark::State& state)
{
    if (!g_pgOdbc.isEmpty())
        return false;
    state.SkipWithError("no PostgreSQL");
    for (auto _ : state) {
    }
    return true;
}

QString SqliteConnectionString()
{
    return "Provider=SQLite;Data Source=" + g_sqliteFile;
}

void BM_DataSet_Sqlite(benchmark::State& state)
{
    MeasureDataSetFetch(state, "dataset_sqlite", SqliteConnectionString(), false, g_csvMiB);
}

void BM_DataSet_Sqlite_Async(benchmark::State& state)
{
    MeasureDataSetFetch(state, "dataset_sqlite_async", SqliteConnectionString(), true, g_csvMiB);
}

// The same file through the SQLite ODBC driver, streaming as the data source editor sets it up.
void BM_DataSet_SqliteOdbc(benchmark::State& state)
{
    MeasureDataSetFetch(state, "dataset_sqlite_odbc", "DRIVER=SQLite3;StepAPI=1;Database=" + g_sqliteFile, false,
                        g_csvMiB);
}

void BM_Sqlite3Cli(benchmark::State& state)
{
    for (auto _ : state) {
        const Measurement m = RunClient("sqlite3", {"-csv", g_sqliteFile, kQuery}, "/dev/null");
        Report(state, "sqlite3", m, g_csvMiB);
    }
}

void BM_DataSet_Postgres(benchmark::State& state)
{
    if (!SkippedWithoutPostgres(state))
        MeasureDataSetFetch(state, "dataset_pg", g_pgOdbc, false, g_pgCsvMiB);
}

void BM_DataSet_Postgres_Async(benchmark::State& state)
{
    if (!SkippedWithoutPostgres(state))
        MeasureDataSetFetch(state, "dataset_pg_async", g_pgOdbc, true, g_pgCsvMiB);
}

QStringList PsqlArguments()
{
    return {"-X", "-q", "-h", g_pgHost, "-p", g_pgPort, "-U", g_pgUser, "-d", g_pgDatabase, "--csv", "-c", kQuery};
}

void BM_PsqlCli(benchmark::State& state)
{
    if (SkippedWithoutPostgres(state))
        return;
    for (auto _ : state) {
        const Measurement m = RunClient("psql", PsqlArguments(), "/dev/null", {"PGPASSWORD=" + g_pgPassword});
        Report(state, "psql", m, g_pgCsvMiB);
    }
}

BENCHMARK(BM_Sqlite3Cli)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSet_Sqlite)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSet_Sqlite_Async)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSet_SqliteOdbc)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PsqlCli)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSet_Postgres)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSet_Postgres_Async)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

bool Exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        fprintf(stderr, "sqlite: %s\n", error);
        sqlite3_free(error);
        return false;
    }
    return true;
}

// The rows, generated by the database itself: ids, a quantity, an amount, an eight-character
// code, a hundred-character note and a date-time.
bool MakeSqliteFile(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    const QByteArray fill =
        "CREATE TABLE bench_fetch (id INTEGER, qty INTEGER, amount REAL, code VARCHAR(10), note TEXT, created DATETIME);"
        "INSERT INTO bench_fetch WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < "
        + QByteArray::number(RowCount())
        + ") SELECT x, x % 1000, x * 1.25, printf('C%07d', x), printf('%0100d', x * 7919), "
          "datetime(1700000000 + x * 61, 'unixepoch') FROM c;";
    const bool ok = Exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;") && Exec(db, fill.constData());
    sqlite3_close(db);
    return ok;
}

double FileMiB(const QString& path)
{
    return QFileInfo(path).size() / (1024.0 * 1024.0);
}

// The shared server, with this benchmark's table.
struct PostgresServer : BenchSupport::PostgresServer {
    bool Start(const QString& workDir)
    {
        if (!BenchSupport::PostgresServer::Start(workDir))
            return false;
        g_pgOdbc = Odbc;
        g_pgHost = Host;
        g_pgPort = Port;
        g_pgUser = User;
        g_pgPassword = Password;
        g_pgDatabase = Database;
        return true;
    }

    bool Fill()
    {
        const QString sql =
            "DROP TABLE IF EXISTS bench_fetch;"
            "CREATE TABLE bench_fetch (id integer, qty integer, amount double precision, code varchar(10), "
            "note text, created timestamp);"
            "INSERT INTO bench_fetch SELECT x, x % 1000, x * 1.25, 'C' || lpad(x::text, 7, '0'), "
            "lpad((x::bigint * 7919)::text, 100, '0'), to_timestamp(1700000000 + x * 61)::timestamp "
            "FROM generate_series(1, "
            + QString::number(RowCount()) + ") x; ANALYZE bench_fetch;";
        QStringList args = {"-X", "-q", "-h", g_pgHost, "-p", g_pgPort, "-U", g_pgUser, "-d", g_pgDatabase,
                            "-v", "ON_ERROR_STOP=1", "-c", sql};
        QProcess psql;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PGPASSWORD", g_pgPassword);
        psql.setProcessEnvironment(env);
        psql.start("psql", args);
        psql.waitForFinished(-1);
        if (psql.exitCode() != 0)
            fprintf(stderr, "%s\n", psql.readAllStandardError().constData());
        return psql.exitCode() == 0;
    }
};

void PrintComparison()
{
    auto line = [](const char* what, const char* ours, const char* theirs, double csv, double timeGoal,
                   double memoryGoal) {
        if (!g_results.count(ours) || !g_results.count(theirs) || !g_results[ours].Ok || !g_results[theirs].Ok)
            return;
        const Measurement& a = g_results[ours];
        const Measurement& b = g_results[theirs];
        printf("%-32s time %6.2f s vs %6.2f s = x%.2f (goal <= %.1f), CPU %6.2f s vs %6.2f s = x%.2f; "
               "memory %6.1f MiB = x%.2f of the CSV's %.1f MiB (goal <= %.1f; the client's peak %.1f MiB)\n",
               what, a.Seconds, b.Seconds, a.Seconds / b.Seconds, timeGoal, a.CpuSeconds, b.CpuSeconds,
               a.CpuSeconds / b.CpuSeconds, a.PeakMiB, a.PeakMiB / csv, csv, memoryGoal, b.PeakMiB);
    };
    printf("\n%d rows; the dataset's time, CPU time and resident-set growth against the client writing CSV "
           "to /dev/null (CPU time is the steadier figure on a busy machine)\n",
           RowCount());
    line("SQLite, client cursor vs sqlite3", "dataset_sqlite", "sqlite3", g_csvMiB, 1.5, 2.0);
    line("SQLite, async 20-row steps", "dataset_sqlite_async", "sqlite3", g_csvMiB, 1.5, 2.0);
    line("SQLite through ODBC vs sqlite3", "dataset_sqlite_odbc", "sqlite3", g_csvMiB, 3.0, 2.0);
    line("PostgreSQL/psqlODBC vs psql", "dataset_pg", "psql", g_pgCsvMiB, 2.0, 2.0);
    line("PostgreSQL, async 20-row steps", "dataset_pg_async", "psql", g_pgCsvMiB, 2.0, 2.0);
}

} // namespace

int main(int argc, char** argv)
{
    const BenchSupport::RunReport report("sqlite3 -csv and psql writing the same query as CSV to /dev/null");
    EnsureUtf8CType();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir work(QDir::tempPath() + "/quillet-bench-XXXXXX");
    if (!work.isValid())
        return 2;
    QFile::setPermissions(work.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadOther | QFileDevice::ExeOther);
    g_sqliteFile = work.path() + "/bench.sqlite";
    if (!MakeSqliteFile(g_sqliteFile))
        return 3;
    RunClient("sqlite3", {"-csv", g_sqliteFile, kQuery}, work.path() + "/sqlite.csv");
    g_csvMiB = FileMiB(work.path() + "/sqlite.csv");
    QFile::remove(work.path() + "/sqlite.csv");

    PostgresServer server;
    if (server.Start(work.path()) && server.Fill()) {
        RunClient("psql", PsqlArguments(), work.path() + "/pg.csv", {"PGPASSWORD=" + g_pgPassword});
        g_pgCsvMiB = FileMiB(work.path() + "/pg.csv");
        QFile::remove(work.path() + "/pg.csv");
    } else {
        fprintf(stderr, "PostgreSQL not available: its benchmarks are skipped\n");
        g_pgOdbc.clear();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintComparison();
    server.Stop();
    return 0;
}
