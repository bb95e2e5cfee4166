// The CSV reader: RFC 4180 records with their lines, refusals before anything is read, the
// encodings a file may come in, and pieces cut inside a file larger than one read.
#include "TestEnv.h"
#include "TestFifo.h"

#include "Common/Cp932Codec.h"
#include "Common/TextFileEncoding.h"
#include "Common/VgError.h"
#include "Common/codeconv.h"
#include "platform/csv/CsvReader.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
QStringList ReadRecords(const QString& path, qsizetype pieceBytes = TCsvTextSource::kPieceBytes)
{
    TCsvReader reader(path, TCsvReader::kMaxRecordChars, pieceBytes);
    QStringList records;
    while (reader.Next())
        records << QString::number(reader.Line()) + u':' + reader.Fields().join(u'|');
    return records;
}

QString RefusalOf(const QByteArray& bytes, qsizetype maxRecordChars = TCsvReader::kMaxRecordChars,
                  qsizetype pieceBytes = TCsvTextSource::kPieceBytes)
{
    try {
        TCsvReader reader(WriteFile(bytes), maxRecordChars, pieceBytes);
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
        // In a one-column file a blank line is an empty value, as the export writes a NULL,
        // also before the first record.
        {"\r\nname\r\nA\r\n\r\n\nB\r\n", {"1:", "2:name", "3:A", "4:", "5:", "6:B"}},
        {"\n\r\nA\r\n", {"1:", "2:", "3:A"}},
        {"\n\na,b\n\nc,d\n", {"3:a|b", "5:c|d"}},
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

// NULL and the empty text stay apart, as PostgreSQL's CSV writes them.
TEST(CsvReader, AFieldLeftEmptyIsNullAndAQuotedEmptyOneIsTheEmptyText)
{
    TCsvReader reader(WriteFile(",\"\",\"\"\"\",x,\r\n"));
    ASSERT_TRUE(reader.Next());
    const QStringList fields = reader.Fields();
    ASSERT_EQ(fields.size(), 5);
    EXPECT_TRUE(fields[0].isNull());
    EXPECT_TRUE(fields[1].isEmpty() && !fields[1].isNull());
    EXPECT_EQ(fields[2], "\"");
    EXPECT_TRUE(fields[4].isNull());
}

// A header is the first record after any blank lines, whatever its width; after a header of one
// column the blank lines are values.
TEST(CsvReader, AHeaderIsTheFirstRecordAfterBlankLines)
{
    TCsvReader reader(WriteFile("\r\n\r\nname\r\n\r\nA\r\n"));
    ASSERT_TRUE(reader.NextHeader());
    EXPECT_EQ(reader.Line(), 3);
    EXPECT_EQ(reader.Fields(), QStringList{"name"});
    QStringList records;
    while (reader.Next())
        records << QString::number(reader.Line()) + u':' + reader.Fields().join(u'|');
    EXPECT_EQ(records, QStringList({"4:", "5:A"}));
    EXPECT_EQ(CsvColumnNames(WriteFile("\r\nname\r\nA\r\n"), true), QStringList{"name"});
    EXPECT_EQ(CsvColumnNames(WriteFile("\r\nname\r\nA\r\n"), false), QStringList{"Field1"});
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
        try {
            TCsvReader reader(c.path);
            ADD_FAILURE() << c.path.toStdString();
        } catch (const EVgError& error) {
            EXPECT_EQ(error.message(), "ファイルを開けません: " + c.path + "\n" + c.reason);
        }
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
}

TEST(CsvReader, BytesTheEncodingCannotDecodeAreRefusedNamingTheirLine)
{
    const QString cp932 = "行目: 文字コード「日本語 Shift-JIS」として読めないバイトが含まれています。";
    // A lead byte without its trail byte; a code the page leaves empty, inside a quoted field.
    EXPECT_EQ(RefusalOf(EncodeCp932("名前\r\n") + "b,\x82\r\nc\r\n"), "2" + cp932);
    EXPECT_EQ(RefusalOf(EncodeCp932("名前\r\n") + "x,\"q\r\n\x85\x40\"\r\n"), "3" + cp932);
    // Also where a piece begins with them.
    for (const qsizetype pieceBytes : {16, 17, 40})
        EXPECT_EQ(RefusalOf(QByteArray(15, 'a') + "\n\x82\n", TCsvReader::kMaxRecordChars, pieceBytes), "2" + cp932);
    // A U+FFFD the file spells out is its own character; a byte that is no UTF-8 is refused.
    EXPECT_EQ(RefusalOf("\xEF\xBB\xBF" "a\n\xEF\xBF\xBD,ok\nc,\xFF\n"),
              "3行目: 文字コード「Unicode UTF-8(BOM)」として読めないバイトが含まれています。");
    EXPECT_EQ(ReadRecords(WriteFile("\xEF\xBB\xBF" "a\n\xEF\xBF\xBD,ok\n")), QStringList({"1:a", "2:\uFFFD|ok"}));
    // UTF-16 that ends in half a character.
    EXPECT_EQ(RefusalOf(QByteArray("\xFF\xFE" "a\0\n\0b\0x", 9)),
              "2行目: 文字コード「Unicode UTF-16」として読めないバイトが含まれています。");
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

TEST(CsvReader, ALineLongerThanAPieceReadsAsAWholeLineDoes)
{
    // Pieces of every size from the least up end inside characters, escape sequences, base64
    // runs, doubled quotes and CR LF pairs, in the fields and between them.
    for (const TTextEncoding encoding : {teShiftJIS, teEUC, teJIS, teUTF8, teUTF16, teUTF16BE, teUTF7}) {
        QString longField;
        for (int i = 0; i < 6; ++i)
            longField += encoding == teJIS ? QStringLiteral("漢字かなカナ～、。") : QStringLiteral("髙①㈱～漢字かなｶﾅ");
        const QString text = "a,\"" + longField + "\"\"q\"\"\r\nx\"," + longField + "b\r\nz,\"\"\"\"\r\n";
        const QStringList expected = {"1:a|" + longField + "\"q\"\r\nx|" + longField + "b", "3:z|\""};
        const QString path = TestEnv::NewTempDir() + "/long.csv";
        ASSERT_TRUE(SaveTextFile(path, text, encoding));
        ASSERT_EQ(TCsvReader(path).Encoding(), encoding);
        for (qsizetype pieceBytes = 16; pieceBytes < 48; ++pieceBytes)
            ASSERT_EQ(ReadRecords(path, pieceBytes), expected) << int(encoding) << " in pieces of " << pieceBytes;
    }
}

// What reading a file gives in a child process whose address space may grow by at most
// `budget` bytes: the messages of the steps, or what stopped the child.
QStringList ReadInBoundedMemory(qsizetype budget, const std::function<QStringList()>& steps)
{
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's shadow and quarantine make an address-space limit meaningless, and its
    // allocator dies rather than fail an allocation: the outcome is checked, the bound is not.
    (void)budget;
    return steps();
#endif
    int fds[2];
    if (pipe(fds) != 0)
        return {"no pipe"};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        QFile status("/proc/self/status");
        status.open(QIODevice::ReadOnly);
        const QByteArray all = status.readAll();
        const qsizetype at = all.indexOf("VmSize:");
        const rlim_t used = rlim_t(all.mid(at + 7, all.indexOf('\n', at) - at - 7).trimmed().split(' ').value(0).toLongLong()) * 1024;
        const rlimit limit{used + rlim_t(budget), used + rlim_t(budget)};
        setrlimit(RLIMIT_AS, &limit);
        QByteArray out;
        try {
            out = steps().join('\n').toUtf8();
        } catch (const std::bad_alloc&) {
            out = "out of memory";
        }
        (void)!write(fds[1], out.constData(), size_t(out.size()));
        _exit(0);
    }
    close(fds[1]);
    QByteArray out;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return QString::fromUtf8(out).split('\n');
}

QString RefusalOrNames(const std::function<QStringList()>& read)
{
    try {
        return read().join('|');
    } catch (const EVgError& error) {
        return error.message().section(u'\n', 1);
    }
}

TEST(CsvReader, AHugeLineIsRefusedInBoundedMemory)
{
    constexpr qsizetype kMiB = 1024 * 1024;
    // A first line of 60 Mi characters without a break, then a short one.
    const QString huge = TestEnv::NewTempDir() + "/huge.csv";
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray block(kMiB, 'a');
        for (int i = 0; i < 60; ++i)
            ASSERT_EQ(file.write(block), kMiB);
        file.write(",b\r\n2,c\r\n");
    }
    // 1 GiB of NUL bytes (sparse: no disk), read as UTF-16 without a line feed.
    const QString nul = TestEnv::NewTempDir() + "/nul.csv";
    {
        QFile file(nul);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(1024 * kMiB));
    }
    const QString tooLarge = "1行目: 1件のレコードが大きすぎます（1,048,576文字まで）。";
    const QString nulRefused = "1行目: NUL文字が含まれています。";
    const QStringList outcome = ReadInBoundedMemory(48 * kMiB, [&] {
        const auto readFirst = [](const QString& path, qsizetype maxChars, bool keepFields) {
            return RefusalOrNames([&] {
                TCsvReader reader(path, maxChars);
                reader.Next(keepFields);
                return QStringList{"read"};
            });
        };
        return QStringList{
            // Numbered names need the count of the first record's fields, not their text.
            RefusalOrNames([&] { return CsvColumnNames(huge, false); }),
            RefusalOrNames([&] { return CsvColumnNames(huge, true, kMiB); }),
            readFirst(huge, kMiB, true),
            readFirst(huge, kMiB, false),
            RefusalOrNames([&] { return CsvColumnNames(nul, true); }),
            readFirst(nul, TCsvReader::kMaxRecordChars, true),
        };
    });
    EXPECT_EQ(outcome, QStringList({"Field1|Field2", tooLarge, tooLarge, tooLarge, nulRefused, nulRefused}));
}

TEST(CsvReader, ColumnNamesComeFromTheHeaderOrAreNumbered)
{
    const QString path = WriteFile("id,\"名 前\",x\r\n1,2,3,4\r\n");
    EXPECT_EQ(CsvColumnNames(path, true), QStringList({"id", "名 前", "x"}));
    EXPECT_EQ(CsvColumnNames(path, false), QStringList({"Field1", "Field2", "Field3"}));
    EXPECT_EQ(CsvColumnNames(WriteFile(""), true), QStringList());
}

} // namespace
