/*
 * Adapts two row sources to TExportRows. One is a result pane's record view, read by row index
 * with the index kept here; the other is an open dataset, stepped forward through its own current
 * record. Each value accessor forwards the column for the current row, so the accessors are
 * meaningful only after Next has returned true.
 */
#include "documents/ExportRows.h"

#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoRecordView.h"

TRecordViewRows::TRecordViewRows(TAdoRecordView& view) : m_view(view)
{
    m_view.CheckBrowseMode();
    while (m_view.CanFetchMore())
        m_view.FetchMore();
}

int TRecordViewRows::FieldCount() const
{
    return m_view.FieldCount();
}

const TAdoFieldDef& TRecordViewRows::FieldDef(int column) const
{
    return m_view.FieldDef(column);
}

bool TRecordViewRows::Next()
{
    // m_row starts at -1, so the first call asks for row 0. A row past the counted ones is
    // requested through EnsureRow, and the walk ends only when that fails. Example: with RowCount
    // 3 and m_row 2, EnsureRow(3) decides.
    if (m_row + 1 >= m_view.RowCount() && !m_view.EnsureRow(m_row + 1))
        return false;
    ++m_row;
    return true;
}

bool TRecordViewRows::IsNull(int column) const
{
    return m_view.IsNull(m_row, column);
}

bool TRecordViewRows::IsUnreadable(int column) const
{
    return m_view.IsUnreadable(m_row, column);
}

QString TRecordViewRows::Text(int column) const
{
    return m_view.Text(m_row, column);
}

QByteArray TRecordViewRows::Bytes(int column) const
{
    return m_view.Bytes(m_row, column);
}

QVariant TRecordViewRows::Value(int column) const
{
    return m_view.Value(m_row, column);
}

TExactValue TRecordViewRows::Exact(int column) const
{
    return m_view.ExactValue(m_row, column);
}

TExactValue TRecordViewRows::ExactAsRead(int column) const
{
    return m_view.ExactValueAsRead(m_row, column);
}

qint64 TRecordViewRows::KnownRowCount() const
{
    return m_view.RowCount();
}

TDataSetRows::TDataSetRows(TAdoDataSet& dataSet, qint64 knownRowCount)
    : m_dataSet(dataSet), m_knownRowCount(knownRowCount)
{
}

int TDataSetRows::FieldCount() const
{
    return m_dataSet.FieldCount();
}

const TAdoFieldDef& TDataSetRows::FieldDef(int column) const
{
    return m_dataSet.Fields(column)->Def();
}

bool TDataSetRows::Next()
{
    // The first call moves to the first row instead of stepping, so a dataset positioned elsewhere
    // still starts from the top; Eof right after First means an empty result.
    if (!m_started) {
        m_started = true;
        m_dataSet.First();
    } else {
        m_dataSet.Next();
    }
    return !m_dataSet.Eof();
}

bool TDataSetRows::IsNull(int column) const
{
    return m_dataSet.Fields(column)->IsNull();
}

bool TDataSetRows::IsUnreadable(int column) const
{
    return m_dataSet.Fields(column)->IsUnreadable();
}

QString TDataSetRows::Text(int column) const
{
    return m_dataSet.Fields(column)->AsString();
}

QByteArray TDataSetRows::Bytes(int column) const
{
    return m_dataSet.Fields(column)->AsBytes();
}

QVariant TDataSetRows::Value(int column) const
{
    return m_dataSet.Fields(column)->Value();
}

TExactValue TDataSetRows::Exact(int column) const
{
    return m_dataSet.Fields(column)->ExactValue();
}
