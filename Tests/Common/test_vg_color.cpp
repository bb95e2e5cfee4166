/*
 * Checks TColor handling. The tests cover the text form written by ColorToString and read by
 * TryStringToColor, the text forms the reader accepts, the uniqueness of the standard colour
 * table, and the conversion to and from QColor, where system colours are taken from a palette.
 */
#include "Common/VgColor.h"

#include <QPalette>
#include <QSet>
#include <gtest/gtest.h>

TEST(VgColor, TextFormsOfColours)
{
    // A named colour prints as its name. Any other value prints as "$" and eight hex digits, so -1
    // gives "$FFFFFFFF".
    const struct {
        TColor color;
        const char* text;
    } cases[] = {
        {clBlack, "clBlack"},           {clNavy, "clNavy"},
        {clWhite, "clWhite"},           {clMoneyGreen, "clMoneyGreen"},
        {clWindowText, "clWindowText"}, {clWindow, "clWindow"},
        {clBtnFace, "clBtnFace"},       {clMenuBar, "clMenuBar"},
        {clNone, "clNone"},             {clDefault, "clDefault"},
        {static_cast<TColor>(0x00FF6633), "$00FF6633"},
        {static_cast<TColor>(0x000066FF), "$000066FF"},
        {static_cast<TColor>(0x01000000), "$01000000"},
        {static_cast<TColor>(-1), "$FFFFFFFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColorToString(c.color), c.text);
        TColor read = clBlack;
        // The assertion stops the case on a failed read, so the comparison below never sees a
        // value left over from an earlier case.
        ASSERT_TRUE(TryStringToColor(c.text, read)) << c.text;
        EXPECT_EQ(read, c.color) << c.text;
    }
}

// Names match in any case. Decimal, "$" hex and "0x" hex are all accepted, and surrounding spaces
// are trimmed. "$ff" reads as clRed, so the low byte holds red.
TEST(VgColor, ReadingAcceptsNamesInAnyCaseAndIntegerTexts)
{
    const struct {
        const char* text;
        bool ok;
        TColor color;
    } cases[] = {
        {"clwindowtext", true, clWindowText}, {"CLRED", true, clRed},
        {"255", true, clRed},                 {"-16777211", true, clWindow},
        {"$ff", true, clRed},                 {"0x00FF00", true, clLime},
        {" $000080 ", true, clMaroon},        {"$", false, clBlack},
        {"", false, clBlack},                 {"Red", false, clBlack},
        {"clRedd", false, clBlack},           {"$123456789", false, clBlack},
        {"12abc", false, clBlack},            {"$-1", false, clBlack},
    };
    for (const auto& c : cases) {
        TColor color = clBlack;
        EXPECT_EQ(TryStringToColor(c.text, color), c.ok) << c.text;
        // The colour is compared only when the read succeeds, because these cases set no rule for
        // its value after a failure.
        if (c.ok) {
            EXPECT_EQ(color, c.color) << c.text;
        }
    }
}

TEST(VgColor, StandardTableHoldsUniqueNamesAndValues)
{
    QSet<QString> names;
    QSet<int> values;
    for (const TColorIdent& ident : StandardColors()) {
        // Names are lowercased before they are counted, so two names that differ only in case
        // count as one and would break the count of 52.
        names.insert(QString(ident.name).toLower());
        values.insert(ident.value);
    }
    EXPECT_EQ(StandardColors().size(), 52u);
    EXPECT_EQ(names.size(), 52);
    EXPECT_EQ(values.size(), 52);
}

TEST(VgColor, WidgetColoursComeFromRgbOrThePalette)
{
    // The low byte is red, so 0x00FF6633 gives red 0x33, green 0x66 and blue 0xFF.
    EXPECT_EQ(ColorToQColor(static_cast<TColor>(0x00FF6633)), QColor(0x33, 0x66, 0xFF));
    EXPECT_EQ(ColorToQColor(clNavy), QColor(0, 0, 0x80));
    EXPECT_FALSE(ColorToQColor(clNone).isValid());
    EXPECT_FALSE(ColorToQColor(clDefault).isValid());

    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Text, QColor(1, 2, 3));
    palette.setColor(QPalette::Active, QPalette::Base, QColor(4, 5, 6));
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(7, 8, 9));
    palette.setColor(QPalette::Active, QPalette::Button, QColor(10, 11, 12));
    // System colours read the palette's Active group: clWindowText reads Text, clWindow reads
    // Base, clHighlight reads Highlight and clBtnFace reads Button.
    EXPECT_EQ(ColorToQColor(clWindowText, palette), QColor(1, 2, 3));
    EXPECT_EQ(ColorToQColor(clWindow, palette), QColor(4, 5, 6));
    EXPECT_EQ(ColorToQColor(clHighlight, palette), QColor(7, 8, 9));
    EXPECT_EQ(ColorToQColor(clBtnFace, palette), QColor(10, 11, 12));
    EXPECT_TRUE(IsSystemColor(clInfoBk));
    EXPECT_FALSE(IsSystemColor(clWhite));

    // QColorToColor packs the channels back in the same byte order.
    EXPECT_EQ(QColorToColor(QColor(0x33, 0x66, 0xFF)), static_cast<TColor>(0x00FF6633));
}
