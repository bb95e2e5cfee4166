/*
 * Tests the grid's in-place cell editor by sending it key and mouse events directly. The areas
 * covered are committing and normalising cell text, choosing the cell button from column settings,
 * length limits, the pick-list popup and its incremental search, list-bound cells and the ellipsis
 * button. Each test builds an EditorFixture, moves the current cell and shows the editor, then
 * checks the grid's cells. The cells follow the editor's text while typing, so the tests can check
 * them between keys.
 */
#include "documents/VgDataGrid.h"
#include "documents/VgDataGridInplaceEdit.h"
#include "documents/VgPopupListbox.h"

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QScreen>
#include <gtest/gtest.h>

// Failures show texts, not code units.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

// sendEvent delivers the press synchronously, so the editor has handled it before the next check
// runs. No matching release event is sent.
void Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &event);
}

void Type(QWidget* target, const QString& text)
{
    // The key code comes from parsing the character as a key sequence, or is 0 when that gives
    // nothing. The character itself always travels as the event text, which is what the editor
    // inserts.
    for (QChar c : text)
        Press(target, QKeySequence(QString(c)).isEmpty() ? 0 : QKeySequence(QString(c))[0].key(), {}, QString(c));
}

// Columns: 1 number, 2 date, 3 with a pick list, 4 plain text. One data row.
struct EditorFixture {
    // Column 0 stays unformatted. Columns 1 and 2 get the number and date formats that the commit
    // cases rely on. Column 3's caption and its two items are what the pick-list handler and the
    // popup are expected to receive.
    EditorFixture()
    {
        grid.resize(500, 120);
        grid.SetColCount(5);
        grid.SetRowCount(3);
        grid.SetOptions(grid.Options() | goTabs);
        grid.Columns()[1]->SetFormat(cfNumber);
        grid.Columns()[2]->SetFormat(cfDate);
        grid.Columns()[3]->Title()->SetCaption("方向");
        grid.Columns()[3]->PickList() << "ASC" << "DESC";
        grid.Columns()[4]->Title()->SetCaption("文字");
    }
    // Row 1 is the only row the constructor prepares. The editor returned is the grid's own one
    // after ShowEditor, and callers assert it is not null.
    TVgDataGridInplaceEdit* Edit(int col, int row = 1)
    {
        grid.MoveCurrent(col, row);
        grid.ShowEditor();
        return grid.CellEditor();
    }
    TVgDataGrid grid;
};

} // namespace

TEST(VgDataGridInplaceEdit, CommitNormalisesNumbersAndDates)
{
    // Built in the same year/month/day form that committed dates take, so a "today" case compares
    // equal as a string.
    const QString today = QDate::currentDate().toString("yyyy/MM/dd");
    const struct {
        const char* name;
        int col;
        const char* start;
        const char* typed;
        int key;
        const char* stored;
        bool beeps;
    } cases[] = {
        {"number 3.10 with Down", 1, "", "3.10", Qt::Key_Down, "3.1", false},
        {"number with Tab", 1, "7", "1.50", Qt::Key_Tab, "1.5", false},
        {"number that is not one", 1, "7", "abc", Qt::Key_Right, "7", true},
        {"t is today", 2, "", "t", Qt::Key_Tab, nullptr, false},
        {"D is today too", 2, "", "D", Qt::Key_Tab, nullptr, false},
        {"a date is written in the short form", 2, "", "2001/2/3", Qt::Key_Up, "2001/02/03", false},
        {"an impossible date is refused and restored", 2, "2000/01/01", "2001/2/30", Qt::Key_Tab, "2000/01/01", true},
        {"text stays as typed", 4, "", "3.10", Qt::Key_Down, "3.10", false},
        {"an emptied number stays empty", 1, "5", "", Qt::Key_Down, "", false},
    };
    // A fresh fixture per case keeps one case's text, events and Modified flag from leaking into
    // the next. A null stored text means today's date.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture f;
        f.grid.SetCells(c.col, 1, QString::fromUtf8(c.start));
        int changes = 0;
        // Counts user-change notifications. Every notification must name the editor as its sender,
        // not the grid.
        f.grid.OnUserChanged = [&](QObject* sender) {
            EXPECT_EQ(sender, f.grid.CellEditor());
            ++changes;
        };
        TVgDataGridInplaceEdit* editor = f.Edit(c.col);
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->StartingText(), QString::fromUtf8(c.start));
        // The editor opens with its whole text selected, so an empty typed text becomes a Delete
        // that clears the cell instead.
        if (*c.typed)
            Type(editor, QString::fromUtf8(c.typed)); // the whole text is selected, so typing replaces it
        else
            Press(editor, Qt::Key_Delete);
        EXPECT_EQ(f.grid.Cells(c.col, 1), QString::fromUtf8(c.typed)); // the cell follows the typing
        // The leaving key commits. For example "3.10" then Down stores "3.1", while "2001/2/30"
        // then Tab is refused and "2000/01/01" is put back.
        Press(editor, c.key);
        EXPECT_EQ(f.grid.Cells(c.col, 1), c.stored ? QString::fromUtf8(c.stored) : today);
        // Exactly one notification per case, the refused inputs included.
        EXPECT_EQ(changes, 1);
        EXPECT_FALSE(editor->Modified());
    }
}

// The cell is left without typing, so "1.50" is not rewritten to "1.5" and no change is reported.
// Normalising only happens when an edit is committed.
TEST(VgDataGridInplaceEdit, AnUnchangedCellIsNotCommitted)
{
    EditorFixture f;
    f.grid.SetCells(1, 1, "1.50");
    int changes = 0;
    f.grid.OnUserChanged = [&](QObject*) { ++changes; };
    TVgDataGridInplaceEdit* editor = f.Edit(1);
    Press(editor, Qt::Key_Tab);
    EXPECT_EQ(f.grid.Cells(1, 1), "1.50");
    EXPECT_EQ(changes, 0);
}

TEST(VgDataGridInplaceEdit, ButtonKindFollowsTheColumn)
{
    const struct {
        const char* name;
        TVgColumnButtonStyle style;
        QStringList pickList;
        bool readOnly;
        bool limitToList;
        TVgDataGridInplaceEdit::TButtonKind kind;
        bool editorReadOnly;
    } cases[] = {
        {"auto without items", cbsAuto, {}, false, false, TVgDataGridInplaceEdit::bkNone, false},
        {"auto with one item", cbsAuto, {"x"}, false, false, TVgDataGridInplaceEdit::bkPickList, false},
        {"auto on a read-only column", cbsAuto, {"x"}, true, false, TVgDataGridInplaceEdit::bkNone, true},
        {"limited to the list", cbsAuto, {"x"}, false, true, TVgDataGridInplaceEdit::bkPickList, true},
        {"ellipsis", cbsEllipsis, {}, false, false, TVgDataGridInplaceEdit::bkEllipsis, false},
        {"none despite items", cbsNone, {"x"}, false, false, TVgDataGridInplaceEdit::bkNone, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture f;
        // Column 4 has no pick list or button from the fixture, so each case's settings alone
        // decide the kind.
        TVgColumn* column = f.grid.Columns()[4];
        column->SetButtonStyle(c.style);
        column->SetPickList(&c.pickList);
        column->SetReadOnly(c.readOnly);
        column->SetLimitToList(c.limitToList);
        f.grid.MoveCurrent(4, 1);
        // Merely moving onto a column turns the grid's goEditing option off for a read-only column
        // and on otherwise.
        EXPECT_EQ(bool(f.grid.Options() & goEditing), !c.readOnly);
        // A read-only column never shows the editor; switch editing on to see its button.
        f.grid.SetOptions(f.grid.Options() | goEditing);
        f.grid.ShowEditor();
        TVgDataGridInplaceEdit* editor = f.grid.CellEditor();
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->ButtonKind(), c.kind);
        EXPECT_EQ(editor->isReadOnly(), c.editorReadOnly);
        // The button rectangle is empty exactly when there is no button.
        EXPECT_EQ(editor->ButtonRect().isEmpty(), c.kind == TVgDataGridInplaceEdit::bkNone);
    }
}

TEST(VgDataGridInplaceEdit, MaxLengthLimitsTyping)
{
    EditorFixture f;
    // With a limit of 3, typing "abcdef" keeps only the first three characters.
    f.grid.Columns()[4]->SetMaxLength(3);
    TVgDataGridInplaceEdit* editor = f.Edit(4);
    Type(editor, "abcdef");
    EXPECT_EQ(f.grid.Cells(4, 1), "abc");

    // Without a maximum nothing is cut, however long the text (a parameter value may be a long
    // list or a whole statement).
    f.grid.Columns()[4]->SetMaxLength(0);
    const QString longText(100000, u'v');
    f.grid.SetCells(4, 2, longText);
    editor = f.Edit(4, 2);
    EXPECT_EQ(editor->text().size(), longText.size());
    // Moves the caret to the end and drops the selection, so the next key appends instead of
    // replacing all 100000 characters.
    editor->end(false);
    Type(editor, "w");
    EXPECT_EQ(f.grid.Cells(4, 2), longText + "w");
}

TEST(VgDataGridInplaceEdit, PickListOpensChoosesAndCloses)
{
    EditorFixture f;
    // The grid is shown and made active so that focusWidget reports the editor.
    f.grid.show();
    QApplication::setActiveWindow(&f.grid);
    TVgDataGridInplaceEdit* editor = f.Edit(3);
    ASSERT_EQ(editor->ButtonKind(), TVgDataGridInplaceEdit::bkPickList);
    ASSERT_EQ(QApplication::focusWidget(), editor);

    // Alt+Down opens the list.
    Press(editor, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(editor->ListVisible());
    TVgPopupListbox* list = editor->PickListBox();
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->currentRow(), 0); // the cell is empty: the first item
    EXPECT_EQ(QApplication::focusWidget(), editor); // the list never takes the focus
    // While the list is open, plain arrows move its current row, even though the keys go to the
    // editor.
    Press(editor, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 1);
    // Return accepts item 1, "DESC", writes it to the cell, sets Modified and closes the list.
    Press(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->ListVisible());
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(f.grid.Cells(3, 1), "DESC");
    EXPECT_TRUE(editor->Modified());

    // The list opens on the cell's item, ignoring case; Esc leaves the cell as it was.
    f.grid.SetCells(3, 1, "desc");
    Press(editor, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(list->currentRow(), 1);
    Press(editor, Qt::Key_Up);
    // The Up moved the list to "ASC". Escape discards that and keeps "desc".
    Press(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->ListVisible());
    EXPECT_EQ(f.grid.Cells(3, 1), "desc");

    // Alt+Up closes accepting.
    Press(editor, Qt::Key_Down, Qt::AltModifier);
    Press(editor, Qt::Key_Up);
    Press(editor, Qt::Key_Up, Qt::AltModifier);
    // The list opens on row 1 ("desc" matches "DESC"). Up moves to row 0, and Alt+Up closes it,
    // writing "ASC".
    EXPECT_EQ(f.grid.Cells(3, 1), "ASC");

    // The handler may replace the items; accepting from an empty list empties the cell.
    QString seenCaption;
    // The handler gets the editor, the column caption, the cell position and the column's items.
    // It can edit the items before they fill the list.
    f.grid.OnInitPickList = [&](QObject* sender, const QString& caption, int col, int row, QStringList& items) {
        EXPECT_EQ(sender, editor);
        EXPECT_EQ(col, 3);
        EXPECT_EQ(row, 1);
        EXPECT_EQ(items, QStringList({"ASC", "DESC"}));
        seenCaption = caption;
        items.clear();
    };
    Press(editor, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(seenCaption, "方向");
    EXPECT_EQ(list->count(), 0);
    // Nothing is current in an empty list, so accepting writes an empty text.
    Press(editor, Qt::Key_Return);
    EXPECT_EQ(f.grid.Cells(3, 1), "");

    // A handler that fails leaves the list closed.
    f.grid.OnInitPickList = [](QObject*, const QString&, int, int, QStringList&) { throw std::runtime_error("x"); };
    // The handler's exception passes out of OpenPickList, and the popup is not left open.
    EXPECT_THROW(editor->OpenPickList(), std::runtime_error);
    EXPECT_FALSE(editor->ListVisible());
    EXPECT_FALSE(list->isVisible());
}

TEST(VgDataGridInplaceEdit, ListHeightFollowsDropDownRowsAndPlacement)
{
    // Rows shown is the smaller of the item count and DropDownRows. For example, 12 items with 7
    // rows gives a height of 7 item heights plus 4.
    const struct { int items; unsigned dropDownRows; int rowsShown; } cases[] = {
        {12, 7, 7},
        {3, 7, 3},
        {5, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        EditorFixture f;
        QStringList items;
        for (int i = 0; i < c.items; ++i)
            items << QStringLiteral("item %1").arg(i);
        f.grid.Columns()[3]->SetPickList(&items);
        f.grid.Columns()[3]->SetDropDownRows(c.dropDownRows);
        f.grid.show();
        TVgDataGridInplaceEdit* editor = f.Edit(3);
        editor->OpenPickList();
        TVgPopupListbox* list = editor->PickListBox();
        EXPECT_EQ(list->height(), c.rowsShown * list->ItemHeight() + 4);
        EXPECT_GE(list->width(), editor->width());
        // By default the list's top-left corner sits at the editor's bottom-left corner, in global
        // coordinates.
        EXPECT_EQ(list->geometry().topLeft(), editor->mapToGlobal(QPoint(0, editor->height()))); // below
        editor->ClosePickList(false);
    }

    // Near the bottom of the screen the list opens above the editor.
    EditorFixture f;
    f.grid.show();
    const QRect screen = f.grid.screen()->geometry();
    // The grid's top is 90 pixels above the screen's bottom edge, leaving too little room below
    // the row-2 editor.
    f.grid.move(screen.left(), screen.bottom() - 90);
    TVgDataGridInplaceEdit* editor = f.Edit(3, 2);
    editor->OpenPickList();
    TVgPopupListbox* list = editor->PickListBox();
    // QRect's bottom is inclusive, so bottom() + 1 is the first pixel below the list, which must
    // be the editor's top.
    EXPECT_EQ(list->geometry().bottom() + 1, editor->mapToGlobal(QPoint(0, 0)).y());
    editor->ClosePickList(false);
}

TEST(VgDataGridInplaceEdit, ListSearchesIncrementallyWithinTwoSeconds)
{
    EditorFixture f;
    QStringList items = {"Apple", "Abacus", "Banana", "About", "Cherry"};
    f.grid.Columns()[3]->SetPickList(&items);
    TVgDataGridInplaceEdit* editor = f.Edit(3);
    editor->OpenPickList();
    TVgPopupListbox* list = editor->PickListBox();
    qint64 now = 10000;
    // An injected clock makes the two-second gap between keys deterministic.
    list->Clock = [&] { return now; };
    const struct { qint64 at; const char* key; const char* selected; const char* search; } steps[] = {
        {10000, "a", "Apple", "a"},
        {11500, "b", "Abacus", "ab"},
        {13400, "o", "About", "abo"},     // 1900 ms after the last key: still one search
        {15500, "c", "Cherry", "c"},      // 2100 ms: a new search
        {15600, "x", "Cherry", "cx"},     // no match keeps the selection
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.key);
        now = s.at;
        // All steps send the same key code. The search reads only the event text, which holds each
        // step's letter.
        Press(editor, Qt::Key_A, {}, QString::fromUtf8(s.key)); // the editor passes keys on to the open list
        EXPECT_EQ(list->currentItem()->text(), QString::fromUtf8(s.selected));
        EXPECT_EQ(list->SearchText(), QString::fromUtf8(s.search));
    }
    // Backspace clears the whole search text, not just its last character.
    Press(editor, Qt::Key_Backspace);
    EXPECT_EQ(list->SearchText(), "");
    for (int i = 0; i < 40; ++i)
        Press(editor, Qt::Key_X, {}, "x");
    // After 40 keys the search text is capped at the list's maximum search length.
    EXPECT_EQ(list->SearchText().size(), TVgPopupListbox::kMaxSearchLength);
    Press(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->ListVisible());
}

TEST(VgDataGridInplaceEdit, ListBoundCellTakesTheItemOfTheTypedLetter)
{
    EditorFixture f;
    f.grid.Columns()[3]->SetLimitToList(true);
    TVgDataGridInplaceEdit* editor = f.Edit(3);
    // A list-bound column makes the editor read-only, so typed letters select list items instead
    // of inserting text.
    ASSERT_TRUE(editor->isReadOnly());
    Type(editor, "d");
    // Lowercase "d" picks "DESC", so matching ignores case. "z" matches no item and leaves the
    // cell unchanged.
    EXPECT_EQ(f.grid.Cells(3, 1), "DESC");
    EXPECT_TRUE(editor->Modified());
    Type(editor, "z"); // no item: nothing changes
    EXPECT_EQ(f.grid.Cells(3, 1), "DESC");
    Type(editor, "a");
    EXPECT_EQ(f.grid.Cells(3, 1), "ASC");
}

TEST(VgDataGridInplaceEdit, EllipsisButtonFiresTheGridsEvent)
{
    EditorFixture f;
    f.grid.Columns()[4]->SetButtonStyle(cbsEllipsis);
    int clicks = 0;
    f.grid.OnEditButtonClick = [&](QObject* sender) {
        // This event names the grid as its sender, whereas the pick-list handler names the editor.
        EXPECT_EQ(sender, &f.grid);
        ++clicks;
    };
    f.grid.show();
    TVgDataGridInplaceEdit* editor = f.Edit(4);
    Type(editor, "ab");
    // Ctrl+Return fires the button event, and its "\r" text is not inserted.
    Press(editor, Qt::Key_Return, Qt::ControlModifier, "\r");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(editor->text(), "ab"); // nothing inserted

    // A left-button press at the centre of the button rectangle counts as a second click.
    const QPoint onButton = editor->ButtonRect().center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(onButton), editor->mapToGlobal(QPointF(onButton)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &press);
    EXPECT_EQ(clicks, 2);
}
