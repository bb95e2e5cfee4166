/*
 * Shows a folder and the folders below it as a tree whose single top node is that folder. A
 * QFileSystemModel limited to folders and drives is rooted at the folder's parent, and
 * TTopFolderProxy hides the folder's siblings and everything off the path down to it.
 * SetRootFolder, ParkAt and ShowNothing each change the proxy's top before moving the view's root
 * index. Each change of the current item emits FolderSelected with the source path.
 */
#include "platform/shellviews/ShellFolderTree.h"

#include "platform/shellviews/NameIconProvider.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QSortFilterProxyModel>

// Below the root's parent only the root itself is shown, so the root is the tree's one top node.
class TTopFolderProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Both paths change before a single re-filter, so no filter pass sees a new top with an old
    // parent.
    void SetTop(const QString& parent, const QString& top)
    {
        beginFilterChange();
        m_parent = parent;
        m_top = top;
        endFilterChange();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& sourceParent) const override
    {
        // An empty top hides every row, which is how ShowNothing empties the tree; a top of "/"
        // shows everything.
        if (m_top.isEmpty())
            return false;
        if (m_top == QLatin1String("/"))
            return true;
        auto* model = static_cast<QFileSystemModel*>(sourceModel());
        const QString path = model->filePath(model->index(row, 0, sourceParent));
        // Among the parent's children only the top passes, so its siblings are hidden. Example for
        // top "/home/u/p": "/home" passes because "/home/u/p" starts with "/home/", "/homes" does
        // not, and "/home/u/p/src" passes as a descendant.
        if (model->filePath(sourceParent) == m_parent)
            return path == m_top;
        // Above the root: only the way down to it.
        return path == m_top || path.startsWith(m_top + u'/') || m_top.startsWith(path == QLatin1String("/") ? path : path + u'/');
    }

private:
    // Qt 6.4 has invalidateFilter() only; these keep the call sites readable.
    void beginFilterChange() {}
    void endFilterChange() { invalidateFilter(); }

    QString m_parent;
    QString m_top;
};

namespace {

QString CleanFolderPath(const QString& path)
{
    // An empty path stays empty so callers can test for it; any other path becomes absolute and
    // cleaned.
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

TShellFolderTree::TShellFolderTree(QWidget* parent) : QTreeView(parent)
{
    m_model = new QFileSystemModel(this);
    m_model->setIconProvider(&SharedNameIconProvider());
    // Folders only, without "." and "..", plus drive entries.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setReadOnly(true);
    m_proxy = new TTopFolderProxy(this);
    m_proxy->setSourceModel(m_model);
    setModel(m_proxy);
    for (int column = 1; column < m_model->columnCount(); ++column)
        hideColumn(column);
    header()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Fires for keyboard and mouse moves, and for SelectFolder's setCurrentIndex alike.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (current.isValid())
            emit FolderSelected(m_model->filePath(m_proxy->mapToSource(current)));
    });
}

void TShellFolderTree::SetRootFolder(const QString& path)
{
    m_root = CleanFolderPath(path);
    if (m_root.isEmpty()) {
        ShowNothing();
        return;
    }
    // The view is rooted at the folder's parent so the folder itself shows as the one top node.
    // When the parent equals the folder, as for "/", the proxy gets no parent and the view is
    // rooted at the folder itself.
    const QString parentPath = QFileInfo(m_root).absolutePath();
    m_model->setRootPath(parentPath);
    m_proxy->SetTop(m_root == parentPath ? QString() : parentPath, m_root);
    setRootIndex(m_proxy->mapFromSource(m_model->index(m_root == parentPath ? m_root : parentPath)));
    SelectFolder(m_root);
    // The new root is made current and then expanded, so its subfolders show at once.
    expand(currentIndex());
}

void TShellFolderTree::ParkAt(const QString& path)
{
    ShowNothing();
    // Stored after the view is emptied, so RootFolder still reports the folder while nothing
    // shows.
    m_root = CleanFolderPath(path);
}

void TShellFolderTree::ShowNothing()
{
    m_proxy->SetTop(QString(), QString());
    m_model->setRootPath(QString());
    setRootIndex(QModelIndex());
}

bool TShellFolderTree::SelectFolder(const QString& path)
{
    const QModelIndex index = m_proxy->mapFromSource(m_model->index(path));
    if (!index.isValid())
        return false;
    // Every ancestor is expanded so the item is visible before it becomes current.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        expand(up);
    setCurrentIndex(index);
    scrollTo(index);
    return true;
}

QString TShellFolderTree::SelectedFolder() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? m_model->filePath(m_proxy->mapToSource(current)) : QString();
}
