#pragma once
// The cell texts of a string grid, fixed cells included, in the grid's own coordinates
// (column, row). The view shows the non-fixed cells through the model and the fixed row and
// column through its headers, so model index (r, c) is cell (c + fixedCols, r + fixedRows).
#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class TStringGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TStringGridModel(int fixedCols, int fixedRows, QObject* parent = nullptr);

    int ColCount() const { return m_colCount; }
    int RowCount() const { return int(m_cells.size()); }
    void SetColCount(int count);
    void SetRowCount(int count);
    int FixedCols() const { return m_fixedCols; }
    int FixedRows() const { return m_fixedRows; }

    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    // Moves one grid column's texts, all rows, to another position.
    void MoveColumnCells(int from, int to);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void NotifyCellChanged(int col, int row);

    int m_fixedCols;
    int m_fixedRows;
    int m_colCount = 0;
    QList<QStringList> m_cells; // [row][col]
};
