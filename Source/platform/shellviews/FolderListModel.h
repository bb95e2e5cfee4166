#pragma once
#include "platform/shellviews/FolderEntries.h"

#include <QAbstractTableModel>
#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QTimer>

// The items of one folder as rows with the columns name, size, type and date modified. The
// folder is listed and sorted on a pool thread; the rows then arrive in portions, one portion
// per event-loop pass, so a folder of tens of thousands of items never holds the loop for
// long. Changes on disk are followed by listing the folder again and applying the difference.
// A name is edited in place to rename the item.
class TFolderListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { NameColumn, SizeColumn, TypeColumn, ModifiedColumn, ColumnCount };
    static constexpr int kPortionRows = 5000;

    explicit TFolderListModel(QObject* parent = nullptr);

    // Lists the folder (an absolute, clean path); an empty path empties the model.
    void SetFolder(const QString& folder);
    QString Folder() const { return m_folder; }
    const TFolderEntry& Entry(int row) const { return m_rows[row]; }
    QString FilePath(const QModelIndex& index) const;
    QModelIndex IndexOfPath(const QString& path) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    void StartListing();
    void ReceiveListing();
    void AddPortion();
    // Brings the rows in line with a fresh listing of the same folder.
    void ApplyListing(const TFolderEntries& fresh);
    void InsertSorted(const TFolderEntry& entry);
    void MoveToSortedPlace(int row, const TFolderEntry& entry);
    int RowOfName(const QString& name) const;

    QString m_folder;
    TFolderEntries m_rows;
    TFolderEntries m_arriving; // listed, sorted and not yet shown (the rows' continuation)
    qsizetype m_arrivingNext = 0;
    bool m_listAgain = false; // the folder changed while a listing was on its way
    QFutureWatcher<TFolderEntries> m_listing;
    QFileSystemWatcher m_watcher;
    QTimer m_changeDelay;
    QTimer m_portionTimer;
};
