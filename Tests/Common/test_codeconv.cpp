#include "Common/codeconv.h"

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <cctype>
#include <cstring>
#include <iterator>
#include <QString>
#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

int Detect(const QByteArray& data) { return DetectJapaneseCode(data, data.size()); }

QString EucToText(const QByteArray& data)
{
    QString text;
    EucJpToWide(data, text);
    return text;
}

QString JisToText(const QByteArray& data)
{
    QString text;
    JisToWide(data, text);
    return text;
}

QByteArray TextToEuc(QStringView text, int* unmappable = nullptr)
{
    QByteArray data;
    WideToEucJp(text.toString(), data, unmappable);
    return data;
}

QByteArray TextToJis(QStringView text, int* unmappable = nullptr)
{
    QByteArray data;
    WideToJis(text.toString(), data, unmappable);
    return data;
}


// The detector exactly as the algorithm reads, position by position (1-based), with the
// well-formed-run rule for UTF-7. The real one skips ahead and runs its validators in blocks;
// both must always agree.
int ReferenceDetect(const QByteArray& data)
{
    const qsizetype n = data.size();
    auto at = [&](qsizetype i) { return static_cast<unsigned char>(data[i - 1]); };
    auto isBase64 = [](unsigned char c) { return isalnum(c) || c == '+' || c == '/'; };
    auto base64 = [](unsigned char c) -> quint32 {
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        return static_cast<quint32>(strchr(alphabet, c) - alphabet);
    };
    auto isDirect = [](unsigned char c) { return isalnum(c) || (c && strchr("\t\n\r '(),-./:?", c)); };
    auto wellFormed = [&](qsizetype from, qsizetype count) {
        if (count * 6 < 16 || (count * 6) % 16 >= 6)
            return false;
        QList<char16_t> units;
        quint64 bits = 0;
        int bitCount = 0;
        for (qsizetype k = 0; k < count; ++k) {
            bits = (bits << 6) | base64(at(from + k));
            bitCount += 6;
            if (bitCount >= 16) {
                bitCount -= 16;
                units.append(static_cast<char16_t>(bits >> bitCount));
            }
        }
        if (bits & ((1u << bitCount) - 1))
            return false;
        for (qsizetype k = 0; k < units.size(); ++k) {
            if (QChar::isHighSurrogate(units[k])) {
                if (k + 1 >= units.size() || !QChar::isLowSurrogate(units[k + 1]))
                    return false;
                ++k;
            } else if (QChar::isLowSurrogate(units[k])) {
                return false;
            }
        }
        return true;
    };
    auto between = [&](qsizetype i, int low, int high) { return i <= n && at(i) >= low && at(i) <= high; };
    int result = 0;
    qsizetype p7 = 1, p8 = 1, ps = 1, pe = 1, l7 = 0, l8 = 0, ls = 0, le = 0;
    int alive = 3;
    for (qsizetype i = 1; i <= n; ++i) {
        if (result == 0) {
            const unsigned char b = at(i);
            if (b >= 0x80) {
                result = 6;
            } else if (b == 0x1B) {
                if (i + 2 <= n
                    && ((at(i + 1) == 0x24 && (at(i + 2) == 0x28 || at(i + 2) == 0x40 || at(i + 2) == 0x42))
                        || (at(i + 1) == 0x28 && (at(i + 2) == 0x42 || at(i + 2) == 0x49 || at(i + 2) == 0x4A))))
                    return 3;
            } else if (p7 > 0 && p7 <= i) {
                const unsigned char c = at(p7);
                if (c == '+') {
                    qsizetype j = p7 + 1;
                    while (j <= n && isBase64(at(j)))
                        ++j;
                    const qsizetype count = j - p7 - 1;
                    if (j > n) {
                        p7 = n + 1;
                    } else if (at(j) == '-' && count == 0) {
                        p7 = j + 1;
                    } else if (at(j) == '-' && wellFormed(p7 + 1, count)) {
                        if (l7 > 0)
                            return 4;
                        p7 = j + 1;
                        l7 += p7 - i;
                    } else {
                        p7 = 0;
                    }
                } else if (isDirect(c)) {
                    ++p7;
                } else {
                    p7 = 0;
                }
            }
        }
        if (p8 > 0 && p8 == i) {
            const unsigned char b = at(i);
            qsizetype len = 0;
            if (b < 0x80) len = 1;
            else if (b >= 0xC2 && b <= 0xDF && between(i + 1, 0x80, 0xBF)) len = 2;
            else if (b == 0xE0 && between(i + 1, 0xA0, 0xBF) && between(i + 2, 0x80, 0xBF)) len = 3;
            else if (b >= 0xE1 && b <= 0xEF && between(i + 1, 0x80, 0xBF) && between(i + 2, 0x80, 0xBF)) len = 3;
            else if (b == 0xF0 && between(i + 1, 0x90, 0xBF) && between(i + 2, 0x80, 0xBF) && between(i + 3, 0x80, 0xBF)) len = 4;
            else if (b >= 0xF1 && b <= 0xF3 && between(i + 1, 0x80, 0xBF) && between(i + 2, 0x80, 0xBF) && between(i + 3, 0x80, 0xBF)) len = 4;
            else if (b == 0xF4 && between(i + 1, 0x80, 0x8F) && between(i + 2, 0x80, 0xBF) && between(i + 3, 0x80, 0xBF)) len = 4;
            if (len) { p8 += len; if (len > 1) l8 += len; } else { p8 = 0; --alive; }
        }
        if (ps > 0 && ps == i) {
            const unsigned char b = at(i);
            qsizetype len = 0;
            if (b <= 0x80 || (b >= 0xA0 && b <= 0xDF)) len = 1;
            else if (((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && (between(i + 1, 0x40, 0x7E) || between(i + 1, 0x80, 0xFC))) len = 2;
            if (len) { ps += len; if (len > 1) ls += len; } else { ps = 0; --alive; }
        }
        if (pe > 0 && pe == i) {
            const unsigned char b = at(i);
            qsizetype len = 0;
            if (b < 0x80) len = 1;
            else if (b == 0x8E && between(i + 1, 0xA1, 0xDF)) len = 2;
            else if (b == 0x8F && between(i + 1, 0xA1, 0xFE) && between(i + 2, 0xA1, 0xFE)) len = 3;
            else if (b >= 0xA1 && between(i + 1, 0xA1, 0xFE)) len = 2;
            if (len) { pe += len; if (len > 1) le += len; } else { pe = 0; --alive; }
        }
        if (result != 0 && alive <= 1) {
            if (p8 > 0) return 5;
            if (ps > 0) return 1;
            if (pe > 0) return 2;
            int r = result;
            if (l7 > 0) r = 4;
            if (l8 > l7) r = 5;
            if (ls > l7 && ls > l8) r = 1;
            return le > l7 && le > l8 && le > ls ? 2 : r;
        }
    }
    if (result == 0 && p7 > 0 && l7 > 0)
        return 4;
    int r = result;
    if (p8 > 0 && l8 > 0) r = 5;
    if (ps > 0 && ls > l8) r = 1;
    if (pe > 0 && le > l8 && le > ls) r = 2;
    return r;
}

} // namespace

TEST(DetectJapaneseCode, DecidesTheEncodingOfTypicalInput)
{
    const struct {
        QByteArray data;
        int expected;
    } cases[] = {
        {"SELECT * FROM t;\r\n", jcAscii},
        {"", jcAscii},
        // An ISO-2022-JP escape before the first 8-bit byte wins, even with 8-bit bytes later.
        {Hex("41 1b 24 42 24 22 1b 28 42"), jcJis},
        {Hex("41 1b 24 42 24 22 1b 28 42 82 a0"), jcJis},
        {Hex("1b 28 49 31"), jcJis},
        {Hex("82 a0 1b 24 42"), jcShiftJIS}, // the escape comes after an 8-bit byte
        {"a+AGEAYgBj-b", jcUtf7},
        {"a+AGEAYgBj-b\r\n", jcUtf7},
        {"x+y ", jcAscii},
        {Hex("e6 97 a5 e6 9c ac"), jcUtf8},    // 日本 in UTF-8
        {Hex("82 a0"), jcShiftJIS},            // あ in Shift_JIS
        {Hex("93 fa 96 7b 8c ea"), jcShiftJIS}, // 日本語
        {Hex("c6 fc cb dc b8 ec"), jcEucJp},    // 日本語 in EUC-JP
        {Hex("8e b1 8e b2"), jcShiftJIS},       // both accept it: a tie goes to Shift_JIS
        {Hex("ff ff"), jcUndecided},            // no validator accepts it
    };
    for (const auto& c : cases)
        EXPECT_EQ(Detect(c.data), c.expected) << c.data.toHex(' ').constData();
}

TEST(DetectJapaneseCode, SevenBitTextIsUtf7OnlyWithAWellFormedEncodedRun)
{
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"SELECT price+tax-discount FROM items", jcAscii}, // leftover bits not zero
        {"SELECT 1+-1", jcAscii},                          // "+-" is a plain plus
        {"a+-b+AGEAYgBj-", jcUtf7},
        {"a+AGEAYgBj-b", jcUtf7},
        {"x+AAA-y", jcUtf7},               // one whole unit and two zero bits
        {"+2D3cAA-", jcUtf7},              // U+D83D U+DC00: a whole surrogate pair
        {"+2D0-", jcAscii},                // a high surrogate alone
        {"+AGE-x*y", jcAscii},             // "*" is not directly encodable: not UTF-7 after all
        {"+AGE-", jcUtf7},
        {"+AGE", jcAscii},                 // a run cut off by the end proves nothing
        {"+AGE-\x1b", jcUtf7},             // a final ESC does not rule UTF-7 out
    };
    for (const auto& c : cases)
        EXPECT_EQ(Detect(c.text), c.expected) << c.text;
}

TEST(DetectJapaneseCode, ExaminesOnlyMaxLenBytes)
{
    const QByteArray data = Hex("82 a0 82 a2 e6 97 a5");
    EXPECT_EQ(DetectJapaneseCode(data, 0), jcAscii);
    EXPECT_EQ(DetectJapaneseCode(data, 4), jcShiftJIS);
    // A sequence cut by the limit is rejected: E6 97 A5 needs all three bytes.
    EXPECT_EQ(DetectJapaneseCode(Hex("e6 97 a5"), 2), jcShiftJIS);
}

TEST(EucJp, DecodesTheThreePlanesAndKeepsDamageVisible)
{
    EXPECT_EQ(EucToText(Hex("a4 a2")), u"あ");
    EXPECT_EQ(EucToText(Hex("8e b1")), u"\uFF71");
    EXPECT_EQ(EucToText(Hex("41 a4")), u"A\u00A4");        // a lone lead byte keeps its number
    EXPECT_EQ(EucToText(Hex("ad a1 ad ea fc e2")), u"①㈱髙"); // NEC row 13 and NEC-selected IBM row
    EXPECT_EQ(EucToText(Hex("8f b0 a1")), u"丂");            // JIS X 0212
    EXPECT_EQ(EucToText(Hex("8f a2 b7 8f a2 c3")), u"\uFF5E\uFFE4");
    // Empty cells and broken prefixes become U+FFFD instead of vanishing.
    EXPECT_EQ(EucToText(Hex("a9 a1 41")), u"\uFFFDA");
    EXPECT_EQ(EucToText(Hex("8f a2 a1 41")), u"\uFFFDA");
    EXPECT_EQ(EucToText(Hex("8e 41")), u"\uFFFDA");
}

TEST(EucJp, EncodesAndCountsWhatItCannotHold)
{
    EXPECT_EQ(TextToEuc(u"あ"), Hex("a4 a2"));
    EXPECT_EQ(TextToEuc(u"\uFF71"), Hex("8e b1"));
    EXPECT_EQ(TextToEuc(u"丂\r\n"), Hex("8f b0 a1 0d 0a"));
    EXPECT_EQ(TextToEuc(u"髙ⅰ"), Hex("fc e2 fc f1"));   // the first cell wins: NEC-selected rows
    EXPECT_EQ(TextToEuc(QString(QChar(0))), Hex("00"));
    int unmappable = -1;
    // The user-defined area, code page 932's private single bytes and characters JIS lacks.
    EXPECT_EQ(TextToEuc(u"A\uE000\uF8F1\u0080😀B", &unmappable), "A????B");
    EXPECT_EQ(unmappable, 4);
}

TEST(EucJp, EveryCharacterOfTheJisRowsComesBack)
{
    // Every two-byte code of rows 1 to 94 that decodes to a character encodes to a code that
    // decodes to the same character.
    for (int first = 0xA1; first <= 0xFE; ++first) {
        for (int second = 0xA1; second <= 0xFE; ++second) {
            QByteArray code;
            code += static_cast<char>(first);
            code += static_cast<char>(second);
            const QString text = EucToText(code);
            if (text == u"\uFFFD")
                continue;
            int unmappable = 0;
            EXPECT_EQ(EucToText(TextToEuc(text, &unmappable)), text) << code.toHex().constData();
            EXPECT_EQ(unmappable, 0);
        }
    }
}

TEST(Jis, DecodesModesEscapesAndShiftOut)
{
    EXPECT_EQ(JisToText(Hex("1b 24 42 24 22")), u"あ");
    EXPECT_EQ(JisToText(Hex("0e 31 0f")), u"\uFF71");
    EXPECT_EQ(JisToText(Hex("61 1b 24 42 24 22 1b 28 42 62")), u"aあb");
    EXPECT_EQ(JisToText(Hex("1b 28 49 31 1b 28 4a 5c 7e")), u"\uFF71\\~");
    EXPECT_EQ(JisToText(Hex("1b 24 28 44 30 21")), u"丂");
    EXPECT_EQ(JisToText(Hex("1b 24 42 7f 21 1b 28 42")), u"\uE000"); // user-defined row 95
    EXPECT_EQ(JisToText(Hex("1b 24 42 29 21 1b 28 42")), u"\uFFFD"); // an empty cell
    EXPECT_EQ(JisToText(Hex("1b 41")), u"\u001BA");                  // an unknown escape stays
    EXPECT_EQ(JisToText(Hex("b1")), u"\uFF71");                       // 8-bit katakana in ASCII mode
}

TEST(Jis, EncodesRunsAndFullWidthKatakana)
{
    EXPECT_EQ(TextToJis(u"aあb"), Hex("61 1b 24 42 24 22 1b 28 42 62"));
    EXPECT_EQ(TextToJis(u"あ"), Hex("1b 24 42 24 22 1b 28 42"));
    EXPECT_EQ(TextToJis(u"\uFF76\uFF9E"), Hex("1b 24 42 25 2c 1b 28 42"));      // ｶﾞ -> ガ
    EXPECT_EQ(TextToJis(u"\uFF8A\uFF9F\uFF73\uFF9E"), Hex("1b 24 42 25 51 25 74 1b 28 42")); // ﾊﾟｳﾞ -> パヴ
    EXPECT_EQ(TextToJis(u"\uFF9E"), Hex("1b 24 42 21 2b 1b 28 42"));           // ﾞ alone -> ゛
    EXPECT_EQ(TextToJis(u"髙ⅰ"), Hex("1b 24 42 7c 62 7c 71 1b 28 42"));        // IBM codes leave as NEC rows
    EXPECT_EQ(TextToJis(u"\uE000"), Hex("1b 24 42 7f 21 1b 28 42"));
    int unmappable = -1;
    EXPECT_EQ(TextToJis(u"\u0080\uF8F0😀", &unmappable), "???");
    EXPECT_EQ(unmappable, 3);
}

TEST(DetectJapaneseCode, AgreesWithTheAlgorithmOnMixedInput)
{
    const QByteArray pieces[] = {
        "SELECT ", "a", " ", "\r\n", "+", "-", "*", "'", "+AGE-", "+2D3cAA-", "+2D0-", "+tax-", "+-", "+AAA-",
        "+ZeVnLIqe", "\x1b$B", "\x1b(B", "\x1b(I", "\x1b", "\x1b$", Hex("82 a0"), Hex("93 fa 96 7b"), Hex("8a bf"),
        Hex("a4 a2"), Hex("b4 c1"), Hex("8e b1"), Hex("8f b0 a1"), Hex("e6 97 a5"), Hex("e3 81 82"),
        Hex("f0 9f 98 80"), Hex("c3 a9"), Hex("80"), Hex("a0"), Hex("fd"), Hex("fe"), Hex("ff"), Hex("e0"),
        Hex("81"), Hex("8e"), Hex("8f"), Hex("ef bb bf"),
    };
    QRandomGenerator random(20261212);
    for (int round = 0; round < 40000; ++round) {
        QByteArray data;
        const int count = 1 + random.bounded(10);
        for (int k = 0; k < count; ++k)
            data += pieces[random.bounded(static_cast<int>(std::size(pieces)))];
        ASSERT_EQ(DetectJapaneseCode(data, data.size()), ReferenceDetect(data)) << data.toHex(' ').constData();
    }
    // Long text that several validators accept, then anything: the decision falls somewhere
    // across the blocks the validators run in.
    const QByteArray shared[] = {"SELECT ", "\r\n", Hex("b4 c1"), Hex("a4 a2"), Hex("8e b1"), Hex("e3 81 82")};
    for (int round = 0; round < 200; ++round) {
        QByteArray data;
        const int size = random.bounded(70000);
        while (data.size() < size)
            data += shared[random.bounded(static_cast<int>(std::size(shared)))];
        for (int k = random.bounded(3); k > 0; --k)
            data += pieces[random.bounded(static_cast<int>(std::size(pieces)))];
        ASSERT_EQ(DetectJapaneseCode(data, data.size()), ReferenceDetect(data)) << round;
    }
    // Files of several megabytes, where Shift_JIS is checked on a second thread: both survive,
    // or one falls late.
    QByteArray big;
    while (big.size() < 6 * 1024 * 1024)
        big += shared[random.bounded(5)]; // ASCII, EUC-JP kanji, kana and half-width kana
    for (const QByteArray& tail : {QByteArray(), Hex("fd fe"), Hex("81 41"), Hex("e3 81 82")}) {
        const QByteArray data = big + tail;
        ASSERT_EQ(DetectJapaneseCode(data, data.size()), ReferenceDetect(data)) << tail.toHex(' ').constData();
    }
}
