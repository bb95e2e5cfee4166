// The statement list cuts again only around an edit: after any edit it must hold exactly what
// a split of the new text from nothing holds.
#include "documents/StatementItemList.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Splits text into a new list from nothing and checks that both lists agree on the count and on
// each item's start, end and SQL text; the count is asserted first so no item index runs past the
// shorter list.
void ExpectSameAsFreshSplit(const TStatementItemList& list, const QString& text)
{
    TStatementItemList fresh;
    fresh.Split(text);
    ASSERT_EQ(list.Count(), fresh.Count()) << text.toStdString();
    for (int i = 0; i < fresh.Count(); ++i) {
        EXPECT_EQ(list.Items(i).StartPos, fresh.Items(i).StartPos) << i << ": " << text.toStdString();
        EXPECT_EQ(list.Items(i).EndPos, fresh.Items(i).EndPos) << i << ": " << text.toStdString();
        EXPECT_EQ(list.Items(i).SQL.toString(), fresh.Items(i).SQL.toString()) << i;
    }
}

} // namespace

TEST(StatementItemList, EditsGiveWhatAFreshSplitGives)
{
    const QString base = QStringLiteral("SELECT 1 FROM a;\nSELECT ';' FROM b; -- c;\n"
                                        "/* d; */ SELECT \"e;\" FROM f;\nSELECT 2;\nSELECT 3");
    struct TEdit {
        const char* name;
        int at;
        int removed;
        const char* inserted;
    };
    const TEdit edits[] = {
        {"letter typed at the end", int(base.size()), 0, "x"},
        {"letter typed in the middle", 30, 0, "x"},
        {"quote opened early swallows later semicolons", 7, 0, "'"},
        {"comment opened early", 0, 0, "/*"},
        {"line comment hides one semicolon", 15, 0, "--"},
        {"semicolon removed", 15, 1, ""},
        {"semicolon added", 3, 0, ";"},
        {"everything removed", 0, int(base.size()), ""},
        {"text replaced by its own tail", 0, 17, ""},
        {"trailing semicolon", int(base.size()), 0, ";"},
    };
    // Each edit starts from a list already split on base, so the second Split sees a change
    // against base, and splitting base again checks the undo.
    for (const TEdit& edit : edits) {
        SCOPED_TRACE(edit.name);
        TStatementItemList list;
        list.Split(base);
        QString changed = base;
        changed.replace(edit.at, edit.removed, QString::fromLatin1(edit.inserted));
        list.Split(changed);
        ExpectSameAsFreshSplit(list, changed);
        list.Split(base); // and the edit undone
        ExpectSameAsFreshSplit(list, base);
    }
}

TEST(StatementItemList, KeepsACopyOfItsOwnSoTheCallersNextEditCopiesNothing)
{
    QString text = QString::fromLatin1("SELECT 1;\nSELECT 2;"); // allocated, unlike a literal
    TStatementItemList list;
    list.Split(text);
    // isDetached means text shares its buffer with no other QString, so the list kept none of it
    // and the append below writes in place without copying.
    EXPECT_TRUE(text.isDetached());
    text.append(QStringLiteral("\nSELECT 3"));
    list.Split(text);
    EXPECT_TRUE(text.isDetached());
    ExpectSameAsFreshSplit(list, text);
}

TEST(StatementItemList, RandomEditsOfALongScriptGiveWhatAFreshSplitGives)
{
    // Longer than the blocks compared at once, with every character that changes a cut.
    const QString pieces[] = {"SELECT ", "x", ";", "'", "\"", "--", "/*", "*/", "\n", " FROM t", "''"};
    // The fixed seed gives the same 300 edits on every run, so a failure can be repeated.
    std::mt19937 random(7);
    QString text;
    while (text.size() < 5000)
        text += pieces[random() % std::size(pieces)];
    TStatementItemList list;
    list.Split(text);
    for (int round = 0; round < 300; ++round) {
        const int at = int(random() % (text.size() + 1));
        // At most three characters are removed, and never past the end of text.
        const int removed = std::min<int>(int(random() % 4), int(text.size()) - at);
        text.replace(at, removed, pieces[random() % std::size(pieces)]);
        list.Split(text);
        ExpectSameAsFreshSplit(list, text);
        // Stops at the first bad round, so one fault is not reported up to 300 times.
        if (HasFailure())
            return;
    }
}
