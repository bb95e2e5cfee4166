// What a transaction step costs the results of its connection, on a result of 100,000 rows
// of six columns (SQLite natively and through its ODBC driver):
// - a rollback after one grid edit, the result read before the transaction (the view puts its
//   rows back and shows them again);
// - a rollback with the result read inside the transaction (the statement runs again);
// - a begin with a server-cursor result half read through ODBC (its rest is read first).
//
// Run it: build/bench/bench_transaction_results (QUILLET_BENCH_ROWS changes the row count).
#include "BenchSupport.h"
#include "Common/ProcessLocale.h"
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoRecordView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

const char* const kQuery = "SELECT id, qty, amount, code, note, created FROM bench_pane ORDER BY id";
QString g_file;

QString ConnectionString(bool odbc)
{
    return odbc ? QStringLiteral("DRIVER=SQLite3;Database=%1").arg(g_file)
                : QStringLiteral("Provider=SQLite;Data Source=\"%1\"").arg(g_file);
}

std::unique_ptr<TAdoConnection> Connect(bool odbc)
{
    auto connection = std::make_unique<TAdoConnection>();
    connection->SetConnectionString(ConnectionString(odbc));
    connection->Open();
    return connection;
}

std::unique_ptr<TAdoDataSet> OpenResult(TAdoConnection& connection, TAdoCursorLocation location)
{
    auto dataSet = std::make_unique<TAdoDataSet>();
    dataSet->SetConnection(&connection);
    dataSet->SetCursorLocation(location);
    dataSet->SetCommandText(QString::fromLatin1(kQuery));
    dataSet->Open();
    return dataSet;
}

void RollbackAfterAGridEdit(benchmark::State& state)
{
    auto connection = Connect(state.range(0) != 0);
    auto dataSet = OpenResult(*connection, TAdoCursorLocation::Client);
    TAdoRecordView view;
    view.SetDataSet(dataSet.get());
    for (auto _ : state) {
        state.PauseTiming();
        connection->BeginTrans();
        view.SetCurrentRow(50000);
        view.SetFieldValue(3, QStringLiteral("スイカ"));
        view.Post();
        state.ResumeTiming();
        connection->RollbackTrans();
    }
    if (view.Text(50000, 3) == QStringLiteral("スイカ"))
        state.SkipWithError("the rollback left the edit showing");
}

void RollbackWithTheResultReadInside(benchmark::State& state)
{
    auto connection = Connect(state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        connection->BeginTrans();
        connection->Execute(QStringLiteral("UPDATE bench_pane SET code = 'スイカ' WHERE id = 50000"));
        auto dataSet = OpenResult(*connection, TAdoCursorLocation::Client);
        state.ResumeTiming();
        connection->RollbackTrans();
        state.PauseTiming();
        if (dataSet->RecordCount() != BenchSupport::RowCount(100000))
            state.SkipWithError("rows missing after the rollback");
        dataSet.reset();
        state.ResumeTiming();
    }
}

void BeginWithAServerCursorHalfRead(benchmark::State& state)
{
    auto connection = Connect(true);
    for (auto _ : state) {
        state.PauseTiming();
        auto dataSet = OpenResult(*connection, TAdoCursorLocation::Server);
        dataSet->SetRecNo(100);
        state.ResumeTiming();
        connection->BeginTrans();
        state.PauseTiming();
        if (!dataSet->FetchedAll())
            state.SkipWithError("the rest was not read");
        connection->RollbackTrans();
        dataSet.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(RollbackAfterAGridEdit)->Arg(0)->Arg(1)->ArgName("odbc")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RollbackWithTheResultReadInside)->Arg(0)->Arg(1)->ArgName("odbc")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BeginWithAServerCursorHalfRead)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    EnsureUtf8CType();
    QTemporaryDir dir;
    g_file = dir.filePath(QStringLiteral("bench.sqlite"));
    BenchSupport::CreateResultFile(g_file, BenchSupport::RowCount(100000));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
