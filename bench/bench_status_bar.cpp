// What the status bar costs a long run: a 1,000,000-row SELECT on a native SQLite file in a
// query document (offscreen), once with the status bar following every execute-state event
// (rewritten and repainted at once) and once with it disconnected, in six pairs whose order
// alternates (ABBA); the anchor is `sqlite3 -csv file 'SELECT ...' > /dev/null` on the same
// file. Reports the medians, the repaints of the status bar and its share as the median of the
// pairs' ratios. Goal: at most 5% added.
//
// Run it:  build/bench/bench_status_bar     (QUILLET_BENCH_ROWS changes the row count)
#include "BenchSupport.h"
#include "core/AppOption.h"
#include "core/MainDataM.h"
#include "documents/QueryContentFormM.h"
#include "platform/ado/AdoDataSet.h"
#include "windows/MainFormM.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <time.h>

namespace {

const char* const kQuery = "SELECT id, qty, amount, code, note, created FROM bench_rows";

using BenchSupport::Median;
using BenchSupport::RowCount;

void CreateData(const QString& file)
{
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                 "CREATE TABLE bench_rows (id INTEGER PRIMARY KEY, qty INTEGER, amount REAL, code VARCHAR(10), "
                 "note VARCHAR(100), created DATETIME);",
                 nullptr, nullptr, nullptr);
    const QByteArray insert = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                                             "INSERT INTO bench_rows SELECT x, x % 1000, x * 1.25, 'C' || (x % 97), "
                                             "'note of row ' || x || ' with some more text', '2024-01-01 10:00:00' FROM c")
                                  .arg(RowCount())
                                  .toUtf8();
    sqlite3_exec(db, insert.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

class TPaintCounter : public QObject {
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
};

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

struct TRun {
    double Seconds = 0;
    double CpuSeconds = 0; // every thread of the process
    int Paints = 0;
    long long Rows = 0;
};

TRun RunOnce(const QString& file, bool followStatus)
{
    // QUILLET_BENCH_MODE=on or off repeats one side only (for a profiler).
    const QByteArray mode = qgetenv("QUILLET_BENCH_MODE");
    if (!mode.isEmpty())
        followStatus = mode == "on";
    TRun run;
    auto data = std::make_unique<TMainData>();
    auto form = std::make_unique<TMainForm>();
    form->resize(1000, 700);
    form->show();
    data->NewProject();
    data->SetAsyncExecute(true);
    data->Connect(QStringLiteral("Provider=SQLite;Data Source=") + file);
    if (!followStatus)
        QObject::disconnect(data.get(), &TMainData::OnExecuteState, form.get(), &TMainForm::MainDataExecuteState);
    form->NewUntitledQuery();
    TQueryContentForm* query = form->GetActiveQueryForm();
    query->SetSQLText(QString::fromLatin1(kQuery));
    QApplication::processEvents();
    TPaintCounter counter;
    form->statusBar()->installEventFilter(&counter);
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = ProcessCpuSeconds();
    form->ExecuteActiveQuery();
    while (query->ResultDataSet() && query->ResultDataSet()->IsFetching())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    run.Seconds = timer.nsecsElapsed() / 1e9;
    run.CpuSeconds = ProcessCpuSeconds() - cpuBefore;
    run.Paints = counter.Paints;
    run.Rows = query->ResultDataSet() ? query->ResultDataSet()->RecordCount() : 0;
    form->statusBar()->removeEventFilter(&counter);
    data->Disconnect();
    form.reset();
    data.reset();
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    const BenchSupport::RunReport report("the same run with the status bar disconnected (and sqlite3 -csv of the query)");
    const BenchSupport::WidgetProgram run(argc, argv);
    ApplicationOption.DefaultProjectPath = run.HomePath();
    ApplicationOption.QueryConfirmExecute = false;
    const QString file = run.HomePath() + QStringLiteral("/rows.sqlite");
    CreateData(file);

    QElapsedTimer anchorTimer;
    anchorTimer.start();
    QProcess sqlite;
    sqlite.setStandardOutputFile(QProcess::nullDevice());
    sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), file, QString::fromLatin1(kQuery)});
    sqlite.waitForFinished(-1);
    const double anchor = anchorTimer.nsecsElapsed() / 1e9;

    // Pairs in the order ABBA ABBA ...: the first run of a pair is slower here, and an even count
    // of pairs with each side first in half of them leaves that to neither side. The verdict is
    // the median of the pairs' own ratios, so a pair disturbed by the machine moves nothing.
    constexpr int kPairs = 6;
    std::vector<double> withStatus, without, cpuWith, cpuWithout, timeRatios, cpuRatios;
    std::vector<int> paints;
    long long rows = 0;
    for (int pair = 0; pair < kPairs; ++pair) {
        const bool followedFirst = pair % 2 == 0;
        const TRun first = RunOnce(file, followedFirst);
        const TRun second = RunOnce(file, !followedFirst);
        const TRun& on = followedFirst ? first : second;
        const TRun& off = followedFirst ? second : first;
        withStatus.push_back(on.Seconds);
        without.push_back(off.Seconds);
        cpuWith.push_back(on.CpuSeconds);
        cpuWithout.push_back(off.CpuSeconds);
        timeRatios.push_back(on.Seconds / off.Seconds);
        cpuRatios.push_back(on.CpuSeconds / off.CpuSeconds);
        paints.push_back(on.Paints);
        rows = std::min(on.Rows, off.Rows);
    }
    std::printf("rows %lld (the fewer of both sides)\n", rows);
    std::printf("sqlite3 -csv (anchor)           %.3f s\n", anchor);
    std::printf("query document, status followed %.3f s, CPU %.3f s (medians of %d), %d status-bar paints\n",
                Median(withStatus), Median(cpuWith), kPairs, Median(paints));
    std::printf("query document, status off      %.3f s, CPU %.3f s (medians of %d)\n", Median(without),
                Median(cpuWithout), kPairs);
    std::printf("status bar adds %.1f%% time, %.1f%% CPU (medians of %d pairs run ABBA; goal: at most 5%%)\n",
                (Median(timeRatios) - 1.0) * 100.0, (Median(cpuRatios) - 1.0) * 100.0, kPairs);
    return 0;
}
