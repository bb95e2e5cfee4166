// The main window's menu bar: the menus and their entries as one table, and the idle rules of
// the sub-menus that are not actions.
#include "windows/MainFormActionTable.h"
#include "windows/MainFormM.h"

#include <QMenu>
#include <QMenuBar>

namespace {

using S = TActionState;

// Items turns a fixed-size array of names into a span, so table rows can hold lists of different
// lengths; N is deduced from the array, e.g. kToolMenu gives a span of 3 entries, the "-"
// included.
template <size_t N>
constexpr std::span<const char* const> Items(const char* const (&items)[N])
{
    // The span points at the array itself, and the arrays live at namespace scope, so the spans
    // kept in the static tables stay valid for the whole run.
    return items;
}

// Entries by name: actions, sub-menus, "-" for a separator.
constexpr const char* kFileMenu[] = {
    "FileNewPrjAction", "FileOpenPrjAction", "FileSavePrjAction", "FileClosePrjAction", "RecentPrjMenuItem", "-",
    "QueryNewAction", "QueryOpenAction", "QuerySaveAction", "QuerySaveAsAction", "QuerySaveAllAction",
    "QueryReOpenMenuItem", "RecentQueryMenuItem", "-",
    "QueryDeleteAction", "FilePrintAction", "-",
    "FileChangePrjDirAction", "FileShowLogAction", "-",
    "FileExitAction"};
// Each sub-menu list here is named by one entry of a parent list ("IndentMenuItem" sits in
// kEditMenu) and needs a row of its own in MenuTable to be created and filled.
constexpr const char* kIndentMenu[] = {
    "EditTabIndentAction", "EditTabUnIndentAction", "EditSpaceIndentAction", "EditSpaceUnindentAction"};
constexpr const char* kConvertMenu[] = {
    "EditCnvToLowerAction", "EditCnvToUpperAction", "EditCnvToHalfAction", "EditCnvToFullAction",
    "EditCnvToHiraAction", "EditCnvToKataAction"};
constexpr const char* kProgramMenu[] = {
    "EditCodeVBAction", "EditCodeVBBuilderAction", "EditCodeCSharpAction", "EditCodeCSharpBuilderAction",
    "EditCodeJavaAction", "EditCodeJavaBufferAction", "EditCodePascalAction", "EditCodePHPAction",
    "EditCodeCAction", "-",
    "EditExtractSQLSingleAction", "EditExtractSQLDoubleAction", "EditExtractSQLOtherAction"};
// "IndentMenuItem", "ConvertMenuItem" and "ProgramMenuItem" are not actions; CreateMainMenu finds
// them through Menu() and nests them at these places.
constexpr const char* kEditMenu[] = {
    "EditUndoAction", "EditRedoAction", "-",
    "EditCutAction", "EditCopyAction", "EditPasteAction", "EditSelectAllAction", "-",
    "EditCommentAction", "EditUnCommentAction", "IndentMenuItem", "ConvertMenuItem", "-",
    "EditCommaToCrLfAction", "EditFormatSQLAction", "ProgramMenuItem"};
constexpr const char* kSearchMenu[] = {
    "SearchFindAction", "SearchFindPrevAction", "SearchFindNextAction", "SearchReplaceAction",
    "SearchHighlightAction", "-",
    "SearchGotoAction", "-",
    "SearchSetBookMarkMenuItem", "SearchGotoBookMarkMenuItem", "-",
    "SearchTextAction"};
constexpr const char* kDatabaseMenu[] = {
    "DBConnectAction", "DBDisconnectAction", "-",
    "DBConnectAsAction", "DBConnectUDLAction", "RecentUdlMenuItem", "DBSaveConnectionAction", "-",
    "DBShowConnStrAction", "DBODBCAdminAction", "-",
    "DBBeginTransAction", "DBCommitTransAction", "DBRollbackTransAction"};
constexpr const char* kQueryMenu[] = {
    "QueryExecuteAction", "QueryExecuteAllAction", "QueryCancelAction", "-",
    "QueryResultAction", "ViewParamPanelAction", "QueryCreateParamAction", "QueryDesignAction", "-",
    "DBUseClientCursorAction", "DBUseServerCursorAction", "-",
    "DBAsyncExecuteAction"};
constexpr const char* kToolBarMenu[] = {
    "ViewStandardToolBarAction", "ViewEditToolBarAction", "ViewViewToolBarAction"};
constexpr const char* kViewMenu[] = {
    "ViewQueryExplorerAction", "ViewDatabaseExplorerAction", "ViewHistoryExplorerAction", "ViewToolBarMenuItem",
    "ViewResetLayoutAction", "-",
    "ViewSplitEditorAction", "-",
    "ViewPrevTabAction", "ViewNextTabAction", "SelectTabMenuItem", "ViewCloseSelectedTabAction",
    "ViewCloseAllTabAction"};
constexpr const char* kToolMenu[] = {"ToolDiffCmdAction", "-", "ToolOptionAction"};
constexpr const char* kHelpMenu[] = {"HelpHelpAction", "-", "HelpVersionAction"};

} // namespace

// Returns a span over a function-local static array built on the first call; CreateMainMenu walks
// it twice, and the TopLevel rows reach the menu bar in this row order, File first and Help last.
std::span<const TMenuDef> TMainForm::MenuTable()
{
    // Sub-menus first, so a menu's entries exist when it is filled. The menus of the
    // recently-used lists, the tab list and the reopen command are made with the work area.
    static const TMenuDef table[] = {
        {.Name = "IndentMenuItem", .Caption = "インデント", .Items = Items(kIndentMenu)},
        {.Name = "ConvertMenuItem", .Caption = "文字変換", .Items = Items(kConvertMenu)},
        {.Name = "ProgramMenuItem", .Caption = "プログラミング", .Items = Items(kProgramMenu)},
        {.Name = "ViewToolBarMenuItem", .Caption = "ツールバー", .Items = Items(kToolBarMenu)},
        {.Name = "FileMenuItem", .Caption = "ファイル(&F)", .Items = Items(kFileMenu), .TopLevel = true},
        {.Name = "EditMenuItem", .Caption = "編集(&E)", .Items = Items(kEditMenu), .TopLevel = true},
        {.Name = "SearchMenuItem", .Caption = "検索(&S)", .Items = Items(kSearchMenu), .TopLevel = true},
        {.Name = "DatabaseMenuItem", .Caption = "データベース(&D)", .Items = Items(kDatabaseMenu), .TopLevel = true},
        {.Name = "QueryMenuItem", .Caption = "クエリー(&Q)", .Items = Items(kQueryMenu), .TopLevel = true},
        {.Name = "ViewMenuItem", .Caption = "表示(&V)", .Items = Items(kViewMenu), .TopLevel = true},
        {.Name = "ToolMenuItem", .Caption = "ツール(&T)", .Items = Items(kToolMenu), .TopLevel = true},
        {.Name = "HelpMenuItem", .Caption = "ヘルプ(&H)", .Items = Items(kHelpMenu), .TopLevel = true},
    };
    return table;
}

std::span<const TMenuRuleDef> TMainForm::MenuRuleTable()
{
    static const TMenuRuleDef table[] = {
        {.Name = "RecentPrjMenuItem", .Enabled = [](const S& s) { return s.I; }},
        {.Name = "QueryReOpenMenuItem", .Enabled = [](const S& s) { return s.Q; }},
        {.Name = "SelectTabMenuItem", .Enabled = [](const S& s) { return s.T; }},
        {.Name = "RecentUdlMenuItem", .Enabled = [](const S& s) { return s.P && !s.C && s.I; }},
        {.Name = "RecentQueryMenuItem", .Enabled = [](const S& s) { return s.P; }},
        {.Name = "SearchSetBookMarkMenuItem", .Enabled = [](const S& s) { return s.E; }},
        {.Name = "SearchGotoBookMarkMenuItem", .Enabled = [](const S& s) { return s.E; }},
        {.Name = "ProgramMenuItem", .Enabled = [](const S& s) { return s.E; }},
        {.Name = "ConvertMenuItem", .Enabled = [](const S& s) { return s.S; }},
        {.Name = "IndentMenuItem", .Enabled = [](const S& s) { return s.S; }},
    };
    return table;
}

// Looks the menu up by its object name and gives null for a name never registered, which the fill
// loop in CreateMainMenu relies on to tell sub-menus from unknown entries.
QMenu* TMainForm::Menu(const char* name) const
{
    return m_menusByName.value(QLatin1String(name));
}

// Two passes over MenuTable: the first creates and registers every menu, the second fills them, so
// any menu an entry names is already registered when its parent is filled.
void TMainForm::CreateMainMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    for (const TMenuDef& def : MenuTable()) {
        // Each menu is parented to the form, which deletes it along with itself; captions are read
        // as UTF-8 because they hold Japanese text, while names are plain Latin-1.
        auto* menu = new QMenu(QString::fromUtf8(def.Caption), this);
        menu->setObjectName(QString::fromLatin1(def.Name));
        // The map is keyed by the object name just set, so Menu(def.Name) in the second pass finds
        // this same menu.
        m_menusByName.insert(menu->objectName(), menu);
    }
    for (const TMenuDef& def : MenuTable()) {
        QMenu* menu = Menu(def.Name);
        // Each name is tested in turn: a separator first, then an action, then a menu; a name that
        // is both an action and a menu is added as the action, and a name that is neither adds
        // nothing.
        for (const char* item : def.Items) {
            if (qstrcmp(item, "-") == 0)
                menu->addSeparator();
            else if (QAction* action = Action(item))
                menu->addAction(action);
            else if (QMenu* subMenu = Menu(item))
                menu->addMenu(subMenu);
        }
        // Rows without TopLevel never reach the bar themselves and appear only nested, e.g.
        // ViewToolBarMenuItem only inside the View menu.
        if (def.TopLevel)
            bar->addMenu(menu);
    }
    // Opening a menu shows the state of that moment, not of the last idle update.
    for (QMenu* menu : std::as_const(m_menusByName))
        connect(menu, &QMenu::aboutToShow, this, &TMainForm::ActionListUpdate);
}
