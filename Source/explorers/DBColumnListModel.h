#pragma once
#include <QAbstractTableModel>
#include <QString>
#include <vector>

// One row of the database explorer's column list: a column of a table or view, or a parameter
// of a procedure. Length, precision and scale are -1 when the catalog gives no value.
struct TColumnData {
    QString Name;
    QString DataType;
    int Length = -1;
    int Precision = -1;
    int Scale = -1;
    bool Nullable = false;
};

// The column list: row 0 is the all-items row "(すべての項目)", rows 1 to n the columns in
// catalog order, each with a check box. Checking the all-items row gives every row its state.
class TDBColumnListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDBColumnListModel(QObject* parent = nullptr);

    // Replaces every row: the all-items row, then the columns, all unchecked.
    void Reset(std::vector<TColumnData>&& columns);
    void Clear();

    static const QString& AllItemsName();
    static TColumnData AllItemsRow();

    const TColumnData& Column(int row) const { return m_rows[size_t(row)]; }
    bool IsChecked(int row) const { return m_checked[size_t(row)]; }
    // Checks or unchecks rows; the all-items row among them is left as it is.
    void SetChecked(const QList<int>& rows, bool checked);
    // The checked column rows in list order (the all-items row never).
    QList<int> CheckedRows() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void ChangedChecks(int first, int last);

    std::vector<TColumnData> m_rows;
    std::vector<bool> m_checked;
};
