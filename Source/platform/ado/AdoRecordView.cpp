/*
 * Presents a dataset's fetched rows as records a grid browses and edits, without copying them: a
 * record maps to a source, either the dataset row of the same number or, once an index exists, the
 * entry m_index holds, where negative sources name rows inserted through the view. Cells are read
 * through CellSource, which picks the edit buffer, the store m_posted of rows read back after a
 * post, or the dataset itself. Changes go through the lazily resolved row writer: Edit or InsertAt
 * fills the buffer, Post writes it and KeepPosted records the result, and Delete removes the row
 * from the table and the index. SetDataSet resets all of this, and signals from the dataset and
 * its connection keep the rows in step with fetching and with transactions.
 */
#include "platform/ado/AdoRecordView.h"

#include "Common/RegionalDateTime.h"
#include "Common/VgError.h"
#include "platform/ado/AdoCellValue.h"
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoError.h"

#include <QDateTime>
#include <QSignalBlocker>
#include <limits>

namespace {

// Rows a server cursor reads per step when the view asks for more.
constexpr qint64 kFetchStep = 256;

// The AsString form of a value that was written through the view.
QString TextOfValue(const QVariant& value, TAdoFieldType type)
{
    // A null value gives an empty string whatever the field type.
    if (value.isNull())
        return QString();
    // Dispatches on the value's own type; the field type only refines the QDateTime and LongLong
    // cases.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        return AdoCellValue::FloatText(value.toDouble());
    case QMetaType::QByteArray:
        // Bytes are read as Latin-1, one character per byte, so no byte sequence fails to convert.
        return QString::fromLatin1(value.toByteArray());
    case QMetaType::QDate:
        return RegionalDateText(value.toDate());
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        // A date-time typed into a Time or Date field shows only its time or date part.
        if (type == TAdoFieldType::Time)
            return dateTime.time().toString(QStringLiteral("HH:mm:ss"));
        if (type == TAdoFieldType::Date)
            return RegionalDateText(dateTime.date());
        return RegionalDateTimeText(dateTime);
    }
    default:
        // A Boolean field given an integer: any nonzero value is True, e.g. 2 gives True.
        if (type == TAdoFieldType::Boolean && value.typeId() == QMetaType::LongLong)
            return value.toLongLong() ? QStringLiteral("True") : QStringLiteral("False");
        return value.toString();
    }
}

} // namespace

TAdoRecordView::TAdoRecordView(QObject* parent) : QObject(parent) {}

TAdoRecordView::~TAdoRecordView() = default;

bool TAdoRecordView::Active() const
{
    return m_dataSet && m_dataSet->Active();
}

void TAdoRecordView::SetDataSet(TAdoDataSet* dataSet)
{
    // Drops every link from the old dataset to this view, so its signals no longer reach
    // Synchronise or the reset lambdas.
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    // Everything kept about edits is in the old dataset's source numbers, so all of it goes; the
    // target flag and writer too, so TargetWriter resolves anew.
    m_changedRows.clear();
    m_insertedRows.clear();
    m_posted.reset();
    m_deletedSources.clear();
    m_state = TAdoDataSetState::Inactive;
    m_original.clear();
    m_originalKey.clear();
    m_buffer.clear();
    m_changedFields.clear();
    m_targetResolved = false;
    m_writer.reset();
    m_resolvedInstants.clear();
    if (m_dataSet) {
        // Fetching only appends rows; Synchronise scans the new ones into the view.
        connect(m_dataSet, &TAdoDataSet::FetchProgress, this, [this] { Synchronise(); });
        connect(m_dataSet, &TAdoDataSet::FetchComplete, this, [this] { Synchronise(); });
        connect(m_dataSet, &TAdoDataSet::Resynced, this, [this] { Synchronise(); });
        // Reopened with a statement of its own: nothing of the old rows or target holds.
        connect(m_dataSet, &TAdoDataSet::AfterOpen, this, [this] { SetDataSet(m_dataSet); });
        // Closing or destroying the dataset detaches the view, which then reports Inactive.
        connect(m_dataSet, &TAdoDataSet::AfterClose, this, [this] { SetDataSet(nullptr); });
        connect(m_dataSet, &QObject::destroyed, this, [this] { SetDataSet(nullptr); });
    }
    // Links to the transaction signals of the new dataset's connection, or only drops the old
    // links when there is none.
    FollowTransactions();
    try {
        // The filter text outlives a change of dataset and is compiled against the new fields;
        // with no active dataset, against no fields.
        m_filter = TAdoFilter::Compile(m_filtered ? m_filterText : QString(),
                                       Active() ? m_dataSet->FieldDefs() : std::vector<TAdoFieldDef>{});
    } catch (const EVgError&) {
        m_filter = TAdoFilter(); // a filter of another result's fields does not apply here
    }
    // Rebuilds the records, sending RowsReset and CurrentChanged before StateChanged.
    ResetRows();
    emit StateChanged();
}

void TAdoRecordView::FollowTransactions()
{
    // Every link made by an earlier call is undone first, so a previous connection's signals no
    // longer reach this view.
    for (const QMetaObject::Connection& link : std::as_const(m_transactionLinks))
        disconnect(link);
    m_transactionLinks.clear();
    m_beforeTransaction.reset();
    TAdoConnection* connection = m_dataSet ? m_dataSet->Connection() : nullptr;
    if (!connection)
        return;
    // Attached inside a transaction: nothing was changed through the view before it.
    if (connection->InTransaction())
        m_beforeTransaction.emplace();
    // At each begin the changes made so far are copied aside; a rollback puts exactly these back.
    m_transactionLinks << connect(connection, &TAdoConnection::TransactionBegun, this, [this] {
        m_beforeTransaction = TChangesBeforeTransaction{m_changedRows, m_insertedRows, m_deletedSources};
    });
    // A commit keeps what changed since; only the snapshot is dropped.
    m_transactionLinks << connect(connection, &TAdoConnection::TransactionCommitted, this,
                                  [this] { m_beforeTransaction.reset(); });
    m_transactionLinks << connect(connection, &TAdoConnection::TransactionRolledBack, this,
                                  [this] { PutBackRowsOfTheTransaction(); });
}

void TAdoRecordView::PutBackRowsOfTheTransaction()
{
    // Without a snapshot there is nothing to restore and the rollback is ignored.
    if (!m_beforeTransaction)
        return;
    // The snapshot is taken out and cleared, so a second rollback without a new begin does
    // nothing.
    TChangesBeforeTransaction before = std::move(*m_beforeTransaction);
    m_beforeTransaction.reset();
    m_changedRows = std::move(before.ChangedRows);
    m_insertedRows = std::move(before.InsertedRows);
    m_deletedSources = std::move(before.DeletedSources);
    // Instants were asked by keys the rollback may have undone, so all are asked again.
    m_resolvedInstants.clear();
    // The rows show what the table holds again; an edit not posted yet is dropped with the rest.
    const qint64 current = m_current;
    // ResetRows moves to record 0 and returns to Browse without posting; the old position is then
    // restored within the rows left, e.g. current 7 with 5 records gives 4.
    ResetRows();
    if (current >= 0 && RowCount() > 0)
        SetCurrentRow(qMin(current, RowCount() - 1));
}

void TAdoRecordView::SetFilter(const QString& text, bool filtered)
{
    // Compiled before anything changes, so a bad filter leaves everything as it was.
    TAdoFilter compiled;
    // An inactive or unfiltered view keeps an empty filter; only Compile can throw, before any
    // state is touched.
    if (filtered && Active())
        compiled = TAdoFilter::Compile(text, m_dataSet->FieldDefs());
    // A pending edit is posted (or cancelled when nothing was typed) before its rows are rebuilt;
    // a failing post throws here and the filter stays as it was.
    CheckBrowseMode();
    m_filterText = text;
    m_filtered = filtered;
    m_filter = compiled;
    ResetRows();
}

void TAdoRecordView::ResetRows()
{
    m_scanned = 0;
    m_identityCount = 0;
    // No index is needed while every dataset row shows in order; a filter, a deletion or an
    // inserted row breaks the match of records to row numbers.
    if (m_filter.IsEmpty() && m_deletedSources.empty() && m_insertedRows.empty())
        m_index.reset();
    else
        m_index.emplace();
    if (Active()) {
        // The rows are announced once, by RowsReset, not as appended rows.
        const QSignalBlocker quiet(this);
        ScanNewRows();
        // Inserted rows that pass go after every dataset row, as -1, -2 and so on in insertion
        // order, so their place in the grid is not kept across a reset.
        for (qint64 k = 0; k < qint64(m_insertedRows.size()); ++k)
            if (Accepts(-1 - k))
                m_index->push_back(-1 - k);
    }
    m_current = RowCount() > 0 ? 0 : -1;
    // A view that was never active stays Inactive; otherwise the state follows the dataset, and an
    // Edit or Insert drops back to Browse.
    if (m_state != TAdoDataSetState::Inactive || Active())
        m_state = Active() ? TAdoDataSetState::Browse : TAdoDataSetState::Inactive;
    emit RowsReset();
    emit CurrentChanged(m_current);
}

void TAdoRecordView::BuildIndex()
{
    // An existing index already holds the records; only the identity mapping needs writing out.
    if (Indexed())
        return;
    // Record i shows source i, for the m_identityCount records shown.
    std::vector<qint64> index(static_cast<size_t>(m_identityCount));
    for (qint64 i = 0; i < m_identityCount; ++i)
        index[size_t(i)] = i;
    m_index = std::move(index);
}

qint64 TAdoRecordView::RowCount() const
{
    return Indexed() ? qint64(m_index->size()) : m_identityCount;
}

qint64 TAdoRecordView::SourceOf(qint64 row) const
{
    // Without an index, record and source numbers are the same.
    return Indexed() ? (*m_index)[size_t(row)] : row;
}

bool TAdoRecordView::Accepts(qint64 source) const
{
    // A deleted source never shows, whatever the filter.
    if (m_deletedSources.count(source))
        return false;
    // The filter reads values as the view holds them, so a posted row is judged by its posted
    // values.
    return m_filter.Matches([&](int column) { return SourceValue(source, column); });
}

void TAdoRecordView::ScanNewRows()
{
    if (!Active())
        return;
    const qint64 fetched = m_dataSet->FetchedRowCount();
    // A dataset that fetched nothing beyond m_scanned gives no new records and no signal.
    if (fetched <= m_scanned)
        return;
    // first is where new records start, so RowsAppended covers exactly those added.
    const qint64 first = RowCount();
    if (!Indexed()) {
        // Unindexed, every fetched row is a record, so the count moves to the fetched count.
        m_identityCount = fetched;
    } else {
        for (qint64 source = m_scanned; source < fetched; ++source)
            if (Accepts(source))
                m_index->push_back(source);
    }
    m_scanned = fetched;
    const qint64 last = RowCount() - 1;
    // A filter may reject every new row, leaving last below first and no signal.
    if (last >= first)
        emit RowsAppended(first, last);
    // The first record to arrive becomes current when there was none.
    if (m_current < 0 && RowCount() > 0) {
        m_current = 0;
        emit CurrentChanged(m_current);
    }
}

void TAdoRecordView::Synchronise()
{
    ScanNewRows();
}

bool TAdoRecordView::CanFetchMore() const
{
    return Active() && !m_dataSet->FetchedAll() && !m_dataSet->IsFetching();
}

void TAdoRecordView::FetchMore()
{
    if (!CanFetchMore())
        return;
    // EnsureFetched is given the last row number to reach: with 300 rows fetched, 300 + 256 - 1 =
    // 555 asks for 256 more.
    m_dataSet->EnsureFetched(m_dataSet->FetchedRowCount() + kFetchStep - 1);
    ScanNewRows();
}

bool TAdoRecordView::EnsureRow(qint64 row)
{
    // Loops because a filter can reject fetched rows: each step asks for kFetchStep rows or the
    // shortfall, whichever is larger.
    while (Active() && RowCount() <= row) {
        const qint64 before = m_dataSet->FetchedRowCount();
        // E.g. 100 records, row 999 wanted, 500 rows fetched: max(256, 900) gives rows up to 500 +
        // 900 - 1 = 1399.
        m_dataSet->EnsureFetched(before + qMax(kFetchStep, row - RowCount() + 1) - 1);
        ScanNewRows();
        // A step that fetched nothing ends the loop, so a cursor at its end cannot loop forever.
        if (m_dataSet->FetchedRowCount() == before)
            break;
    }
    // A negative row is never a record.
    return row >= 0 && row < RowCount();
}

qint64 TAdoRecordView::RecordCount() const
{
    if (!Active())
        return -1;
    // A server cursor's count is known only once it has fetched everything.
    if (m_dataSet->CursorLocation() == TAdoCursorLocation::Server && !m_dataSet->FetchedAll())
        return -1;
    return RowCount();
}

int TAdoRecordView::FieldCount() const
{
    return Active() ? m_dataSet->FieldCount() : 0;
}

const TAdoFieldDef& TAdoRecordView::FieldDef(int column) const
{
    // No bound check: the view must be active and the column within FieldCount.
    return m_dataSet->FieldDefs()[size_t(column)];
}

bool TAdoRecordView::Editing(qint64 row) const
{
    return (m_state == TAdoDataSetState::Edit || m_state == TAdoDataSetState::Insert) && row == m_current;
}

const TAdoRecordView::TPostedRow* TAdoRecordView::PostedOf(qint64 source) const
{
    // Negative sources index m_insertedRows: -1 is its first row, -2 the second.
    if (source < 0)
        return &m_insertedRows[size_t(-1 - source)];
    const auto changed = m_changedRows.find(source);
    return changed == m_changedRows.end() ? nullptr : &changed->second;
}

TAdoRecordView::TCellSource TAdoRecordView::CellSource(qint64 row, int column) const
{
    // The record being edited shows the buffer, which no store holds.
    if (Editing(row))
        return {TCellFrom::Typed, -1};
    const qint64 source = SourceOf(row);
    const TPostedRow* posted = PostedOf(source);
    // A row read back after a post shows what the database stored, in every column.
    if (posted && posted->PostedRow >= 0)
        return {TCellFrom::Posted, posted->PostedRow};
    // A dataset row shows the driver's cell unless a post wrote that field without reading it
    // back; an inserted row not read back has no stored cell.
    if (source >= 0 && (!posted || !posted->WrittenFields.contains(column)))
        return {TCellFrom::DataSet, source};
    return {TCellFrom::Typed, -1};
}

template <typename FromDataSet, typename FromPosted>
auto TAdoRecordView::StoredCell(qint64 row, int column, FromDataSet fromDataSet, FromPosted fromPosted) const
    -> std::optional<decltype(fromDataSet(qint64()))>
{
    const TCellSource cell = CellSource(row, column);
    switch (cell.From) {
    case TCellFrom::DataSet:
        return fromDataSet(cell.Row);
    case TCellFrom::Posted:
        return fromPosted(cell.Row);
    case TCellFrom::Typed:
        break;
    }
    // Typed cells give nothing, and each caller falls back to Value.
    return std::nullopt;
}

QVariant TAdoRecordView::SourceValue(qint64 source, int column) const
{
    // A posted row's Values stand for the whole row; value() gives a null QVariant past its end.
    if (const TPostedRow* posted = PostedOf(source))
        return posted->Values.value(column);
    if (m_dataSet->IsNullAt(source, column))
        return QVariant();
    return m_dataSet->ValueAt(source, column);
}

QVariantList TAdoRecordView::SourceValues(qint64 source) const
{
    QVariantList values;
    for (int column = 0; column < FieldCount(); ++column)
        values << SourceValue(source, column);
    return values;
}

TAdoRowKey TAdoRecordView::SourceKey(qint64 source) const
{
    // A posted row is located by the key the post returned, which the table now holds instead of
    // the one the dataset read.
    if (const TPostedRow* posted = PostedOf(source))
        return posted->Key;
    TAdoRowKey key;
    // Needs the writer TargetWriter made; callers reach here after RequireModify or a non-null
    // TargetWriter.
    for (int field : Writer().Target().KeyFields)
        key.push_back(m_dataSet->ExactValueAt(source, field));
    return key;
}

bool TAdoRecordView::IsNull(qint64 row, int column) const
{
    if (const auto stored = StoredCell(
            row, column, [&](qint64 at) { return m_dataSet->IsNullAt(at, column); },
            [&](qint64 at) { return m_posted->Kind(at, column) == TAdoCellKind::Null; }))
        return *stored;
    return Value(row, column).isNull();
}

bool TAdoRecordView::IsUnreadable(qint64 row, int column) const
{
    if (const auto stored = StoredCell(
            row, column, [&](qint64 at) { return m_dataSet->IsUnreadableAt(at, column); },
            [&](qint64 at) { return m_posted->IsUnreadable(at, column); }))
        return *stored;
    return false;
}

QVariant TAdoRecordView::Value(qint64 row, int column) const
{
    // The buffer for the edited record; every other record reads its source's value.
    return Editing(row) ? m_buffer.value(column) : SourceValue(SourceOf(row), column);
}

TExactValue TAdoRecordView::ExactValue(qint64 row, int column) const
{
    TExactValue exact = ExactValueAsRead(row, column);
    // Only a stored cell is asked of the server by its key; a typed value stays as typed.
    if (AdoIsInstantWithoutOffset(FieldDef(column), exact) && CellSource(row, column).From != TCellFrom::Typed)
        return ResolvedInstant(SourceOf(row), column, exact);
    return exact;
}

TExactValue TAdoRecordView::ExactValueAsRead(qint64 row, int column) const
{
    // A cell the driver gave is exact as it gave it (a timestamp's microseconds, an instant's
    // offset), which the value shown is not.
    if (const auto stored = StoredCell(
            row, column, [&](qint64 at) { return m_dataSet->ExactValueAt(at, column); },
            [&](qint64 at) { return AdoCellValue::Exact(*m_posted, at, column, FieldDef(column).DataType); }))
        return *stored;
    return TExactValue::FromVariant(Value(row, column));
}

// Such values are rare (one hour a year, in zones with summer time): one query each is cheap,
// and never asked again.
TExactValue TAdoRecordView::ResolvedInstant(qint64 source, int column, const TExactValue& wallClock) const
{
    // A cached answer, a failed one included, is reused; a failure gives the wall clock.
    const auto known = m_resolvedInstants.find({source, column});
    if (known != m_resolvedInstants.end())
        return known->second.value_or(wallClock);
    std::optional<TExactValue> instant;
    // A result without a keyed target is not asked, and that answer is cached too.
    if (const TAdoRowWriter* writer = TargetWriter()) {
        try {
            instant = writer->ResolveInstant(column, SourceKey(source), wallClock);
        } catch (const EVgError&) {
            // A failing read leaves the value without its offset, which exports count and report.
        }
    }
    // Keyed by (source, column) in order, so KeepPosted can drop a source's entries as one range.
    m_resolvedInstants.emplace(std::make_pair(source, column), instant);
    return instant.value_or(wallClock);
}

QString TAdoRecordView::Text(qint64 row, int column) const
{
    if (const auto stored = StoredCell(
            row, column, [&](qint64 at) { return m_dataSet->TextAt(at, column); },
            [&](qint64 at) { return AdoCellValue::Text(*m_posted, at, column, FieldDef(column).DataType); }))
        return *stored;
    return TextOfValue(Value(row, column), FieldDef(column).DataType);
}

QByteArray TAdoRecordView::Bytes(qint64 row, int column) const
{
    if (const auto stored = StoredCell(
            row, column, [&](qint64 at) { return m_dataSet->BytesAt(at, column); },
            [&](qint64 at) { return AdoCellValue::Bytes(*m_posted, at, column, FieldDef(column).DataType); }))
        return *stored;
    const QVariant value = Value(row, column);
    // Bytes typed as bytes pass unchanged; anything else is its text in UTF-8.
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return TextOfValue(value, FieldDef(column).DataType).toUtf8();
}

TSharedBytes TAdoRecordView::SharedBytes(qint64 row, int column) const
{
    if (const auto stored = StoredCell(
            row, column, [&](qint64 at) { return m_dataSet->SharedBytesAt(at, column); },
            [&](qint64 at) { return AdoCellValue::SharedBytes(m_posted, at, column, FieldDef(column).DataType); }))
        return *stored;
    // A typed value is copied into a new shared buffer.
    return TSharedBytes::Of(Bytes(row, column));
}

void TAdoRecordView::SetCurrentQuiet(qint64 row)
{
    // Moves without posting an edit or signalling.
    m_current = row;
}

void TAdoRecordView::SetCurrentRow(qint64 row)
{
    // The same row does nothing, so an edit is not posted; -1 is allowed and clears the current
    // record.
    if (row == m_current || row < -1 || row >= RowCount())
        return;
    // Leaving an edited record posts it first; a failing post throws and the record stays current.
    CheckBrowseMode();
    m_current = row;
    emit CurrentChanged(m_current);
}

void TAdoRecordView::First()
{
    if (RowCount() > 0)
        SetCurrentRow(0);
}

void TAdoRecordView::Prior()
{
    if (m_current > 0)
        SetCurrentRow(m_current - 1);
}

void TAdoRecordView::Next()
{
    // Fetches the following record when needed; at the end of the rows nothing moves.
    if (EnsureRow(m_current + 1))
        SetCurrentRow(m_current + 1);
}

void TAdoRecordView::Last()
{
    if (!Active())
        return;
    m_dataSet->Last(); // fetches to the end; the dataset's own cursor is not the view's
    // Scans what the dataset fetched, so the last record is the last row that passes.
    ScanNewRows();
    if (RowCount() > 0)
        SetCurrentRow(RowCount() - 1);
}

TAdoDataSetState TAdoRecordView::State() const
{
    // Without an active dataset the view reports Inactive whatever m_state holds.
    return Active() ? m_state : TAdoDataSetState::Inactive;
}

void TAdoRecordView::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    emit StateChanged();
}

const TAdoRowWriter& TAdoRecordView::Writer() const
{
    return *m_writer;
}

bool TAdoRecordView::CanModify() const
{
    // A read-only view answers without resolving the target.
    return !m_readOnly && TargetWriter() != nullptr;
}

const TAdoRowWriter* TAdoRecordView::TargetWriter() const
{
    if (!Active() || !m_dataSet->Connection())
        return nullptr;
    // Resolved at most once per attached dataset; a failure or a result without a target stays
    // nullptr until SetDataSet clears the flag.
    if (!m_targetResolved) {
        m_targetResolved = true;
        try {
            const auto target = AdoResolveUpdateTarget(*m_dataSet->Connection(), m_dataSet->CommandText(),
                                                       m_dataSet->FieldDefs());
            if (target)
                m_writer = std::make_unique<TAdoRowWriter>(*m_dataSet->Connection(), *target, m_dataSet->FieldDefs());
        } catch (const EVgError&) {
            // A catalog that cannot be read leaves the result read-only.
        }
    }
    return m_writer.get();
}

void TAdoRecordView::RequireModify() const
{
    // Every change checks here, so a read-only view or an unmappable result throws EVgError before
    // any state changes.
    if (!CanModify())
        throw EVgError(QStringLiteral("この結果は更新できません。"));
}

void TAdoRecordView::Edit()
{
    // Already editing or inserting: the buffer is kept as it is.
    if (m_state == TAdoDataSetState::Edit || m_state == TAdoDataSetState::Insert)
        return;
    RequireModify();
    if (m_current < 0)
        throw EVgError(QStringLiteral("現在のレコードがありません。"));
    // A row its key cannot locate exactly is refused before anything is typed into it.
    TAdoRowKey key = SourceKey(SourceOf(m_current));
    // Throws for a key that cannot locate the row, before the state changes.
    Writer().RequireExactKey(key);
    m_originalKey = std::move(key);
    // The buffer starts from the source's values, the posted ones for a row posted before.
    m_original = SourceValues(SourceOf(m_current));
    m_buffer = m_original;
    m_changedFields.clear();
    m_state = TAdoDataSetState::Edit;
    emit StateChanged();
}

void TAdoRecordView::Insert()
{
    InsertAt(false);
}

void TAdoRecordView::Append()
{
    InsertAt(true);
}

void TAdoRecordView::InsertAt(bool atEnd)
{
    RequireModify();
    CheckBrowseMode();
    // An inserted record is no dataset row, so an index is needed.
    BuildIndex();
    // Insert goes at the current record, pushing it down; Append, or no current record, goes after
    // the last. E.g. 5 records, current 2: Insert at 2, Append at 5.
    const qint64 row = m_current >= 0 && !atEnd ? m_current : RowCount();
    QVariantList empty;
    for (int column = 0; column < FieldCount(); ++column)
        empty << QVariant();
    // The new row's source is -N for the N-th row in m_insertedRows, e.g. -1 for the first.
    m_insertedRows.emplace_back().Values = empty;
    m_index->insert(m_index->begin() + row, -qint64(m_insertedRows.size()));
    m_original = empty;
    m_originalKey.clear();
    m_buffer = empty;
    m_changedFields.clear();
    m_state = TAdoDataSetState::Insert;
    m_current = row;
    emit RowInserted(row);
    emit CurrentChanged(row);
    emit StateChanged();
}

void TAdoRecordView::SetFieldValue(int column, const QVariant& value)
{
    // An out-of-range column is ignored.
    if (column < 0 || column >= FieldCount())
        return;
    // Assigning in Browse starts an edit, which may throw for a row that cannot be edited.
    if (m_state == TAdoDataSetState::Browse)
        Edit();
    RequireModify();
    m_buffer[column] = value;
    // Each column is listed once, in the order first assigned; Post writes only these.
    if (!m_changedFields.contains(column))
        m_changedFields << column;
    emit RowChanged(m_current);
}

void TAdoRecordView::Post()
{
    if (m_state != TAdoDataSetState::Edit && m_state != TAdoDataSetState::Insert)
        return;
    RequireModify();
    // An edit that changed nothing writes nothing; a new row is written however empty.
    if (m_state == TAdoDataSetState::Insert || !m_changedFields.isEmpty()) {
        // Typed first: text that does not fit its field fails before anything is sent.
        QVariantList values = m_buffer;
        for (int column : m_changedFields)
            values[column] = m_writer->StoredValue(column, values[column], FormSample(column));
        // Taken before the write, so KeepPosted records the result on the row edited.
        const qint64 source = SourceOf(m_current);
        TAdoStoredRow stored = m_state == TAdoDataSetState::Insert
                                   ? m_writer->Insert(values, m_changedFields)
                                   : m_writer->Update(m_originalKey, values, m_changedFields);
        // Later edits of the row locate it by the key the server stored.
        m_originalKey = stored.Key;
        // If Insert or Update throws, nothing below runs and the record stays in its edit state
        // with its buffer.
        KeepPosted(source, std::move(stored), m_changedFields);
    }
    m_state = TAdoDataSetState::Browse;
    m_changedFields.clear();
    emit RowChanged(m_current);
    emit StateChanged();
}

void TAdoRecordView::KeepPosted(qint64 source, TAdoStoredRow stored, const QList<int>& writtenFields)
{
    // operator[] creates the entry on a dataset row's first post; an inserted row's entry already
    // exists.
    TPostedRow& posted = source >= 0 ? m_changedRows[source] : m_insertedRows[size_t(-1 - source)];
    posted.Values = std::move(stored.Values);
    posted.Key = std::move(stored.Key);
    // A row read back replaces an earlier one: all its cells come from m_posted, so no written
    // fields remain.
    if (stored.Cells) {
        // Copied into one store for every posted row: a store of its own per row would take
        // blocks of a thousand rows each.
        if (!m_posted)
            m_posted = std::make_shared<TAdoRowStore>(FieldCount());
        m_posted->AppendRow(*stored.Cells, 0);
        m_posted->Publish();
        // The row just appended is the store's last.
        posted.PostedRow = m_posted->RowCount() - 1;
        posted.WrittenFields.clear();
    } else {
        // Not read back: every field that a read-back row showed now holds what was typed or
        // shown, as do the fields written.
        if (posted.PostedRow >= 0)
            for (int column = 0; column < FieldCount(); ++column)
                posted.WrittenFields << column;
        posted.PostedRow = -1;
        for (int field : writtenFields)
            if (!posted.WrittenFields.contains(field))
                posted.WrittenFields << field;
    }
    // Its instants are those of the row now: asked again when needed.
    m_resolvedInstants.erase(m_resolvedInstants.lower_bound({source, std::numeric_limits<int>::min()}),
                             m_resolvedInstants.lower_bound({source + 1, std::numeric_limits<int>::min()}));
}

// A value of the column as it is stored, whose form a new value follows: the edited row's own,
// else the first one among the rows read so far.
QVariant TAdoRecordView::FormSample(int column) const
{
    // In an edit, the row's own original value is the sample when it is not NULL.
    if (m_state == TAdoDataSetState::Edit && !m_original.value(column).isNull())
        return m_original.value(column);
    // At most the first 1000 fetched rows are searched, so a column of NULLs costs bounded time.
    const qint64 rows = qMin<qint64>(m_dataSet->FetchedRowCount(), 1000);
    for (qint64 source = 0; source < rows; ++source) {
        if (m_deletedSources.count(source))
            continue;
        const QVariant value = SourceValue(source, column);
        if (!value.isNull())
            return value;
    }
    // No sample found: a null QVariant.
    return QVariant();
}

void TAdoRecordView::Cancel()
{
    // The row being inserted is the last entry of m_insertedRows, at the current record, as
    // InsertAt appended it.
    if (m_state == TAdoDataSetState::Insert) {
        const qint64 row = m_current;
        m_index->erase(m_index->begin() + row);
        m_insertedRows.pop_back();
        m_state = TAdoDataSetState::Browse;
        emit RowRemoved(row);
        // Current falls to the row that took its place, or the one before when it was last; -1
        // when none remain.
        m_current = qMin(row, RowCount() - 1);
        emit CurrentChanged(m_current);
    } else if (m_state == TAdoDataSetState::Edit) {
        // Editing is false in Browse, so Value shows the source again and the buffer is ignored.
        m_state = TAdoDataSetState::Browse;
        emit RowChanged(m_current);
    } else {
        return;
    }
    m_changedFields.clear();
    emit StateChanged();
}

void TAdoRecordView::CheckBrowseMode()
{
    if (m_state != TAdoDataSetState::Edit && m_state != TAdoDataSetState::Insert)
        return;
    // Nothing typed: an insert is dropped rather than written empty, unlike Post, which writes it.
    if (m_changedFields.isEmpty())
        Cancel();
    else
        Post();
}

void TAdoRecordView::Delete()
{
    RequireModify();
    // The row being inserted exists nowhere but here: deleting it is dropping the insert, and
    // must never go on to the stored row the cursor falls back to.
    if (m_state == TAdoDataSetState::Insert) {
        Cancel();
        return;
    }
    // A pending edit is dropped, not posted, before the row goes.
    if (m_state == TAdoDataSetState::Edit)
        Cancel();
    if (m_current < 0)
        throw EVgError(QStringLiteral("現在のレコードがありません。"));
    const qint64 row = m_current;
    const qint64 source = SourceOf(row);
    // The table row goes first; if the delete throws, the view is unchanged.
    m_writer->Delete(SourceKey(source));
    // An unindexed view turns its identity mapping into an index before erasing.
    BuildIndex();
    m_index->erase(m_index->begin() + row);
    // Remembered so later scans and resets keep the source out.
    m_deletedSources.insert(source);
    emit RowRemoved(row);
    m_current = qMin(row, RowCount() - 1);
    emit CurrentChanged(m_current);
}
