// The query explorer on a folder of 20,000 files (10,000 of them .sql): the time from SetRoot
// until the filtered list is complete and the longest stretch the event loop was held, side by
// side with `ls -l` on the same folder in the same run (the stall watched on until the list has
// settled); and the hint of a 1 GB query file.
// Goals: the list within 3x of `ls -l`, no stall over 100 ms, the hint within 20 ms.
//
// Run it:  build/bench/bench_query_explorer
#include "BenchSupport.h"
#include "core/AppOption.h"
#include "explorers/QueryExplorerFormM.h"
#include "explorers/QueryExplorerItems.h"
#include "platform/shellviews/ShellFileList.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kFiles = 20000;
constexpr int kSettleMs = 500;
QString g_folder;
QString g_bigFile;

void MakeFolder(const QString& base)
{
    g_folder = base + QStringLiteral("/queries");
    QDir().mkpath(g_folder);
    for (int i = 0; i < kFiles; ++i) {
        QFile file(QStringLiteral("%1/file%2.%3").arg(g_folder).arg(i, 5, 10, QChar(u'0')).arg(i % 2 ? "dat" : "sql"));
        file.open(QIODevice::WriteOnly);
        file.write("SELECT 1;\n");
    }
    // A sparse 1 GB query file: only its start may ever be read.
    g_bigFile = base + QStringLiteral("/big.sql");
    QFile big(g_bigFile);
    big.open(QIODevice::WriteOnly);
    big.write("SELECT * FROM big;\n");
    big.resize(qint64(1) << 30);
}

void BM_LsLong(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess ls;
        ls.setStandardOutputFile(QProcess::nullDevice());
        ls.start(QStringLiteral("ls"), {QStringLiteral("-l"), g_folder});
        ls.waitForFinished(-1);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_LsLong)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(2);

void BM_SetRootUntilListed(benchmark::State& state)
{
    double longestStall = 0;
    int rows = 0;
    for (auto _ : state) {
        auto form = std::make_unique<TQueryExplorerForm>();
        form->resize(300, 700);
        form->show();
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        QElapsedTimer step;
        step.start();
        form->SetRoot(g_folder);
        double stall = double(step.nsecsElapsed()) / 1e6;
        TShellFileList* list = form->ExplorerList;
        while ((rows = list->model()->rowCount(list->rootIndex())) < kFiles / 2 && timer.elapsed() < 60000) {
            step.restart();
            QApplication::processEvents(QEventLoop::AllEvents);
            stall = std::max(stall, double(step.nsecsElapsed()) / 1e6);
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // Work the list still does once every row is there (ordering, layout) holds the loop
        // just the same, so the stall is watched until the list has settled.
        QElapsedTimer settling;
        settling.start();
        while (settling.elapsed() < kSettleMs) {
            step.restart();
            QApplication::processEvents(QEventLoop::AllEvents);
            stall = std::max(stall, double(step.nsecsElapsed()) / 1e6);
        }
        longestStall = std::max(longestStall, stall);
        state.PauseTiming();
        form.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["stall_ms"] = longestStall;
}
BENCHMARK(BM_SetRootUntilListed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(2);

void BM_HintOf1GBFile(benchmark::State& state)
{
    const QFileInfo item(g_bigFile);
    qsizetype length = 0;
    for (auto _ : state)
        length = QueryExplorerItems::QueryFileHint(item, ApplicationOption.QueryExpFileExt).size();
    state.counters["hint_units"] = double(length);
}
BENCHMARK(BM_HintOf1GBFile)->Unit(benchmark::kMillisecond)->Repetitions(2);

} // namespace

int main(int argc, char** argv)
{
    const BenchSupport::RunReport report("ls -l on the same folder; a fixed goal of 20 ms for the hint");
    const BenchSupport::WidgetBenchmarks run(argc, argv);
    if (!run.Ok())
        return 1;
    ApplicationOption.QueryExpFileExt = QStringLiteral("*.sql;*.txt");
    ApplicationOption.QueryExpShowSQLHint = true;
    MakeFolder(run.HomePath());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
