/*
 * Tests for TVgDataGrid, a Qt table widget whose row 0 and column 0 are fixed title cells. They
 * cover how keys and grid options add, insert and delete rows, how cells are read and written by
 * column caption with boolean and integer conversion, how the column collection follows the column
 * count, and how display masks, boolean check boxes, the clipboard, input methods, column menus
 * and a background picture behave. Press and Click deliver events with QApplication::sendEvent, so
 * each is handled before the call returns and no event loop is needed. MakeGrid builds a fresh
 * grid for each case, with every cell labelled by its own position, so moved cells can be
 * recognised by their text. Tests that compare pixels show the grid and repaint the viewport
 * before grabbing it.
 */
#include "Common/VgError.h"
#include "documents/VgDataGrid.h"
#include "documents/VgDataGridInplaceEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

// Failures show texts, not code units.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

// Sends only a key press, never the release. The text argument is what a widget would type, so
// Space is sent with " " to test whether it toggles or types.
void Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &event);
}

// Simulates a full click. The press carries the button both as the cause and as the held buttons,
// while the release holds none, as after a real release.
void Click(QWidget* target, const QPoint& pos, Qt::MouseButton button)
{
    const QPointF global = target->mapToGlobal(QPointF(pos));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), global, button, button, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), global, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// A grid of three columns (the fixed one and "A", "B") and the given number of data rows,
// each cell holding "col,row".
std::unique_ptr<TVgDataGrid> MakeGrid(int dataRows)
{
    auto grid = std::make_unique<TVgDataGrid>();
    grid->resize(400, 300);
    grid->SetColCount(3);
    // One more row than data rows, because row 0 is the fixed title row: MakeGrid(2) gives
    // RowCount 3, with data in rows 1 and 2.
    grid->SetRowCount(dataRows + 1);
    grid->Columns()[1]->Title()->SetCaption("A");
    grid->Columns()[2]->Title()->SetCaption("B");
    // Every cell gets "col,row" text, the fixed ones included, so cell (2,1) holds "2,1" and title
    // cell (2,0) holds "2,0", which shows once a caption is cleared.
    for (int r = 0; r < grid->RowCount(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c)
            grid->SetCells(c, r, QStringLiteral("%1,%2").arg(c).arg(r));
    // Adds goTabs to the grid's existing options rather than replacing them.
    grid->SetOptions(grid->Options() | goTabs);
    return grid;
}

// Reads the stored values (Cells, not display text) of all columns, fixed column 0 included.
QStringList RowTexts(const TVgDataGrid& grid, int row)
{
    QStringList texts;
    for (int c = 0; c < grid.ColCount(); ++c)
        texts << grid.Cells(c, row);
    return texts;
}

} // namespace

TEST(VgDataGrid, RowKeysFollowTheGridOptions)
{
    // Each case starts a fresh grid with dataRows data rows at (startCol, startRow) and presses
    // one key. It then checks RowCount, Col and Row, and how often BeforeInsert and BeforeDelete
    // fired. For example, Down on (1,2) of a two-data-row grid with dgoAppendRow grows RowCount
    // from 3 to 4, moves to row 3 and fires one insert.
    const struct {
        const char* name;
        TVgDataGridOptions options;
        int rowCountMin;
        int dataRows, startCol, startRow;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool throughEditor;
        int rowCount, col, row;  // afterwards
        int inserts, deletes;
    } cases[] = {
        {"Down on the last row appends and moves in", dgoAppendRow, 0, 2, 1, 2, Qt::Key_Down, {}, false, 4, 1, 3, 1, 0},
        {"Down in the editor on the last row appends too", dgoAppendRow, 0, 2, 1, 2, Qt::Key_Down, {}, true, 4, 1, 3, 1, 0},
        {"Down above the last row only moves", dgoAppendRow, 0, 2, 1, 1, Qt::Key_Down, {}, false, 3, 1, 2, 0, 0},
        {"Tab on the last cell appends", dgoAppendRow, 0, 2, 2, 2, Qt::Key_Tab, {}, false, 4, 1, 3, 1, 0},
        {"Tab in the editor on the last cell appends", dgoAppendRow, 0, 2, 2, 2, Qt::Key_Tab, {}, true, 4, 1, 3, 1, 0},
        {"Shift+Tab on the last cell does not", dgoAppendRow, 0, 2, 2, 2, Qt::Key_Backtab, Qt::ShiftModifier, false, 3, 1, 2, 0, 0},
        {"without the option Down stays", {}, 0, 2, 1, 2, Qt::Key_Down, {}, false, 3, 1, 2, 0, 0},
        {"without the option Tab wraps to the top", {}, 0, 2, 2, 2, Qt::Key_Tab, {}, false, 3, 1, 1, 0, 0},
        {"Ctrl+Insert inserts at the current row", dgoInsertRow, 0, 2, 1, 1, Qt::Key_Insert, Qt::ControlModifier, false, 4, 1, 1, 1, 0},
        {"Ctrl+Insert in the editor inserts too", dgoInsertRow, 0, 2, 1, 1, Qt::Key_Insert, Qt::ControlModifier, true, 4, 1, 1, 1, 0},
        {"Ctrl+Insert in the editor without the option stays there", {}, 0, 2, 1, 1, Qt::Key_Insert, Qt::ControlModifier, true, 3, 1, 1, 0, 0},
        {"Ctrl+Delete deletes the current row", dgoDeleteRow, 0, 3, 1, 2, Qt::Key_Delete, Qt::ControlModifier, true, 3, 1, 2, 0, 1},
        {"Ctrl+Delete keeps the least row count", dgoDeleteRow, 2, 1, 1, 1, Qt::Key_Delete, Qt::ControlModifier, false, 2, 1, 1, 0, 1},
        {"Ctrl+Delete without the option does nothing", {}, 0, 3, 1, 2, Qt::Key_Delete, Qt::ControlModifier, false, 4, 1, 2, 0, 0},
    };
    // In the Ctrl+Delete case with rowCountMin 2 and one data row, RowCount stays 2, yet
    // BeforeDelete still fires once. Without the option, Tab on the last cell (2,2) wraps to the
    // first data cell (1,1).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = MakeGrid(c.dataRows);
        grid->SetDataGridOptions(c.options);
        grid->SetRowCountMin(c.rowCountMin);
        // Stops the case if the start cell cannot become current, since every expected position is
        // counted from it.
        ASSERT_TRUE(grid->MoveCurrent(c.startCol, c.startRow));
        int inserts = 0;
        int deletes = 0;
        // The sender must be the grid even when the key goes to the in-place editor, so handlers
        // never see the editor.
        grid->BeforeInsert = [&](QObject* sender) { EXPECT_EQ(sender, grid.get()); ++inserts; };
        grid->BeforeDelete = [&](QObject* sender) { EXPECT_EQ(sender, grid.get()); ++deletes; };
        QWidget* target = grid.get();
        // These cases check that the in-place editor passes row keys to the grid instead of
        // consuming them.
        if (c.throughEditor) {
            grid->ShowEditor();
            ASSERT_TRUE(grid->EditorMode());
            target = grid->InplaceEditor();
        }
        Press(target, c.key, c.modifiers);
        EXPECT_EQ(grid->RowCount(), c.rowCount);
        EXPECT_EQ(grid->Col(), c.col);
        EXPECT_EQ(grid->Row(), c.row);
        EXPECT_EQ(inserts, c.inserts);
        EXPECT_EQ(deletes, c.deletes);
    }
}

TEST(VgDataGrid, RowOperationsMoveCellsOfAllColumns)
{
    auto grid = MakeGrid(3);
    // Inserting at row 2 of three data rows gives RowCount 5. Row 2 is empty in every column,
    // fixed column 0 too, and old rows 2 and 3 move to rows 3 and 4.
    grid->InsertRow(2);
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(RowTexts(*grid, 1), QStringList({"0,1", "1,1", "2,1"}));
    EXPECT_EQ(RowTexts(*grid, 2), QStringList({"", "", ""}));
    EXPECT_EQ(RowTexts(*grid, 3), QStringList({"0,2", "1,2", "2,2"}));
    EXPECT_EQ(RowTexts(*grid, 4), QStringList({"0,3", "1,3", "2,3"}));

    // Deleting row 1 moves the blank row up to row 1 and shifts old row 3 from row 4 to row 3,
    // leaving RowCount 4.
    grid->DeleteRow(1);
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(RowTexts(*grid, 1), QStringList({"", "", ""}));
    EXPECT_EQ(RowTexts(*grid, 3), QStringList({"0,3", "1,3", "2,3"}));

    // The last data row with a least row count of 2: only the non-fixed cells are emptied.
    auto single = MakeGrid(1);
    // The grid has RowCount 2, equal to the minimum, so DeleteRow keeps the row and clears it
    // instead.
    single->SetRowCountMin(2);
    single->DeleteRow(1);
    EXPECT_EQ(single->RowCount(), 2);
    EXPECT_EQ(RowTexts(*single, 1), QStringList({"0,1", "", ""}));

    // A single data row stays even without a least row count.
    auto lone = MakeGrid(1);
    // RowCount 2 means the fixed row plus the one data row.
    lone->DeleteRow(1);
    EXPECT_EQ(lone->RowCount(), 2);

    // AppendRow leaves the current cell where it was.
    auto appended = MakeGrid(2);
    appended->MoveCurrent(2, 1);
    appended->AppendRow();
    EXPECT_EQ(appended->RowCount(), 4);
    EXPECT_EQ(appended->Col(), 2);
    EXPECT_EQ(appended->Row(), 1);
}

TEST(VgDataGrid, RowCountMinRaisesTheRowCount)
{
    auto grid = MakeGrid(1);
    // The row count rises from 2 to 5. A negative minimum is stored as 0, and lowering the minimum
    // never shrinks the grid.
    grid->SetRowCountMin(5);
    EXPECT_EQ(grid->RowCount(), 5);
    grid->SetRowCountMin(-3);
    EXPECT_EQ(grid->RowCountMin(), 0);
    EXPECT_EQ(grid->RowCount(), 5);
}

TEST(VgDataGrid, CellsByCaption)
{
    auto grid = MakeGrid(2);
    grid->SetCellText("B", 1, "x");
    EXPECT_EQ(grid->Cells(2, 1), "x");
    EXPECT_EQ(grid->GetCellText("A", 2), "1,2");
    // Booleans are stored as "-1" for true and "0" for false.
    grid->SetCellAsBoolean("A", 1, true);
    EXPECT_EQ(grid->Cells(1, 1), "-1");
    EXPECT_TRUE(grid->GetCellAsBoolean("A", 1));
    grid->SetCellAsBoolean("A", 1, false);
    EXPECT_EQ(grid->Cells(1, 1), "0");
    grid->SetCellText("B", 2, "42");
    EXPECT_EQ(grid->GetCellAsInteger("B", 2), 42);
    // Captions match exactly and the first match wins.
    grid->Columns()[2]->Title()->SetCaption("A");
    // Columns 1 and 2 are now both captioned "A", so the lookup returns 1. The lowercase "a" gives
    // -1 because captions are compared case by case.
    EXPECT_EQ(grid->ColumnIndexByCaption("A"), 1);
    EXPECT_EQ(grid->ColumnIndexByCaption("a"), -1);

    // Each call must throw EVgError. A null message accepts any message, and only the
    // unknown-caption cases check the text. Some calls first write column A of row 2 successfully
    // and throw only on the read.
    const struct { const char* name; std::function<void()> call; const char* message; } failures[] = {
        {"unknown caption", [&] { grid->SetCellText("X", 1, "y"); }, "列 X は見つかりません"},
        {"unknown caption for reading", [&] { grid->GetCellText("列名", 1); }, "列 列名 は見つかりません"},
        {"not a boolean", [&] { grid->SetCellText("A", 2, "abc"); grid->GetCellAsBoolean("A", 2); }, nullptr},
        {"empty integer", [&] { grid->SetCellText("A", 2, ""); grid->GetCellAsInteger("A", 2); }, nullptr},
        {"not an integer", [&] { grid->SetCellText("A", 2, "1.5"); grid->GetCellAsInteger("A", 2); }, nullptr},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        try {
            f.call();
            ADD_FAILURE() << "no exception";
        } catch (const EVgError& error) {
            if (f.message) {
                EXPECT_EQ(error.message(), QString::fromUtf8(f.message));
            }
        }
    }
    // Cell (1,1) still holds the "0" written before the failures, since every failing call touched
    // only row 2 or an unknown column.
    EXPECT_EQ(grid->Cells(1, 1), "0"); // the failed calls changed nothing else
}

TEST(VgDataGrid, ColumnCollectionAndColumnCountStayEqual)
{
    TVgDataGrid grid;
    EXPECT_EQ(grid.Columns().Count(), grid.ColCount());
    const int before = grid.ColCount();
    // A new column is appended, so its InternalCol equals the old count.
    TVgColumn* added = grid.Columns().Add();
    EXPECT_EQ(grid.ColCount(), before + 1);
    EXPECT_EQ(added->InternalCol(), before);
    grid.SetColCount(3);
    EXPECT_EQ(grid.Columns().Count(), 3);
    grid.SetColCount(6);
    EXPECT_EQ(grid.Columns().Count(), 6);
    grid.Columns().Delete(5);
    EXPECT_EQ(grid.ColCount(), 5);
    EXPECT_EQ(grid.Columns().Count(), 5);

    TVgDataGrid other;
    other.Columns()[1]->Title()->SetCaption("X");
    other.Columns()[1]->SetReadOnly(true);
    other.Columns()[1]->SetMaxLength(5); // not copied
    // The grid takes the other grid's column count, caption and read-only flag, and MaxLength
    // stays at its default of 0.
    grid.SetColumns(other.Columns());
    EXPECT_EQ(grid.ColCount(), other.ColCount());
    EXPECT_EQ(grid.Columns()[1]->Title()->Caption(), "X");
    EXPECT_TRUE(grid.Columns()[1]->ReadOnly());
    EXPECT_EQ(grid.Columns()[1]->MaxLength(), 0);
}

TEST(VgDataGrid, DraggedColumnTakesItsItemAndCellsAlong)
{
    auto grid = MakeGrid(1);
    grid->SetOptions(grid->Options() | goColMoving);
    grid->SetColWidths(1, 50);
    grid->SetColWidths(2, 90);
    TVgColumn* a = grid->Columns()[1];
    // After the drag, the TVgColumn object, its stored cells and its width all sit at index 2, and
    // B's move to index 1.
    grid->horizontalHeader()->moveSection(0, 1); // the user drags "A" behind "B"
    EXPECT_EQ(grid->Columns()[2], a);
    EXPECT_EQ(grid->CellDisplayText(1, 0), "B");
    EXPECT_EQ(RowTexts(*grid, 1), QStringList({"0,1", "2,1", "1,1"}));
    // The widths swapped with their columns: 90 was set on B and 50 on A.
    EXPECT_EQ(grid->ColWidths(1), 90);
    EXPECT_EQ(grid->ColWidths(2), 50);
    EXPECT_EQ(grid->horizontalHeader()->visualIndex(0), 0); // cells moved, not the view's order
}

TEST(VgDataGrid, ColumnValuesFollowTheirDefaultsUntilSet)
{
    TVgDataGrid grid;
    TVgColumn* column = grid.Columns()[1];
    // A column that was never given a color or font reads the grid's.
    EXPECT_EQ(column->Color(), grid.Color());
    EXPECT_EQ(column->Font(), grid.font());
    EXPECT_EQ(column->DropDownRows(), 7u);
    EXPECT_EQ(column->AssignedValues(), TVgColumnValues());
    QFont big = grid.font();
    big.setPointSize(big.pointSize() + 5);
    grid.setFont(big);
    // The grid's font changed after the column was made, and the column and its title follow it,
    // so the value is read from the grid, not copied.
    EXPECT_EQ(column->Font(), big);
    EXPECT_EQ(column->Title()->Font(), big);
    column->SetAlignment(Qt::AlignRight);
    column->SetColor(Qt::yellow);
    EXPECT_EQ(column->AssignedValues(), cvAlignment | cvColor);
    column->SetFormat(cfNumber);
    column->SetDisplayMask("0.0");
    // Changing the format clears the display mask set for the previous format.
    column->SetFormat(cfDate);
    EXPECT_TRUE(column->DisplayMask().isEmpty());
    column->PickList() << "a";
    // The reset clears every assigned flag, so alignment falls back to left and the pick list is
    // emptied.
    column->ResetToDefaults();
    EXPECT_EQ(column->AssignedValues(), TVgColumnValues());
    EXPECT_EQ(column->Alignment(), Qt::AlignLeft);
    EXPECT_FALSE(column->HasPickList());
    // Setting the default value itself still makes it the column's own; so for the title.
    column->SetAlignment(Qt::AlignLeft);
    column->SetReadOnly(false);
    column->Title()->SetCaption(QString());
    EXPECT_EQ(column->AssignedValues(), cvAlignment | cvReadOnly | cvTitleCaption);

    // SetVersion is ignored and Version stays "2.0".
    grid.SetVersion("9.9");
    EXPECT_EQ(grid.Version(), "2.0");
}

TEST(VgDataGrid, DisplayMasksAndTitles)
{
    auto grid = MakeGrid(3);
    TVgColumn* number = grid->Columns()[1];
    number->SetFormat(cfNumber);
    number->SetDisplayMask("#,##0.00");
    TVgColumn* date = grid->Columns()[2];
    date->SetFormat(cfDate);
    date->SetDisplayMask("yyyy年m月d日");
    // "1234.5" with mask "#,##0.00" shows as "1,234.50". Text that is not a number, or an
    // impossible date such as 2001/2/30, is shown unchanged.
    const struct { int col; const char* text; const char* shown; } cases[] = {
        {1, "1234.5", "1,234.50"},
        {1, "abc", "abc"},
        {1, "", ""},
        {2, "2001/2/3", "2001年2月3日"},
        {2, "2001/2/30", "2001/2/30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        grid->SetCells(c.col, 1, QString::fromUtf8(c.text));
        EXPECT_EQ(grid->CellDisplayText(c.col, 1), QString::fromUtf8(c.shown));
        EXPECT_EQ(grid->Cells(c.col, 1), QString::fromUtf8(c.text)); // the cell keeps its value
    }
    grid->Columns()[2]->Title()->SetCaption("");
    EXPECT_EQ(grid->CellDisplayText(2, 0), "2,0"); // no caption: the fixed cell's own text
    EXPECT_EQ(grid->CellDisplayText(1, 0), "A");
}

TEST(VgDataGrid, TheCurrentCellOfAGridWithoutFocusShowsItsText)
{
    auto grid = MakeGrid(2);
    QWidget other;
    other.show();
    grid->show();
    // Focus goes to another shown widget, and processEvents lets it settle, so the assert confirms
    // the cell is drawn by a grid without focus.
    other.setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(grid->hasFocus());
    ASSERT_TRUE(grid->MoveCurrent(1, 1));
    const auto cellImage = [&](const QString& text) {
        grid->SetCells(1, 1, text);
        grid->viewport()->repaint();
        return grid->viewport()->grab(grid->CellRect(1, 1)).toImage();
    };
    // If the unfocused current cell hid its text, both grabs would be equal.
    EXPECT_NE(cellImage("WWWW"), cellImage(""));
}

TEST(VgDataGrid, BooleanCellsToggleAndDrawACheckBox)
{
    auto grid = MakeGrid(2);
    grid->Columns()[2]->SetFormat(cfBoolean);
    grid->show();
    QApplication::processEvents();
    const auto cellImage = [&](const QString& text) {
        grid->SetCells(2, 2, text);
        grid->viewport()->repaint();
        return grid->viewport()->grab(grid->CellRect(2, 2)).toImage();
    };
    const QImage checked = cellImage("-1");
    // "True" and "-1" draw the same checked box.
    EXPECT_EQ(cellImage("True"), checked);
    const QImage unchecked = cellImage("0");
    EXPECT_NE(unchecked, checked);
    EXPECT_EQ(cellImage("abc"), unchecked); // unreadable counts as false

    // Selecting a boolean cell switches editing off, so Space toggles instead of typing.
    grid->SetCells(2, 1, "True");
    ASSERT_TRUE(grid->MoveCurrent(2, 1));
    // Moving onto a boolean column removes goEditing from the options, so Space reaches the toggle
    // and no editor opens.
    EXPECT_FALSE(grid->Options() & goEditing);
    Press(grid.get(), Qt::Key_Space, {}, " ");
    // The toggle writes "0" even though the cell held "True", so toggled cells are always stored
    // in the numeric form.
    EXPECT_EQ(grid->Cells(2, 1), "0");
    EXPECT_FALSE(grid->EditorMode());
    Press(grid.get(), Qt::Key_Space, {}, " ");
    EXPECT_EQ(grid->Cells(2, 1), "-1");

    // A click on a boolean cell selects and toggles it.
    grid->SetCells(2, 2, "0");
    // The click lands on row 2 while row 1 is current, so it both moves the current row and
    // toggles the cell.
    Click(grid->viewport(), grid->CellRect(2, 2).center(), Qt::LeftButton);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Cells(2, 2), "-1");

    // Back on a text column editing is on again.
    ASSERT_TRUE(grid->MoveCurrent(1, 1));
    EXPECT_TRUE(grid->Options() & goEditing);
}

TEST(VgDataGrid, ClipboardWorksOnTheCurrentCell)
{
    auto grid = MakeGrid(2);
    QClipboard* clipboard = QApplication::clipboard();
    grid->Columns()[2]->SetReadOnly(true);
    grid->MoveCurrent(2, 1);
    // Column 2 is read-only, so Cut only copies and Paste leaves the cell alone.
    grid->CutToClipboard();
    EXPECT_EQ(clipboard->text(), "2,1");
    EXPECT_EQ(grid->Cells(2, 1), "2,1"); // read-only: copied, left as it is
    clipboard->setText("pasted");
    grid->PasteFromClipboard();
    EXPECT_EQ(grid->Cells(2, 1), "2,1");

    grid->MoveCurrent(1, 2);
    grid->CopyToClipboard();
    EXPECT_EQ(clipboard->text(), "1,2");
    grid->CutToClipboard();
    EXPECT_EQ(grid->Cells(1, 2), "");
    clipboard->setText("pasted");
    grid->PasteFromClipboard();
    EXPECT_EQ(grid->Cells(1, 2), "pasted");

    // With the editor open the commands work on its text.
    grid->ShowEditor();
    ASSERT_TRUE(grid->EditorMode());
    // The editor shows "pasted". Selecting the first three characters and cutting puts "pas" on
    // the clipboard, and the cell shows "ted" at once, with no post.
    grid->InplaceEditor()->setSelection(0, 3);
    grid->CutToClipboard();
    EXPECT_EQ(clipboard->text(), "pas");
    EXPECT_EQ(grid->Cells(1, 2), "ted");
}

TEST(VgDataGrid, InputMethodOpensTheEditor)
{
    auto grid = MakeGrid(1);
    grid->MoveCurrent(1, 1);
    ASSERT_FALSE(grid->EditorMode());
    QInputMethodEvent composing(QStringLiteral("にほん"), {});
    // A composing event sent to the grid itself opens the editor. The commit then goes to the
    // editor, and its text reaches the cell.
    QApplication::sendEvent(grid.get(), &composing);
    EXPECT_TRUE(grid->EditorMode());
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("日本"));
    QApplication::sendEvent(grid->InplaceEditor(), &commit);
    EXPECT_EQ(grid->Cells(1, 1), "日本");
}

TEST(VgDataGrid, RightClickShowsTheColumnsMenu)
{
    auto grid = MakeGrid(2);
    grid->show();
    QMenu menu;
    menu.addAction("x");
    grid->Columns()[2]->SetPopupMenu(&menu);
    // Column 1 has no popup menu, so right-clicking it shows nothing. Column 2's menu opens and is
    // tagged with the grid under "PopupComponent".
    Click(grid->viewport(), grid->CellRect(1, 1).center(), Qt::RightButton);
    EXPECT_FALSE(menu.isVisible());
    Click(grid->viewport(), grid->CellRect(2, 1).center(), Qt::RightButton);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.property("PopupComponent").value<QObject*>(), grid.get());
    // Hides the menu so it does not stay open after the test.
    menu.hide();
}

TEST(VgDataGrid, BackgroundPictureIsTiledBehindCells)
{
    auto grid = MakeGrid(2);
    grid->resize(300, 200);
    // Data cells are emptied so no text covers the picture at the sampled points.
    for (int r = 1; r < grid->RowCount(); ++r)
        for (int c = 1; c < grid->ColCount(); ++c)
            grid->SetCells(c, r, "");
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 0));
    grid->SetBGImage(picture);
    grid->show();
    grid->MoveCurrent(1, 1);
    grid->viewport()->repaint();
    const QImage shot = grid->viewport()->grab().toImage();
    const QRect other = grid->CellRect(2, 2);
    EXPECT_EQ(shot.pixelColor(other.center()), QColor(255, 0, 0));
    const QRect selected = grid->CellRect(1, 1);
    // The current cell shows cyan, the inverse of the red picture. The sample point is 3 pixels
    // below the cell's center.
    EXPECT_EQ(shot.pixelColor(selected.center() + QPoint(0, 3)), QColor(0, 255, 255)); // inverted
    // Below the last row the picture continues.
    EXPECT_EQ(shot.pixelColor(QPoint(5, shot.height() - 5)), QColor(255, 0, 0));
}
