#include "platform/ado/AdoDataSetRun.h"

#include "Common/VectorState.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/AdoHandOff.h"

namespace {

// Counts the statement as running on the session for as long as it lives.
class TRunningScope {
public:
    TRunningScope(TAdoSession& session, TAdoRunControl& control) : m_session(session), m_control(control)
    {
        ++m_session.Running;
        m_control.Executing = true;
        m_session.AddRun(&m_control);
    }
    ~TRunningScope() { Finish(); }
    void Finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        m_session.RemoveRun(&m_control);
        m_control.Executing = false;
        --m_session.Running;
    }

private:
    TAdoSession& m_session;
    TAdoRunControl& m_control;
    bool m_finished = false;
};

TAdoErrorInfo NotConnectedError()
{
    TAdoErrorInfo info;
    info.Source = QStringLiteral("Quillet");
    info.SqlState = QStringLiteral("08003");
    info.Description = QStringLiteral("データベースに接続されていません。");
    return info;
}

// A session without a driver fails the run at once; true when it did.
bool FailIfNotConnected(const TAdoSession& session, TAdoExecuteCompleteEvent& event)
{
    if (session.Driver)
        return false;
    event.Status = TAdoEventStatus::ErrorsOccurred;
    event.Error = NotConnectedError();
    return true;
}

// The outcome of a run that raised: cancelled by the user, timed out, or the driver's error.
void FailEvent(TAdoSession& session, const TAdoRunControl& control, const TAdoErrorInfo& error,
               TAdoExecuteCompleteEvent& event)
{
    if (control.CancelRequested && !control.TimedOut) {
        event.Status = TAdoEventStatus::Cancelled;
        event.Error = AdoCancelledError(error.Source);
    } else {
        event.Status = TAdoEventStatus::ErrorsOccurred;
        event.Error = session.ErrorFor(control, error);
    }
    event.RecordsAffected = -1;
    event.RecordsetOpen = false;
}

// A run whose cancel or deadline came while the driver went on regardless still ends so.
void ThrowIfStopped(const TAdoSession& session, const TAdoRunControl& control)
{
    if (control.TimedOut || control.CancelRequested) {
        TAdoErrorInfo info = AdoCancelledError(session.SourceName());
        throw EAdoError(session.ErrorFor(control, info));
    }
}

// Runs a statement whose rows nobody reads under the session's deadline and records the
// outcome in event; execute starts it and says whether it produced a rowset. A cancel reaches
// the statement only while it runs.
template <typename Execute>
void RunWithoutRecords(TAdoSession& session, TAdoRunControl& control, TAdoDriverStatement& statement,
                       int timeoutSeconds, TAdoExecuteCompleteEvent& event, Execute execute)
{
    // The caller frees or keeps the statement once this returns, however it returns: a cancel
    // from another thread must not find it in the control by then. So the guard exists before
    // the statement is attached, ahead of anything that can throw.
    struct TWithdraw {
        TAdoRunControl& Control;
        ~TWithdraw() { Control.Detach(); }
    } withdraw{control};
    control.Attach(&statement);
    AdoPassHandOff(TAdoHandOff::StatementAttached, &control);
    ThrowIfStopped(session, control); // cancelled before it started
    session.Watchdog().Arm(timeoutSeconds, [&control] { control.Cancel(true); });
    struct TDisarm {
        TAdoSession& Session;
        ~TDisarm() { Session.Watchdog().Disarm(); }
    } disarm{session};
    const bool rowset = execute();
    ThrowIfStopped(session, control);
    event.RecordsAffected = rowset ? -1 : int(statement.RowsAffected());
    event.RecordsetOpen = false;
    event.Status = TAdoEventStatus::OK;
}

// Every row of a statement that has a rowset, into the change's Defs and Returned.
void FetchAllRows(TAdoDriverStatement& statement, TAdoChange& change)
{
    change.Defs = statement.Columns();
    change.Returned = std::make_shared<TAdoRowStore>(int(change.Defs.size()));
    constexpr int kStep = 256;
    while (statement.Fetch(*change.Returned, kStep) == kStep) {
    }
    change.Returned->Publish();
}

// The change's read-back query, after the change was kept. A failing read says nothing of the
// change, which stands: nothing comes back, and the caller shows what it wrote.
void ReadBack(TAdoDriverConnection& driver, TAdoChange& change)
{
    try {
        auto statement = driver.CreateStatement();
        if (statement->Execute(change.ReadBackSql, change.ReadBackParameters))
            FetchAllRows(*statement, change);
        statement->Close();
    } catch (const EAdoError&) {
        change.Defs.clear();
        change.Returned.reset();
    }
}

} // namespace

void AdoRunNoRecords(TAdoSession& session, TAdoRunControl& control, const QString& sql,
                     const QVariantList& parameters, int timeoutSeconds, TAdoExecuteCompleteEvent& event)
{
    TRunningScope running(session, control);
    std::lock_guard lock(session.DriverLock);
    if (FailIfNotConnected(session, event))
        return;
    try {
        auto statement = session.Driver->CreateStatement();
        RunWithoutRecords(session, control, *statement, timeoutSeconds, event,
                          [&] { return statement->Execute(sql, parameters); });
        statement->Close();
    } catch (const EAdoError& error) {
        FailEvent(session, control, error.Info(), event);
    }
}

void AdoRunPrepared(TAdoSession& session, TAdoRunControl& control, TAdoPreparedStatement& prepared,
                    const QString& sql, const QVariantList& parameters, int timeoutSeconds,
                    TAdoExecuteCompleteEvent& event)
{
    TRunningScope running(session, control);
    std::lock_guard lock(session.DriverLock);
    if (FailIfNotConnected(session, event))
        return;
    try {
        if (!prepared.Statement || prepared.Sql != sql) {
            prepared.Statement.reset();
            prepared.Sql.clear();
            auto statement = session.Driver->CreateStatement();
            statement->PrepareToRun(sql);
            prepared.Statement = std::move(statement);
            prepared.Sql = sql;
        }
        TAdoDriverStatement* statement = prepared.Statement.get();
        RunWithoutRecords(session, control, *statement, timeoutSeconds, event,
                          [&] { return statement->ExecutePrepared(parameters); });
    } catch (const EAdoError& error) {
        FailEvent(session, control, error.Info(), event);
    }
}

void AdoRunChange(TAdoSession& session, TAdoRunControl& control, const QString& sql, const QVariantList& parameters,
                  int timeoutSeconds, TAdoChange& change, TAdoExecuteCompleteEvent& event)
{
    TRunningScope running(session, control);
    std::lock_guard lock(session.DriverLock);
    if (FailIfNotConnected(session, event))
        return;
    try {
        std::optional<TAdoUndoPoint> point;
        if (change.ExpectedRows)
            point.emplace(*session.Driver, session.InTransaction);
        auto statement = session.Driver->CreateStatement();
        bool rowset = false;
        RunWithoutRecords(session, control, *statement, timeoutSeconds, event, [&] {
            rowset = statement->Execute(sql, parameters);
            return rowset;
        });
        change.Rows = event.RecordsAffected;
        if (rowset) {
            // Fetched with no cancel able to reach the statement: the rows are made already.
            FetchAllRows(*statement, change);
            change.Rows = change.Returned->RowCount();
        }
        statement->Close();
        if (point) {
            if (change.Rows != *change.ExpectedRows) {
                change.Fate = point->Undo();
                return;
            }
            point->Keep();
        }
        if (!change.ReadBackSql.isEmpty())
            ReadBack(*session.Driver, change);
    } catch (const EAdoError& error) {
        // An undo point the statement left open has been abandoned by now.
        FailEvent(session, control, error.Info(), event);
    }
}

TAdoOpenRun::~TAdoOpenRun()
{
    // Nobody else uses the statement now; the thread that let go of the run last (the window's,
    // often) never waits for the driver: while another statement of the connection holds it,
    // the worker closes this one behind that statement.
    Control.Detach();
    if (!Statement)
        return;
    std::unique_lock lock(Session->DriverLock, std::try_to_lock);
    if (lock.owns_lock()) {
        Statement->Close();
        return;
    }
    // The job runs before the session goes: the session runs its worker's jobs out first.
    TAdoSession* session = Session.get();
    std::shared_ptr<TAdoDriverStatement> statement = std::move(Statement);
    session->Worker().Post([session, statement] {
        std::lock_guard driver(session->DriverLock);
        statement->Close();
    });
}

void TAdoOpenRun::ExecuteAndFetchFirst(const QString& sql, int timeoutSeconds, int firstRows,
                                       TAdoExecuteCompleteEvent& event)
{
    TRunningScope running(*Session, Control);
    std::lock_guard lock(Session->DriverLock);
    if (FailIfNotConnected(*Session, event))
        return;
    try {
        Statement = StatementSource ? StatementSource(*Session->Driver) : Session->Driver->CreateStatement();
        Control.Attach(Statement.get());
        ThrowIfStopped(*Session, Control);
        Session->Watchdog().Arm(timeoutSeconds, [this] { Control.Cancel(true); });
        struct TDisarm {
            TAdoSession& Session;
            ~TDisarm() { Session.Watchdog().Disarm(); }
        } disarm{*Session};
        const bool rowset = Statement->Execute(sql, {});
        ThrowIfStopped(*Session, Control);
        if (!rowset) {
            // A statement without a rowset leaves the dataset closed; its count is reported.
            event.RecordsAffected = int(Statement->RowsAffected());
            event.RecordsetOpen = false;
            event.Status = TAdoEventStatus::OK;
            Control.Detach();
            Statement->Close();
            Statement.reset();
            return;
        }
        // Asked before the first fetch: SQLite gives a column without a declared type the kind
        // of its first value.
        Defs = Statement->Columns();
        Store = std::make_shared<TAdoRowStore>(int(Defs.size()));
        int want = firstRows;
        if (MaxRecords > 0 && want > MaxRecords)
            want = MaxRecords;
        AdoPassHandOff(TAdoHandOff::FirstFetchStarting, &Control);
        const int got = Statement->Fetch(*Store, want);
        ThrowIfStopped(*Session, Control);
        Store->Publish();
        if (got < want || (MaxRecords > 0 && Store->RowCount() >= MaxRecords)) {
            EndReached = true;
            Control.Detach();
            Statement->Close();
        }
        event.RecordsAffected = -1;
        event.RecordsetOpen = true;
        event.Status = TAdoEventStatus::OK;
    } catch (const EAdoError& error) {
        Control.Detach();
        if (Statement)
            Statement->Close();
        Statement.reset();
        Store.reset();
        Defs.clear();
        FailEvent(*Session, Control, error.Info(), event);
    }
}

int TAdoOpenRun::FetchStep(int rows)
{
    if (EndReached)
        return 0;
    std::lock_guard lock(Session->DriverLock);
    return FetchStepLocked(rows);
}

std::optional<int> TAdoOpenRun::TryFetchStep(int rows)
{
    if (EndReached)
        return 0;
    std::unique_lock lock(Session->DriverLock, std::try_to_lock);
    if (!lock.owns_lock())
        return std::nullopt;
    return FetchStepLocked(rows);
}

int TAdoOpenRun::FetchStepLocked(int rows)
{
    if (!Statement || !Session->Driver) {
        EndReached = true;
        NotifyRows();
        return 0;
    }
    int want = rows;
    if (MaxRecords > 0 && Store->WrittenRows() + want > MaxRecords)
        want = int(MaxRecords - Store->WrittenRows());
    int got = 0;
    // A fetch is a long run of driver code on the worker or the UI thread.
    ClearUpperVectorState();
    try {
        got = want > 0 ? Statement->Fetch(*Store, want) : 0;
    } catch (...) {
        Store->Publish();
        EndReached = true;
        Control.Detach();
        Statement->Close();
        NotifyRows();
        throw;
    }
    Store->Publish();
    if (got < want || want <= 0) {
        EndReached = true;
        Control.Detach();
        Statement->Close();
    }
    NotifyRows();
    return got;
}

void TAdoOpenRun::SetWorkerFetchError(const TAdoErrorInfo& error)
{
    std::lock_guard lock(m_workerErrorMutex);
    m_workerFetchError = error;
}

std::optional<TAdoErrorInfo> TAdoOpenRun::TakeWorkerFetchError()
{
    std::lock_guard lock(m_workerErrorMutex);
    return std::exchange(m_workerFetchError, std::nullopt);
}

void TAdoOpenRun::WaitForRow(int64_t row)
{
    std::unique_lock lock(m_rowsMutex);
    ++m_rowWaiters;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // The timeout is a safety net only: a wake-up comes with every step while someone waits.
    while (!(Store->RowCount() > row || EndReached || !Control.Fetching))
        m_rowsWake.wait_for(lock, std::chrono::milliseconds(50));
    --m_rowWaiters;
}

void TAdoOpenRun::WaitForWorkerStep(int64_t row, std::chrono::milliseconds most)
{
    const auto until = std::chrono::steady_clock::now() + most;
    std::unique_lock lock(m_rowsMutex);
    ++m_rowWaiters;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // Not over at the end of the rowset: a failed step leaves its error after that.
    while (!(Store->RowCount() > row || !WorkerFetchPending))
        if (m_rowsWake.wait_until(lock, until) == std::cv_status::timeout)
            break;
    --m_rowWaiters;
}

void TAdoOpenRun::NotifyRows()
{
    // Every fetch step calls this; only a reader blocked on a row needs the wake-up. A waiter
    // counts itself under the mutex before it tests, so taking the mutex here cannot miss it.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (m_rowWaiters.load() == 0 && Control.Fetching)
        return;
    {
        std::lock_guard lock(m_rowsMutex);
    }
    m_rowsWake.notify_all();
}

void TAdoOpenRun::CloseStatement()
{
    std::lock_guard lock(Session->DriverLock);
    if (!Statement)
        return;
    Control.Detach();
    Statement->Close();
    Statement.reset();
}
