// Completion on a large catalogue: 5,000 tables of 20 columns in a SQLite file and in the
// PostgreSQL schema named after the login user (the server's default schema for it), an editor
// holding a 5 MB script, the caret after "x." in "SELECT * FROM t01234 x WHERE x.".
// - cold: ShowCompletion with an empty snapshot until the list is complete (tables, the
//   table's columns, keywords). Goal: at most 1.5x the anchor.
// - warm: ShowCompletion with the snapshot filled, until the pop-up is shown and filled.
//   Goal: at most 50 ms and below the anchor.
// - refresh: one RefreshList over every candidate (about 5,500). Goal: at most 16 ms.
// - keys: key-to-repaint p95 and max while the cold read runs and during a 5-second statement
//   (PostgreSQL's pg_sleep). Goal: p95 at most 16 ms, max at most 50 ms.
// Anchor, same run: `sqlite3 file` and `psql -Atc` listing the table names and the table's
// columns. peak_rss_mb: the process's peak resident memory.
//
// Run it:  build/bench/bench_completion   (under scripts/test.sh's server when its variables are
// set, else a throwaway server of its own)
#include "BenchSupport.h"
#include "core/AppOption.h"
#include "core/MainDataM.h"
#include "documents/QueryContentFormM.h"
#include "editor/CompleteProposalFormM.h"
#include "editor/ProposalCatalogCache.h"
#include "editor/TemplateProposalFormM.h"
#include "editor/VgEditor.h"
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoDataSet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using BenchSupport::MillisecondsOf;

constexpr int kTables = 5000;
constexpr int kColumns = 20;
QString g_sqliteFile;
QString g_pgOdbc;
BenchSupport::PostgresServer* g_server = nullptr;

QStringList CatalogueStatements(const QString& prefix)
{
    QStringList statements;
    for (int i = 0; i < kTables; ++i) {
        QString sql = QStringLiteral("CREATE TABLE %1t%2 (").arg(prefix).arg(i, 5, 10, QLatin1Char('0'));
        for (int c = 1; c <= kColumns; ++c)
            sql += QStringLiteral("%1c%2 INTEGER").arg(c == 1 ? "" : ", ").arg(c, 2, 10, QLatin1Char('0'));
        statements << sql + u')';
    }
    return statements;
}

double SqliteAnchor()
{
    return MillisecondsOf("sqlite3", {g_sqliteFile, "SELECT name FROM sqlite_master WHERE type = 'table'; "
                                                    "SELECT name FROM pragma_table_info('t01234')"});
}

double PostgresAnchor()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PGPASSWORD", g_server->Password);
    return MillisecondsOf("psql", {"-h", g_server->Host, "-p", g_server->Port, "-U", g_server->User, "-d",
                                   g_server->Database, "-Atc",
                                   QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                                  "table_schema = '%1'; SELECT column_name FROM "
                                                  "information_schema.columns WHERE table_schema = '%1' AND "
                                                  "table_name = 't01234'")
                                       .arg(g_server->User)},
                          environment);
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

// One document on the target with both pop-ups and the 5 MB script.
class Session {
public:
    explicit Session(const QString& connectionString)
    {
        ApplicationOption.EditDisableInputSupport = false;
        data = std::make_unique<TMainData>();
        data->SetAsyncExecute(true);
        data->Connect(connectionString);
        complete = std::make_unique<TCompleteProposalForm>();
        templates = std::make_unique<TTemplateProposalForm>();
        CompleteProposalForm = complete.get();
        TemplateProposalForm = templates.get();
        form.reset(TContentForm::Create<TQueryContentForm>(nullptr));
        form->resize(900, 700);
        form->show();
        static const char* const statements[] = {"SELECT c01, c02 FROM t%1 WHERE c03 = 'x';\n"};
        const QString script = BenchSupport::RepeatStatements(statements, 5 * 1000 * 1000).text
                               + QStringLiteral("SELECT * FROM t01234 x WHERE x.");
        form->SQLEditor()->setPlainText(script);
        form->SQLEditor()->moveCursor(QTextCursor::End);
        form->SQLEditor()->setFocus();
        QApplication::processEvents();
        connectionString_ = connectionString;
    }
    ~Session()
    {
        form.reset();
        CompleteProposalForm = nullptr;
        TemplateProposalForm = nullptr;
    }

    TProposalCatalogCache* Cache() const { return dynamic_cast<TProposalCatalogCache*>(complete->Catalog()); }
    bool Complete() const
    {
        return complete->isVisible() && !Cache()->IsReading() && complete->Columns.Count() >= kColumns
               && complete->Tables.Count() >= kTables;
    }
    // An empty snapshot: the connection made again.
    void Cold()
    {
        data->Disconnect();
        data->Connect(connectionString_);
    }
    // One key and the editor's repaint after it, from the moment it was posted.
    double KeyToRepaint(int step)
    {
        QElapsedTimer timer;
        timer.start();
        const bool letter = step % 2 == 0;
        QCoreApplication::postEvent(form->SQLEditor(),
                                    new QKeyEvent(QEvent::KeyPress, letter ? Qt::Key_A : Qt::Key_Backspace,
                                                  Qt::NoModifier, letter ? QStringLiteral("a") : QString()));
        QCoreApplication::sendPostedEvents(form->SQLEditor(), QEvent::KeyPress);
        QApplication::processEvents();
        form->SQLEditor()->viewport()->repaint();
        return timer.nsecsElapsed() / 1e6;
    }
    // Keys every few milliseconds while `busy` holds.
    std::vector<double> KeysWhile(const std::function<bool()>& busy, int maxMs)
    {
        std::vector<double> samples;
        QElapsedTimer total;
        total.start();
        int step = 0;
        while (busy() && total.elapsed() < maxMs) {
            samples.push_back(KeyToRepaint(step++));
            QElapsedTimer gap;
            gap.start();
            while (gap.elapsed() < 5)
                QApplication::processEvents(QEventLoop::AllEvents, 2);
        }
        if (step % 2)
            KeyToRepaint(step); // the text as it was
        return samples;
    }

    std::unique_ptr<TMainData> data;
    std::unique_ptr<TCompleteProposalForm> complete;
    std::unique_ptr<TTemplateProposalForm> templates;
    std::unique_ptr<TQueryContentForm> form;
    QString connectionString_;
};

void RunCompletion(benchmark::State& state, const QString& connectionString, const std::function<double()>& anchor,
                   bool postgres)
{
    Session session(connectionString);
    std::vector<double> cold, warm, refresh, keysCold, keysRun;
    double anchorMs = 0;
    int candidates = 0;
    for (auto _ : state) {
        session.Cold();
        QElapsedTimer timer;
        timer.start();
        session.form->ShowCompletion();
        while (!session.Complete() && timer.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        cold.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        session.form->ShowCompletion();
        warm.push_back(timer.nsecsElapsed() / 1e6);
        candidates = session.complete->Nodes().Count();

        timer.restart();
        session.complete->RefreshList(QString());
        refresh.push_back(timer.nsecsElapsed() / 1e6);
        state.SetIterationTime(cold.back() / 1000);
        anchorMs += anchor();
    }
    // Keys while a cold read runs.
    session.Cold();
    session.form->ShowCompletion();
    keysCold = session.KeysWhile([&] { return session.Cache()->IsReading(); }, 20000);
    if (postgres) {
        // A 5-second statement on the connection, then a cold completion behind it.
        session.Cold();
        TAdoDataSet sleeper;
        sleeper.SetConnection(session.data->ResultConn());
        sleeper.SetExecuteOptions(eoAsyncExecute);
        sleeper.SetCommandText("SELECT pg_sleep(5)");
        sleeper.Open();
        session.form->ShowCompletion();
        keysRun = session.KeysWhile([&] { return session.Cache()->IsReading(); }, 20000);
        state.counters["keys_run_p95_ms"] = Percentile(keysRun, 0.95);
        state.counters["keys_run_max_ms"] = Percentile(keysRun, 1.0);
    }
    state.counters["anchor_ms"] = anchorMs / std::max<size_t>(cold.size(), 1);
    state.counters["warm_ms"] = Percentile(warm, 0.5);
    state.counters["refresh_ms"] = Percentile(refresh, 0.5);
    state.counters["candidates"] = candidates;
    state.counters["keys_cold_p95_ms"] = Percentile(keysCold, 0.95);
    state.counters["keys_cold_max_ms"] = Percentile(keysCold, 1.0);
    state.counters["peak_rss_mb"] = BenchSupport::ResidentKiB("VmHWM:") / 1024.0;
}

void BM_CompletionSqlite(benchmark::State& state)
{
    RunCompletion(state, "Provider=SQLite;Data Source=" + g_sqliteFile, SqliteAnchor, false);
}
BENCHMARK(BM_CompletionSqlite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CompletionPostgres(benchmark::State& state)
{
    if (g_pgOdbc.isEmpty()) {
        state.SkipWithError("PostgreSQL not available");
        return;
    }
    RunCompletion(state, g_pgOdbc, PostgresAnchor, true);
}
BENCHMARK(BM_CompletionPostgres)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void CreateCatalogue(const QString& connectionString, const QString& schema)
{
    BenchSupport::ExecuteInOneTransaction(connectionString, schema,
                                          CatalogueStatements(schema.isEmpty() ? QString() : schema + "."));
}

} // namespace

int main(int argc, char** argv)
{
    const BenchSupport::RunReport report("sqlite3 and psql -Atc listing the table names and the table's columns");
    const BenchSupport::WidgetBenchmarks run(argc, argv);
    if (!run.Ok())
        return 1;
    if (qEnvironmentVariableIsEmpty("QUILLET_RESOURCE_DIR"))
        qputenv("QUILLET_RESOURCE_DIR", (QCoreApplication::applicationDirPath() + "/../share/quillet").toUtf8());
    g_sqliteFile = run.HomePath() + "/catalogue.sqlite";
    {
        QFile(g_sqliteFile).open(QIODevice::WriteOnly);
    }
    CreateCatalogue("Provider=SQLite;Data Source=" + g_sqliteFile, QString());
    BenchSupport::PostgresServer server;
    g_server = &server;
    if (server.Start(run.HomePath())) {
        g_pgOdbc = server.Odbc;
        CreateCatalogue(g_pgOdbc, server.User);
    } else {
        std::fprintf(stderr, "PostgreSQL not available: its runs are skipped\n");
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_pgOdbc.isEmpty()) {
        TAdoConnection connection;
        connection.SetConnectionString(g_pgOdbc);
        connection.Open();
        connection.Execute("DROP SCHEMA IF EXISTS " + server.User + " CASCADE");
    }
    server.Stop();
    return 0;
}
