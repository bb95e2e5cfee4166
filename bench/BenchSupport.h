#pragma once
// What the benchmarks over a large generated SQL script share: the script itself and the MB/s
// figure of its UTF-8 size.
#include <QString>
#include <benchmark/benchmark.h>

#include <cstddef>

namespace BenchSupport {

struct Script {
    QString text;
    qsizetype utf8Bytes = 0;
    int statements = 0;
};

// The statements repeated in turn, each with "%1" replaced by its running number from 0, until
// the text is at least minUtf8Bytes as UTF-8. Deterministic, so every run measures the same
// text.
template <std::size_t N>
Script RepeatStatements(const char* const (&statements)[N], qsizetype minUtf8Bytes)
{
    Script script;
    qsizetype bytes = 0;
    for (int i = 0; bytes < minUtf8Bytes; ++i) {
        const QString statement = QString::fromUtf8(statements[i % N]).arg(i);
        script.text += statement;
        bytes += statement.toUtf8().size();
        ++script.statements;
    }
    script.utf8Bytes = bytes;
    return script;
}

// Reports "MB/s": utf8Bytes processed in every iteration of the benchmark.
inline void ReportMegabytesPerSecond(benchmark::State& state, qsizetype utf8Bytes)
{
    state.counters["MB/s"] =
        benchmark::Counter(double(utf8Bytes) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

} // namespace BenchSupport
