/*
 * Presents a record view as a flat Qt table: one row per record and one column per field, with
 * each cell's text, colour, check state and NULL flag read from the view when it is asked for. The
 * view's row signals become Qt's begin/end insert and remove calls, so m_rows is the row count
 * attached views see; a change in field count rebuilds the columns instead. m_visions and m_titles
 * are per-column vectors sized only by RebuildColumns, and a column's vision decides how it is
 * rendered, whether it is editable and whether it has a check state. setData moves the view's
 * current row to the edited row before writing.
 */
#include "platform/grid/ResultGridModel.h"

#include "Common/VgError.h"
#include "platform/ado/AdoRecordView.h"

TResultGridModel::TResultGridModel(TAdoRecordView* view, QObject* parent) : QAbstractTableModel(parent), m_view(view)
{
    // The view says what changed after it changed; the row count the model reports moves only
    // between the matching begin and end calls.
    connect(view, &TAdoRecordView::RowsReset, this, [this] {
        // A different field count means the columns changed, and only a full model reset can tell
        // attached views that.
        if (int(m_visions.size()) != m_view->FieldCount()) {
            RebuildColumns();
            return;
        }
        // Filtering keeps the columns (their renderers, widths, places): only the rows change.
        if (m_rows > 0) {
            // The count is dropped to zero and then raised in two announced steps, because Qt
            // views expect m_rows to change only between the matching begin and end calls.
            beginRemoveRows(QModelIndex(), 0, m_rows - 1);
            m_rows = 0;
            endRemoveRows();
        }
        const int rows = int(m_view->RowCount());
        if (rows > 0) {
            beginInsertRows(QModelIndex(), 0, rows - 1);
            m_rows = rows;
            endInsertRows();
        }
    });
    connect(view, &TAdoRecordView::RowsAppended, this, [this](qint64 first, qint64 last) {
        beginInsertRows(QModelIndex(), int(first), int(last));
        // The appended rows are taken to extend the end, so the new count is last + 1: rows 100 to
        // 149 appended give 150.
        m_rows = int(last + 1);
        endInsertRows();
    });
    connect(view, &TAdoRecordView::RowInserted, this, [this](qint64 row) {
        beginInsertRows(QModelIndex(), int(row), int(row));
        ++m_rows;
        endInsertRows();
    });
    connect(view, &TAdoRecordView::RowRemoved, this, [this](qint64 row) {
        beginRemoveRows(QModelIndex(), int(row), int(row));
        --m_rows;
        endRemoveRows();
    });
    connect(view, &TAdoRecordView::RowChanged, this, [this](qint64 row) {
        // A row outside the rows announced so far is skipped, since index() would give invalid
        // indexes for it.
        if (row >= 0 && row < m_rows)
            emit dataChanged(index(int(row), 0), index(int(row), columnCount() - 1));
    });
}

void TResultGridModel::RebuildColumns()
{
    beginResetModel();
    // A view that has gone (m_view is a QPointer) gives an empty table; every column starts as
    // Lite with no title, so earlier SetVision and SetTitle calls are lost.
    m_rows = m_view ? int(m_view->RowCount()) : 0;
    const int columns = m_view ? m_view->FieldCount() : 0;
    m_visions.assign(size_t(columns), TGridColumnVision::Lite);
    m_titles.assign(size_t(columns), QString());
    endResetModel();
}

void TResultGridModel::SetTitle(int column, const QString& title)
{
    if (column < 0 || column >= int(m_titles.size()))
        return;
    m_titles[size_t(column)] = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void TResultGridModel::SetVision(int column, TGridColumnVision vision)
{
    if (column < 0 || column >= int(m_visions.size()))
        return;
    m_visions[size_t(column)] = vision;
    if (m_rows > 0)
        emit dataChanged(index(0, column), index(m_rows - 1, column));
}

TGridColumnVision TResultGridModel::Vision(int column) const
{
    return column >= 0 && column < int(m_visions.size()) ? m_visions[size_t(column)] : TGridColumnVision::Lite;
}

void TResultGridModel::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

int TResultGridModel::rowCount(const QModelIndex& parent) const
{
    // Only the invisible root has children, which keeps the model a flat table.
    return parent.isValid() ? 0 : m_rows;
}

int TResultGridModel::columnCount(const QModelIndex& parent) const
{
    // The column count comes from m_visions, so it changes only through RebuildColumns, even if
    // the view's fields change in between.
    return parent.isValid() || !m_view ? 0 : int(m_visions.size());
}

void TResultGridModel::Cell(int row, int column, QString& text, QColor& color) const
{
    // Both outputs are reset first, so the hook always starts from the renderer's result: empty
    // text for a check box or blob, and an invalid colour.
    color = QColor();
    text.clear();
    try {
        // A binary value has no text to show, and it may be hundreds of megabytes: its bytes are
        // never read to paint a cell (the owner-draw hook names the kind instead).
        if (Vision(column) != TGridColumnVision::CheckBox
            && AdoFieldClassOf(m_view->FieldDef(column).DataType) != TAdoFieldClass::Blob)
            text = m_view->Text(row, column);
    } catch (const EVgError&) {
        // A value that cannot be read shows empty; the grid goes on drawing.
    }
    // The hook also runs after a failed read, and it may fill in the text that was left empty.
    if (m_drawCell)
        m_drawCell(row, column, text, color);
}

QString TResultGridModel::CellText(int row, int column) const
{
    QString text;
    QColor color;
    Cell(row, column, text, color);
    // Cell gives a check-box column no text, so copying reads the view's own text unless the value
    // is NULL or the hook set a text.
    if (Vision(column) == TGridColumnVision::CheckBox && text.isEmpty() && !m_view->IsNull(row, column))
        text = m_view->Text(row, column);
    return text;
}

QVariant TResultGridModel::data(const QModelIndex& index, int role) const
{
    // Rows are checked against the view as well, because the view can hold fewer rows than m_rows
    // before its signal arrives.
    if (!index.isValid() || !m_view || index.row() >= m_view->RowCount())
        return QVariant();
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ForegroundRole: {
        QString text;
        QColor color;
        Cell(row, column, text, color);
        if (role == Qt::DisplayRole)
            return text;
        // An invalid colour gives an empty variant, so the delegate falls back to its default text
        // colour.
        return color.isValid() ? QVariant(color) : QVariant();
    }
    case Qt::EditRole:
        // The editor gets an empty string for NULL and asks IsNullRole to tell a NULL apart from
        // an empty text.
        return m_view->IsNull(row, column) ? QString() : m_view->Text(row, column);
    case IsNullRole:
        return m_view->IsNull(row, column);
    case Qt::CheckStateRole:
        if (Vision(column) != TGridColumnVision::CheckBox || m_view->IsNull(row, column))
            return QVariant();
        // Any case of "True" reads as checked; every other non-NULL text is unchecked.
        return m_view->Text(row, column).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ? Qt::Checked
                                                                                                  : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return Vision(column) == TGridColumnVision::CheckBox ? QVariant(Qt::AlignCenter) : QVariant();
    default:
        return QVariant();
    }
}

QVariant TResultGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && m_view && section < m_view->FieldCount()) {
        if (section < int(m_titles.size()) && !m_titles[size_t(section)].isEmpty())
            return m_titles[size_t(section)];
        return m_view->FieldDef(section).Name;
    }
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return QVariant();
}

Qt::ItemFlags TResultGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Without a view that can modify its rows, or with the grid read-only, no cell is editable or
    // checkable, whatever its vision.
    if (!index.isValid() || m_readOnly || !m_view || !m_view->CanModify())
        return flags;
    switch (Vision(index.column())) {
    case TGridColumnVision::Lite:
        return flags | Qt::ItemIsEditable;
    case TGridColumnVision::CheckBox:
        return flags | Qt::ItemIsUserCheckable;
    case TGridColumnVision::OwnerDraw:
        // OwnerDraw columns keep the base flags and are never edited.
        break;
    }
    return flags;
}

bool TResultGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    // The view writes a field into its current row, so the edited row is made current first;
    // changing the current record is also what makes the view post the pending edits of the
    // previous row.
    if (index.row() != m_view->CurrentRow())
        m_view->SetCurrentRow(index.row());
    if (role == Qt::CheckStateRole) {
        // The check box writes its value and leaves the post to the row change.
        m_view->SetFieldValue(index.column(), value.toInt() == Qt::Checked ? QStringLiteral("True")
                                                                           : QStringLiteral("False"));
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    m_view->SetFieldValue(index.column(), value);
    return true;
}

bool TResultGridModel::canFetchMore(const QModelIndex& parent) const
{
    // Only the root fetches; when the view brings in more rows, its RowsAppended signal grows
    // m_rows.
    return !parent.isValid() && m_view && m_view->CanFetchMore();
}

void TResultGridModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid() && m_view)
        m_view->FetchMore();
}
