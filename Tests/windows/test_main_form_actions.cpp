// The main window's action table, menus and enabling rules, and the commands of the file, tool
// and help menus: printing, the log, file comparison, help, version.
#include "MainFormTestKit.h"
#include "WaitUntil.h"

#include "core/AppOption.h"
#include "documents/BaseQueryFormM.h"
#include "documents/CatalogObjectFormM.h"
#include "documents/QueryContentFormM.h"
#include "editor/VgEditor.h"
#include "windows/DiffCommand.h"
#include "windows/VersionFormM.h"
#include "windows/WorkSpacePageControl.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTextCursor>
#include <QMenu>
#include "editor/CompleteProposalFormM.h"
#include "editor/TemplateProposalFormM.h"

#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

using namespace MainFormTestKit;

// Qt's own entry to the shortcut map, as a real key press reaches it (QtGui exports it).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int key, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace {

// A document that runs SQL but is no query document, standing for the table window.
class TTableLikeDocument : public TCatalogObjectForm {
public:
    using TCatalogObjectForm::TCatalogObjectForm;
    // Any statement will do; the tests only check which commands a document of this kind enables.
    void PrepareSQL() override { SetSQL(QStringLiteral("SELECT 1")); }
};

class TTableLikeTabSheet : public TContentTabSheet {
public:
    using TContentTabSheet::TContentTabSheet;
    // The tab sheet decides which form class is created for the tab.
    TContentFormClass FormClass() const override { return ContentFormClassOf<TTableLikeDocument>; }
};

// Entries of a menu by object name; "-" for a separator.
QStringList EntriesOf(const QMenu* menu)
{
    QStringList names;
    for (QAction* action : menu->actions()) {
        // A separator becomes "-" and a submenu becomes its menu's object name, so one string
        // compares the whole layout.
        if (action->isSeparator())
            names << QStringLiteral("-");
        else if (action->menu())
            names << action->menu()->objectName();
        else
            names << action->objectName();
    }
    return names;
}

class MainFormActions : public MainFormFixture {
protected:
    // A missing action counts as a test failure and then as disabled, so a misspelled name cannot
    // pass for a disabled command.
    bool Enabled(const char* name) const
    {
        QAction* action = form->Action(name);
        EXPECT_NE(action, nullptr) << name;
        return action && action->isEnabled();
    }
    // Applies the enabling rules at once instead of waiting for an idle update.
    void Update() { form->ActionListUpdate(); }
};

TEST_F(MainFormActions, TheTableGivesEveryActionItsTextsAndKeysInCategoryOrder)
{
    const QStringList categories = {QStringLiteral("ファイル"), QStringLiteral("編集"), QStringLiteral("検索"),
                                    QStringLiteral("データベース"), QStringLiteral("クエリー"), QStringLiteral("表示"),
                                    QStringLiteral("ツール"), QStringLiteral("ヘルプ"), QStringLiteral("その他")};
    QSet<QString> names;
    int lastCategory = 0;
    // Actions are walked in table order. lastCategory may only rise, so the actions of each
    // category must sit together, and the categories must follow the order listed above.
    for (QAction* action : form->Actions()) {
        EXPECT_FALSE(names.contains(action->objectName())) << action->objectName().toStdString();
        names.insert(action->objectName());
        EXPECT_TRUE(action->objectName().endsWith(QStringLiteral("Action")));
        // indexOf gives -1 for a category missing from the list, and the next check rejects that.
        const int category = categories.indexOf(action->property("category").toString());
        ASSERT_GE(category, 0) << action->objectName().toStdString();
        EXPECT_GE(category, lastCategory) << "out of category order: " << action->objectName().toStdString();
        lastCategory = category;
        EXPECT_FALSE(action->text().isEmpty());
        // A glyph named in the table is built in.
        if (!action->icon().isNull())
            EXPECT_FALSE(action->icon().pixmap(16, 16).isNull()) << action->objectName().toStdString();
    }
    // Checked on its own because the loop only inspects icons that are present.
    EXPECT_FALSE(form->Action("QueryExecuteAction")->icon().pixmap(16, 16).isNull());
    // The commands of the file, database, query, view, tool and help menus are all there.
    int firstHalf = 0;
    for (QAction* action : form->Actions()) {
        const QString category = action->property("category").toString();
        if (category != QStringLiteral("編集") && category != QStringLiteral("検索") && category != QStringLiteral("その他"))
            ++firstHalf;
    }
    // The number of actions outside the edit, search and other categories; adding or removing a
    // command of those menus changes it.
    EXPECT_EQ(firstHalf, 51);

    struct Row {
        const char* name;
        QString caption;
        QList<QKeySequence> keys;
        QString hint;
    };
    // A sample of rows; an empty key list and an empty hint are compared as well.
    const Row rows[] = {
        {"FileNewPrjAction", QStringLiteral("プロジェクトを作成"), {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_N)},
         QStringLiteral("新しいプロジェクトを作成します")},
        {"FileChangePrjDirAction", QStringLiteral("プロジェクトフォルダの変更..."), {}, QString()},
        {"DBRollbackTransAction", QStringLiteral("トランザクションのロールバック"),
         {QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_R)}, QStringLiteral("トランザクションをロールバックします")},
        {"QueryCancelAction", QStringLiteral("キャンセル"), {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C)},
         QStringLiteral("実行中のクエリーをキャンセルします")},
        {"ViewPrevTabAction", QStringLiteral("前のタブ"), {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Tab)}, QString()},
        {"ViewHistoryExplorerAction", QStringLiteral("履歴エクスプローラ"), {QKeySequence(Qt::Key_F10)},
         QStringLiteral("履歴エクスプローラを表示します")},
        {"HelpHelpAction", QStringLiteral("ヘルプ..."), {QKeySequence(Qt::Key_F1)}, QStringLiteral("ヘルプを表示します")},
    };
    for (const Row& row : rows) {
        QAction* action = form->Action(row.name);
        ASSERT_NE(action, nullptr) << row.name;
        EXPECT_EQ(action->text(), row.caption) << row.name;
        EXPECT_EQ(action->shortcuts(), row.keys) << row.name;
        EXPECT_EQ(action->statusTip(), row.hint) << row.name;
    }
}

TEST_F(MainFormActions, MenuBarListsTheEntriesInOrder)
{
    const QMenuBar* bar = form->menuBar();
    QStringList topMenus;
    for (QAction* action : bar->actions())
        topMenus << action->text();
    EXPECT_EQ(topMenus, QStringList({QStringLiteral("ファイル(&F)"), QStringLiteral("編集(&E)"),
                                     QStringLiteral("検索(&S)"), QStringLiteral("データベース(&D)"),
                                     QStringLiteral("クエリー(&Q)"), QStringLiteral("表示(&V)"),
                                     QStringLiteral("ツール(&T)"), QStringLiteral("ヘルプ(&H)")}));
    const struct {
        const char* menu;
        const char* entries;
    } menus[] = {
        {"FileMenuItem", "FileNewPrjAction FileOpenPrjAction FileSavePrjAction FileClosePrjAction RecentPrjMenuItem - "
                         "QueryNewAction QueryOpenAction QuerySaveAction QuerySaveAsAction QuerySaveAllAction "
                         "QueryReOpenMenuItem RecentQueryMenuItem - QueryDeleteAction FilePrintAction - "
                         "FileChangePrjDirAction FileShowLogAction - FileExitAction"},
        {"DatabaseMenuItem", "DBConnectAction DBDisconnectAction - DBConnectAsAction DBConnectUDLAction "
                             "RecentUdlMenuItem DBSaveConnectionAction - DBShowConnStrAction DBODBCAdminAction - "
                             "DBBeginTransAction DBCommitTransAction DBRollbackTransAction"},
        {"QueryMenuItem", "QueryExecuteAction QueryExecuteAllAction QueryCancelAction - QueryResultAction "
                          "ViewParamPanelAction QueryCreateParamAction QueryDesignAction - DBUseClientCursorAction "
                          "DBUseServerCursorAction - DBAsyncExecuteAction"},
        {"ViewMenuItem", "ViewQueryExplorerAction ViewDatabaseExplorerAction ViewHistoryExplorerAction "
                         "ViewToolBarMenuItem ViewResetLayoutAction - ViewSplitEditorAction - ViewPrevTabAction "
                         "ViewNextTabAction SelectTabMenuItem ViewCloseSelectedTabAction ViewCloseAllTabAction"},
        {"ViewToolBarMenuItem", "ViewStandardToolBarAction ViewEditToolBarAction ViewViewToolBarAction"},
        {"ToolMenuItem", "ToolDiffCmdAction - ToolOptionAction"},
        {"HelpMenuItem", "HelpHelpAction - HelpVersionAction"},
    };
    for (const auto& menu : menus) {
        ASSERT_NE(form->Menu(menu.menu), nullptr) << menu.menu;
        // Entries joined with single spaces must equal the string exactly, separators and submenus
        // included.
        EXPECT_EQ(EntriesOf(form->Menu(menu.menu)).join(u' '), QLatin1String(menu.entries)) << menu.menu;
    }
}

TEST_F(MainFormActions, NoProjectLeavesOnlyTheProjectCommands)
{
    Update();
    EXPECT_TRUE(Enabled("FileNewPrjAction"));
    EXPECT_TRUE(Enabled("FileOpenPrjAction"));
    for (const char* name : {"DBConnectAction", "DBConnectUDLAction", "QueryNewAction", "QueryOpenAction",
                             "QuerySaveAllAction", "FileClosePrjAction", "FilePrintAction", "QueryExecuteAction"})
        EXPECT_FALSE(Enabled(name)) << name;
    // The submenu itself, not one of its actions, is disabled without a project.
    EXPECT_FALSE(form->Menu("RecentQueryMenuItem")->isEnabled());
}

TEST_F(MainFormActions, ATableLikeTabExecutesButHasNoWholeTextOrParameters)
{
    // A project comes first, since without one the document commands stay off.
    data->NewProject();
    form->AddContentTab(TContentTabSheet::Create<TTableLikeTabSheet>(form->WorkSpacePageControl()), QStringLiteral("items"));
    Update();
    EXPECT_TRUE(Enabled("QueryExecuteAction"));
    EXPECT_FALSE(Enabled("QueryExecuteAllAction"));
    EXPECT_FALSE(Enabled("QueryCreateParamAction"));
    EXPECT_FALSE(Enabled("ViewParamPanelAction"));
    EXPECT_FALSE(Enabled("FilePrintAction"));
    // Only a query document's pane can be hidden: the toggle is not offered, and its check
    // mark keeps showing the pane.
    EXPECT_FALSE(Enabled("QueryResultAction"));
    // The table-like form derives from TBaseQueryForm, so its pane state can still be read through
    // that type.
    auto* table = qobject_cast<TBaseQueryForm*>(form->GetActiveContentTab()->Form());
    EXPECT_EQ(form->Action("QueryResultAction")->isChecked(), table->IsResultPaneVisible());
}

// The highlight toggle without a query document: an editor of the window has the focus, so
// the command is offered, but a click changes neither the setting nor the check mark.
TEST_F(MainFormActions, TheHighlightToggleKeepsItsMarkWithoutAQueryTab)
{
    data->NewProject();
    form->AddContentTab(TContentTabSheet::Create<TTableLikeTabSheet>(form->WorkSpacePageControl()), QStringLiteral("items"));
    form->show();
    QApplication::setActiveWindow(form.get());
    TVgEditor editor(form.get());
    editor.show();
    editor.setFocus();
    // Focus may arrive only after events are processed, so the test waits for it instead of
    // assuming it.
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == &editor; }));
    Update();
    QAction* toggle = form->Action("SearchHighlightAction");
    ASSERT_TRUE(toggle->isEnabled());
    // Two clicks, so the check covers both the checked and the unchecked start.
    for (int click = 0; click < 2; ++click) {
        const bool checked = toggle->isChecked();
        const bool setting = ApplicationOption.SearchHighlight;
        toggle->trigger();
        EXPECT_EQ(toggle->isChecked(), checked);
        EXPECT_EQ(ApplicationOption.SearchHighlight, setting);
    }
}

// Saving the project as another file has no enabling rule: the command checks itself that a
// project is open and no query runs, and does nothing otherwise.
TEST_F(MainFormActions, SaveProjectAsIsAlwaysOfferedAndChecksForItself)
{
    // Any message would be recorded here; none may appear, and no answer is needed.
    ScriptedPrompter prompter;
    Update();
    // Enabled even though no project is open.
    ASSERT_TRUE(Enabled("FileSavePrjAction"));
    form->Action("FileSavePrjAction")->trigger();
    EXPECT_TRUE(prompter.Messages().isEmpty());
    EXPECT_TRUE(prompter.AllAnswersUsed());
}

TEST_F(MainFormActions, TheRunLogCommandFollowsTheSetting)
{
    // Both values in turn, so the action has to follow the setting both ways rather than keep a
    // fixed state.
    for (const bool logRecord : {false, true}) {
        ApplicationOption.LogRecord = logRecord;
        Update();
        EXPECT_EQ(Enabled("FileShowLogAction"), logRecord);
    }
}

TEST_F(MainFormActions, CommandsOfMissingWindowsStayDisabled)
{
    data->NewProject();
    // With a program set, the setting alone cannot be what keeps the comparison command off.
    ApplicationOption.ToolDiffCommandStr = QStringLiteral("/usr/bin/diff");
    form->NewUntitledQuery();
    Update();
    for (const char* name : {"QueryDeleteAction", "ToolDiffCmdAction", "QueryDesignAction",
                             "ViewQueryExplorerAction", "ViewDatabaseExplorerAction", "ViewHistoryExplorerAction"})
        EXPECT_FALSE(Enabled(name)) << name;
}

TEST_F(MainFormActions, QueryDocumentPanelsFollowTheirToggles)
{
    data->NewProject();
    form->NewUntitledQuery();
    TQueryContentForm* query = QueryFormAt(0);
    // Two markers, a and b, so the parameter grid should get two rows.
    query->SetSQLText(QStringLiteral("SELECT * FROM t WHERE a = {a} AND b = {b}"));
    Update();

    // Parameter panel: shown, and the markers become rows at once.
    ASSERT_FALSE(query->IsParamGridVisible());
    form->Action("ViewParamPanelAction")->trigger();
    EXPECT_TRUE(query->IsParamGridVisible());
    EXPECT_TRUE(form->Action("ViewParamPanelAction")->isChecked());
    EXPECT_EQ(query->ParamDataSet().RecordCount(), 2);
    form->Action("ViewParamPanelAction")->trigger();
    EXPECT_FALSE(query->IsParamGridVisible());

    // Parameter refresh keeps the values typed for names still used.
    query->SetSQLText(QStringLiteral("SELECT {c}"));
    // Only {c} remains after the text change, so the refresh leaves one row.
    form->Action("QueryCreateParamAction")->trigger();
    EXPECT_EQ(query->ParamDataSet().RecordCount(), 1);

    // Split editor: both ways, the check mark following.
    form->Action("ViewSplitEditorAction")->trigger();
    EXPECT_TRUE(query->IsEditorSplit());
    EXPECT_TRUE(form->Action("ViewSplitEditorAction")->isChecked());
    form->Action("ViewSplitEditorAction")->trigger();
    EXPECT_FALSE(query->IsEditorSplit());
    EXPECT_FALSE(form->Action("ViewSplitEditorAction")->isChecked());

    // Result pane of a query document.
    const bool shown = query->IsResultPaneVisible();
    // Toggled from whatever the start state is, so the test does not rely on the pane's default.
    form->Action("QueryResultAction")->trigger();
    EXPECT_EQ(query->IsResultPaneVisible(), !shown);
    // The check mark follows the pane only after the next update.
    Update();
    EXPECT_EQ(form->Action("QueryResultAction")->isChecked(), !shown);
}

TEST_F(MainFormActions, EditingAndSearchCommandsFollowTheFocusAndTheSelection)
{
    data->NewProject();
    form->NewUntitledQuery();
    TQueryContentForm* query = QueryFormAt(0);
    query->SetSQLText(QStringLiteral("select a from t"));
    form->show();
    QApplication::setActiveWindow(form.get());
    // Commands that need selected text in an editor.
    const QStringList onSelection = {"EditSpaceIndentAction", "EditSpaceUnindentAction", "EditTabIndentAction",
                                     "EditTabUnIndentAction", "EditCommentAction", "EditUnCommentAction",
                                     "EditCommaToCrLfAction", "EditFormatSQLAction", "EditCnvToUpperAction",
                                     "EditCnvToLowerAction", "EditCnvToHalfAction", "EditCnvToFullAction",
                                     "EditCnvToHiraAction", "EditCnvToKataAction"};
    // Commands offered whenever an editor has the focus.
    const QStringList inEditor = {"SearchFindAction", "SearchFindPrevAction",
                                  "SearchFindNextAction", "SearchReplaceAction", "SearchGotoAction",
                                  "SearchHighlightAction"};
    const auto expectAll = [&](const QStringList& names, bool enabled) {
        for (const QString& name : names)
            EXPECT_EQ(Enabled(name.toLatin1().constData()), enabled) << name.toStdString();
    };
    // An editor without a selection: search, undo of the text set, paste; not the selection
    // commands, nothing to cut, copy or redo.
    query->ActiveEditor()->setFocus();
    // Lets the focus change reach the window before the rules run.
    QApplication::processEvents();
    Update();
    expectAll(inEditor, true);
    expectAll(onSelection, false);
    // Undo is offered because the text set above counts as an edit of the editor.
    expectAll({"EditUndoAction", "EditSelectAllAction", "EditPasteAction"}, true);
    expectAll({"EditRedoAction", "EditCutAction", "EditCopyAction"}, false);
    // With a selection every one of them.
    QTextCursor cursor = query->ActiveEditor()->textCursor();
    cursor.setPosition(0);
    // Positions 0 to 6 select "select", so upper-casing changes only that word.
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    query->ActiveEditor()->setTextCursor(cursor);
    Update();
    expectAll(onSelection, true);
    expectAll({"EditCutAction", "EditCopyAction"}, true);
    form->Action("EditCnvToUpperAction")->trigger();
    EXPECT_EQ(query->ActiveEditor()->toPlainText(), QStringLiteral("SELECT a from t"));
    // An empty edit box that is no editor: select-all and paste only.
    QLineEdit box(form.get());
    box.show();
    box.setFocus();
    QApplication::processEvents();
    Update();
    expectAll({"EditSelectAllAction", "EditPasteAction"}, true);
    expectAll({"EditUndoAction", "EditRedoAction", "EditCutAction", "EditCopyAction"}, false);
    expectAll(inEditor, false);
    expectAll(onSelection, false);
    box.setText(QStringLiteral("abc"));
    box.selectAll();
    Update();
    form->Action("EditCopyAction")->trigger();
    // Moves the cursor to the end without selecting, so the paste appends instead of replacing:
    // "abc" plus the copied "abc".
    box.end(false);
    form->Action("EditPasteAction")->trigger();
    EXPECT_EQ(box.text(), QStringLiteral("abcabc"));

    // The highlight toggle carries the editor's find-mark state.
    query->ActiveEditor()->setFocus();
    QApplication::processEvents();
    Update();
    const bool highlight = ApplicationOption.SearchHighlight;
    form->Action("SearchHighlightAction")->trigger();
    EXPECT_EQ(ApplicationOption.SearchHighlight, !highlight);
    EXPECT_EQ(form->Action("SearchHighlightAction")->isChecked(), !highlight);
    EXPECT_EQ(form->Action("ViewSplitEditorAction")->shortcut(), QKeySequence(Qt::Key_F11));
}

TEST_F(MainFormActions, CtrlReturnAndShiftTabExpandTheKeywordInsteadOfUnindenting)
{
    data->NewProject();
    form->NewUntitledQuery();
    TQueryContentForm* query = QueryFormAt(0);
    form->show();
    QApplication::setActiveWindow(form.get());
    query->ActiveEditor()->setFocus();
    QApplication::processEvents();
    // Both key combinations run through the same text and cursor set-up.
    for (const auto& [key, modifiers] : {std::pair{int(Qt::Key_Return), Qt::KeyboardModifiers(Qt::ControlModifier)},
                                         std::pair{int(Qt::Key_Backtab), Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        // The caret ends up after "sel", which expands to "SELECT " while "x " stays as it is.
        query->SetSQLText(QStringLiteral("x sel"));
        QTextCursor cursor = query->ActiveEditor()->textCursor();
        cursor.movePosition(QTextCursor::End);
        query->ActiveEditor()->setTextCursor(cursor);
        // Sent as a shortcut override, the path a real key press takes first; true means a
        // shortcut took the key before the editor saw it.
        EXPECT_TRUE(qt_sendShortcutOverrideEvent(query->ActiveEditor(), 0, key, modifiers, QString(), false, 1));
        EXPECT_EQ(query->ActiveEditor()->toPlainText(), QStringLiteral("x SELECT ")) << key;
    }
}

TEST_F(MainFormActions, CtrlSpaceAndCtrlJOpenTheCompletionAndTemplatePopUps)
{
    TCompleteProposalForm complete;
    TTemplateProposalForm templates;
    // The editor finds the pop-ups through these globals.
    CompleteProposalForm = &complete;
    TemplateProposalForm = &templates;
    // A template row, so the template pop-up has an entry to show.
    data->SysConn()->Execute(QStringLiteral("INSERT INTO SQL_LIB_TEMPLATE VALUES ('t1', 'SELECT 1')"));
    data->NewProject();
    form->NewUntitledQuery();
    TQueryContentForm* query = QueryFormAt(0);
    form->show();
    QApplication::setActiveWindow(form.get());
    query->ActiveEditor()->setFocus();
    query->SetSQLText(QStringLiteral("sel"));
    query->ActiveEditor()->moveCursor(QTextCursor::End);
    QApplication::processEvents();
    Update();
    EXPECT_TRUE(Enabled("ShortCutProposalAction"));
    EXPECT_TRUE(Enabled("ShortCutTemplateAction"));
    EXPECT_TRUE(qt_sendShortcutOverrideEvent(query->ActiveEditor(), 0, Qt::Key_Space, Qt::ControlModifier, QString(),
                                             false, 1));
    EXPECT_TRUE(complete.isVisible());
    EXPECT_EQ(query->CurrentProposal(), &complete);
    EXPECT_TRUE(qt_sendShortcutOverrideEvent(query->ActiveEditor(), 0, Qt::Key_J, Qt::ControlModifier, QString(),
                                             false, 1));
    // Opening the template pop-up closes the completion pop-up and makes the template pop-up the
    // current proposal.
    EXPECT_FALSE(complete.isVisible());
    EXPECT_TRUE(templates.isVisible());
    EXPECT_EQ(query->CurrentProposal(), &templates);
    // The window goes before the globals are cleared and before the local pop-ups are destroyed,
    // so it never holds a pointer to a destroyed pop-up.
    form.reset();
    CompleteProposalForm = nullptr;
    TemplateProposalForm = nullptr;
}

TEST_F(MainFormActions, PostgresInsideATransactionOffersCommitAndRollback)
{
    // Skips by hand, or fails under the test script, when the server was not started.
    QUILLET_REQUIRE_PG();
    data->NewProject();
    data->Connect(TestEnv::PgOdbcConnectionString());
    Update();
    EXPECT_TRUE(Enabled("DBBeginTransAction"));
    EXPECT_FALSE(Enabled("DBCommitTransAction"));
    form->Action("DBBeginTransAction")->trigger();
    EXPECT_FALSE(Enabled("DBBeginTransAction"));
    EXPECT_TRUE(Enabled("DBCommitTransAction"));
    EXPECT_TRUE(Enabled("DBRollbackTransAction"));
    form->Action("DBRollbackTransAction")->trigger();
    EXPECT_TRUE(Enabled("DBBeginTransAction"));
    EXPECT_FALSE(Enabled("DBRollbackTransAction"));
    // The cursor pair and the asynchronous mode mirror the data module.
    form->Action("DBUseServerCursorAction")->trigger();
    // Here 1 is the server cursor and, in the next step, 0 the client cursor.
    EXPECT_EQ(data->CursorLocation(), 1);
    EXPECT_FALSE(form->Action("DBUseClientCursorAction")->isChecked());
    // Changed in the data module directly; the check marks follow only after Update.
    data->SetCursorLocation(0);
    Update();
    EXPECT_TRUE(form->Action("DBUseClientCursorAction")->isChecked());
    EXPECT_FALSE(form->Action("DBUseServerCursorAction")->isChecked());
    const bool async = data->AsyncExecute();
    form->Action("DBAsyncExecuteAction")->trigger();
    EXPECT_EQ(data->AsyncExecute(), !async);
    EXPECT_EQ(form->Action("DBAsyncExecuteAction")->isChecked(), !async);
}

TEST_F(MainFormActions, ExecuteStateSwapsExecuteAndCancelWhileAQueryRuns)
{
    QUILLET_REQUIRE_PG();
    data->NewProject();
    data->Connect(TestEnv::PgOdbcConnectionString());
    ASSERT_TRUE(data->IsConnected());
    form->NewUntitledQuery();
    // It sleeps until the test stops it, however late the look at the actions comes.
    QueryFormAt(0)->SetSQLText(QStringLiteral("SELECT pg_sleep(600)"));
    data->SetAsyncExecute(true);
    ScriptedPrompter prompter;
    bool sawRunning = false;
    // The idle update does not come while the executor waits; the execute state does.
    QTimer::singleShot(300, [&] {
        sawRunning = !data->Idle();
        EXPECT_FALSE(form->Action("QueryExecuteAction")->isEnabled());
        EXPECT_FALSE(form->Action("QueryExecuteAllAction")->isEnabled());
        EXPECT_TRUE(form->Action("QueryCancelAction")->isEnabled());
        // Cancelling ends the 600-second sleep, so trigger() returns.
        data->CancelExecute();
    });
    // The execute command is enabled only once the rules have seen the connection and the query
    // document.
    Update();
    ASSERT_TRUE(Enabled("QueryExecuteAction"));
    form->Action("QueryExecuteAction")->trigger();
    // True only if the timer ran while the query was still running.
    EXPECT_TRUE(sawRunning);
    EXPECT_TRUE(data->Idle());
    Update();
    EXPECT_TRUE(Enabled("QueryExecuteAction"));
    EXPECT_FALSE(Enabled("QueryCancelAction"));
}

// A program that writes its arguments, one a line, into argv.txt beside it. The file appears
// whole (written aside, then renamed), so it can be read as soon as it exists.
QString ArgumentRecorder(const QString& folder)
{
    const QString script = folder + QStringLiteral("/record.sh");
    // The part file is renamed only after every argument is written, so a wait on argv.txt never
    // reads half a list.
    WriteFile(script, "#!/bin/sh\nd=\"$(dirname \"$0\")\"\n"
                      "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$d/argv.part\" && mv \"$d/argv.part\" \"$d/argv.txt\"\n");
    // Executable by the owner, which is enough to start it directly.
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return script;
}

TEST(DiffCommandLine, ArgumentsAreSplitOutsideQuotesAndPathsStayWhole)
{
    // Each case is a setting, with %1 as the first path and %2 as the second, and the arguments
    // expected from it. Spaces split arguments only outside double quotes, a doubled quote inside
    // quotes gives one quote, and a path that holds a space or a quote stays one argument. An
    // empty setting gives no arguments.
    const struct {
        const char* setting;
        QStringList arguments;
    } cases[] = {
        {" %1 %2", {QStringLiteral("a b.sql"), QStringLiteral("x\"y.sql")}},
        {"--left=%1 \"--title=two files\" %2", {QStringLiteral("--left=a b.sql"), QStringLiteral("--title=two files"),
                                                 QStringLiteral("x\"y.sql")}},
        {"\"say \"\"hi\"\"\" %2%1", {QStringLiteral("say \"hi\""), QStringLiteral("x\"y.sqla b.sql")}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DiffArguments(QString::fromUtf8(c.setting), QStringLiteral("a b.sql"), QStringLiteral("x\"y.sql")),
                  c.arguments)
            << c.setting;
    // A path holding "%2" is not substituted again.
    EXPECT_EQ(DiffArguments(QStringLiteral("%1 %2"), QStringLiteral("100%2.sql"), QStringLiteral("b")),
              QStringList({QStringLiteral("100%2.sql"), QStringLiteral("b")}));
    // The outer quotes are dropped and doubled quotes become one; an unquoted path comes back as
    // it is.
    EXPECT_EQ(DiffProgramPath(QStringLiteral("\"/opt/my tools/diff\"")), QStringLiteral("/opt/my tools/diff"));
    EXPECT_EQ(DiffProgramPath(QStringLiteral("\"/opt/say \"\"x\"\"\"")), QStringLiteral("/opt/say \"x\""));
    EXPECT_EQ(DiffProgramPath(QStringLiteral("/usr/bin/meld")), QStringLiteral("/usr/bin/meld"));
}

TEST_F(MainFormActions, FileComparisonStartsTheProgramWithoutAShell)
{
    // A folder name with a space, so the program path only works when its quotes are honoured.
    const QString tools = folder + QStringLiteral("/my tools");
    ASSERT_TRUE(QDir().mkpath(tools));
    const QString program = ArgumentRecorder(tools);
    ApplicationOption.ToolDiffCommandStr = u'"' + program + u'"';
    ApplicationOption.ToolDiffParamStr = QStringLiteral(" %1 %2");
    ScriptedPrompter prompter;
    // A path full of shell syntax. Passed without a shell, it arrives as one literal argument and
    // creates no file.
    const QString hostile = folder + QStringLiteral("/$(touch pwned) a;rm x.sql");
    form->CompareFiles({folder + QStringLiteral("/a b.sql"), hostile});
    const QString recorded = tools + QStringLiteral("/argv.txt");
    // The program may finish after CompareFiles returns, so the test waits for its output file.
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(recorded); }));
    EXPECT_EQ(QString::fromUtf8(ReadFile(recorded)),
              folder + QStringLiteral("/a b.sql\n") + hostile + u'\n');
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + QStringLiteral("/pwned")));
    EXPECT_TRUE(prompter.Messages().isEmpty());

    // One file only gives the first message. A program that is not there gives the second.
    form->CompareFiles({folder + QStringLiteral("/a.sql")});
    ApplicationOption.ToolDiffCommandStr = folder + QStringLiteral("/no such diff");
    form->CompareFiles({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(prompter.MessageTexts(),
              QStringList({QStringLiteral("ファイルを2つ選択してください。"),
                           QStringLiteral("ファイル比較プログラムを起動できません。\n") + folder
                               + QStringLiteral("/no such diff")}));
}

// The printer answer sends the output into a PDF file, so the page count can be read from its
// bytes.
TEST_F(MainFormActions, PrintWritesTheQueryWindowOnOnePage)
{
    data->NewProject();
    form->NewUntitledQuery();
    QueryFormAt(0)->SetSQLText(QStringLiteral("SELECT '印刷' AS 列"));
    Update();
    ASSERT_TRUE(Enabled("FilePrintAction"));
    ScriptedPrompter prompter;
    const QString pdf = folder + QStringLiteral("/query.pdf");
    prompter.AnswerPrinter(pdf);
    form->Action("FilePrintAction")->trigger();
    const QByteArray bytes = ReadFile(pdf);
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Counts page objects; [^s] keeps "/Type /Pages", the page tree, out of the count.
    EXPECT_EQ(QString::fromLatin1(bytes).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))), 1);
    // Cancelling the printer dialog prints nothing.
    prompter.AnswerPrinter(QString());
    // Removed first, so a file seen afterwards could only come from this second print.
    QFile::remove(pdf);
    form->Action("FilePrintAction")->trigger();
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(prompter.AllAnswersUsed());
}

TEST_F(MainFormActions, HelpOpensOurPagesOrSaysTheyAreMissing)
{
    ScriptedPrompter prompter;
    form->Action("HelpHelpAction")->trigger();
    ASSERT_EQ(prompter.OpenedUrls().size(), 1);
    const QString page = prompter.OpenedUrls().constFirst().toLocalFile();
    EXPECT_TRUE(page.endsWith(QStringLiteral("/help/index.html")));
    EXPECT_TRUE(QString::fromUtf8(ReadFile(page)).contains(QStringLiteral("ヘルプ")));
    EXPECT_TRUE(prompter.Messages().isEmpty());

    // The resource folder is pointed at the test's empty folder, so the help page is not found;
    // the old value is put back right after the trigger.
    const QByteArray saved = qgetenv("QUILLET_RESOURCE_DIR");
    qputenv("QUILLET_RESOURCE_DIR", folder.toUtf8());
    form->Action("HelpHelpAction")->trigger();
    qputenv("QUILLET_RESOURCE_DIR", saved);
    // Still one: nothing was opened the second time.
    EXPECT_EQ(prompter.OpenedUrls().size(), 1);
    EXPECT_EQ(prompter.MessageTexts(),
              QStringList({QStringLiteral("ヘルプファイル %1/help/index.html が見つかりません。").arg(folder)}));
}

TEST_F(MainFormActions, VersionDialogIsModal)
{
    bool shown = false;
    // A zero timer runs once the modal dialog's own event loop is going, so activeModalWidget
    // finds it; accepting the dialog lets trigger() return.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TVersionForm*>(QApplication::activeModalWidget());
        shown = dialog != nullptr;
        if (dialog)
            dialog->accept();
    });
    form->Action("HelpVersionAction")->trigger();
    EXPECT_TRUE(shown);
}

} // namespace
