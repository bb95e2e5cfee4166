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
// SQLCancel until the execution returns. No SQLCancel reaches the handle once the execution has
// returned or the handle has been let go.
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

private:
    void Repeat();

    TAdoCancelFlag m_flag;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    SQLHSTMT m_handle = SQL_NULL_HSTMT;
    bool m_executing = false;
    bool m_executed = false; // an execution has returned on the handle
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
