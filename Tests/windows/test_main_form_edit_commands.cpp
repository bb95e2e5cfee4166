// The edit and search menus of the main window: which commands the focus allows, the code
// builders and the SQL extraction through the clipboard, and the bookmarks.
#include "MainFormTestKit.h"

#include "ModalDriver.h"
#include "WaitUntil.h"
#include "editor/EditorSearchFormM.h"
#include "editor/SQLCode.h"
#include "platform/grid/ResultGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextCursor>

// Qt's own entry to the shortcut map, as a real key press reaches it (QtGui exports it).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int key, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

using namespace MainFormTestKit;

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
    const QStringList editorCommands = {"EditRedoAction", "SearchFindAction", "SearchFindPrevAction",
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

    // A line edit: undo and select-all, no redo, search or conversions.
    auto* edit = new QLineEdit(form.get());
    edit->show();
    Focus(edit);
    ExpectAll({"EditUndoAction", "EditSelectAllAction", "EditCutAction", "EditCopyAction", "EditPasteAction"}, true);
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
    TQueryContentForm::Undo(memo);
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
        {Qt::Key_E, "EditMenuItem", {"EditSelectAllAction", "EditRedoAction"}, {"ProgramMenuItem"}},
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
