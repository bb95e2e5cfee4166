#include "Common/Cp1252Codec.h"
#include "Common/Cp932Codec.h"
#include "Common/Utf7Codec.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

namespace {

QString S(QStringView text) { return text.toString(); }

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

QByteArray Bytes(std::initializer_list<int> bytes)
{
    QByteArray data;
    for (int b : bytes)
        data += static_cast<char>(b);
    return data;
}

bool IsCp932Lead(int b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

} // namespace

TEST(Cp932, EveryByteSequenceWindowsAcceptsComesBack)
{
    // Single bytes, the ones the C library refuses included.
    for (int b = 0; b < 0x100; ++b) {
        if (IsCp932Lead(b))
            continue;
        const QByteArray data = Bytes({b});
        int unmappable = -1;
        EXPECT_EQ(EncodeCp932(DecodeCp932(data), &unmappable), data) << b;
        EXPECT_EQ(unmappable, 0);
    }
    // Every assigned double-byte code decodes to one character, and that character encodes to a
    // code that decodes to it again; where the code page has several codes for it, the one
    // Windows writes (checked below) is the one that comes back.
    int assigned = 0;
    int sameCode = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsCp932Lead(lead))
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F)
                continue;
            const QByteArray code = Bytes({lead, trail});
            const QString text = DecodeCp932(code);
            ASSERT_EQ(text.size(), 1);
            if (text == u"\uFFFD")
                continue;
            ++assigned;
            const QByteArray back = EncodeCp932(text);
            EXPECT_EQ(DecodeCp932(back), text) << code.toHex().constData();
            sameCode += back == code;
        }
    }
    EXPECT_EQ(assigned, 7724 + 1880); // JIS rows, NEC and IBM rows, user-defined area
    EXPECT_EQ(assigned - sameCode, 398); // codes sharing their character with the preferred one
}

TEST(Cp932, StrayBytesMapToWhatWindowsGivesThem)
{
    EXPECT_EQ(DecodeCp932(Hex("80 a0 fd fe ff")), u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3");
    EXPECT_EQ(EncodeCp932(S(u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3")), Hex("80 a0 fd fe ff"));
    EXPECT_EQ(DecodeCp932(Hex("5c 7e 81 5f 81 60")), u"\\~＼～");
}

TEST(Cp932, EncodesTheCodeWindowsWrites)
{
    const struct {
        const char16_t* text;
        const char* code;
    } cases[] = {
        {u"≒", "81 e0"}, // JIS X 0208 over NEC row 13
        {u"∵", "81 e6"},
        {u"￢", "81 ca"},
        {u"Ⅰ", "87 54"}, // NEC row 13 over IBM
        {u"ⅰ", "fa 40"}, // IBM over NEC's copy
        {u"髙", "fb fc"},
        {u"①㈱", "87 40 87 8a"},
        {u"\uE000\uE757", "f0 40 f9 fc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeCp932(S(c.text)), Hex(c.code)) << c.code;
}

TEST(Cp932, DamageAndUnmappableCharactersStayVisible)
{
    // A lead byte without a trail byte, an empty code, a lead byte at the end.
    EXPECT_EQ(DecodeCp932(Hex("81 20 41")), u"\uFFFD A");
    EXPECT_EQ(DecodeCp932(Hex("85 40 41")), u"\uFFFDA");
    EXPECT_EQ(DecodeCp932(Hex("41 82")), u"A\uFFFD");
    EXPECT_EQ(DecodeCp932(Hex("82 7f")), u"\uFFFD\u007F");
    // No look-alikes: the wave dash, the yen sign and an emoji are counted, one "?" each.
    int unmappable = -1;
    EXPECT_EQ(EncodeCp932(S(u"a\u301C\u00A5😀b"), &unmappable), "a???b");
    EXPECT_EQ(unmappable, 3);
    EXPECT_EQ(EncodeCp932(S(u"\xD800")), "?");
}

TEST(Cp1252, EveryByteComesBackAndOnlyItsCharactersAreWritten)
{
    for (int b = 0; b < 0x100; ++b) {
        const QByteArray data = Bytes({b});
        int unmappable = -1;
        EXPECT_EQ(EncodeCp1252(DecodeCp1252(data), &unmappable), data) << b;
        EXPECT_EQ(unmappable, 0);
    }
    EXPECT_EQ(DecodeCp1252(Hex("80 81 9f e9")), u"€\u0081Ÿé");
    int unmappable = -1;
    EXPECT_EQ(EncodeCp1252(S(u"Café € \u0080ā漢"), &unmappable), Hex("43 61 66 e9 20 80 20 3f 3f 3f"));
    EXPECT_EQ(unmappable, 3);
}

TEST(Utf7, EncodesAsWindowsDoes)
{
    const struct {
        const char16_t* text;
        const char* utf7;
    } cases[] = {
        {u"Hi Mom -☺-!", "Hi Mom -+Jjo--+ACE-"},
        {u"a+b", "a+-b"},
        {u"日本語", "+ZeVnLIqe-"},
        {u"A≢Α.", "A+ImIDkQ-."},
        {u"~\\", "+AH4AXA-"},
        {u"😀", "+2D3eAA-"},
        {u"", ""},
    };
    for (const auto& c : cases) {
        const QString text = S(c.text);
        EXPECT_EQ(EncodeUtf7(text), QByteArray(c.utf7)) << c.utf7;
        EXPECT_EQ(DecodeUtf7(c.utf7), text) << c.utf7;
    }
}

TEST(Utf7, DecodesLeniently)
{
    EXPECT_EQ(DecodeUtf7("a+ZeVnLIqe b"), u"a日本語 b");   // a run ended by a space
    EXPECT_EQ(DecodeUtf7("!#;"), u"!#;");                  // optional direct characters
    EXPECT_EQ(DecodeUtf7("+ZeV-"), u"日");                 // leftover bits dropped
    EXPECT_EQ(DecodeUtf7("a\xE9z"), u"a\uFFFDz");          // never part of UTF-7
    EXPECT_EQ(DecodeUtf7("+-+-"), u"++");
}
