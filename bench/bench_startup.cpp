// Time from starting Quillet to the main window ready: with no project, and with a project
// whose ten stored query files (100 KB each) reopen as tabs. The difference is what the stored
// files add to the start (goal: at most 200 ms).
#include "BenchSupport.h"
#include "core/AppOption.h"
#include "core/AppUtils.h"
#include "core/MainDataM.h"
#include "windows/MainFormM.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace {

constexpr int kStoredFiles = 10;
constexpr int kFileBytes = 100 * 1024;

QString g_folder;
std::map<std::string, double> g_meanMs;

// A query file of about 100 KB: statements with Japanese names and comments.
QByteArray QueryFileText(int number)
{
    QByteArray text;
    int line = 0;
    while (text.size() < kFileBytes) {
        text += QStringLiteral("-- 売上の集計 %1-%2\nSELECT 部署, 社員, SUM(金額) AS 合計 FROM 受注 WHERE 年度 = %2 GROUP BY 部署, 社員;\n")
                    .arg(number)
                    .arg(++line)
                    .toUtf8();
    }
    return text;
}

QString MakeProjectWithStoredFiles()
{
    const QString project = g_folder + QStringLiteral("/bench.vqp");
    QFile::remove(project);
    QFile::copy(GetProjectTemplatePath(), project);
    QFile::setPermissions(project, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString sql = QStringLiteral("INSERT INTO PROJECT_INFO (ProjectID) VALUES (1);");
    for (int i = 1; i <= kStoredFiles; ++i) {
        const QString path = g_folder + QStringLiteral("/query%1.sql").arg(i);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(QueryFileText(i));
        sql += QStringLiteral("INSERT INTO PROJECT_FILE (FileNo, FilePath) VALUES (%1, '%2');").arg(i).arg(path);
    }
    sqlite3* db = nullptr;
    sqlite3_open_v2(project.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return project;
}

// One start: the data module, the main window shown and, when given, the project opened the
// way the command line opens it; the window is ready once its events are processed.
void StartOnce(benchmark::State& state, const QString& project, const char* name)
{
    double totalMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto data = std::make_unique<TMainData>();
        auto form = std::make_unique<TMainForm>();
        form->LoadRecentHistories();
        form->show();
        if (!project.isEmpty())
            form->OpenProjectFromCommandLine(project);
        QApplication::processEvents();
        const double ms = timer.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000.0);
        totalMs += ms;

        state.PauseTiming();
        bool cancelled = false;
        form->CloseProject(cancelled);
        form.reset();
        data.reset();
        state.ResumeTiming();
    }
    g_meanMs[name] = totalMs / double(state.iterations());
}

void BM_StartNoProject(benchmark::State& state)
{
    StartOnce(state, QString(), "none");
}

void BM_StartTenStoredFiles(benchmark::State& state)
{
    static const QString project = MakeProjectWithStoredFiles();
    StartOnce(state, project, "ten");
}

BENCHMARK(BM_StartNoProject)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartTenStoredFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A folder in the run's private home for the project and its stored files.
void UseProjectFolder(const QString& base)
{
    g_folder = base + QStringLiteral("/work");
    QDir().mkpath(g_folder);
}

} // namespace

int main(int argc, char** argv)
{
    const BenchSupport::RunReport report("the same start with no project");
    const BenchSupport::WidgetBenchmarks run(argc, argv);
    if (!run.Ok())
        return 1;
    UseProjectFolder(run.HomePath());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto none = g_meanMs.find("none");
    const auto ten = g_meanMs.find("ten");
    if (none != g_meanMs.end() && ten != g_meanMs.end())
        std::printf("no project %.1f ms, ten stored files %.1f ms: the files add %.1f ms (goal: at most 200 ms)\n",
                    none->second, ten->second, ten->second - none->second);
    return 0;
}
