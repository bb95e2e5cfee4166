// What the history explorer costs on a large project: LoadHistory of 100,000 entries (SQL of
// 200 to 2,000 characters) from a project file, side by side with
// `sqlite3 project.vqp "SELECT HistoryID, SQL, ExecuteTime FROM HTEXP_HSTRY ORDER BY ExecuteTime DESC" > /dev/null`,
// and one AddHistory into the loaded list. Reports the medians, their ratio, the peak memory the
// load adds against the size of the SQL text, and the time of one AddHistory on the window's
// thread (the entry's synced write follows on the history writer's thread: reported beside it).
// Goals: the load within 2x of sqlite3, AddHistory within 20 ms.
//
// Run it:  build/bench/bench_history_explorer     (QUILLET_BENCH_ROWS changes the entry count)
#include "BenchSupport.h"
#include "core/AppOption.h"
#include "core/HistoryWriter.h"
#include "core/MainDataM.h"
#include "explorers/HistoryExplorerFormM.h"
#include "platform/ado/AdoCommand.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using BenchSupport::Median;

const char* const kAnchorQuery = "SELECT HistoryID, SQL, ExecuteTime FROM HTEXP_HSTRY ORDER BY ExecuteTime DESC";

// A statement of exactly `length` characters, Japanese names among the ASCII.
QString Statement(int index, int length)
{
    QString sql = QStringLiteral("SELECT 顧客ID, 氏名, amount_%1 FROM 売上 WHERE note LIKE '%").arg(index);
    while (sql.size() < length)
        sql += QStringLiteral(" AND c%1 = '値' ").arg(sql.size());
    sql.truncate(length);
    return sql;
}

// Fills the open project's history with `rows` entries, out of time order, in one transaction;
// returns the UTF-16 size of their texts in bytes.
qint64 FillHistory(TAdoConnection* project, int rows)
{
    TAdoCommand command;
    command.SetConnection(project);
    command.SetCommandText(QStringLiteral("BEGIN"));
    command.Execute();
    command.SetCommandText(QStringLiteral("INSERT INTO HTEXP_HSTRY (SQL, ExecuteTime) VALUES (?, ?)"));
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0));
    qint64 textBytes = 0;
    for (int i = 0; i < rows; ++i) {
        const int length = 200 + int((quint64(i) * 7919) % 1801);
        const QString sql = Statement(i, length);
        textBytes += sql.size() * qint64(sizeof(QChar));
        command.SetParameters({sql, start.addSecs(qint64((quint64(i) * 104729) % quint64(rows)) * 60)});
        command.Execute();
    }
    command.SetParameters({});
    command.SetCommandText(QStringLiteral("COMMIT"));
    command.Execute();
    return textBytes;
}

} // namespace

int main(int argc, char** argv)
{
    const BenchSupport::RunReport report("sqlite3 reading the same history rows; a fixed goal of 20 ms per AddHistory");
    const BenchSupport::WidgetProgram run(argc, argv);
    const int rows = qEnvironmentVariableIsEmpty("QUILLET_BENCH_ROWS") ? 100000
                                                                       : qEnvironmentVariableIntValue("QUILLET_BENCH_ROWS");
    const QString project = run.HomePath() + QStringLiteral("/history.vqp");

    auto data = std::make_unique<TMainData>();
    ApplicationOption.HstryExpMaxRecord = 0; // closing keeps every entry
    data->NewProject();
    const qint64 textBytes = FillHistory(data->PrjConn(), rows);
    data->SaveProjectAs(project);
    data->CloseProject();
    data->OpenProject(project);

    auto form = std::make_unique<THistoryExplorerForm>();
    form->resize(400, 700);
    form->show();
    QApplication::processEvents();

    constexpr int kRuns = 5;
    std::vector<double> loads, anchors;
    long peakAddedKiB = 0;
    for (int run = 0; run < kRuns; ++run) {
        form->CloseHistory();
        QApplication::processEvents();
        const long before = BenchSupport::ResidentKiB("VmRSS:");
        BenchSupport::ResetPeakResident();
        QElapsedTimer timer;
        timer.start();
        form->LoadHistory();
        QApplication::processEvents();
        loads.push_back(timer.nsecsElapsed() / 1e6);
        peakAddedKiB = std::max(peakAddedKiB, BenchSupport::ResidentKiB("VmHWM:") - before);
        if (form->HistoryModel()->rowCount() != rows) {
            std::fprintf(stderr, "listed %d entries of %d\n", form->HistoryModel()->rowCount(), rows);
            return 1;
        }

        QProcess sqlite;
        sqlite.setStandardOutputFile(QProcess::nullDevice());
        timer.restart();
        sqlite.start(QStringLiteral("sqlite3"), {project, QString::fromLatin1(kAnchorQuery)});
        if (!sqlite.waitForFinished(-1) || sqlite.exitCode() != 0) {
            std::fprintf(stderr, "sqlite3 failed\n");
            return 1;
        }
        anchors.push_back(timer.nsecsElapsed() / 1e6);
    }

    std::vector<double> adds, stored;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        form->AddHistory(Statement(rows + i, 1000), QDateTime::currentDateTime());
        QApplication::processEvents();
        adds.push_back(timer.nsecsElapsed() / 1e6);
        data->HistoryWriter()->Flush();
        stored.push_back(timer.nsecsElapsed() / 1e6);
    }

    const double load = Median(loads), anchor = Median(anchors), add = Median(adds);
    std::printf("entries %d, SQL text %.1f MiB (UTF-16)\n", rows, textBytes / 1048576.0);
    std::printf("LoadHistory median %.0f ms, sqlite3 median %.0f ms, ratio %.2f (goal <= 2.00)\n", load, anchor,
                load / anchor);
    std::printf("peak memory added by a load %.1f MiB, %.2fx the SQL text\n", peakAddedKiB / 1024.0,
                peakAddedKiB * 1024.0 / double(textBytes));
    std::printf("AddHistory median %.2f ms (goal <= 20 ms)\n", add);
    std::printf("entry stored in the file %.2f ms after AddHistory began (median, off the window's thread)\n",
                Median(stored));
    form.reset();
    data->CloseProject();
    return 0;
}
