/*
 * Checks StrConv, which rewrites a string according to LCMAP flags for width, kana and case, and
 * AsciiUpper, which raises only ASCII letters. Each test passes a table of input, flags and
 * expected output to ExpectConversions. The tables cover characters that have a mapping,
 * characters that pass through unchanged, and flag pairs that cancel each other.
 */
#include "Common/StrCnv.h"

#include <gtest/gtest.h>

namespace {

struct Conversion {
    const char* text;
    quint32 flags;
    const char* expected;
};

// Input and expected text are both read as UTF-8. A failing case prints its input and its flags in
// hex.
void ExpectConversions(std::initializer_list<Conversion> cases)
{
    for (const auto& c : cases) {
        EXPECT_EQ(StrConv(QString::fromUtf8(c.text), c.flags), QString::fromUtf8(c.expected))
            << c.text << " flags 0x" << std::hex << c.flags;
    }
}

} // namespace

// A voiced or semi-voiced katakana becomes two half-width characters, the base and then the mark.
// Characters with no half-width form are left as they are.
TEST(StrConv, HalfWidthSplitsSoundMarks)
{
    ExpectConversions({
        {"ガギグゲゴ", LCMAP_HALFWIDTH, "ｶﾞｷﾞｸﾞｹﾞｺﾞ"},
        {"ダヂヅデド", LCMAP_HALFWIDTH, "ﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞ"},
        {"バパビピブプベペボポ", LCMAP_HALFWIDTH, "ﾊﾞﾊﾟﾋﾞﾋﾟﾌﾞﾌﾟﾍﾞﾍﾟﾎﾞﾎﾟ"},
        {"ヴ", LCMAP_HALFWIDTH, "ｳﾞ"},
        {"ー", LCMAP_HALFWIDTH, "ｰ"},
        {"、。「」・", LCMAP_HALFWIDTH, "､｡｢｣･"},
        {"゛゜ヲァッ", LCMAP_HALFWIDTH, "ﾞﾟｦｧｯ"},
        {"\u3000", LCMAP_HALFWIDTH, " "},
        {"ＳＥＬＥＣＴ　＊　ＦＲＯＭ　ｔ１；！～＼", LCMAP_HALFWIDTH, "SELECT * FROM t1;!~\\"},
        // No half-width forms: hiragana, kanji, other letters.
        {"がな漢字ßé", LCMAP_HALFWIDTH, "がな漢字ßé"},
    });
}

// A half-width base followed by a mark becomes one character when a composed form exists.
// Otherwise the mark stays as a spacing mark of its own, so ｱﾞ gives ア゛.
TEST(StrConv, FullWidthComposesSoundMarks)
{
    ExpectConversions({
        {"ｶﾞｷﾞｸﾞｹﾞｺﾞ", LCMAP_FULLWIDTH, "ガギグゲゴ"},
        {"ﾊﾞﾊﾟﾎﾟ", LCMAP_FULLWIDTH, "バパポ"},
        {"ｳﾞ", LCMAP_FULLWIDTH, "ヴ"},
        // Without a composed form the mark becomes a spacing mark of its own.
        {"ｱﾞｶﾟﾞﾟ", LCMAP_FULLWIDTH, "ア゛カ゜゛゜"},
        {"ｰ､｡｢｣･", LCMAP_FULLWIDTH, "ー、。「」・"},
        {"Select 1 AS \"x~\\\";", LCMAP_FULLWIDTH, "Ｓｅｌｅｃｔ　１　ＡＳ　＂ｘ～＼＂；"},
        {"漢字がß\t\n", LCMAP_FULLWIDTH, "漢字がß\t\n"},
    });
}

// Covers the 61 codes from U+FF61 to U+FF9D, each followed once by the voiced mark and once by the
// semi-voiced mark. That makes 244 characters. Converting to full width and back must give them
// back, and no code from FF61 to FF9F may remain in the full-width text.
TEST(StrConv, EveryHalfWidthKatakanaSurvivesTheRoundTrip)
{
    QString all;
    for (char16_t c = 0xFF61; c <= 0xFF9D; ++c) {
        all += QChar(c);
        all += u'ﾞ';
        all += QChar(c);
        all += u'ﾟ';
    }
    const QString full = StrConv(all, LCMAP_FULLWIDTH);
    EXPECT_EQ(StrConv(full, LCMAP_HALFWIDTH), all);
    for (const QChar c : full)
        EXPECT_FALSE(c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F) << full.toStdString();
}

TEST(StrConv, KanaMappings)
{
    ExpectConversions({
        {"カタカナ・ァヮヽヾー", LCMAP_HIRAGANA, "かたかな・ぁゎゝゞー"},
        // Their hiragana forms are outside the system code page.
        {"ヴヵヶ", LCMAP_HIRAGANA, "ヴヵヶ"},
        {"ｶﾀｶﾅ", LCMAP_HIRAGANA, "ｶﾀｶﾅ"},
        {"ひらがな・ぁゔゕゖゝゞ", LCMAP_KATAKANA, "ヒラガナ・ァヴヵヶヽヾ"},
        {"漢字abc", LCMAP_KATAKANA, "漢字abc"},
        // Combined with a width flag, as the locale mapping allows.
        {"がぱ", LCMAP_HALFWIDTH | LCMAP_KATAKANA, "ｶﾞﾊﾟ"},
        {"ｶﾞﾊﾟ", LCMAP_FULLWIDTH | LCMAP_HIRAGANA, "がぱ"},
    });
}

// ß has no one-character uppercase, so it stays. A capital sigma lowers to σ, never to the final
// form. A supplementary character is mapped as a whole surrogate pair.
TEST(StrConv, CaseIsMappedCharacterByCharacter)
{
    ExpectConversions({
        {"select ａｂｃ αβ ß é", LCMAP_UPPERCASE, "SELECT ＡＢＣ ΑΒ ß É"},
        {"SELECT ＡＢＣ ΑΣ É", LCMAP_LOWERCASE, "select ａｂｃ ασ é"},
        {"𐐨", LCMAP_UPPERCASE, "𐐀"},
        {"漢字かな123", LCMAP_UPPERCASE, "漢字かな123"},
        {"a", LCMAP_UPPERCASE | LCMAP_FULLWIDTH, "Ａ"},
    });
    // A lone surrogate is passed through.
    const QString lone = QString(QChar(0xD801)) + "a";
    EXPECT_EQ(StrConv(lone, LCMAP_UPPERCASE), QString(QChar(0xD801)) + "A");
}

// Opposite flags set together produce no mapping. 0x00000001 is not a mapping flag here, and empty
// input gives empty output.
TEST(StrConv, FlagsWithoutAMappingLeaveTheTextAlone)
{
    ExpectConversions({
        {"aｶ", 0, "aｶ"},
        {"aｶ", LCMAP_UPPERCASE | LCMAP_LOWERCASE, "aｶ"},
        {"aｶ", LCMAP_HALFWIDTH | LCMAP_FULLWIDTH, "aｶ"},
        {"aか", LCMAP_HIRAGANA | LCMAP_KATAKANA, "aか"},
        {"aｶ", 0x00000001, "aｶ"},
        {"", LCMAP_FULLWIDTH, ""},
    });
}

TEST(AsciiUpper, RaisesOnlyTheLettersAToZ)
{
    EXPECT_EQ(AsciiUpper(QStringLiteral("select_1 From")), QStringLiteral("SELECT_1 FROM"));
    // Letters outside ASCII keep their case, whatever the locale would do with them.
    EXPECT_EQ(AsciiUpper(QStringLiteral("ıßéａ")), QStringLiteral("ıßéａ"));
    // A null string comes back equal to a null string.
    EXPECT_EQ(AsciiUpper(QString()), QString());
}
