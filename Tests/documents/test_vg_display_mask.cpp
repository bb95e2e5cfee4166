/*
 * Table-driven checks of mask-based formatting for numbers and date-times, of the cell text
 * conversions for booleans, integers, floats and dates, and of turning edit-mask strings into Qt
 * input masks. Each table row runs under SCOPED_TRACE with its mask, so a failure names the row
 * that broke.
 */
#include "Common/VgError.h"
#include "documents/VgCellConversions.h"
#include "documents/VgDisplayMask.h"
#include "platform/grids/EditMask.h"

#include <gtest/gtest.h>

// Failures show texts, not code units.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

using namespace VgCellConversions;

TEST(VgDisplayMask, FormatsNumbersLikeFormatFloat)
{
    // A mask can have up to three sections separated by semicolons, used for positive, negative
    // and zero values. Quoted text is copied as it stands.
    const struct { const char* mask; double value; const char* expected; } cases[] = {
        {"#,##0.00", 1234.5, "1,234.50"},
        {"#,##0.00", 0, "0.00"},
        {"#,##0.00", -1234567.891, "-1,234,567.89"},
        {"0.0", 3.14159, "3.1"},
        {"0.##", 2.5, "2.5"},
        {"0.##", 2, "2"},
        {"#.##", 0.5, ".5"},
        {"000", 7, "007"},
        {"0.00;(0.00)", -2, "(2.00)"},
        {"0;-0;'zero'", 0, "zero"},
        {"'$'#,##0", 1234567, "$1,234,567"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.0E-0", 0.00012, "1.2E-4"},
        // rounding that carries into a new digit moves the exponent
        {"0.0E+00", 9.99, "1.0E+01"},
        {"0.00E+00", 99999, "1.00E+05"},
        {"0E+0", 0.96, "1E+0"},
        {"0 円", 300, "300 円"},
        {"0", -0.2, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(VgDisplayMask::FormatFloat(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.expected));
    }
}

TEST(VgDisplayMask, FormatsDatesLikeFormatDateTime)
{
    const QDateTime afternoon(QDate(2001, 2, 3), QTime(13, 5, 9, 42));
    const QDateTime midnight(QDate(2001, 2, 3), QTime(0, 0));
    // An m directly after h means minutes, not months. Text in single or double quotes is literal.
    // "c" leaves out the time when it is midnight.
    const struct { const char* mask; QDateTime value; const char* expected; } cases[] = {
        {"yyyy/mm/dd", afternoon, "2001/02/03"},
        {"yy/m/d", afternoon, "01/2/3"},
        {"hh:mm:ss", afternoon, "13:05:09"},  // m after h means minutes
        {"hh:nn.zzz", afternoon, "13:05.042"},
        {"h:nn am/pm", afternoon, "1:05 pm"},
        {"yyyy年m月d日", afternoon, "2001年2月3日"},
        {"'d' dd \"mm\"", afternoon, "d 03 mm"},
        {"c", afternoon, "2001/02/03 13:05:09"},
        {"c", midnight, "2001/02/03"},
        {"ddddd t", afternoon, "2001/02/03 13:05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(VgDisplayMask::FormatDateTime(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.expected));
    }
}

TEST(VgCellConversions, ReadsCellTextsWithTheRunTimeLibraryRules)
{
    // Any nonzero number is true, the words are matched ignoring case, and empty text gives no
    // value. The lenient form returns false for "abc", while the strict form throws EVgError.
    EXPECT_EQ(TryStrToBool("-1"), true);
    EXPECT_EQ(TryStrToBool("0"), false);
    EXPECT_EQ(TryStrToBool("2.5"), true);
    EXPECT_EQ(TryStrToBool("tRUe"), true);
    EXPECT_EQ(TryStrToBool("FALSE"), false);
    EXPECT_EQ(TryStrToBool(""), std::nullopt);
    EXPECT_FALSE(StrToBoolLenient("abc"));
    EXPECT_THROW(StrToBool("abc"), EVgError);

    // Leading blanks are accepted. A fraction, empty text or a value too large for the result
    // gives no value.
    EXPECT_EQ(TryStrToInt(" 12"), 12);
    EXPECT_EQ(TryStrToInt("-3"), -3);
    EXPECT_EQ(TryStrToInt("1.5"), std::nullopt);
    EXPECT_EQ(TryStrToInt(""), std::nullopt);
    EXPECT_EQ(TryStrToInt("99999999999"), std::nullopt);
    EXPECT_THROW(StrToInt("a"), EVgError);

    EXPECT_EQ(FloatToStr(*TryStrToFloat("3.10")), "3.1");
    EXPECT_EQ(FloatToStr(*TryStrToFloat(" 1.50 ")), "1.5");
    EXPECT_EQ(FloatToStr(1e20), "1E20");
    // 0.1 + 0.2 is printed as "0.3". A comma is not read as a decimal point.
    EXPECT_EQ(FloatToStr(0.1 + 0.2), "0.3");
    EXPECT_EQ(TryStrToFloat("1,5"), std::nullopt);

    EXPECT_EQ(TryStrToDate("2001/2/3"), QDate(2001, 2, 3));
    EXPECT_EQ(TryStrToDate("2001/2/30"), std::nullopt);
    // A date without a year takes the current year, and 30 February is refused.
    EXPECT_EQ(TryStrToDate("2/3"), QDate(QDate::currentDate().year(), 2, 3));
    EXPECT_EQ(TryStrToDateTime("2001/02/03 04:05:06"), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    EXPECT_EQ(DateTimeToStr(QDateTime(QDate(2001, 2, 3), QTime(0, 0))), "2001/02/03");
    EXPECT_EQ(DateTimeToStr(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6))), "2001/02/03 04:05:06");
}

TEST(EditMask, TranslatesMaskedEditSyntaxToInputMasks)
{
    // Each row pairs an edit mask with the input mask it becomes. For example, "000-0000;1;_"
    // becomes "999-9999;_", and "_" is added as the blank character when the mask gives none.
    const struct { const char* editMask; const char* inputMask; } cases[] = {
        {"", ""},
        {"000-0000;1;_", "999-9999;_"},
        {"!99/99/00;0; ", "00/00/99; "},
        {">LL<ll", ">AA<aa;_"},
        {"<>AAaa\\0", "!NNnn\\0;_"},
        {"Cc_#", "Xx #;_"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.editMask);
        EXPECT_EQ(EditMaskToInputMask(QString::fromUtf8(c.editMask)), QString::fromUtf8(c.inputMask));
    }
}
