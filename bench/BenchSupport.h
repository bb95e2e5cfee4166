#pragma once
// What the benchmarks share: a large generated SQL script and the MB/s figure of its UTF-8
// size; measurements in a child process of their own and its resident set; a private home
// and the application's names for the runs that start the application's own parts.
#include "platform/ado/AdoConnection.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <odbcinst.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <optional>
#include <type_traits>
#include <vector>

namespace BenchSupport {

struct Script {
    QString text;
    qsizetype utf8Bytes = 0;
    int statements = 0;
};

// The statements repeated in turn, each with "%1" replaced by its running number from 0, until
// the text is at least minUtf8Bytes as UTF-8. Deterministic, so every run measures the same
// text.
template <std::size_t N>
Script RepeatStatements(const char* const (&statements)[N], qsizetype minUtf8Bytes)
{
    Script script;
    qsizetype bytes = 0;
    for (int i = 0; bytes < minUtf8Bytes; ++i) {
        const QString statement = QString::fromUtf8(statements[i % N]).arg(i);
        script.text += statement;
        bytes += statement.toUtf8().size();
        ++script.statements;
    }
    script.utf8Bytes = bytes;
    return script;
}

// The machine's load averages over 1, 5 and 15 minutes, as uptime shows them.
inline std::string LoadAverages()
{
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (!loadavg.open(QIODevice::ReadOnly))
        return "unknown";
    const QList<QByteArray> fields = loadavg.readAll().split(' ');
    return fields.size() < 3 ? "unknown" : (fields[0] + ' ' + fields[1] + ' ' + fields[2]).toStdString();
}

// Printed at the start and the end of a run: what its figures are compared with, and the
// machine's size and load, so that a figure can be set beside another run's. A figure taken at
// load 12 says little about one taken at load 0.3.
class RunReport {
public:
    explicit RunReport(const char* measuredAgainst)
    {
        std::printf("measured against: %s\nmachine: %u CPUs, load at start %s\n", measuredAgainst,
                    std::thread::hardware_concurrency(), LoadAverages().c_str());
        // Child processes that measure inherit the buffer: empty it before any fork.
        std::fflush(stdout);
    }
    ~RunReport()
    {
        std::printf("load at end %s\n", LoadAverages().c_str());
        std::fflush(stdout);
    }
    RunReport(const RunReport&) = delete;
    RunReport& operator=(const RunReport&) = delete;
};

// Reports "MB/s": utf8Bytes processed in every iteration of the benchmark.
// Runs the statements in one transaction on a connection of its own, after making the schema
// afresh when one is named (PostgreSQL).
inline void ExecuteInOneTransaction(const QString& connectionString, const QString& schema,
                                    const QStringList& statements)
{
    TAdoConnection connection;
    connection.SetConnectionString(connectionString);
    connection.Open();
    if (!schema.isEmpty()) {
        connection.Execute("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
        connection.Execute("CREATE SCHEMA " + schema);
    }
    connection.Execute("BEGIN");
    for (const QString& statement : statements)
        connection.Execute(statement);
    connection.Execute("COMMIT");
}

inline void ReportMegabytesPerSecond(benchmark::State& state, qsizetype utf8Bytes)
{
    state.counters["MB/s"] =
        benchmark::Counter(double(utf8Bytes) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// A figure of this process's /proc/self/status in KiB ("VmRSS:" now, "VmHWM:" the peak).
inline long ResidentKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(strlen(field))).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The row count of a run: QUILLET_BENCH_ROWS when it holds a positive number, else fallback.
inline int RowCount(int fallback = 1000000)
{
    const int rows = qEnvironmentVariableIntValue("QUILLET_BENCH_ROWS");
    return rows > 0 ? rows : fallback;
}

// The rows the result benchmarks read, inserted into table (columns id, qty, amount, code, note,
// created in that order): ids 1 to rows, a quantity, an amount, a short code, a note of some
// sixty characters and a date-time.
inline void InsertResultRows(sqlite3* db, const char* table, int rows)
{
    const QByteArray insert = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                                             "INSERT INTO %2 SELECT x, x % 1000, x * 1.25, 'C' || (x % 97), "
                                             "'note of row ' || x || ' with some more text to make it longer', "
                                             "'2024-01-01 10:00:00' FROM c")
                                  .arg(rows)
                                  .arg(QString::fromLatin1(table))
                                  .toUtf8();
    sqlite3_exec(db, insert.constData(), nullptr, nullptr, nullptr);
}

// A SQLite file holding the result benchmarks' table bench_pane (the columns above, "created" a
// DATETIME) with rows rows, written without a journal since it is thrown away.
inline void CreateResultFile(const QString& path, int rows)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                 "CREATE TABLE bench_pane (id INTEGER PRIMARY KEY, qty INTEGER, amount REAL, code VARCHAR(10), "
                 "note VARCHAR(100), created DATETIME);",
                 nullptr, nullptr, nullptr);
    InsertResultRows(db, "bench_pane", rows);
    sqlite3_close(db);
}

// The wall time of a command line tool, from its start to its exit (at most a minute), in ms.
inline double MillisecondsOf(const QString& program, const QStringList& arguments,
                             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    process.waitForFinished(60000);
    return timer.nsecsElapsed() / 1e6;
}

// The command line of an application made inside a child process: the program's name alone.
// It lives as long as the process, as Qt wants of the argc it is given.
inline int ChildArgc = 1;
inline char ChildProgramName[] = "bench";
inline char* ChildArgv[] = {ChildProgramName, nullptr};

// Forgets the process's peak resident set, so that VmHWM afterwards is the peak of what follows.
inline void ResetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The middle of the values (of an even count, the upper of the two middle ones).
template <typename T>
T Median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs work in a child process, so that its peak memory is its own; the child writes its
// measurement (a plain struct with an Ok flag) back through a pipe.
template <typename Work>
auto InChild(Work&& work) -> std::decay_t<decltype(work())>
{
    using Measurement = std::decay_t<decltype(work())>;
    static_assert(std::is_trivially_copyable_v<Measurement>, "the measurement crosses a pipe as bytes");
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Measurement m = work();
        if (write(fds[1], &m, sizeof m) != ssize_t(sizeof m))
            _exit(2);
        _exit(0);
    }
    close(fds[1]);
    Measurement m;
    if (read(fds[0], &m, sizeof m) != ssize_t(sizeof m))
        m.Ok = false;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return m;
}

// Settings, data and the system database of the run go into a private folder, never the
// user's own.
inline void UsePrivateHome(const QString& base)
{
    for (const char* sub : {"home", "config", "data", "cache", "tmp"})
        QDir().mkpath(base + u'/' + QString::fromLatin1(sub));
    qputenv("HOME", (base + QStringLiteral("/home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (base + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (base + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (base + QStringLiteral("/cache")).toUtf8());
    qputenv("TMPDIR", (base + QStringLiteral("/tmp")).toUtf8());
}

// A temporary private home (UsePrivateHome) for as long as it lives.
class PrivateHome {
public:
    PrivateHome() { UsePrivateHome(m_folder.path()); }
    QString Path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder{QDir::tempPath() + QStringLiteral("/quillet-bench-home-XXXXXX")};
};

// Widgets are shown offscreen unless a platform is named.
inline void UseOffscreenUnlessNamed()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Google Benchmark's start for runs with widgets: offscreen unless a platform is named;
// false when the command line has arguments it does not know (it has said which).
inline bool InitializeOffscreen(int& argc, char** argv)
{
    UseOffscreenUnlessNamed();
    benchmark::Initialize(&argc, argv);
    return !benchmark::ReportUnrecognizedArguments(argc, argv);
}

// The names the application's settings are kept under, and its Japanese locale.
inline void NameTheApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("VelgranoSoft"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillet"));
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
}

// The start of a benchmark program with widgets, for as long as it lives: a private home
// (made first, so nothing reads the user's own), Google Benchmark's start, then an offscreen
// application under the application's names. Ok() is false when the command line had
// arguments the benchmark library does not know; the program then ends with 1.
class WidgetBenchmarks {
public:
    WidgetBenchmarks(int& argc, char** argv) : m_ok(InitializeOffscreen(argc, argv))
    {
        if (!m_ok)
            return;
        m_app.emplace(argc, argv);
        NameTheApplication();
    }
    bool Ok() const { return m_ok; }
    QString HomePath() const { return m_home.Path(); }

private:
    PrivateHome m_home;
    bool m_ok;
    std::optional<QApplication> m_app;
};

// The start of a program with widgets that measures on its own (no Google Benchmark), for as
// long as it lives: a private home, then an offscreen application under the application's names.
class WidgetProgram {
public:
    WidgetProgram(int& argc, char** argv)
    {
        UseOffscreenUnlessNamed();
        m_app.emplace(argc, argv);
        NameTheApplication();
    }
    QString HomePath() const { return m_home.Path(); }

private:
    PrivateHome m_home;
    std::optional<QApplication> m_app;
};

// A value of a data source in the ODBC configuration in force.
inline QString OdbcProfileValue(const QString& section, const char* key)
{
    char buffer[512] = {};
    SQLSetConfigMode(ODBC_BOTH_DSN);
    SQLGetPrivateProfileString(section.toUtf8().constData(), key, "", buffer, sizeof buffer, "odbc.ini");
    return QString::fromUtf8(buffer);
}

// The PostgreSQL test server of scripts/test.sh (its QUILLET_TEST_PG_* variables), or a
// throwaway one of our own started with scripts/test-postgres.sh in the work folder, reached
// through a private ODBC configuration.
// The benchmark's own folder, also before a QCoreApplication exists (several benchmarks make
// theirs only inside the child processes they measure).
inline QString ExecutableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

struct PostgresServer {
    QString Odbc;   // ODBC connection string
    QString Host = QStringLiteral("127.0.0.1");
    QString Port;
    QString User;
    QString Password;
    QString Database;
    QString Folder;
    QString Script;
    bool Started = false;

    bool Start(const QString& workDir)
    {
        if (!qEnvironmentVariableIsEmpty("QUILLET_TEST_PG_ODBC")) {
            Odbc = qEnvironmentVariable("QUILLET_TEST_PG_ODBC");
            User = qEnvironmentVariable("QUILLET_TEST_PG_USER");
            Password = qEnvironmentVariable("QUILLET_TEST_PG_PASSWORD");
            const QString dsn = qEnvironmentVariable("QUILLET_TEST_PG_DSN");
            Port = OdbcProfileValue(dsn, "Port");
            Database = OdbcProfileValue(dsn, "Database");
            const QString host = OdbcProfileValue(dsn, "Servername");
            if (!host.isEmpty())
                Host = host;
            return !Port.isEmpty();
        }
        const QString source = qEnvironmentVariableIsEmpty("QUILLET_SOURCE_DIR")
                                   ? ExecutableFolder() + "/../.."
                                   : qEnvironmentVariable("QUILLET_SOURCE_DIR");
        Script = QDir(source).absoluteFilePath("scripts/test-postgres.sh");
        if (!QFile::exists(Script))
            return false;
        Folder = workDir + "/pg";
        // The server runs as "postgres": it must be able to pass through the (private) work folder.
        QFile::setPermissions(workDir, QFile::permissions(workDir) | QFileDevice::ExeOther);
        Port = QString::number(20000 + getpid() % 20000);
        User = "bench";
        Password = "bench" + QString::number(getpid());
        Database = "bench";
        if (QProcess::execute("bash", {Script, "start", Folder, Port, User, Password}) != 0)
            return false;
        Started = true;
        QDir().mkpath(workDir + "/odbc");
        QFile::copy("/etc/odbcinst.ini", workDir + "/odbc/odbcinst.ini");
        QFile ini(workDir + "/odbc/odbc.ini");
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write(QString("[QuilletBenchPG]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=%1\nDatabase=bench\n")
                      .arg(Port)
                      .toUtf8());
        ini.close();
        QFile(workDir + "/odbc/user.ini").open(QIODevice::WriteOnly);
        qputenv("ODBCSYSINI", (workDir + "/odbc").toUtf8());
        qputenv("ODBCINI", (workDir + "/odbc/user.ini").toUtf8());
        Odbc = QString("DSN=QuilletBenchPG;UID=%1;PWD=%2").arg(User, Password);
        return true;
    }

    void Stop()
    {
        if (Started)
            QProcess::execute("bash", {Script, "stop", Folder});
        Started = false;
    }
};

} // namespace BenchSupport
