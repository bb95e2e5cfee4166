/*
 * Holds the database explorer's column list as a flat table. The rows live in m_rows, with a
 * parallel m_checked vector of the same length, and once Reset has run, row 0 is always the
 * synthetic all-items row. Reset and Clear replace everything inside a model reset. Check changes
 * come through setData from a view or SetChecked from code, and both report only the name column's
 * CheckStateRole through ChangedChecks. Number columns show -1 as an empty cell.
 */
#include "explorers/DBColumnListModel.h"

namespace {

enum TColumnListColumn { clName, clDataType, clLength, clPrecision, clScale, clNullable, clCount };

QString NumberText(int value)
{
    // -1 marks a value the catalog does not give and shows as an empty cell; 0 still shows as "0".
    return value < 0 ? QString() : QString::number(value);
}

} // namespace

TDBColumnListModel::TDBColumnListModel(QObject* parent) : QAbstractTableModel(parent) {}

const QString& TDBColumnListModel::AllItemsName()
{
    static const QString name = QStringLiteral("(すべての項目)");
    return name;
}

TColumnData TDBColumnListModel::AllItemsRow()
{
    TColumnData row;
    row.Name = AllItemsName();
    return row;
}

void TDBColumnListModel::Reset(std::vector<TColumnData>&& columns)
{
    beginResetModel();
    m_rows.clear();
    // One extra slot is reserved for the all-items row placed in front of the columns.
    m_rows.reserve(columns.size() + 1);
    m_rows.push_back(AllItemsRow());
    for (TColumnData& column : columns)
        m_rows.push_back(std::move(column));
    // Every row, the all-items row included, starts unchecked, and the vector is sized to match
    // m_rows so one row index addresses both.
    m_checked.assign(m_rows.size(), false);
    endResetModel();
}

void TDBColumnListModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    m_checked.clear();
    endResetModel();
}

void TDBColumnListModel::SetChecked(const QList<int>& rows, bool checked)
{
    for (int row : rows) {
        // Row 0 and indices past the end are skipped; each changed row sends its own dataChanged.
        if (row <= 0 || row >= rowCount())
            continue;
        m_checked[size_t(row)] = checked;
        ChangedChecks(row, row);
    }
}

QList<int> TDBColumnListModel::CheckedRows() const
{
    QList<int> rows;
    for (size_t row = 1; row < m_checked.size(); ++row)
        if (m_checked[row])
            rows << int(row);
    return rows;
}

void TDBColumnListModel::ChangedChecks(int first, int last)
{
    // Limits the change to the name column's check state, so views repaint only the check boxes.
    emit dataChanged(index(first, clName), index(last, clName), {Qt::CheckStateRole});
}

int TDBColumnListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TDBColumnListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : clCount;
}

QVariant TDBColumnListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const TColumnData& row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case clName:
            return row.Name;
        case clDataType:
            return row.DataType;
        case clLength:
            return NumberText(row.Length);
        case clPrecision:
            return NumberText(row.Precision);
        case clScale:
            return NumberText(row.Scale);
        default:
            // The nullable column falls through to here: "Y" for a nullable column, empty
            // otherwise.
            return row.Nullable ? QStringLiteral("Y") : QString();
        }
    case Qt::CheckStateRole:
        if (index.column() == clName)
            return m_checked[size_t(index.row())] ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::TextAlignmentRole:
        if (index.column() >= clLength && index.column() <= clScale)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (index.column() == clNullable)
            return int(Qt::AlignCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

bool TDBColumnListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != clName || role != Qt::CheckStateRole)
        return false;
    // Views pass the state as an int of Qt::CheckState; anything but Qt::Checked counts as
    // unchecked, so Qt::PartiallyChecked clears the box.
    const bool checked = value.toInt() == Qt::Checked;
    if (index.row() == 0) {
        // The all-items row carries its state to every row.
        m_checked.assign(m_checked.size(), checked);
        ChangedChecks(0, rowCount() - 1);
    } else {
        // Checking a single column leaves the all-items row's own box as it is.
        m_checked[size_t(index.row())] = checked;
        ChangedChecks(index.row(), index.row());
    }
    return true;
}

QVariant TDBColumnListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::DisplayRole) {
        static const QString captions[clCount] = {
            QStringLiteral("列名"), QStringLiteral("データ型"), QStringLiteral("長さ"),
            QStringLiteral("精度"), QStringLiteral("少数桁"),   QStringLiteral("NULL可")};
        return section >= 0 && section < clCount ? captions[section] : QVariant();
    }
    // Header alignment follows the cells: right for length, precision and scale, centred for the
    // nullable column.
    if (role == Qt::TextAlignmentRole && section >= clLength)
        return int(section == clNullable ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

Qt::ItemFlags TDBColumnListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the name column carries a check box; the other cells are plain text.
    if (index.column() == clName)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}
