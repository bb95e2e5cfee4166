// Splitting a large script against the cheapest possible pass over the same text: a loop that
// only counts ";". The splitter (as the script executor calls it) should stay within 4x of that
// loop; reading the same script token by token is measured beside it.
//
// The script is about 50 MB as a UTF-8 file (mixed INSERT, SELECT, UPDATE and DELETE statements
// with strings, doubled quotes, line and block comments and Japanese text, CR LF line ends). Both
// benchmarks report MB/s of that file size, so the figures compare directly.
#include "BenchSupport.h"
#include "core/SQLParser.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr qsizetype kScriptBytes = 50'000'000;

using BenchSupport::Script;

const Script& TheScript()
{
    static const char* const kStatements[] = {
        "INSERT INTO 顧客 (id, 氏名, メモ) VALUES (%1, '山田 太郎', '備考; it''s \"ok\"');\r\n",
        "-- 月次集計: 部署ごとの売上 (; を含む)\r\n"
        "SELECT d.name, SUM(s.amount) AS 合計 FROM sales s JOIN dept d ON d.id = s.dept_id\r\n"
        "  WHERE s.day >= '2024-01-01' AND s.id <> %1 GROUP BY d.name ORDER BY 2 DESC;\r\n",
        "/* 一時的な修正\r\n   ; を含む複数行のコメント */\r\n"
        "UPDATE orders SET status = 'shipped', memo = \"a;b\", n = n + 1 WHERE id = %1;\r\n",
        "DELETE FROM log WHERE created < :cutoff AND id = %1; // 古いログを消す\r\n",
        "SELECT a.x, b.y, (a.x * 2) / 3 AS z FROM a, b WHERE a.id = b.id AND a.k IN (1, 2, %1);\r\n",
        "INSERT INTO notes VALUES (%1, 'これは長めの日本語の文字列です。「引用」や；全角記号も含みます。\r\n"
        "二行目も文字列の中です; まだ続きます', NULL);\r\n",
    };
    static const Script script = BenchSupport::RepeatStatements(kStatements, kScriptBytes);
    return script;
}

void ReportRate(benchmark::State& state)
{
    BenchSupport::ReportMegabytesPerSecond(state, TheScript().utf8Bytes);
}

// readToEnd: ReadToEnd(), as the script executor splits; otherwise NextToken() until Eof(), as
// a caller that looks at every token reads.
void SplitScript(benchmark::State& state, bool readToEnd)
{
    const Script& script = TheScript();
    TSQLParser parser;
    ConfigureScriptSplitter(parser);
    for (auto _ : state) {
        parser.SetSQL(script.text);
        parser.Restart();
        if (readToEnd) {
            parser.ReadToEnd();
        } else {
            while (!parser.Eof())
                parser.NextToken();
        }
        if (parser.GetStatementCount() != script.statements) {
            state.SkipWithError("wrong number of statements");
            break;
        }
    }
    ReportRate(state);
}

void BM_SplitScript(benchmark::State& state)
{
    SplitScript(state, true);
}

void BM_SplitScriptTokenByToken(benchmark::State& state)
{
    SplitScript(state, false);
}

void BM_CountSemicolons(benchmark::State& state)
{
    const Script& script = TheScript();
    for (auto _ : state) {
        qsizetype count = 0;
        for (const QChar c : script.text)
            count += c == u';';
        benchmark::DoNotOptimize(count);
    }
    ReportRate(state);
}

// A first pass over 50 MB pays for fresh memory (page faults cost several times more on a
// virtual machine) and would stand for the whole benchmark; warm up, then take the median of
// five repetitions.
void Configure(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->MinWarmUpTime(1)->MinTime(1)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_SplitScript)->Apply(Configure);
BENCHMARK(BM_SplitScriptTokenByToken)->Apply(Configure);
BENCHMARK(BM_CountSemicolons)->Apply(Configure);

// Prints the usual table, then how many times slower the splitter is than the loop.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the median stands for the benchmark, otherwise its one run.
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const std::string& name = run.run_name.function_name;
            if (run.error_occurred)
                continue;
            if (median)
                m_Median[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                m_Time[name] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto& times = m_Median.empty() ? m_Time : m_Median;
        const auto split = times.find("BM_SplitScript");
        const auto count = times.find("BM_CountSemicolons");
        if (split != times.end() && count != times.end() && count->second > 0)
            std::printf("script %.1f MB, %d statements; splitter takes %.2fx the time of the "
                        "';' count loop (goal: at most 4x)\n",
                        double(TheScript().utf8Bytes) / 1e6, TheScript().statements,
                        split->second / count->second);
    }

private:
    // Time per iteration (both in the same unit); only the ratio is printed.
    std::map<std::string, double> m_Time;
    std::map<std::string, double> m_Median;
};

} // namespace

int main(int argc, char** argv)
{
    const BenchSupport::RunReport report("a loop that only counts ';' over the same text");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TheScript(); // made before any timing
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
