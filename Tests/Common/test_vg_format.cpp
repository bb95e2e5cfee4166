/*
 * Checks VgFormat, which fills printf-style specifiers from a QVariantList. A specifier whose
 * argument is missing or of the wrong type, an unknown specifier, and a lone trailing "%" all
 * raise EVgError.
 */
#include "Common/VgError.h"
#include "Common/VgFormat.h"

#include <gtest/gtest.h>

TEST(VgFormat, FillsTheSpecifiers)
{
    // %n groups thousands and shows two decimals unless a precision is given. %x prints -1 as
    // 32-bit FFFFFFFF. After %0:s, a plain %s takes index 1, which gives "b a b".
    const struct {
        const char* format;
        QVariantList args;
        const char* expected;
    } cases[] = {
        {"ライブラリが開かれました。 %s", {QString("/a b.vqp")}, "ライブラリが開かれました。 /a b.vqp"},
        {"ステートメント(%d) 正常終了", {3}, "ステートメント(3) 正常終了"},
        {"%.0n件", {1234567}, "1,234,567件"},
        {"%.0n ミリ秒", {qint64(-1500)}, "-1,500 ミリ秒"},
        {"%.0n", {0}, "0"},
        {"%n", {1234.5}, "1,234.50"},
        {"%.1f", {2.26}, "2.3"},
        {"%5d|%-5d|%.3d", {1, 2, -7}, "    1|2    |-007"},
        {"%x %x", {255, -1}, "FF FFFFFFFF"},
        {"%.2s", {QString("abc")}, "ab"},
        {"100%%", {}, "100%"},
        {"%1:s %0:s %s", {QString("a"), QString("b")}, "b a b"},
        {"%u", {4294967295u}, "4294967295"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VgFormat(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.expected))
            << c.format;
}

TEST(VgFormat, MismatchedArgumentsRaise)
{
    EXPECT_THROW(VgFormat("%d", {QString("x")}), EVgError);
    EXPECT_THROW(VgFormat("%s", {1}), EVgError);
    EXPECT_THROW(VgFormat("%d %d", {1}), EVgError);
    EXPECT_THROW(VgFormat("%q", {1}), EVgError);
    EXPECT_THROW(VgFormat("50%", {}), EVgError);
}
