/*
 * Runs a statement on its connection's session without keeping records, either on the calling
 * thread or as a job posted to the session's worker. Each Execute swaps in a fresh shared run
 * control, so Cancel and the destructor act only on the current run, while a worker job keeps its
 * own copy of the control. With Prepared on and synchronous execution, a prepared statement is
 * registered with the session it was made for, and released under the driver lock when the session
 * changes or Prepared goes off. Outcomes go to the connection's ExecuteComplete, queued from the
 * worker and direct otherwise.
 */
#include "platform/ado/AdoCommand.h"

#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoDataSetRun.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/AdoSession.h"

TAdoCommand::TAdoCommand(QObject* parent) : QObject(parent), m_run(std::make_shared<TAdoRunControl>()) {}

TAdoCommand::~TAdoCommand()
{
    // Cancel and then wait, so that a job from an asynchronous Execute has ended before the
    // prepared statement and the members go.
    m_run->Cancel();
    m_run->WaitDone();
    ReleasePrepared();
}

void TAdoCommand::SetPrepared(bool on)
{
    m_preparedOn = on;
    if (!on)
        ReleasePrepared();
}

void TAdoCommand::ReleasePrepared()
{
    // Nothing was prepared yet, or it was already released.
    if (!m_preparedSession)
        return;
    {
        // The session forgets the pointer before it is freed, under the driver lock, so that no
        // driver call on the session meets a freed statement.
        std::lock_guard lock(m_preparedSession->DriverLock);
        m_preparedSession->ForgetPrepared(m_prepared.get());
        m_prepared.reset();
    }
    m_preparedSession.reset();
}

void TAdoCommand::SetConnection(TAdoConnection* connection)
{
    m_connection = connection;
}

bool TAdoCommand::IsExecuting() const
{
    return m_run->Executing.load();
}

void TAdoCommand::Cancel()
{
    if (m_run->Executing)
        m_run->Cancel();
}

int TAdoCommand::Execute()
{
    if (!m_connection || !m_connection->Connected()) {
        TAdoErrorInfo info;
        info.Source = QStringLiteral("Quillet");
        info.SqlState = QStringLiteral("08003");
        info.Description = QStringLiteral("データベースに接続されていません。");
        throw EAdoError(info);
    }
    // A new control per run: a cancel meant for the previous statement never reaches this one.
    m_run->WaitDone();
    m_run = std::make_shared<TAdoRunControl>();
    m_run->Start();
    m_run->Executing = true;
    std::shared_ptr<TAdoSession> session = m_connection->Session();
    if (m_executeOptions & eoAsyncExecute) {
        // The job holds only copies: the command and the connection may be destroyed before it
        // runs, so both are guarded by QPointer, and text, parameters and timeout are taken now,
        // so Set calls made later do not change this run.
        QPointer<TAdoConnection> connection = m_connection;
        QPointer<TAdoCommand> self = this;
        auto run = m_run;
        TAdoSession* raw = session.get();
        const QString sql = m_commandText;
        const QVariantList parameters = m_parameters;
        const int timeout = m_commandTimeout;
        session->Worker().Post([raw, run, connection, self, sql, parameters, timeout] {
            TAdoExecuteCompleteEvent event;
            AdoRunNoRecords(*raw, *run, sql, parameters, timeout, event);
            event.Command = self;
            // Queued to the connection's thread; the inner check drops the event if the connection
            // is gone by the time it is delivered.
            if (connection)
                QMetaObject::invokeMethod(
                    connection.data(),
                    [connection, event] {
                        if (connection)
                            connection->NotifyExecuteComplete(event);
                    },
                    Qt::QueuedConnection);
            run->MarkDone();
        });
        // The outcome, errors included, arrives only through ExecuteComplete.
        return -1;
    }
    TAdoExecuteCompleteEvent event;
    if (m_preparedOn) {
        // A statement is prepared again only for a different session; on the first Execute
        // m_preparedSession is null, so one is always made.
        if (m_preparedSession != session) {
            ReleasePrepared();
            m_prepared = std::make_unique<TAdoPreparedStatement>();
            m_preparedSession = session;
            session->KeepPrepared(m_prepared.get());
        }
        AdoRunPrepared(*session, *m_run, *m_prepared, m_commandText, m_parameters, m_commandTimeout, event);
    } else {
        AdoRunNoRecords(*session, *m_run, m_commandText, m_parameters, m_commandTimeout, event);
    }
    // Marked done before the event and before any throw below, so a failed run never stays open.
    m_run->MarkDone();
    event.Command = this;
    m_connection->NotifyExecuteComplete(event);
    // The event has already fired with the error; the caller gets it again as an exception.
    if (event.Status != TAdoEventStatus::OK)
        throw EAdoError(event.Error);
    return event.RecordsAffected;
}
