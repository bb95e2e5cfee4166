// What the status bar costs a long run: a 1,000,000-row SELECT on a native SQLite file in a
// query document (offscreen), once with the status bar following every execute-state event
// (rewritten and repainted at once, at most every 250 ms) and once with it disconnected, in
// pairs whose order alternates (ABBA); the anchor is `sqlite3 -csv file 'SELECT ...'` on the
// same file.
//
// The same heap for both sides: every measured run has a process of its own, with the
// allocator's thresholds fixed (they no longer move with what was freed; the same setting for
// both sides), one warm-up run that is the same for both, and the heap trimmed after it, so the
// measured run maps afresh all it keeps. In one long process the later runs met what the
// earlier ones had left (the moving thresholds, the arena the fetch thread was handed, what was
// trimmed): a run's page faults went from 15,000 to 35,000 with that history, at some 15 us
// each on this machine, and two runs' verdicts a minute apart were +31% and -18%.
//
// Even from the same heap a whole run's time moves by tens of percent with the machine's load,
// far more than the status bar costs. The verdict is therefore the status bar's own work, timed
// where it is done: the window's thread CPU spent in the execute-state handler and in every
// event the status bar, its panels and the window's catch-up timer receive, as a share of its
// run's CPU time; the followed side's share minus the disconnected side's is what following
// the execute state adds. The whole-run comparison is printed beside it (the median of the
// pairs' ratios with their spread, and the fastest run of each side), and every run's own
// figures, so that a cost the timing misses would still show.
//
// Run it:  build/bench/bench_status_bar     (QUILLET_BENCH_ROWS changes the row count,
//          QUILLET_BENCH_PAIRS the number of pairs)
#include "BenchSupport.h"
#include "core/AppOption.h"
#include "core/MainDataM.h"
#include "documents/QueryContentFormM.h"
#include "platform/ado/AdoDataSet.h"
#include "windows/MainFormM.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QStatusBar>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <string>
#include <sqlite3.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <vector>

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

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The application of a measuring child: it times (in the window's thread CPU) every event
// delivered to the status bar or a widget inside it, and the window's timer events (its
// status catch-up is the only timer the window runs itself), and counts the bar's paints.
// Work nested inside timed work is counted once.
class TStatusTimingApplication : public QApplication {
public:
    TStatusTimingApplication() : QApplication(BenchSupport::ChildArgc, BenchSupport::ChildArgv) {}

    QWidget* Bar = nullptr;
    QObject* Window = nullptr;
    double Seconds = 0;
    int Paints = 0;

    // Runs work as status-bar work.
    template <typename Work>
    void Timed(Work&& work)
    {
        if (m_timing) {
            work();
            return;
        }
        m_timing = true;
        const double start = ThreadCpuSeconds();
        work();
        Seconds += ThreadCpuSeconds() - start;
        m_timing = false;
    }

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!IsStatusWork(receiver, event))
            return QApplication::notify(receiver, event);
        if (receiver == Bar && event->type() == QEvent::Paint)
            ++Paints;
        bool result = false;
        Timed([&] { result = QApplication::notify(receiver, event); });
        return result;
    }

private:
    bool IsStatusWork(QObject* receiver, QEvent* event) const
    {
        if (!Bar)
            return false;
        if (receiver == Window)
            return event->type() == QEvent::Timer;
        if (!receiver->isWidgetType())
            return false;
        const auto* widget = static_cast<QWidget*>(receiver);
        return widget == Bar || Bar->isAncestorOf(widget);
    }

    bool m_timing = false;
};

struct TRun {
    double Seconds = 0;
    double CpuSeconds = 0;       // every thread of the process
    double WindowCpuSeconds = 0; // the window's thread alone
    double StatusCpuSeconds = 0; // the part of it the status bar's own work took
    long Faults = 0;             // minor page faults of the process
    int Paints = 0;
    int States = 0; // execute-state events the data module sent
    long long Rows = 0;
    bool Ok = false;
};

// One run of the query in a fresh window; the status bar follows the execute state or not.
TRun RunOnce(TStatusTimingApplication& app, const QString& file, bool followStatus)
{
    TRun run;
    auto data = std::make_unique<TMainData>();
    auto form = std::make_unique<TMainForm>();
    form->resize(1000, 700);
    form->show();
    data->NewProject();
    data->SetAsyncExecute(true);
    data->Connect(QStringLiteral("Provider=SQLite;Data Source=") + file);
    // The window's own handler, called through a timed hook instead of directly.
    QObject::disconnect(data.get(), &TMainData::OnExecuteState, form.get(), &TMainForm::MainDataExecuteState);
    TMainForm* window = form.get();
    if (followStatus)
        QObject::connect(data.get(), &TMainData::OnExecuteState, window,
                         [&app, window](QObject* sender) { app.Timed([&] { window->MainDataExecuteState(sender); }); });
    int states = 0;
    QObject::connect(data.get(), &TMainData::OnExecuteState, [&states] { ++states; });
    form->NewUntitledQuery();
    TQueryContentForm* query = form->GetActiveQueryForm();
    query->SetSQLText(QString::fromLatin1(kQuery));
    QApplication::processEvents();
    app.Bar = form->statusBar();
    app.Window = window;
    app.Seconds = 0;
    app.Paints = 0;
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = ProcessCpuSeconds();
    const double windowBefore = ThreadCpuSeconds();
    const long faultsBefore = MinorFaults();
    form->ExecuteActiveQuery();
    while (query->ResultDataSet() && query->ResultDataSet()->IsFetching())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    run.Seconds = timer.nsecsElapsed() / 1e9;
    run.CpuSeconds = ProcessCpuSeconds() - cpuBefore;
    run.WindowCpuSeconds = ThreadCpuSeconds() - windowBefore;
    run.Faults = MinorFaults() - faultsBefore;
    run.StatusCpuSeconds = app.Seconds;
    run.Paints = app.Paints;
    run.States = states;
    run.Rows = query->ResultDataSet() ? query->ResultDataSet()->RecordCount() : 0;
    run.Ok = run.Rows == RowCount();
    app.Bar = nullptr;
    app.Window = nullptr;
    data->Disconnect();
    form.reset();
    data.reset();
    return run;
}

// A measured run in a process of its own (see the head of this file), after a warm-up run that
// is the same for both sides.
TRun MeasuredRun(const QString& file, bool followStatus)
{
    return BenchSupport::InChild([&] {
        // The children's temporary names come from the same random sequence: each its own folder.
        const QString temp = qEnvironmentVariable("TMPDIR") + QStringLiteral("/run%1").arg(getpid());
        QDir().mkpath(temp);
        qputenv("TMPDIR", temp.toUtf8());
        // Fixed thresholds (set, they no longer move with what was freed) and a trimmed heap
        // before the measured run: it maps afresh all it keeps, whichever arena its fetch
        // thread is handed.
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
        TStatusTimingApplication app;
        BenchSupport::NameTheApplication();
        RunOnce(app, file, true);
        malloc_trim(0);
        return RunOnce(app, file, followStatus);
    });
}

void PrintRun(const char* side, const TRun& run)
{
    std::printf("  %-3s %.3f s, CPU %.3f s, window's thread %.3f s of which status bar %.1f ms, %ld page faults, "
                "%d status-bar paints, %d execute states\n",
                side, run.Seconds, run.CpuSeconds, run.WindowCpuSeconds, run.StatusCpuSeconds * 1e3, run.Faults,
                run.Paints, run.States);
    std::fflush(stdout);
}

// The lowest and highest of the values, as "low..high".
std::string Spread(std::vector<double> values, double scale)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    char text[64];
    std::snprintf(text, sizeof text, "%+.1f..%+.1f", *low * scale, *high * scale);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    const BenchSupport::RunReport report("the same run with the status bar disconnected, and the window's thread CPU "
                                         "the status bar's own work takes (and sqlite3 -csv of the query)");
    // No application in this process: each run makes its own in a child.
    BenchSupport::UseOffscreenUnlessNamed();
    const BenchSupport::PrivateHome home;
    ApplicationOption.DefaultProjectPath = home.Path();
    ApplicationOption.QueryConfirmExecute = false;
    const QString file = home.Path() + QStringLiteral("/rows.sqlite");
    CreateData(file);
    const double anchor = BenchSupport::MillisecondsOf(QStringLiteral("sqlite3"),
                                                       {QStringLiteral("-csv"), QStringLiteral("-cmd"),
                                                        QStringLiteral(".output /dev/null"), file,
                                                        QString::fromLatin1(kQuery)})
                          / 1e3;

    // Pairs in the order ABBA ABBA ...: each side first in half of them, so a drift of the
    // machine goes to neither side.
    const int pairs = qEnvironmentVariableIntValue("QUILLET_BENCH_PAIRS") > 0
                          ? qEnvironmentVariableIntValue("QUILLET_BENCH_PAIRS")
                          : 8;
    std::vector<double> seconds[2], cpu[2], window[2], status[2], timeRatios, cpuRatios, statusShares;
    std::vector<long> faults[2];
    std::vector<int> paints[2];
    bool ok = true;
    for (int pair = 0; pair < pairs; ++pair) {
        std::printf("pair %d\n", pair + 1);
        TRun runs[2]; // [0] status off, [1] followed
        for (const bool followed : {pair % 2 == 0, pair % 2 != 0}) {
            TRun& run = runs[followed];
            run = MeasuredRun(file, followed);
            PrintRun(followed ? "on" : "off", run);
            ok = ok && run.Ok;
            seconds[followed].push_back(run.Seconds);
            cpu[followed].push_back(run.CpuSeconds);
            window[followed].push_back(run.WindowCpuSeconds);
            status[followed].push_back(run.StatusCpuSeconds);
            faults[followed].push_back(run.Faults);
            paints[followed].push_back(run.Paints);
        }
        timeRatios.push_back(runs[1].Seconds / runs[0].Seconds - 1.0);
        cpuRatios.push_back(runs[1].CpuSeconds / runs[0].CpuSeconds - 1.0);
        // Each side's own work against its own run: a run the machine slowed does not count
        // against the other side.
        statusShares.push_back(runs[1].StatusCpuSeconds / runs[1].CpuSeconds
                               - runs[0].StatusCpuSeconds / runs[0].CpuSeconds);
    }
    if (!ok)
        std::printf("A RUN FAILED: a side did not fetch all %d rows\n", RowCount());
    std::printf("rows %d\n", RowCount());
    std::printf("sqlite3 -csv (anchor)           %.3f s\n", anchor);
    for (const int followed : {1, 0})
        std::printf("query document, status %s %.3f s, CPU %.3f s, window's thread %.3f s, status bar's own work "
                    "%.1f ms, %ld page faults, %d status-bar paints (medians of %d)\n",
                    followed ? "followed" : "off     ", Median(seconds[followed]), Median(cpu[followed]),
                    Median(window[followed]), Median(status[followed]) * 1e3, Median(faults[followed]),
                    Median(paints[followed]), pairs);
    // A loaded machine only ever adds to a run: the fastest run of each side is the least
    // disturbed one.
    const double fastestOn = *std::min_element(seconds[1].begin(), seconds[1].end());
    const double fastestOff = *std::min_element(seconds[0].begin(), seconds[0].end());
    std::printf("whole runs, followed against off: %+.1f%% time (median of the pairs, pairs %s%%), %+.1f%% CPU "
                "(pairs %s%%), fastest runs %.3f s against %.3f s (%+.1f%%); under load these move with the "
                "machine, see the head of the file\n",
                Median(timeRatios) * 100.0, Spread(timeRatios, 100.0).c_str(), Median(cpuRatios) * 100.0,
                Spread(cpuRatios, 100.0).c_str(), fastestOn, fastestOff, (fastestOn / fastestOff - 1.0) * 100.0);
    const double share = Median(statusShares);
    std::printf("status bar adds %.2f%% of the run's CPU (its own work followed minus off, median of %d pairs, "
                "pairs %s%%; goal: at most 5%%) %s\n",
                share * 100.0, pairs, Spread(statusShares, 100.0).c_str(), share <= 0.05 ? "met" : "NOT MET");
    return ok ? 0 : 1;
}
