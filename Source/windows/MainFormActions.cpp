// The main window's actions: one table of every command (name, category, caption, shortcuts,
// hint, glyph, handler and the rules that enable and check it), the actions made from it, and
// the idle update that applies the rules.
//
// Adding a command: one row in ActionTable(), at its place in its category. Give it a handler
// (a short lambda, or a call of a TMainForm operation in the file of its group) and a rule; the
// menu table (MainFormMenus.cpp) lists where it shows.
#include "windows/MainFormActionTable.h"
#include "windows/MainFormM.h"

#include "core/AppOption.h"
#include "core/AppUtils.h"
#include "core/MainDataM.h"
#include "documents/FocusedEditCommands.h"
#include "documents/QueryContentFormM.h"
#include "platform/editorpack/OleddEditor.h"
#include "windows/WorkSpacePageControl.h"

#include <QActionGroup>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTimerEvent>

namespace {

using S = TActionState;
using Check = std::optional<bool>;

// A query-document command: runs on the active query document, does nothing without one.
// A code builder's row: the selection as code of that language, to the clipboard.
template <int Builder>
void BuildCode(TMainForm& form)
{
    // The table's handler type is a plain function pointer, so each row gets its own instantiation
    // with the number fixed in it. The numbers do not follow row order (the PHP row passes 5, the
    // C/C++ row 4), so a row's caption and its number must move together.
    form.BuildCodeToClipboard(Builder);
}

// An extraction's row: 0 asks for the quote character.
template <char16_t Quote>
void ExtractSQL(TMainForm& form)
{
    // For the row that passes u'\0', the QChar handed on is the null character.
    form.ExtractSQLFromClipboard(QChar(Quote));
}

// A menu opened from the keyboard (Alt+E) takes the focus to the menu bar; the commands in it
// still act on the control that had the focus before, so the rules judge that control.
bool IsMenuWidget(const QWidget* widget)
{
    // qobject_cast of a null pointer gives null, so a null widget is not a menu.
    return qobject_cast<const QMenuBar*>(widget) || qobject_cast<const QMenu*>(widget);
}

// A toggle's click inverted its check mark before the handler ran; when the click changed
// nothing (no query document), the mark goes back.
void KeepCheckMark(TMainForm& form, const char* name)
{
    // The name must be a row's name: the lookup gives null for any other.
    QAction* action = form.Action(name);
    // Undoes the inversion made by the click. For example, an unchecked mark became checked on the
    // click, the handler found no query document, and the mark goes back to unchecked.
    action->setChecked(!action->isChecked());
}

template <void (TQueryContentForm::*Command)()>
void OnQueryForm(TMainForm& form)
{
    // Without an active query document the command does nothing. A checkable row that needs its
    // mark restored does this itself through KeepCheckMark.
    if (TQueryContentForm* query = form.GetActiveQueryForm())
        (query->*Command)();
}

// Cut, copy, paste, select-all, undo and redo go to the control the rules judge, as a message
// to it would; it answers whether it offers them (FocusedEditCommands.h).
template <TEditCommand Command>
void OnFocusedControl(TMainForm& form)
{
    // CommandFocusWidget also looks past an open menu, so the command acts on the same control
    // that s.Focus judged when the rule enabled it.
    RunEditCommand(form.CommandFocusWidget(), Command);
}

template <TEditCommand Command>
bool FocusedControlOffers(const S& s)
{
    // s.Focus is null when F is false, and the answer then comes from EditCommandOffered with a
    // null control.
    return EditCommandOffered(s.Focus, Command);
}

// Cut, copy and paste need a project besides.
template <TEditCommand Command>
bool FocusedControlOffersInProject(const S& s)
{
    // P is tested first, so without a project the control is not asked.
    return s.P && EditCommandOffered(s.Focus, Command);
}

} // namespace

// The static array is built once and the returned span views it for the life of the program.
// ActionListUpdate pairs table[i] with m_actions[i] by index. The table order and the order in
// which CreateActions pushes actions must therefore stay the same.
std::span<const TActionDef> TMainForm::ActionTable()
{
    // In the order of the options dialog's shortcut tree: by category, then as listed.
    static const TActionDef table[] = {
        // ---- ファイル ----
        {.Name = "FileNewPrjAction", .Category = "ファイル", .Caption = "プロジェクトを作成",
         .ShortCut = "Shift+Ctrl+N", .Hint = "新しいプロジェクトを作成します", .Glyph = "project-new",
         .Execute = [](TMainForm& f) { f.NewProject(); },
         .Enabled = [](const S& s) { return s.I; }},
        {.Name = "FileOpenPrjAction", .Category = "ファイル", .Caption = "プロジェクトを開く...",
         .ShortCut = "Shift+Ctrl+O", .Hint = "既存のプロジェクトを開きます", .Glyph = "project-open",
         .Execute = [](TMainForm& f) { f.OpenProject(); },
         .Enabled = [](const S& s) { return s.I; }},
        {.Name = "FileSavePrjAction", .Category = "ファイル", .Caption = "プロジェクトを保存...",
         .ShortCut = "Shift+Ctrl+S", .Hint = "プロジェクトを保存します", .Glyph = "project-save",
         .Execute = [](TMainForm& f) { f.SaveProjectAs(); }},
        {.Name = "FileClosePrjAction", .Category = "ファイル", .Caption = "プロジェクトを閉じる",
         .ShortCut = "Shift+Ctrl+X", .Hint = "プロジェクトを閉じます", .Glyph = "project-close",
         .Execute = [](TMainForm& f) { bool cancelled = false; f.CloseProject(cancelled); },
         .Enabled = [](const S& s) { return s.P && s.I; }},
        {.Name = "FileChangePrjDirAction", .Category = "ファイル", .Caption = "プロジェクトフォルダの変更...",
         .Glyph = "folder",
         .Execute = [](TMainForm& f) { f.ChangeProjectFolder(); },
         .Enabled = [](const S& s) { return s.P; }},
        {.Name = "FilePrintAction", .Category = "ファイル", .Caption = "印刷...", .Glyph = "print",
         .Execute = [](TMainForm& f) { f.PrintActiveQueryForm(); },
         .Enabled = [](const S& s) { return s.P && s.Q; }},
        {.Name = "FileShowLogAction", .Category = "ファイル", .Caption = "ログを表示...", .Glyph = "log",
         .Execute = [](TMainForm&) { if (ApplicationOption.LogRecord) ShowLog(); },
         .Enabled = [](const S&) { return ApplicationOption.LogRecord; }},
        {.Name = "FileExitAction", .Category = "ファイル", .Caption = "終了",
         .Hint = "アプリケーションを終了します", .Glyph = "exit",
         .Execute = [](TMainForm& f) { f.close(); }},

        // ---- 編集 ----
        {.Name = "EditCutAction", .Category = "編集", .Caption = "切り取り", .ShortCut = "Ctrl+X",
         .Hint = "切り取り",
         .Glyph = "cut",
         .Execute = OnFocusedControl<TEditCommand::Cut>,
         .Enabled = FocusedControlOffersInProject<TEditCommand::Cut>},
        {.Name = "EditCopyAction", .Category = "編集", .Caption = "コピー", .ShortCut = "Ctrl+C",
         .Hint = "コピー",
         .Glyph = "copy",
         .Execute = OnFocusedControl<TEditCommand::Copy>,
         .Enabled = FocusedControlOffersInProject<TEditCommand::Copy>},
        {.Name = "EditPasteAction", .Category = "編集", .Caption = "貼り付け", .ShortCut = "Ctrl+V",
         .Hint = "貼り付け",
         .Glyph = "paste",
         .Execute = OnFocusedControl<TEditCommand::Paste>,
         .Enabled = FocusedControlOffersInProject<TEditCommand::Paste>},
        {.Name = "EditSelectAllAction", .Category = "編集", .Caption = "すべて選択", .ShortCut = "Ctrl+A",
         .Hint = "すべて選択",
         .Execute = OnFocusedControl<TEditCommand::SelectAll>,
         .Enabled = FocusedControlOffers<TEditCommand::SelectAll>},
        {.Name = "EditUndoAction", .Category = "編集", .Caption = "元に戻す", .ShortCut = "Ctrl+Z",
         .Hint = "元に戻す",
         .Glyph = "undo",
         .Execute = OnFocusedControl<TEditCommand::Undo>,
         .Enabled = FocusedControlOffers<TEditCommand::Undo>},
        {.Name = "EditRedoAction", .Category = "編集", .Caption = "やり直し", .ShortCut = "Shift+Ctrl+Z",
         .Hint = "やり直し",
         .Glyph = "redo",
         .Execute = OnFocusedControl<TEditCommand::Redo>,
         .Enabled = FocusedControlOffers<TEditCommand::Redo>},
        {.Name = "EditSpaceIndentAction", .Category = "編集", .Caption = "インデント 空白",
         .ShortCut = "Shift+Ctrl+I",
         .Execute = OnQueryForm<&TQueryContentForm::SpaceIndent>,
         .Enabled = [](const S& s) { return s.S; }},
        {.Name = "EditSpaceUnindentAction", .Category = "編集", .Caption = "逆インデント 空白",
         .ShortCut = "Shift+Ctrl+U",
         .Execute = OnQueryForm<&TQueryContentForm::SpaceUnindent>,
         .Enabled = [](const S& s) { return s.S; }},
        {.Name = "EditTabIndentAction", .Category = "編集", .Caption = "インデント TAB", .ShortCut = "Ctrl+I",
         .Execute = OnQueryForm<&TQueryContentForm::TabIndent>,
         .Enabled = [](const S& s) { return s.S; }},
        {.Name = "EditTabUnIndentAction", .Category = "編集", .Caption = "逆インデント TAB", .ShortCut = "Ctrl+U",
         .Execute = OnQueryForm<&TQueryContentForm::TabUnindent>,
         .Enabled = [](const S& s) { return s.S; }},
        {.Name = "EditCommentAction", .Category = "編集", .Caption = "コメント", .ShortCut = "Shift+Alt+I",
         .Hint = "コメント",
         .Glyph = "comment",
         .Execute = OnQueryForm<&TQueryContentForm::CommentSelection>,
         .Enabled = [](const S& s) { return s.S; }},
        {.Name = "EditUnCommentAction", .Category = "編集", .Caption = "コメント解除", .ShortCut = "Shift+Alt+U",
         .Hint = "コメント解除",
         .Glyph = "uncomment",
         .Execute = OnQueryForm<&TQueryContentForm::UncommentSelection>,
         .Enabled = [](const S& s) { return s.S; }},
        {.Name = "EditCommaToCrLfAction", .Category = "編集", .Caption = "カンマで改行する",
         .Execute = OnQueryForm<&TQueryContentForm::SplitCommasToLines>,
         .Enabled = [](const S& s) { return s.S; }},
        {.Name = "EditFormatSQLAction", .Category = "編集", .Caption = "SQLの整形", .ShortCut = "Ctrl+M",
         .Hint = "SQLの整形",
         .Glyph = "format-sql",
         .Execute = OnQueryForm<&TQueryContentForm::FormatSelection>,
         .Enabled = [](const S& s) { return s.S; }},
        {.Name = "EditCnvToUpperAction", .Category = "編集", .Caption = "大文字に変換",
         .Execute = OnQueryForm<&TQueryContentForm::ConvertToUpper>,
         .Enabled = [](const S& s) { return s.S; }},
        {.Name = "EditCnvToLowerAction", .Category = "編集", .Caption = "小文字に変換",
         .Execute = OnQueryForm<&TQueryContentForm::ConvertToLower>,
         .Enabled = [](const S& s) { return s.S; }},
        {.Name = "EditCnvToHalfAction", .Category = "編集", .Caption = "半角に変換",
         .Execute = OnQueryForm<&TQueryContentForm::ConvertToHalfWidth>,
         .Enabled = [](const S& s) { return s.S; }},
        {.Name = "EditCnvToFullAction", .Category = "編集", .Caption = "全角に変換",
         .Execute = OnQueryForm<&TQueryContentForm::ConvertToFullWidth>,
         .Enabled = [](const S& s) { return s.S; }},
        {.Name = "EditCnvToHiraAction", .Category = "編集", .Caption = "ひらがなに変換",
         .Execute = OnQueryForm<&TQueryContentForm::ConvertToHiragana>,
         .Enabled = [](const S& s) { return s.S; }},
        {.Name = "EditCnvToKataAction", .Category = "編集", .Caption = "カタカナに変換",
         .Execute = OnQueryForm<&TQueryContentForm::ConvertToKatakana>,
         .Enabled = [](const S& s) { return s.S; }},
        {.Name = "EditCodeVBAction", .Category = "編集", .Caption = "コード生成 Visual Basic",
         .Execute = BuildCode<0>, .Enabled = [](const S& s) { return s.S; }},
        {.Name = "EditCodeCSharpAction", .Category = "編集", .Caption = "コード生成 C#",
         .Execute = BuildCode<1>, .Enabled = [](const S& s) { return s.S; }},
        {.Name = "EditCodeJavaAction", .Category = "編集", .Caption = "コード生成 Java",
         .Execute = BuildCode<2>, .Enabled = [](const S& s) { return s.S; }},
        {.Name = "EditCodePascalAction", .Category = "編集", .Caption = "コード生成 Pascal",
         .Execute = BuildCode<3>, .Enabled = [](const S& s) { return s.S; }},
        {.Name = "EditCodePHPAction", .Category = "編集", .Caption = "コード生成 PHP",
         .Execute = BuildCode<5>, .Enabled = [](const S& s) { return s.S; }},
        {.Name = "EditCodeCAction", .Category = "編集", .Caption = "コード生成 C/C++",
         .Execute = BuildCode<4>, .Enabled = [](const S& s) { return s.S; }},
        {.Name = "EditCodeVBBuilderAction", .Category = "編集", .Caption = "コード生成 Visual Basic (StringBuilder)",
         .Execute = BuildCode<6>, .Enabled = [](const S& s) { return s.S; }},
        {.Name = "EditCodeCSharpBuilderAction", .Category = "編集", .Caption = "コード生成 C# (StringBuilder)",
         .Execute = BuildCode<7>, .Enabled = [](const S& s) { return s.S; }},
        {.Name = "EditCodeJavaBufferAction", .Category = "編集", .Caption = "コード生成 Java (StringBuffer)",
         .Execute = BuildCode<8>, .Enabled = [](const S& s) { return s.S; }},
        {.Name = "EditExtractSQLSingleAction", .Category = "編集", .Caption = "SQL抽出貼り付け 'SQL'",
         .Execute = ExtractSQL<u'\''>, .Enabled = [](const S& s) { return s.F && s.Q; }},
        {.Name = "EditExtractSQLDoubleAction", .Category = "編集", .Caption = "SQL抽出貼り付け \"SQL\"",
         .Execute = ExtractSQL<u'"'>, .Enabled = [](const S& s) { return s.F && s.Q; }},
        {.Name = "EditExtractSQLOtherAction", .Category = "編集", .Caption = "SQL抽出貼り付け ?SQL?",
         .Execute = ExtractSQL<u'\0'>, .Enabled = [](const S& s) { return s.F && s.Q; }},

        // ---- 検索 ----
        {.Name = "SearchFindAction", .Category = "検索", .Caption = "検索...", .ShortCut = "Ctrl+F",
         .Hint = "検索",
         .Glyph = "find",
         .Execute = OnQueryForm<&TQueryContentForm::Find>,
         .Enabled = [](const S& s) { return s.E; }},
        {.Name = "SearchFindPrevAction", .Category = "検索", .Caption = "前を検索", .ShortCut = "Shift+F3",
         .Hint = "前を検索",
         .Glyph = "find-prev",
         .Execute = OnQueryForm<&TQueryContentForm::FindPrevious>,
         .Enabled = [](const S& s) { return s.E; }},
        {.Name = "SearchFindNextAction", .Category = "検索", .Caption = "次を検索", .ShortCut = "F3",
         .Hint = "次を検索",
         .Glyph = "find-next",
         .Execute = OnQueryForm<&TQueryContentForm::FindNext>,
         .Enabled = [](const S& s) { return s.E; }},
        {.Name = "SearchReplaceAction", .Category = "検索", .Caption = "置換...", .ShortCut = "Ctrl+R",
         .Hint = "置換",
         .Glyph = "replace",
         .Execute = OnQueryForm<&TQueryContentForm::Replace>,
         .Enabled = [](const S& s) { return s.E; }},
        {.Name = "SearchTextAction", .Category = "検索", .Caption = "テキストファイル検索...",
         .Hint = "テキストファイル検索...", .Glyph = "search-files",
         .Execute = [](TMainForm& f) { f.ShowTextSearch(); },
         .Enabled = [](const S& s) { return s.P && s.Form->TextSearchExists(); }},
        {.Name = "SearchGotoAction", .Category = "検索", .Caption = "指定行に移動...", .ShortCut = "Ctrl+G",
         .Hint = "指定行に移動",
         .Glyph = "goto-line",
         .Execute = OnQueryForm<&TQueryContentForm::GoToLine>,
         .Enabled = [](const S& s) { return s.E; }},
        {.Name = "SearchHighlightAction", .Category = "検索", .Caption = "検索結果をハイライト",
         .Hint = "検索結果をハイライト",
         .Glyph = "highlight",
         .Execute = [](TMainForm& f) {
             // The click has already flipped the mark. The highlight itself is toggled here, and
             // the Checked rule reads the real state back at the update that follows.
             if (TQueryContentForm* query = f.GetActiveQueryForm())
                 query->ToggleFindHighlight();
             else
                 KeepCheckMark(f, "SearchHighlightAction");
         },
         .Enabled = [](const S& s) { return s.E; },
         .Checked = [](const S& s) {
             // Without a query document the rule gives nullopt, so the mark is left as it stands.
             return s.Q ? Check(s.QueryForm->ActiveEditor()->ExMarks()->FindMark()->Visible()) : std::nullopt;
         },
         .Checkable = true},
        {.Name = "SearchDelAllBookMarkAction", .Category = "検索", .Caption = "すべて削除", .Hint = "すべて削除",
         .Execute = [](TMainForm& f) { f.DeleteAllBookMarks(); }},

        // ---- データベース ----
        {.Name = "DBConnectAction", .Category = "データベース", .Caption = "データベースに接続...",
         .ShortCut = "Shift+Ctrl+C", .Hint = "データベースに接続します", .Glyph = "db-connect",
         .Execute = [](TMainForm& f) { f.ConnectDatabase(); },
         .Enabled = [](const S& s) { return s.P && !s.C && s.I; }},
        {.Name = "DBConnectUDLAction", .Category = "データベース", .Caption = "UDLファイルから接続...",
         .Hint = "UDLファイルを使用してデータベースに接続します", .Glyph = "db-connect-file",
         .Execute = [](TMainForm& f) { f.ConnectUdlFile(); },
         .Enabled = [](const S& s) { return s.P && !s.C && s.I; }},
        {.Name = "DBConnectAsAction", .Category = "データベース", .Caption = "別なデータベースに接続...",
         .Hint = "別なデータベースに接続します",
         .Execute = [](TMainForm& f) { f.ConnectWithDialog(); },
         .Enabled = [](const S& s) { return s.P && s.I; }},
        {.Name = "DBDisconnectAction", .Category = "データベース", .Caption = "データベースから切断",
         .ShortCut = "Shift+Ctrl+D", .Hint = "データベースから切断します", .Glyph = "db-disconnect",
         .Execute = [](TMainForm& f) { f.DisconnectDatabase(); },
         .Enabled = [](const S& s) { return s.C && s.P && s.I; }},
        {.Name = "DBSaveConnectionAction", .Category = "データベース", .Caption = "現在の接続をUDLファイルに保存...",
         .Hint = "現在のデータベース接続をUDLファイルに保存します",
         .Execute = [](TMainForm& f) { f.SaveConnectionToUdl(); },
         .Enabled = [](const S& s) { return s.C; }},
        {.Name = "DBShowConnStrAction", .Category = "データベース", .Caption = "接続文字列の表示...",
         .Hint = "現在の接続の接続文字列を表示します",
         .Execute = [](TMainForm& f) { f.ShowConnectionString(); },
         .Enabled = [](const S& s) { return s.C; }},
        {.Name = "DBODBCAdminAction", .Category = "データベース", .Caption = "ODBCアドミニストレータ...",
         .Hint = "ODBC Administrator を起動します",
         .Execute = [](TMainForm& f) { f.ShowOdbcAdministrator(); }},
        {.Name = "DBBeginTransAction", .Category = "データベース", .Caption = "トランザクションの開始",
         .ShortCut = "Shift+Alt+T", .Hint = "トランザクションを開始します", .Glyph = "trans-begin",
         .Execute = [](TMainForm&) { MainData->BeginTrans(); },
         .Enabled = [](const S& s) { return s.C && !s.X; }},
        {.Name = "DBCommitTransAction", .Category = "データベース", .Caption = "トランザクションのコミット",
         .ShortCut = "Shift+Alt+C", .Hint = "トランザクションをコミットします", .Glyph = "trans-commit",
         .Execute = [](TMainForm&) { MainData->CommitTrans(); },
         .Enabled = [](const S& s) { return s.X; }},
        {.Name = "DBRollbackTransAction", .Category = "データベース", .Caption = "トランザクションのロールバック",
         .ShortCut = "Shift+Alt+R", .Hint = "トランザクションをロールバックします", .Glyph = "trans-rollback",
         .Execute = [](TMainForm&) { MainData->RollbackTrans(); },
         .Enabled = [](const S& s) { return s.X; }},
        {.Name = "DBUseClientCursorAction", .Category = "データベース", .Caption = "クライアントカーソル",
         .Hint = "クライアントカーソルを使用します",
         .Execute = [](TMainForm&) { MainData->SetCursorLocation(0); },
         .Enabled = [](const S& s) { return s.C; },
         .Checked = [](const S&) { return MainData->CursorLocation() == 0 ? Check(true) : std::nullopt; },
         .Checkable = true, .RadioGroup = 3},
        {.Name = "DBUseServerCursorAction", .Category = "データベース", .Caption = "サーバーカーソル",
         .Hint = "サーバーカーソルを使用します",
         .Execute = [](TMainForm&) { MainData->SetCursorLocation(1); },
         .Enabled = [](const S& s) { return s.C; },
         .Checked = [](const S&) { return MainData->CursorLocation() == 1 ? Check(true) : std::nullopt; },
         .Checkable = true, .RadioGroup = 3},
        {.Name = "DBAsyncExecuteAction", .Category = "データベース", .Caption = "クエリーを非同期実行する",
         .Execute = [](TMainForm& f) { MainData->SetAsyncExecute(f.Action("DBAsyncExecuteAction")->isChecked()); },
         .Enabled = [](const S& s) { return s.C; },
         .Checked = [](const S&) { return Check(MainData->AsyncExecute()); },
         .Checkable = true},

        // ---- クエリー ----
        {.Name = "QueryNewAction", .Category = "クエリー", .Caption = "クエリーを作成",
         .ShortCut = "Ctrl+N", .Hint = "新しいクエリーを作成します", .Glyph = "query-new",
         .Execute = [](TMainForm& f) { f.NewUntitledQuery(); },
         .Enabled = [](const S& s) { return s.P; }},
        {.Name = "QueryOpenAction", .Category = "クエリー", .Caption = "クエリーを開く",
         .ShortCut = "Ctrl+O", .Hint = "クエリーを開きます", .Glyph = "query-open",
         .Execute = [](TMainForm& f) { f.OpenQueryFileDialog(); },
         .Enabled = [](const S& s) { return s.P; }},
        {.Name = "QuerySaveAction", .Category = "クエリー", .Caption = "クエリーを保存",
         .ShortCut = "Ctrl+S", .Hint = "クエリーを保存します", .Glyph = "query-save",
         .Execute = [](TMainForm& f) { bool cancelled = false; f.SaveActiveQuery(cancelled); },
         .Enabled = [](const S& s) { return s.P && s.Q && s.QueryForm->IsModified(); }},
        {.Name = "QuerySaveAsAction", .Category = "クエリー", .Caption = "クエリーを別名で保存...",
         .Hint = "クエリーを別名で保存します",
         .Execute = [](TMainForm& f) { bool cancelled = false; f.SaveActiveQueryAs(cancelled); },
         .Enabled = [](const S& s) { return s.P && s.Q; }},
        {.Name = "QuerySaveAllAction", .Category = "クエリー", .Caption = "すべてのクエリーを保存",
         .Glyph = "query-save-all",
         .Execute = [](TMainForm& f) { f.SaveAllQueries(); },
         .Enabled = [](const S& s) { return s.P; }},
        {.Name = "QueryDeleteAction", .Category = "クエリー", .Caption = "削除",
         .ShortCut = "Ctrl+D", .Hint = "フォルダまたはファイルを削除します", .Glyph = "delete",
         .Execute = [](TMainForm& f) { f.QueryExplorerDeleteSelected(); },
         .Enabled = [](const S& s) { return s.P && s.QueryExplorer; }},
        {.Name = "QueryExecuteAction", .Category = "クエリー", .Caption = "実行",
         .ShortCut = "Ctrl+E", .Hint = "選択しているクエリーを実行します", .Glyph = "execute",
         .Execute = [](TMainForm& f) { f.ExecuteActiveQuery(); },
         .Enabled = [](const S& s) { return s.P && s.I && s.B; }},
        {.Name = "QueryExecuteAllAction", .Category = "クエリー", .Caption = "すべて実行",
         .ShortCut = "Shift+Ctrl+E", .Hint = "クエリーを実行します", .Glyph = "execute-all",
         .Execute = [](TMainForm& f) { f.ExecuteAllActiveQuery(); },
         .Enabled = [](const S& s) { return s.P && s.I && s.Q; }},
        {.Name = "QueryCancelAction", .Category = "クエリー", .Caption = "キャンセル",
         .ShortCut = "Ctrl+Alt+C", .Hint = "実行中のクエリーをキャンセルします", .Glyph = "cancel",
         .Execute = [](TMainForm& f) { f.CancelQuery(); },
         .Enabled = [](const S& s) { return s.P && s.R; }},
        {.Name = "QueryCreateParamAction", .Category = "クエリー", .Caption = "パラメータの更新",
         .Hint = "SQL文を解析し、パラメータを作成します", .Glyph = "param-refresh",
         .Execute = [](TMainForm& f) {
             // Detection comes first, and the restore then runs on the parameters it found.
             if (TQueryContentForm* query = f.GetActiveQueryForm()) {
                 query->DetectParameters();
                 query->RestoreParamValues();
             }
         },
         .Enabled = [](const S& s) { return s.P && s.I && s.Q; }},
        {.Name = "QueryOpenHistoryAction", .Category = "クエリー", .Caption = "履歴からクエリーを開く",
         .Execute = [](TMainForm& f) { f.OpenQueryFromHistory(); }},
        {.Name = "QueryDesignAction", .Category = "クエリー", .Caption = "クエリーデザイナ...",
         .ShortCut = "Ctrl+Q", .Hint = "クエリーデザイナを開きます", .Glyph = "designer",
         .Execute = [](TMainForm& f) { f.RunQueryDesigner(); },
         .Enabled = [](const S& s) { return s.C && s.Q && s.QueryDesigner; }},
        {.Name = "QueryResultAction", .Category = "クエリー", .Caption = "実行結果の表示/非表示",
         .ShortCut = "F6", .Hint = "実行結果パネルの表示/非表示を切り替えます", .Glyph = "result-pane",
         // Offered on query documents alone: a table or procedure window shows its result
         // whenever it has one. The mark still tells whether the active document's pane shows.
         .Execute = [](TMainForm& f) {
             // The mark the click just inverted is the new visibility: clicking a checked mark
             // hides the pane. Without a query document the mark is put back. The Checked rule
             // still reports the pane of any base form, so a table or procedure window shows its
             // own state.
             if (TQueryContentForm* query = f.GetActiveQueryForm())
                 query->SetResultPaneVisible(f.Action("QueryResultAction")->isChecked());
             else
                 KeepCheckMark(f, "QueryResultAction");
         },
         .Enabled = [](const S& s) { return s.Q; },
         .Checked = [](const S& s) { return Check(s.B && s.BaseForm->IsResultPaneVisible()); },
         .Checkable = true},

        // ---- 表示 ----
        {.Name = "ViewQueryExplorerAction", .Category = "表示", .Caption = "クエリーエクスプローラ",
         .ShortCut = "F8", .Hint = "クエリーエクスプローラを表示します", .Glyph = "query-explorer",
         .Execute = [](TMainForm& f) { f.ToggleToolWindow("QueryExplorerForm"); },
         .Enabled = [](const S& s) { return s.QueryExplorer; },
         .Checked = [](const S& s) { return Check(s.Form->IsToolWindowShown("QueryExplorerForm")); },
         .Checkable = true},
        {.Name = "ViewDatabaseExplorerAction", .Category = "表示", .Caption = "DBエクスプローラ",
         .ShortCut = "F9", .Hint = "DBエクスプローラを表示します", .Glyph = "db-explorer",
         .Execute = [](TMainForm& f) { f.ToggleToolWindow("DatabaseExplorerForm"); },
         .Enabled = [](const S& s) { return s.DatabaseExplorer; },
         .Checked = [](const S& s) { return Check(s.Form->IsToolWindowShown("DatabaseExplorerForm")); },
         .Checkable = true},
        {.Name = "ViewHistoryExplorerAction", .Category = "表示", .Caption = "履歴エクスプローラ",
         .ShortCut = "F10", .Hint = "履歴エクスプローラを表示します", .Glyph = "history-explorer",
         .Execute = [](TMainForm& f) { f.ToggleToolWindow("HistoryExplorerForm"); },
         .Enabled = [](const S& s) { return s.HistoryExplorer; },
         .Checked = [](const S& s) { return Check(s.Form->IsToolWindowShown("HistoryExplorerForm")); },
         .Checkable = true},
        {.Name = "ViewParamPanelAction", .Category = "表示", .Caption = "パラメータパネル",
         .ShortCut = "F7", .Hint = "パラメータパネルの表示/非表示を切り替えます", .Glyph = "param-panel",
         .Execute = [](TMainForm& f) {
             // No KeepCheckMark is needed here: without a query document the Checked rule gives
             // false, and the update after the command clears the mark.
             if (TQueryContentForm* query = f.GetActiveQueryForm()) {
                 // The click has already inverted the mark, so its new state is the visibility
                 // wanted.
                 const bool visible = f.Action("ViewParamPanelAction")->isChecked();
                 query->SetParamGridVisible(visible);
                 // On showing, the parameters are detected again, so the grid matches the current
                 // SQL.
                 if (visible)
                     query->DetectParameters();
             }
         },
         .Enabled = [](const S& s) { return s.Q; },
         .Checked = [](const S& s) { return Check(s.Q && s.QueryForm->IsParamGridVisible()); },
         .Checkable = true},
        {.Name = "ViewCloseSelectedTabAction", .Category = "表示", .Caption = "タブを閉じる",
         .Glyph = "tab-close",
         .Execute = [](TMainForm& f) { f.CloseActiveTab(); },
         .Enabled = [](const S& s) { return s.T && s.I; }},
        {.Name = "ViewCloseAllTabAction", .Category = "表示", .Caption = "すべてのタブを閉じる",
         .Execute = [](TMainForm& f) { bool cancelled = false; f.CloseAllTabs(cancelled); },
         .Enabled = [](const S& s) { return s.T && s.I; }},
        {.Name = "ViewStandardToolBarAction", .Category = "表示", .Caption = "標準",
         .Execute = [](TMainForm& f) { f.ToggleToolBar("StandardToolBar"); },
         .Checked = [](const S& s) { return Check(s.Form->IsToolBarShown("StandardToolBar")); },
         .Checkable = true},
        {.Name = "ViewEditToolBarAction", .Category = "表示", .Caption = "編集",
         .Execute = [](TMainForm& f) { f.ToggleToolBar("EditToolBar"); },
         .Checked = [](const S& s) { return Check(s.Form->IsToolBarShown("EditToolBar")); },
         .Checkable = true},
        {.Name = "ViewViewToolBarAction", .Category = "表示", .Caption = "表示",
         .Execute = [](TMainForm& f) { f.ToggleToolBar("ViewToolBar"); },
         .Checked = [](const S& s) { return Check(s.Form->IsToolBarShown("ViewToolBar")); },
         .Checkable = true},
        {.Name = "ViewSplitEditorAction", .Category = "表示", .Caption = "エディタの分割/解除",
         .ShortCut = "F11", .Hint = "エディタを分割/解除します", .Glyph = "split-editor",
         .Execute = [](TMainForm& f) {
             // This row has no Checked rule. Its mark changes only here, and it follows the
             // editor's real state rather than the click.
             QAction* action = f.Action("ViewSplitEditorAction");
             TQueryContentForm* query = f.GetActiveQueryForm();
             if (!query) {
                 KeepCheckMark(f, "ViewSplitEditorAction");
                 return;
             }
             // The editor's state decides, not the mark: if the mark was off but the editor was
             // already split, the click unsplits it and clears the mark.
             if (query->IsEditorSplit()) {
                 query->UnsplitEditor();
                 action->setChecked(false);
             } else {
                 query->SplitEditor();
                 action->setChecked(true);
             }
         },
         .Enabled = [](const S& s) { return s.Q; },
         .Checkable = true},
        {.Name = "ViewPrevTabAction", .Category = "表示", .Caption = "前のタブ",
         .ShortCut = "Shift+Ctrl+Tab", .Glyph = "tab-prev",
         .Execute = [](TMainForm& f) { f.WorkSpacePageControl()->SelectNextPage(false); },
         .Enabled = [](const S& s) { return s.T; }},
        {.Name = "ViewNextTabAction", .Category = "表示", .Caption = "次のタブ",
         .ShortCut = "Ctrl+Tab", .Glyph = "tab-next",
         .Execute = [](TMainForm& f) { f.WorkSpacePageControl()->SelectNextPage(true); },
         .Enabled = [](const S& s) { return s.T; }},
        {.Name = "ViewResetLayoutAction", .Category = "表示", .Caption = "レイアウトの初期化",
         .Execute = [](TMainForm& f) { f.ViewResetLayoutActionExecute(); }},

        // ---- ツール ----
        {.Name = "ToolDiffCmdAction", .Category = "ツール", .Caption = "テキストファイルの比較...",
         .Glyph = "diff",
         .Execute = [](TMainForm& f) { f.CompareFiles(f.QueryExplorerSelectedFiles()); },
         .Enabled = [](const S& s) { return !ApplicationOption.ToolDiffCommandStr.isEmpty() && s.QueryExplorer; }},
        {.Name = "ToolOptionAction", .Category = "ツール", .Caption = "オプション...",
         .Hint = "オプション設定ダイアログを表示します", .Glyph = "options",
         .Execute = [](TMainForm& f) { f.ShowOptionDialog(); }},

        // ---- ヘルプ ----
        {.Name = "HelpHelpAction", .Category = "ヘルプ", .Caption = "ヘルプ...",
         .ShortCut = "F1", .Hint = "ヘルプを表示します", .Glyph = "help",
         .Execute = [](TMainForm& f) { f.ShowHelp(); }},
        {.Name = "HelpVersionAction", .Category = "ヘルプ", .Caption = "バージョン情報...",
         .Execute = [](TMainForm& f) { f.ShowVersion(); }},

        // ---- その他 ----  (rows of the completion and template keys come here)
        // Shift+Tab too, which the editor would otherwise take for unindent.
        {.Name = "ShortCutProposalAction", .Category = "その他", .Caption = "入力候補の表示",
         .ShortCut = "Ctrl+Space",
         .Execute = OnQueryForm<&TQueryContentForm::ShowCompletion>},
        {.Name = "ShortCutTemplateAction", .Category = "その他", .Caption = "テンプレート挿入",
         .ShortCut = "Ctrl+J",
         .Execute = OnQueryForm<&TQueryContentForm::ShowTemplateProposal>},
        {.Name = "ShortCutComplementAction", .Category = "その他", .Caption = "キーワード補完",
         .ShortCut = "Ctrl+Return", .SecondShortCut = "Shift+Tab",
         .Execute = OnQueryForm<&TQueryContentForm::ExpandShortcutAtCaret>},
    };
    // The span's size comes from the array, so a new row needs no count changed anywhere.
    return table;
}

QAction* TMainForm::Action(const char* name) const
{
    // Names are stored from Latin-1, so a Latin-1 key finds them. An unknown name gives a null
    // pointer.
    return m_actionsByName.value(QLatin1String(name));
}

// Runs once, before any ActionListUpdate, which indexes m_actions in table order. Each row gives
// one action owned by the window.
void TMainForm::CreateActions()
{
    const std::span<const TActionDef> table = ActionTable();
    m_actions.reserve(table.size());
    // Groups are keyed by the row's number only within this call. Rows sharing a non-zero number
    // join one QActionGroup owned by the window, exclusive by default.
    QHash<int, QActionGroup*> radioGroups;
    for (const TActionDef& def : table) {
        auto* action = new QAction(QString::fromUtf8(def.Caption), this);
        const QString name = QString::fromLatin1(def.Name);
        // Names are keys both of the lookup and of the user's shortcut settings, so a duplicate
        // stops a debug build here.
        Q_ASSERT_X(!m_actionsByName.contains(name), "CreateActions", def.Name);
        action->setObjectName(name);
        action->setProperty("category", QString::fromUtf8(def.Category));
        // The table's shortcuts are recorded per action before ApplyShortCuts runs at the end of
        // this call.
        m_configuredShortCuts.insert(action, DefaultShortCuts(def));
        const QString hint = QString::fromUtf8(def.Hint);
        // The tool tip falls back to the caption, while the status tip stays empty when a row has
        // no hint.
        action->setToolTip(hint.isEmpty() ? action->text() : hint);
        action->setStatusTip(hint);
        // An empty glyph means no icon. Otherwise, for example, "cut" loads ":/glyphs/cut.png".
        if (*def.Glyph)
            action->setIcon(QIcon(QStringLiteral(":/glyphs/%1.png").arg(QLatin1String(def.Glyph))));
        // For a checkable action, Qt flips the mark before triggered is emitted, which is what the
        // toggle handlers rely on.
        action->setCheckable(def.Checkable);
        if (def.RadioGroup != 0) {
            QActionGroup*& group = radioGroups[def.RadioGroup];
            if (!group)
                group = new QActionGroup(this);
            group->addAction(action);
        }
        // The handler pointer is copied into the connection, so the lambda does not refer back to
        // the table row.
        const TActionHandler handler = def.Execute;
        connect(action, &QAction::triggered, this, [this, handler] {
            if (handler)
                handler(*this);
            // The update runs after every command, with or without a handler, so the command's
            // effect shows in the enabled states and marks at once.
            ActionListUpdate();
        });
        // An action only reacts to its shortcut while it belongs to a widget. Adding it to the
        // window keeps shortcuts working even for actions in no visible menu or toolbar.
        addAction(action);
        m_actions.push_back(action);
        m_actionsByName.insert(name, action);
    }
    ApplyShortCuts();
}

QList<QKeySequence> TMainForm::DefaultShortCuts(const TActionDef& def)
{
    QList<QKeySequence> keys;
    // The primary shortcut comes first and empty texts are skipped. For example, the keyword
    // completion row gives Ctrl+Return and then Shift+Tab.
    for (const char* text : {def.ShortCut, def.SecondShortCut})
        if (*text)
            keys << QKeySequence(QString::fromLatin1(text), QKeySequence::PortableText);
    return keys;
}

// Everything the rules read, in one pass over the window's state.
TActionState TMainForm::CurrentActionState() const
{
    TActionState s;
    s.Form = this;
    s.P = MainData->IsProjectOpen();
    s.C = MainData->IsConnected();
    s.I = !QueryRunning();
    s.R = !MainData->Idle();
    // The transaction flag is read only when connected; otherwise X stays false.
    s.X = s.C && MainData->InTransaction();
    TContentTabSheet* contentTab = GetActiveContentTab();
    s.T = contentTab != nullptr;
    // BaseForm is set only when the active tab holds a form of the query-running kind; any other
    // form leaves it null and B false.
    s.BaseForm = s.T ? qobject_cast<TBaseQueryForm*>(contentTab->Form()) : nullptr;
    s.B = s.BaseForm != nullptr;
    s.QueryForm = GetActiveQueryForm();
    s.Q = s.QueryForm != nullptr;
    // F, E and S stay false unless the command focus is inside this window, so a focused dialog
    // disables the editor commands.
    if (QWidget* focus = CommandFocusWidget()) {
        s.F = true;
        s.Focus = focus;
        auto* editor = qobject_cast<TOleddEditor*>(focus);
        s.E = editor != nullptr;
        // S needs both an editor and a non-empty selection; text selected in any other control
        // does not count.
        s.S = s.E && editor->textCursor().hasSelection();
    }
    s.QueryExplorer = ToolWindowExists("QueryExplorerForm");
    s.DatabaseExplorer = ToolWindowExists("DatabaseExplorerForm");
    s.HistoryExplorer = ToolWindowExists("HistoryExplorerForm");
    s.QueryDesigner = QueryDesignerExists();
    return s;
}

void TMainForm::FocusChanged(QWidget* old, QWidget* now)
{
    // Remembers the last widget that is not a menu. Moving from an editor to the menu bar keeps
    // the editor. Moving from the menu bar into a menu leaves it unchanged, and leaving the menu
    // records the new widget.
    if (!IsMenuWidget(now))
        m_focusBeforeMenu = now;
    else if (!IsMenuWidget(old))
        m_focusBeforeMenu = old;
}

QWidget* TMainForm::CommandFocusWidget() const
{
    QWidget* focus = QApplication::focusWidget();
    // While a menu has the focus, the widget remembered before the menu stands for it.
    if (IsMenuWidget(focus))
        focus = m_focusBeforeMenu.data();
    // A widget in another window, a dialog for example, gives null.
    return focus && focus->window() == this ? focus : nullptr;
}

// The rules, evaluated at every idle moment and after every command. Commands that could free
// the running document, its dataset or the connection (closing tabs or the project, opening
// another project, connecting and disconnecting) wait until the run is over.
void TMainForm::ActionListUpdate()
{
    // Nothing is updated while there is no data module; every rule and the state gathering rely on
    // it.
    if (!MainData)
        return;
    const TActionState state = CurrentActionState();
    const std::span<const TActionDef> table = ActionTable();
    // Index i of the table and of m_actions name the same command, as CreateActions pushed them.
    for (size_t i = 0; i < table.size(); ++i) {
        const TActionDef& def = table[i];
        QAction* action = m_actions[i];
        // A row without a rule keeps whatever enabled state it last had.
        if (def.Enabled)
            action->setEnabled(def.Enabled(state));
        // A check rule giving nullopt leaves the mark as the click or the handler set it.
        if (def.Checked)
            if (const std::optional<bool> checked = def.Checked(state))
                action->setChecked(*checked);
    }
    // A rule whose menu is not built is skipped.
    for (const TMenuRuleDef& rule : MenuRuleTable())
        if (QMenu* menu = m_menusByName.value(QLatin1String(rule.Name)))
            menu->setEnabled(rule.Enabled(state));
    UpdateStatusBar();
    // A tab's close button is one more way to close it.
    QTabBar* tabBar = m_workSpacePageControl->tabBar();
    // Every tab's close buttons, on either side, follow I, so a tab cannot be closed from its
    // button while a query runs, just as the close-tab commands are disabled then.
    for (int i = 0; i < tabBar->count(); ++i)
        for (QTabBar::ButtonPosition side : {QTabBar::LeftSide, QTabBar::RightSide})
            if (QWidget* button = tabBar->tabButton(i, side))
                button->setEnabled(state.I);
}

// While a query runs the idle update may not come; the data module reports each statement and
// fetch step here. The status bar is rewritten and repainted at once, but at most every 250 ms
// (a fetch reports every 20 rows); a skipped step is caught up by a timer, so the last state
// always shows.
void TMainForm::MainDataExecuteState(QObject*)
{
    // Only the three execution actions are touched here, with their own conditions, until the next
    // full ActionListUpdate replaces them.
    const bool C = MainData->IsConnected();
    const bool I = MainData->Idle();
    // Looked up once: a fetch reports tens of thousands of steps.
    static const QString names[] = {QStringLiteral("QueryExecuteAction"), QStringLiteral("QueryExecuteAllAction"),
                                    QStringLiteral("QueryCancelAction")};
    // The three actions are looked up on the first report and then reused, in the order of names.
    if (m_executeStateActions.isEmpty())
        for (const QString& name : names)
            m_executeStateActions << m_actionsByName.value(name);
    // Execute and execute-all are enabled when connected and idle, and cancel when connected and
    // busy. For example, a running fetch gives false, false, true.
    const bool states[] = {C && I, C && I, C && !I};
    // An action is changed only when its state differs, so the many fetch reports do not emit
    // change signals over and over.
    for (int i = 0; i < 3; ++i)
        if (m_executeStateActions[i]->isEnabled() != states[i])
            m_executeStateActions[i]->setEnabled(states[i]);
    constexpr int kStatusInterval = 250;
    // For example, a report 100 ms after the last paint starts the timer for 150 ms. A report at
    // 180 ms finds the timer active and returns. The timer then paints at 250 ms. The very first
    // report paints at once, because the clock is not yet valid.
    if (m_statusPainted.isValid() && m_statusPainted.elapsed() < kStatusInterval) {
        if (!m_statusCatchUp.isActive())
            m_statusCatchUp.start(kStatusInterval - int(m_statusPainted.elapsed()), this);
        return;
    }
    RepaintStatusBarNow();
}

void TMainForm::RepaintStatusBarNow()
{
    // Stopping the pending catch-up keeps the same state from being painted twice, and restarting
    // the clock begins a new 250 ms window.
    m_statusCatchUp.stop();
    m_statusPainted.start();
    UpdateStatusBar();
    // The status bar is painted synchronously, because the event loop may not get to a scheduled
    // paint while the query runs.
    statusBar()->repaint();
}

void TMainForm::timerEvent(QTimerEvent* event)
{
    // Only the catch-up timer is handled here; any other timer goes to the base class.
    if (event->timerId() == m_statusCatchUp.timerId()) {
        RepaintStatusBarNow();
        return;
    }
    QMainWindow::timerEvent(event);
}
