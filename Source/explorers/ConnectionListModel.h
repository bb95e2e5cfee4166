#pragma once
#include <QAbstractTableModel>
#include <QPointer>

class TAdoRecordView;

// The saved connections as the connect dialog's grid shows them: "接続名" and "接続文字列",
// one row per record of the view, read on demand. A string is shown with its password masked.
class TConnectionListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TConnectionListModel(TAdoRecordView* view, QObject* parent = nullptr);

    // The record's name and string as stored (empty for a row that does not exist).
    QString ConnectionName(int row) const;
    QString ConnectionString(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString FieldText(int row, const QString& fieldName) const;

    QPointer<TAdoRecordView> m_view;
};
