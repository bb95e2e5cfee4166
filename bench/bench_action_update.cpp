// The cost of the main window's idle update of its actions (it runs every 100 ms): 50 query
// tabs open and a PostgreSQL connection inside a transaction. Every rule is a field or type
// test; the transaction test reads the connection's own flag, so no call reaches the server.
// Goal: a median under 0.2 ms per update.
//
// Run it:  build/bench/bench_action_update   (under scripts/test.sh's server when its variables
// are set, else a throwaway server of its own)
#include "BenchSupport.h"
#include "core/AppOption.h"
#include "core/MainDataM.h"
#include "windows/MainFormM.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int kTabs = 50;
QString g_pgOdbc;

void BM_ActionListUpdate(benchmark::State& state)
{
    auto data = std::make_unique<TMainData>();
    auto form = std::make_unique<TMainForm>();
    form->show();
    data->NewProject();
    if (!g_pgOdbc.isEmpty()) {
        data->Connect(g_pgOdbc);
        data->BeginTrans();
    }
    for (int i = 0; i < kTabs; ++i)
        form->NewUntitledQuery();
    QApplication::processEvents();
    if (!g_pgOdbc.isEmpty() && !data->InTransaction()) {
        state.SkipWithError("no transaction");
        return;
    }
    for (auto _ : state)
        form->ActionListUpdate();
    state.counters["tabs"] = double(form->ContentTabs().size());
    state.counters["actions"] = double(form->Actions().size());
    if (data->IsConnected())
        data->RollbackTrans();
    form.reset();
    data.reset();
}
BENCHMARK(BM_ActionListUpdate)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    const BenchSupport::RunReport report("a fixed goal of 0.2 ms per update (no outside program)");
    const BenchSupport::WidgetBenchmarks run(argc, argv);
    if (!run.Ok())
        return 1;
    ApplicationOption.DefaultProjectPath = run.HomePath();
    BenchSupport::PostgresServer server;
    if (server.Start(run.HomePath()))
        g_pgOdbc = server.Odbc;
    else
        std::fprintf(stderr, "PostgreSQL not available: the update runs without a connection\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.Stop();
    return 0;
}
