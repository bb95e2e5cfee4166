#pragma once
#include <QString>
#include <QTreeView>

class QFileSystemModel;
class TTopFolderProxy;

// A folder tree over the file system (QFileSystemModel, folders only) whose one top node is the
// root folder it was given. Folders are read, and changes seen, by the model's own threads.
class TShellFolderTree : public QTreeView {
    Q_OBJECT
public:
    explicit TShellFolderTree(QWidget* parent = nullptr);

    // Roots the tree at the folder and selects it; an empty path empties the tree.
    void SetRootFolder(const QString& path);
    // Keeps the folder as the root but shows nothing and selects nothing, as an inactive view
    // does, until the next SetRootFolder.
    void ParkAt(const QString& path);
    QString RootFolder() const { return m_root; }
    // Selects (and shows) a folder below the root; false when it is not in the tree.
    bool SelectFolder(const QString& path);
    // The selected folder; empty when none.
    QString SelectedFolder() const;
    QFileSystemModel* FileSystemModel() const { return m_model; }

signals:
    void FolderSelected(const QString& path);

private:
    void ShowNothing();

    QFileSystemModel* m_model = nullptr;
    TTopFolderProxy* m_proxy = nullptr;
    QString m_root;
};
