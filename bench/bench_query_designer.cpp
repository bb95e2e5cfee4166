// The visual query designer on a large catalogue: 2,000 tables, 1,000 of them with a foreign
// key, in a SQLite file and in a PostgreSQL schema.
// - First use: from Execute to the window shown with its tree, against the anchors
//   `sqlite3 file "SELECT type, name FROM sqlite_master"` and `psql -At -c "SELECT table_schema,
//   table_name FROM information_schema.tables"` (counter anchor_ms, same run). Goal: at most 3x.
// - 20 related tables added one by one with relations on, each followed by the SQL regenerated.
//   Goal: at most 150 ms per table.
//
// Run it:  build/bench/bench_query_designer   (under scripts/test.sh's server when its variables
// are set, else a throwaway server of its own)
#include "BenchSupport.h"
#include "core/AppOption.h"
#include "explorers/QueryDesignerFormM.h"
#include "platform/ado/AdoConnection.h"
#include "platform/querydesigner/QdSurface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using BenchSupport::MillisecondsOf;

constexpr int kTables = 2000;
QString g_sqliteFile;
QString g_pgOdbc;
QString g_pgSchema = QStringLiteral("bench_designer");
BenchSupport::PostgresServer* g_server = nullptr;

// Tables t0000 ... t1999; each of the second thousand refers to one of the first.
QStringList CatalogueStatements(const QString& prefix)
{
    QStringList statements;
    for (int i = 0; i < kTables; ++i) {
        const QString name = prefix + QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0'));
        QString sql = QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name VARCHAR(40), ref INTEGER").arg(name);
        if (i >= kTables / 2)
            sql += QStringLiteral(" REFERENCES %1t%2 (id)").arg(prefix).arg(i - kTables / 2, 4, 10, QLatin1Char('0'));
        statements << sql + u')';
    }
    return statements;
}

// Execute until the window is up with its tree: the time of the first event of its loop.
double FirstUse(const QString& connectionString)
{
    TAdoConnection connection;
    connection.SetConnectionString(connectionString);
    connection.Open();
    TQueryDesignerForm form;
    form.Connection = &connection;
    QElapsedTimer timer;
    double shown = 0;
    QTimer::singleShot(0, &form, [&] {
        shown = timer.nsecsElapsed() / 1e6;
        form.reject();
    });
    timer.start();
    form.Execute(QString());
    return shown;
}

void RunFirstUse(benchmark::State& state, const QString& connectionString, const std::function<double()>& anchor)
{
    double anchorMs = 0;
    int runs = 0;
    for (auto _ : state) {
        state.SetIterationTime(FirstUse(connectionString) / 1000);
        anchorMs += anchor();
        ++runs;
    }
    state.counters["anchor_ms"] = anchorMs / std::max(runs, 1);
}

void BM_FirstUseSqlite(benchmark::State& state)
{
    RunFirstUse(state, "Provider=SQLite;Data Source=" + g_sqliteFile, [] {
        return MillisecondsOf("sqlite3", {g_sqliteFile, "SELECT type, name FROM sqlite_master"});
    });
}
BENCHMARK(BM_FirstUseSqlite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FirstUsePostgres(benchmark::State& state)
{
    if (g_pgOdbc.isEmpty()) {
        state.SkipWithError("PostgreSQL not available");
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PGPASSWORD", g_server->Password);
    RunFirstUse(state, g_pgOdbc, [&] {
        return MillisecondsOf("psql", {"-h", g_server->Host, "-p", g_server->Port, "-U", g_server->User, "-d",
                                       g_server->Database, "-At", "-c",
                                       "SELECT table_schema, table_name FROM information_schema.tables"},
                              environment);
    });
}
BENCHMARK(BM_FirstUsePostgres)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Each iteration: one table added (its relations read, links drawn) and the SQL written again.
void RunAddRelated(benchmark::State& state, const QString& connectionString, const QString& schema)
{
    ApplicationOption.QueryDesignerAddRelations = true;
    TAdoConnection connection;
    connection.SetConnectionString(connectionString);
    connection.Open();
    TQueryDesignerForm form;
    form.Connection = &connection;
    QTimer::singleShot(0, &form, [&] {
        int next = 0;
        for (auto _ : state) {
            // A referenced table, then the one that refers to it: every second add draws a link.
            const int i = next / 2 + (next % 2 ? kTables / 2 : 0);
            ++next;
            form.QueryBuilder->AddObject({schema, QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0'))});
        }
        state.counters["links"] = double(form.QueryBuilder->Query().Links.size());
        state.counters["sql_chars"] = double(form.GetSQL().size());
        form.reject();
    });
    form.Execute(QString());
}

void BM_AddRelatedTablesSqlite(benchmark::State& state)
{
    RunAddRelated(state, "Provider=SQLite;Data Source=" + g_sqliteFile, QString());
}
BENCHMARK(BM_AddRelatedTablesSqlite)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_AddRelatedTablesPostgres(benchmark::State& state)
{
    if (g_pgOdbc.isEmpty()) {
        state.SkipWithError("PostgreSQL not available");
        return;
    }
    RunAddRelated(state, g_pgOdbc, g_pgSchema);
}
BENCHMARK(BM_AddRelatedTablesPostgres)->Unit(benchmark::kMillisecond)->Iterations(20);

bool CreateCatalogue(const QString& connectionString, const QString& prefix)
{
    BenchSupport::ExecuteInOneTransaction(connectionString, prefix.isEmpty() ? QString() : g_pgSchema,
                                          CatalogueStatements(prefix));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const BenchSupport::RunReport report("sqlite3 and psql listing the same tables");
    const BenchSupport::WidgetBenchmarks run(argc, argv);
    if (!run.Ok())
        return 1;
    g_sqliteFile = run.HomePath() + "/catalogue.sqlite";
    QFile::remove(g_sqliteFile);
    {
        QFile(g_sqliteFile).open(QIODevice::WriteOnly);
    }
    CreateCatalogue("Provider=SQLite;Data Source=" + g_sqliteFile, QString());
    BenchSupport::PostgresServer server;
    g_server = &server;
    if (server.Start(run.HomePath())) {
        g_pgOdbc = server.Odbc;
        CreateCatalogue(g_pgOdbc, g_pgSchema + ".");
    } else {
        std::fprintf(stderr, "PostgreSQL not available: its runs are skipped\n");
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_pgOdbc.isEmpty()) {
        TAdoConnection connection;
        connection.SetConnectionString(g_pgOdbc);
        connection.Open();
        connection.Execute("DROP SCHEMA IF EXISTS " + g_pgSchema + " CASCADE");
    }
    server.Stop();
    return 0;
}
