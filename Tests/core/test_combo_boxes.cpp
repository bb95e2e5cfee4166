/*
 * Tests how THistoryComboBox keeps entered texts, newest on top and at most ten by default, and
 * saves them as H0, H1 … in storage under its key. It also tests that TValComboBox::Clear empties
 * its values as well as its items.
 */
#include "core/HistoryComboBox.h"
#include "core/ValComboBox.h"

#include "platform/storage/AppStorage.h"

#include <gtest/gtest.h>

namespace {

// The storage reads below show this key maps to "Search\\SearchWords" below the storage root.
const QString kSearchWords = "\\SOFTWARE\\VelgranoSoft\\Quillet\\Search\\SearchWords";

QStringList Items(const QComboBox& combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}

// Entering is setting the edit text and then committing it with AddHistory.
void Enter(THistoryComboBox& combo, const QString& text)
{
    combo.setEditText(text);
    combo.AddHistory();
}

class HistoryComboBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Removing "Search" means each test starts with no stored history.
        TAppStorage().DeleteSubTree("Search");
        combo.SetRegKey(kSearchWords);
    }

    THistoryComboBox combo;
};

} // namespace

TEST_F(HistoryComboBoxTest, EnteredTextsGoOnTopNewestSpellingKept)
{
    const struct {
        const char* name;
        QStringList entered;
        QStringList items;
    } cases[] = {
        {"newest first", {"a", "b", "c"}, {"c", "b", "a"}},
        {"again moves to the top", {"a", "b", "a"}, {"a", "b"}},
        {"letter case ignored, new spelling kept", {"ABC", "x", "abc"}, {"abc", "x"}},
        {"ten kept", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"},
         {"11", "10", "9", "8", "7", "6", "5", "4", "3", "2"}},
        {"empty text ignored", {"a", ""}, {"a"}},
    };
    for (const auto& c : cases) {
        // The fixture's combo is reused across cases, so it is cleared each time.
        combo.clear();
        for (const QString& text : c.entered)
            Enter(combo, text);
        EXPECT_EQ(Items(combo), c.items) << c.name;
        // The edit text stays as last entered, even when that text was empty and so was not added.
        EXPECT_EQ(combo.currentText(), c.entered.last()) << c.name;
    }
}

TEST_F(HistoryComboBoxTest, SavedHistoryLoadsInOrderUnderTheSearchKey)
{
    for (const char* text : {"SELECT", "検索語", "a, b"})
        Enter(combo, text);
    // H0 holds the newest entry.
    combo.SaveHistory();
    TAppStorage storage;
    EXPECT_EQ(storage.ReadString("Search\\SearchWords\\H0"), "a, b");
    EXPECT_EQ(storage.ReadString("Search\\SearchWords\\H2"), "SELECT");

    THistoryComboBox other;
    other.SetRegKey(kSearchWords);
    other.setEditText("typed");
    // Loading replaces the items and clears the typed edit text.
    other.LoadHistory();
    EXPECT_EQ(Items(other), (QStringList{"a, b", "検索語", "SELECT"}));
    EXPECT_EQ(other.currentText(), "");

    // Fewer items than before: the old values go.
    combo.clear();
    Enter(combo, "only");
    combo.SaveHistory();
    EXPECT_EQ(storage.ValueNames("Search\\SearchWords"), QStringList{"H0"});
    combo.clear();
    // Saving an empty list removes every stored value.
    combo.SaveHistory();
    EXPECT_TRUE(storage.ValueNames("Search\\SearchWords").isEmpty());
    other.LoadHistory();
    EXPECT_EQ(other.count(), 0);
}

TEST_F(HistoryComboBoxTest, LoadStopsAtTheFirstEmptyValueAndAtTheLimit)
{
    TAppStorage storage;
    for (const auto& [name, value] : {std::pair{"H0", "a"}, {"H1", "b"}, {"H2", "c"}, {"H3", ""},
                                      {"H4", "e"}})
        storage.WriteString(QString("Search\\SearchWords\\") + name, value);
    // Loading stops at the empty H3, so H4 is never read.
    combo.LoadHistory();
    EXPECT_EQ(Items(combo), (QStringList{"a", "b", "c"}));

    combo.SetMaxHistoryLength(2);
    combo.LoadHistory();
    EXPECT_EQ(Items(combo), (QStringList{"a", "b"}));
}

TEST_F(HistoryComboBoxTest, WithoutAKeyNothingIsReadOrWritten)
{
    Enter(combo, "kept");
    // With an empty key, loading keeps the current items and saving writes nothing.
    combo.SetRegKey("");
    combo.LoadHistory();
    EXPECT_EQ(Items(combo), QStringList{"kept"});
    combo.SaveHistory();
    EXPECT_FALSE(TAppStorage().PathExists("Search"));

    // A missing key loads as an empty list.
    combo.SetRegKey(kSearchWords);
    // A key with nothing stored loads as no items and clears the previous "kept" entry.
    combo.LoadHistory();
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.currentText(), "");
}

TEST(ValComboBox, ClearEmptiesItemsAndValues)
{
    TValComboBox combo;
    combo.addItems({"クライアントカーソル", "サーバーカーソル"});
    combo.SetValues({"qcClient", "qcServer"});
    // Values run parallel to the items by index.
    EXPECT_EQ(combo.Values().at(combo.findText("サーバーカーソル")), "qcServer");
    // Clear, unlike QComboBox::clear, also empties the value list.
    combo.Clear();
    EXPECT_EQ(combo.count(), 0);
    EXPECT_TRUE(combo.Values().isEmpty());
}
