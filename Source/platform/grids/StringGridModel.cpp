/*
 * Holds every cell text of a string grid as a list of rows, each a list of column texts, and shows
 * Qt views only the non-fixed block, shifting each model index by the fixed counts on the way in
 * and out. Size changes and cell writes go through this class, so each is bracketed by the
 * matching begin/end calls or changed signal. Cells in the fixed row or column are reported as
 * header changes instead of data changes.
 */
#include "platform/grids/StringGridModel.h"

#include <algorithm>

TStringGridModel::TStringGridModel(int fixedCols, int fixedRows, QObject* parent)
    : QAbstractTableModel(parent), m_fixedCols(fixedCols), m_fixedRows(fixedRows)
{
}

void TStringGridModel::SetColCount(int count)
{
    // At least one non-fixed column always remains. With fixedCols 1 and a fresh model (m_colCount
    // 0), SetColCount(5) gives oldVisible -1 and newVisible 4, so model columns 0 to 3 are
    // inserted.
    count = std::max(count, m_fixedCols + 1);
    if (count == m_colCount)
        return;
    const int oldVisible = m_colCount - m_fixedCols;
    const int newVisible = count - m_fixedCols;
    if (newVisible > oldVisible)
        beginInsertColumns({}, std::max(oldVisible, 0), newVisible - 1);
    else
        beginRemoveColumns({}, newVisible, oldVisible - 1);
    // The begin call must come before the rows are resized and the end call after, as Qt's model
    // protocol requires. Rows added later by SetRowCount take their width from this field.
    m_colCount = count;
    for (QStringList& row : m_cells) {
        while (row.size() < count)
            row.append(QString());
        while (row.size() > count)
            row.removeLast();
    }
    if (newVisible > oldVisible)
        endInsertColumns();
    else
        endRemoveColumns();
}

void TStringGridModel::SetRowCount(int count)
{
    // The same floor as for columns. With fixedRows 1, growing from 0 to 3 rows inserts model rows
    // 0 and 1; shrinking from 5 to 2 removes model rows 1 to 3.
    count = std::max(count, m_fixedRows + 1);
    const int oldCount = RowCount();
    if (count == oldCount)
        return;
    if (count > oldCount) {
        beginInsertRows({}, std::max(oldCount - m_fixedRows, 0), count - m_fixedRows - 1);
        while (m_cells.size() < count) {
            QStringList row;
            for (int c = 0; c < m_colCount; ++c)
                row.append(QString());
            m_cells.append(row);
        }
        endInsertRows();
    } else {
        beginRemoveRows({}, count - m_fixedRows, oldCount - m_fixedRows - 1);
        m_cells.resize(count);
        endRemoveRows();
    }
}

QString TStringGridModel::Cell(int col, int row) const
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= m_colCount)
        return {};
    return m_cells.at(row).at(col);
}

void TStringGridModel::SetCell(int col, int row, const QString& text)
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= m_colCount)
        return;
    // Writing an equal text emits no signal.
    if (m_cells.at(row).at(col) == text)
        return;
    m_cells[row][col] = text;
    NotifyCellChanged(col, row);
}

void TStringGridModel::MoveColumnCells(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= m_colCount || to >= m_colCount)
        return;
    for (QStringList& row : m_cells)
        row.move(from, to);
    // Every column between from and to changes position, so the whole non-fixed block and all
    // horizontal header sections are reported.
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void TStringGridModel::NotifyCellChanged(int col, int row)
{
    // The corner cell is fixed in both directions and has neither a header section nor a model
    // index, so nothing is emitted for it.
    if (row < m_fixedRows && col >= m_fixedCols)
        emit headerDataChanged(Qt::Horizontal, col - m_fixedCols, col - m_fixedCols);
    else if (col < m_fixedCols && row >= m_fixedRows)
        emit headerDataChanged(Qt::Vertical, row - m_fixedRows, row - m_fixedRows);
    else if (row >= m_fixedRows && col >= m_fixedCols) {
        const QModelIndex at = index(row - m_fixedRows, col - m_fixedCols);
        emit dataChanged(at, at);
    }
}

int TStringGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(RowCount() - m_fixedRows, 0);
}

int TStringGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(m_colCount - m_fixedCols, 0);
}

QVariant TStringGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return Cell(index.column() + m_fixedCols, index.row() + m_fixedRows);
}

bool TStringGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    SetCell(index.column() + m_fixedCols, index.row() + m_fixedRows, value.toString());
    return true;
}

Qt::ItemFlags TStringGridModel::flags(const QModelIndex& index) const
{
    // Without ItemIsEditable, the view's own edit triggers never open a delegate editor; setData
    // still works when it is called directly.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
