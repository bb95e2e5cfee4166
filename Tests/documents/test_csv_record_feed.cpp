// The CSV import's reading thread: records in the file's order, typing refusals handed on with
// their record, a reading error after the records before it, and a caller that stops early.
#include "TestEnv.h"

#include "Common/VgError.h"
#include "documents/CsvRecordFeed.h"

#include <QFile>
#include <algorithm>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

QString CsvFile(const QByteArray& text)
{
    const QString path = TestEnv::NewTempDir() + QStringLiteral("/feed.csv");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

// The first field as an integer of field 0; "bad" is refused as a typing error would be.
void TypeFirstField(const QStringList& record, std::vector<int>& fields, QVariantList& values)
{
    fields.push_back(0);
    values.emplaceBack(record.value(0).toLongLong());
    if (record.value(1).startsWith(QLatin1String("bad")))
        throw EVgError(QStringLiteral("refused ") + record.value(0));
}

TEST(CsvRecordFeed, HandsOnEveryRecordInOrderWithItsLineAndRefusal)
{
    QByteArray csv = "n,flag\r\n";
    const int records = 2 * int(TCsvRecordFeed::kRecordsPerBatch) + 17;
    for (int i = 0; i < records; ++i)
        csv += QByteArray::number(i) + (i == 5 ? ",\"bad\r\nline\"\r\n" : i == 1500 ? ",bad\r\n" : ",ok\r\n");
    TCsvRecordFeed feed(CsvFile(csv), true, TypeFirstField);
    TCsvTypedBatch batch;
    std::vector<qint64> lines;
    QStringList refusals;
    qint64 expected = 0;
    while (feed.Next(batch)) {
        for (qsizetype r = 0; r < batch.Count(); ++r, ++expected) {
            lines.push_back(batch.Lines[size_t(r)]);
            if (batch.Errors[size_t(r)]) {
                refusals << *batch.Errors[size_t(r)];
                EXPECT_EQ(batch.Ends[size_t(r)], batch.Start(r)); // nothing of it is kept
                continue;
            }
            ASSERT_EQ(batch.Ends[size_t(r)] - batch.Start(r), 1);
            EXPECT_EQ(batch.Values[batch.Start(r)].toLongLong(), expected);
        }
        // Written values go back to the reading thread.
        QVariantList written = batch.Values;
        batch.Values.clear();
        feed.GiveBack(written);
        EXPECT_TRUE(written.isEmpty());
    }
    EXPECT_EQ(expected, records);
    EXPECT_EQ(refusals, QStringList({"refused 5", "refused 1500"}));
    // Lines count the header and the record that spans two lines.
    ASSERT_EQ(lines.size(), size_t(records));
    EXPECT_EQ(lines[0], 2);
    EXPECT_EQ(lines[5], 7);
    EXPECT_EQ(lines[6], 9);
    EXPECT_FALSE(feed.Next(batch));
}

TEST(CsvRecordFeed, AReadingErrorComesAfterTheRecordsBeforeIt)
{
    QByteArray csv;
    for (int i = 0; i < 1500; ++i)
        csv += QByteArray::number(i) + ",ok\r\n";
    csv += "1500,\"never closed\r\n";
    TCsvRecordFeed feed(CsvFile(csv), false, TypeFirstField);
    TCsvTypedBatch batch;
    qint64 handed = 0;
    try {
        while (feed.Next(batch))
            handed += batch.Count();
        FAIL() << "the unclosed quote was not reported";
    } catch (const EVgError& error) {
        EXPECT_TRUE(error.message().contains("1501")) << error.message().toStdString();
    }
    EXPECT_EQ(handed, 1500);
}

TEST(CsvRecordFeed, ACallerThatStopsEarlyEndsTheReading)
{
    QByteArray csv;
    for (int i = 0; i < 50000; ++i)
        csv += QByteArray::number(i) + ",ok\r\n";
    const QString path = CsvFile(csv);
    // The reader is soon blocked on the waiting batches: ending the feed must not wait for the
    // rest of the file, nor hang.
    for (int taken = 0; taken < 3; ++taken) {
        TCsvRecordFeed feed(path, false, TypeFirstField);
        TCsvTypedBatch batch;
        for (int i = 0; i < taken; ++i)
            ASSERT_TRUE(feed.Next(batch));
    }
}

} // namespace

TEST(CsvRecordFeed, TheReadingThreadRunsBelowTheCallersPriorityNeverAbove)
{
    // The writer on the calling thread is what the import waits for; the reading thread yields
    // to it, and a caller already made nicer must not get a reader more urgent than itself.
    const auto niceOfThisThread = [] { return getpriority(PRIO_PROCESS, id_t(gettid())); };
    const int callerNice = niceOfThisThread();
    for (const int caller : {callerNice, 15}) {
        std::thread([&] {
            setpriority(PRIO_PROCESS, id_t(gettid()), caller);
            const int own = niceOfThisThread();
            int readerNice = -100;
            TCsvRecordFeed feed(CsvFile("n\r\n1\r\n"), true,
                                [&](const QStringList& record, std::vector<int>& fields, QVariantList& values) {
                                    readerNice = niceOfThisThread();
                                    TypeFirstField(record, fields, values);
                                });
            TCsvTypedBatch batch;
            while (feed.Next(batch)) {
            }
            EXPECT_EQ(readerNice, std::min(own + 10, 19)) << "caller at nice " << own;
        }).join();
    }
}
