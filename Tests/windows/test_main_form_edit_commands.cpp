// The edit and search menus of the main window: which commands the focus allows, what cut,
// copy, paste, undo and redo do on each kind of control, the code builders and the SQL
// extraction through the clipboard, and the bookmarks.
#include "MainFormTestKit.h"

#include "ModalDriver.h"
#include "WaitUntil.h"
#include "documents/FocusedEditCommands.h"
#include "documents/TableContentFormM.h"
#include "documents/VgDataGrid.h"
#include "documents/VgDataGridInplaceEdit.h"
#include "editor/EditorSearchFormM.h"
#include "editor/SQLCode.h"
#include "explorers/DatabaseExplorerFormM.h"
#include "explorers/QueryExplorerFormM.h"
#include "platform/grid/ResultGrid.h"
#include "platform/shellviews/ShellFileList.h"
#include "windows/WorkSpacePageControl.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTreeView>

#include <algorithm>
#include <cstring>
#include <functional>

// Qt's own entry to the shortcut map, as a real key press reaches it (QtGui exports it).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int key, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

using namespace MainFormTestKit;

inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

class MainFormEditCommands : public MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        form->show();
        QApplication::setActiveWindow(form.get());
    }
    bool Enabled(const char* name) const
    {
        QAction* action = form->Action(name);
        EXPECT_NE(action, nullptr) << name;
        return action && action->isEnabled();
    }
    void Focus(QWidget* widget)
    {
        widget->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), widget);
        form->ActionListUpdate();
    }
    TVgEditor* OpenQuery(const QString& text)
    {
        form->NewUntitledQuery();
        TQueryContentForm* query = form->GetActiveQueryForm();
        query->SetSQLText(text);
        return query->ActiveEditor();
    }
    // Commands whose rule reads the focus, by the condition they follow.
    const QStringList selectionCommands = {
        "EditSpaceIndentAction", "EditSpaceUnindentAction", "EditTabIndentAction", "EditTabUnIndentAction",
        "EditCommentAction", "EditUnCommentAction", "EditCommaToCrLfAction", "EditFormatSQLAction",
        "EditCnvToUpperAction", "EditCnvToLowerAction", "EditCnvToHalfAction", "EditCnvToFullAction",
        "EditCnvToHiraAction", "EditCnvToKataAction", "EditCodeVBAction", "EditCodeCSharpAction",
        "EditCodeJavaAction", "EditCodePascalAction", "EditCodePHPAction", "EditCodeCAction",
        "EditCodeVBBuilderAction", "EditCodeCSharpBuilderAction", "EditCodeJavaBufferAction"};
    const QStringList editorCommands = {"SearchFindAction", "SearchFindPrevAction",
                                        "SearchFindNextAction", "SearchReplaceAction", "SearchGotoAction",
                                        "SearchHighlightAction"};
    void ExpectAll(const QStringList& names, bool enabled)
    {
        for (const QString& name : names)
            EXPECT_EQ(Enabled(name.toLatin1().constData()), enabled) << name.toStdString();
    }
};

TEST_F(MainFormEditCommands, TheFocusDecidesWhatCanBeUsed)
{
    data->NewProject();
    // No tab, nothing focused.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    form->ActionListUpdate();
    ExpectAll(selectionCommands, false);
    ExpectAll(editorCommands, false);
    ExpectAll({"EditUndoAction", "EditSelectAllAction", "EditCutAction", "EditCopyAction", "EditPasteAction",
               "EditExtractSQLSingleAction", "EditExtractSQLDoubleAction", "EditExtractSQLOtherAction"},
              false);

    // An empty line edit: paste and select-all; nothing to cut, copy or undo, no search or
    // conversions.
    auto* edit = new QLineEdit(form.get());
    edit->show();
    Focus(edit);
    ExpectAll({"EditSelectAllAction", "EditPasteAction"}, true);
    ExpectAll({"EditUndoAction", "EditRedoAction", "EditCutAction", "EditCopyAction"}, false);
    ExpectAll(selectionCommands, false);
    ExpectAll(editorCommands, false);

    // The editor with nothing selected: search and bookmarks, no selection commands.
    TVgEditor* editor = OpenQuery(QStringLiteral("SELECT 1"));
    Focus(editor);
    ExpectAll(editorCommands, true);
    ExpectAll(selectionCommands, false);
    EXPECT_TRUE(form->Menu("SearchSetBookMarkMenuItem")->isEnabled());
    EXPECT_TRUE(form->Menu("ProgramMenuItem")->isEnabled());
    EXPECT_FALSE(form->Menu("ConvertMenuItem")->isEnabled());
    EXPECT_TRUE(Enabled("EditExtractSQLSingleAction"));
    editor->selectAll();
    form->ActionListUpdate();
    ExpectAll(selectionCommands, true);
    EXPECT_TRUE(form->Menu("IndentMenuItem")->isEnabled());
}

TEST_F(MainFormEditCommands, WithoutAProjectAnEditBoxHasNoCutCopyOrPaste)
{
    auto* edit = new QLineEdit(form.get());
    edit->show();
    Focus(edit);
    edit->insert(QStringLiteral("abc"));
    edit->selectAll();
    form->ActionListUpdate();
    ExpectAll({"EditCutAction", "EditCopyAction", "EditPasteAction"}, false);
    EXPECT_TRUE(Enabled("EditUndoAction"));
}

TEST_F(MainFormEditCommands, UndoIsOfferedOnlyWhereItUndoes)
{
    const QString target = MakeTargetDatabase(folder);
    data->NewProject();
    data->Connect(NativeConnectionString(target));
    TVgEditor* editor = OpenQuery(QStringLiteral("SELECT name FROM items"));
    TQueryContentForm* query = form->GetActiveQueryForm();
    form->ExecuteActiveQuery();
    ASSERT_TRUE(WaitUntil([&] { return data->Idle() && query->ResultDataSet()->RecordCount() == 3; }));
    QAction* undo = form->Action("EditUndoAction");

    // The editor and the filter edit: the last change is taken back.
    Focus(editor);
    editor->document()->clearUndoRedoStacks();
    editor->moveCursor(QTextCursor::End);
    editor->insertPlainText(QStringLiteral(" WHERE id = 1"));
    form->ActionListUpdate();
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("SELECT name FROM items"));
    QLineEdit* filter = query->FilterEdit();
    filter->show();
    Focus(filter);
    filter->insert(QStringLiteral("id = 1"));
    form->ActionListUpdate();
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(filter->text(), QString());

    // The message lines are read-only: nothing to undo there, and their text stays.
    QPlainTextEdit* memo = query->ResultMemo();
    query->SetResultPaneVisible(true);
    memo->show();
    Focus(memo);
    const QString messages = memo->toPlainText();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(Enabled("EditSelectAllAction"));
    RunEditCommand(memo, TEditCommand::Undo);
    EXPECT_EQ(memo->toPlainText(), messages);

    // The result grid is no edit box.
    Focus(query->ResultGrid());
    EXPECT_FALSE(undo->isEnabled());
}

TEST_F(MainFormEditCommands, CodeBuildersPutTheSelectionAsCodeOnTheClipboard)
{
    data->NewProject();
    const QString sql = QStringLiteral("SELECT 名前\nFROM 社員 WHERE 部署 = 'A'");
    TVgEditor* editor = OpenQuery(sql);
    Focus(editor);
    editor->selectAll();
    form->ActionListUpdate();
    const char* const builders[] = {"EditCodeVBAction", "EditCodeCSharpAction", "EditCodeJavaAction",
                                    "EditCodePascalAction", "EditCodeCAction", "EditCodePHPAction",
                                    "EditCodeVBBuilderAction", "EditCodeCSharpBuilderAction",
                                    "EditCodeJavaBufferAction"};
    for (int index = 0; index < 9; ++index) {
        QApplication::clipboard()->clear();
        form->Action(builders[index])->trigger();
        EXPECT_EQ(QApplication::clipboard()->text(), CreateCodeBuilder(std::uint8_t(index))->Build(sql))
            << builders[index];
    }
    EXPECT_EQ(editor->toPlainText(), sql);
    // A selection of 5 MB completes, whole.
    QString large;
    while (large.size() < 5 * 1024 * 1024)
        large += QStringLiteral("SELECT 名前, '値' FROM 社員 WHERE id = 1\n");
    editor->setPlainText(large);
    editor->selectAll();
    form->Action("EditCodeJavaAction")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), CreateCodeBuilder(2)->Build(large));
    editor->setPlainText(sql);

    // Nothing selected: the clipboard keeps what it had.
    QApplication::clipboard()->setText(QStringLiteral("keep"));
    editor->moveCursor(QTextCursor::End);
    form->BuildCodeToClipboard(0);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("keep"));
}

TEST_F(MainFormEditCommands, ExtractionTakesTheQuoteItIsGivenOrAsks)
{
    data->NewProject();
    ScriptedPrompter prompter;
    TVgEditor* editor = OpenQuery(QString());
    Focus(editor);
    const QString code = QStringLiteral("sql = \"SELECT '1' AS a \"\r\nsql = sql & 'x'\r\n");
    auto extracted = [&](const char* action, QChar quote) {
        editor->clear();
        QApplication::clipboard()->setText(code);
        form->Action(action)->trigger();
        EXPECT_EQ(editor->toPlainText(), TSQLExtractor().Extract(code, quote).replace(QStringLiteral("\r\n"), QStringLiteral("\n")))
            << action;
    };
    extracted("EditExtractSQLSingleAction", u'\'');
    extracted("EditExtractSQLDoubleAction", u'"');
    prompter.AnswerInput(QStringLiteral("'x"));
    extracted("EditExtractSQLOtherAction", u'\'');
    prompter.CancelInput(); // Cancel: the double quote
    extracted("EditExtractSQLOtherAction", u'"');
    EXPECT_FALSE(editor->toPlainText().isEmpty());

    editor->setPlainText(QStringLiteral("as it was"));
    prompter.AnswerInput(QString()); // empty answer: nothing
    form->Action("EditExtractSQLOtherAction")->trigger();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("as it was"));

    QApplication::clipboard()->clear();
    form->Action("EditExtractSQLSingleAction")->trigger();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("as it was"));
    EXPECT_EQ(prompter.MessageTexts(), QStringList({QStringLiteral("クリップボードにテキストが保存されていません。")}));
    EXPECT_TRUE(prompter.AllAnswersUsed());
}

TEST_F(MainFormEditCommands, BookMarksToggleMoveTheCaretAndAreDeletedTogether)
{
    data->NewProject();
    TVgEditor* editor = OpenQuery(QStringLiteral("a\nb\nc\nd\ne"));
    Focus(editor);
    editor->SetCaretPos(2, 0);
    form->SetBookMarkMenuItemClick(3);
    EXPECT_EQ(TMainForm::BookMarkRow(editor, 3), 2);
    form->SetBookMarkMenuItemClick(3); // the same row again: removed
    EXPECT_EQ(TMainForm::BookMarkRow(editor, 3), -1);

    form->SetBookMarkMenuItemClick(3);
    editor->SetCaretPos(4, 0);
    form->SetBookMarkMenuItemClick(3); // another row: the number moves
    EXPECT_EQ(TMainForm::BookMarkRow(editor, 3), 4);
    editor->SetCaretPos(0, 0);
    form->SetBookMarkMenuItemClick(0);
    form->GotoBookMarkMenuItemClick(3);
    EXPECT_EQ(editor->CaretRow(), 4);
    form->GotoBookMarkMenuItemClick(7); // unset: the caret stays
    EXPECT_EQ(editor->CaretRow(), 4);

    QMenu* gotoMenu = form->Menu("SearchGotoBookMarkMenuItem");
    form->SearchBookMarkMenuItemClick(gotoMenu);
    QStringList checked;
    for (QAction* item : gotoMenu->actions())
        if (item->isChecked())
            checked << item->text();
    EXPECT_EQ(checked, QStringList({QStringLiteral("0"), QStringLiteral("3")}));
    EXPECT_EQ(gotoMenu->actions().value(3)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_3));

    editor->SetCaretPos(1, 0);
    form->Action("SearchDelAllBookMarkAction")->trigger();
    EXPECT_EQ(TMainForm::BookMarkRow(editor, 0), -1);
    EXPECT_EQ(TMainForm::BookMarkRow(editor, 3), -1);
    EXPECT_EQ(editor->CaretRow(), 1);
    EXPECT_EQ(form->Menu("SearchSetBookMarkMenuItem")->actions().last()->objectName(),
              QStringLiteral("SearchDelAllBookMarkAction"));
}

// A key pressed on a widget as the window system delivers it: first to the shortcut map (where
// the widget may claim the key), then, when no shortcut took it, to the widget itself.
void PressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers)
{
    if (qt_sendShortcutOverrideEvent(widget, 0, key, modifiers, QString(), false, 1))
        return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
}

TEST_F(MainFormEditCommands, CtrlCCopiesFromTheWidgetThatHasTheFocus)
{
    const QString target = MakeTargetDatabase(folder);
    data->NewProject();
    data->Connect(NativeConnectionString(target));
    TVgEditor* editor = OpenQuery(QStringLiteral("SELECT name FROM items ORDER BY id"));
    form->ExecuteActiveQuery();
    TQueryContentForm* query = form->GetActiveQueryForm();
    ASSERT_TRUE(WaitUntil([&] { return data->Idle() && query->ResultDataSet()->RecordCount() == 3; }));

    // A line edit of the window.
    auto* edit = new QLineEdit(QStringLiteral("line text"), form.get());
    edit->show();
    Focus(edit);
    edit->setSelection(5, 4);
    QApplication::clipboard()->clear();
    PressKey(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("text"));

    // The editor.
    Focus(editor);
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(7);
    cursor.setPosition(11, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    form->ActionListUpdate();
    QApplication::clipboard()->clear();
    PressKey(editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("name"));

    // The result grid: its own copy of the selected cells.
    TResultGrid* grid = query->ResultGrid();
    Focus(grid);
    grid->setCurrentIndex(grid->model()->index(1, 0));
    QApplication::clipboard()->clear();
    PressKey(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), grid->SelectionText());
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("二")));
    // Its own select-all takes every row.
    PressKey(grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid->SelectedRows().size(), 3);

    // The message lines (read-only): Ctrl+A selects them all and Ctrl+C copies them.
    QPlainTextEdit* memo = query->ResultMemo();
    query->SetResultPaneVisible(true);
    memo->show();
    Focus(memo);
    PressKey(memo, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(memo->textCursor().selectedText().size(), memo->toPlainText().size());
    QApplication::clipboard()->clear();
    PressKey(memo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(QApplication::clipboard()->text().isEmpty());

    // The filter edit keeps Ctrl+A as any edit box does.
    QLineEdit* filter = query->FilterEdit();
    filter->setText(QStringLiteral("name = '一'"));
    filter->show();
    Focus(filter);
    filter->deselect();
    PressKey(filter, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(filter->selectedText(), filter->text());
}

// Alt+E and Alt+S hand the focus to the menu bar while their menu is open; the commands in it
// still act on the editor, so they stay usable.
TEST_F(MainFormEditCommands, MenusOpenedFromTheKeyboardJudgeTheControlThatHadTheFocus)
{
    data->NewProject();
    TVgEditor* editor = OpenQuery(QStringLiteral("SELECT 1"));
    const struct {
        Qt::Key key;
        const char* menu;
        QStringList actions;
        QStringList subMenus;
    } cases[] = {
        {Qt::Key_E, "EditMenuItem", {"EditSelectAllAction", "EditUndoAction"}, {"ProgramMenuItem"}},
        {Qt::Key_S, "SearchMenuItem",
         {"SearchFindAction", "SearchFindPrevAction", "SearchFindNextAction", "SearchReplaceAction",
          "SearchGotoAction", "SearchHighlightAction"},
         {"SearchSetBookMarkMenuItem", "SearchGotoBookMarkMenuItem"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        // The closed pop-up may hand the activation back late.
        ASSERT_TRUE(WaitUntil([&] {
            QApplication::setActiveWindow(form.get());
            editor->setFocus();
            return QApplication::focusWidget() == editor;
        }));
        QMenu* menu = form->Menu(c.menu);
        PressKey(editor, c.key, Qt::AltModifier);
        ASSERT_TRUE(WaitUntil([&] { return menu->isVisible(); }));
        // The idle update, while the menu is open.
        form->ActionListUpdate();
        ExpectAll(c.actions, true);
        for (const QString& subMenu : c.subMenus)
            EXPECT_TRUE(form->Menu(subMenu.toLatin1().constData())->isEnabled()) << subMenu.toStdString();
        // Escape closes the menu, a second one leaves the menu bar: the editor has the focus again.
        PressKey(menu, Qt::Key_Escape, Qt::NoModifier);
        ASSERT_TRUE(WaitUntil([&] { return !menu->isVisible(); }));
        PressKey(form->menuBar(), Qt::Key_Escape, Qt::NoModifier);
        ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == editor; }))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    }
}

// Select-all and redo act wherever their rules offer them, without a query document too: on an
// edit box of the window, and on an editor that belongs to no document.
TEST_F(MainFormEditCommands, SelectAllAndRedoActWithoutAQueryDocument)
{
    data->NewProject();
    ASSERT_EQ(form->GetActiveQueryForm(), nullptr);
    auto* edit = new QLineEdit(QStringLiteral("abc"), form.get());
    edit->show();
    Focus(edit);
    edit->deselect();
    EXPECT_FALSE(Enabled("EditRedoAction"));
    ASSERT_TRUE(Enabled("EditSelectAllAction"));
    form->Action("EditSelectAllAction")->trigger();
    EXPECT_EQ(edit->selectedText(), QStringLiteral("abc"));

    auto* editor = new TVgEditor(form.get());
    editor->show();
    Focus(editor);
    editor->insertPlainText(QStringLiteral("SELECT 1"));
    editor->undo();
    form->ActionListUpdate();
    ASSERT_TRUE(Enabled("EditRedoAction"));
    form->Action("EditRedoAction")->trigger();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("SELECT 1"));
    ASSERT_TRUE(Enabled("EditSelectAllAction"));
    form->Action("EditSelectAllAction")->trigger();
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("SELECT 1"));
}

// While a menu opened from the keyboard holds the focus, the commands act on the control their
// rules judged, the one that had the focus before: here the query's editor.
TEST_F(MainFormEditCommands, CommandsRunWhileAMenuHasTheFocusActOnTheControlThatHadIt)
{
    data->NewProject();
    TVgEditor* editor = OpenQuery(QStringLiteral("SELECT 1"));
    Focus(editor);
    editor->document()->clearUndoRedoStacks();
    editor->moveCursor(QTextCursor::End);
    editor->insertPlainText(QStringLiteral(" AS one"));
    QMenu* menu = form->Menu("EditMenuItem");
    PressKey(editor, Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(WaitUntil([&] { return menu->isVisible(); }, 60000));
    ASSERT_NE(QApplication::focusWidget(), editor);
    form->ActionListUpdate();

    const struct {
        const char* action;
        const char* text;      // the editor's text after it
        const char* selected;
    } steps[] = {
        {"EditUndoAction", "SELECT 1", ""},
        {"EditRedoAction", "SELECT 1 AS one", ""},
        {"EditSelectAllAction", "SELECT 1 AS one", "SELECT 1 AS one"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.action);
        ASSERT_TRUE(Enabled(step.action));
        form->Action(step.action)->trigger();
        EXPECT_EQ(editor->toPlainText(), QString::fromUtf8(step.text));
        EXPECT_EQ(editor->textCursor().selectedText(), QString::fromUtf8(step.selected));
    }
    PressKey(menu, Qt::Key_Escape, Qt::NoModifier);
    ASSERT_TRUE(WaitUntil([&] { return !menu->isVisible(); }, 60000));
    PressKey(form->menuBar(), Qt::Key_Escape, Qt::NoModifier);
}

TEST_F(MainFormEditCommands, CtrlFInTheEditorOpensTheFindDialog)
{
    data->NewProject();
    TVgEditor* editor = OpenQuery(QStringLiteral("SELECT 1"));
    Focus(editor);
    TEditorSearchForm searchForm(form.get());
    EditorSearchForm = &searchForm;
    bool opened = false;
    WhenModal<TEditorSearchForm>([&](TEditorSearchForm* dialog) {
        opened = true;
        dialog->reject();
    });
    PressKey(editor, Qt::Key_F, Qt::ControlModifier);
    EditorSearchForm = nullptr;
    EXPECT_TRUE(opened);
}

} // namespace

namespace {

// The edit menu's cut, copy and paste on every kind of control the focus can be on in the main
// window, tool windows included.
class MainFormClipboardCommands : public MainFormEditCommands {
protected:
    void SetUp() override
    {
        MainFormEditCommands::SetUp();
        databaseExplorer = std::make_unique<TDatabaseExplorerForm>();
        queryExplorer = std::make_unique<TQueryExplorerForm>();
        form->DockToolWindows();
    }
    void TearDown() override
    {
        // Tool windows go before the window they are docked in.
        queryExplorer.reset();
        databaseExplorer.reset();
        MainFormEditCommands::TearDown();
    }
    std::unique_ptr<TDatabaseExplorerForm> databaseExplorer;
    std::unique_ptr<TQueryExplorerForm> queryExplorer;
};

// Each command does what the control's own keys do, and is offered only where it does
// something: a copy needs something selected or current, a cut and a paste a control that
// takes text. A grid not being edited copies (the result grid its selected rows, a tree or a
// list its current item, as their Ctrl+C does); the condition grid cuts and pastes its current
// cell; a cell being edited is an edit box.
TEST_F(MainFormClipboardCommands, CutCopyAndPasteDoWhatTheFocusedControlsOwnKeysDo)
{
    ScriptedPrompter prompter; // any question fails the test
    const QString target = MakeTargetDatabase(folder);
    data->NewProject();
    data->Connect(NativeConnectionString(target));
    // Tab 0: a query with its three rows.
    TVgEditor* editor = OpenQuery(QStringLiteral("SELECT id, name FROM items ORDER BY id"));
    TQueryContentForm* query = form->GetActiveQueryForm();
    form->ExecuteActiveQuery();
    ASSERT_TRUE(WaitUntil([&] { return data->Idle() && query->ResultDataSet()->RecordCount() == 3; }));
    query->SetResultPaneVisible(true);
    TResultGrid* grid = query->ResultGrid();
    QLineEdit* filter = query->FilterEdit();
    QPlainTextEdit* memo = query->ResultMemo();
    memo->show();
    const QString messages = memo->toPlainText();
    ASSERT_FALSE(messages.isEmpty());
    // Tab 1: the table window; row 1 of its condition grid is the column "id".
    form->OpenTableContent(QString(), QStringLiteral("items"), false);
    auto* table = qobject_cast<TTableContentForm*>(form->GetActiveContentTab()->Form());
    ASSERT_TRUE(table);
    TVgDataGrid* conditions = table->QueryGrid();
    constexpr int kConditionCol = 3;
    constexpr int kColumnNameCol = 1; // read-only
    // The explorers: the database tree and a query folder's file list.
    QTreeView* tree = databaseExplorer->TreeView();
    ASSERT_GT(tree->model()->rowCount(), 0);
    const QString node = tree->model()->index(0, 0).data().toString();
    const QString queries = TestEnv::NewTempDir();
    WriteFile(queries + QStringLiteral("/a.sql"), "SELECT 1;");
    queryExplorer->SetRoot(queries);
    TShellFileList* files = queryExplorer->ExplorerList;
    ASSERT_TRUE(WaitUntil([&] { return files->IndexOfPath(queries + QStringLiteral("/a.sql")).isValid(); }));

    auto onTab = [&](int index) { form->WorkSpacePageControl()->setCurrentIndex(index); };
    auto resultCell = [&] { return grid->model()->index(1, 1); };
    auto resultCellEditor = [&] { return qobject_cast<QLineEdit*>(grid->indexWidget(resultCell())); };
    const struct Kind {
        const char* name;
        std::function<QWidget*()> prepare; // puts the control in its starting state; the widget to focus
        std::function<QString()> text;     // what a cut or paste changes
    } kinds[] = {
        {"filter box, part selected",
         [&]() -> QWidget* {
             onTab(0);
             filter->setText(QStringLiteral("name = '一'"));
             filter->setSelection(0, 4);
             return filter;
         },
         [&] { return filter->text(); }},
        {"filter box, nothing selected",
         [&]() -> QWidget* {
             onTab(0);
             filter->setText(QStringLiteral("name = '一'"));
             filter->deselect();
             return filter;
         },
         [&] { return filter->text(); }},
        {"SQL editor, a word selected",
         [&]() -> QWidget* {
             onTab(0);
             editor->setPlainText(QStringLiteral("SELECT name FROM items"));
             QTextCursor cursor = editor->textCursor();
             cursor.setPosition(7);
             cursor.setPosition(11, QTextCursor::KeepAnchor);
             editor->setTextCursor(cursor);
             return editor;
         },
         [&] { return editor->toPlainText(); }},
        {"message lines (read-only), all selected",
         [&]() -> QWidget* {
             onTab(0);
             memo->selectAll();
             return memo;
         },
         [&] { return memo->toPlainText(); }},
        {"result grid, a cell",
         [&]() -> QWidget* {
             onTab(0);
             grid->setCurrentIndex(resultCell());
             return grid;
         },
         [&] { return resultCell().data().toString(); }},
        {"result grid, a cell being edited",
         [&]() -> QWidget* {
             onTab(0);
             grid->setCurrentIndex(resultCell());
             if (!resultCellEditor())
                 grid->edit(resultCell());
             QLineEdit* cell = resultCellEditor();
             cell->setText(QStringLiteral("二"));
             cell->selectAll();
             return cell;
         },
         [&] { return resultCellEditor()->text(); }},
        {"condition grid, a cell",
         [&]() -> QWidget* {
             onTab(1);
             conditions->HideEditor();
             conditions->SetCells(kConditionCol, 1, QStringLiteral("= 1"));
             conditions->MoveCurrent(kConditionCol, 1);
             return conditions;
         },
         [&] { return conditions->Cells(kConditionCol, 1); }},
        {"condition grid, a read-only cell",
         [&]() -> QWidget* {
             onTab(1);
             conditions->HideEditor();
             conditions->MoveCurrent(kColumnNameCol, 1);
             return conditions;
         },
         [&] { return conditions->Cells(kColumnNameCol, 1); }},
        {"condition grid, a cell being edited",
         [&]() -> QWidget* {
             onTab(1);
             conditions->HideEditor();
             conditions->SetCells(kConditionCol, 1, QStringLiteral("= 1"));
             conditions->MoveCurrent(kConditionCol, 1);
             conditions->ShowEditor();
             conditions->CellEditor()->selectAll();
             return conditions->CellEditor();
         },
         [&] { return conditions->Cells(kConditionCol, 1); }},
        {"database explorer tree",
         [&]() -> QWidget* {
             tree->setCurrentIndex(tree->model()->index(0, 0));
             return tree;
         },
         [&] { return tree->currentIndex().data().toString(); }},
        {"query file list",
         [&]() -> QWidget* {
             files->setCurrentIndex(files->IndexOfPath(queries + QStringLiteral("/a.sql")));
             return files;
         },
         [&] { return files->currentIndex().data().toString(); }},
    };
    const QString clip = QStringLiteral("貼り付け");
    const struct Case {
        const char* kind;
        const char* action;
        bool enabled;
        QString clipboard; // after the command
        QString text;      // after the command
    } cases[] = {
        {"filter box, part selected", "EditCutAction", true, "name", " = '一'"},
        {"filter box, part selected", "EditCopyAction", true, "name", "name = '一'"},
        {"filter box, part selected", "EditPasteAction", true, clip, "貼り付け = '一'"},
        {"filter box, nothing selected", "EditCutAction", false, clip, "name = '一'"},
        {"filter box, nothing selected", "EditCopyAction", false, clip, "name = '一'"},
        {"filter box, nothing selected", "EditPasteAction", true, clip, "name = '一'貼り付け"},
        {"SQL editor, a word selected", "EditCutAction", true, "name", "SELECT  FROM items"},
        {"SQL editor, a word selected", "EditCopyAction", true, "name", "SELECT name FROM items"},
        {"SQL editor, a word selected", "EditPasteAction", true, clip, "SELECT 貼り付け FROM items"},
        {"message lines (read-only), all selected", "EditCutAction", false, clip, messages},
        {"message lines (read-only), all selected", "EditCopyAction", true, messages, messages},
        {"message lines (read-only), all selected", "EditPasteAction", false, clip, messages},
        // The row of the current cell is selected: its copy is the row, as Ctrl+C gives it.
        {"result grid, a cell", "EditCutAction", false, clip, "二"},
        {"result grid, a cell", "EditCopyAction", true, "2\t二\r\n", "二"},
        {"result grid, a cell", "EditPasteAction", false, clip, "二"},
        {"result grid, a cell being edited", "EditCutAction", true, "二", ""},
        {"result grid, a cell being edited", "EditCopyAction", true, "二", "二"},
        {"result grid, a cell being edited", "EditPasteAction", true, clip, clip},
        {"condition grid, a cell", "EditCutAction", true, "= 1", ""},
        {"condition grid, a cell", "EditCopyAction", true, "= 1", "= 1"},
        {"condition grid, a cell", "EditPasteAction", true, clip, clip},
        // A read-only column's cut copies and leaves the cell.
        {"condition grid, a read-only cell", "EditCutAction", true, "id", "id"},
        {"condition grid, a read-only cell", "EditCopyAction", true, "id", "id"},
        {"condition grid, a read-only cell", "EditPasteAction", false, clip, "id"},
        {"condition grid, a cell being edited", "EditCutAction", true, "= 1", ""},
        {"condition grid, a cell being edited", "EditCopyAction", true, "= 1", "= 1"},
        {"condition grid, a cell being edited", "EditPasteAction", true, clip, clip},
        {"database explorer tree", "EditCutAction", false, clip, node},
        {"database explorer tree", "EditCopyAction", true, node, node},
        {"database explorer tree", "EditPasteAction", false, clip, node},
        {"query file list", "EditCutAction", false, clip, "a.sql"},
        {"query file list", "EditCopyAction", true, "a.sql", "a.sql"},
        {"query file list", "EditPasteAction", false, clip, "a.sql"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " / " + c.action);
        const Kind* kind = std::find_if(std::begin(kinds), std::end(kinds),
                                        [&](const Kind& k) { return std::strcmp(k.name, c.kind) == 0; });
        ASSERT_NE(kind, std::end(kinds));
        QWidget* control = kind->prepare();
        Focus(control);
        QApplication::clipboard()->setText(clip);
        EXPECT_EQ(Enabled(c.action), c.enabled);
        form->Action(c.action)->trigger();
        EXPECT_EQ(QApplication::clipboard()->text(), c.clipboard);
        EXPECT_EQ(kind->text(), c.text);
    }
    // The cell editor goes without a change to post.
    onTab(0);
    if (QLineEdit* cell = resultCellEditor()) {
        cell->setText(QStringLiteral("二"));
        PressKey(cell, Qt::Key_Escape, Qt::NoModifier);
    }
}

// Undo and redo are offered while the focused control has a step to take back or to do again,
// and act on it: the SQL editor of a new query and of a file just opened, and the filter box.
TEST_F(MainFormEditCommands, UndoAndRedoFollowTheFocusedControlsOwnSteps)
{
    data->NewProject();
    const QString file = folder + QStringLiteral("/opened.sql");
    WriteFile(file, "SELECT 1");
    const struct Control {
        const char* name;
        std::function<QWidget*()> open;
        std::function<void(QWidget*)> edit;
        std::function<QString(QWidget*)> text;
    } controls[] = {
        {"a new SQL editor",
         [&]() -> QWidget* {
             form->NewUntitledQuery();
             return form->GetActiveQueryForm()->ActiveEditor();
         },
         [](QWidget* w) { static_cast<TVgEditor*>(w)->insertPlainText(QStringLiteral("SELECT 2")); },
         [](QWidget* w) { return static_cast<TVgEditor*>(w)->toPlainText(); }},
        {"a file just opened",
         [&]() -> QWidget* {
             form->OpenQueryFile(file);
             return form->GetActiveQueryForm()->ActiveEditor();
         },
         [](QWidget* w) {
             auto* editor = static_cast<TVgEditor*>(w);
             editor->moveCursor(QTextCursor::End);
             editor->insertPlainText(QStringLiteral(" AS one"));
         },
         [](QWidget* w) { return static_cast<TVgEditor*>(w)->toPlainText(); }},
        {"the filter box",
         [&]() -> QWidget* {
             form->NewUntitledQuery();
             TQueryContentForm* query = form->GetActiveQueryForm();
             query->SetResultPaneVisible(true);
             query->FilterEdit()->show();
             query->FilterEdit()->setText(QStringLiteral("id = 1")); // set by the program: no step
             return query->FilterEdit();
         },
         [](QWidget* w) { static_cast<QLineEdit*>(w)->insert(QStringLiteral(" AND name = '一'")); },
         [](QWidget* w) { return static_cast<QLineEdit*>(w)->text(); }},
    };
    for (const Control& control : controls) {
        SCOPED_TRACE(control.name);
        QWidget* widget = control.open();
        Focus(widget);
        const QString before = control.text(widget);
        const struct {
            const char* after;
            bool undo;
            bool redo;
        } expected[] = {{"opened", false, false}, {"an edit", true, false}, {"undo", false, true}, {"redo", true, false}};
        auto expectOffered = [&](int step) {
            form->ActionListUpdate();
            EXPECT_EQ(Enabled("EditUndoAction"), expected[step].undo) << "after " << expected[step].after;
            EXPECT_EQ(Enabled("EditRedoAction"), expected[step].redo) << "after " << expected[step].after;
        };
        expectOffered(0);
        control.edit(widget);
        const QString edited = control.text(widget);
        ASSERT_NE(edited, before);
        expectOffered(1);
        form->Action("EditUndoAction")->trigger();
        EXPECT_EQ(control.text(widget), before);
        expectOffered(2);
        form->Action("EditRedoAction")->trigger();
        EXPECT_EQ(control.text(widget), edited);
        expectOffered(3);
    }
}

} // namespace
