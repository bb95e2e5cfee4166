// A 200 MB BLOB from a native SQLite file in a query document's result pane (offscreen): the
// time from the viewer command to the first hexadecimal screen painted, beside `cp` of the same
// bytes into the same temporary folder, and how much the resident set grows beyond what the
// dataset already holds. Goals: at most 1.5 x cp + 0.2 s; at most 64 MiB of growth.
// The viewer shows the value where the result holds it and writes no file for the hexadecimal
// screen. cp copies inside the kernel; the same bytes written from memory by a plain program are
// shown too, as a picture mode or the desktop's player would have the viewer write them: once as
// one write of the whole value and once in writes of 256 KiB as the viewer makes them. On a
// virtual machine whose host takes back free memory the whole-value write is the slow one: large
// writes make the page cache take huge folios, which the host must fault in again page by page.
//
// Run it:  build/bench/bench_blob_viewer
#include "BenchSupport.h"
#include "Common/ProcessLocale.h"
#include "core/AppOption.h"
#include "core/MainDataM.h"
#include "documents/BaseQueryFormM.h"
#include "documents/BlobViewFormM.h"
#include "platform/ado/AdoRecordView.h"
#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridModel.h"
#include "platform/viewer/Viewer.h"
#include "platform/viewer/ViewerLines.h"
#include "platform/viewer/ViewerTextView.h"

#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

using BenchSupport::InChild;
using BenchSupport::ResidentKiB;

constexpr qint64 kValueBytes = qint64(200) << 20;

QString g_dir;
QString g_database;
QString g_valueFile;

struct Measurement {
    double Seconds = 0;
    double GrowthMiB = 0;
    bool Ok = false;
};
Measurement g_viewer;
double g_cpSeconds = 0;

void CreateData()
{
    static QTemporaryDir dir;
    g_dir = dir.path();
    g_database = g_dir + QStringLiteral("/blob.sqlite");
    sqlite3* db = nullptr;
    sqlite3_open(g_database.toUtf8().constData(), &db);
    const QByteArray sql = QStringLiteral("PRAGMA journal_mode=OFF; CREATE TABLE b (id INTEGER PRIMARY KEY, data BLOB);"
                                          "INSERT INTO b VALUES (1, randomblob(%1));")
                               .arg(kValueBytes)
                               .toUtf8();
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    // The same bytes as a file, for cp.
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT data FROM b", -1, &statement, nullptr);
    sqlite3_step(statement);
    g_valueFile = g_dir + QStringLiteral("/value.bin");
    QFile file(g_valueFile);
    file.open(QIODevice::WriteOnly);
    file.write(static_cast<const char*>(sqlite3_column_blob(statement, 0)), sqlite3_column_bytes(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    // The 400 MB just written would otherwise throttle whichever side writes first.
    file.close();
    ::sync();
}

class TBenchQueryForm : public TBaseQueryForm {
public:
    using TBaseQueryForm::TBaseQueryForm;
    bool CanLoadFromFile() override { return false; }
    bool CanSaveToFile() override { return false; }
    void LoadFromFile(const QString&) override {}
    void SaveToFile(const QString&) override {}
    void PrepareSQL() override { SetSQL(QStringLiteral("SELECT id, data FROM b")); }
};


// The dump has a line for every 16 bytes of the value, the first holding its first bytes.
bool ShowsTheValue(const TViewerLines& lines)
{
    QFile file(g_valueFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString first = QString::fromLatin1(file.read(16).toHex(' ').toUpper());
    return lines.Count() == (kValueBytes + 15) / 16 && lines.Line(0).mid(10, first.size()) == first;
}

Measurement CommandToHexScreen()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchSupport::UsePrivateHome(g_dir + QStringLiteral("/viewer-home"));
    QApplication app(BenchSupport::ChildArgc, BenchSupport::ChildArgv);
    Measurement m;
    try {
        TMainData data;
        ApplicationOption.QueryCanEditData = false;
        ApplicationOption.LogRecord = false;
        data.SetAsyncExecute(false);
        data.Connect("Provider=SQLite;Data Source=" + g_database);
        TBenchQueryForm* form = TContentForm::Create<TBenchQueryForm>(nullptr);
        form->resize(800, 600);
        form->show();
        form->ExecuteQuery();
        form->ResultGrid()->setCurrentIndex(form->ResultGrid()->GridModel()->index(0, 1));
        form->ActionListUpdate();
        QCoreApplication::processEvents();
        // The peak from here on only.
        BenchSupport::ResetPeakResident();
        const long before = ResidentKiB("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        form->BlobShowViewerAction()->trigger();
        TBlobViewForm* viewer = form->findChild<TBlobViewForm*>();
        if (!viewer)
            return m;
        viewer->ModeComboBox->setCurrentIndex(8);
        viewer->ModeComboBoxClick();
        QCoreApplication::processEvents();
        viewer->BlobViewer->TextView()->viewport()->repaint();
        m.Seconds = timer.nsecsElapsed() / 1e9;
        m.GrowthMiB = (ResidentKiB("VmHWM:") - before) / 1024.0;
        m.Ok = viewer->BlobViewer->Mode() == vmodeHex && viewer->BlobViewer->TextView()->PaintedLines() > 0 &&
               ShowsTheValue(*viewer->BlobViewer->TextView()->Lines());
        delete form;
    } catch (const std::exception& error) {
        fprintf(stderr, "viewer failed: %s\n", error.what());
    }
    return m;
}

void BM_CommandToFirstHexScreen(benchmark::State& state)
{
    for (auto _ : state) {
        g_viewer = InChild(CommandToHexScreen);
        state.SetIterationTime(g_viewer.Seconds);
        state.counters["growth_MiB"] = g_viewer.GrowthMiB;
        if (!g_viewer.Ok)
            state.SkipWithError("the run failed");
    }
}
BENCHMARK(BM_CommandToFirstHexScreen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Cp(benchmark::State& state)
{
    QTemporaryDir target(g_dir + QStringLiteral("/cp-XXXXXX"));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess::execute(QStringLiteral("cp"), {g_valueFile, target.path() + QStringLiteral("/value.tmp")});
        g_cpSeconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(g_cpSeconds);
    }
}
BENCHMARK(BM_Cp)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WriteFromMemory(benchmark::State& state)
{
    QFile source(g_valueFile);
    source.open(QIODevice::ReadOnly);
    const QByteArray bytes = source.readAll();
    QTemporaryDir target(g_dir + QStringLiteral("/write-XXXXXX"));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QFile file(target.path() + QStringLiteral("/value.tmp"));
        file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        const qint64 chunk = state.range(0);
        for (qint64 done = 0; done < bytes.size(); done += chunk)
            file.write(bytes.constData() + done, std::min(chunk, bytes.size() - done));
        file.close();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_WriteFromMemory)
    ->ArgName("write_bytes")
    ->Arg(qint64(256) << 10)
    ->Arg(kValueBytes)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const BenchSupport::RunReport report("cp of the same bytes into the same temporary folder");
    EnsureUtf8CType();
    CreateData();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double allowed = 1.5 * g_cpSeconds + 0.2;
    printf("\nviewer %.3f s, cp %.3f s (allowed %.3f s); growth %.1f MiB (allowed 64)\n", g_viewer.Seconds, g_cpSeconds,
           allowed, g_viewer.GrowthMiB);
    const bool within = g_viewer.Ok && g_viewer.Seconds <= allowed && g_viewer.GrowthMiB <= 64;
    printf("%s\n", within ? "within the goals" : "OVER the goals");
    return within ? 0 : 1;
}
