// The target connection of the data module: connect, disconnect, the connection object's
// renewal, provider properties, UDL files and transactions.
#include "core/MainDataM.h"

#include "core/AppOption.h"
#include "core/AppUtils.h"
#include "core/MainDataSupport.h"
#include "platform/ado/AdoCommand.h"
#include "platform/ado/AdoUdlFile.h"

#include <QCoreApplication>

bool TMainData::IsConnected() const
{
    // m_resultConn is null for a moment inside RecreateResultConnection, hence the check.
    return m_resultConn && m_resultConn->Connected();
}

void TMainData::ClearConnectionNames()
{
    m_databaseName.clear();
    m_dbmsName.clear();
    m_dbmsVersion.clear();
    m_defaultSchemaName.reset();
}

void TMainData::Connect(const QString& connectionString)
{
    if (IsConnected())
        Disconnect();
    ClearConnectionNames();

    // The string alone says whether it keeps the credentials; a fresh connection reads it.
    RecreateResultConnection();
    m_resultConn->SetConnectionString(connectionString);
    // The property is read from the unopened object, only to decide below whether to prompt for
    // login.
    const QString persistSecurityInfo = GetConnectionProperty(QStringLiteral("Persist Security Info"));

    RecreateResultConnection();
    m_resultConn->SetConnectionString(connectionString);
    // The comparison is exact and case-sensitive: only "True" turns the prompt off, and "False" or
    // a missing value prompts.
    m_resultConn->SetLoginPrompt(persistSecurityInfo != QLatin1String("True"));
    m_resultConn->Open();

    if (m_resultConn->Connected()) {
        // The first non-empty source wins: default database, then Data Source, then Current
        // Catalog, then the masked connection string.
        m_databaseName = m_resultConn->DefaultDatabase();
        if (m_databaseName.isEmpty())
            m_databaseName = GetConnectionProperty(QStringLiteral("Data Source"));
        if (m_databaseName.isEmpty())
            m_databaseName = GetConnectionProperty(QStringLiteral("Current Catalog"));
        if (m_databaseName.isEmpty())
            m_databaseName = MaskedConnectionString(connectionString);
        m_dbmsName = GetConnectionProperty(QStringLiteral("DBMS Name"));
        m_dbmsVersion = GetConnectionProperty(QStringLiteral("DBMS Version"));
    } else {
        m_databaseName = MaskedConnectionString(connectionString);
    }
    // The project string is stored, the connect is logged and OnConnect is emitted even when Open
    // left the connection closed.
    SetProjectConnectionString(connectionString);
    WriteLogFmt(QStringLiteral("データベースに接続されました。 %s"), MaskedConnectionString(connectionString));
    emit OnConnect(this);
}

void TMainData::Disconnect()
{
    // The run is cancelled before the data sets and the connection it uses are closed.
    StopRunForLostConnection();
    if (m_resultConn) {
        // Every data set on the connection is closed before the connection itself.
        for (TAdoDataSet* dataSet : m_resultConn->DataSets())
            dataSet->Close();
        if (m_schemaDataSet->Active())
            m_schemaDataSet->Close();
        m_resultConn->Close();
    }
    WriteLogFmt(QStringLiteral("データベースから切断されました。 %s"), m_databaseName);
    ClearConnectionNames();
    emit OnDisconnect(this);
}

void TMainData::RecreateResultConnection()
{
    if (IsConnected())
        Disconnect();
    StopRunForLostConnection();
    delete m_resultConn;
    // The member is nulled before events are processed, so IsConnected and GetConnectionProperty
    // see no connection during processEvents.
    m_resultConn = nullptr;
    // Nothing the old connection still had queued can arrive now.
    m_pendingCompletions.Clear();
    QCoreApplication::processEvents();

    m_resultConn = new TAdoConnection(this);
    // A new object starts without a login prompt; Connect turns the prompt on depending on the
    // string.
    m_resultConn->SetLoginPrompt(false);
    m_resultConn->SetConnectionTimeout(ApplicationOption.QueryConnTimeout);
    // This moves the signals, command and data sets onto the new object; otherwise they would
    // still refer to the deleted one.
    AttachResultConnection();
}

void TMainData::AttachResultConnection()
{
    connect(m_resultConn, &TAdoConnection::ExecuteComplete, this, &TMainData::ResultConnExecuteComplete);
    // A new session starts with the server's own search path.
    connect(m_resultConn, &TAdoConnection::AfterConnect, this, [this] { m_defaultSchemaName.reset(); });
    // The gate lives in m_readRestGate, so each new connection object receives it again here.
    m_resultConn->SetReadRestGate(m_readRestGate);
    m_resultCmd->SetConnection(m_resultConn);
    m_schemaDataSet->SetConnection(m_resultConn);
    m_fieldsDataSet->SetConnection(m_resultConn);
}

// A run whose connection is closed or freed under it ends as cancelled, before anything it
// uses goes away.
void TMainData::StopRunForLostConnection()
{
    // Only a run that is under way and not idle is cancelled.
    if (m_running && !m_idle)
        CancelExecute();
}

QString TMainData::GetConnectionProperty(const QString& name) const
{
    return m_resultConn ? m_resultConn->Property(name) : QString();
}

void TMainData::SaveConnectionToUdl(const QString& path)
{
    // With no connection object, an empty connection string is written.
    WriteUdlFile(path, m_resultConn ? m_resultConn->ConnectionString() : QString());
}

void TMainData::BeginTrans(const TSqlTransactionStatement& typed)
{
    // A connection object must exist; this method does not check for null.
    m_resultConn->BeginTrans(typed);
    WriteLog(QStringLiteral("トランザクションが開始されました。"));
}

void TMainData::CommitTrans(const TSqlTransactionStatement& typed)
{
    m_resultConn->CommitTrans(typed);
    WriteLog(QStringLiteral("トランザクションがコミットされました。"));
}

void TMainData::RollbackTrans(const TSqlTransactionStatement& typed)
{
    m_defaultSchemaName.reset(); // a search path set inside the transaction is undone with it
    m_resultConn->RollbackTrans(typed);
    WriteLog(QStringLiteral("トランザクションがロールバックされました。"));
}

void TMainData::SetReadRestGate(TAdoConnection::TReadRestGate gate)
{
    // The gate is kept so that connections created later get it in AttachResultConnection.
    m_readRestGate = std::move(gate);
    if (m_resultConn)
        m_resultConn->SetReadRestGate(m_readRestGate);
}

bool TMainData::InTransaction() const
{
    return m_resultConn && m_resultConn->InTransaction();
}
