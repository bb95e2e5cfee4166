#pragma once
#include <QAbstractTableModel>
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

// One executed statement of the project's history. Its text is kept as the project file stores
// it, in UTF-8: the list shows only the start of each statement, so a long history is decoded
// entry by entry as it is looked at, in half the memory of UTF-16.
struct THistoryData {
    int HistoryID = -1;
    QByteArray SQLUtf8;
    QDateTime ExecuteTime; // invalid when the stored text is not a date-time
    // The history writer's ticket while the entry is still being stored (its HistoryID is not
    // known yet); 0 once it is stored.
    quint64 WriteTicket = 0;

    QString SQL() const { return QString::fromUtf8(SQLUtf8); }
};

// The history list: entries ordered by execution time alone, newest first (an entry without a
// valid time counts as the oldest), two columns "SQL" and "実行時刻". Cells show one line: the
// first 256 characters with line breaks as blanks; the tooltip the first 512 characters.
class THistoryListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit THistoryListModel(QObject* parent = nullptr);

    // Replaces every entry; equal times keep the given order.
    void Reset(std::vector<THistoryData>&& entries);
    void Clear();
    // Inserts the entry at its place in the order (before entries of the same time); returns
    // its row.
    int Add(THistoryData entry);
    void RemoveRow(int row);
    // The row of the entry still being stored under the ticket; -1 when there is none.
    int RowOfTicket(quint64 ticket) const;
    // The row's entry is stored now, under that key.
    void SetStored(int row, int historyID);
    const THistoryData& Entry(int row) const { return m_entries[size_t(row)]; }
    int Count() const { return int(m_entries.size()); }

    bool ShowHints = true;

    static QString CellText(const QString& sql);
    static QString HintText(const QString& sql);
    // The same from the stored UTF-8, decoding no more than the cell or hint shows.
    static QString CellTextOfUtf8(QByteArrayView sqlUtf8);
    static QString HintTextOfUtf8(QByteArrayView sqlUtf8);
    static QString TimeText(const QDateTime& time);
    // a before b in the list: a is later (an invalid time is the earliest).
    static bool Newer(const QDateTime& a, const QDateTime& b);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<THistoryData> m_entries;
};
