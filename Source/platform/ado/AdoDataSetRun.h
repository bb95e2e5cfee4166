#pragma once
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoRowStore.h"
#include "platform/ado/AdoSession.h"
#include "platform/ado/AdoUndoPoint.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The engine side of statements: running one without keeping records (commands), and the open
// rowset of a dataset (its statement, its rows, the flags of its run), shared between the
// dataset on the UI thread and the job on the connection's worker.

// Runs a statement to its end and reports it in the event; records are not kept. Raises nothing.
void AdoRunNoRecords(TAdoSession& session, TAdoRunControl& control, const QString& sql,
                     const QVariantList& parameters, int timeoutSeconds, TAdoExecuteCompleteEvent& event);

// The same for a statement kept prepared: prepared anew when it has none or its text differs,
// else run again with the new values. A statement that fails to prepare is not kept.
void AdoRunPrepared(TAdoSession& session, TAdoRunControl& control, TAdoPreparedStatement& prepared,
                    const QString& sql, const QVariantList& parameters, int timeoutSeconds,
                    TAdoExecuteCompleteEvent& event);

// A statement that changes rows (INSERT, UPDATE, DELETE, with or without RETURNING) as
// AdoRunChange runs it, and what it did.
struct TAdoChange {
    // The rows the statement must change: when it changes any other number (none included), it
    // is undone with whatever its triggers did (see AdoUndoPoint.h). Nothing: it runs as it is.
    std::optional<qint64> ExpectedRows;
    // A query that reads the changed rows back as stored, run once the change is kept, before
    // any other statement of the connection can run: its rows come back in Returned. Empty: none.
    QString ReadBackSql;
    QVariantList ReadBackParameters;

    qint64 Rows = 0; // the rows it changed, or for RETURNING, the rows it gave back
    TAdoChangeFate Fate = TAdoChangeFate::Kept;
    // What RETURNING or the read-back query gave back: its columns and rows (all of them). Left
    // empty when the read-back query failed: the change stands all the same.
    std::vector<TAdoFieldDef> Defs;
    std::shared_ptr<TAdoRowStore> Returned;
};

// Runs a change statement and reports it in the event as AdoRunNoRecords does (the change is
// then undone or kept; a failing statement leaves nothing of it). From the undo point to the end
// of the read-back the driver lock is held throughout. Raises nothing.
void AdoRunChange(TAdoSession& session, TAdoRunControl& control, const QString& sql, const QVariantList& parameters,
                  int timeoutSeconds, TAdoChange& change, TAdoExecuteCompleteEvent& event);

struct TAdoOpenRun {
    TAdoOpenRun(std::shared_ptr<TAdoSession> session, bool clientCursor, int maxRecords)
        : Session(std::move(session)), ClientCursor(clientCursor), MaxRecords(maxRecords)
    {
    }
    // Lets go of the statement without waiting for the driver (on the worker, behind the
    // statement that holds it, when it is busy).
    ~TAdoOpenRun();

    // Executes and fetches the first rows. On return the event says how it went; Defs and the
    // store are set when a rowset came back. Runs on the thread that calls it.
    void ExecuteAndFetchFirst(const QString& sql, int timeoutSeconds, int firstRows, TAdoExecuteCompleteEvent& event);
    // Fetches up to rows more rows and publishes them; closes the statement at the end of the
    // rowset or at the maximum. Returns the rows fetched. Raises EAdoError.
    int FetchStep(int rows);
    // As FetchStep, but gives up at once (nullopt) when another statement of the connection
    // holds the driver, so that the UI thread never waits for it there.
    std::optional<int> TryFetchStep(int rows);
    // Waits until the row is published or no more rows can come (background fetch over).
    void WaitForRow(int64_t row);
    // Waits at most that long until the row is published or the step handed to the worker is
    // over.
    void WaitForWorkerStep(int64_t row, std::chrono::milliseconds most);
    void NotifyRows();
    // Releases the statement (under the driver lock, waited for: the worker's side).
    void CloseStatement();

    const TAdoRowStore& Rows() const { return *Store; }
    bool HasRows() const { return Store != nullptr; }
    // A forward-only cursor lets go of the rows it has left behind.
    void ReleaseRowsBefore(int64_t row)
    {
        if (Store)
            Store->ReleaseRowsBefore(row);
    }

    std::shared_ptr<TAdoSession> Session;
    const bool ClientCursor;
    const int MaxRecords;
    TAdoRunControl Control;
    std::unique_ptr<TAdoDriverStatement> Statement; // used under Session->DriverLock
    TAdoDataSet::TStatementSource StatementSource;  // empty: the driver's own statement
    // Shared with the values handed out of it without a copy (the BLOB viewer's), which may
    // outlive the run.
    std::shared_ptr<TAdoRowStore> Store;
    std::vector<TAdoFieldDef> Defs;
    std::atomic<bool> EndReached{false};
    std::atomic<bool> ProgressPosted{false};
    // A fetch step handed to the worker because the driver was busy has not finished yet; the
    // error it ended with waits for whoever asks first.
    std::atomic<bool> WorkerFetchPending{false};
    void SetWorkerFetchError(const TAdoErrorInfo& error);
    std::optional<TAdoErrorInfo> TakeWorkerFetchError();

private:
    int FetchStepLocked(int rows);
    std::mutex m_workerErrorMutex;
    std::optional<TAdoErrorInfo> m_workerFetchError;
    std::mutex m_rowsMutex;
    std::condition_variable m_rowsWake;
    std::atomic<int> m_rowWaiters{0};
};
