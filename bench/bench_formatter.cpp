// Formatting a large script, and splitting the same text into statements beside it, so the two
// passes over editor text compare directly.
//
// The script is about 5 MB as a UTF-8 file: SELECT with joins, functions and a sub-query,
// INSERT, UPDATE and DELETE, literals with doubled quotes, quoted names, line and block
// comments and Japanese names, CR LF line ends. Both benchmarks report MB/s of that size.
#include "BenchSupport.h"
#include "core/SQLParser.h"
#include "editor/VgSQLFmt.h"

#include <QString>
#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype kScriptBytes = 5'000'000;

using BenchSupport::Script;

const Script& TheScript()
{
    static const char* const kStatements[] = {
        "select s.id, 氏名, count(*) as 件数, max(s.amount) from sales s\r\n"
        "  left outer join 顧客 c on c.id = s.customer_id -- 顧客が消えた行も残す\r\n"
        "where s.day between '2024-01-01' and '2024-12-31' and s.id <> %1\r\n"
        "group by s.id, 氏名 having count(*) > 1 order by 3 desc;\r\n",
        "insert into 顧客 (id, 氏名, メモ) values (%1, N'山田 太郎', 'it''s \"ok\"');\r\n",
        "/* 一時的な修正, (複数行) */\r\n"
        "update \"order lines\" set status = 'shipped', qty = coalesce(nvl(qty, 0), 1) + 1 "
        "where id = %1;\r\n",
        "delete from log where created < sysdate - 30 and id in (select id from old_log "
        "where kind = 'x' or kind = 'y') and n = %1;\r\n",
    };
    static const Script script = BenchSupport::RepeatStatements(kStatements, kScriptBytes);
    return script;
}

void ReportRate(benchmark::State& state)
{
    BenchSupport::ReportMegabytesPerSecond(state, TheScript().utf8Bytes);
}

void BM_FormatScript(benchmark::State& state)
{
    const Script& script = TheScript();
    for (auto _ : state) {
        const QString formatted = FormatSQL(script.text);
        if (formatted.isEmpty()) {
            state.SkipWithError("nothing formatted");
            break;
        }
        benchmark::DoNotOptimize(formatted.constData());
    }
    ReportRate(state);
}

void BM_SplitScript(benchmark::State& state)
{
    const Script& script = TheScript();
    TSQLParser parser;
    ConfigureScriptSplitter(parser);
    for (auto _ : state) {
        parser.SetSQL(script.text);
        parser.Restart();
        while (!parser.Eof())
            parser.NextToken();
        if (parser.GetStatementCount() != script.statements) {
            state.SkipWithError("wrong number of statements");
            break;
        }
    }
    ReportRate(state);
}

BENCHMARK(BM_FormatScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitScript)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const BenchSupport::RunReport report("the statement splitter reading the same text");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
