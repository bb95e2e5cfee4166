// How a CSV file whose first line has no end is refused: a line of 256 MiB and one of 1 GiB
// (no line break), and 1 GiB of NUL bytes, read as the import's first pass does (fields not kept)
// and as the import window reads the column names from a header (fields kept). Reported: seconds
// to the refusal, and the growth of the resident set (each reading runs in a child process of its
// own). Anchor: reading as many bytes as the record limit holds characters, in short lines.
// Each figure is the median of three readings, each after the files written before it are on disk.
// Goals: refused within the anchor's time whatever the line's length, peak growth at most twice
// the limit (64 Mi characters: 128 MiB as UTF-16, so 256 MiB).
//
// Run it:  build/bench/bench_csv_long_line      (its files, 1.3 GiB, are removed at the end)
#include "BenchSupport.h"
#include "Common/VgError.h"
#include "platform/csv/CsvReader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 kMiB = 1024 * 1024;

struct TFigure {
    double Seconds = 0;
    double CpuSeconds = 0; // user and system time of the reading: the machine's load counts less
    double AddedMiB = 0; // peak resident set during the reading, above the resident set before it
    bool Refused = false;
    bool Ok = false;
};

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Whether the reading was refused, measured in a child process.
TFigure MeasureOnce(const std::function<void()>& read)
{
    return BenchSupport::InChild([&] {
        TFigure figure;
        const long before = BenchSupport::ResidentKiB("VmRSS:");
        BenchSupport::ResetPeakResident();
        const double cpuBefore = CpuSeconds();
        QElapsedTimer timer;
        timer.start();
        try {
            read();
        } catch (const EVgError&) {
            figure.Refused = true;
        }
        figure.Seconds = timer.nsecsElapsed() / 1e9;
        figure.CpuSeconds = CpuSeconds() - cpuBefore;
        figure.AddedMiB = (BenchSupport::ResidentKiB("VmHWM:") - before) / 1024.0;
        figure.Ok = true;
        return figure;
    });
}

// The median of three readings by CPU time: one reading of ~0.1 s moves by half with a pause of
// the machine.
TFigure Measure(const std::function<void()>& read)
{
    std::vector<TFigure> figures;
    for (int i = 0; i < 3; ++i)
        figures.push_back(MeasureOnce(read));
    std::sort(figures.begin(), figures.end(),
              [](const TFigure& a, const TFigure& b) { return a.CpuSeconds < b.CpuSeconds; });
    return figures[1];
}

// A file of `bytes` bytes of `fill`, with a line feed after every `lineBytes` - 1 of them (none
// when lineBytes is 0).
void WriteFile(const QString& path, qint64 bytes, char fill, qint64 lineBytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray block(kMiB, fill);
    if (lineBytes > 0) {
        for (qint64 i = lineBytes - 1; i < block.size(); i += lineBytes)
            block[i] = '\n';
    }
    for (qint64 written = 0; written < bytes; written += block.size())
        file.write(block);
    file.close();
    sync(); // the reading after it does not pay for the writeback of what was just written
}

QString LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    file.open(QIODevice::ReadOnly);
    return QString::fromLatin1(file.readAll()).section(u' ', 0, 2);
}

void Report(const char* what, const TFigure& figure, double anchor)
{
    std::printf("%-44s %6.2f s, CPU %6.2f s (%5.2fx the anchor)  peak +%6.1f MiB  %s\n", what, figure.Seconds,
                figure.CpuSeconds, anchor > 0 ? figure.CpuSeconds / anchor : 0.0, figure.AddedMiB,
                !figure.Ok ? "FAILED" : figure.Refused ? "refused" : "NOT REFUSED");
}

} // namespace

int main()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 3;
    const qint64 limit = TCsvReader::kMaxRecordChars;
    std::printf("load average %s; record limit %lld characters (%lld MiB as UTF-16)\n", qPrintable(LoadAverage()),
                static_cast<long long>(limit), static_cast<long long>(2 * limit / kMiB));

    const QString anchorFile = dir.filePath(QStringLiteral("anchor.csv"));
    WriteFile(anchorFile, limit, 'a', 1024);
    const TFigure anchor = Measure([&] {
        TCsvReader reader(anchorFile);
        while (reader.Next(false)) {
        }
    });
    Report("anchor: the limit's bytes in lines of 1 KiB", anchor, anchor.CpuSeconds);

    struct TLine {
        const char* name;
        qint64 bytes;
        char fill;
    };
    for (const TLine line : {TLine{"256 MiB line", 256 * kMiB, 'a'}, TLine{"1 GiB line", 1024 * kMiB, 'a'},
                             TLine{"1 GiB of NUL", 1024 * kMiB, '\0'}}) {
        const QString path = dir.filePath(QStringLiteral("line.csv"));
        WriteFile(path, line.bytes, line.fill, 0);
        const TFigure pass = Measure([&] {
            TCsvReader reader(path);
            reader.Next(false);
        });
        Report(qPrintable(QStringLiteral("%1, first pass").arg(QLatin1String(line.name))), pass, anchor.CpuSeconds);
        const TFigure header = Measure([&] { CsvColumnNames(path, true); });
        Report(qPrintable(QStringLiteral("%1, header names").arg(QLatin1String(line.name))), header, anchor.CpuSeconds);
        QFile::remove(path);
    }
    std::printf("load average %s\n", qPrintable(LoadAverage()));
    return 0;
}
