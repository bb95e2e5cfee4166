#include "explorers/HistoryListModel.h"

#include <algorithm>

namespace {

constexpr int kCellLength = 256;
constexpr int kHintLength = 512;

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
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const THistoryData& a, const THistoryData& b) { return Newer(a.ExecuteTime, b.ExecuteTime); });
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
        return index.column() == 0 ? CellText(entry.SQL) : TimeText(entry.ExecuteTime);
    if (role == Qt::ToolTipRole && ShowHints)
        return HintText(entry.SQL);
    return QVariant();
}

QVariant THistoryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return section == 0 ? QStringLiteral("SQL") : QStringLiteral("実行時刻");
}
