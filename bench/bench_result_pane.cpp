// A 1,000,000-row SELECT shown in a query document's result pane (offscreen), side by side with
// the same result fetched into the dataset alone, in one run: time to the first rows shown,
// time to fetch complete, peak memory, and the time to scroll from top to bottom in 100 page
// steps (the dataset alone reads the same cells). The pane may add at most 20% time and 20%
// memory to the dataset alone.
//
// The same again with a seventh column, a BLOB that is NULL but in the first row, where it holds
// 200 MB (QUILLET_BENCH_BLOB_MIB changes the size): the pane shows "(BLOB)" without reading the
// bytes, so resizing the window (10 times, the first rows in view) and scrolling cost what they
// cost without the value (50% and 0.5 s allowed: a loaded machine varies this much), and the
// pane adds no more than 20% to the memory of the dataset alone, which holds the value once.
//
// The result: 1,000,000 rows of six columns (two integers, a real, a short and a long text, a
// date-time) from a native SQLite file. Each side runs in a child process of its own, so that
// its peak memory is its own (the growth of the resident set from just before the run).
//
// Run it:  build/bench/bench_result_pane      (QUILLET_BENCH_ROWS changes the row count)
#include "BenchSupport.h"
#include "Common/ProcessLocale.h"
#include "core/AppOption.h"
#include "core/MainDataM.h"
#include "documents/BaseQueryFormM.h"
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoRecordView.h"
#include "platform/grid/ResultGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace {

using BenchSupport::InChild;
using BenchSupport::ResidentKiB;
using BenchSupport::RowCount;

constexpr int kPageSteps = 100;
constexpr int kPageRows = 30;    // rows a page of the pane shows at 800 pixels
constexpr int kColumns = 6;       // the columns read as text (the BLOB is not among them)
constexpr int kResizes = 10;

const char* const kQuery = "SELECT id, qty, amount, code, note, created FROM bench_pane";
// The BLOB column comes from a table of one row, id 1: with the value, or with NULL.
const char* const kBlobQuery = "SELECT p.id, p.qty, p.amount, p.code, p.note, p.created, b.data "
                               "FROM bench_pane p LEFT JOIN bench_blob b ON b.id = p.id";
const char* const kNullBlobQuery = "SELECT p.id, p.qty, p.amount, p.code, p.note, p.created, b.data "
                                   "FROM bench_pane p LEFT JOIN bench_no_blob b ON b.id = p.id";

struct Measurement {
    double FirstRowsSeconds = 0; // rows shown (pane) / first row in (dataset)
    double FetchSeconds = 0;     // every row fetched
    double ScrollSeconds = 0;
    double ResizeSeconds = 0;
    double PeakMiB = 0;
    long long Rows = 0;
    bool Ok = false;
};

QString g_dir;
QString g_file;
const char* g_query = kQuery;
Measurement g_dataSet;
Measurement g_pane;
Measurement g_nullBlobPane;
Measurement g_blobDataSet;
Measurement g_blobPane;

int BlobMiB()
{
    const int mib = qEnvironmentVariableIntValue("QUILLET_BENCH_BLOB_MIB");
    return mib > 0 ? mib : 200;
}

void CreateData()
{
    static QTemporaryDir dir;
    g_dir = dir.path();
    g_file = g_dir + QStringLiteral("/pane.sqlite");
    BenchSupport::CreateResultFile(g_file, RowCount());
    sqlite3* db = nullptr;
    sqlite3_open(g_file.toUtf8().constData(), &db);
    const QByteArray sql = QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                                          "CREATE TABLE bench_blob (id INTEGER PRIMARY KEY, data BLOB);"
                                          "CREATE TABLE bench_no_blob (id INTEGER PRIMARY KEY, data BLOB);"
                                          "INSERT INTO bench_blob VALUES (1, randomblob(%1));"
                                          "INSERT INTO bench_no_blob VALUES (1, NULL);")
                               .arg(qint64(BlobMiB()) * 1024 * 1024)
                               .toUtf8();
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}


// The dataset as the executor opens it (asynchronous execution and fetch, 1 row first, then 20
// per step), then the cells of 100 pages read as the grid would read them.
Measurement DataSetAlone()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(BenchSupport::ChildArgc, BenchSupport::ChildArgv);
    Measurement m;
    TAdoConnection connection;
    connection.SetConnectionString("Provider=SQLite;Data Source=" + g_file);
    connection.Open();
    TAdoDataSet dataSet;
    dataSet.SetConnection(&connection);
    dataSet.SetCommandText(QString::fromLatin1(g_query));
    dataSet.SetCommandTimeout(0);
    dataSet.SetExecuteOptions(eoAsyncExecute | eoAsyncFetch);
    const long before = ResidentKiB("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    bool done = false;
    QObject::connect(&dataSet, &TAdoDataSet::AfterOpen, [&] { m.FirstRowsSeconds = timer.nsecsElapsed() / 1e9; });
    QObject::connect(&dataSet, &TAdoDataSet::FetchComplete, [&] { done = true; });
    dataSet.Open();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    m.FetchSeconds = timer.nsecsElapsed() / 1e9;
    m.Rows = dataSet.RecordCount();
    QElapsedTimer scroll;
    scroll.start();
    qint64 characters = 0;
    for (int step = 0; step <= kPageSteps; ++step) {
        const qint64 top = (m.Rows - kPageRows) * step / kPageSteps;
        for (qint64 row = top; row < top + kPageRows; ++row)
            for (int column = 0; column < kColumns; ++column)
                characters += dataSet.TextAt(row, column).size();
    }
    m.ScrollSeconds = scroll.nsecsElapsed() / 1e9;
    m.PeakMiB = (ResidentKiB("VmHWM:") - before) / 1024.0;
    m.Ok = m.Rows == RowCount() && characters > 0;
    return m;
}

class TBenchQueryForm : public TBaseQueryForm {
public:
    using TBaseQueryForm::TBaseQueryForm;
    bool CanLoadFromFile() override { return false; }
    bool CanSaveToFile() override { return false; }
    void LoadFromFile(const QString&) override {}
    void SaveToFile(const QString&) override {}
    void PrepareSQL() override { SetSQL(QString::fromLatin1(g_query)); }
};

// The query runs through the data module into a result pane; the first rows count as shown
// once the grid has painted them.
Measurement ResultPane()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        qputenv(variable, (g_dir + QStringLiteral("/home")).toUtf8());
    QDir().mkpath(g_dir + QStringLiteral("/home"));
    QApplication app(BenchSupport::ChildArgc, BenchSupport::ChildArgv);
    Measurement m;
    try {
        TMainData data;
        ApplicationOption.QueryTimeout = 0;
        ApplicationOption.QueryMaxRecords = 0;
        ApplicationOption.QueryCanEditData = true;
        ApplicationOption.LogRecord = false;
        data.SetAsyncExecute(true);
        data.SetCursorLocation(0);
        data.Connect("Provider=SQLite;Data Source=" + g_file);
        TBenchQueryForm* form = TContentForm::Create<TBenchQueryForm>(nullptr);
        form->resize(1200, 800);
        form->show();
        QCoreApplication::processEvents();
        const long before = ResidentKiB("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        form->ExecuteQuery();
        m.FetchSeconds = timer.nsecsElapsed() / 1e9;
        TResultGrid* grid = form->ResultGrid();
        grid->viewport()->repaint();
        m.FirstRowsSeconds = timer.nsecsElapsed() / 1e9;
        m.Rows = form->ResultSource()->RowCount();
        QElapsedTimer resize;
        resize.start();
        for (int step = 1; step <= kResizes; ++step) {
            form->resize(1200 - 40 * (step % 2), 800 - 30 * (step % 2));
            QCoreApplication::processEvents();
            grid->viewport()->repaint();
        }
        m.ResizeSeconds = resize.nsecsElapsed() / 1e9;
        QElapsedTimer scroll;
        scroll.start();
        QScrollBar* bar = grid->verticalScrollBar();
        for (int step = 0; step <= kPageSteps; ++step) {
            bar->setValue(int(qint64(bar->maximum()) * step / kPageSteps));
            grid->viewport()->repaint();
        }
        m.ScrollSeconds = scroll.nsecsElapsed() / 1e9;
        m.PeakMiB = (ResidentKiB("VmHWM:") - before) / 1024.0;
        m.Ok = m.Rows == RowCount() && bar->value() == bar->maximum();
        delete form;
    } catch (const std::exception& error) {
        fprintf(stderr, "result pane failed: %s\n", error.what());
    }
    return m;
}

void Report(benchmark::State& state, const Measurement& m)
{
    state.SetIterationTime(m.FirstRowsSeconds);
    state.counters["first_rows_s"] = m.FirstRowsSeconds;
    state.counters["fetch_s"] = m.FetchSeconds;
    state.counters["scroll_s"] = m.ScrollSeconds;
    state.counters["resize_s"] = m.ResizeSeconds;
    state.counters["peak_MiB"] = m.PeakMiB;
    state.counters["rows"] = double(m.Rows);
    if (!m.Ok)
        state.SkipWithError("the run failed");
}

// One side of the comparison over `query`, in a child of its own.
void Run(benchmark::State& state, Measurement (*side)(), const char* query, Measurement& result)
{
    for (auto _ : state) {
        g_query = query;
        result = InChild(side);
        Report(state, result);
    }
}

void BM_DataSetAlone(benchmark::State& state) { Run(state, DataSetAlone, kQuery, g_dataSet); }
void BM_ResultPane(benchmark::State& state) { Run(state, ResultPane, kQuery, g_pane); }
void BM_ResultPaneNullBlob(benchmark::State& state) { Run(state, ResultPane, kNullBlobQuery, g_nullBlobPane); }
void BM_DataSetAloneBlob(benchmark::State& state) { Run(state, DataSetAlone, kBlobQuery, g_blobDataSet); }
void BM_ResultPaneBlob(benchmark::State& state) { Run(state, ResultPane, kBlobQuery, g_blobPane); }

BENCHMARK(BM_DataSetAlone)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultPane)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultPaneNullBlob)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetAloneBlob)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultPaneBlob)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

double Ratio(double pane, double alone)
{
    return alone > 0 ? pane / alone : 0;
}

// A cost with the BLOB against the same without it, with room for a loaded machine's noise.
bool AsWithout(double with, double without)
{
    return with <= without * 1.5 + 0.5;
}

} // namespace

int main(int argc, char** argv)
{
    const BenchSupport::RunReport report("the same result fetched into the dataset alone");
    EnsureUtf8CType();
    CreateData();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The pane shows its rows once the executor has fetched them all, so its rows-shown time is
    // set against the dataset's fetch-complete time.
    const double time = Ratio(g_pane.FirstRowsSeconds, g_dataSet.FetchSeconds);
    const double memory = Ratio(g_pane.PeakMiB, g_dataSet.PeakMiB);
    printf("\nresult pane / dataset alone: rows shown %.2f s / fetch %.2f s = %.2f; peak %.1f / %.1f MiB = %.2f;"
           " scroll %.3f s / %.3f s\n",
           g_pane.FirstRowsSeconds, g_dataSet.FetchSeconds, time, g_pane.PeakMiB, g_dataSet.PeakMiB, memory,
           g_pane.ScrollSeconds, g_dataSet.ScrollSeconds);
    const double blobMemory = Ratio(g_blobPane.PeakMiB, g_blobDataSet.PeakMiB);
    printf("with a %d MiB BLOB: pane peak %.1f / dataset alone %.1f MiB = %.2f; resize %.3f s / %.3f s without;"
           " scroll %.3f s / %.3f s without\n",
           BlobMiB(), g_blobPane.PeakMiB, g_blobDataSet.PeakMiB, blobMemory, g_blobPane.ResizeSeconds,
           g_nullBlobPane.ResizeSeconds, g_blobPane.ScrollSeconds, g_nullBlobPane.ScrollSeconds);
    const bool within = g_pane.Ok && g_dataSet.Ok && time <= 1.2 && memory <= 1.2;
    const bool blobWithin = g_blobPane.Ok && g_blobDataSet.Ok && g_nullBlobPane.Ok && blobMemory <= 1.2
                            && AsWithout(g_blobPane.ResizeSeconds, g_nullBlobPane.ResizeSeconds)
                            && AsWithout(g_blobPane.ScrollSeconds, g_nullBlobPane.ScrollSeconds);
    printf("%s\n", within && blobWithin ? "within the allowances" : "OVER an allowance");
    return within && blobWithin ? 0 : 1;
}
