// The database explorer's commands on single objects and on the column list: their menus, their
// visibility, and the commands that open, count, copy, export and import.
#include "explorers/DatabaseExplorerFormM.h"

#include "core/MainDataM.h"
#include "core/MainFormIntf.h"
#include "documents/ExportToCsvFormM.h"
#include "documents/ImportFromCsvFormM.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>
#include <memory>

namespace {

// One command of the list: the object name that FindObjectAction and the menu lists look it up by,
// its caption, and the member function its triggered signal calls. Every name used in the menu
// lists and in UpdateObjectActions must appear here, because their lookups are used without a null
// check.
struct TObjectActionSpec {
    const char* Name;
    const char16_t* Caption;
    void (TDatabaseExplorerForm::*Handler)();
};

// The commands in the order of their list.
const TObjectActionSpec kObjectActions[] = {
    {"OpenTableDirectAction", u"テーブルを開く(全件)", &TDatabaseExplorerForm::OpenTableDirect},
    {"OpenTableAction", u"テーブルを開く(条件指定)", &TDatabaseExplorerForm::OpenTable},
    {"OpenViewDirectAction", u"ビューを開く(全件)", &TDatabaseExplorerForm::OpenViewDirect},
    {"OpenViewAction", u"ビューを開く(条件指定)", &TDatabaseExplorerForm::OpenView},
    {"OpenSynonymDirectAction", u"シノニムを開く(全件)", &TDatabaseExplorerForm::OpenSynonymDirect},
    {"OpenSynonymAction", u"シノニムを開く(条件指定)", &TDatabaseExplorerForm::OpenSynonym},
    {"CountRecordsAction", u"レコード数を確認", &TDatabaseExplorerForm::CountRecords},
    {"ExecProcAction", u"ストアドプロシージャの実行", &TDatabaseExplorerForm::ExecProc},
    {"CopyNodeAction", u"名前をコピー", &TDatabaseExplorerForm::CopyNode},
    {"AddFavoriteAction", u"お気に入りに追加", &TDatabaseExplorerForm::AddFavorite},
    {"DeleteFavoriteAction", u"お気に入りから削除", &TDatabaseExplorerForm::DeleteFavorite},
    {"BuildSelectAllAction", u"SELECT文(*)作成", &TDatabaseExplorerForm::BuildSelectAll},
    {"BuildSelectAction", u"SELECT文作成", &TDatabaseExplorerForm::BuildSelect},
    {"BuildInsertAction", u"INSERT文作成", &TDatabaseExplorerForm::BuildInsert},
    {"BuildUpdateAction", u"UPDATE文作成", &TDatabaseExplorerForm::BuildUpdate},
    {"BuildDeleteAction", u"DELETE文作成", &TDatabaseExplorerForm::BuildDelete},
    {"BuildExecAction", u"EXEC文作成", &TDatabaseExplorerForm::BuildExec},
    {"ImportFromCsvAction", u"データのインポート...", &TDatabaseExplorerForm::ImportFromCsv},
    {"ExportToCsvAction", u"データのエクスポート...", &TDatabaseExplorerForm::ExportToCsv},
    {"CopyColumnAction", u"名前をコピー", &TDatabaseExplorerForm::CopyColumn},
    {"CheckSelectedColumnsAction", u"選択", &TDatabaseExplorerForm::CheckSelectedColumns},
    {"UnCheckSelectedColumnsAction", u"選択を解除", &TDatabaseExplorerForm::UnCheckSelectedColumns},
    {"SendToEditorAction", u"入力", &TDatabaseExplorerForm::SendToEditor},
};

// nullptr in a menu's list is a separator.
const QList<const char*> kTableNodeMenu = {
    "OpenTableDirectAction", "OpenTableAction", "OpenViewDirectAction", "OpenViewAction",
    "OpenSynonymDirectAction", "OpenSynonymAction", "CountRecordsAction", nullptr,
    "CopyNodeAction", nullptr,
    "AddFavoriteAction", "DeleteFavoriteAction", nullptr,
    "BuildSelectAllAction", "BuildSelectAction", "BuildInsertAction", "BuildUpdateAction", "BuildDeleteAction", nullptr,
    "ImportFromCsvAction", "ExportToCsvAction"};
// Procedure nodes get a shorter menu: run, copy name, favorites and the EXEC template.
const QList<const char*> kProcNodeMenu = {
    "ExecProcAction", nullptr, "CopyNodeAction", nullptr, "AddFavoriteAction", "DeleteFavoriteAction", nullptr,
    "BuildExecAction"};
// Column-list menu: copy a column name, check or uncheck the selected column rows, and send the
// checked columns to the editor.
const QList<const char*> kColumnItemMenu = {
    "CopyColumnAction", nullptr, "CheckSelectedColumnsAction", "UnCheckSelectedColumnsAction", nullptr,
    "SendToEditorAction"};

} // namespace

// Builds one QAction per spec, in table order, each owned by the form and added to it so its
// shortcut works while the form has focus. The menus are built only after the loop, since
// NewObjectMenu finds actions by name. m_sendCheckedButton must already exist when this runs.
void TDatabaseExplorerForm::CreateObjectActions()
{
    for (const TObjectActionSpec& spec : kObjectActions) {
        auto* action = new QAction(QString::fromUtf16(spec.Caption), this);
        action->setObjectName(QLatin1String(spec.Name));
        addAction(action);
        m_objectActions.push_back(action);
        // The member-function pointer is captured by value; with this as context, the connection
        // ends when the form is destroyed.
        connect(action, &QAction::triggered, this, [this, handler = spec.Handler] { (this->*handler)(); });
    }
    // The send command is shared with the tool button: setDefaultAction makes the button show the
    // action's text, tooltip and enabled state, and trigger it when clicked.
    QAction* send = FindObjectAction(QStringLiteral("SendToEditorAction"));
    send->setToolTip(QStringLiteral("エディタに入力する"));
    m_sendCheckedButton->setDefaultAction(send);
    m_tableNodePopupMenu = NewObjectMenu("TableNodePopupMenu", kTableNodeMenu);
    m_procNodePopupMenu = NewObjectMenu("ProcNodePopupMenu", kProcNodeMenu);
    m_columnItemPopupMenu = NewObjectMenu("ColumnItemPopupMenu", kColumnItemMenu);
}

// Fills a new menu from a list of action names, where nullptr becomes a separator. Actions are
// shared, so one QAction (for example CopyNodeAction) sits in both node menus.
QMenu* TDatabaseExplorerForm::NewObjectMenu(const char* name, const QList<const char*>& actionNames)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QLatin1String(name));
    for (const char* actionName : actionNames) {
        if (actionName)
            menu->addAction(FindObjectAction(QLatin1String(actionName)));
        else
            menu->addSeparator();
    }
    // All three menus run the same refresh right before they show, so visibility and enabled
    // states match the node focused at popup time.
    connect(menu, &QMenu::aboutToShow, this, &TDatabaseExplorerForm::UpdateObjectActions);
    return menu;
}

// Linear search over the created actions that returns the first one with that object name, or
// nullptr when none matches.
QAction* TDatabaseExplorerForm::FindObjectAction(const QString& name) const
{
    for (QAction* action : m_objectActions)
        if (action->objectName() == name)
            return action;
    return nullptr;
}

// Recomputes the states of all commands from the focused node, the main-window interface, the
// connection's busy state and the column selection. With no node, kind falls back to ntDatabase
// only to avoid reading through null; every kind test also checks node.
void TDatabaseExplorerForm::UpdateObjectActions()
{
    const TDBTreeNode* node = FocusedNode();
    const TDBNodeType kind = node ? node->Data.NodeType : ntDatabase;
    auto show = [this](const char* name, bool visible) { FindObjectAction(QLatin1String(name))->setVisible(visible); };
    // Roots have no parent: they are neither added nor removed.
    const TDBTreeNode* parent = node ? node->Parent : nullptr;
    // A node outside Favorites shows only "add" and a direct child of FavoritesNode shows only
    // "delete". For example, a table under a schema has the schema as its parent, so it shows add
    // and hides delete.
    show("AddFavoriteAction", parent && parent != FavoritesNode);
    show("DeleteFavoriteAction", parent && parent == FavoritesNode);
    show("OpenTableDirectAction", node && kind == ntTable);
    show("OpenTableAction", node && kind == ntTable);
    show("OpenViewDirectAction", node && kind == ntView);
    show("OpenViewAction", node && kind == ntView);
    show("OpenSynonymDirectAction", node && kind == ntSynonym);
    show("OpenSynonymAction", node && kind == ntSynonym);
    show("ExecProcAction", node && kind == ntProcedure);
    // Counting is offered for tables and views, not synonyms, which matches FocusedTableOrView
    // used by CountRecords.
    show("CountRecordsAction", node && (kind == ntTable || kind == ntView));
    // The windows on objects are the main window's.
    for (const char* name : {"OpenTableDirectAction", "OpenTableAction", "OpenViewDirectAction", "OpenViewAction",
                             "OpenSynonymDirectAction", "OpenSynonymAction", "ExecProcAction", "CountRecordsAction"})
        FindObjectAction(QLatin1String(name))->setEnabled(MainFormIntf != nullptr);
    // Templates and the export read the catalog or the table on the target connection: never
    // behind a statement that runs there.
    const bool connectionFree = !ConnectionBusy();
    // These commands stay visible but are disabled while the connection is busy.
    for (const char* name : {"BuildSelectAllAction", "BuildSelectAction", "BuildInsertAction", "BuildUpdateAction",
                             "BuildDeleteAction", "BuildExecAction", "ImportFromCsvAction", "ExportToCsvAction"})
        FindObjectAction(QLatin1String(name))->setEnabled(connectionFree);
    // The column commands stay visible and are enabled only while at least one column row is
    // selected.
    const bool columnsSelected = !SelectedColumnRows().isEmpty();
    FindObjectAction(QStringLiteral("CheckSelectedColumnsAction"))->setEnabled(columnsSelected);
    FindObjectAction(QStringLiteral("UnCheckSelectedColumnsAction"))->setEnabled(columnsSelected);
}

// Returns the focused node only when it is a table or a view, otherwise nullptr. Counting, export,
// import and the table templates rely on this.
const TDBTreeNode* TDatabaseExplorerForm::FocusedTableOrView() const
{
    const TDBTreeNode* node = FocusedNode();
    return node && (node->Data.NodeType == ntTable || node->Data.NodeType == ntView) ? node : nullptr;
}

const TDBTreeNode* TDatabaseExplorerForm::FocusedProcedure() const
{
    const TDBTreeNode* node = FocusedNode();
    return node && node->Data.NodeType == ntProcedure ? node : nullptr;
}

// Checks the kind again rather than relying on the menu's visibility, and does nothing without a
// main-window interface. Procedures go to the procedure window and every other kind goes to the
// table-content window, both receiving execute.
void TDatabaseExplorerForm::OpenObject(TDBNodeType kind, bool execute)
{
    const TDBTreeNode* node = FocusedNode();
    if (!node || node->Data.NodeType != kind || !MainFormIntf)
        return;
    if (kind == ntProcedure)
        MainFormIntf->OpenProcContent(node->Data.SchemaName, node->Data.ObjectName, execute);
    else
        MainFormIntf->OpenTableContent(node->Data.SchemaName, node->Data.ObjectName, execute);
    // Runs only after a window was requested; the early return skips the refresh.
    MainFormIntf->UpdateStatusBar();
}

// The Direct variants pass execute as true and the others pass false.
void TDatabaseExplorerForm::OpenTableDirect() { OpenObject(ntTable, true); }
void TDatabaseExplorerForm::OpenTable() { OpenObject(ntTable, false); }
void TDatabaseExplorerForm::OpenViewDirect() { OpenObject(ntView, true); }
void TDatabaseExplorerForm::OpenView() { OpenObject(ntView, false); }
void TDatabaseExplorerForm::OpenSynonymDirect() { OpenObject(ntSynonym, true); }
void TDatabaseExplorerForm::OpenSynonym() { OpenObject(ntSynonym, false); }
// The procedure window shows its parameters first; it runs from there.
void TDatabaseExplorerForm::ExecProc() { OpenObject(ntProcedure, false); }

// Does nothing for any other node kind or when there is no main-window interface.
void TDatabaseExplorerForm::CountRecords()
{
    if (const TDBTreeNode* node = FocusedTableOrView(); node && MainFormIntf)
        MainFormIntf->OpenRecordCount(node->Data.SchemaName, node->Data.ObjectName);
}

// Copies only the object name, without its schema.
void TDatabaseExplorerForm::CopyNode()
{
    if (const TDBTreeNode* node = FocusedNode())
        QApplication::clipboard()->setText(node->Data.ObjectName);
}

// The export and import windows live for one use each, also when it raises.
void TDatabaseExplorerForm::ExportToCsv()
{
    const TDBTreeNode* node = FocusedTableOrView();
    // The busy state is checked again here, since the enabled states are refreshed only when a
    // menu is about to show.
    if (!node || ConnectionBusy())
        return;
    // The window takes the form as parent, yet unique_ptr deletes it on return; deleting a QObject
    // removes it from its parent's children, so it is not deleted twice.
    const auto window = std::make_unique<TExportToCsvForm>(this, MainData->ResultConn(), MainData->DBMSName());
    window->Execute(node->Data.SchemaName, node->Data.ObjectName);
}

void TDatabaseExplorerForm::ImportFromCsv()
{
    const TDBTreeNode* node = FocusedTableOrView();
    if (!node || ConnectionBusy())
        return;
    // Same lifetime and connection as the export window.
    const auto window = std::make_unique<TImportFromCsvForm>(this, MainData->ResultConn(), MainData->DBMSName());
    window->Execute(node->Data.SchemaName, node->Data.ObjectName);
}

// The table templates pass false and need a focused table or view; only BuildExec passes true and
// needs a focused procedure.
void TDatabaseExplorerForm::BuildSelectAll() { RunTemplate(&TDatabaseExplorerForm::BuildSelectAllSQL, false); }
void TDatabaseExplorerForm::BuildSelect() { RunTemplate(&TDatabaseExplorerForm::BuildSelectSQL, false); }
void TDatabaseExplorerForm::BuildInsert() { RunTemplate(&TDatabaseExplorerForm::BuildInsertSQL, false); }
void TDatabaseExplorerForm::BuildUpdate() { RunTemplate(&TDatabaseExplorerForm::BuildUpdateSQL, false); }
void TDatabaseExplorerForm::BuildDelete() { RunTemplate(&TDatabaseExplorerForm::BuildDeleteSQL, false); }
void TDatabaseExplorerForm::BuildExec() { RunTemplate(&TDatabaseExplorerForm::BuildExecSQL, true); }
void TDatabaseExplorerForm::CheckSelectedColumns() { SetSelectedColumnsChecked(true); }
void TDatabaseExplorerForm::UnCheckSelectedColumns() { SetSelectedColumnsChecked(false); }

// Inserts the checked columns and then moves the focus to the editor.
void TDatabaseExplorerForm::SendToEditor()
{
    SendCheckedColumns();
    FocusEditor();
}
