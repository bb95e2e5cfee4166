// The history explorer: cells, hints and times, the order by execution time, adding with the
// stored ID, deleting, loading back and closing.
#include "../core/MainDataTestKit.h"
#include "ScriptedPrompter.h"
#include "WaitUntil.h"
#include "explorers/HistoryExplorerFormM.h"
#include "platform/ado/AdoField.h"

#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace {

// ISO text becomes a QDateTime. Text that does not parse gives an invalid value.
const QDateTime At(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

class HistoryExplorer : public testing::Test {
protected:
    void SetUp() override
    {
        data = fixture.data.get();
        // A new project per test means the history table starts empty before the form loads it.
        data->NewProject();
        form = std::make_unique<THistoryExplorerForm>();
        form->LoadHistory();
    }
    QStringList Column(int column) const
    {
        // Texts are read through the model row by row in display order, which is the order the
        // tests assert.
        QStringList texts;
        const THistoryListModel& model = *form->HistoryModel();
        for (int row = 0; row < model.rowCount(); ++row)
            texts << model.index(row, column).data().toString();
        return texts;
    }
    qint64 StoredCount(const QString& where = QString()) const
    {
        TAdoDataSet count;
        count.SetConnection(data->PrjConn());
        // Rows are counted in the project table directly, bypassing the form. An optional clause
        // is appended after the blank.
        count.SetCommandText(QStringLiteral("SELECT COUNT(*) FROM HTEXP_HSTRY ") + where);
        count.Open();
        return count.Fields(0)->AsLargeInt();
    }
    // The form's selected-entry getters read the current row, so this sets the current index in
    // column 0.
    void Focus(int row) const { form->HistoryTree()->setCurrentIndex(form->HistoryModel()->index(row, 0)); }

    MainDataTestKit::DataModuleFixture fixture;
    TMainData* data = nullptr;
    std::unique_ptr<THistoryExplorerForm> form;
};

TEST(HistoryListModel, CellsAreOneLineOf256AndHintsUpTo512)
{
    const struct {
        int Length;
        int Cell;
        int Hint;
    } cases[] = {{10, 10, 10}, {300, 256, 300}, {600, 256, 512}};
    for (const auto& c : cases) {
        const QString sql = QString(c.Length, u'x');
        EXPECT_EQ(THistoryListModel::CellText(sql).size(), c.Cell);
        EXPECT_EQ(THistoryListModel::HintText(sql).size(), c.Hint);
    }
    // Each line-break character becomes one blank, so "\r\n" gives two blanks and "\n" gives one.
    EXPECT_EQ(THistoryListModel::CellText(QStringLiteral("SELECT 1\r\nFROM t\nWHERE")),
              QStringLiteral("SELECT 1  FROM t WHERE"));
    EXPECT_EQ(THistoryListModel::TimeText(At("2024-03-05T09:07:03")), QStringLiteral("2024/03/05 09:07:03"));
    // An invalid time gives empty text, not a formatted placeholder.
    EXPECT_EQ(THistoryListModel::TimeText(QDateTime()), QString());
}

// The list keeps the stored UTF-8 and decodes only the start of it: cells and hints read the
// same as from the whole text, also where characters of three and four bytes (a surrogate pair
// in UTF-16) straddle the cut.
TEST(HistoryListModel, CellsAndHintsFromTheStoredBytesMatchTheWholeText)
{
    // The texts are one-byte, three-byte and CRLF text, and four-byte characters alone and after
    // an "a". The "a" shifts the byte offset, so the cut lands both inside and between surrogate
    // pairs.
    const QString texts[] = {QString(600, u'x'),
                             QString(600, u'値'),
                             QStringLiteral("SELECT\r\n").repeated(80),
                             QStringLiteral("a𠮷").repeated(300),
                             QStringLiteral("𠮷").repeated(300),
                             QStringLiteral("短い")};
    for (const QString& sql : texts) {
        const QByteArray stored = sql.toUtf8();
        EXPECT_EQ(THistoryListModel::CellTextOfUtf8(stored), THistoryListModel::CellText(sql)) << sql.left(8).toStdString();
        EXPECT_EQ(THistoryListModel::HintTextOfUtf8(stored), THistoryListModel::HintText(sql)) << sql.left(8).toStdString();
    }
}

TEST_F(HistoryExplorer, NewestIsOnTopWhateverHeaderIsClicked)
{
    form->AddHistory(QStringLiteral("A"), At("2024-01-01T10:00:00"));
    form->AddHistory(QStringLiteral("B"), At("2024-01-01T10:05:00"));
    // The entries are added out of time order, so the expected newest-first list B, C, A can only
    // come from sorting by execution time.
    form->AddHistory(QStringLiteral("C"), At("2024-01-01T10:01:00"));
    const QStringList newestFirst = {QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")};
    EXPECT_EQ(Column(0), newestFirst);
    EXPECT_EQ(Column(1).first(), QStringLiteral("2024/01/01 10:05:00"));
    for (int section : {0, 1, 0}) {
        // A sort indicator on either header section never changes the newest-first order.
        form->HistoryTree()->header()->setSortIndicator(section, Qt::AscendingOrder);
        EXPECT_EQ(Column(0), newestFirst);
    }
    // Loaded back from the project, in the same order.
    form->LoadHistory();
    EXPECT_EQ(Column(0), newestFirst);
}

TEST_F(HistoryExplorer, AddedEntriesCarryTheStoredIDAndTheWholeText)
{
    // The statement holds a four-byte character, a quoted identifier, an embedded NUL and ten
    // mebibytes of dashes, so any cut, NUL truncation or conversion loss would show in the checks
    // below.
    const QString sql = QStringLiteral("SELECT '𠮷' AS \"名前\"\n") + QChar(0) + QString(10 * 1024 * 1024, u'-');
    form->AddHistory(QStringLiteral("first"), At("2024-01-01T10:00:00"));
    form->AddHistory(sql, At("2024-01-01T11:00:00"));
    // Row 0 is the newest entry, which is the long statement.
    Focus(0);
    // Asked at once, the ID waits for the entry to be stored.
    const int selectedID = form->SelectedHistoryID();
    TAdoDataSet stored;
    stored.SetConnection(data->PrjConn());
    // With HistoryID descending, the first stored row is the last added entry, the one focused
    // above.
    stored.SetCommandText(QStringLiteral("SELECT HistoryID, SQL FROM HTEXP_HSTRY ORDER BY HistoryID DESC"));
    stored.Open();
    EXPECT_EQ(selectedID, stored.Fields(0)->AsLargeInt());
    EXPECT_EQ(form->SelectedSQL(), sql);
    EXPECT_EQ(stored.Fields(1)->AsString(), sql);
    // The lengths are compared, which is enough to catch a shortened copy of the ten-mebibyte text
    // in the memo.
    EXPECT_EQ(form->HistoryMemo()->toPlainText().size(), sql.size());

    form->LoadHistory();
    Focus(0);
    // After the list is reloaded from the project, the focused entry still returns the whole text.
    EXPECT_EQ(form->SelectedSQL(), sql);
}

// Cells are painted from only the start of their text: they look exactly as the whole text
// elided would, for Latin, Japanese and surrogate-pair statements, long and short.
TEST_F(HistoryExplorer, CellsLookAsTheirWholeTextWould)
{
    const QString statements[] = {QStringLiteral("SELECT "), QStringLiteral("SELECT 1"), QStringLiteral("選択 "),
                                  QStringLiteral("𠮷"), QStringLiteral("W i ")};
    int minute = 0;
    for (const QString& start : statements)
        form->AddHistory(start.repeated(300 / start.size()), At("2024-03-05T09:00:00").addSecs(60 * ++minute));
    // This short entry is the oldest, so it is listed last and shows a cell whose text is not cut.
    form->AddHistory(QStringLiteral("SELECT 1"), At("2024-03-05T08:00:00"));
    QTreeView* tree = form->HistoryTree();
    for (int width : {40, 150, 600}) {
        tree->header()->resizeSection(0, width);
        tree->resize(width + 200, 300);
        // The view is grabbed first with the form's delegate, which paints from the start of the
        // text.
        const QImage cut = tree->viewport()->grab().toImage();
        QStyledItemDelegate whole;
        QAbstractItemDelegate* own = tree->itemDelegate();
        // The view is grabbed again with a plain delegate that paints the whole text, and the two
        // images must be equal. The form's delegate is restored so that the next width tests it
        // again.
        tree->setItemDelegate(&whole);
        EXPECT_EQ(cut, tree->viewport()->grab().toImage()) << width;
        tree->setItemDelegate(own);
    }
}

TEST_F(HistoryExplorer, DeletingSelectedEntriesRemovesRowsAndEntries)
{
    for (const char* time : {"2024-01-01T10:00:00", "2024-01-01T10:01:00", "2024-01-01T10:02:00"})
        form->AddHistory(QString::fromLatin1(time), At(time));
    QItemSelectionModel* selection = form->HistoryTree()->selectionModel();
    // Rows 0 and 2 are the newest and the oldest, so only the middle entry should remain.
    selection->select(form->HistoryModel()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(form->HistoryModel()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    form->DeleteSelected();
    EXPECT_EQ(Column(0), QStringList{QStringLiteral("2024-01-01T10:01:00")});
    EXPECT_EQ(StoredCount(), 1);
    // An ID that is gone already deletes nothing.
    form->DeleteHistory(123456);
    EXPECT_EQ(StoredCount(), 1);
}

// The entry is listed before its write, which fails here: it leaves the list again and the user
// is told why; the writer goes on with the next run.
TEST_F(HistoryExplorer, AnEntryThatCannotBeStoredLeavesTheListAndIsReported)
{
    ScriptedPrompter prompter;
    prompter.AnswerMessage(QMessageBox::Ok);
    // The table is renamed so that the background write of the next entry fails.
    data->PrjConn()->Execute(QStringLiteral("ALTER TABLE HTEXP_HSTRY RENAME TO HTEXP_AWAY"));
    form->AddHistory(QStringLiteral("lost"), At("2024-01-01T10:00:00"));
    // The entry is listed at once, before its write has finished.
    EXPECT_EQ(Column(0), QStringList{QStringLiteral("lost")});
    // The failed entry is removed later, so the test waits for the row count to reach zero before
    // checking the single message.
    ASSERT_TRUE(WaitUntil([&] { return form->HistoryModel()->rowCount() == 0; }));
    ASSERT_EQ(prompter.MessageTexts().size(), 1);
    EXPECT_TRUE(prompter.MessageTexts().first().startsWith(QStringLiteral("実行履歴 1 件を保存できませんでした。")));
    EXPECT_TRUE(prompter.MessageTexts().first().contains(QStringLiteral("HTEXP_HSTRY")));

    data->PrjConn()->Execute(QStringLiteral("ALTER TABLE HTEXP_AWAY RENAME TO HTEXP_HSTRY"));
    // After the table is restored, the writer stores the new entry. The count of one shows that
    // the lost entry was never written.
    form->AddHistory(QStringLiteral("kept"), At("2024-01-01T10:01:00"));
    Focus(0);
    EXPECT_GT(form->SelectedHistoryID(), 0);
    EXPECT_EQ(StoredCount(QStringLiteral("WHERE SQL = 'kept'")), 1);
    EXPECT_EQ(StoredCount(), 1);
}

TEST_F(HistoryExplorer, NothingFocusedGivesNoEntry)
{
    form->AddHistory(QStringLiteral("A"), At("2024-01-01T10:00:00"));
    form->HistoryTree()->setCurrentIndex(QModelIndex());
    // With no current index, the ID is -1 and the SQL text is empty.
    EXPECT_EQ(form->SelectedHistoryID(), -1);
    EXPECT_TRUE(form->SelectedSQL().isEmpty());
}

TEST_F(HistoryExplorer, ATimeThatIsNoDateIsListedEmptyAndOldest)
{
    data->PrjConn()->Execute(QStringLiteral(
        "INSERT INTO HTEXP_HSTRY (SQL, ExecuteTime) VALUES ('bad', 'not a time'), ('good', '2024-03-05T09:07:03')"));
    form->LoadHistory();
    EXPECT_EQ(Column(0), QStringList({QStringLiteral("good"), QStringLiteral("bad")}));
    EXPECT_EQ(Column(1), QStringList({QStringLiteral("2024/03/05 09:07:03"), QString()}));
}

TEST_F(HistoryExplorer, CloseEmptiesTheListAndTheMemo)
{
    form->AddHistory(QStringLiteral("SELECT 1"), At("2024-01-01T10:00:00"));
    Focus(0);
    ASSERT_EQ(form->HistoryMemo()->toPlainText(), QStringLiteral("SELECT 1"));
    form->CloseHistory();
    EXPECT_EQ(form->HistoryModel()->rowCount(), 0);
    EXPECT_TRUE(form->HistoryMemo()->toPlainText().isEmpty());
    // Closing also closes the data module's history query, not only the list and the memo.
    EXPECT_FALSE(data->HistoryQuery()->Active());
}

TEST_F(HistoryExplorer, TheWindowIsTheHistoryToolWindow)
{
    EXPECT_EQ(form->objectName(), QStringLiteral("HistoryExplorerForm"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("履歴"));
    EXPECT_EQ(form->HistoryModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("実行時刻"));
    EXPECT_EQ(form->HistoryPopupMenu()->actions().first()->text(), QStringLiteral("削除"));
}

} // namespace
