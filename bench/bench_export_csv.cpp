// The CSV and INSERT-script exports on 1,000,000 rows of six columns (integer, Japanese text,
// real, date, nullable memo, integer): the table export of a native SQLite file against
// `sqlite3 -csv file "SELECT * FROM t" > out`, the table export of PostgreSQL through psqlODBC
// against `psql -c "\copy t TO 'out' CSV"`, and the two result exports (CSV, INSERT script) of
// the same rows opened as a result. Reports times, ratios and the peak memory each export adds.
// Goals: SQLite <= 1.5x, PostgreSQL <= 2.5x; the table export's peak within 32 MiB of its start;
// a result export adds <= 16 MiB to the open result.
//
// Run it:  build/bench/bench_export_csv     (QUILLET_BENCH_ROWS changes the row count)
#include "BenchSupport.h"
#include "core/AppOption.h"
#include "documents/ExportRows.h"
#include "documents/ExportToCsvFormM.h"
#include "documents/ExportWriters.h"
#include "documents/FileNameEdit.h"
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoRecordView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace {

using BenchSupport::RowCount;

struct TFigure {
    double Seconds = 0;
    double AddedMiB = 0; // peak resident set during the work, above the resident set before it
    qint64 Rows = 0;
    bool Ok = false;
};

TFigure Measure(const std::function<qint64()>& work)
{
    TFigure figure;
    const long before = BenchSupport::ResidentKiB("VmRSS:");
    BenchSupport::ResetPeakResident();
    QElapsedTimer timer;
    timer.start();
    try {
        figure.Rows = work();
        figure.Ok = true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "export failed: %s\n", e.what());
    }
    figure.Seconds = timer.nsecsElapsed() / 1e9;
    figure.AddedMiB = (BenchSupport::ResidentKiB("VmHWM:") - before) / 1024.0;
    return figure;
}

// A command a user would type, its standard output into a file; wall time from start to exit.
TFigure RunClient(const QString& program, const QStringList& arguments, const QString& output,
                  const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    TFigure figure;
    QProcess client;
    client.setProcessEnvironment(environment);
    if (!output.isEmpty())
        client.setStandardOutputFile(output);
    QElapsedTimer timer;
    timer.start();
    client.start(program, arguments);
    figure.Ok = client.waitForFinished(-1) && client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
    figure.Seconds = timer.nsecsElapsed() / 1e9;
    if (!figure.Ok)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), client.readAllStandardError().constData());
    return figure;
}

bool MakeSqliteFile(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    const QByteArray fill =
        "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
        "CREATE TABLE t (id INTEGER, name VARCHAR(40), amount REAL, d DATE, note MEMO, qty INTEGER);"
        "INSERT INTO t WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < "
        + QByteArray::number(RowCount())
        + ") SELECT x, printf('顧客%07d 東京都千代田区', x), x * 1.25, date(19000 + x % 3650 * 86400, 'unixepoch'), "
          "CASE WHEN x % 5 = 0 THEN NULL ELSE printf('備考 %d, \"至急\" の件', x) END, x % 1000 FROM c;";
    char* error = nullptr;
    const bool ok = sqlite3_exec(db, fill.constData(), nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok)
        std::fprintf(stderr, "sqlite: %s\n", error);
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
}

QProcessEnvironment PsqlEnvironment(const BenchSupport::PostgresServer& server)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), server.Password);
    return env;
}

QStringList PsqlArguments(const BenchSupport::PostgresServer& server, const QString& command)
{
    return {"-X", "-q", "-h", server.Host, "-p", server.Port, "-U", server.User, "-d", server.Database,
            "-v", "ON_ERROR_STOP=1", "-c", command};
}

bool FillPostgres(const BenchSupport::PostgresServer& server)
{
    const QString sql =
        "DROP TABLE IF EXISTS bench_export;"
        "CREATE TABLE bench_export (id integer, name varchar(40), amount double precision, d date, note text, "
        "qty integer);"
        "INSERT INTO bench_export SELECT x, '顧客' || lpad(x::text, 7, '0') || ' 東京都千代田区', x * 1.25, "
        "date '2022-01-01' + x % 3650, CASE WHEN x % 5 = 0 THEN NULL ELSE '備考 ' || x || ', \"至急\" の件' END, "
        "x % 1000 FROM generate_series(1, "
        + QString::number(RowCount()) + ") x; ANALYZE bench_export;";
    return RunClient(QStringLiteral("psql"), PsqlArguments(server, sql), QString(), PsqlEnvironment(server)).Ok;
}

TFigure ExportTable(const QString& connectionString, const QString& table, const QString& path)
{
    TAdoConnection connection;
    connection.SetConnectionString(connectionString);
    connection.Open();
    TExportToCsvForm form(nullptr, &connection, connection.Property(QStringLiteral("DBMS Name")));
    form.FileNameEdit->SetFileName(path);
    return Measure([&] { return form.ExportTable(QString(), table, true).Rows; });
}

void Report(const char* what, const TFigure& ours, const TFigure& anchor, double goal)
{
    if (!ours.Ok || !anchor.Ok) {
        std::printf("%-34s failed\n", what);
        return;
    }
    std::printf("%-34s %6.2f s vs %6.2f s = x%.2f (goal <= %.1f); peak added %6.1f MiB (goal <= 32)\n", what,
                ours.Seconds, anchor.Seconds, ours.Seconds / anchor.Seconds, goal, ours.AddedMiB);
}

} // namespace

int main(int argc, char** argv)
{
    const BenchSupport::RunReport report("sqlite3 -csv and psql \\copy TO of the same table");
    const BenchSupport::WidgetProgram run(argc, argv);
    const QString work = run.HomePath();
    const QString sqliteFile = work + QStringLiteral("/export.sqlite");
    if (!MakeSqliteFile(sqliteFile))
        return 3;
    const QString sqliteString = QStringLiteral("Provider=SQLite;Data Source=") + sqliteFile;
    std::printf("%d rows x 6 columns\n", RowCount());

    // SQLite: the table export against sqlite3's CSV.
    const TFigure sqliteAnchor = RunClient(QStringLiteral("sqlite3"),
                                           {"-csv", sqliteFile, "SELECT * FROM t"}, work + "/sqlite3.csv");
    const TFigure sqliteTable = ExportTable(sqliteString, QStringLiteral("t"), work + "/table.csv");
    std::printf("CSV sizes: sqlite3 %.1f MiB, export %.1f MiB\n", QFileInfo(work + "/sqlite3.csv").size() / 1048576.0,
                QFileInfo(work + "/table.csv").size() / 1048576.0);
    Report("SQLite table export vs sqlite3 -csv", sqliteTable, sqliteAnchor, 1.5);

    // The result exports: the same rows opened as a result, walked through the record view.
    {
        TAdoConnection connection;
        connection.SetConnectionString(sqliteString);
        connection.Open();
        TAdoDataSet result;
        result.SetConnection(&connection);
        result.SetCommandText(QStringLiteral("SELECT * FROM t"));
        QElapsedTimer open;
        open.start();
        result.Open();
        TAdoRecordView view;
        view.SetDataSet(&result);
        std::printf("result opened: %lld rows in %.2f s, resident %.1f MiB\n", (long long)result.RecordCount(),
                    open.nsecsElapsed() / 1e9, BenchSupport::ResidentKiB("VmRSS:") / 1024.0);
        const TFigure csv = Measure([&] {
            TRecordViewRows rows(view);
            return WriteCsvFile(rows, work + "/result.csv", true, TCsvQuoting(), nullptr).Rows;
        });
        const TFigure insert = Measure([&] {
            TRecordViewRows rows(view);
            return WriteInsertScriptFile(rows, work + "/result.sql", QStringLiteral("t"), true,
                                         connection.Property(QStringLiteral("DBMS Name")), nullptr)
                .Rows;
        });
        std::printf("%-34s %6.2f s = x%.2f of sqlite3 -csv; added %6.1f MiB (goal <= 16)\n", "WriteCsv of the result",
                    csv.Seconds, csv.Seconds / sqliteAnchor.Seconds, csv.AddedMiB);
        std::printf("%-34s %6.2f s; added %6.1f MiB (goal <= 16); %.1f MiB written\n", "WriteInsertScript of the result",
                    insert.Seconds, insert.AddedMiB, QFileInfo(work + "/result.sql").size() / 1048576.0);
    }

    // PostgreSQL through psqlODBC against psql's \copy.
    BenchSupport::PostgresServer server;
    if (server.Start(work) && FillPostgres(server)) {
        const TFigure psqlAnchor =
            RunClient(QStringLiteral("psql"),
                      PsqlArguments(server, QStringLiteral("\\copy bench_export TO '%1' CSV").arg(work + "/psql.csv")),
                      QString(), PsqlEnvironment(server));
        const TFigure pgTable = ExportTable(server.Odbc, QStringLiteral("bench_export"), work + "/pg.csv");
        Report("PostgreSQL table export vs \\copy", pgTable, psqlAnchor, 2.5);
    } else {
        std::printf("PostgreSQL not available: its export is skipped\n");
    }
    server.Stop();
    return 0;
}
