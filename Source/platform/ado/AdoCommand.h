#pragma once
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <memory>

// A command that runs a statement without keeping records, as ADO's command did: command text
// (sent as written: ':' and '?' are not parameter markers unless parameters are given), command
// timeout (default 30 s, enforced by the layer where the driver ignores it), synchronous or
// asynchronous execution, the executing state and cancel. Completion is reported through the
// connection's ExecuteComplete event.

class TAdoCommand : public QObject {
    Q_OBJECT
public:
    explicit TAdoCommand(QObject* parent = nullptr);
    // Cancels and waits for a running statement.
    ~TAdoCommand() override;

    TAdoConnection* Connection() const { return m_connection; }
    void SetConnection(TAdoConnection* connection);

    QString CommandText() const { return m_commandText; }
    void SetCommandText(const QString& text) { m_commandText = text; }

    int CommandTimeout() const { return m_commandTimeout; }
    void SetCommandTimeout(int seconds) { m_commandTimeout = seconds; }

    TAdoExecuteOptions ExecuteOptions() const { return m_executeOptions; }
    void SetExecuteOptions(TAdoExecuteOptions options) { m_executeOptions = options; }

    // Values bound, in order, to the driver's own "?" markers (ODBC and SQLite both use "?").
    // Empty by default: the text then reaches the driver without any binding.
    QVariantList Parameters() const { return m_parameters; }
    void SetParameters(const QVariantList& values) { m_parameters = values; }

    // ADO's Prepared: with synchronous execution the statement is prepared once and run again
    // with new parameter values for as long as its text stays the same. Off by default.
    bool Prepared() const { return m_preparedOn; }
    void SetPrepared(bool on);

    // Synchronous: runs the statement on the calling thread, fires ExecuteComplete, and returns
    // records affected (-1 when a rowset came back); a failure fires the event with the error
    // and then raises EAdoError. Asynchronous (eoAsyncExecute): starts it on the worker and
    // returns -1 at once; the outcome arrives through ExecuteComplete only.
    int Execute();

    bool IsExecuting() const;
    // A command keeps no records, so it never fetches.
    bool IsFetching() const { return false; }

    // Stops a running statement (SQLCancel / sqlite3_interrupt); returns at once. The
    // completion event then reports Cancelled. Does nothing when nothing runs.
    void Cancel();

private:
    QPointer<TAdoConnection> m_connection;
    QString m_commandText;
    int m_commandTimeout = kAdoDefaultCommandTimeoutSeconds;
    TAdoExecuteOptions m_executeOptions = eoNone;
    QVariantList m_parameters;
    std::shared_ptr<struct TAdoRunControl> m_run; // the statement running now, if any
    void ReleasePrepared();
    bool m_preparedOn = false;
    std::unique_ptr<struct TAdoPreparedStatement> m_prepared;
    std::shared_ptr<class TAdoSession> m_preparedSession; // the session m_prepared belongs to
};
