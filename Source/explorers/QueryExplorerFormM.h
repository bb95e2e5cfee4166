#pragma once
#include "explorers/ExplorerFormM.h"

#include <QString>
#include <QStringList>

class QFileInfo;
class QMenu;
class QSplitter;
class TShellFileList;
class TShellFolderTree;

// The query explorer ("クエリー"): the project's query folder as a folder tree (the folder its
// one top node) and, under a splitter, the list of the folder selected in the tree: its
// sub-folders and the files whose extension is in QueryExpFileExt. A double click opens a query
// file in a query tab; the start of a file is its hint; the list's menu creates new items
// ("新規作成") and opens, renames and deletes items.
//
// Between ClearRoot and the next SetRoot both views are disabled and empty, the tree parked at
// the Documents folder.
class TQueryExplorerForm : public TExplorerForm {
    Q_OBJECT
public:
    explicit TQueryExplorerForm(QWidget* parent = nullptr);
    ~TQueryExplorerForm() override;

    void ApplyOptions() override;
    // Roots the views at the folder; a folder that does not exist falls back to
    // DefaultProjectPath, then to the Documents folder.
    void SetRoot(const QString& folder);
    void ClearRoot();
    // The folder selected in the tree (empty while parked), and the paths selected in the list.
    QString SelectedFolder() const;
    QStringList SelectedPaths() const;
    // Moves the list's selected items to the trash after a question; an item that cannot go
    // stays, with a message naming it.
    void DeleteSelected();

    bool ExplorerListEnumFolder(const QString& name, bool isFolder) const;
    void ExplorerListTreeDblClick(const QString& path);
    QString ExplorerListGetHint(const QFileInfo& item) const;
    // The folder the "New" menu creates in: the listed folder when it exists, else empty.
    QString VirtualShellNewMenuCreateNewFile() const;
    // Selects the created item and opens its name for editing once the list shows it.
    void VirtualShellNewMenuAfterFileCreate(const QString& path);
    // The "New" menu's entries: "フォルダ", "テキスト ドキュメント" and the user's templates.
    void NewFolder();
    void NewTextDocument();
    void NewFromTemplate(const QString& templatePath);

    TShellFolderTree* ExplorerTree = nullptr;
    TShellFileList* ExplorerList = nullptr;
    QSplitter* Splitter = nullptr;
    QMenu* ItemPopupMenu = nullptr;
    QMenu* VirtualShellNewMenu = nullptr;

private:
    void SetViewsEnabled(bool enabled);
    void RebuildNewMenu();
    void ShowItemMenu(const QPoint& position);
    bool AcceptRename(const QFileInfo& item, const QString& newName) const;
    void Create(const QString& path);
};

// The window while it exists (null otherwise).
extern TQueryExplorerForm* QueryExplorerForm;
