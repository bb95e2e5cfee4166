#include "explorers/HistoryListModel.h"

#include <algorithm>

namespace {

constexpr int kCellLength = 256;
constexpr int kHintLength = 512;

// The start of a UTF-8 text as UTF-16, at least `length` units of it when the text has them: a
// character of n bytes gives at least n/3 units, so 3 * length bytes and the rest of the
// character they cut hold them.
QString Utf8Start(QByteArrayView utf8, qsizetype length)
{
    return QString::fromUtf8(utf8.first(std::min(utf8.size(), 3 * length + 3))).left(length);
}

} // namespace

THistoryListModel::THistoryListModel(QObject* parent) : QAbstractTableModel(parent) {}

bool THistoryListModel::Newer(const QDateTime& a, const QDateTime& b)
{
    if (!a.isValid())
        return false;
    if (!b.isValid())
        return true;
    return a > b;
}

void THistoryListModel::Reset(std::vector<THistoryData>&& entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    // The project file hands them over newest first already, except for times stored in
    // unusual forms.
    const auto newer = [](const THistoryData& a, const THistoryData& b) { return Newer(a.ExecuteTime, b.ExecuteTime); };
    if (!std::is_sorted(m_entries.begin(), m_entries.end(), newer))
        std::stable_sort(m_entries.begin(), m_entries.end(), newer);
    endResetModel();
}

void THistoryListModel::Clear()
{
    beginResetModel();
    m_entries.clear();
    m_entries.shrink_to_fit();
    endResetModel();
}

int THistoryListModel::Add(THistoryData entry)
{
    // The first entry that is not newer than the new one: the new one goes before it.
    const auto place = std::find_if(m_entries.begin(), m_entries.end(), [&](const THistoryData& other) {
        return !Newer(other.ExecuteTime, entry.ExecuteTime);
    });
    const int row = int(place - m_entries.begin());
    beginInsertRows(QModelIndex(), row, row);
    m_entries.insert(place, std::move(entry));
    endInsertRows();
    return row;
}

void THistoryListModel::RemoveRow(int row)
{
    if (row < 0 || row >= Count())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_entries.erase(m_entries.begin() + row);
    endRemoveRows();
}

int THistoryListModel::RowOfTicket(quint64 ticket) const
{
    // Entries being stored are the runs of the last moments: near the top.
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [ticket](const THistoryData& entry) { return entry.WriteTicket == ticket; });
    return found == m_entries.end() ? -1 : int(found - m_entries.begin());
}

void THistoryListModel::SetStored(int row, int historyID)
{
    THistoryData& entry = m_entries[size_t(row)];
    entry.HistoryID = historyID;
    entry.WriteTicket = 0;
}

QString THistoryListModel::CellText(const QString& sql)
{
    QString text = sql.left(kCellLength);
    for (QChar& c : text)
        if (c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    return text;
}

QString THistoryListModel::HintText(const QString& sql)
{
    return sql.left(kHintLength);
}

QString THistoryListModel::CellTextOfUtf8(QByteArrayView sqlUtf8)
{
    return CellText(Utf8Start(sqlUtf8, kCellLength));
}

QString THistoryListModel::HintTextOfUtf8(QByteArrayView sqlUtf8)
{
    return Utf8Start(sqlUtf8, kHintLength);
}

QString THistoryListModel::TimeText(const QDateTime& time)
{
    return time.isValid() ? time.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) : QString();
}

int THistoryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Count();
}

int THistoryListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant THistoryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return QVariant();
    const THistoryData& entry = Entry(index.row());
    if (role == Qt::DisplayRole)
        return index.column() == 0 ? CellTextOfUtf8(entry.SQLUtf8) : TimeText(entry.ExecuteTime);
    if (role == Qt::ToolTipRole && ShowHints)
        return HintTextOfUtf8(entry.SQLUtf8);
    return QVariant();
}

Qt::ItemFlags THistoryListModel::flags(const QModelIndex& index) const
{
    // A flat list: the view need not look for expanded entries when it lays the rows out.
    return QAbstractTableModel::flags(index) | Qt::ItemNeverHasChildren;
}

QVariant THistoryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return section == 0 ? QStringLiteral("SQL") : QStringLiteral("実行時刻");
}
