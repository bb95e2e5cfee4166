#pragma once
#include "platform/ado/AdoCancelFlag.h"

#include <condition_variable>
#include <mutex>
#include <sql.h>
#include <thread>

// Cancel of an ODBC statement. SQLCancel is lost when it comes before the driver has really
// started the statement (psqlODBC's cancel request reaches an idle server, the SQLite driver's
// interrupt an idle engine), and there is always a moment between the statement marking itself
// as executing and the driver sending it on. So the cancel is a flag first: an execution that
// begins after it does not start at all, and while an execution runs a helper thread repeats
// SQLCancel until the execution returns.
// No SQLCancel reaches the handle outside an execution: the thread that runs the statement may be
// fetching from it, and the driver manager takes a cancel of a statement that is not executing
// as closing its cursor (the fetch then fails), clearing the diagnostics the fetch is writing;
// the SQLite driver frees the rows the fetch reads. A fetch stops on the flag between driver
// calls instead, and inside one through the engine's watch where there is one (the SQLite
// driver runs a query in its first fetch: see AdoSqliteCancelWatch.h).
class TAdoOdbcCancel {
public:
    ~TAdoOdbcCancel();

    // The statement's handle, or SQL_NULL_HSTMT before it is freed.
    void SetHandle(SQLHSTMT handle);
    // The statement is about to execute on its handle; false when a cancel came first.
    bool BeginExecution();
    // The execution has returned (or failed).
    void EndExecution();
    // Any thread, returns at once.
    void Cancel();
    // A new run begins on the statement.
    void Forget();
    // A cancel has come since the last Forget.
    bool Requested() const { return m_flag.Raised(); }
    const TAdoCancelFlag& Flag() const { return m_flag; }

private:
    void Repeat();

    TAdoCancelFlag m_flag;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    SQLHSTMT m_handle = SQL_NULL_HSTMT;
    bool m_executing = false;
    std::thread m_repeater;
};

// Ends the execution when it leaves scope, whatever way.
class TAdoOdbcExecution {
public:
    explicit TAdoOdbcExecution(TAdoOdbcCancel& cancel) : m_cancel(cancel) {}
    ~TAdoOdbcExecution() { m_cancel.EndExecution(); }
    TAdoOdbcExecution(const TAdoOdbcExecution&) = delete;
    TAdoOdbcExecution& operator=(const TAdoOdbcExecution&) = delete;

private:
    TAdoOdbcCancel& m_cancel;
};
