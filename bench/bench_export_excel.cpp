// The Excel export of a 1,000,000-row result (the six columns of the result-pane benchmark)
// held by a result pane's record view, in one run, beside: the CSV export of the same rows, a
// bare libxlsxwriter loop writing the same cells, made on the spot, in constant memory (the
// library's floor), and
// openpyxl's write-only mode (Debian's /usr/bin/python3) writing the same values. Reported:
// seconds, ratios, and the growth of the resident set over the result held.
// Goals: at most 0.25x openpyxl, at most 1.3x the bare loop, memory growth at most 32 MiB.
//
// The export and the bare loop run in pairs whose order alternates (ABBA), each run in a child
// of its own after the dirty pages of the runs before it are written out: here a run that
// follows another's 30 MB of output pays for that output's writeback, which moved the ratio
// between 1.2x and 2x when the export ran right after openpyxl. The verdict is the median of
// the pairs' own ratios.
//
// Run it:  build/bench/bench_export_excel      (QUILLET_BENCH_ROWS changes the row count)
#include "BenchSupport.h"
#include "documents/ExportExcelFile.h"
#include "documents/ExportRows.h"
#include "documents/ExportWriters.h"
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoRecordView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <cstdio>
#include <unistd.h>
#include <vector>
#include <xlsxwriter.h>

namespace {

using BenchSupport::InChild;
using BenchSupport::ResidentKiB;

using BenchSupport::RowCount;

enum class TWriter { Excel, Csv, BareLoop };

struct Measurement {
    double Seconds = 0;
    double PeakMiB = 0;
    long long Rows = 0;
    bool Ok = false;
};

QString g_dir;
QString g_file;
double g_openpyxl = 0;
// The export and the bare loop, pair by pair.
std::vector<double> g_exportSeconds, g_bareSeconds, g_pairRatios;


void CreateData()
{
    static QTemporaryDir dir;
    g_dir = dir.path();
    g_file = g_dir + QStringLiteral("/result.sqlite");
    BenchSupport::CreateResultFile(g_file, RowCount());
}

// The same cells made on the spot and written straight through libxlsxwriter (numbers,
// strings, a date-time): the library's own floor, with nothing read from a result.
long long BareLoop(const QString& path)
{
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(path.toUtf8().constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "result");
    lxw_format* format = workbook_add_format(workbook);
    format_set_num_format(format, "yyyy/mm/dd hh:mm:ss");
    const char* const names[] = {"id", "qty", "amount", "code", "note", "created"};
    for (int c = 0; c < 6; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), names[c], nullptr);
    const long long rows = RowCount();
    char code[16];
    char note[96];
    lxw_datetime created = {2024, 1, 1, 10, 0, 0.0};
    for (long long x = 1; x <= rows; ++x) {
        const lxw_row_t row = lxw_row_t(x);
        worksheet_write_number(sheet, row, 0, double(x), nullptr);
        worksheet_write_number(sheet, row, 1, double(x % 1000), nullptr);
        worksheet_write_number(sheet, row, 2, x * 1.25, nullptr);
        std::snprintf(code, sizeof code, "C%lld", x % 97);
        worksheet_write_string(sheet, row, 3, code, nullptr);
        std::snprintf(note, sizeof note, "note of row %lld with some more text to make it longer", x);
        worksheet_write_string(sheet, row, 4, note, nullptr);
        worksheet_write_datetime(sheet, row, 5, &created, format);
    }
    workbook_close(workbook);
    return rows;
}

Measurement Run(TWriter writer)
{
    sync(); // no run pays for the writeback of the output of the one before
    return InChild([writer] {
        QCoreApplication app(BenchSupport::ChildArgc, BenchSupport::ChildArgv);
        Measurement m;
        TAdoConnection connection;
        connection.SetConnectionString("Provider=SQLite;Data Source=" + g_file);
        connection.Open();
        TAdoDataSet dataSet;
        dataSet.SetConnection(&connection);
        dataSet.SetCommandText(QStringLiteral("SELECT id, qty, amount, code, note, created FROM bench_pane"));
        dataSet.SetCommandTimeout(0);
        dataSet.Open();
        TAdoRecordView view;
        view.SetDataSet(&dataSet);
        TRecordViewRows rows(view); // every row fetched: the result as the pane holds it
        const long held = ResidentKiB("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        switch (writer) {
        case TWriter::Excel:
            m.Rows = WriteExcelFile(rows, g_dir + QStringLiteral("/export.xlsx"), QStringLiteral("result")).Rows;
            break;
        case TWriter::Csv:
            m.Rows = WriteCsvFile(rows, g_dir + QStringLiteral("/export.csv"), true, TCsvQuoting(), nullptr).Rows;
            break;
        case TWriter::BareLoop:
            m.Rows = BareLoop(g_dir + QStringLiteral("/bare.xlsx"));
            break;
        }
        m.Seconds = timer.nsecsElapsed() / 1e9;
        m.PeakMiB = (ResidentKiB("VmHWM:") - held) / 1024.0;
        m.Ok = m.Rows == RowCount();
        return m;
    });
}

void Report(benchmark::State& state, const Measurement& m)
{
    state.SetIterationTime(m.Seconds);
    state.counters["rows"] = double(m.Rows);
    state.counters["peak_MiB"] = m.PeakMiB;
    if (!m.Ok)
        state.SkipWithError("not every row was written");
}

void BM_Openpyxl(benchmark::State& state)
{
    static const char* script = R"PY(
import datetime, sys, openpyxl
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet("result")
ws.append(["id", "qty", "amount", "code", "note", "created"])
created = datetime.datetime(2024, 1, 1, 10, 0, 0)
for x in range(1, int(sys.argv[2]) + 1):
    ws.append([x, x % 1000, x * 1.25, "C%d" % (x % 97),
               "note of row %d with some more text to make it longer" % x, created])
wb.save(sys.argv[1])
)PY";
    for (auto _ : state) {
        sync();
        QProcess python;
        QElapsedTimer timer;
        timer.start();
        python.start("/usr/bin/python3", {"-c", script, g_dir + "/openpyxl.xlsx", QString::number(RowCount())});
        python.waitForFinished(-1);
        g_openpyxl = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(g_openpyxl);
        if (python.exitCode() != 0)
            state.SkipWithError(python.readAllStandardError().constData());
    }
}

int PairCount()
{
    const int pairs = qEnvironmentVariableIntValue("QUILLET_BENCH_PAIRS");
    return pairs > 0 ? pairs : 4;
}

// The export against the bare loop in pairs run ABBA; the figure shown is the export's median.
void BM_ExportToExcel(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<Measurement> exports;
        for (int pair = 0; pair < PairCount(); ++pair) {
            const bool exportFirst = pair % 2 == 0;
            const Measurement first = Run(exportFirst ? TWriter::Excel : TWriter::BareLoop);
            const Measurement second = Run(exportFirst ? TWriter::BareLoop : TWriter::Excel);
            const Measurement& excel = exportFirst ? first : second;
            const Measurement& bare = exportFirst ? second : first;
            if (!excel.Ok || !bare.Ok) {
                state.SkipWithError("not every row was written");
                return;
            }
            exports.push_back(excel);
            g_exportSeconds.push_back(excel.Seconds);
            g_bareSeconds.push_back(bare.Seconds);
            g_pairRatios.push_back(excel.Seconds / bare.Seconds);
        }
        std::sort(exports.begin(), exports.end(),
                  [](const Measurement& a, const Measurement& b) { return a.Seconds < b.Seconds; });
        Report(state, exports[exports.size() / 2]);
        state.counters["x_bare"] = BenchSupport::Median(g_pairRatios);
        state.counters["x_openpyxl"] = g_openpyxl > 0 ? BenchSupport::Median(g_exportSeconds) / g_openpyxl : 0;
    }
}

void BM_WriteCsv(benchmark::State& state)
{
    for (auto _ : state)
        Report(state, Run(TWriter::Csv));
}

BENCHMARK(BM_Openpyxl)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportToExcel)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCsv)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const BenchSupport::RunReport report("openpyxl's write-only mode and a bare libxlsxwriter loop writing the same cells");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchSupport::PrivateHome home;
    CreateData();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_pairRatios.empty()) {
        const double ratio = BenchSupport::Median(g_pairRatios);
        const auto [low, high] = std::minmax_element(g_pairRatios.begin(), g_pairRatios.end());
        std::printf("Excel export %.2f s, bare libxlsxwriter loop %.2f s (medians of %zu pairs run ABBA); "
                    "ratio %.2fx (median of the pairs, pairs %.2f..%.2f; goal: at most 1.3x) %s\n",
                    BenchSupport::Median(g_exportSeconds), BenchSupport::Median(g_bareSeconds), g_pairRatios.size(),
                    ratio, *low, *high, ratio <= 1.3 ? "met" : "NOT met");
        if (g_openpyxl > 0) {
            const double againstPython = BenchSupport::Median(g_exportSeconds) / g_openpyxl;
            std::printf("Excel export against openpyxl %.2f s: %.2fx (goal: at most 0.25x) %s\n", g_openpyxl,
                        againstPython, againstPython <= 0.25 ? "met" : "NOT met");
        }
    }
    return 0;
}
