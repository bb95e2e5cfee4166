// Loading a large query file with encoding detection, against two anchors on the same bytes: the
// C library's iconv and Python 3 decoding the file into a string. The 50 MB Shift_JIS (code page
// 932) file and the two 50 MB EUC-JP files are made once per run in a temporary folder; each
// anchor is run as the command a user would type, its output thrown away, and timed from start
// to exit.
#include "BenchSupport.h"
#include "Common/TextFileEncoding.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

constexpr qsizetype FileSize = 50 * 1024 * 1024;

// A query file as users write them: SQL with Japanese names, literals and comments. The EUC-JP
// sample keeps to JIS X 0208 and half-width katakana, which the C library's EUC-JP reads too.
const QString CommonLines = QStringLiteral(
    "-- 顧客マスタの更新（横浜・大阪の支店分）：担当者の確認済み\r\n"
    "SELECT 顧客ID, 氏名, ﾌﾘｶﾞﾅ, 郵便番号, 住所, 電話番号, 登録日\r\n"
    "  FROM 顧客 c INNER JOIN 支店 s ON s.支店コード = c.支店コード\r\n"
    " WHERE s.都道府県 IN ('神奈川県', '大阪府') AND c.更新日 >= '2026-01-01'\r\n"
    "   AND c.備考 LIKE '%至急%' ORDER BY c.氏名;\r\n"
    "INSERT INTO 売上明細 (伝票番号, 行番号, 商品名, 数量, 単価) VALUES (1024, 1, 'ｷｰﾎﾞｰﾄﾞ（日本語配列）', 3, 4980);\r\n"
    "UPDATE 在庫 SET 数量 = 数量 - 3, 更新者 = '山田　太郎' WHERE 商品コード = 'KB-JP-109';\r\n");
// Hiragana and ASCII only: in EUC-JP these bytes are valid Shift_JIS too, the slowest case for
// detection, which then runs two validators to the end of the file.
const QString KanaLines = QStringLiteral(
    "SELECT 'ひらがなだけのもじれつ', 'かたかなはつかわない' FROM t WHERE x = 'あいうえお';\r\n"
    "-- これはこめんとです\r\n");
const QString Cp932OnlyLines = QStringLiteral("-- 取引先 ㈱髙島屋 ① 第一四半期 ② 第二四半期 \\ ~\r\n");

QString MakeFile(const QString& dir, const QString& name, const QString& block, TTextEncoding encoding)
{
    const QString blockPath = dir + "/block";
    if (!SaveTextFile(blockPath, block, encoding))
        qFatal("the sample block cannot be encoded");
    QFile blockFile(blockPath);
    blockFile.open(QIODevice::ReadOnly);
    const QByteArray bytes = blockFile.readAll();
    QByteArray data;
    data.reserve(FileSize + bytes.size());
    while (data.size() < FileSize)
        data += bytes;
    const QString path = dir + "/" + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

struct TSamples {
    QTemporaryDir Dir;
    QString Cp932Path = MakeFile(Dir.path(), "sjis.sql", CommonLines + Cp932OnlyLines, teShiftJIS);
    QString EucJpPath = MakeFile(Dir.path(), "eucjp.sql", CommonLines, teEUC);
    QString EucJpKanaPath = MakeFile(Dir.path(), "eucjp-kana.sql", KanaLines, teEUC);
};

const TSamples& Samples()
{
    // A static object, not a leaked one: its folder (150 MB) goes when the program ends.
    static const TSamples samples;
    return samples;
}

void LoadWithDetection(benchmark::State& state, const QString& path, TTextEncoding expected)
{
    qsizetype characters = 0;
    for (auto _ : state) {
        TTextEncoding encoding = teAutoDetect;
        QString text;
        bool failed = true;
        LoadTextFile(path, encoding, true, text, failed);
        if (failed || encoding != expected) {
            state.SkipWithError("wrong encoding detected");
            return;
        }
        characters = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    state.counters["chars"] = static_cast<double>(characters);
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

// Runs the command to its end once per iteration; a failure skips the benchmark.
void RunCommand(benchmark::State& state, const QString& path, const QString& program, const QStringList& arguments)
{
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, arguments);
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            state.SkipWithError(qPrintable(program + " failed"));
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

void RunIconv(benchmark::State& state, const QString& path, const char* from)
{
    RunCommand(state, path, "iconv", {"-f", from, "-t", "UTF-8", path});
}

void RunPython(benchmark::State& state, const QString& path, const char* codec)
{
    RunCommand(state, path, "python3",
               {"-c", "import sys; open(sys.argv[1], 'rb').read().decode(sys.argv[2])", path, codec});
}

void BM_Cp932_Quillet(benchmark::State& state) { LoadWithDetection(state, Samples().Cp932Path, teShiftJIS); }
void BM_Cp932_Iconv(benchmark::State& state) { RunIconv(state, Samples().Cp932Path, "CP932"); }
void BM_Cp932_Python(benchmark::State& state) { RunPython(state, Samples().Cp932Path, "cp932"); }
void BM_EucJp_Quillet(benchmark::State& state) { LoadWithDetection(state, Samples().EucJpPath, teEUC); }
void BM_EucJp_Iconv(benchmark::State& state) { RunIconv(state, Samples().EucJpPath, "EUC-JP"); }
void BM_EucJp_Python(benchmark::State& state) { RunPython(state, Samples().EucJpPath, "euc_jp"); }
void BM_EucJpKana_Quillet(benchmark::State& state) { LoadWithDetection(state, Samples().EucJpKanaPath, teEUC); }
void BM_EucJpKana_Iconv(benchmark::State& state) { RunIconv(state, Samples().EucJpKanaPath, "EUC-JP"); }
void BM_EucJpKana_Python(benchmark::State& state) { RunPython(state, Samples().EucJpKanaPath, "euc_jp"); }

// Five timed repetitions each; the medians are compared, so a passing load on the machine moves
// no verdict.
void Configure(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_Cp932_Quillet)->Apply(Configure);
BENCHMARK(BM_Cp932_Iconv)->Apply(Configure);
BENCHMARK(BM_Cp932_Python)->Apply(Configure);
BENCHMARK(BM_EucJp_Quillet)->Apply(Configure);
BENCHMARK(BM_EucJp_Iconv)->Apply(Configure);
BENCHMARK(BM_EucJp_Python)->Apply(Configure);
BENCHMARK(BM_EucJpKana_Quillet)->Apply(Configure);
BENCHMARK(BM_EucJpKana_Iconv)->Apply(Configure);
BENCHMARK(BM_EucJpKana_Python)->Apply(Configure);

// Prints the runs as usual, then how each load compares with each anchor on the same file and
// whether it meets the goal set against it.
class TComparingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
                m_medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }

    void PrintComparison() const
    {
        const struct {
            const char* Anchor;
            double Goal;
        } anchors[] = {{"Iconv", 1.5}, {"Python", 0.5}};
        for (const char* name : {"Cp932", "EucJp", "EucJpKana"}) {
            const auto ours = m_medians.find(std::string("BM_") + name + "_Quillet");
            if (ours == m_medians.end())
                continue;
            for (const auto& anchor : anchors) {
                const auto theirs = m_medians.find(std::string("BM_") + name + "_" + anchor.Anchor);
                if (theirs == m_medians.end())
                    continue;
                const double ratio = ours->second / theirs->second;
                std::printf("%s (medians): detect and load %.1f ms, %s %.1f ms, ratio %.2f (goal <= %.2f): %s\n", name,
                            ours->second, anchor.Anchor, theirs->second, ratio, anchor.Goal,
                            ratio <= anchor.Goal ? "met" : "NOT met");
            }
        }
    }

private:
    std::map<std::string, double> m_medians;
};

} // namespace

int main(int argc, char** argv)
{
    const BenchSupport::RunReport report(
        "iconv -f CP932 / EUC-JP -t UTF-8 and python3 bytes.decode('cp932' / 'euc_jp') on the same file");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparison();
    benchmark::Shutdown();
    return 0;
}
