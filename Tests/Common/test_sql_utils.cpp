/*
 * Checks the SQL name helpers case by case: qualifying and joining two names, trimming a trailing
 * dot, parentheses and a suffix, splitting dotted names with quoted parts, and widening a range to
 * the enclosing parentheses.
 */
#include "Common/SQLUtils.h"

#include <gtest/gtest.h>

TEST(SQLUtils, QualifyAndJoinNames)
{
    const struct {
        QString first, second, qualified, joined;
    } cases[] = {
        {"", "T1", "T1", "T1"},
        {"dbo", "T1", "dbo.T1", "dbo.T1"},
        {"dbo", "", "dbo.", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        // With an empty second name, QualifyName keeps the dot and JoinQualifiedName returns empty
        // text.
        EXPECT_EQ(QualifyName(c.first, c.second), c.qualified) << c.first.toStdString();
        EXPECT_EQ(JoinQualifiedName(c.first, c.second), c.joined) << c.first.toStdString();
    }
}

TEST(SQLUtils, TrailingDotParenthesesAndSuffix)
{
    EXPECT_EQ(RemoveTrailingDot("dbo.."), "dbo.");
    EXPECT_EQ(RemoveTrailingDot("dbo"), "dbo");
    EXPECT_EQ(RemoveTrailingDot(""), "");

    // Whitespace is trimmed first, then one parenthesis goes from each end where present, so
    // '((a))' keeps its inner pair.
    EXPECT_EQ(StripParentheses("  ((a))\t\r\n"), "(a)");
    EXPECT_EQ(StripParentheses("a)"), "a");
    EXPECT_EQ(StripParentheses("( a )"), " a ");
    EXPECT_EQ(StripParentheses(""), "");
    // A full-width space is text, not padding, so only the closing parenthesis goes.
    EXPECT_EQ(StripParentheses("　(a)"), "　(a");

    // The suffix matches regardless of case and of its spaces, and a match also removes the spaces
    // left around the text; with no match the text stays exactly as it was.
    const struct {
        QString text, suffix, expected;
    } suffixes[] = {
        {"T1 a", "A", "T1"},
        {" dbo.T1  x ", " X", "dbo.T1"},
        {"T1 a", "longer than text", "T1 a"},
        {" T1 a ", "b", " T1 a "},
        {" T1 a ", "", " T1 a "},
        {"", "a", ""},
    };
    for (const auto& c : suffixes)
        EXPECT_EQ(RemoveSuffix(c.text, c.suffix), c.expected) << c.text.toStdString();
}

TEST(SQLUtils, SplitToArrayFollowsDelimitedText)
{
    const struct {
        QString text;
        QStringList expected;
    } cases[] = {
        {"dbo.My Table", {"dbo", "My", "Table"}},
        {"dbo.", {"dbo", ""}},
        {"  dbo . T1", {"dbo", "T1"}},
        {"a..b", {"a", "", "b"}},
        {"\"My Schema\".\"Say \"\"hi\"\"\"", {"My Schema", "Say \"hi\""}},
        {"\"unterminated name", {"unterminated name"}},
        {"\"\".x", {"", "x"}},
        {"", {}},
        {"   ", {}},
    };
    // Doubled quotes inside a quoted part stand for one quote, and blank text gives no parts at
    // all.
    for (const auto& c : cases)
        EXPECT_EQ(SplitToArray(c.text, u'.'), c.expected) << c.text.toStdString();
}

TEST(SQLUtils, EnclosingParenthesesWidenStepByStep)
{
    const QString text = "f(a(b)c)";
    int start = 5;
    int stop = 6;
    // Each call takes the indexes the previous one wrote back, so the match widens by one pair at
    // a time.
    EXPECT_EQ(GetEnclosingParentheses(text, start, stop), "(b)");
    EXPECT_EQ(start, 3);
    EXPECT_EQ(stop, 7);
    EXPECT_EQ(GetEnclosingParentheses(text, start, stop), "(a(b)c)");
    EXPECT_EQ(start, 1);
    EXPECT_EQ(stop, 9);
    // With no outer pair left, the result is empty and the indexes keep their values, unlike the
    // -1 of a failed search below.
    EXPECT_EQ(GetEnclosingParentheses(text, start, stop), "");
    EXPECT_EQ(start, 1);
    EXPECT_EQ(stop, 9);
}

TEST(SQLUtils, EnclosingParenthesesEdges)
{
    const struct {
        QString text;
        int start, stop;
        QString expected;
        int startAfter, stopAfter;
    } cases[] = {
        // Nested pairs on either side are stepped over.
        {"x((a)b(c)d)", 6, 7, "((a)b(c)d)", 1, 12},
        // No opening parenthesis: both become -1.
        {"select a)", 3, 4, "", -1, -1},
        // No closing parenthesis.
        {"(select a", 3, 4, "", -1, -1},
        // Ranges that cannot be searched leave the indexes alone.
        {"(ab)", 1, 2, "", 1, 2},
        {"(ab)", 3, 2, "", 3, 2},
        {"(ab)", 2, 4, "", 2, 4},
    };
    for (const auto& c : cases) {
        // Copies, since the call writes its results back through these references.
        int start = c.start;
        int stop = c.stop;
        EXPECT_EQ(GetEnclosingParentheses(c.text, start, stop), c.expected) << c.text.toStdString();
        EXPECT_EQ(start, c.startAfter) << c.text.toStdString();
        EXPECT_EQ(stop, c.stopAfter) << c.text.toStdString();
    }
}
