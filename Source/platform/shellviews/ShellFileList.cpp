/*
 * Shows one folder's entries in a tree view that has no child levels. A TFolderListModel supplies
 * the entries, and TShellListProxy sits between it and the view, holding the owner's filter, hint
 * and rename callbacks. Every index the view hands out belongs to the proxy, so each path lookup
 * maps it back to the source model first. One caption table serves both the header and the column
 * menu, and both read it by column number.
 */
#include "platform/shellviews/ShellFileList.h"

#include "platform/shellviews/FolderListModel.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QSortFilterProxyModel>

namespace {

// Indexed by column number, both by headerData and by the column menu, so entry 0 is the name
// column, whose menu action stays disabled.
const char* const kColumnCaptions[] = {"名前", "サイズ", "種類", "更新日時"};

} // namespace

// Items of the listed folder pass the owner's filter.
class TShellListProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // An empty callback means no filtering, no hints or no rename check.
    TShellFileList::TItemFilter Filter;
    TShellFileList::THint Hint;
    TShellFileList::TRenameCheck RenameCheck;
    bool ShowHints = false;

    void Refilter() { invalidateFilter(); }

    // Tooltips come from Hint only while ShowHints is on. An empty hint returns an empty QVariant,
    // so no tooltip shows, and every other role passes to the base proxy.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::ToolTipRole) {
            if (!ShowHints || !Hint)
                return QVariant();
            const QString hint = Hint(EntryAt(index).Info);
            return hint.isEmpty() ? QVariant() : QVariant(hint);
        }
        return QSortFilterProxyModel::data(index, role);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only horizontal display captions for sections inside the table are replaced; any other
        // section falls back to the base header text.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
            && section < int(std::size(kColumnCaptions)))
            return QString::fromUtf8(kColumnCaptions[section]);
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // Only an edited name in column 0 is checked. An unchanged name reports success without
        // reaching the source model, and a RenameCheck refusal returns false without passing the
        // value on.
        if (role == Qt::EditRole && index.column() == 0) {
            const QFileInfo item = EntryAt(index).Info;
            const QString newName = value.toString();
            if (newName == item.fileName())
                return true;
            if (RenameCheck && !RenameCheck(item, newName))
                return false;
        }
        return QSortFilterProxyModel::setData(index, value, role);
    }

protected:
    // Only the source row picks the entry; the parent index is not consulted. Without a filter
    // every row passes.
    bool filterAcceptsRow(int row, const QModelIndex&) const override
    {
        const QFileInfo& item = Model()->Entry(row).Info;
        return !Filter || Filter(item.fileName(), item.isDir());
    }

private:
    TFolderListModel* Model() const { return static_cast<TFolderListModel*>(sourceModel()); }
    // Maps the proxy index to its source row before reading the entry, since proxy rows shift with
    // filtering.
    const TFolderEntry& EntryAt(const QModelIndex& index) const { return Model()->Entry(mapToSource(index).row()); }
};

TShellFileList::TShellFileList(QWidget* parent) : QTreeView(parent)
{
    m_model = new TFolderListModel(this);
    m_proxy = new TShellListProxy(this);
    m_proxy->setSourceModel(m_model);
    setModel(m_proxy);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Editing opens only by the edit key or a click on an item already selected, so a double-click
    // stays free for ItemDoubleClicked.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setColumnWidth(0, 200);

    m_columnMenu = new QMenu(QStringLiteral("列の設定"), this);
    for (int column = 0; column < int(std::size(kColumnCaptions)); ++column) {
        QAction* action = m_columnMenu->addAction(QString::fromUtf8(kColumnCaptions[column]));
        action->setCheckable(true);
        action->setChecked(true);
        action->setEnabled(column != 0); // the name always shows
        // The captured column number ties each action to its caption index and to the column it
        // hides or shows.
        connect(action, &QAction::toggled, this, [this, column](bool on) { setColumnHidden(column, !on); });
    }
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header(), &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint& position) { m_columnMenu->popup(header()->mapToGlobal(position)); });
    connect(this, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit ItemDoubleClicked(PathAt(index));
    });
}

// Takes effect at once: the proxy asks the new filter again for every row.
void TShellFileList::SetItemFilter(TItemFilter filter)
{
    m_proxy->Filter = std::move(filter);
    m_proxy->Refilter();
}

// No re-filter is needed, because tooltips are asked for on hover; a new hint or ShowHints value
// applies from the next one.
void TShellFileList::SetHint(THint hint)
{
    m_proxy->Hint = std::move(hint);
}

void TShellFileList::SetShowHints(bool on)
{
    m_proxy->ShowHints = on;
}

void TShellFileList::SetRenameCheck(TRenameCheck check)
{
    m_proxy->RenameCheck = std::move(check);
}

void TShellFileList::Refilter()
{
    m_proxy->Refilter();
}

void TShellFileList::SetFolder(const QString& path)
{
    // Stored absolute and cleaned, so Folder() is the same for different spellings of one path; an
    // empty path stays empty and is passed on as it is.
    m_folder = path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The selection is cleared before the model changes, so no row of the old folder stays
    // selected.
    clearSelection();
    m_model->SetFolder(m_folder);
}

QString TShellFileList::PathAt(const QModelIndex& index) const
{
    // An invalid index gives an empty path without reaching the model.
    return index.isValid() ? m_model->FilePath(m_proxy->mapToSource(index)) : QString();
}

QModelIndex TShellFileList::IndexOfPath(const QString& path) const
{
    return m_proxy->mapFromSource(m_model->IndexOfPath(path));
}

QStringList TShellFileList::SelectedPaths() const
{
    // selectedRows returns rows in the order they were selected; sorting by proxy row gives the
    // order shown.
    QModelIndexList rows = selectionModel()->selectedRows(0);
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList paths;
    for (const QModelIndex& row : rows)
        paths << PathAt(row);
    return paths;
}

bool TShellFileList::SelectAndEdit(const QString& path)
{
    const QModelIndex index = IndexOfPath(path);
    // A path that is not listed, or is filtered out, maps to an invalid index; the parent check
    // accepts only rows directly under the view's root.
    if (!index.isValid() || index.parent() != rootIndex())
        return false;
    clearSelection();
    setCurrentIndex(index);
    // The selection is set explicitly, so that this whole row alone is selected, whatever
    // setCurrentIndex did to the selection.
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    setFocus();
    // Scrolled into view before the editor opens on it.
    scrollTo(index);
    edit(index);
    return true;
}
