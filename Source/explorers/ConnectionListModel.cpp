/*
 * Presents the saved connections of a TAdoRecordView as a read-only two-column table. Nothing is
 * copied: row counts and cell texts are read from the view whenever a view asks for them, with
 * each field looked up by name. Every row signal of the view resets the whole model. Displayed
 * connection strings pass through MaskedConnectionString, while ConnectionName and
 * ConnectionString return the stored texts.
 */
#include "explorers/ConnectionListModel.h"

#include "core/MainDataSupport.h"
#include "platform/ado/AdoRecordView.h"

namespace {

// Pairs a header caption with the record field its column reads; the field name is matched
// case-insensitively against the view's fields.
struct TColumn {
    const char* Caption;
    const char* FieldName;
};

const TColumn kColumns[] = {
    {"接続名", "ConnectionName"},
    {"接続文字列", "ConnectionString"},
};

} // namespace

TConnectionListModel::TConnectionListModel(TAdoRecordView* view, QObject* parent)
    : QAbstractTableModel(parent), m_view(view)
{
    // The list is short: any change of the rows shows as a new list.
    auto reset = [this] {
        beginResetModel();
        endResetModel();
    };
    connect(view, &TAdoRecordView::RowsReset, this, reset);
    connect(view, &TAdoRecordView::RowsAppended, this, reset);
    connect(view, &TAdoRecordView::RowInserted, this, reset);
    connect(view, &TAdoRecordView::RowRemoved, this, reset);
    connect(view, &TAdoRecordView::RowChanged, this, reset);
}

QString TConnectionListModel::FieldText(int row, const QString& fieldName) const
{
    // m_view is a QPointer, so it reads as null once the view is destroyed; a closed view or a row
    // outside 0 to RowCount()-1 also gives an empty text.
    if (!m_view || !m_view->Active() || row < 0 || row >= m_view->RowCount())
        return QString();
    // Searches the view's fields linearly on each call, so a field stored as CONNECTIONNAME still
    // matches; a field that is not found gives an empty text.
    for (int column = 0; column < m_view->FieldCount(); ++column)
        if (m_view->FieldDef(column).Name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return m_view->Text(row, column);
    return QString();
}

QString TConnectionListModel::ConnectionName(int row) const
{
    return FieldText(row, QStringLiteral("ConnectionName"));
}

QString TConnectionListModel::ConnectionString(int row) const
{
    return FieldText(row, QStringLiteral("ConnectionString"));
}

int TConnectionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_view || !m_view->Active() ? 0 : int(m_view->RowCount());
}

int TConnectionListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(std::size(kColumns));
}

QVariant TConnectionListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QVariant();
    // Display and tooltip carry the same text, and the cell's column picks the field name from
    // kColumns.
    const QString text = FieldText(index.row(), QString::fromLatin1(kColumns[index.column()].FieldName));
    // A stored password is never shown.
    return index.column() == 1 ? MaskedConnectionString(text) : text;
}

QVariant TConnectionListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QVariant();
    // Captions are non-ASCII literals and are decoded as UTF-8 here, while field names are plain
    // Latin-1.
    return QString::fromUtf8(kColumns[section].Caption);
}
