#include "platform/ado/AdoDataSet.h"

#include "platform/ado/AdoCellValue.h"
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoDataSetRun.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/AdoSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalBlocker>

namespace {

// Rows fetched per driver call when nobody watches progress (synchronous fetch).
constexpr int kQuietFetchStep = 4096;
// Fewest milliseconds between two progress reports of a background fetch.
constexpr int kProgressIntervalMs = 20;

[[noreturn]] void ThrowLayerError(const QString& message, const QString& state = QStringLiteral("HY000"))
{
    TAdoErrorInfo info;
    info.Source = QStringLiteral("Quillet");
    info.SqlState = state;
    info.Description = message;
    throw EAdoError(info);
}

} // namespace

TAdoDataSet::TAdoDataSet(QObject* parent) : QObject(parent) {}

TAdoDataSet::~TAdoDataSet()
{
    Close();
}

void TAdoDataSet::SetConnection(TAdoConnection* connection)
{
    if (connection == m_connection)
        return;
    Close();
    m_connection = connection;
}

bool TAdoDataSet::IsExecuting() const
{
    return m_run && m_run->Control.Executing.load();
}

bool TAdoDataSet::IsFetching() const
{
    return m_run && m_run->Control.Fetching.load();
}

void TAdoDataSet::Cancel()
{
    if (m_run && (m_run->Control.Executing || m_run->Control.Fetching))
        m_run->Control.Cancel();
}

void TAdoDataSet::Open()
{
    if (m_active)
        return;
    if (m_run)
        Close(); // a run still executing in the background
    if (!m_connection || !m_connection->Connected())
        ThrowLayerError(QStringLiteral("データベースに接続されていません。"), QStringLiteral("08003"));
    ClearState();
    // Known to the connection from now on, so that closing it stops this run too.
    m_connection->RegisterDataSet(this);
    m_readInTransaction = m_connection->InTransaction();
    const quint64 generation = ++m_generation;
    const bool client = m_cursorLocation == TAdoCursorLocation::Client;
    auto run = std::make_shared<TAdoOpenRun>(m_connection->Session(), client, m_maxRecords);
    run->StatementSource = m_statementSource;
    m_run = run;
    run->Control.Executing = true;
    const bool asyncFetch = client && (m_executeOptions & (eoAsyncFetch | eoAsyncFetchNonBlocking));
    const int firstRows = client && !asyncFetch ? kQuietFetchStep : m_initialFetchSize;

    if (!(m_executeOptions & eoAsyncExecute)) {
        // On the calling thread: every client row is in before Open returns.
        TAdoExecuteCompleteEvent event;
        run->ExecuteAndFetchFirst(m_commandText, m_commandTimeout, firstRows, event);
        try {
            if (event.Status == TAdoEventStatus::OK && event.RecordsetOpen && client)
                while (!run->EndReached)
                    run->FetchStep(kQuietFetchStep);
        } catch (const EAdoError& error) {
            event.Status = TAdoEventStatus::ErrorsOccurred;
            event.Error = error.Info();
            event.RecordsetOpen = false;
            run->CloseStatement();
        }
        if (event.Status == TAdoEventStatus::OK && event.RecordsetOpen)
            OnOpened(generation, run->Defs);
        else
            m_run.reset();
        event.DataSet = this;
        if (m_connection)
            m_connection->NotifyExecuteComplete(event);
        if (event.Status != TAdoEventStatus::OK)
            throw EAdoError(event.Error);
        return;
    }

    // On the connection's worker: the dataset opens when the first rows are in; the rest of a
    // client cursor's rows follow in steps, each reported by FetchProgress. The job holds the
    // run: the dataset may be closed and freed while the job waits or runs, and never waits for
    // it. Its reports go through the application object, which outlives every job, and look for
    // the dataset and the connection on the window's thread only.
    QPointer<TAdoConnection> connection = m_connection;
    QPointer<TAdoDataSet> self = this;
    const QString sql = m_commandText;
    const int timeout = m_commandTimeout;
    const int step = m_backgroundFetchSize;
    const bool fetchAllFirst = client && !asyncFetch;
    QObject* receiver = QCoreApplication::instance();
    connection->Session()->Worker().Post([run, receiver, connection, self, generation, sql, timeout, firstRows,
                                          step, asyncFetch, fetchAllFirst] {
        TAdoOpenRun& r = *run;
        TAdoExecuteCompleteEvent event;
        r.ExecuteAndFetchFirst(sql, timeout, firstRows, event);
        if (event.Status == TAdoEventStatus::OK && event.RecordsetOpen && fetchAllFirst) {
            try {
                while (!r.EndReached && !r.Control.CancelRequested)
                    r.FetchStep(kQuietFetchStep);
            } catch (const EAdoError& error) {
                event.Status = TAdoEventStatus::ErrorsOccurred;
                event.Error = error.Info();
                event.RecordsetOpen = false;
            }
        }
        const bool opened = event.Status == TAdoEventStatus::OK && event.RecordsetOpen;
        const bool fetchMore = opened && asyncFetch && !r.EndReached;
        if (fetchMore)
            r.Control.Fetching = true; // before the open is reported, so no wait misses it
        const std::vector<TAdoFieldDef> defs = r.Defs;
        QMetaObject::invokeMethod(
            receiver,
            [connection, self, generation, defs, event, opened] {
                TAdoExecuteCompleteEvent delivered = event;
                delivered.DataSet = self;
                if (self && opened)
                    self->OnOpened(generation, defs);
                if (connection)
                    connection->NotifyExecuteComplete(delivered);
            },
            Qt::QueuedConnection);
        if (!fetchMore)
            return;
        TAdoEventStatus status = TAdoEventStatus::OK;
        TAdoErrorInfo error;
        QElapsedTimer sinceProgress;
        sinceProgress.start();
        try {
            while (!r.EndReached) {
                if (r.Control.CancelRequested) {
                    status = TAdoEventStatus::Cancelled;
                    break;
                }
                r.FetchStep(step);
                // Progress is coalesced: one report at a time waits on the UI thread, and not
                // more than one every few milliseconds (the last count follows with the end).
                if (sinceProgress.elapsed() >= kProgressIntervalMs && !r.ProgressPosted.exchange(true)) {
                    sinceProgress.restart();
                    QMetaObject::invokeMethod(
                        receiver, [self, generation] { if (self) self->OnFetchProgress(generation); },
                        Qt::QueuedConnection);
                }
            }
        } catch (const EAdoError& e) {
            status = r.Control.CancelRequested && !r.Control.TimedOut ? TAdoEventStatus::Cancelled
                                                                       : TAdoEventStatus::ErrorsOccurred;
            error = e.Info();
        }
        r.CloseStatement();
        r.Control.Fetching = false;
        r.NotifyRows();
        QMetaObject::invokeMethod(
            receiver, [self, generation, status, error] { if (self) self->OnFetchDone(generation, status, error); },
            Qt::QueuedConnection);
    });
}

void TAdoDataSet::OnOpened(quint64 generation, const std::vector<TAdoFieldDef>& defs)
{
    if (generation != m_generation || !m_run)
        return;
    BuildFields(defs);
    m_active = true;
    if (m_connection)
        m_connection->RegisterDataSet(this);
    First();
    emit AfterOpen();
}

void TAdoDataSet::OnFetchProgress(quint64 generation)
{
    if (generation != m_generation || !m_run)
        return;
    m_run->ProgressPosted = false;
    // An empty rowset that is still fetching stands at BOF and EOF; rows arriving give it a
    // current record.
    if (m_current < 0 && FetchedRowCount() > 0)
        SetCurrent(0);
    emit FetchProgress(int(FetchedRowCount()), m_maxRecords);
}

void TAdoDataSet::OnFetchDone(quint64 generation, TAdoEventStatus status, const TAdoErrorInfo& error)
{
    if (generation != m_generation || !m_run)
        return;
    if (m_current < 0 && FetchedRowCount() > 0)
        SetCurrent(0);
    emit FetchProgress(int(FetchedRowCount()), m_maxRecords);
    emit FetchComplete(status, error);
}

void TAdoDataSet::Close()
{
    ++m_describeGeneration; // a describe on its way no longer reports
    if (m_run) {
        ++m_generation; // events of the old run are ignored from now on
        // Never waits for the driver: a job still using the run holds it and stops at its next
        // row; the statement is let go by whoever holds the run last (AdoDataSetRun.cpp).
        m_run->Control.Cancel();
        m_run.reset();
    }
    const bool wasActive = m_active;
    if (m_connection)
        m_connection->UnregisterDataSet(this);
    ClearState();
    if (wasActive)
        emit AfterClose();
}

void TAdoDataSet::ClearState()
{
    m_active = false;
    m_bof = true;
    m_eof = true;
    m_current = -1;
    m_fields.clear();
}

void TAdoDataSet::BuildFields(const std::vector<TAdoFieldDef>& defs)
{
    m_fieldDefs = defs;
    m_fields.clear();
    for (int i = 0; i < int(defs.size()); ++i)
        m_fields.push_back(std::make_unique<TAdoField>(this, i, defs[size_t(i)]));
}

void TAdoDataSet::UpdateFieldDefs()
{
    if (!m_connection || !m_connection->Connected())
        ThrowLayerError(QStringLiteral("データベースに接続されていません。"), QStringLiteral("08003"));
    auto session = m_connection->Session();
    std::lock_guard lock(session->DriverLock);
    if (!session->Driver)
        ThrowLayerError(QStringLiteral("データベースに接続されていません。"), QStringLiteral("08003"));
    auto statement = session->Driver->CreateStatement();
    statement->Prepare(m_commandText);
    m_fieldDefs = statement->Columns();
    statement->Close();
}

void TAdoDataSet::UpdateFieldDefsAsync()
{
    if (!m_connection || !m_connection->Connected())
        ThrowLayerError(QStringLiteral("データベースに接続されていません。"), QStringLiteral("08003"));
    // The connection waits for its worker's jobs before it lets the session go.
    TAdoSession* session = m_connection->Session().get();
    QPointer<TAdoDataSet> self = this;
    const QString sql = m_commandText;
    const quint64 describe = ++m_describeGeneration;
    session->Worker().Post([session, self, sql, describe] {
        std::vector<TAdoFieldDef> defs;
        TAdoEventStatus status = TAdoEventStatus::OK;
        TAdoErrorInfo error;
        try {
            std::lock_guard lock(session->DriverLock);
            if (!session->Driver)
                ThrowLayerError(QStringLiteral("データベースに接続されていません。"), QStringLiteral("08003"));
            auto statement = session->Driver->CreateStatement();
            statement->Prepare(sql);
            defs = statement->Columns();
            statement->Close();
        } catch (const EAdoError& e) {
            status = TAdoEventStatus::ErrorsOccurred;
            error = e.Info();
        }
        // Delivered through the application object, which outlives every dataset; the dataset
        // is looked at only on its own thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, describe, defs, status, error] {
                if (!self || self->m_describeGeneration != describe)
                    return;
                self->m_fieldDefs = defs;
                emit self->FieldDefsDescribed(status, error);
            },
            Qt::QueuedConnection);
    });
}

TAdoField* TAdoDataSet::Fields(int index) const
{
    if (index < 0 || index >= int(m_fields.size()))
        throw EVgError(QStringLiteral("フィールドの番号 %1 は範囲外です。").arg(index));
    return m_fields[size_t(index)].get();
}

TAdoField* TAdoDataSet::FindField(const QString& name) const
{
    for (const auto& field : m_fields)
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

TAdoField* TAdoDataSet::FieldByName(const QString& name) const
{
    TAdoField* field = FindField(name);
    if (!field)
        throw EVgError(QStringLiteral("フィールド '%1' が見つかりません。").arg(name));
    return field;
}

QStringList TAdoDataSet::FieldNames() const
{
    QStringList names;
    for (const auto& field : m_fields)
        names << field->FieldName();
    return names;
}

qint64 TAdoDataSet::FetchedRowCount() const
{
    return m_run && m_run->HasRows() ? m_run->Rows().RowCount() : 0;
}

bool TAdoDataSet::FetchedAll() const
{
    return m_run && m_run->EndReached && !m_run->Control.Fetching;
}

bool TAdoDataSet::ReadRest(const std::function<bool(qint64)>& progress)
{
    const std::shared_ptr<TAdoOpenRun> run = m_run;
    while (m_active && m_run == run && run && run->HasRows() && !FetchedAll()) {
        if (run->Control.Fetching)
            run->WaitForRow(run->Rows().RowCount() + kQuietFetchStep); // the background fetch's rows
        else if (!FetchStepHere(kQuietFetchStep, TBusyDriver::Wait))
            break;
        if (progress && !progress(FetchedRowCount()))
            break;
    }
    return !m_active || FetchedAll();
}

void TAdoDataSet::ReadAgain()
{
    {
        // Views keep the dataset: the rows they show are replaced at AfterOpen.
        const QSignalBlocker quiet(this);
        Close();
    }
    const TAdoExecuteOptions options = m_executeOptions;
    m_executeOptions = options & ~(eoAsyncExecute | eoAsyncFetch | eoAsyncFetchNonBlocking);
    const auto restore = qScopeGuard([this, options] { m_executeOptions = options; });
    try {
        Open();
    } catch (...) {
        emit AfterClose();
        throw;
    }
    if (!m_active)
        emit AfterClose(); // the statement no longer returns rows
}

bool TAdoDataSet::EnsureFetched(qint64 row)
{
    // Views ask while they scroll: they never wait for another statement of the connection.
    return FetchThrough(row, TBusyDriver::Defer);
}

bool TAdoDataSet::FetchThrough(qint64 row, TBusyDriver whenBusy)
{
    if (!m_active || !m_run || !m_run->HasRows() || row < 0)
        return false;
    if (m_run->Rows().RowCount() > row)
        return true;
    if (m_run->Control.Fetching) {
        // A blocking background fetch: wait for the row; a non-blocking one answers now.
        if (m_executeOptions & eoAsyncFetchNonBlocking)
            return false;
        m_run->WaitForRow(row);
        return m_run->Rows().RowCount() > row;
    }
    // A step fetched ahead is usually a moment from done: waiting for it on its rows is
    // quicker than the event loop's turns.
    if (m_fetchAhead && whenBusy == TBusyDriver::Wait && m_run->WorkerFetchPending && m_run->Rows().RowCount() <= row)
        m_run->WaitForWorkerStep(row, std::chrono::milliseconds(20));
    while (m_run && m_run->Rows().RowCount() <= row && !m_run->EndReached) {
        const qint64 missing = row + 1 - m_run->Rows().RowCount();
        const int step = m_fetchAhead ? FetchAheadStepRows() : qMax(m_backgroundFetchSize, 1);
        if (!FetchStepHere(int(qMax<qint64>(missing, step)), whenBusy))
            break;
    }
    const bool there = m_run && m_run->Rows().RowCount() > row;
    if (!there && m_fetchAhead && m_run) {
        // A step fetched ahead that failed ended the rowset: its error, left once the step is
        // over, comes with the first row it did not bring.
        while (m_run->WorkerFetchPending)
            m_run->WaitForWorkerStep(row, std::chrono::milliseconds(20));
        if (const auto error = m_run->TakeWorkerFetchError())
            throw EAdoError(*error);
    }
    return there;
}

void TAdoDataSet::SetCurrent(qint64 row)
{
    m_current = row;
}

bool TAdoDataSet::ForwardOnly() const
{
    return m_cursorLocation == TAdoCursorLocation::Server && m_cursorType == TAdoCursorType::ForwardOnly;
}

void TAdoDataSet::RequireKept(qint64 row) const
{
    if (ForwardOnly() && m_run && m_run->HasRows() && row < m_run->Rows().FirstKeptRow())
        ThrowLayerError(QStringLiteral("前方専用カーソルは前のレコードに戻れません。"), QStringLiteral("HY106"));
}

void TAdoDataSet::First()
{
    if (!m_active)
        return;
    RequireKept(0);
    const bool any = FetchThrough(0, TBusyDriver::Wait);
    m_current = any ? 0 : -1;
    m_bof = true;
    m_eof = !any;
}

void TAdoDataSet::Next()
{
    if (!m_active)
        return;
    if (m_current < 0) {
        m_eof = true;
        return;
    }
    if (FetchThrough(m_current + 1, TBusyDriver::Wait)) {
        ++m_current;
        m_bof = false;
        m_eof = false;
        // Only the current row and those after it are kept: a table of any size is read in
        // the memory of one fetch block.
        if (ForwardOnly() && m_run)
            m_run->ReleaseRowsBefore(m_current);
        PostFetchAhead();
    } else {
        m_eof = true;
    }
}

void TAdoDataSet::Prior()
{
    if (!m_active)
        return;
    if (m_current > 0) {
        RequireKept(m_current - 1);
        --m_current;
        m_bof = false;
        m_eof = false;
    } else {
        m_bof = true;
    }
}

void TAdoDataSet::Last()
{
    if (!m_active)
        return;
    if (m_run->Control.Fetching && !(m_executeOptions & eoAsyncFetchNonBlocking))
        m_run->WaitForRow(std::numeric_limits<int64_t>::max());
    while (!m_run->EndReached && !m_run->Control.Fetching)
        FetchStepHere(kQuietFetchStep, TBusyDriver::Wait);
    const qint64 count = FetchedRowCount();
    m_current = count > 0 ? count - 1 : -1;
    m_eof = true;
    m_bof = count == 0;
}

qint64 TAdoDataSet::MoveBy(qint64 distance)
{
    qint64 moved = 0;
    while (distance > 0 && !m_eof) {
        Next();
        if (!m_eof) {
            ++moved;
            --distance;
        }
    }
    while (distance < 0 && !m_bof) {
        Prior();
        if (!m_bof) {
            --moved;
            ++distance;
        }
    }
    return moved;
}

bool TAdoDataSet::IsEmpty() const
{
    return !m_active || FetchedRowCount() == 0;
}

qint64 TAdoDataSet::RecNo() const
{
    return m_active && m_current >= 0 ? m_current + 1 : 0;
}

bool TAdoDataSet::SetRecNo(qint64 recNo)
{
    if (!m_active || recNo < 1 || !FetchThrough(recNo - 1, TBusyDriver::Wait))
        return false;
    m_current = recNo - 1;
    m_bof = false;
    m_eof = false;
    return true;
}

qint64 TAdoDataSet::RecordCount() const
{
    if (!m_active)
        return -1;
    if (m_cursorLocation == TAdoCursorLocation::Server && !FetchedAll())
        return -1;
    return FetchedRowCount();
}

TAdoBookmark TAdoDataSet::GetBookmark() const
{
    return m_active ? m_current : -1;
}

bool TAdoDataSet::BookmarkValid(TAdoBookmark bookmark) const
{
    return m_active && bookmark >= 0 && bookmark < FetchedRowCount();
}

void TAdoDataSet::GotoBookmark(TAdoBookmark bookmark)
{
    if (!BookmarkValid(bookmark))
        throw EVgError(QStringLiteral("ブックマークが無効です。"));
    m_current = bookmark;
    m_bof = false;
    m_eof = false;
}

void TAdoDataSet::Resync()
{
    if (!m_active)
        return;
    const qint64 count = FetchedRowCount();
    if (count == 0) {
        m_current = -1;
        m_bof = m_eof = true;
    } else if (m_current < 0 || m_current >= count) {
        m_current = 0;
        m_bof = true;
        m_eof = false;
    }
    emit Resynced();
}

void TAdoDataSet::RequireCurrentRecord() const
{
    if (!m_active || m_current < 0 || !m_run || !m_run->HasRows())
        throw EVgError(QStringLiteral("現在のレコードがありません。"));
}

bool TAdoDataSet::IsNullAt(qint64 row, int column) const
{
    return m_run->Rows().Kind(row, column) == TAdoCellKind::Null;
}

bool TAdoDataSet::IsUnreadableAt(qint64 row, int column) const
{
    return m_run->Rows().IsUnreadable(row, column);
}

QString TAdoDataSet::TextAt(qint64 row, int column) const
{
    return AdoCellValue::Text(m_run->Rows(), row, column, m_fieldDefs[size_t(column)].DataType);
}

QVariant TAdoDataSet::ValueAt(qint64 row, int column) const
{
    return AdoCellValue::Value(m_run->Rows(), row, column, m_fieldDefs[size_t(column)].DataType);
}

TExactValue TAdoDataSet::ExactValueAt(qint64 row, int column) const
{
    return AdoCellValue::Exact(m_run->Rows(), row, column, m_fieldDefs[size_t(column)].DataType);
}

QByteArray TAdoDataSet::BytesAt(qint64 row, int column) const
{
    return AdoCellValue::Bytes(m_run->Rows(), row, column, m_fieldDefs[size_t(column)].DataType);
}

TSharedBytes TAdoDataSet::SharedBytesAt(qint64 row, int column) const
{
    // A forward-only cursor frees the rows it leaves behind, kept or not: only a copy is safe.
    if (ForwardOnly())
        return TSharedBytes::Of(BytesAt(row, column));
    return AdoCellValue::SharedBytes(m_run->Store, row, column, m_fieldDefs[size_t(column)].DataType);
}
