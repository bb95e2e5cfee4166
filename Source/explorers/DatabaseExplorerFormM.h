#pragma once
#include "explorers/DBTreeModel.h"
#include "explorers/ExplorerFormM.h"

#include <QMap>
#include <QPersistentModelIndex>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QSplitter;
class QTimer;
class QTreeView;
class QTreeWidget;

// The database explorer: the connected target database as a tree (favourites, the database
// root, its schemas, four object folders under each schema, and the objects), read from the
// data module's schema rowsets the first time a node is expanded; under it the column list.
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
    QTreeWidget* ColumnTree() const { return m_columnTree; }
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

private:
    friend class TDBLoaderFrame;
    enum class TFolderCommand { Refresh, ApplyFilter, ClearFilter };
    struct TFolderAction {
        QAction* Action;
        TDBNodeType Kind;
        TFolderCommand Command;
    };

    void CreateComponents();
    void CreateFolderActions();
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
    QTreeWidget* m_columnTree = nullptr;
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
