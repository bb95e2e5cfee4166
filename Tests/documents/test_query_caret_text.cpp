// The words before the caret that completion reads from the query document's text.
#include "documents/QueryCaretText.h"

#include <gtest/gtest.h>

// Lets Google Test print QString values as text in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

// Each row checks three readings at one caret index: the bare word, the word with its dotted
// qualifiers, and whether a dot stands right before the caret. Spaces, tabs, line breaks, commas,
// '=', '(' and ')' end a word. An index past the end reads as the end of the text, so "abc" at 99
// still gives abc.
TEST(QueryCaretText, WordsBeforeTheCaret)
{
    const struct {
        const char* text;
        int index; // characters before the caret
        const char* word;
        const char* qualified;
        bool dot;
    } cases[] = {
        {"", 0, "", "", false},
        {"select", 0, "", "", false},
        {"(abc", 4, "abc", "abc", false},
        {"t.col", 5, "col", "t.col", false},
        {"t.", 2, "", "t.", true},
        {"s.t.c", 5, "c", "s.t.c", false},
        {"select a,b", 10, "b", "b", false},
        {"where x=y", 9, "y", "y", false},
        {"select ", 7, "", "", false},
        {"select\n  tbl", 12, "tbl", "tbl", false},
        {"a\r\nb", 4, "b", "b", false},
        {"a\tsch.tb", 8, "tb", "sch.tb", false},
        {"select 社員.氏名", 12, "氏名", "社員.氏名", false},
        {"from 社員 e\nwhere e.", 18, "", "e.", true},
        {"select abcdef", 10, "abc", "abc", false}, // the caret inside a word
        {"x　y", 3, "x　y", "x　y", false},          // an ideographic space is no delimiter
        {"fn(a)", 5, "", "", false},
        {"abc", 99, "abc", "abc", false},
    };
    for (const auto& c : cases) {
        // The trace names the text and index of each row, since one loop runs them all.
        SCOPED_TRACE(QStringLiteral("%1 @%2").arg(QString::fromUtf8(c.text)).arg(c.index).toStdString());
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(WordBeforeIndex(text, c.index), QString::fromUtf8(c.word));
        EXPECT_EQ(QualifiedWordBeforeIndex(text, c.index), QString::fromUtf8(c.qualified));
        EXPECT_EQ(IsDotBeforeIndex(text, c.index), c.dot);
    }
}
