// A 1,000,000-row CSV file (the six columns of the result-pane benchmark, 114 MB as the table
// export writes it) imported into an empty table, in one run, side by side with the engines'
// own loaders: `sqlite3 ".import"` for native SQLite and SQLite through ODBC, `psql "\copy FROM"`
// for PostgreSQL through psqlODBC. Reported: seconds, the ratio to the loader, and the growth
// of the resident set of the import (each import runs in a child process of its own).
// Goals: SQLite at most 2x ".import", PostgreSQL at most 3x "\copy", memory growth at most
// 64 MiB whatever the file's size.
//
// Run it:  build/bench/bench_import_csv      (QUILLET_BENCH_ROWS changes the row count)
#include "BenchSupport.h"
#include "documents/CsvTableImport.h"
#include "documents/ExportRows.h"
#include "documents/ExportWriters.h"
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoDataSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using BenchSupport::InChild;
using BenchSupport::ResidentKiB;

using BenchSupport::RowCount;

// The columns of the target table t, the same six as the CSV header; %1 takes the type of created,
// DATETIME for SQLite and TIMESTAMP for PostgreSQL.
const char* const kColumns = "(id INTEGER PRIMARY KEY, qty INTEGER, amount REAL, code VARCHAR(10), "
                             "note VARCHAR(100), created %1)";

// One import's figures, built in the child and returned from it; Ok holds only when the rows added
// equal RowCount(), so a partial import fails the benchmark.
struct Measurement {
    double Seconds = 0;
    double PeakMiB = 0;
    long long Rows = 0;
    bool Ok = false;
};

QString g_dir;
QString g_csv;
BenchSupport::PostgresServer g_pg;
// The loader times, set by the tool benchmarks and read by the imports registered after them; if a
// tool benchmark is filtered out its time stays 0 and Report shows a ratio of 0.
double g_sqliteImport = 0;
double g_pgCopy = 0;


// Each caller passes its own name, so the source, tool, native and ODBC databases are separate
// files in the temporary directory.
QString SqliteFile(const QString& name)
{
    return g_dir + u'/' + name + QStringLiteral(".sqlite");
}

// Opens the file, creating it when absent, and creates the empty target table t with the SQLite
// column types.
void CreateSqliteTable(const QString& file)
{
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    sqlite3_exec(db, ("CREATE TABLE t " + QString::fromLatin1(kColumns).arg("DATETIME")).toUtf8().constData(), nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
}

// The file as the table export writes it (header, CP932, every value quoted).
void CreateCsv()
{
    // Static, so the directory and every file in it outlive CreateCsv and are removed only at
    // program exit.
    static QTemporaryDir dir;
    g_dir = dir.path();
    g_csv = g_dir + QStringLiteral("/out.csv");
    const QString source = SqliteFile("source");
    BenchSupport::CreateResultFile(source, RowCount());
    // A Qt application object only for this export; it is destroyed on return, before the child
    // processes make their own.
    QCoreApplication app(BenchSupport::ChildArgc, BenchSupport::ChildArgv);
    TAdoConnection connection;
    connection.SetConnectionString("Provider=SQLite;Data Source=" + source);
    connection.Open();
    TAdoDataSet query;
    query.SetConnection(&connection);
    // A server-side, forward-only cursor fetching 1000 rows at a time, so the source is read in
    // order as the writer goes.
    query.SetCursorLocation(TAdoCursorLocation::Server);
    query.SetCursorType(TAdoCursorType::ForwardOnly);
    query.SetBackgroundFetchSize(1000);
    query.SetCommandText(QStringLiteral("SELECT * FROM bench_pane"));
    query.Open();
    TDataSetRows rows(query, -1);
    WriteCsvFile(rows, g_csv, true, TCsvQuoting(), nullptr);
}

Measurement Import(const QString& connectionString)
{
    // Run in a child of its own, so the resident-set growth counts this import alone and not the
    // CSV export or an earlier import.
    return InChild([&] {
        QCoreApplication app(BenchSupport::ChildArgc, BenchSupport::ChildArgv);
        Measurement m;
        TAdoConnection connection;
        connection.SetConnectionString(connectionString);
        connection.Open();
        TCsvImportRequest request;
        request.Table = QStringLiteral("t");
        request.FileName = g_csv;
        request.FirstLineAsSchema = true;
        // Taken after the connection opens, so only the import's growth counts: 100 MiB held and a
        // peak of 160 MiB give 60 MiB, within the 64 MiB goal.
        const long before = ResidentKiB("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        // An exception leaves Rows at 0, so Ok is false and the benchmark is skipped, while the
        // elapsed time is still recorded.
        try {
            const TCsvImportOutcome outcome =
                TCsvTableImport(connection, connection.Property("DBMS Name")).Run(request, nullptr);
            m.Rows = outcome.Added;
        } catch (const std::exception& error) {
            fprintf(stderr, "import: %s\n", error.what());
        }
        m.Seconds = timer.nsecsElapsed() / 1e9;
        m.PeakMiB = (ResidentKiB("VmHWM:") - before) / 1024.0;
        m.Ok = m.Rows == RowCount();
        return m;
    });
}

// Times the tool from start to exit; a nonzero exit code only prints the tool's error output, and
// its time is still returned. With an empty environment the process inherits the parent's.
double RunTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment = {})
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    process.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (process.exitCode() != 0)
        fprintf(stderr, "%s: %s\n", qPrintable(program), process.readAllStandardError().constData());
    return seconds;
}

// The ratio divides the import by the loader: an import of 6 s against a loader of 3 s gives 2.0,
// the SQLite goal.
void Report(benchmark::State& state, const Measurement& m, double tool)
{
    state.SetIterationTime(m.Seconds);
    state.counters["rows"] = double(m.Rows);
    state.counters["tool_s"] = tool;
    state.counters["ratio"] = tool > 0 ? m.Seconds / tool : 0;
    state.counters["peak_MiB"] = m.PeakMiB;
    if (!m.Ok)
        state.SkipWithError("the import did not add every row");
}

void BM_SqliteImportTool(benchmark::State& state)
{
    for (auto _ : state) {
        const QString file = SqliteFile("tool");
        CreateSqliteTable(file);
        // .mode csv reads the quoted values, and --skip 1 drops the header line the import takes
        // as its schema.
        g_sqliteImport = RunTool("sqlite3", {file, ".mode csv", ".import --skip 1 " + g_csv + " t"});
        state.SetIterationTime(g_sqliteImport);
    }
}

void BM_ImportNativeSqlite(benchmark::State& state)
{
    for (auto _ : state) {
        const QString file = SqliteFile("native");
        CreateSqliteTable(file);
        Report(state, Import("Provider=SQLite;Data Source=" + file), g_sqliteImport);
    }
}

void BM_ImportOdbcSqlite(benchmark::State& state)
{
    for (auto _ : state) {
        const QString file = SqliteFile("odbc");
        CreateSqliteTable(file);
        Report(state, Import("DRIVER=SQLite3;Database=" + file), g_sqliteImport);
    }
}

void PgExecute(const QString& sql)
{
    QCoreApplication app(BenchSupport::ChildArgc, BenchSupport::ChildArgv);
    TAdoConnection connection;
    connection.SetConnectionString(g_pg.Odbc);
    connection.Open();
    connection.Execute(sql);
}

// An empty target table for the next PostgreSQL import.
void RecreatePgTable()
{
    InChild([] {
        // Runs in a child before every load, so both psql and the ODBC import start from an empty
        // table t.
        PgExecute("DROP TABLE IF EXISTS t; CREATE TABLE t " + QString::fromLatin1(kColumns).arg("TIMESTAMP"));
        return Measurement{0, 0, 0, true};
    });
}

void BM_PostgresCopyTool(benchmark::State& state)
{
    for (auto _ : state) {
        // An empty port means the server did not start, so both PostgreSQL benchmarks are skipped.
        if (g_pg.Port.isEmpty()) {
            state.SkipWithError("no PostgreSQL server");
            return;
        }
        RecreatePgTable();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PGPASSWORD", g_pg.Password);
        // The file is written in CP932, so psql is told the client encoding is SJIS and the server
        // converts the text.
        environment.insert("PGCLIENTENCODING", "SJIS");
        g_pgCopy = RunTool("psql", {"-h", g_pg.Host, "-p", g_pg.Port, "-U", g_pg.User, "-d", g_pg.Database, "-c",
                                    "\\copy t FROM '" + g_csv + "' CSV HEADER"},
                           environment);
        state.SetIterationTime(g_pgCopy);
    }
}

void BM_ImportOdbcPostgres(benchmark::State& state)
{
    for (auto _ : state) {
        if (g_pg.Port.isEmpty()) {
            state.SkipWithError("no PostgreSQL server");
            return;
        }
        RecreatePgTable();
        Report(state, Import(g_pg.Odbc), g_pgCopy);
    }
}

// Registered in this order because each import reads the loader time its tool benchmark sets just
// before.
BENCHMARK(BM_SqliteImportTool)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportNativeSqlite)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportOdbcSqlite)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostgresCopyTool)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportOdbcPostgres)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const BenchSupport::RunReport report("sqlite3 .import and psql \\copy FROM of the same file");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchSupport::PrivateHome home;
    CreateCsv();
    // The size of the file written, shown beside the results since the MB/s of an import depend on
    // it.
    fprintf(stderr, "CSV: %lld bytes\n", static_cast<long long>(QFileInfo(g_csv).size()));
    // The server starts in the private home after the file exists and stops after every benchmark
    // has run.
    g_pg.Start(home.Path());
    benchmark::RunSpecifiedBenchmarks();
    g_pg.Stop();
    benchmark::Shutdown();
    return 0;
}
