// The database explorer's column list and statement templates on a PostgreSQL table of 1,000
// columns ("wide"), side by side in one run:
// - the list: focusing the table until the column list holds every row, against OpenColumns
//   walked alone (goal: within 1.3x) and `psql -c '\d wide'` minus `psql -c 'select 1'` (goal:
//   within 1.5x); the list's memory (RSS growth of the first fill).
// - the SELECT and UPDATE templates inserted into a query document, against GetColumnList and
//   FormatSQL alone (goal: within 1.2x).
//
// Run it:  build/bench/bench_database_explorer_columns   (under scripts/test.sh's server when its
// variables are set, else a throwaway server of its own)
#include "BenchSupport.h"
#include "core/AppOption.h"
#include "core/MainDataM.h"
#include "core/MainFormIntf.h"
#include "documents/QueryContentFormM.h"
#include "editor/VgEditor.h"
#include "editor/VgSQLFmt.h"
#include "explorers/DatabaseExplorerFormM.h"
#include "platform/ado/AdoField.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTabWidget>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <memory>

namespace {

// The table gets this many columns, and the column list is checked against kColumns + 1 rows, so
// 1,000 columns mean 1,001 expected rows.
constexpr int kColumns = 1000;
const QString kSchema = QStringLiteral("bench_dbexp_columns");
const QString kTable = QStringLiteral("wide");

// State shared by main and the benchmarks: g_wide stays null unless setup reached the table's
// node, and g_listKiB holds the RSS growth of the last list fill for Finalize to print.
BenchSupport::PostgresServer* g_server = nullptr;
TDatabaseExplorerForm* g_explorer = nullptr;
TDBTreeNode* g_wide = nullptr;
TQueryContentForm* g_document = nullptr;
long g_listKiB = 0;

// The main window as the explorer sees it: one query document, always active.
class OneDocument : public IMainForm {
public:
    void OpenQueryFile(const QString&) override {}
    void OpenQueryFiles(const QStringList&) override {}
    void OpenQueryFileAndFind(const QString&, const QString&) override {}
    void OpenRecordCount(const QString&, const QString&) override {}
    void OpenQueryFromHistory() override {}
    // The explorer's template actions insert into whatever this returns, so they land in
    // g_document, which main sets before any benchmark runs.
    TQueryContentForm* GetActiveQueryForm() const override { return g_document; }
};

// Wall time of one whole psql run, including process start and connection; output goes to the null
// device so printing is not counted, and the wait stops after 60 seconds.
double MillisecondsOf(const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PGPASSWORD", g_server->Password);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start("psql", QStringList{"-h", g_server->Host, "-p", g_server->Port, "-U", g_server->User, "-d",
                                      g_server->Database} + arguments);
    process.waitForFinished(60000);
    return timer.nsecsElapsed() / 1e6;
}

// Setup succeeds only if the server started, the table was created and its node was found;
// otherwise each benchmark records a skip instead of a time.
bool Ready(benchmark::State& state)
{
    if (g_wide)
        return true;
    state.SkipWithError("PostgreSQL not available");
    return false;
}

void BM_ColumnListShown(benchmark::State& state)
{
    if (!Ready(state))
        return;
    // Focusing the parent folder and clearing the columns resets the list, so the timed focus on
    // g_wide fills it from nothing in every iteration.
    TDBTreeNode* folder = g_wide->Parent;
    for (auto _ : state) {
        state.PauseTiming();
        g_explorer->FocusNode(folder);
        g_explorer->ClearColumns();
        // Pending events run and freed heap goes back to the system before the RSS reading, so the
        // growth counts only the pages this fill maps.
        QApplication::processEvents();
        malloc_trim(0);
        const long before = BenchSupport::ResidentKiB("VmRSS:");
        state.ResumeTiming();
        // The timed part is the focus change plus a forced repaint, so the figure includes the
        // list's first paint.
        g_explorer->FocusNode(g_wide);
        g_explorer->ColumnTree()->repaint();
        state.PauseTiming();
        // Written in every iteration, so only the last fill's growth reaches the counter and the
        // summary.
        g_listKiB = BenchSupport::ResidentKiB("VmRSS:") - before;
        if (g_explorer->ColumnModel()->rowCount() != kColumns + 1)
            state.SkipWithError("the list is incomplete");
        state.ResumeTiming();
    }
    state.counters["rows"] = g_explorer->ColumnModel()->rowCount();
    state.counters["rss_growth_KiB"] = double(g_listKiB);
}
BENCHMARK(BM_ColumnListShown)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_OpenColumnsWalked(benchmark::State& state)
{
    if (!Ready(state))
        return;
    for (auto _ : state) {
        // The same start as the list's: memory handed back to the system first.
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();
        // The baseline reads the same rowset the list shows, without the list.
        MainData->OpenColumns(kSchema, kTable);
        TAdoDataSet& rowset = *MainData->SchemaDataSet();
        // The fields the list shows, each value read once.
        qint64 sum = 0;
        // Fields are looked up by name once, before the walk, so the loop times only reading
        // values; the sum and DoNotOptimize keep those reads from being dropped.
        QList<TAdoField*> numbers;
        for (const char* field : {"DATA_TYPE", "CHARACTER_MAXIMUM_LENGTH", "NUMERIC_PRECISION", "NUMERIC_SCALE",
                                  "IS_NULLABLE"})
            numbers << rowset.FieldByName(QLatin1String(field));
        const TAdoField* name = rowset.FieldByName(QStringLiteral("COLUMN_NAME"));
        for (rowset.First(); !rowset.Eof(); rowset.Next()) {
            sum += name->AsString().size();
            for (const TAdoField* number : numbers)
                sum += number->IsNull() ? 0 : number->AsLargeInt();
        }
        rowset.Close();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_OpenColumnsWalked)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_PsqlDescribeNet(benchmark::State& state)
{
    if (!Ready(state))
        return;
    for (auto _ : state) {
        // Subtracting a bare "select 1" run removes process start and login; for example 45 ms
        // minus 30 ms leaves 15 ms, passed to SetIterationTime as 0.015 seconds.
        const double describe = MillisecondsOf({"-c", "\\d " + kSchema + u'.' + kTable});
        const double nothing = MillisecondsOf({"-c", "select 1"});
        // Noise can make the difference negative, so it is clamped at zero.
        state.SetIterationTime(std::max(describe - nothing, 0.0) / 1000);
    }
}
BENCHMARK(BM_PsqlDescribeNet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void RunTemplateInserted(benchmark::State& state, const char* actionName)
{
    if (!Ready(state))
        return;
    // The actions act on the focused table, so focusing "wide" once before the loop is enough; the
    // action is looked up by name once, outside the timed loop.
    g_explorer->FocusNode(g_wide);
    QAction* action = g_explorer->FindObjectAction(QLatin1String(actionName));
    for (auto _ : state) {
        state.PauseTiming();
        // The document is emptied untimed, so each trigger inserts one template into empty text
        // and the chars counter reports a single insertion.
        g_document->ActiveEditor()->setPlainText(QString());
        state.ResumeTiming();
        action->trigger();
    }
    state.counters["chars"] = double(g_document->ActiveEditor()->toPlainText().size());
}

void RunTemplateParts(benchmark::State& state, bool update)
{
    if (!Ready(state))
        return;
    for (auto _ : state) {
        QString list = g_explorer->GetColumnList(kSchema, kTable);
        // Turns the comma-separated list into assignments: "a, b" becomes "a = , b" and then "a =
        // , b = ".
        if (update)
            list = list.replace(QStringLiteral(","), QStringLiteral(" = ,")) + QStringLiteral(" = ");
        // arg(list, name) fills %1 with the list and %2 with the qualified table name, whatever
        // their order in the template, so the UPDATE form can put %2 first.
        const QString sql = FormatSQL((update ? QStringLiteral("UPDATE %2 SET %1") : QStringLiteral("SELECT %1 FROM %2"))
                                          .arg(list, kSchema + u'.' + kTable));
        benchmark::DoNotOptimize(sql.size());
    }
}

void BM_SelectTemplateInserted(benchmark::State& state) { RunTemplateInserted(state, "BuildSelectAction"); }
void BM_SelectTemplateParts(benchmark::State& state) { RunTemplateParts(state, false); }
void BM_UpdateTemplateInserted(benchmark::State& state) { RunTemplateInserted(state, "BuildUpdateAction"); }
void BM_UpdateTemplateParts(benchmark::State& state) { RunTemplateParts(state, true); }
BENCHMARK(BM_SelectTemplateInserted)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_SelectTemplateParts)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_UpdateTemplateInserted)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_UpdateTemplateParts)->Unit(benchmark::kMillisecond)->Iterations(30);

// The console table, then each figure against its anchor.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Each run's time, in the benchmark's unit (milliseconds here), is kept by function name,
    // which is the key Finalize looks up.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            m_time[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        // The ratios print after the console table, once every benchmark has reported.
        ConsoleReporter::Finalize();
        Ratio("column list", "BM_ColumnListShown", "OpenColumns walked", "BM_OpenColumnsWalked", 1.3);
        Ratio("column list", "BM_ColumnListShown", "psql \\d (net)", "BM_PsqlDescribeNet", 1.5);
        Ratio("SELECT template", "BM_SelectTemplateInserted", "its parts", "BM_SelectTemplateParts", 1.2);
        Ratio("UPDATE template", "BM_UpdateTemplateInserted", "its parts", "BM_UpdateTemplateParts", 1.2);
        std::printf("column list memory: %ld KiB for %d rows\n", g_listKiB, kColumns + 1);
    }

private:
    // A ratio is printed only when both runs reported and the anchor is positive; for example 13.0
    // ms against 10.0 ms prints 1.30x.
    void Ratio(const char* what, const char* name, const char* anchorWhat, const char* anchor, double goal)
    {
        const auto figure = m_time.find(name);
        const auto base = m_time.find(anchor);
        if (figure == m_time.end() || base == m_time.end() || base->second <= 0)
            return;
        std::printf("%s: %.1f ms, %s: %.1f ms, ratio %.2fx (goal: at most %.1fx)\n", what, figure->second, anchorWhat,
                    base->second, figure->second / base->second, goal);
    }
    std::map<std::string, double> m_time;
};

// The schema is dropped first, so a schema left by an earlier run cannot make CREATE SCHEMA fail.
bool CreateWideTable(const QString& connectionString)
{
    TAdoConnection connection;
    connection.SetConnectionString(connectionString);
    connection.Open();
    connection.Execute("DROP SCHEMA IF EXISTS " + kSchema + " CASCADE");
    connection.Execute("CREATE SCHEMA " + kSchema);
    QStringList columns;
    for (int i = 0; i < kColumns; ++i) {
        static const char* const types[] = {"INTEGER", "VARCHAR(40)", "NUMERIC(12, 2)", "TEXT", "DATE"};
        // Names are zero-padded to four digits (c0000 to c0999), and the types cycle by i % 5, so
        // c0000 is INTEGER, c0001 VARCHAR(40), and c0005 INTEGER again.
        columns << QStringLiteral("c%1 %2").arg(i, 4, 10, QLatin1Char('0')).arg(QLatin1String(types[i % 5]));
    }
    connection.Execute(QStringLiteral("CREATE TABLE %1.%2 (%3)").arg(kSchema, kTable, columns.join(", ")));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const BenchSupport::RunReport report("OpenColumns alone; psql -c '\\d wide' minus psql -c 'select 1'; GetColumnList and FormatSQL alone");
    const BenchSupport::WidgetBenchmarks run(argc, argv);
    // Returns before any server is started when the benchmark setup reports failure.
    if (!run.Ok())
        return 1;
    BenchSupport::PostgresServer server;
    g_server = &server;
    std::unique_ptr<TMainData> data;
    std::unique_ptr<TDatabaseExplorerForm> explorer;
    QTabWidget pages;
    OneDocument mainForm;
    // When either step fails, g_wide stays null and every benchmark skips through Ready.
    if (server.Start(run.HomePath()) && CreateWideTable(server.Odbc)) {
        // The option is set before the explorer is created.
        ApplicationOption.DBExpAutoExpandTree = false;
        data = std::make_unique<TMainData>();
        explorer = std::make_unique<TDatabaseExplorerForm>();
        explorer->resize(300, 800);
        explorer->show();
        auto* tab = TContentTabSheet::Create<TQueryContentTabSheet>(&pages);
        pages.addTab(tab, QStringLiteral("Untitled1"));
        pages.resize(800, 600);
        pages.show();
        g_document = static_cast<TQueryContentForm*>(tab->Form());
        // The interface is installed before connecting, so the explorer already sees the one
        // document when it builds its tree.
        MainFormIntf = &mainForm;
        data->Connect(server.Odbc);
        g_explorer = explorer.get();
        for (const auto& schema : explorer->DatabaseNode->Children)
            if (schema->Data.SchemaName == kSchema) {
                explorer->TreeView()->expand(explorer->TreeModel()->IndexOf(schema.get()));
                // The schema's first child is taken as the folder that holds the table, and it is
                // expanded so its table nodes exist before the search.
                TDBTreeNode* tables = schema->Children[0].get();
                explorer->TreeView()->expand(explorer->TreeModel()->IndexOf(tables));
                for (const auto& table : tables->Children)
                    if (table->Data.ObjectName == kTable)
                        g_wide = table.get();
            }
    } else {
        std::fprintf(stderr, "PostgreSQL not available: the runs are skipped\n");
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Teardown runs in reverse: the interface is cleared and the explorer destroyed before the
    // data module disconnects, and the schema is then dropped through a separate connection.
    MainFormIntf = nullptr;
    explorer.reset();
    if (data) {
        data->Disconnect();
        data.reset();
        TAdoConnection connection;
        connection.SetConnectionString(server.Odbc);
        connection.Open();
        connection.Execute("DROP SCHEMA IF EXISTS " + kSchema + " CASCADE");
    }
    server.Stop();
    return 0;
}
