/*
 * Opens and closes the driver connection held in a session shared with commands and datasets, runs
 * statements whose records are not kept, and carries out transaction steps. Open resolves a UDL
 * reference, picks the SQLite or ODBC driver by provider, caches chosen driver properties and only
 * then installs the driver in the session under its lock. Close cancels runs, closes registered
 * datasets, waits for the worker, rolls back and releases the driver. Each transaction step checks
 * any typed statement and the state, reads pending results to the end, calls the driver under the
 * lock and then signals; layer and driver failures both surface as EAdoError.
 */
#include "platform/ado/AdoConnection.h"

#include "platform/ado/AdoConnectionString.h"
#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoDataSetRun.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/AdoSession.h"
#include "platform/ado/AdoUdlFile.h"

namespace {

// HY000 is the SQLSTATE for a general error, used when the caller names none.
[[noreturn]] void ThrowLayerError(const QString& message, const QString& state = QStringLiteral("HY000"))
{
    throw EAdoError(AdoLayerError(message, state));
}

// Registered at static initialisation, so these types can travel in queued signals from the
// worker.
const int kMetaTypes = [] {
    qRegisterMetaType<TAdoExecuteCompleteEvent>();
    qRegisterMetaType<TAdoErrorInfo>();
    qRegisterMetaType<TAdoEventStatus>();
    return 0;
}();

// A "FILE NAME=" string becomes the string its UDL file holds.
QString ResolveConnectionString(const QString& text)
{
    const TAdoConnectionString cs(text);
    if (cs.ProviderKind() != TAdoProviderKind::UdlFile)
        return text;
    const QString inner = ReadUdlFile(cs.Value(QStringLiteral("File Name")));
    // A UDL file that names another one is refused rather than followed, so resolution never goes
    // deeper than one file.
    if (TAdoConnectionString(inner).ProviderKind() == TAdoProviderKind::UdlFile)
        ThrowLayerError(QStringLiteral("UDL ファイルが別の UDL ファイルを指しています。"));
    return inner;
}

// A typed statement the connection's call can carry out, or none.
void CheckTypedStatement(const TSqlTransactionStatement& typed, TSqlTransactionKind kind)
{
    // A default-constructed statement means the driver's plain call is used and nothing here is
    // checked.
    if (!typed.IsTransactionStatement())
        return;
    if (typed.Kind != kind)
        ThrowLayerError(QStringLiteral("このトランザクションの操作には使えないステートメントです。"));
    // The driver has no call that ends a transaction and begins the next with its modes.
    if (typed.Chain)
        ThrowLayerError(QStringLiteral("AND CHAIN を付けたトランザクションの終了には対応していません。"
                                       "終了と BEGIN を別々に実行してください。"),
                        QStringLiteral("0A000"));
    // Sent whole, the other statements would run outside what the driver knows of the transaction.
    if (typed.AmongOthers)
        ThrowLayerError(QStringLiteral("トランザクションを開始・終了するステートメントは、ほかのステートメントと"
                                       "まとめて実行できません。区切り文字で分けて実行してください。"),
                        QStringLiteral("0A000"));
}

} // namespace

TAdoConnection::TAdoConnection(QObject* parent) : QObject(parent), m_session(std::make_shared<TAdoSession>())
{
    Q_UNUSED(kMetaTypes);
}

TAdoConnection::~TAdoConnection()
{
    try {
        // Errors are swallowed because a destructor must not throw.
        Close();
    } catch (...) {
    }
    // Jobs still on the worker finish before the session can go.
    m_session->Worker().WaitIdle();
}

QString TAdoConnection::ConnectionString() const
{
    return m_connectionString;
}

void TAdoConnection::SetConnectionString(const QString& text)
{
    // Refused while connected, because the stored form written at connect would no longer match
    // what the driver used.
    if (Connected())
        ThrowLayerError(QStringLiteral("接続中は接続文字列を変更できません。"));
    m_connectionString = text;
}

int TAdoConnection::ConnectionTimeout() const
{
    return m_connectionTimeout;
}

void TAdoConnection::SetConnectionTimeout(int seconds)
{
    m_connectionTimeout = seconds;
}

bool TAdoConnection::LoginPrompt() const
{
    return m_loginPrompt;
}

void TAdoConnection::SetLoginPrompt(bool on)
{
    m_loginPrompt = on;
}

void TAdoConnection::Open()
{
    if (Connected())
        return;
    // Parsed from the string as set, so that a "FILE NAME=" string keeps its UDL reference in the
    // stored form instead of the file's contents.
    const TAdoConnectionString given(m_connectionString);
    TAdoConnectRequest request;
    request.ConnectionString = ResolveConnectionString(m_connectionString);
    request.TimeoutSeconds = m_connectionTimeout;
    request.LoginPrompt = m_loginPrompt;
    const TAdoConnectionString resolved(request.ConnectionString);
    std::unique_ptr<TAdoDriverConnection> driver;
    switch (resolved.ProviderKind()) {
    case TAdoProviderKind::Sqlite:
        driver = OpenSqliteConnection(request);
        break;
    case TAdoProviderKind::Odbc:
        driver = OpenOdbcConnection(request);
        break;
    default:
        // ThrowLayerError never returns, so driver is never used while null below.
        ThrowLayerError(AdoUnsupportedProviderMessage(resolved.ProviderName()), QStringLiteral("IM002"));
    }
    // Refilled on every open; only non-empty values are kept, under lower-case keys so that
    // Property's lower-case lookup finds them.
    m_driverProperties.clear();
    for (const char* name : {"DBMS Name", "DBMS Version", "Data Source", "Data Source Name", "User Name",
                             "Driver Name", "Current Catalog", "Search Pattern Escape"}) {
        const QString value = driver->Property(QLatin1String(name));
        if (!value.isEmpty())
            m_driverProperties.insert(QString::fromLatin1(name).toLower(), value);
    }
    m_defaultDatabase = driver->DefaultDatabase();
    {
        // The session is touched only after the driver opened; a throw above leaves it closed as
        // it was.
        std::lock_guard lock(m_session->DriverLock);
        m_session->Driver = std::move(driver);
        m_session->InTransaction = false;
        m_session->IsOpen = true;
        m_session->Closing = false;
    }
    // As in ADO, the string kept after connecting holds the password only when it may.
    m_connectionString = given.StoredForm();
    emit AfterConnect();
}

void TAdoConnection::Close()
{
    // What runs now stops first, so that closing never waits for a long statement.
    m_session->CancelRuns();
    // Iterates a copy, because a dataset's Close may unregister it and so change m_dataSets during
    // the loop.
    const QList<QPointer<TAdoDataSet>> dataSets = m_dataSets;
    for (const QPointer<TAdoDataSet>& dataSet : dataSets)
        if (dataSet)
            dataSet->Close();
    m_dataSets.clear();
    // Datasets are closed even on a closed connection; only the driver work below needs one.
    if (!Connected())
        return;
    // Commands still running on the worker end first.
    m_session->Worker().WaitIdle();
    {
        std::lock_guard lock(m_session->DriverLock);
        // Rollback errors are ignored so that closing always goes on to release the driver.
        if (m_session->InTransaction) {
            try {
                m_session->Driver->Rollback();
            } catch (...) {
            }
            m_session->InTransaction = false;
        }
        // Prepared statements kept by commands are dropped before the driver they belong to
        // closes.
        m_session->ReleasePrepared();
        try {
            m_session->Driver->Close();
        } catch (...) {
        }
        m_session->Driver.reset();
        m_session->IsOpen = false;
    }
    emit AfterDisconnect();
}

bool TAdoConnection::Connected() const
{
    return m_session->IsOpen.load();
}

QString TAdoConnection::Property(const QString& name) const
{
    auto is = [&](const char* key) { return name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0; };
    // Refused by name, so a password in the connection string is never handed out.
    if (is("Password") || is("PWD"))
        return QString();
    // Driver values win while connected; before connecting, or when the driver gave none, the
    // connection string answers.
    if (Connected()) {
        const QString value = m_driverProperties.value(name.toLower());
        if (!value.isEmpty())
            return value;
    }
    const TAdoConnectionString cs(m_connectionString);
    if (is("Persist Security Info"))
        return cs.PersistSecurityInfo() ? QStringLiteral("True") : QStringLiteral("False");
    if (is("User ID") || is("User Name"))
        return cs.UserName();
    if (is("Data Source")) {
        const QString source = cs.Value(QStringLiteral("Data Source"));
        // For example "DSN=Sales;UID=x" has no Data Source pair, so "Sales" is returned through
        // the ODBC pairs.
        return source.isEmpty() ? cs.OdbcDsn() : source;
    }
    return cs.Value(name);
}

bool TAdoConnection::HasProperty(const QString& name) const
{
    return !Property(name).isEmpty();
}

QString TAdoConnection::DefaultDatabase() const
{
    return Connected() ? m_defaultDatabase : QString();
}

QList<TAdoDataSet*> TAdoConnection::DataSets() const
{
    QList<TAdoDataSet*> list;
    for (const QPointer<TAdoDataSet>& dataSet : m_dataSets)
        if (dataSet && dataSet->Active())
            list << dataSet.data();
    return list;
}

void TAdoConnection::RegisterDataSet(TAdoDataSet* dataSet)
{
    // Registering the same dataset twice keeps a single entry.
    if (!m_dataSets.contains(dataSet))
        m_dataSets << dataSet;
}

void TAdoConnection::UnregisterDataSet(TAdoDataSet* dataSet)
{
    m_dataSets.removeAll(dataSet);
}

int TAdoConnection::BeginTrans(const TSqlTransactionStatement& typed)
{
    // A wrong typed statement is refused before the connection state is looked at.
    CheckTypedStatement(typed, TSqlTransactionKind::Begin);
    if (!Connected())
        ThrowLayerError(QStringLiteral("データベースに接続されていません。"), QStringLiteral("08003"));
    // No nesting: a second BeginTrans fails with 25000, which is why the level returned is always
    // 1.
    if (m_session->InTransaction)
        ThrowLayerError(QStringLiteral("トランザクションは既に開始されています。"), QStringLiteral("25000"));
    // Runs before the driver lock is taken, since reading the remaining rows needs the driver
    // itself.
    ReadRestBefore(TAdoTransactionStep::Begin);
    {
        std::lock_guard lock(m_session->DriverLock);
        // Checked again under the lock, because Close may have released the driver since the check
        // above.
        if (!m_session->Driver)
            ThrowLayerError(QStringLiteral("データベースに接続されていません。"), QStringLiteral("08003"));
        RunTransactionCall(typed, [this] { m_session->Driver->BeginTransaction(); });
        // Set only after the driver call returned; a throw leaves the session outside a
        // transaction.
        m_session->InTransaction = true;
    }
    MarkResultsReadInTransaction();
    emit TransactionBegun();
    return 1;
}

void TAdoConnection::CommitTrans(const TSqlTransactionStatement& typed)
{
    CheckTypedStatement(typed, TSqlTransactionKind::Commit);
    if (!Connected() || !m_session->InTransaction)
        ThrowLayerError(QStringLiteral("トランザクションが開始されていません。"), QStringLiteral("25000"));
    ReadRestBefore(TAdoTransactionStep::Commit);
    {
        std::lock_guard lock(m_session->DriverLock);
        if (!m_session->Driver || !m_session->InTransaction)
            ThrowLayerError(QStringLiteral("トランザクションが開始されていません。"), QStringLiteral("25000"));
        // Cleared before the call, so a failing commit still leaves the session outside a
        // transaction.
        m_session->InTransaction = false;
        RunTransactionCall(typed, [this] { m_session->Driver->Commit(); });
    }
    ForgetResultsReadInTransaction();
    emit TransactionCommitted();
}

void TAdoConnection::RollbackTrans(const TSqlTransactionStatement& typed)
{
    CheckTypedStatement(typed, TSqlTransactionKind::Rollback);
    if (!Connected() || !m_session->InTransaction)
        ThrowLayerError(QStringLiteral("トランザクションが開始されていません。"), QStringLiteral("25000"));
    ReadRestBefore(TAdoTransactionStep::Rollback);
    {
        std::lock_guard lock(m_session->DriverLock);
        if (!m_session->Driver || !m_session->InTransaction)
            ThrowLayerError(QStringLiteral("トランザクションが開始されていません。"), QStringLiteral("25000"));
        // Cleared before the call for the same reason as on commit.
        m_session->InTransaction = false;
        RunTransactionCall(typed, [this] { m_session->Driver->Rollback(); });
    }
    emit TransactionRolledBack();
    // A result that cannot be read again raises here, after the rollback has been done and
    // signalled.
    ReadAgainResultsOfTheTransaction();
}

// The driver's own call, or the statement the user typed for it.
template <typename PlainCall>
void TAdoConnection::RunTransactionCall(const TSqlTransactionStatement& typed, PlainCall plainCall)
{
    // The typed statement replaces the plain call, so the options typed (an isolation level, for
    // example) take effect.
    if (typed.IsTransactionStatement())
        m_session->Driver->RunTransactionStatement(typed);
    else
        plainCall();
}

bool TAdoConnection::InTransaction() const
{
    // False when closed, whatever the transaction flag holds.
    return m_session->IsOpen && m_session->InTransaction;
}

int TAdoConnection::Execute(const QString& sql)
{
    if (!Connected())
        ThrowLayerError(QStringLiteral("データベースに接続されていません。"), QStringLiteral("08003"));
    // A local run control, so a command's Cancel never reaches this statement; the timeout is
    // fixed at 30 seconds.
    TAdoRunControl control;
    TAdoExecuteCompleteEvent event;
    AdoRunNoRecords(*m_session, control, sql, {}, 30, event);
    NotifyExecuteComplete(event);
    // As with a command, the event fires first and the error is then raised.
    if (event.Status != TAdoEventStatus::OK)
        throw EAdoError(event.Error);
    return event.RecordsAffected;
}

bool TAdoConnection::IsExecuting() const
{
    // Running counts the statements under way on the session, from any thread.
    return m_session->Running.load() > 0;
}

bool TAdoConnection::IsBusy() const
{
    if (IsExecuting())
        return true;
    // Datasets that execute or fetch rows make the connection busy even with no statement counted.
    for (const QPointer<TAdoDataSet>& dataSet : m_dataSets)
        if (dataSet && (dataSet->IsExecuting() || dataSet->IsFetching()))
            return true;
    return false;
}

void TAdoConnection::NotifyExecuteComplete(const TAdoExecuteCompleteEvent& event)
{
    emit ExecuteComplete(event);
}
