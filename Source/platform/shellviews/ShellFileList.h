#pragma once
#include <QString>
#include <QStringList>
#include <QTreeView>
#include <functional>

class QFileInfo;
class TFolderListModel;
class TShellListProxy;

// The contents of one folder in report form (a folder list model through a filter): columns
// "名前", "サイズ", "種類", "更新日時" with a header menu "列の設定", hidden items shown,
// multiple selection, names edited in place. The owner decides which items show, what an
// item's hint is and whether a new name is taken; the folder is listed on a pool thread.
class TShellFileList : public QTreeView {
    Q_OBJECT
public:
    // Asked for every item as it arrives: its name and whether it is a folder (nothing that
    // touches the disk again).
    using TItemFilter = std::function<bool(const QString& name, bool isFolder)>;
    using THint = std::function<QString(const QFileInfo& item)>;
    // Returns true to let the rename go ahead (it tells the user why not itself).
    using TRenameCheck = std::function<bool(const QFileInfo& item, const QString& newName)>;

    explicit TShellFileList(QWidget* parent = nullptr);

    void SetItemFilter(TItemFilter filter);
    void SetHint(THint hint);
    void SetShowHints(bool on);
    void SetRenameCheck(TRenameCheck check);
    // Lists the folder; an empty path empties the list.
    void SetFolder(const QString& path);
    QString Folder() const { return m_folder; }
    // The filter is asked again for every item.
    void Refilter();

    // The full paths of the selected items in list order, and of the item at an index.
    QStringList SelectedPaths() const;
    QString PathAt(const QModelIndex& index) const;
    QModelIndex IndexOfPath(const QString& path) const;
    // Selects only that item, focuses it and opens its name for editing; false when it is not
    // listed.
    bool SelectAndEdit(const QString& path);
    // A name is open for editing.
    bool IsEditingName() const { return state() == EditingState; }
    // The header's column menu.
    QMenu* ColumnMenu() const { return m_columnMenu; }

signals:
    void ItemDoubleClicked(const QString& path);

private:
    TFolderListModel* m_model = nullptr;
    TShellListProxy* m_proxy = nullptr;
    QMenu* m_columnMenu = nullptr;
    QString m_folder;
};
