// The CSV reader: RFC 4180 records with their lines, refusals before anything is read, the
// encodings a file may come in, and pieces cut inside a file larger than one read.
#include "TestEnv.h"
#include "TestFifo.h"

#include "Common/Cp932Codec.h"
#include "Common/TextFileEncoding.h"
#include "Common/VgError.h"
#include "Common/codeconv.h"
#include "platform/csv/CsvReader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

QString WriteFile(const QByteArray& bytes)
{
    static int n = 0;
    const QString path = TestEnv::NewTempDir() + QStringLiteral("/in%1.csv").arg(++n);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Every record as "line:field|field|...".
QStringList ReadRecords(const QString& path)
{
    TCsvReader reader(path);
    QStringList records;
    while (reader.Next())
        records << QString::number(reader.Line()) + u':' + reader.Fields().join(u'|');
    return records;
}

QString RefusalOf(const QByteArray& bytes, qsizetype maxRecordChars = TCsvReader::kMaxRecordChars)
{
    try {
        TCsvReader reader(WriteFile(bytes), maxRecordChars);
        while (reader.Next()) {
        }
    } catch (const EVgError& error) {
        return error.message().section(u'\n', 1);
    }
    return QStringLiteral("<read>");
}

TEST(CsvReader, RecordsFollowRfc4180AndKeepTheirLines)
{
    struct Case {
        QByteArray input;
        QStringList records;
    };
    const Case cases[] = {
        {"a,\"b,c\"\r\nd,e\r\n", {"1:a|b,c", "2:d|e"}},
        {"\"say \"\"hi\"\"\",x\n", {"1:say \"hi\"|x"}},
        {"\"x\r\ny\",z\r\nnext\r\n", {"1:x\r\ny|z", "3:next"}},
        {"\"x\ny\nz\",w\nnext\n", {"1:x\ny\nz|w", "4:next"}},
        {"a\rb\rc", {"1:a", "2:b", "3:c"}},
        {"a,b", {"1:a|b"}},
        {"a,x\n\n\r\n\rb,y\n", {"1:a|x", "5:b|y"}},
        // In a one-column file a blank line is an empty value, as the export writes a NULL;
        // blank lines before the first record are still skipped.
        {"\r\nname\r\nA\r\n\r\n\nB\r\n", {"2:name", "3:A", "4:", "5:", "6:B"}},
        {"name\r\n\r\n", {"1:name", "2:"}},
        {",,\n", {"1:||"}},
        {"\"\",x\n", {"1:|x"}},
        {"ab\"c,\"d\"e\n", {"1:ab\"c|de"}},
        // Characters below ',' other than the quote are ordinary, quoted or not.
        {"\" !#$%&'()*+\t\", !#$%&'()*+\t\n", {"1: !#$%&'()*+\t| !#$%&'()*+\t"}},
        {"", {}},
        {"\r\n\r\n", {}},
    };
    for (const Case& c : cases) {
        const QString path = WriteFile(c.input);
        EXPECT_EQ(ReadRecords(path), c.records) << c.input.toStdString();
        // A first pass that keeps no fields finds the same records on the same lines.
        TCsvReader counter(path);
        QStringList lines;
        while (counter.Next(false))
            lines << QString::number(counter.Line());
        QStringList expectedLines;
        for (const QString& record : c.records)
            expectedLines << record.section(u':', 0, 0);
        EXPECT_EQ(lines, expectedLines) << c.input.toStdString();
    }
}

TEST(CsvReader, RefusesWhatCannotBeARecordNamingItsLine)
{
    EXPECT_EQ(RefusalOf("a\n\"b,c\nd\n"), "2行目: 引用符が閉じられていません。");
    EXPECT_EQ(RefusalOf(QByteArray("a\nb\0c\n", 6)), "2行目: NUL文字が含まれています。");
    EXPECT_EQ(RefusalOf("a\n\"0123456789\n0123456789\"\n", 16), "2行目: 1件のレコードが大きすぎます（16文字まで）。");
    EXPECT_EQ(RefusalOf("a\n\"0123456789\n01234\"\n", 16), "<read>");
}

TEST(CsvReader, UnusableFilesAreRefusedAtOnce)
{
    const QString dir = TestEnv::NewTempDir();
    TestFifo fifo;
    struct Case {
        QString path;
        QString reason;
    };
    for (const Case& c : {Case{"", "ファイル名が指定されていません。"}, Case{dir + "/missing.csv", "ファイルが見つかりません。"},
                          Case{dir, "フォルダーです。"}, Case{fifo.Path(), "通常のファイルではありません。"},
                          Case{"/dev/zero", "通常のファイルではありません。"}}) {
        QElapsedTimer timer;
        timer.start();
        try {
            TCsvReader reader(c.path);
            ADD_FAILURE() << c.path.toStdString();
        } catch (const EVgError& error) {
            EXPECT_EQ(error.message(), "ファイルを開けません: " + c.path + "\n" + c.reason);
        }
        EXPECT_LT(timer.elapsed(), 1000);
    }
    EXPECT_FALSE(fifo.ReaderWasStuck());
}

TEST(CsvReader, ReadsEveryEncodingTheDetectorTells)
{
    const QString text = QStringLiteral("名前,値\r\n①㈱,\"髙～\"\r\n");
    const QStringList expected = {"1:名前|値", "2:①㈱|髙～"};
    struct Case {
        TTextEncoding encoding;
        const char* name;
    };
    for (const Case c : {Case{teShiftJIS, "CP932"}, Case{teUTF8, "UTF-8"}, Case{teUTF8BOM, "UTF-8 BOM"},
                         Case{teUTF16, "UTF-16LE"}, Case{teUTF16BE, "UTF-16BE"}, Case{teEUC, "EUC-JP"}}) {
        const QString path = TestEnv::NewTempDir() + "/enc.csv";
        ASSERT_TRUE(SaveTextFile(path, text, c.encoding)) << c.name;
        TCsvReader reader(path);
        EXPECT_EQ(reader.Encoding(), c.encoding) << c.name;
        EXPECT_EQ(ReadRecords(path), expected) << c.name;
    }
    // Bytes that do not decode are visible, not dropped.
    EXPECT_EQ(ReadRecords(WriteFile("a,\x82\n")), QStringList{"1:a|\uFFFD"});
}

TEST(CsvReader, PiecesOfALargeFileNeverCutACharacterOrARecord)
{
    // Multi-line quoted records of double-byte characters across several reads.
    QString text;
    const int records = 80000;
    for (int i = 0; i < records; ++i)
        text += QStringLiteral("%1,髙①㈱～,\"x\r\ny,\"\"z\"\"\"\r\n").arg(i);
    for (const TTextEncoding encoding : {teShiftJIS, teEUC, teUTF8, teUTF16, teUTF16BE}) {
        const QString path = TestEnv::NewTempDir() + "/big.csv";
        ASSERT_TRUE(SaveTextFile(path, text, encoding));
        ASSERT_GT(QFileInfo(path).size(), 2 * TCsvTextSource::kPieceBytes);
        TCsvReader reader(path);
        int count = 0;
        while (reader.Next()) {
            const QStringList expected = {QString::number(count), "髙①㈱～", "x\r\ny,\"z\""};
            if (reader.Fields() != expected || reader.Line() != 2 * count + 1) {
                ADD_FAILURE() << int(encoding) << " record " << count << ": "
                              << reader.Fields().join('|').toStdString();
                break;
            }
            ++count;
        }
        EXPECT_EQ(count, records) << int(encoding);
    }
}

TEST(CsvReader, ColumnNamesComeFromTheHeaderOrAreNumbered)
{
    const QString path = WriteFile("id,\"名 前\",x\r\n1,2,3,4\r\n");
    EXPECT_EQ(CsvColumnNames(path, true), QStringList({"id", "名 前", "x"}));
    EXPECT_EQ(CsvColumnNames(path, false), QStringList({"Field1", "Field2", "Field3"}));
    EXPECT_EQ(CsvColumnNames(WriteFile(""), true), QStringList());
}

} // namespace
