/*
 * Keeps the rows of one folder in display order and in step with the disk. SetFolder resets the
 * model, watches the folder and starts a listing; StartListing runs FolderEntries::ListSorted on a
 * pool thread behind a QPromise, and the watcher's finished signal hands the result to
 * ReceiveListing. A listing that finds the rows empty is fed in by AddPortion through a
 * zero-interval timer; any other goes through ApplyListing, which removes, updates and inserts
 * rows by name. A listing asked for while another is running or still arriving is only flagged in
 * m_listAgain and started once the rows are complete.
 */
#include "platform/shellviews/FolderListModel.h"

#include "platform/shellviews/NameIconProvider.h"

#include <QDir>
#include <QLocale>
#include <QPromise>
#include <QHash>
#include <QSet>
#include <QThreadPool>
#include <algorithm>
#include <memory>

TFolderListModel::TFolderListModel(QObject* parent) : QAbstractTableModel(parent)
{
    // The provider takes its icons from the style, which only the UI thread may touch; made
    // here, it is ready before any listing thread asks it for a type.
    SharedNameIconProvider();
    connect(&m_listing, &QFutureWatcherBase::finished, this, &TFolderListModel::ReceiveListing);
    // A burst of changes (a copy of many files) is listed again once, after it calms down.
    m_changeDelay.setSingleShot(true);
    m_changeDelay.setInterval(100);
    connect(&m_changeDelay, &QTimer::timeout, this, &TFolderListModel::StartListing);
    // start() on a running timer restarts it, so each change pushes the relisting another 100 ms
    // out.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_changeDelay.start(); });
    // A zero interval fires once the event loop has handled what is waiting, so other events get a
    // turn between two portions.
    m_portionTimer.setInterval(0);
    connect(&m_portionTimer, &QTimer::timeout, this, &TFolderListModel::AddPortion);
}

void TFolderListModel::SetFolder(const QString& folder)
{
    if (folder == m_folder)
        return; // already listed or on its way, and followed
    // Only the previous folder is ever watched; the check skips the call when nothing is.
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_changeDelay.stop();
    m_portionTimer.stop();
    // The pool task still runs to its end, but the watcher no longer follows its future, so that
    // result never reaches ReceiveListing.
    m_listing.setFuture(QFuture<TFolderEntries>()); // a listing on its way is no longer wanted
    m_arriving.clear();
    m_arrivingNext = 0;
    // A relisting flagged for the previous folder is dropped along with it.
    m_listAgain = false;
    beginResetModel();
    m_folder = folder;
    m_rows.clear();
    endResetModel();
    if (m_folder.isEmpty())
        return;
    m_watcher.addPath(m_folder);
    StartListing();
}

void TFolderListModel::StartListing()
{
    if (m_folder.isEmpty())
        return;
    // A listing that is running, or one whose rows are still arriving, must finish first: a fresh
    // listing applied to half-added rows would be diffed against a partial list, and the remaining
    // portions would then be appended as well.
    if (m_listing.isRunning() || m_portionTimer.isActive()) {
        m_listAgain = true;
        return;
    }
    auto promise = std::make_shared<QPromise<TFolderEntries>>();
    m_listing.setFuture(promise->future());
    // Started here, the future already counts as running, so a call that comes before the pool
    // picks up the task is deferred too.
    promise->start();
    // The folder is copied into the task, so a later SetFolder cannot change what this task lists.
    QThreadPool::globalInstance()->start([promise, folder = m_folder] {
        promise->addResult(FolderEntries::ListSorted(folder));
        promise->finish();
    });
}

void TFolderListModel::ReceiveListing()
{
    // A future that finished without a result has nothing to show, and result() must not be read
    // then.
    if (m_listing.future().resultCount() == 0)
        return;
    const TFolderEntries fresh = m_listing.result();
    // Empty rows (a new folder, or one that was empty) take the whole listing in portions, like a
    // first listing.
    if (m_rows.isEmpty()) {
        m_arriving = fresh;
        m_arrivingNext = 0;
        AddPortion();
    } else {
        ApplyListing(fresh);
    }
    // While portions are still arriving, the last AddPortion starts the deferred listing instead.
    if (m_listAgain && !m_portionTimer.isActive()) {
        m_listAgain = false;
        StartListing();
    }
}

void TFolderListModel::AddPortion()
{
    // With 12,000 entries the portions are 5000, 5000 and 2000: the first is added in
    // ReceiveListing itself, the others on two timer passes.
    const qsizetype count = std::min<qsizetype>(kPortionRows, m_arriving.size() - m_arrivingNext);
    if (count > 0) {
        beginInsertRows(QModelIndex(), int(m_rows.size()), int(m_rows.size() + count - 1));
        m_rows.append(m_arriving.constBegin() + m_arrivingNext, m_arriving.constBegin() + m_arrivingNext + count);
        m_arrivingNext += count;
        endInsertRows();
    }
    if (m_arrivingNext < m_arriving.size()) {
        m_portionTimer.start();
        return;
    }
    // All rows are in, so the flagged relisting can safely be diffed against them.
    m_portionTimer.stop();
    m_arriving.clear();
    m_arrivingNext = 0;
    if (m_listAgain) {
        m_listAgain = false;
        StartListing();
    }
}

void TFolderListModel::ApplyListing(const TFolderEntries& fresh)
{
    // Names are unique within one folder, so each name maps to one fresh row.
    QHash<QString, qsizetype> freshRows;
    freshRows.reserve(fresh.size());
    for (qsizetype i = 0; i < fresh.size(); ++i)
        freshRows.insert(fresh[i].Info.fileName(), i);
    // Walking backwards keeps the indices still to be visited valid. Rows a, b, c, d against a
    // fresh a, d: at c the run grows back to b, rows 1 to 2 go in one removal, and the walk
    // resumes at a.
    for (int row = int(m_rows.size()) - 1; row >= 0; --row) {
        if (freshRows.contains(m_rows[row].Info.fileName()))
            continue;
        int first = row;
        while (first > 0 && !freshRows.contains(m_rows[first - 1].Info.fileName()))
            --first;
        beginRemoveRows(QModelIndex(), first, row);
        m_rows.remove(first, row - first + 1);
        endRemoveRows();
        row = first;
    }
    QSet<QString> shownNames;
    // After the removals every shown name is in the fresh listing, so the lookup finds a real
    // entry.
    for (int row = 0; row < int(m_rows.size()); ++row) {
        const TFolderEntry& entry = fresh[freshRows.value(m_rows[row].Info.fileName())];
        shownNames.insert(entry.Info.fileName());
        const TFolderEntry& shown = m_rows[row];
        // A changed entry is replaced where it stands; its name is unchanged.
        if (shown.Info.size() != entry.Info.size() || shown.Info.lastModified() != entry.Info.lastModified()
            || shown.Info.isDir() != entry.Info.isDir() || shown.Type != entry.Type) {
            m_rows[row] = entry;
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        }
    }
    TFolderEntries added;
    // The new entries keep the fresh listing's display order.
    for (const TFolderEntry& entry : fresh)
        if (!shownNames.contains(entry.Info.fileName()))
            added.append(entry);
    // Many new items at once (a folder copied in) come like a first listing, in portions.
    if (added.size() > kPortionRows) {
        // The whole fresh listing becomes the arriving list, since the rows were cleared.
        beginResetModel();
        m_rows.clear();
        endResetModel();
        m_arriving = fresh;
        m_arrivingNext = 0;
        AddPortion();
        return;
    }
    for (const TFolderEntry& entry : added)
        InsertSorted(entry);
}

void TFolderListModel::InsertSorted(const TFolderEntry& entry)
{
    const FolderEntries::TOrder order;
    // Requires m_rows in TOrder's order; upper_bound places the entry after any it ties with.
    const int row = int(std::upper_bound(m_rows.cbegin(), m_rows.cend(), entry, order) - m_rows.cbegin());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(row, entry);
    endInsertRows();
}

int TFolderListModel::RowOfName(const QString& name) const
{
    for (int row = 0; row < int(m_rows.size()); ++row)
        if (m_rows[row].Info.fileName() == name)
            return row;
    return -1;
}

QString TFolderListModel::FilePath(const QModelIndex& index) const
{
    return index.isValid() && index.row() < int(m_rows.size()) ? m_rows[index.row()].Info.absoluteFilePath() : QString();
}

QModelIndex TFolderListModel::IndexOfPath(const QString& path) const
{
    const QFileInfo item(path);
    // m_folder is kept clean, so the item's folder is cleaned before comparing: "/data/y/a.sql" in
    // folder "/data/y" looks up the row named "a.sql".
    if (m_folder.isEmpty() || QDir::cleanPath(item.absolutePath()) != m_folder)
        return QModelIndex();
    const int row = RowOfName(item.fileName());
    return row < 0 ? QModelIndex() : index(row, 0);
}

int TFolderListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TFolderListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TFolderListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return QVariant();
    const TFolderEntry& entry = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case NameColumn:
            return entry.Info.fileName();
        case SizeColumn:
            return entry.Info.isDir() ? QString() : QLocale::system().formattedDataSize(entry.Info.size());
        case TypeColumn:
            return entry.Type;
        case ModifiedColumn:
            return QLocale::system().toString(entry.Info.lastModified(), QLocale::ShortFormat);
        }
        break;
    case Qt::EditRole:
        if (index.column() == NameColumn)
            return entry.Info.fileName();
        break;
    case Qt::DecorationRole:
        if (index.column() == NameColumn)
            return SharedNameIconProvider().icon(entry.Info);
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == SizeColumn)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        break;
    }
    return QVariant();
}

Qt::ItemFlags TFolderListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == NameColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TFolderListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != NameColumn || index.row() >= int(m_rows.size()))
        return false;
    const QString newName = value.toString();
    const QFileInfo item = m_rows[index.row()].Info;
    if (newName == item.fileName())
        return true;
    // A name with '/' would point into another folder; a rename refused by the disk leaves the row
    // as it was.
    if (newName.isEmpty() || newName.contains(u'/') || !QDir(m_folder).rename(item.fileName(), newName))
        return false;
    QFileInfo renamed(QDir(m_folder).filePath(newName));
    // Reads the renamed item's attributes now, so the row holds values the next listing can
    // compare with.
    renamed.stat();
    MoveToSortedPlace(index.row(), {renamed, SharedNameIconProvider().type(renamed)});
    return true;
}

// The renamed row moves to its place at once, keeping its selection; the change notification
// that follows then finds nothing left to do.
void TFolderListModel::MoveToSortedPlace(int row, const TFolderEntry& entry)
{
    // The entry is taken out only to find its place among the other rows, then put back at its old
    // row so the move below starts from the layout the view knows.
    m_rows.remove(row);
    const FolderEntries::TOrder order;
    const int place = int(std::upper_bound(m_rows.cbegin(), m_rows.cend(), entry, order) - m_rows.cbegin());
    m_rows.insert(row, entry);
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    if (place == row)
        return;
    // Qt counts the destination in rows before the move: moving row 1 to place 3 among five rows
    // gives destination 4, while QList::move takes the final index 3.
    beginMoveRows(QModelIndex(), row, row, QModelIndex(), place > row ? place + 1 : place);
    m_rows.move(row, place);
    endMoveRows();
}
