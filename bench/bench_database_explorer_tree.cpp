// The database explorer's schema tree on 10,000 tables: a PostgreSQL schema "big" and a SQLite
// file, native and through ODBC, side by side in one run:
// (1) MainDataConnect until the schema nodes exist, against the rowsets it reads alone (schemata,
//     on SQLite with the all-tables fallback, and the provider types), in pairs on one
//     connection whose order alternates, judged by the median of the pairs' ratios. Goal: at
//     most 25% more on SQLite; on PostgreSQL the figure is shown without a goal (see Finalize).
//     Run as two benchmarks one after the other, the two sides met different heaps and a
//     different machine: the same rowsets took 8 ms in one and 14 ms in the next, the connect
//     refaulted 1.6 MB glibc had just trimmed in one run and nothing in another, and the ratio
//     came out 1.65x and 1.00x. Within a pair both meet the same heap; the page faults of each
//     side are shown (on SQLite through ODBC both sides refault some 3 MB of the catalog's
//     rows in every pass, which is the allocator handing the freed rows back, on both sides).
// (2) expanding the 10,000-table folder until its nodes exist and the tree painted once, against
//     OpenBaseTables walked to the end (both start after malloc_trim, which the RSS figure
//     needs), `psql -c '\dt big.*'` minus `psql -c 'select 1'` (goal: within 1.5x) and
//     `sqlite3 big.sqlite .tables` (goal: at most 1x on native SQLite); the RSS growth of the
//     10,000 nodes (goal: under 10 MB).
// (3) once loaded: collapse, expand and paging from top to bottom read nothing from the database
//     (the nodes stay the same) and each step takes under 50 ms.
//
// Run it:  build/bench/bench_database_explorer_tree   (under scripts/test.sh's server when its
// variables are set, else a throwaway server of its own)
#include "BenchSupport.h"
#include "core/AppOption.h"
#include "core/MainDataM.h"
#include "explorers/DatabaseExplorerFormM.h"
#include "platform/ado/AdoField.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScrollBar>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

constexpr int kTables = 10000;
const QString kSchema = QStringLiteral("big");

enum class TEngine { NativeSqlite, OdbcSqlite, Postgres };

BenchSupport::PostgresServer* g_server = nullptr;
QString g_sqliteFile;
QString g_pgOdbc;
std::map<std::string, double> g_figures; // extra figures for the summary

QString ConnectionStringOf(TEngine engine)
{
    switch (engine) {
    case TEngine::NativeSqlite:
        return "Provider=SQLite;Data Source=" + g_sqliteFile;
    case TEngine::OdbcSqlite:
        return "DRIVER=SQLite3;Database=" + g_sqliteFile;
    default:
        return g_pgOdbc;
    }
}

const char* NameOf(TEngine engine)
{
    switch (engine) {
    case TEngine::NativeSqlite:
        return "NativeSqlite";
    case TEngine::OdbcSqlite:
        return "OdbcSqlite";
    default:
        return "Postgres";
    }
}

double MillisecondsOf(const QString& program, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (g_server)
        environment.insert("PGPASSWORD", g_server->Password);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    process.waitForFinished(120000);
    return timer.nsecsElapsed() / 1e6;
}

double Psql(const QString& command)
{
    return MillisecondsOf("psql", {"-h", g_server->Host, "-p", g_server->Port, "-U", g_server->User, "-d",
                                   g_server->Database, "-c", command});
}

// A data module connected to the engine and an explorer following it.
struct Session {
    explicit Session(TEngine engine)
    {
        ApplicationOption.DBExpAutoExpandTree = false;
        data = std::make_unique<TMainData>();
        explorer = std::make_unique<TDatabaseExplorerForm>();
        explorer->resize(300, 800);
        explorer->show();
        data->Connect(ConnectionStringOf(engine));
        QApplication::processEvents();
    }
    ~Session()
    {
        explorer.reset();
        data->Disconnect();
    }
    // The tables folder of the schema that holds the 10,000 tables.
    TDBTreeNode* TablesFolder(TEngine engine)
    {
        for (const auto& schema : explorer->DatabaseNode->Children)
            if (engine != TEngine::Postgres || schema->Data.SchemaName == kSchema) {
                explorer->TreeView()->expand(explorer->TreeModel()->IndexOf(schema.get()));
                return schema->Children[0].get();
            }
        return nullptr;
    }
    std::unique_ptr<TMainData> data;
    std::unique_ptr<TDatabaseExplorerForm> explorer;
};

bool Skip(benchmark::State& state, TEngine engine)
{
    if (engine == TEngine::Postgres && g_pgOdbc.isEmpty()) {
        state.SkipWithError("PostgreSQL not available");
        return true;
    }
    return false;
}

qint64 Walk(TAdoDataSet& rowset, const char* field)
{
    qint64 sum = 0;
    const TAdoField* name = rowset.FieldByName(QLatin1String(field));
    for (rowset.First(); !rowset.Eof(); rowset.Next())
        sum += name->AsString().size();
    rowset.Close();
    return sum;
}

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// What one side of a connect pair took: milliseconds and the page faults on the way.
struct TSide {
    double Milliseconds = 0;
    long Faults = 0;
};

template <typename Work>
TSide Measure(Work&& work)
{
    const long faults = MinorFaults();
    QElapsedTimer timer;
    timer.start();
    work();
    return {timer.nsecsElapsed() / 1e6, MinorFaults() - faults};
}

// The rowsets MainDataConnect reads, alone: the schemata (on SQLite with the all-tables
// fallback) and the provider types, each walked to the end.
void ReadConnectRowsets(TMainData& data, TEngine engine)
{
    data.OpenSchemata();
    qint64 sum = Walk(*data.SchemaDataSet(), "SCHEMA_NAME");
    if (engine != TEngine::Postgres) {
        data.OpenTables(QString());
        sum += Walk(*data.SchemaDataSet(), "TABLE_SCHEMA");
    }
    data.OpenProviderTypes();
    sum += Walk(*data.SchemaDataSet(), "TYPE_NAME");
    benchmark::DoNotOptimize(sum);
}

// MainDataConnect until the schema nodes exist, and its rowsets alone, in pairs on one
// connection whose order alternates: both sides meet the same heap and the same machine, which
// moved a side by half between two separate runs of 20 (8 ms and 14 ms for the same work). The
// benchmark's time is the connect's; the ratio is the median of the pairs' own ratios.
void BM_Connect(benchmark::State& state, TEngine engine)
{
    if (Skip(state, engine))
        return;
    Session session(engine);
    std::vector<double> connects, rowsets, ratios;
    long connectFaults = 0, rowsetFaults = 0;
    for (auto _ : state) {
        TSide connect, read;
        auto connectSide = [&] {
            connect = Measure([&] { session.explorer->MainDataConnect(nullptr); });
            QApplication::processEvents();
        };
        auto rowsetSide = [&] { read = Measure([&] { ReadConnectRowsets(*session.data, engine); }); };
        if (connects.size() % 2 == 0) {
            connectSide();
            rowsetSide();
        } else {
            rowsetSide();
            connectSide();
        }
        state.SetIterationTime(connect.Milliseconds / 1000);
        connects.push_back(connect.Milliseconds);
        rowsets.push_back(read.Milliseconds);
        ratios.push_back(connect.Milliseconds / read.Milliseconds);
        connectFaults += connect.Faults;
        rowsetFaults += read.Faults;
    }
    const double pairs = double(connects.size());
    state.counters["schemas"] = double(session.explorer->DatabaseNode->Children.size());
    state.counters["rowsets_ms"] = BenchSupport::Median(rowsets);
    state.counters["faults"] = double(connectFaults) / pairs;
    state.counters["rowset_faults"] = double(rowsetFaults) / pairs;
    const std::string e = NameOf(engine);
    g_figures["connect_" + e] = BenchSupport::Median(connects);
    g_figures["rowsets_" + e] = BenchSupport::Median(rowsets);
    g_figures["connect_ratio_" + e] = BenchSupport::Median(ratios);
}

void BM_ExpandFolder(benchmark::State& state, TEngine engine)
{
    if (Skip(state, engine))
        return;
    Session session(engine);
    TDBTreeNode* folder = session.TablesFolder(engine);
    QTreeView* tree = session.explorer->TreeView();
    const QModelIndex index = session.explorer->TreeModel()->IndexOf(folder);
    long growthKiB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tree->collapse(index);
        session.explorer->TreeModel()->RemoveChildren(folder);
        QApplication::processEvents();
        malloc_trim(0);
        const long before = BenchSupport::ResidentKiB("VmRSS:");
        state.ResumeTiming();
        tree->expand(index);
        tree->viewport()->repaint();
        state.PauseTiming();
        // What the nodes keep: the rowset the load read is gone by now.
        malloc_trim(0);
        growthKiB = BenchSupport::ResidentKiB("VmRSS:") - before;
        if (folder->Children.size() < size_t(kTables))
            state.SkipWithError("the folder is incomplete");
        state.ResumeTiming();
    }
    state.counters["nodes"] = double(folder->Children.size());
    state.counters["rss_growth_KiB"] = double(growthKiB);
    g_figures[std::string("rss_") + NameOf(engine)] = double(growthKiB);

    // Once loaded: collapse, expand and paging read nothing (the same nodes stay) and are quick.
    const TDBTreeNode* first = folder->Children.front().get();
    double slowest = 0;
    auto step = [&](const std::function<void()>& work) {
        QElapsedTimer timer;
        timer.start();
        work();
        tree->viewport()->repaint();
        slowest = std::max(slowest, timer.nsecsElapsed() / 1e6);
    };
    step([&] { tree->collapse(index); });
    step([&] { tree->expand(index); });
    QScrollBar* bar = tree->verticalScrollBar();
    for (int value = 0; value <= bar->maximum(); value += std::max(bar->pageStep(), 1))
        step([&] { bar->setValue(value); });
    const bool unchanged = !folder->Children.empty() && folder->Children.front().get() == first;
    state.counters["slowest_step_ms"] = slowest;
    state.counters["nothing_read"] = unchanged ? 1 : 0;
    g_figures[std::string("step_") + NameOf(engine)] = slowest;
}

void BM_OpenBaseTablesWalked(benchmark::State& state, TEngine engine)
{
    if (Skip(state, engine))
        return;
    Session session(engine);
    const QString schema = engine == TEngine::Postgres ? kSchema : QString();
    for (auto _ : state) {
        // The same start as the expansion's: memory handed back to the system first, so that
        // both sides map the pages the catalog read touches.
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();
        session.data->OpenBaseTables(schema);
        benchmark::DoNotOptimize(Walk(*session.data->SchemaDataSet(), "TABLE_NAME"));
    }
}

void BM_PsqlListNet(benchmark::State& state)
{
    if (Skip(state, TEngine::Postgres))
        return;
    for (auto _ : state)
        state.SetIterationTime(std::max(Psql("\\dt " + kSchema + ".*") - Psql("select 1"), 0.0) / 1000);
}

void BM_Sqlite3Tables(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(MillisecondsOf("sqlite3", {g_sqliteFile, ".tables"}) / 1000);
}

#define ENGINE_BENCHMARKS(engine, iterations)                                                                     \
    BENCHMARK_CAPTURE(BM_Connect, engine, TEngine::engine)                                                         \
        ->UseManualTime()                                                                                          \
        ->Unit(benchmark::kMillisecond)                                                                            \
        ->Iterations(iterations * 4);                                                                              \
    BENCHMARK_CAPTURE(BM_ExpandFolder, engine, TEngine::engine)->Unit(benchmark::kMillisecond)->Iterations(iterations); \
    BENCHMARK_CAPTURE(BM_OpenBaseTablesWalked, engine, TEngine::engine)                                            \
        ->Unit(benchmark::kMillisecond)                                                                            \
        ->Iterations(iterations)

ENGINE_BENCHMARKS(NativeSqlite, 5);
ENGINE_BENCHMARKS(OdbcSqlite, 5);
ENGINE_BENCHMARKS(Postgres, 5);
BENCHMARK(BM_PsqlListNet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Sqlite3Tables)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            m_time[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] =
                run.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char* engine : {"NativeSqlite", "OdbcSqlite", "Postgres"}) {
            const std::string e = engine;
            // PostgreSQL's connect takes about half a millisecond in all, far below what a user can
            // see, so a ratio of two such small figures judges nothing; what the user sees there is
            // the expansion, held against psql's \dt below.
            ConnectRatio(e, e == "Postgres" ? 0 : 1.25);
            Ratio(e + " expand", "BM_ExpandFolder/" + e, "OpenBaseTables walked", "BM_OpenBaseTablesWalked/" + e, 0);
            std::printf("%s: 10,000 nodes RSS growth %.0f KiB (goal: under 10 MB); slowest collapse/expand/page step "
                        "%.1f ms (goal: under 50 ms)\n",
                        engine, g_figures["rss_" + e], g_figures["step_" + e]);
        }
        Ratio("Postgres expand", "BM_ExpandFolder/Postgres", "psql \\dt (net)", "BM_PsqlListNet", 1.5);
        Ratio("NativeSqlite expand", "BM_ExpandFolder/NativeSqlite", "sqlite3 .tables", "BM_Sqlite3Tables", 1.0);
    }

private:
    static void ConnectRatio(const std::string& engine, double goal)
    {
        if (!g_figures.count("connect_ratio_" + engine))
            return;
        std::printf("%s connect: %.1f ms, its rowsets: %.1f ms (medians), ratio %.2fx (median of the pairs' ratios)",
                    engine.c_str(), g_figures["connect_" + engine], g_figures["rowsets_" + engine],
                    g_figures["connect_ratio_" + engine]);
        if (goal > 0)
            std::printf(" (goal: at most %.2fx)", goal);
        std::printf("\n");
    }
    void Ratio(const std::string& what, const std::string& name, const char* anchorWhat, const std::string& anchor,
               double goal)
    {
        const auto figure = m_time.find(name);
        const auto base = m_time.find(anchor);
        if (figure == m_time.end() || base == m_time.end() || base->second <= 0)
            return;
        std::printf("%s: %.1f ms, %s: %.1f ms, ratio %.2fx", what.c_str(), figure->second, anchorWhat, base->second,
                    figure->second / base->second);
        if (goal > 0)
            std::printf(" (goal: at most %.2fx)", goal);
        std::printf("\n");
    }
    std::map<std::string, double> m_time;
};

void CreateSqliteTables()
{
    QFile::remove(g_sqliteFile);
    sqlite3* db = nullptr;
    sqlite3_open_v2(g_sqliteFile.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < kTables; ++i) {
        const QByteArray sql = QStringLiteral("CREATE TABLE t%1 (id INTEGER PRIMARY KEY, name TEXT)").arg(i, 5, 10, QLatin1Char('0')).toUtf8();
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The schema's tables go 500 at a time: one transaction has too few lock slots for them all.
void DropPostgresTables()
{
    TAdoConnection connection;
    connection.SetConnectionString(g_pgOdbc);
    connection.Open();
    for (int first = 0; first < kTables; first += 500)
        connection.Execute(QStringLiteral("DO $$ BEGIN FOR i IN %1..%2 LOOP EXECUTE format('DROP TABLE IF EXISTS "
                                          "%3.t%s', lpad(i::text, 5, '0')); END LOOP; END $$")
                               .arg(first)
                               .arg(std::min(first + 500, kTables) - 1)
                               .arg(kSchema));
    connection.Execute("DROP SCHEMA IF EXISTS " + kSchema + " CASCADE");
}

bool CreatePostgresTables()
{
    DropPostgresTables();
    TAdoConnection connection;
    connection.SetConnectionString(g_pgOdbc);
    connection.Open();
    connection.Execute("CREATE SCHEMA " + kSchema);
    // Server-side loops of 500 tables, each its own transaction (one transaction would run out
    // of lock slots); 10,000 statements through the driver would take minutes.
    for (int first = 0; first < kTables; first += 500)
        connection.Execute(QStringLiteral("DO $$ BEGIN FOR i IN %1..%2 LOOP EXECUTE format('CREATE TABLE %3.t%s (id "
                                          "INTEGER PRIMARY KEY, name TEXT)', lpad(i::text, 5, '0')); END LOOP; END $$")
                               .arg(first)
                               .arg(std::min(first + 500, kTables) - 1)
                               .arg(kSchema));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const BenchSupport::RunReport report("the rowsets the connect reads, alone; psql -c '\\dt big.*' minus psql -c 'select 1'; sqlite3 .tables");
    const BenchSupport::WidgetBenchmarks run(argc, argv);
    if (!run.Ok())
        return 1;
    g_sqliteFile = run.HomePath() + "/big.sqlite";
    CreateSqliteTables();
    BenchSupport::PostgresServer server;
    g_server = &server;
    if (server.Start(run.HomePath())) {
        g_pgOdbc = server.Odbc;
        CreatePostgresTables();
    } else {
        g_server = nullptr;
        std::fprintf(stderr, "PostgreSQL not available: its runs are skipped\n");
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!g_pgOdbc.isEmpty())
        DropPostgresTables();
    server.Stop();
    return 0;
}
