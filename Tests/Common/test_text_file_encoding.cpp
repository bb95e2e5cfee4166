#include "Common/TextFileEncoding.h"

#include "Common/Cp932Codec.h"

#include "TestEnv.h"
#include "TestFifo.h"


#include <QFile>
#include <QFileDevice>
#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

QString S(QStringView text) { return text.toString(); }

QString NewPath(const QString& name = QStringLiteral("query.sql"))
{
    return TestEnv::NewTempDir() + "/" + name;
}

void WriteBytes(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

struct TLoaded {
    QString Text;
    TTextEncoding Encoding;
    bool Failed;
};

TLoaded Load(const QString& path, TTextEncoding encoding, bool replaceNul = true)
{
    TLoaded loaded{QStringLiteral("<untouched>"), encoding, false};
    LoadTextFile(path, loaded.Encoding, replaceNul, loaded.Text, loaded.Failed);
    return loaded;
}

TLoaded Decode(const QByteArray& data, TTextEncoding encoding, bool replaceNul = true)
{
    TLoaded loaded{QString(), encoding, false};
    loaded.Text = DecodeTextBytes(data, loaded.Encoding, replaceNul);
    return loaded;
}

// Kanji, kana, half-width katakana, NEC row 13 (①, ㈱), an IBM extension (髙), and the two ASCII
// characters Shift_JIS tables disagree on.
const QString Sample = QStringLiteral("漢字 かな ｶﾀｶﾅ ① ㈱ 髙 \\ ~ ABC\r\n");

} // namespace

TEST(TextFileEncoding, EveryEncodingWritesExactBytesAndLoadsBack)
{
    const struct {
        TTextEncoding encoding;
        const char* bytes;
        TTextEncoding detected;
        QString loaded; // the text that comes back (ISO-2022-JP has no half-width katakana)
    } cases[] = {
        {teShiftJIS, "8abf8e9a 20 82a982c8 20 b6c0b6c5 20 8740 20 878a 20 fbfc 20 5c 20 7e 20 414243 0d0a",
         teShiftJIS, Sample},
        {teAutoDetect, "8abf8e9a 20 82a982c8 20 b6c0b6c5 20 8740 20 878a 20 fbfc 20 5c 20 7e 20 414243 0d0a",
         teShiftJIS, Sample},
        {teJIS,
         "1b2442 3441 3b7a 1b2842 20 1b2442 242b 244a 1b2842 20 1b2442 252b 253f 252b 254a 1b2842 20 "
         "1b2442 2d21 1b2842 20 1b2442 2d6a 1b2842 20 1b2442 7c62 1b2842 20 5c 20 7e 20 414243 0d0a",
         teJIS, QStringLiteral("漢字 かな カタカナ ① ㈱ 髙 \\ ~ ABC\r\n")},
        {teEUC, "b4c1bbfa 20 a4aba4ca 20 8eb68ec08eb68ec5 20 ada1 20 adea 20 fce2 20 5c 20 7e 20 414243 0d0a",
         teEUC, Sample},
        {teUTF16,
         "fffe 226f575b 2000 4b306a30 2000 76ff80ff76ff85ff 2000 6024 2000 3132 2000 d99a 2000 5c00 2000 "
         "7e00 2000 410042004300 0d000a00",
         teUTF16, Sample},
        {teUTF16BE,
         "feff 6f225b57 0020 304b306a 0020 ff76ff80ff76ff85 0020 2460 0020 3231 0020 9ad9 0020 005c 0020 "
         "007e 0020 004100420043 000d000a",
         teUTF16BE, Sample},
        {teUTF8, "e6bca2e5ad97 20 e3818be381aa 20 efbdb6efbe80efbdb6efbe85 20 e291a0 20 e388b1 20 e9ab99 20 5c 20 "
                 "7e 20 414243 0d0a",
         teUTF8, Sample},
        {teUTF8BOM, "efbbbf e6bca2e5ad97 20 e3818be381aa 20 efbdb6efbe80efbdb6efbe85 20 e291a0 20 e388b1 20 "
                    "e9ab99 20 5c 20 7e 20 414243 0d0a",
         teUTF8BOM, Sample},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(EncodingName(c.encoding).toStdString());
        const QString path = NewPath();
        QString unencodable = QStringLiteral("<untouched>");
        ASSERT_TRUE(SaveTextFile(path, Sample, c.encoding, &unencodable));
        EXPECT_EQ(unencodable, QString());
        EXPECT_EQ(ReadBytes(path).toHex(' '), Hex(c.bytes).toHex(' '));

        const TLoaded detected = Load(path, teAutoDetect);
        EXPECT_EQ(detected.Encoding, c.detected);
        EXPECT_EQ(detected.Text, c.loaded);
        EXPECT_FALSE(detected.Failed);
        if (c.encoding != teAutoDetect) {
            const TLoaded named = Load(path, c.encoding);
            EXPECT_EQ(named.Encoding, c.encoding);
            EXPECT_EQ(named.Text, c.loaded);
        }
    }
}

TEST(TextFileEncoding, Utf7WritesAsWindowsAndIsDetected)
{
    const QString path = NewPath();
    ASSERT_TRUE(SaveTextFile(path, Sample, teUTF7));
    EXPECT_EQ(ReadBytes(path), QByteArray("+byJbVw- +MEswag- +/3b/gP92/4U- +JGA- +MjE- +mtk- +AFw- +AH4- ABC\r\n"));
    const TLoaded detected = Load(path, teAutoDetect);
    EXPECT_EQ(detected.Encoding, teUTF7);
    EXPECT_EQ(detected.Text, Sample);
    EXPECT_EQ(Load(path, teUTF7).Text, Sample);
}

TEST(TextFileEncoding, UnencodableCharactersAreReportedNotSilentlyReplaced)
{
    const QString path = NewPath();
    WriteBytes(path, "old content");
    QString unencodable;
    // Code page 1252 holds none of the Japanese characters: nothing is written, the old file stays.
    EXPECT_FALSE(SaveTextFile(path, Sample, teASCII, &unencodable));
    EXPECT_EQ(unencodable, QStringLiteral("漢字かなｶﾀﾅ①㈱髙"));
    EXPECT_EQ(ReadBytes(path), QByteArray("old content"));

    // Once the user agrees, each becomes "?".
    EXPECT_TRUE(SaveTextFile(path, Sample, teASCII, &unencodable, true));
    EXPECT_EQ(ReadBytes(path), QByteArray("?? ?? ???? ? ? ? \\ ~ ABC\r\n"));

    const struct {
        TTextEncoding encoding;
        QString text;
        QString unencodable;
    } cases[] = {
        {teShiftJIS, S(u"a〜😀¥b〜"), S(u"〜😀¥")},
        {teAutoDetect, S(u"€"), S(u"€")},
        {teEUC, S(u"\uE000髙\uF8F0"), S(u"\uE000\uF8F0")},
        {teJIS, S(u"\u0080ｶﾞ😀"), S(u"\u0080😀")},
        {teUTF8, S(u"a\xD800" u"b"), S(u"\xD800")},
        {teUTF16, S(u"a\xD800😀"), QString()},
        {teUTF7, S(u"a\xD800😀"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(EncodingName(c.encoding).toStdString());
        const QString target = NewPath();
        EXPECT_EQ(SaveTextFile(target, c.text, c.encoding, &unencodable), c.unencodable.isEmpty());
        EXPECT_EQ(unencodable, c.unencodable);
        EXPECT_EQ(QFile::exists(target), c.unencodable.isEmpty());
    }
}

TEST(TextFileEncoding, Cp932StrayBytesSurviveLoadAndSave)
{
    const QByteArray data = Hex("41 80 42 a0 43 fd 44 fe ff 0d 0a");
    const QString path = NewPath();
    WriteBytes(path, data);
    for (TTextEncoding encoding : {teAutoDetect, teShiftJIS}) {
        const TLoaded loaded = Load(path, encoding);
        EXPECT_EQ(loaded.Encoding, teShiftJIS);
        EXPECT_EQ(loaded.Text, S(u"A\u0080B\uF8F0C\uF8F1D\uF8F2\uF8F3\r\n"));
        const QString copy = NewPath();
        ASSERT_TRUE(SaveTextFile(copy, loaded.Text, loaded.Encoding));
        EXPECT_EQ(ReadBytes(copy), data);
    }
}

TEST(TextFileEncoding, ByteOrderMarksAndUtf16Sniffing)
{
    const struct {
        const char* bytes;
        TTextEncoding encoding; // in
        QString text;
        TTextEncoding result;
    } cases[] = {
        {"", teAutoDetect, QString(), teShiftJIS},
        {"", teUTF16, QString(), teUTF16},
        {"", teUTF16BE, QString(), teUTF16BE},
        {"41 00 42 00", teAutoDetect, S(u"AB"), teUTF16},
        {"00 41", teAutoDetect, S(u"\u4100"), teUTF16}, // big endian without a mark reads as little
        {"fe ff 00 41", teAutoDetect, S(u"A"), teUTF16BE},
        {"ff fe 41 00", teAutoDetect, S(u"A"), teUTF16},
        {"ff ff 41 00", teAutoDetect, S(u"\uFFFFA"), teUTF16},
        {"fe fe 41 00", teAutoDetect, S(u"\uFEFEA"), teUTF16},
        {"ff fe 41 00 42", teAutoDetect, S(u"A\uFFFD"), teUTF16}, // a final odd byte shows
        {"ef bb bf", teAutoDetect, QString(), teUTF8BOM},
        {"ef bb bf e6 97 a5", teAutoDetect, S(u"日"), teUTF8BOM},
        {"ef bb 41", teAutoDetect, S(u"\uFFFDA"), teShiftJIS}, // no mark: detection decides
        {"ff fe 41 00", teUTF16, S(u"A"), teUTF16},
        {"41 00", teUTF16, S(u"A"), teUTF16},
        {"fe ff 00 41", teUTF16BE, S(u"A"), teUTF16BE},
        {"ef bb bf 41", teUTF8, S(u"A"), teUTF8},
        {"ef bb bf 41", teUTF8BOM, S(u"A"), teUTF8BOM},
        {"41", teUTF8BOM, S(u"A"), teUTF8BOM},
        {"ef bb be 41", teUTF8, S(u"\uFEFEA"), teUTF8},       // not a mark: the character stays
        // The file's mark, then the text's own U+FEFF: only the mark goes.
        {"ef bb bf ef bb bf 41", teAutoDetect, S(u"\uFEFFA"), teUTF8BOM},
        {"ef bb bf ef bb bf 41", teUTF8BOM, S(u"\uFEFFA"), teUTF8BOM},
        {"ef bb bf ef bb bf 41", teUTF8, S(u"\uFEFFA"), teUTF8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const TLoaded loaded = Decode(Hex(c.bytes), c.encoding);
        EXPECT_EQ(loaded.Text, c.text);
        EXPECT_EQ(loaded.Encoding, c.result);
    }
    // Saving the text A.
    const struct {
        TTextEncoding encoding;
        const char* bytes;
    } saves[] = {{teUTF16, "ff fe 41 00"}, {teUTF16BE, "fe ff 00 41"}, {teUTF8BOM, "ef bb bf 41"},
                 {teUTF8, "41"}, {teAutoDetect, "41"}, {static_cast<TTextEncoding>(12), "41"}};
    for (const auto& s : saves) {
        const QString path = NewPath();
        ASSERT_TRUE(SaveTextFile(path, QStringLiteral("A"), s.encoding));
        EXPECT_EQ(ReadBytes(path), Hex(s.bytes)) << s.bytes;
    }
}

TEST(TextFileEncoding, NulRules)
{
    const struct {
        const char* bytes;
        TTextEncoding encoding;
        bool replaceNul;
        QString text;
        TTextEncoding result;
    } cases[] = {
        {"00", teAutoDetect, true, S(u" "), teShiftJIS},
        {"00", teAutoDetect, false, QString(), teShiftJIS},
        {"82 a0 41 00 42", teAutoDetect, false, QString(), teShiftJIS},
        {"82 a0 41 00 42", teAutoDetect, true, S(u"あA B"), teShiftJIS},
        {"41 00 00 00 42 00", teAutoDetect, true, S(u"A B"), teUTF16},     // UTF-16: NUL characters
        {"41 00 00 00 42 00", teAutoDetect, false, QString(), teUTF16},
        {"41 00 42", teShiftJIS, true, S(u"A B"), teShiftJIS},
        {"41 00 42", teShiftJIS, false, QString(), teShiftJIS},
        {"41 00 e9", teASCII, false, S(u"A é"), teASCII},                  // 1252 turns NUL bytes into spaces first
        {"ef bb bf 41 00", teAutoDetect, false, QString(), teUTF8BOM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const TLoaded loaded = Decode(Hex(c.bytes), c.encoding, c.replaceNul);
        EXPECT_EQ(loaded.Text, c.text);
        EXPECT_EQ(loaded.Encoding, c.result);
    }
}

TEST(TextFileEncoding, UndecodableDataStaysVisibleInsteadOfEmptyingTheText)
{
    const struct {
        const char* bytes;
        TTextEncoding encoding;
        QString text;
    } cases[] = {
        {"41 c3 28 42", teUTF8, S(u"A\uFFFD(B")},
        {"41 42 e6", teUTF8, S(u"AB\uFFFD")},            // a file cut inside its last character
        {"ef bb bf 41 e6", teUTF8BOM, S(u"A\uFFFD")},
        {"41 85 40 42", teShiftJIS, S(u"A\uFFFDB")},
        {"41 a9 a1 42", teEUC, S(u"A\uFFFDB")},
        {"41 e9 42", teUTF7, S(u"A\uFFFDB")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const QString path = NewPath();
        WriteBytes(path, Hex(c.bytes));
        const TLoaded loaded = Load(path, c.encoding);
        EXPECT_EQ(loaded.Text, c.text);
        EXPECT_FALSE(loaded.Failed);
    }
}

TEST(TextFileEncoding, AnUnchangedSaveOfUnreadableBytesAsksInEveryEncoding)
{
    // Bytes a load could not read show as U+FFFD (a JIS escape it does not know, as ESC): saving
    // the text unchanged would rewrite them, so every encoding reports them before writing.
    const struct {
        const char* bytes;
        TTextEncoding encoding;
        QString unencodable;
    } cases[] = {
        {"41 c3 28 42", teUTF8, S(u"�")},
        {"ef bb bf 41 ff", teUTF8BOM, S(u"�")},
        {"ff fe 41 00 42", teUTF16, S(u"�")},
        {"fe ff 00 41 42", teUTF16BE, S(u"�")},
        {"41 1b 24 41 42", teJIS, S(u"")},
        {"1b 24 42 74 7e 1b 28 42", teJIS, S(u"�")},
        {"41 85 40 42", teShiftJIS, S(u"�")},
        {"41 a9 a1 42", teEUC, S(u"�")},
        {"41 e9 42", teUTF7, S(u"�")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const QString path = NewPath();
        WriteBytes(path, Hex(c.bytes));
        const TLoaded loaded = Load(path, c.encoding);
        ASSERT_FALSE(loaded.Failed);
        QString unencodable;
        EXPECT_FALSE(SaveTextFile(path, loaded.Text, c.encoding, &unencodable));
        EXPECT_EQ(unencodable, c.unencodable);
        EXPECT_EQ(ReadBytes(path), Hex(c.bytes));
    }
}

TEST(TextFileEncoding, JisReportsTheControlsThatSwitchCharacterSets)
{
    // Written as they are, ESC $ B would turn the "0!" after it into 亜 on the next load.
    QString unencodable;
    const QString path = NewPath();
    EXPECT_FALSE(SaveTextFile(path, S(u"a$B0!b"), teJIS, &unencodable));
    EXPECT_EQ(unencodable, S(u""));
    ASSERT_TRUE(SaveTextFile(path, S(u"a$B0!b"), teJIS, nullptr, true));
    EXPECT_EQ(ReadBytes(path), QByteArray("a?$B0!b"));
    EXPECT_EQ(Load(path, teJIS).Text, S(u"a?$B0!b"));
}

TEST(TextFileEncoding, FifosAndFoldersAreRefusedAtOnce)
{
    TestFifo fifo;
    for (const QString& path : {fifo.Path(), TestEnv::NewTempDir()}) {
        const TLoaded loaded = Load(path, teAutoDetect);
        EXPECT_TRUE(loaded.Failed) << path.toStdString();
        EXPECT_EQ(loaded.Text, QString());
        bool failed = false;
        EXPECT_EQ(ReadFileBytes(path, failed), QByteArray());
        EXPECT_TRUE(failed);
    }
    EXPECT_FALSE(fifo.ReaderWasStuck());
}

TEST(TextFileEncoding, Utf7DetectionNeedsAWellFormedRun)
{
    const struct {
        const char* text;
        TTextEncoding detected;
        QString loaded;
    } cases[] = {
        {"SELECT price+tax-discount FROM items", teShiftJIS, S(u"SELECT price+tax-discount FROM items")},
        {"SELECT 1+-1", teShiftJIS, S(u"SELECT 1+-1")},
        {"a+AGEAYgBj-b", teUTF7, S(u"aabcb")},
    };
    for (const auto& c : cases) {
        const TLoaded loaded = Decode(c.text, teAutoDetect);
        EXPECT_EQ(loaded.Encoding, c.detected) << c.text;
        EXPECT_EQ(loaded.Text, c.loaded) << c.text;
    }
}

TEST(TextFileEncoding, FilesThatCannotBeOpenedOrWritten)
{
    // Missing file: failed, empty text, encoding unchanged.
    const TLoaded missing = Load(NewPath("missing.sql"), teAutoDetect);
    EXPECT_TRUE(missing.Failed);
    EXPECT_EQ(missing.Text, QString());
    EXPECT_EQ(missing.Encoding, teAutoDetect);

    // A file another program holds open for writing is still read.
    const QString path = NewPath();
    QFile writer(path);
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
    writer.write("SELECT 1");
    writer.flush();
    EXPECT_EQ(Load(path, teAutoDetect).Text, QStringLiteral("SELECT 1"));

    // Saving where no file can be made reports failure.
    EXPECT_FALSE(SaveTextFile(TestEnv::NewTempDir() + "/no/such/folder/q.sql", QStringLiteral("A"), teUTF8));
    EXPECT_FALSE(SaveTextFile(TestEnv::NewTempDir(), QStringLiteral("A"), teUTF8)); // a folder

    // Saving replaces the content and keeps the file's permissions.
    const QString existing = NewPath();
    WriteBytes(existing, "old old old");
    ASSERT_TRUE(QFile::setPermissions(existing, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(SaveTextFile(existing, QStringLiteral("new"), teShiftJIS));
    EXPECT_EQ(ReadBytes(existing), QByteArray("new"));
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                        | QFileDevice::WriteOther;
    EXPECT_EQ(QFile::permissions(existing) & others, QFileDevice::Permissions());
    EXPECT_TRUE(QFile::permissions(existing) & QFileDevice::WriteOwner);
}

TEST(TextFileEncoding, DecodeTextSeesTheCodePageBytesOfAMemoValue)
{
    // A memo value's bytes, read as code page 932; they are UTF-8 in truth.
    const QString asRead = DecodeCp932(Hex("e6 97 a5 e6 9c ac"));
    TTextEncoding encoding = teAutoDetect;
    QString text = QStringLiteral("<untouched>");
    DecodeText(asRead, encoding, false, text, false);
    EXPECT_EQ(text, S(u"日本"));
    EXPECT_EQ(encoding, teUTF8);

    encoding = teAutoDetect;
    DecodeText(asRead, encoding, false, text, true); // failed on entry: nothing decoded
    EXPECT_EQ(text, QString());
    EXPECT_EQ(encoding, teAutoDetect);
}

TEST(TextFileEncoding, DisplayNames)
{
    const char16_t* names[] = {u"自動判別", u"日本語 Shift-JIS", u"日本語 JIS", u"日本語 EUC", u"Unicode UTF-16",
                               u"Unicode UTF-16(BE)", u"Unicode UTF-8", u"Unicode UTF-8(BOM)", u"Unicode UTF-7",
                               u"欧文 ASCII"};
    for (int value = 0; value < TextEncodingCount; ++value) {
        EXPECT_EQ(EncodingName(static_cast<TTextEncoding>(value)), S(names[value]));
        EXPECT_EQ(IndexOfEncodingName(S(names[value])), value);
    }
    EXPECT_EQ(IndexOfEncodingName(QStringLiteral("unicode utf-8")), teUTF8);
    EXPECT_EQ(IndexOfEncodingName(QStringLiteral("UTF-8")), teAutoDetect);
    EXPECT_EQ(IndexOfEncodingName(QStringLiteral("Unicode UTF-7")), teUTF7);
    EXPECT_EQ(IndexOfEncodingName(QStringLiteral("日本語 shift-jis")), teShiftJIS);
    EXPECT_EQ(IndexOfEncodingName(QStringLiteral("ＵＮＩＣＯＤＥ UTF-8")), teAutoDetect); // only ASCII letters fold
}

TEST(TextFileEncoding, DoubleByteDecodersAgreeWhereverACharacterFallsInTheAsciiBlocks)
{
    // The decoders copy ASCII sixteen bytes at a time: each piece is tried after every length of
    // ASCII run, so it lands on each place of a block, and once as the very end of the data.
    const struct {
        const char* bytes;
        TTextEncoding encoding;
        QString text;
    } cases[] = {
        {"82 a0", teShiftJIS, S(u"あ")},
        {"82 a0 83 41", teShiftJIS, S(u"あア")},
        {"b1", teShiftJIS, S(u"ｱ")},
        {"82", teShiftJIS, S(u"\uFFFD")},          // a lead byte without its trail byte
        {"82 20", teShiftJIS, S(u"\uFFFD ")},      // a lead byte before a byte no trail can be
        {"85 40", teShiftJIS, S(u"\uFFFD")},       // a code the page leaves empty
        {"80 a0 fd", teShiftJIS, S(u"\u0080\uF8F0\uF8F1")},
        {"00", teShiftJIS, S(u" ")},
        {"a4 a2", teEUC, S(u"あ")},
        {"8e b1", teEUC, S(u"ｱ")},
        {"8f b0 a1", teEUC, S(u"丂")},
        {"a4", teEUC, S(u"\u00A4")},               // a lone lead byte keeps its number
        {"8e 41", teEUC, S(u"\uFFFDA")},
        {"8f b0", teEUC, S(u"\uFFFD\u00B0")},
        {"a9 a1", teEUC, S(u"\uFFFD")},
    };
    const QByteArray tail = "\r\nSELECT 1 FROM t;\r\n"; // no trail byte: a lone lead stays lone
    for (const auto& c : cases) {
        for (int run = 0; run <= 34; ++run) {
            SCOPED_TRACE(std::string(c.bytes) + " after " + std::to_string(run));
            const QByteArray ascii(run, 'a');
            const QString asciiText(run, QLatin1Char('a'));
            EXPECT_EQ(Decode(ascii + Hex(c.bytes) + tail, c.encoding).Text, asciiText + c.text + tail);
            EXPECT_EQ(Decode(ascii + Hex(c.bytes), c.encoding).Text, asciiText + c.text);
        }
    }
}

TEST(TextFileEncoding, LargeDataIsDetectedFromEveryByteNotItsStart)
{
    // Large data is decoded in the encoding its start suggests while the detector reads on; the
    // answer is still the detector's over the whole data.
    const qsizetype large = 1100 * 1024;
    const QByteArray ascii(70 * 1024, 'a');
    const QByteArray eucKana = Hex("a4 a2").repeated(large / 2); // あ in EUC-JP, ､｢ in Shift_JIS
    const QString asciiText(ascii.size(), QLatin1Char('a'));
    const struct {
        const char* name;
        QByteArray bytes;
        TTextEncoding encoding;
        QString text;
    } cases[] = {
        {"ASCII, then EUC-JP", ascii + eucKana, teEUC, asciiText + S(u"あ").repeated(large / 2)},
        {"EUC-JP, then a Shift_JIS character", eucKana + Hex("82 a0"), teShiftJIS,
         S(u"､｢").repeated(large / 2) + S(u"あ")},
        {"ASCII, then a UTF-8 character", ascii.repeated(16) + Hex("e6 97 a5"), teUTF8,
         asciiText.repeated(16) + S(u"日")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TLoaded loaded = Decode(c.bytes, teAutoDetect);
        EXPECT_EQ(loaded.Encoding, c.encoding);
        EXPECT_TRUE(loaded.Text == c.text);
    }
}

TEST(TextFileEncoding, NulRulesHoldForLargeData)
{
    // A NUL far beyond the start the decoding guesses from.
    const QByteArray sjis = EncodeCp932(Sample).repeated(40'000);
    const QByteArray bytes = sjis + QByteArray(1, '\0') + "A";
    const TLoaded replaced = Decode(bytes, teAutoDetect, true);
    EXPECT_EQ(replaced.Encoding, teShiftJIS);
    EXPECT_TRUE(replaced.Text == Sample.repeated(40'000) + S(u" A"));
    const TLoaded emptied = Decode(bytes, teAutoDetect, false);
    EXPECT_EQ(emptied.Encoding, teShiftJIS);
    EXPECT_EQ(emptied.Text, QString());
}

TEST(TextFileEncoding, LargeFilesLoadAsTheirBytesDecode)
{
    // Large files are read through a mapping of their pages rather than a copy; what loads is the
    // same. The last byte is a lead byte without its trail byte.
    const struct {
        TTextEncoding encoding;
        QString text;
    } cases[] = {
        {teShiftJIS, Sample.repeated(50'000) + S(u"\uFFFD")},
        {teEUC, S(u"漢字 かな ｶﾀｶﾅ SELECT\r\n").repeated(50'000) + S(u"\u00A4")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(EncodingName(c.encoding).toStdString());
        const QString path = NewPath();
        ASSERT_TRUE(SaveTextFile(path, c.text.chopped(1), c.encoding));
        const QByteArray bytes = ReadBytes(path) + (c.encoding == teShiftJIS ? Hex("82") : Hex("a4"));
        ASSERT_GT(bytes.size(), 1 << 20);
        WriteBytes(path, bytes);
        const TLoaded loaded = Load(path, teAutoDetect);
        EXPECT_FALSE(loaded.Failed);
        EXPECT_EQ(loaded.Encoding, c.encoding);
        EXPECT_TRUE(loaded.Text == c.text);
    }
}
