#pragma once
#include "explorers/DBColumnListModel.h"
#include "explorers/DBTreeModel.h"
#include "explorers/ExplorerFormM.h"

#include <QGuiApplication>
#include <QMap>
#include <QPersistentModelIndex>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QSplitter;
class QTimer;
class QToolButton;
class QTreeView;
class TQueryContentForm;

// The database explorer: the connected target database as a tree (favourites, the database
// root, its schemas, four object folders under each schema, and the objects), read from the
// data module's schema rowsets the first time a node is expanded; under it the column list of
// the last table, view or procedure focused, the insertion buttons, and the commands that write
// names and statements into the active query document, keep favourites and open objects.
//
// Loads never wait behind a statement that runs on the connection: a node whose load finds the
// connection busy shows "読み込み中..." and loads as soon as the connection is free.
class TDatabaseExplorerForm : public TExplorerForm {
    Q_OBJECT
public:
    explicit TDatabaseExplorerForm(QWidget* parent = nullptr);
    ~TDatabaseExplorerForm() override;

    void ApplyOptions() override;

    // Components.
    QTreeView* TreeView() const { return m_treeView; }
    TDBTreeModel* TreeModel() const { return m_model; }
    QTreeView* ColumnTree() const { return m_columnTree; }
    TDBColumnListModel* ColumnModel() const { return m_columnModel; }
    QToolButton* ExpIncSchemaNameButton() const { return m_incButtons[0]; }
    QToolButton* ExpIncTableNameButton() const { return m_incButtons[1]; }
    QToolButton* ExpIncQuoteButton() const { return m_incButtons[2]; }
    QToolButton* ExpIncCommaButton() const { return m_incButtons[3]; }
    QToolButton* ExpIncReturnButton() const { return m_incButtons[4]; }
    QToolButton* SendCheckedButton() const { return m_sendCheckedButton; }
    QMenu* TableNodePopupMenu() const { return m_tableNodePopupMenu; }
    QMenu* ProcNodePopupMenu() const { return m_procNodePopupMenu; }
    QMenu* ColumnItemPopupMenu() const { return m_columnItemPopupMenu; }
    QMenu* FavoritePopupMenu() const { return m_favoritePopupMenu; }
    QMenu* TablePopupMenu() const { return m_tablePopupMenu; }
    QMenu* ViewPopupMenu() const { return m_viewPopupMenu; }
    QMenu* SynonymPopupMenu() const { return m_synonymPopupMenu; }
    QMenu* ProcPopupMenu() const { return m_procPopupMenu; }
    // The context menu of the node last pressed (none for the database root and schemas).
    QMenu* TreePopupMenu() const { return m_treePopupMenu; }

    // State.
    TDBTreeNode* FavoritesNode = nullptr;
    TDBTreeNode* DatabaseNode = nullptr;
    QString CurrentSchema;
    // The provider's type names by ADO type code; several names of one code joined by "/".
    QMap<int, QString> TypeNames;
    bool TypeNamesLoaded = false;
    int ColumnRowIndex = 0;
    int ColumnListKind = 0;

    // Connection events of the data module.
    void MainDataConnect(QObject* sender);
    void MainDataDisconnect(QObject* sender);

    void ClearTrees();
    void ClearColumns();
    void BuildRootNodes();
    void SelectSchemaNode(const QString& name);
    // Loaders: each fills the node only when it has the loader's kind and the target is
    // connected; a loader that finds the connection busy defers itself.
    void LoadFavorites(TDBTreeNode* node);
    void LoadSchemas(TDBTreeNode* node);
    void AddObjectFolders(TDBTreeNode* node);
    void LoadTables(TDBTreeNode* node);
    void LoadViews(TDBTreeNode* node);
    void LoadSynonyms(TDBTreeNode* node);
    void LoadProcedures(TDBTreeNode* node);
    void LoadProviderTypes();
    // Adds one provider type name to the list: a second name of a code joins the first as
    // "first/second".
    static void AddTypeName(QMap<int, QString>& typeNames, int code, const QString& name);

    // The focused node, or nullptr.
    TDBTreeNode* FocusedNode() const;
    void FocusNode(TDBTreeNode* node);
    // The image of a node: the kind's image, for a schema 2 when it is the user's, else 3.
    int ImageIndexOf(const TDBTreeData& data) const;
    // Loads wait for the connection while a statement runs or fetches on it.
    static bool ConnectionBusy();
    // Nodes whose load waits for the connection.
    int PendingLoadCount() const { return int(m_pendingLoads.size()); }

    // Tree events.
    void TreeViewExpanding(const QModelIndex& index);
    void TreeViewChange(const QModelIndex& current);
    void TreeViewMouseDown(const QModelIndex& index);

    // Folder commands and their enabling (evaluated when a menu is about to show).
    QAction* FindFolderAction(const QString& name) const;
    void UpdateFolderActions();

    // Column list: the columns of the focused table or view, the parameters of the focused
    // procedure; other nodes leave it as it is.
    void ShowObjectColumns();
    // The provider's name of a type code when its names were read and hold the code, else
    // ADO's name ("UnKnown" for a code ADO does not name).
    QString DataTypeName(int code) const;
    // The object whose columns the list shows (kind 8, 9 or 11), or nullptr while it is empty.
    const TDBTreeData* ColumnObject() const { return m_columnObject.NodeType == ntDatabase ? nullptr : &m_columnObject; }

    // Insertion into the active query document's editor. The modifier keys stand in for the
    // buttons: Shift for S (and T for columns), Ctrl for ",", Alt for CR.
    QString QuoteName(const QString& name) const;
    void InsertText(const QString& text, bool lineBreak);
    void InsertLines(const QStringList& lines);
    // A table, view or procedure of the tree, decorated as the buttons and keys ask.
    void InsertObjectName(const TDBTreeData& object, Qt::KeyboardModifiers modifiers);
    void InsertColumnName(const QString& columnName,
                          Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers());
    void SendCheckedColumns(Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers());
    // Gives the active query document's editor the focus, when there is one.
    void FocusEditor();

    // Statement templates (names quoted where the server needs it).
    QString GetColumnList(const QString& schema, const QString& table);
    QString GetValuePlaceholders(const QString& schema, const QString& table);
    QString GetParameterList(const QString& schema, const QString& procedure);
    QString BuildSelectAllSQL(const QString& schema, const QString& name);
    QString BuildSelectSQL(const QString& schema, const QString& name);
    QString BuildInsertSQL(const QString& schema, const QString& name);
    QString BuildUpdateSQL(const QString& schema, const QString& name);
    QString BuildDeleteSQL(const QString& schema, const QString& name);
    QString BuildExecSQL(const QString& schema, const QString& name);

    // Favourites of the project: a table, view or procedure, by schema, type and name (letter
    // case ignored).
    void AddFavorite();
    void DeleteFavorite();
    static void AddFavoriteRow(const QString& schema, const QString& objectType, const QString& name);
    static void DeleteFavoriteRow(const QString& schema, const QString& objectType, const QString& name);

    // Object and column commands, and their visibility (evaluated when a menu is about to show).
    QAction* FindObjectAction(const QString& name) const;
    void UpdateObjectActions();
    void OpenTableDirect();
    void OpenTable();
    void OpenViewDirect();
    void OpenView();
    void OpenSynonymDirect();
    void OpenSynonym();
    void ExecProc();
    void CountRecords();
    void CopyNode();
    void BuildSelectAll();
    void BuildSelect();
    void BuildInsert();
    void BuildUpdate();
    void BuildDelete();
    void BuildExec();
    void ExportToCsv();
    void ImportFromCsv();
    void CopyColumn();
    void CheckSelectedColumns();
    void UnCheckSelectedColumns();
    void SendToEditor();

    // Tree and column list events; the key handlers answer whether they consumed the key.
    void TreeViewDblClick(const QModelIndex& index, Qt::KeyboardModifiers modifiers);
    bool TreeViewKeyDown(int key);
    void ColumnTreeDblClick(const QModelIndex& index, Qt::KeyboardModifiers modifiers);
    bool ColumnTreeKeyDown(int key, Qt::KeyboardModifiers modifiers);

private:
    friend class TDBLoaderFrame;
    enum class TFolderCommand { Refresh, ApplyFilter, ClearFilter };
    struct TFolderAction {
        QAction* Action;
        TDBNodeType Kind;
        TFolderCommand Command;
    };

    void CreateComponents();
    // The column list with the insertion buttons under it.
    QWidget* CreateColumnList(QWidget* parent);
    void CreateFolderActions();
    void CreateObjectActions();
    QMenu* NewObjectMenu(const char* name, const QList<const char*>& actionNames);
    void ReadInsertionButtons();
    void WriteInsertionButtons();
    // The query document insertions go to, when its editor can take the focus.
    static TQueryContentForm* InsertionTarget();
    // Names of the object's columns as the templates write them.
    QStringList TemplateColumns(const QString& schema, const QString& table);
    // Names of the procedure's parameters (not its return value) as the templates write them.
    QStringList TemplateParameters(const QString& schema, const QString& procedure);
    // The statement in the editor, line by line; then the editor gets the focus.
    void InsertStatement(const QString& sql);
    // The focused node when it is a table or view (kinds 8, 9), or procedure (11).
    const TDBTreeNode* FocusedTableOrView() const;
    const TDBTreeNode* FocusedProcedure() const;
    // The focused object's window through the main window, when the node has that kind.
    void OpenObject(TDBNodeType kind, bool execute);
    void RunTemplate(QString (TDatabaseExplorerForm::*builder)(const QString&, const QString&), bool procedure);
    void SetSelectedColumnsChecked(bool checked);
    QList<int> SelectedColumnRows() const;
    QMenu* NewFolderMenu(const char* name, TDBNodeType kind);
    void RunFolderAction(const TFolderAction& folderAction);
    // The loader of a kind, as step 2 of the expansion picks it.
    void RunLoaderOf(TDBTreeNode* node);
    // Runs a load in the common frame, or defers it while the connection is busy.
    void Load(TDBTreeNode* node, TDBNodeType kind, bool readsSchemaDataSet,
              const std::function<std::vector<TDBTreeData>()>& read);
    std::vector<TDBTreeData> ReadObjects(TDBTreeNode* folder, TDBNodeType leafKind);
    std::vector<TDBTreeData> ReadSchemas();
    void DeferLoad(TDBTreeNode* node);
    void RunPendingLoads();
    void AttachTreeChange();
    void DetachTreeChange();
    QMenu* MenuOfKind(TDBNodeType kind) const;

    TDBTreeModel* m_model = nullptr;
    QTreeView* m_treeView = nullptr;
    QSplitter* m_splitter = nullptr;
    QTreeView* m_columnTree = nullptr;
    TDBColumnListModel* m_columnModel = nullptr;
    TDBTreeData m_columnObject;    // kind ntDatabase: none
    bool m_pendingColumns = false; // the list waits for the connection
    QToolButton* m_incButtons[5] = {};
    QToolButton* m_sendCheckedButton = nullptr;
    QMenu* m_tableNodePopupMenu = nullptr;
    QMenu* m_procNodePopupMenu = nullptr;
    QMenu* m_columnItemPopupMenu = nullptr;
    std::vector<QAction*> m_objectActions;
    QMenu* m_favoritePopupMenu = nullptr;
    QMenu* m_tablePopupMenu = nullptr;
    QMenu* m_viewPopupMenu = nullptr;
    QMenu* m_synonymPopupMenu = nullptr;
    QMenu* m_procPopupMenu = nullptr;
    QMenu* m_treePopupMenu = nullptr;
    std::vector<TFolderAction> m_folderActions;
    QMetaObject::Connection m_treeChange;
    bool m_loading = false;        // inside a loader's frame: expansions are the loader's own
    bool m_autoExpand = false;     // DBExpAutoExpandTree: focus expands
    QList<QPersistentModelIndex> m_pendingLoads;
    QTimer* m_pendingTimer = nullptr;
};

// The database explorer of the process (set while it exists).
extern TDatabaseExplorerForm* DatabaseExplorerForm;
