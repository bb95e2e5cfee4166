// The result grid over a native SQLite result: rows read on demand, fixed columns, copying,
// the NULL editor text, check boxes, the read-only switch, typing into a read-only result,
// the last record shown, and binary cells.
#include "WaitUntil.h"
#include "TestEnv.h"
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoRecordView.h"
#include "platform/grid/DataNavigator.h"
#include "platform/grid/ResultGrid.h"
#include "platform/grid/ResultGridDelegate.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QKeyEvent>
#include <QToolTip>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class ResultGridTest : public testing::Test {
protected:
    // Builds table t with 5000 rows: id x, name 'n' || x except a NULL for x = 2, and flag x % 2,
    // so odd ids are true. The grid is shown at 600 by 400 so that its viewport has a real size
    // for layout and fetching.
    void SetUp() override
    {
        const QString file = TestEnv::NewTempDir() + "/grid.sqlite";
        sqlite3* db = nullptr;
        sqlite3_open(file.toUtf8().constData(), &db);
        sqlite3_exec(db,
                     "CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(20), flag BOOLEAN);"
                     "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000) "
                     "INSERT INTO t SELECT x, CASE WHEN x = 2 THEN NULL ELSE 'n' || x END, x % 2 FROM c;",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        connection.SetConnectionString("Provider=SQLite;Data Source=" + file);
        connection.Open();
        grid.resize(600, 400);
        grid.show();
    }

    void Open(TAdoCursorLocation location, const QString& sql = "SELECT id, name, flag FROM t ORDER BY id")
    {
        // The record view is detached before the data set closes, so the grid never reads a closed
        // set; the columns are then rebuilt for the new fields.
        grid.RecordView()->SetDataSet(nullptr);
        dataSet.Close();
        dataSet.SetConnection(&connection);
        dataSet.SetCursorLocation(location);
        dataSet.SetCommandText(sql);
        dataSet.Open();
        grid.RecordView()->SetDataSet(&dataSet);
        grid.RebuildColumns();
        // Column 2, the flag in the default query, is shown as a check box.
        grid.GridModel()->SetVision(2, TGridColumnVision::CheckBox);
    }

    TAdoConnection connection;
    TAdoDataSet dataSet;
    TResultGrid grid;
};

} // namespace

TEST_F(ResultGridTest, AServerCursorIsReadAsTheGridScrolls)
{
    Open(TAdoCursorLocation::Server);
    const int first = grid.model()->rowCount();
    // A server cursor fetches only a first batch, so both the model and the data set hold fewer
    // than 5000 rows.
    EXPECT_LT(first, 5000);
    EXPECT_LT(dataSet.FetchedRowCount(), 5000);
    // Each scroll to the bottom lets the model fetch more, until nothing is left to fetch.
    WaitUntil([&] {
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        return !grid.model()->canFetchMore(QModelIndex());
    });
    EXPECT_EQ(grid.model()->rowCount(), 5000);
    EXPECT_EQ(grid.model()->index(4999, 0).data().toString(), "5000");
}

TEST_F(ResultGridTest, FixedColumnsStandLeftAndCopyingFollowsTheShownOrder)
{
    Open(TAdoCursorLocation::Client);
    EXPECT_EQ(grid.columnWidth(1), 100);
    grid.SetColumnFixed(2, true);
    EXPECT_TRUE(grid.IsColumnFixed(2));
    // Fixing a column moves it to the first visual position; with column 1 fixed, the visual order
    // becomes name, id, flag.
    EXPECT_EQ(grid.horizontalHeader()->visualIndex(2), 0);
    grid.SetColumnFixed(2, false);
    EXPECT_FALSE(grid.IsColumnFixed(2));
    grid.SetColumnFixed(1, true);
    EXPECT_EQ(grid.horizontalHeader()->visualIndex(1), 0);

    grid.selectRow(0);
    grid.selectionModel()->select(grid.model()->index(1, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The text follows the shown order, with tabs between cells and CR LF after each row: row 0 is
    // n1, 1, True, and row 1 has the empty NULL name, 2, False.
    EXPECT_EQ(grid.SelectionText(), QStringLiteral("n1\t1\tTrue\r\n\t2\tFalse\r\n"));
    grid.HideColumn(2);
    grid.CopySelection();
    // The hidden flag column is left out of what is copied.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("n1\t1\r\n\t2\r\n"));
}

TEST_F(ResultGridTest, EditingGoesThroughTheRecordViewAndStopsWhenReadOnly)
{
    Open(TAdoCursorLocation::Client);
    // Row 1 holds id 2, whose name is NULL.
    const QModelIndex name = grid.model()->index(1, 1);
    EXPECT_TRUE(grid.model()->flags(name) & Qt::ItemIsEditable);
    EXPECT_TRUE(grid.model()->flags(grid.model()->index(0, 2)) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(grid.model()->index(0, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // The editor shows "(NULL)" for a NULL field; leaving it so keeps the NULL.
    TResultGridDelegate delegate;
    QLineEdit editor;
    delegate.setEditorData(&editor, name);
    EXPECT_EQ(editor.text(), "(NULL)");
    // Committing the untouched "(NULL)" text starts no edit, so the record stays in Browse.
    delegate.setModelData(&editor, grid.model(), name);
    EXPECT_EQ(grid.RecordView()->State(), TAdoDataSetState::Browse);
    editor.setText("two");
    // The cell is made current first, so that the changed text is written to that record.
    grid.setCurrentIndex(name);
    delegate.setModelData(&editor, grid.model(), name);
    EXPECT_EQ(grid.RecordView()->State(), TAdoDataSetState::Edit);
    grid.setCurrentIndex(grid.model()->index(3, 1)); // moving on posts
    EXPECT_EQ(grid.RecordView()->State(), TAdoDataSetState::Browse);
    EXPECT_EQ(grid.model()->index(1, 1).data().toString(), "two");

    // The check box writes "True"/"False" and leaves the post to the row change.
    EXPECT_TRUE(grid.model()->setData(grid.model()->index(3, 2), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_EQ(grid.model()->index(3, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(grid.RecordView()->State(), TAdoDataSetState::Edit);
    // The pending check-box edit is dropped, so the read-only checks start from Browse.
    grid.RecordView()->Cancel();

    grid.SetReadOnly(true);
    EXPECT_FALSE(grid.model()->flags(name) & Qt::ItemIsEditable);
    EXPECT_FALSE(grid.model()->setData(name, "x"));

    TDataNavigator navigator;
    navigator.SetRecordView(grid.RecordView());
    // The navigator allows Insert until its own read-only switch is set, which also disables
    // Delete.
    EXPECT_TRUE(navigator.InsertAction()->isEnabled());
    navigator.SetReadOnly(true);
    EXPECT_FALSE(navigator.InsertAction()->isEnabled());
    EXPECT_FALSE(navigator.DeleteAction()->isEnabled());
}

TEST_F(ResultGridTest, ACellEditorBelongsToTheViewThatOpenedIt)
{
    // The fixed columns are a second view over the same model: an editor the grid opens must
    // report its end to the grid alone (Qt warns when a view hears of an editor not its own).
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        warnings << text;
    });
    Open(TAdoCursorLocation::Client);
    grid.setFocus();
    // The edit is repeated with column 0 free and then fixed, so the editor is opened while the
    // second view exists.
    for (const bool fixed : {false, true}) {
        grid.SetColumnFixed(0, fixed);
        const QModelIndex name = grid.model()->index(3, 1);
        grid.setCurrentIndex(name);
        grid.edit(name);
        auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(name));
        ASSERT_TRUE(editor);
        editor->setText(fixed ? "fixed" : "free");
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Return commits the editor before the current row changes.
        QApplication::sendEvent(editor, &enter);
        QApplication::processEvents();
        grid.setCurrentIndex(grid.model()->index(5, 1)); // moving on posts
        EXPECT_EQ(grid.model()->index(3, 1).data().toString(), fixed ? "fixed" : "free");
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings.filter("does not belong to this view").join('\n').toStdString(), "");
}

TEST_F(ResultGridTest, ALongTextIsEditedWholeOrNotAtAll)
{
    // hex(zeroblob(20000)) gives 40000 '0' characters, which become 'x', so id 1's name is 40000
    // characters long.
    connection.Execute("UPDATE t SET name = replace(hex(zeroblob(20000)), '0', 'x') WHERE id = 1");
    Open(TAdoCursorLocation::Client);
    const QModelIndex name = grid.model()->index(0, 1);
    ASSERT_EQ(name.data(Qt::EditRole).toString().size(), 40000);
    TResultGridDelegate delegate;

    // The grid's own editor holds the whole text, and what is typed is posted whole.
    std::unique_ptr<QWidget> editor(delegate.createEditor(&grid, QStyleOptionViewItem(), name));
    auto* edit = qobject_cast<QLineEdit*>(editor.get());
    ASSERT_TRUE(edit);
    delegate.setEditorData(edit, name);
    EXPECT_EQ(edit->text().size(), 40000);
    edit->setText(edit->text() + "y");
    grid.setCurrentIndex(name);
    delegate.setModelData(edit, grid.model(), name);
    grid.RecordView()->Post();
    EXPECT_EQ(grid.model()->index(0, 1).data(Qt::EditRole).toString().size(), 40001);

    // An editor that cannot hold it never posts a cut-off value.
    QLineEdit small;
    // A maximum of 100 is far below 40000, so the delegate makes this editor read-only, and
    // committing "cut" leaves the record in Browse with 40001 characters.
    small.setMaxLength(100);
    delegate.setEditorData(&small, name);
    EXPECT_TRUE(small.isReadOnly());
    small.setText("cut");
    delegate.setModelData(&small, grid.model(), name);
    EXPECT_EQ(grid.RecordView()->State(), TAdoDataSetState::Browse);
    EXPECT_EQ(grid.model()->index(0, 1).data(Qt::EditRole).toString().size(), 40001);
}

TEST_F(ResultGridTest, SelectAllFetchesEveryRow)
{
    Open(TAdoCursorLocation::Server);
    // Selecting every row of a server cursor first fetches all 5000 rows.
    grid.SelectAllRows();
    EXPECT_EQ(grid.model()->rowCount(), 5000);
    EXPECT_EQ(grid.SelectedRows().size(), 5000);
    EXPECT_EQ(grid.RecordView()->RecordCount(), 5000);
}

TEST_F(ResultGridTest, IncrementalSearchMovesToTheFirstMatchFromTheCurrentRow)
{
    Open(TAdoCursorLocation::Server);
    grid.setCurrentIndex(grid.model()->index(0, 1));
    grid.StartIncrementalSearch();
    EXPECT_TRUE(grid.SearchEdit()->isVisible());
    // The search ignores letter case: "N12" finds n12 at row 11.
    EXPECT_TRUE(grid.IncrementalSearch("N12"));
    EXPECT_EQ(grid.currentIndex().row(), 11);
    // n4999 is row 4998, beyond the first fetched batch.
    EXPECT_TRUE(grid.IncrementalSearch("n4999"));   // rows beyond those fetched are read
    EXPECT_EQ(grid.RecordView()->CurrentRow(), 4998);
    // Only n5000 follows row 4998 and it does not match, so the search does not wrap back to the
    // start.
    EXPECT_FALSE(grid.IncrementalSearch("n12"));    // not after the current record
    EXPECT_EQ(grid.RecordView()->CurrentRow(), 4998);
}

TEST_F(ResultGridTest, ABinaryCellIsDrawnWithoutReadingItsBytes)
{
    connection.Execute("CREATE TABLE b (id INTEGER PRIMARY KEY, data BLOB)");
    // One blob ends in a NUL byte; the other row's blob is NULL.
    connection.Execute("INSERT INTO b VALUES (1, x'41424300'), (2, NULL)");
    Open(TAdoCursorLocation::Client, "SELECT id, data FROM b ORDER BY id");
    // The owner's hook names the kind; it must be handed no text made from the bytes.
    QStringList handed;
    // The hook records the text it is handed for the blob column and replaces it with "(BLOB)".
    grid.GridModel()->SetDrawCell([&](qint64, int column, QString& text, QColor&) {
        if (column == 1) {
            handed << text;
            text = "(BLOB)";
        }
    });
    grid.viewport()->repaint();
    EXPECT_EQ(grid.model()->index(0, 1).data().toString(), "(BLOB)");
    EXPECT_EQ(grid.GridModel()->CellText(0, 1), "(BLOB)");
    ASSERT_FALSE(handed.isEmpty());
    // The "." filter keeps only non-empty texts, so every text handed in must be empty.
    EXPECT_EQ(handed.filter(QRegularExpression(".")), QStringList());
    // The record view still returns the stored bytes, including the trailing NUL.
    EXPECT_EQ(grid.RecordView()->Bytes(0, 1), QByteArray("ABC\0", 4));
}

TEST_F(ResultGridTest, TheLastRecordCommandShowsAndSelectsTheLastRow)
{
    // The fixed columns' view scrolls with the grid; it lays out rows that have just arrived
    // later than the grid does (never while it is hidden), whether a column is fixed or was.
    enum class TFixed { Never, Now, Before };
    // Each cursor location is tried with no column fixed, with a column fixed, and with a column
    // fixed and then released before jumping.
    for (const TAdoCursorLocation location : {TAdoCursorLocation::Server, TAdoCursorLocation::Client})
        for (const TFixed fixed : {TFixed::Never, TFixed::Now, TFixed::Before}) {
            Open(location);
            const char* const fixedNames[] = {"no column fixed", "a column fixed", "a column fixed before"};
            const std::string name = std::string(location == TAdoCursorLocation::Server ? "server" : "client")
                                     + " cursor, " + fixedNames[int(fixed)];
            TDataNavigator navigator;
            navigator.SetRecordView(grid.RecordView());
            grid.SetColumnFixed(0, fixed != TFixed::Never);
            grid.setCurrentIndex(grid.model()->index(0, 1));
            grid.doItemsLayout(); // the rows read so far are laid out, as once the grid has been painted
            grid.SetColumnFixed(0, fixed == TFixed::Now);
            navigator.LastAction()->trigger();
            grid.doItemsLayout(); // as the next paint finds it
            EXPECT_EQ(grid.RecordView()->RecordCount(), 5000) << name;
            EXPECT_EQ(grid.currentIndex().row(), 4999) << name;
            EXPECT_EQ(grid.SelectedRows(), QList<int>{4999}) << name;
            // The last row must lie wholly inside the viewport after the jump.
            const QRect last = grid.visualRect(grid.model()->index(4999, 1));
            EXPECT_TRUE(grid.viewport()->rect().contains(last))
                << name << ": the rows shown are " << grid.rowAt(0) + 1 << " to "
                << grid.rowAt(grid.viewport()->height() - 1) + 1;
        }
}

TEST_F(ResultGridTest, TypingIntoAReadOnlyResultOpensNoEditorAndSaysWhy)
{
    struct TCase {
        const char* sql;
        bool switchedOff;
        QString why;
    };
    // The join result is read-only by itself, while the single-table result is made read-only by
    // switching it off; each case expects its own hint text.
    const TCase cases[] = {
        {"SELECT a.id, b.name FROM t a JOIN t b ON b.id = a.id ORDER BY a.id, b.name", false,
         QStringLiteral("読み取り専用")},
        {"SELECT id, name FROM t ORDER BY id", true, QStringLiteral("許可されていません")},
    };
    grid.setFocus();
    for (const TCase& c : cases) {
        Open(TAdoCursorLocation::Client, c.sql);
        grid.SetReadOnly(c.switchedOff);
        grid.RecordView()->SetReadOnly(c.switchedOff);
        TDataNavigator navigator;
        navigator.SetReadOnly(c.switchedOff);
        navigator.SetRecordView(grid.RecordView());
        const QModelIndex cell = grid.model()->index(3, 1);
        grid.setCurrentIndex(cell);
        QToolTip::hideText();
        for (const Qt::Key key : {Qt::Key_N, Qt::Key_F2}) {
            // A printable key and F2 are both ways to start editing a cell.
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_N ? "n" : "");
            QApplication::sendEvent(&grid, &press);
            EXPECT_EQ(grid.indexWidget(cell), nullptr) << c.sql;
            // The typed key must neither open an editor nor move the current cell, for example by
            // searching.
            EXPECT_EQ(grid.currentIndex(), cell) << c.sql << ": the typed key moved the cursor";
            EXPECT_TRUE(QToolTip::isVisible() && QToolTip::text().contains(c.why))
                << c.sql << ": the hint is \"" << QToolTip::text().toStdString() << "\"";
        }
        EXPECT_FALSE(navigator.InsertAction()->isEnabled());
        EXPECT_TRUE(navigator.InsertAction()->toolTip().contains(c.why)) << c.sql;
        EXPECT_TRUE(navigator.DeleteAction()->toolTip().contains(c.why)) << c.sql;
    }

    // A result that can be changed opens the editor on the typed key, and its buttons say no more.
    Open(TAdoCursorLocation::Client, "SELECT id, name FROM t ORDER BY id, name");
    grid.SetReadOnly(false);
    grid.RecordView()->SetReadOnly(false);
    TDataNavigator navigator;
    navigator.SetRecordView(grid.RecordView());
    // A result that can be changed shows the plain Insert tooltip, with no reason added.
    EXPECT_EQ(navigator.InsertAction()->toolTip(), QStringLiteral("挿入"));
    const QModelIndex cell = grid.model()->index(3, 1);
    grid.setCurrentIndex(cell);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(&grid, &press);
    auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(cell));
    ASSERT_TRUE(editor);
    // The typed character opens the editor and becomes its text.
    EXPECT_EQ(editor->text(), "x");
}
