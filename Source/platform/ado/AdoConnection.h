#pragma once
#include "platform/ado/AdoTypes.h"
#include "platform/sqlparser/SqlTransactionStatement.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

// A connection to a database, as ADO's connection offered it: a connection string in the ADO
// form (see AdoConnectionString.h), open and close, the connection timeout, the login prompt,
// provider properties by name, the default database, transactions, the datasets open on it
// (closed when it closes), and the completion event of every command and dataset open.
//
// Every driver call of a connection runs either on the calling thread (synchronous execution)
// or on the connection's own worker thread (asynchronous execution); the two never overlap.
// Events reach the thread that owns the connection (the UI thread) as queued signals when the
// work ran on the worker, and directly when it ran on the calling thread.

class TAdoCommand;
class TAdoDataSet;
class TAdoSession;

// What the completion event carries when a command or a dataset open finishes.
struct TAdoExecuteCompleteEvent {
    int RecordsAffected = -1;          // -1 whenever the statement returned a rowset
    TAdoEventStatus Status = TAdoEventStatus::OK;
    TAdoErrorInfo Error;               // set when Status is ErrorsOccurred
    QPointer<TAdoCommand> Command;     // the command that ran, when a command ran
    QPointer<TAdoDataSet> DataSet;     // the dataset that was opened, when one was
    bool RecordsetOpen = false;        // the statement returned a rowset that is open
};
Q_DECLARE_METATYPE(TAdoExecuteCompleteEvent)

class TAdoConnection : public QObject {
    Q_OBJECT
public:
    explicit TAdoConnection(QObject* parent = nullptr);
    // Closes the connection (cancelling what runs) and stops its worker.
    ~TAdoConnection() override;

    // The string as set; after a successful Open, the stored form (password dropped unless
    // "Persist Security Info=True"). Setting it while connected raises EAdoError.
    QString ConnectionString() const;
    void SetConnectionString(const QString& text);

    // Seconds the driver may take to connect (0 = no limit). Default 15.
    int ConnectionTimeout() const;
    void SetConnectionTimeout(int seconds);

    // Ask through the credentials seam when the provider needs credentials. Default off.
    bool LoginPrompt() const;
    void SetLoginPrompt(bool on);

    // Opens with the current string. A failure raises EAdoError and leaves the connection
    // closed, with nothing of the failed attempt kept. Opening an open connection does nothing.
    void Open();
    // Closes every open dataset on the connection, rolls back an open transaction, disconnects.
    // Safe when closed.
    void Close();
    bool Connected() const;

    // Provider property by name, letter case ignored; empty when there is none. Before opening
    // only the properties of the string are known ("Persist Security Info", "Data Source",
    // "User ID", "Provider" ...); once open also "DBMS Name", "DBMS Version", "Data Source",
    // "Current Catalog", "User Name", "Driver Name". Passwords are never returned.
    QString Property(const QString& name) const;
    bool HasProperty(const QString& name) const;
    // The database the connection uses by default (the driver's current catalog); empty for a
    // SQLite file or when closed.
    QString DefaultDatabase() const;

    // Datasets on this connection that are open now.
    QList<TAdoDataSet*> DataSets() const;

    // Transactions: ODBC autocommit off / on, SQLite BEGIN / COMMIT / ROLLBACK. Each raises
    // EAdoError when closed or on a driver error. BeginTrans returns the nesting level (1).
    // `typed`, when given, is the statement the user typed for it (BEGIN ISOLATION LEVEL ...,
    // END, ABORT ...): carried out here, so that the driver knows the transaction, and with
    // the options typed; of its kind, and neither chained nor among other statements.
    //
    // No result of the connection ends early because of them: where the driver ends the
    // results still being read on a step, they are read to the end first (see
    // SetReadRestGate); when one is not, the step is refused with a message and nothing
    // changes. After a rollback no result shows what it undid: the results read while the
    // transaction was open are read again (a statement that is not a plain query is not run
    // again: its dataset closes), and record views put back the rows they changed since the
    // transaction began (TransactionRolledBack). A result that cannot be read again is named
    // in the EAdoError raised after the rollback, which has happened.
    int BeginTrans(const TSqlTransactionStatement& typed = {});
    void CommitTrans(const TSqlTransactionStatement& typed = {});
    void RollbackTrans(const TSqlTransactionStatement& typed = {});
    bool InTransaction() const;

    // Reads the rest of the results a transaction step would end, before the step (each
    // dataset's ReadRest). A result it leaves unread (the user stopped it) refuses the step. The
    // upper floors set one that shows progress and lets the user stop; without it the rows are
    // read here.
    using TReadRestGate = std::function<void(TAdoTransactionStep step, const QList<TAdoDataSet*>& results)>;
    void SetReadRestGate(TReadRestGate gate) { m_readRestGate = std::move(gate); }

    // Executes text without keeping records (ADO's Connection.Execute): synchronous, the
    // commands' default timeout; a rowset is released unread. Returns records affected (-1 for
    // a rowset). Raises EAdoError on failure; fires ExecuteComplete as any command does.
    int Execute(const QString& sql);

    // A statement of this connection is running (executing) on its worker thread or on the
    // calling thread.
    bool IsExecuting() const;
    // A statement runs, or a dataset of this connection executes or fetches rows: a call that
    // needs the driver now would wait for it.
    bool IsBusy() const;

    // The layer's own session object shared with commands and datasets (internal).
    std::shared_ptr<TAdoSession> Session() const { return m_session; }

signals:
    // A command or a dataset open on this connection finished (successfully, with an error,
    // or cancelled). Delivered on the connection's thread.
    void ExecuteComplete(const TAdoExecuteCompleteEvent& event);
    void AfterConnect();
    void AfterDisconnect();
    // A transaction step succeeded. On a rollback, record views put their rows back first;
    // results read inside the transaction are read again after the signal.
    void TransactionBegun();
    void TransactionCommitted();
    void TransactionRolledBack();

private:
    friend class TAdoCommand;
    friend class TAdoDataSet;
    void RegisterDataSet(TAdoDataSet* dataSet);
    void UnregisterDataSet(TAdoDataSet* dataSet);
    void NotifyExecuteComplete(const TAdoExecuteCompleteEvent& event);
    // Under the driver lock.
    template <typename PlainCall>
    void RunTransactionCall(const TSqlTransactionStatement& typed, PlainCall plainCall);
    // AdoTransactionResults.cpp: the results around a transaction step.
    void ReadRestBefore(TAdoTransactionStep step);
    void MarkResultsReadInTransaction();
    void ForgetResultsReadInTransaction();
    void ReadAgainResultsOfTheTransaction();

    std::shared_ptr<TAdoSession> m_session;
    // What the driver told about itself at connect, keyed by lower-case property name: asking
    // it later would wait for any statement that runs on the connection.
    QHash<QString, QString> m_driverProperties;
    QString m_defaultDatabase;
    QString m_connectionString;
    int m_connectionTimeout = 15;
    bool m_loginPrompt = false;
    QList<QPointer<TAdoDataSet>> m_dataSets;
    TReadRestGate m_readRestGate;
};
