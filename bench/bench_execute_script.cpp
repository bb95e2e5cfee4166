// Running a script of 20,000 INSERT statements and a final SELECT through the data module's
// executor, against the sqlite3 shell running the same script on the same kind of file. Both
// run in autocommit mode (every INSERT its own transaction); the executor writes its full
// account into message lines as it does for a document. Goal: within 3x of the shell.
//
// The database files live in /dev/shm when it exists, so the figures compare the two
// programs rather than the disk's flush time.
#include "BenchSupport.h"
#include "core/AppOption.h"
#include "core/MainDataM.h"
#include "core/MessageLines.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace {

// The final SELECT must return exactly this many rows, and the executor must write at least ten
// message lines per INSERT (200,000 here), or the run is marked incomplete.
constexpr int kInserts = 20'000;

// QString::arg fills every %1 in a line, so i = 7 gives VALUES (7, 'item 7', 7.25). Each statement
// ends in CRLF.
QString MakeScript()
{
    QString script;
    for (int i = 1; i <= kInserts; ++i)
        script += QStringLiteral("INSERT INTO items (id, name, price) VALUES (%1, 'item %1', %1.25);\r\n").arg(i);
    script += QStringLiteral("SELECT * FROM items ORDER BY id;\r\n");
    return script;
}

const QString& Script()
{
    // The script is built once and shared, so the executor and the shell run identical text.
    static const QString script = MakeScript();
    return script;
}

QString WorkFolder()
{
    // The folder is static: it is made on the first call and removed with its files when the
    // program ends. Both benchmarks put their databases and the shell's script file here.
    static QTemporaryDir folder(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/quillet-bench-XXXXXX")
                                                          : QDir::tempPath() + QStringLiteral("/quillet-bench-XXXXXX"));
    return folder.path();
}

// A new database file with the empty table.
QString FreshDatabase(const char* name)
{
    const QString path = WorkFolder() + u'/' + QString::fromLatin1(name);
    // Removing the file and its journal left by the previous iteration means each timed run starts
    // from an empty table.
    for (const char* suffix : {"", "-journal"})
        QFile::remove(path + QString::fromLatin1(suffix));
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db, "CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, price REAL)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

void RunThroughExecutorOrThrow(benchmark::State& state, bool async)
{
    TMainData data;
    data.SetAsyncExecute(async);
    // Turning off the automatic transaction start and commit leaves every INSERT in its own
    // transaction, matching the shell. These are global options and stay set after the benchmark.
    ApplicationOption.QueryTransAutoStart = false;
    ApplicationOption.QueryTransAutoCommit = false;
    qint64 rows = 0;
    for (auto _ : state) {
        // Only ExecuteSQL is timed. Making the database, connecting, checking the result and
        // disconnecting all happen while timing is paused.
        state.PauseTiming();
        const QString path = FreshDatabase("executor.sqlite");
        data.Connect(QStringLiteral("Provider=SQLite;Data Source=%1").arg(path));
        TStringListLines lines;
        TBetterADODataSet result;
        state.ResumeTiming();

        data.ExecuteSQL(Script(), &result, &lines);

        state.PauseTiming();
        rows = result.RecordCount();
        if (rows != kInserts || lines.Lines().size() < kInserts * 10)
            state.SkipWithError("the run did not complete");
        result.Close();
        data.Disconnect();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}

void RunThroughExecutor(benchmark::State& state, bool async)
{
    // An exception becomes a skipped benchmark, so the other benchmarks still run and report.
    try {
        RunThroughExecutorOrThrow(state, async);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

void BM_ExecuteSQL_Async(benchmark::State& state)
{
    RunThroughExecutor(state, true);
}

void BM_ExecuteSQL_Sync(benchmark::State& state)
{
    RunThroughExecutor(state, false);
}

void BM_Sqlite3Shell(benchmark::State& state)
{
    // The script file is written once, before the loop and outside the timing. The shell reads it
    // on standard input, and its output is thrown away.
    const QString scriptFile = WorkFolder() + QStringLiteral("/script.sql");
    {
        QFile file(scriptFile);
        file.open(QIODevice::WriteOnly);
        file.write(Script().toUtf8());
    }
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = FreshDatabase("shell.sqlite");
        QProcess shell;
        shell.setStandardInputFile(scriptFile);
        shell.setStandardOutputFile(QProcess::nullDevice());
        state.ResumeTiming();

        shell.start(QStringLiteral("sqlite3"), {path});
        shell.waitForFinished(-1);

        if (shell.exitCode() != 0)
            state.SkipWithError("sqlite3 failed");
    }
}

// Real time is measured because the shell's work happens in another process, which this process's
// CPU time would not count.
BENCHMARK(BM_ExecuteSQL_Async)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ExecuteSQL_Sync)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Sqlite3Shell)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Prints the ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            m_time[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto shell = m_time.find("BM_Sqlite3Shell/iterations:5/real_time");
        // A missing or zero shell time prints no ratios, which avoids dividing by zero. For
        // example, 900 ms against 300 ms prints 3.00x, which is still within the goal.
        if (shell == m_time.end() || shell->second <= 0)
            return;
        for (const char* name : {"BM_ExecuteSQL_Async", "BM_ExecuteSQL_Sync"}) {
            const auto executor = m_time.find(std::string(name) + "/iterations:5/real_time");
            if (executor != m_time.end())
                std::printf("%s: %.0f ms, sqlite3 shell: %.0f ms, ratio %.2fx (goal: at most 3x)\n", name,
                            executor->second, shell->second, executor->second / shell->second);
        }
    }

private:
    std::map<std::string, double> m_time;
};

} // namespace

int main(int argc, char** argv)
{
    const BenchSupport::RunReport report("the sqlite3 shell running the same script on the same kind of file");
    const BenchSupport::WidgetBenchmarks run(argc, argv);
    // If setup fails, the program exits with 1 before any benchmark runs.
    if (!run.Ok())
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
