// The text search in files through its window (offscreen, rows and status shown) on a tree of
// 20,000 SQL files, 500 MB in 400 folders, the phrase in 1% of them, side by side in one run with
// grep on the same tree (LC_ALL=C.UTF-8, warm cache, medians of five):
//   plain phrase          vs grep -rlF   goal 2x
//   ignoring case         vs grep -rliF  goal 2x
//   regular expression    vs grep -rlE   goal 3x
// Also the time from Stop to idle (goal 200 ms), the peak memory of a whole search and of one
// 2 GB file (goal 256 MB each, measured in a child process), on a tree of mixed encodings how
// many files each tool finds, and one 512 MiB UTF-8 file holding the phrase near its end
// against grep -lF (medians of five, goal 3x; the verdict is printed at the end).
//
// Run it:  build/bench/bench_text_search
// Only the large file:  build/bench/bench_text_search --benchmark_filter=OneLargeFile
// (each case writes its files when it first needs them)
#include "BenchSupport.h"
#include "Common/TextFileEncoding.h"
#include "core/AppOption.h"
#include "editor/TextSearchFormM.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <QFileInfo>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kFolders = 400;
constexpr int kFilesPerFolder = 50;
constexpr int kFileBytes = 25 * 1000;
const QString kPhrase = QStringLiteral("customer_rebate_ledger");
const QString kPattern = QStringLiteral("customer_rebate_[a-z]+er");
QString g_base;
QString g_tree;
QString g_mixed;
QString g_bigFile;
QString g_largeFile;

int RunGrep(const QStringList& options, const QString& what, const QString& folder);

void WriteTree()
{
    const QString& base = g_base;
    g_tree = base + QStringLiteral("/tree");
    const QByteArray lines[] = {
        "SELECT o.order_id, o.placed_at, c.name, SUM(l.amount) AS total\n",
        "  FROM orders o JOIN customers c ON c.id = o.customer_id\n",
        "  JOIN order_lines l ON l.order_id = o.order_id\n",
        " WHERE o.placed_at >= DATE '2024-01-01' AND c.region IN ('north', 'east')\n",
        " GROUP BY o.order_id, o.placed_at, c.name HAVING SUM(l.amount) > 100;\n",
        "UPDATE stock SET quantity = quantity - 1 WHERE item_id = 4711;\n",
        "-- monthly figures for the sales report\n",
    };
    int n = 0;
    for (int f = 0; f < kFolders; ++f) {
        const QString folder = QStringLiteral("%1/project%2/sql").arg(g_tree).arg(f, 3, 10, QChar(u'0'));
        QDir().mkpath(folder);
        for (int i = 0; i < kFilesPerFolder; ++i, ++n) {
            QByteArray text;
            text.reserve(kFileBytes + 100);
            for (int k = 0; text.size() < kFileBytes; ++k)
                text += lines[(k + n) % 7];
            text.truncate(kFileBytes);
            if (n % 100 == 37)
                text.replace(kFileBytes / 2, kPhrase.size(), kPhrase.toUtf8());
            QFile file(QStringLiteral("%1/query%2.sql").arg(folder).arg(i, 2, 10, QChar(u'0')));
            file.open(QIODevice::WriteOnly);
            file.write(text);
        }
    }
    // The same phrase in four encodings: grep sees only the UTF-8 one.
    g_mixed = base + QStringLiteral("/mixed");
    QDir().mkpath(g_mixed);
    const QString text = QStringLiteral("-- 受注明細の集計\nSELECT * FROM 受注明細;\n");
    for (const auto& [name, encoding] : {std::pair{"sjis.sql", teShiftJIS}, std::pair{"euc.sql", teEUC},
                                         std::pair{"jis.sql", teJIS}, std::pair{"utf16.sql", teUTF16},
                                         std::pair{"utf8.sql", teUTF8}})
        SaveTextFile(g_mixed + u'/' + QString::fromLatin1(name), text, encoding);
    // A sparse 2 GB file for the memory bound.
    g_bigFile = base + QStringLiteral("/big");
    QDir().mkpath(g_bigFile);
    QFile big(g_bigFile + QStringLiteral("/huge.sql"));
    big.open(QIODevice::WriteOnly);
    big.write("SELECT 1;\n");
    big.resize(qint64(2) << 30);
    // A warm cache for both tools.
    RunGrep({QStringLiteral("-rlF")}, kPhrase, g_tree);
}

const QString& Tree()
{
    if (g_tree.isEmpty())
        WriteTree();
    return g_tree;
}

// 512 MiB of SQL with Japanese comments in UTF-8, the phrase once in its last MiB: both tools
// read it all.
constexpr qint64 kLargeFileBytes = qint64(512) << 20;

const QString& LargeFile()
{
    if (!g_largeFile.isEmpty())
        return g_largeFile;
    const QString folder = g_base + QStringLiteral("/large");
    QDir().mkpath(folder);
    g_largeFile = folder + QStringLiteral("/large.sql");
    QByteArray chunk;
    for (int k = 0; chunk.size() < (1 << 20); ++k)
        chunk += QStringLiteral("-- 受注明細 %1 の集計\nSELECT o.order_id, SUM(l.amount) FROM orders o JOIN order_lines l "
                                "ON l.order_id = o.order_id WHERE o.customer_id = %1 GROUP BY o.order_id;\n")
                     .arg(k)
                     .toUtf8();
    chunk.truncate(chunk.lastIndexOf('\n') + 1);
    QFile file(g_largeFile);
    file.open(QIODevice::WriteOnly);
    for (qint64 written = 0; written < kLargeFileBytes; written += chunk.size()) {
        if (kLargeFileBytes - written <= chunk.size())
            chunk.replace(chunk.indexOf("\nSELECT", chunk.size() / 2) + 1, kPhrase.size(), kPhrase.toUtf8());
        file.write(chunk);
    }
    file.close();
    RunGrep({QStringLiteral("-lF")}, kPhrase, g_largeFile);
    return g_largeFile;
}

int RunGrep(const QStringList& options, const QString& what, const QString& folder)
{
    QProcess grep;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    grep.setProcessEnvironment(env);
    grep.start(QStringLiteral("grep"), options + QStringList{what, folder});
    grep.waitForFinished(-1);
    return int(grep.readAllStandardOutput().count('\n'));
}

struct TSearchForm {
    TSearchForm()
    {
        form = std::make_unique<TTextSearchForm>();
        form->Filename->setText(QStringLiteral("*.sql;*.txt"));
        form->show();
        QApplication::processEvents();
    }
    // Runs a search to its end; the rows listed.
    int Run(const QString& folder, const QString& phrase, bool ignoreCase, bool regExp)
    {
        form->Location->setText(folder);
        form->Phrase->setText(phrase);
        form->IgnoreCase->setChecked(ignoreCase);
        form->WithRegExp->setChecked(regExp);
        form->FindButton->click();
        while (form->Searching())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        return form->FoundFiles->topLevelItemCount();
    }
    std::unique_ptr<TTextSearchForm> form;
};

// The memory figures run first: each forks a child, which is only safe before any search has
// started threads.
struct TPeak {
    bool Ok = false;
    int Rows = 0;
    long PeakKiB = 0;
    long StartKiB = 0;
};

void PeakOf(benchmark::State& state, const QString& folder, const QString& phrase)
{
    TPeak peak;
    for (auto _ : state)
        peak = BenchSupport::InChild([&] {
            TPeak m;
            TSearchForm window;
            m.StartKiB = BenchSupport::ResidentKiB("VmRSS:");
            m.Rows = window.Run(folder, phrase, true, false);
            m.PeakKiB = BenchSupport::ResidentKiB("VmHWM:");
            m.Ok = true;
            return m;
        });
    state.counters["rows"] = peak.Rows;
    state.counters["peak_MiB"] = double(peak.PeakKiB) / 1024;
    state.counters["start_MiB"] = double(peak.StartKiB) / 1024;
}
void BM_PeakMemoryOfTheTree(benchmark::State& state) { PeakOf(state, Tree(), kPhrase); }
void BM_PeakMemoryOf2GBFile(benchmark::State& state)
{
    Tree();
    PeakOf(state, g_bigFile, kPhrase);
}
BENCHMARK(BM_PeakMemoryOfTheTree)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeakMemoryOf2GBFile)->Unit(benchmark::kMillisecond)->Iterations(1);

void Compare(benchmark::State& state, const QStringList& grepOptions, const QString& phrase, bool ignoreCase,
             bool regExp)
{
    const bool grep = state.range(0) == 1;
    TSearchForm window;
    int found = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        found = grep ? RunGrep(grepOptions, phrase, Tree()) : window.Run(Tree(), phrase, ignoreCase, regExp);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["files"] = found;
    state.SetLabel(grep ? QStringLiteral("grep %1").arg(grepOptions.join(u' ')).toStdString() : "window");
}

void BM_Plain(benchmark::State& state) { Compare(state, {QStringLiteral("-rlF")}, kPhrase, false, false); }
void BM_IgnoreCase(benchmark::State& state)
{
    Compare(state, {QStringLiteral("-rliF")}, kPhrase.toUpper(), true, false);
}
void BM_RegularExpression(benchmark::State& state) { Compare(state, {QStringLiteral("-rlE")}, kPattern, false, true); }
BENCHMARK(BM_Plain)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_IgnoreCase)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RegularExpression)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

// From the click on Stop, a while into a search, until the window is idle.
void BM_StopToIdle(benchmark::State& state)
{
    TSearchForm window;
    for (auto _ : state) {
        window.form->Location->setText(Tree());
        window.form->Phrase->setText(kPhrase);
        window.form->FindButton->click();
        QElapsedTimer running;
        running.start();
        while (running.elapsed() < 300)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        QElapsedTimer timer;
        timer.start();
        window.form->StopButton->click();
        while (window.form->Searching())
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_StopToIdle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// How many of the five encodings of one Japanese phrase each tool finds.
void BM_MixedEncodings(benchmark::State& state)
{
    Tree();
    TSearchForm window;
    int ours = 0, grep = 0;
    for (auto _ : state) {
        ours = window.Run(g_mixed, QStringLiteral("受注明細"), false, false);
        grep = RunGrep({QStringLiteral("-rlF")}, QStringLiteral("受注明細"), g_mixed);
    }
    state.counters["window_files"] = ours;
    state.counters["grep_files"] = grep;
}
BENCHMARK(BM_MixedEncodings)->Iterations(1);

// The window and grep -lF in turn on the one large file; the medians go to the verdict.
struct TLargeFileFigures {
    double WindowSeconds = 0;
    double GrepSeconds = 0;
    int WindowFiles = 0;
    int GrepFiles = 0;
};
std::optional<TLargeFileFigures> g_largeFileFigures;

void BM_OneLargeFile(benchmark::State& state)
{
    const QString& file = LargeFile();
    const QString folder = QFileInfo(file).path();
    TSearchForm window;
    std::vector<double> ours, grep;
    TLargeFileFigures figures;
    for (auto _ : state) {
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer timer;
            timer.start();
            figures.WindowFiles = window.Run(folder, kPhrase, false, false);
            ours.push_back(double(timer.nsecsElapsed()) / 1e9);
            timer.restart();
            figures.GrepFiles = RunGrep({QStringLiteral("-lF")}, kPhrase, file);
            grep.push_back(double(timer.nsecsElapsed()) / 1e9);
        }
    }
    figures.WindowSeconds = BenchSupport::Median(ours);
    figures.GrepSeconds = BenchSupport::Median(grep);
    g_largeFileFigures = figures;
    state.counters["window_s"] = figures.WindowSeconds;
    state.counters["grep_s"] = figures.GrepSeconds;
    state.counters["window_files"] = figures.WindowFiles;
    state.counters["grep_files"] = figures.GrepFiles;
}
BENCHMARK(BM_OneLargeFile)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    const BenchSupport::RunReport report("grep -rlF, -rliF and -rlE on the same tree");
    const BenchSupport::WidgetBenchmarks run(argc, argv);
    if (!run.Ok())
        return 1;
    g_base = run.HomePath();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_largeFileFigures)
        return 0;
    const TLargeFileFigures& f = *g_largeFileFigures;
    const double ratio = f.WindowSeconds / f.GrepSeconds;
    const bool within = ratio <= 3 && f.WindowFiles == 1 && f.GrepFiles == 1;
    std::printf("\none 512 MiB file, plain phrase (medians of five): window %.3f s, grep -lF %.3f s = x%.2f (goal <= 3); "
                "files %d and %d\n%s\n",
                f.WindowSeconds, f.GrepSeconds, ratio, f.WindowFiles, f.GrepFiles,
                within ? "within the goal" : "OVER the goal");
    return within ? 0 : 1;
}
