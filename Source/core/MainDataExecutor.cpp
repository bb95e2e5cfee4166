// The script executor of the data module: splits a script, runs every statement but the last as
// a command, opens the last into the caller's dataset, and writes the account of the run into
// the caller's message lines and the run log.
#include "core/MainDataM.h"

#include "Common/VgError.h"
#include "Common/VgFormat.h"
#include "core/AppOption.h"
#include "core/AppUtils.h"
#include "core/MainDataSupport.h"
#include "core/SQLParser.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/AdoCommand.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

namespace {

const QString kDashes(30, u'-');

qint64 MillisecondsBetween(quint32 start, quint32 end)
{
    return qint64(quint32(end - start));
}

QString OneLineStatement(QString statement)
{
    return statement.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

QStringList SplitScript(TSQLParser& parser, const QString& script)
{
    parser.SetSQL(script + QStringLiteral("\r\n"));
    parser.Restart();
    parser.ReadToEnd();
    QStringList statements;
    statements.reserve(parser.GetStatementCount());
    for (int i = 0; i < parser.GetStatementCount(); ++i)
        statements << parser.GetStatement(i).SQL();
    return statements;
}

} // namespace

void TMainData::ExecuteSQL(const QString& SQL, TBetterADODataSet* DataSet, TMessageLines* Messages)
{
    if (!m_idle)
        throw EVgError(QStringLiteral("クエリーは実行中です"));
    const QStringList statements = SplitScript(*m_sqlParser, SQL);
    if (statements.isEmpty())
        return;

    m_statementCompleted = false;
    m_cancelled = false;
    m_fetchedRows = 0;
    m_idle = false;
    m_statementNo = 0;
    m_resultDataSet = DataSet;
    m_messages = Messages;
    m_runConnection = m_resultConn;
    m_running = true;
    m_runStart = TickCount();
    const auto footer = qScopeGuard([this] { FinishRun(); });
    try {
        if (ApplicationOption.QueryTransAutoStart && !InTransaction())
            BeginTrans();
        RunStatements(statements);
        if (ApplicationOption.QueryTransAutoCommit && InTransaction())
            CommitTrans();
    } catch (...) {
        if (ApplicationOption.QueryTransAutoCommit && InTransaction())
            RollbackTrans();
        throw;
    }
}

void TMainData::RunStatements(const QStringList& statements)
{
    for (qsizetype i = 0; i < statements.size(); ++i) {
        emit OnExecuteState(this);
        if (!m_cancelled && !m_idle) {
            m_statementStart = TickCount();
            m_recordsAffected = -1;
            const int number = m_statementNo + 1;
            AddMessage(kDashes);
            AddMessage(VgFormat(QStringLiteral("ステートメント(%d)"), {number}));
            AddMessage(QString());
            AddMessage(statements[i]);
            AddMessage(QString());
            AddMessage(VgFormat(QStringLiteral("ステートメント(%d) 実行開始"), {number}));
            m_statementCompleted = false;
            const bool last = i == statements.size() - 1;
            if (const TSqlTransactionStatement typed = ReadTransactionStatement(statements[i]);
                typed.IsTransactionStatement())
                RunTransactionStatement(statements[i], typed, last);
            else if (!last)
                ExecuteCommand(statements[i]);
            else
                OpenResult(statements[i]);
            // A statement abandoned before it reported counts until now.
            if (!m_statementCompleted)
                m_statementEnd = TickCount();
            Report(VgFormat(QStringLiteral("%.0n件のレコードが変更されました。"), {m_recordsAffected}));
            Report(VgFormat(QStringLiteral("ステートメント実行完了までの時間は %.0n ミリ秒でした。"),
                       {MillisecondsBetween(m_statementStart, m_statementEnd)}));
        }
        emit OnExecuteState(this);
        AddMessage(QString());
        ++m_statementNo;
    }
}

void TMainData::ExecuteCommand(const QString& statement)
{
    m_resultCmd->SetExecuteOptions(m_asyncExecute ? eoAsyncExecute | eoExecuteNoRecords : eoExecuteNoRecords);
    m_resultCmd->SetCommandText(statement);
    m_statementSource = m_resultCmd;
    m_pendingCompletions.Expect(m_resultCmd);
    try {
        m_resultCmd->Execute();
    } catch (...) {
        if (!m_statementCompleted)
            m_pendingCompletions.Withdraw(m_resultCmd);
        throw;
    }
    WriteLog(QStringLiteral("SQL: ") + OneLineStatement(statement));
    WaitWhile([this] { return !m_statementCompleted; });
    if (!m_idle)
        WaitWhile([this] { return m_runConnection && m_runConnection->IsExecuting(); });
}

void TMainData::OpenResult(const QString& statement)
{
    TBetterADODataSet* dataSet = m_resultDataSet;
    if (!dataSet) {
        EndRunAsCancelled();
        return;
    }
    // Opening an open dataset would do nothing, and no completion would ever come.
    dataSet->Close();
    dataSet->SetConnection(m_resultConn);
    const QMetaObject::Connection progress =
        connect(dataSet, &TAdoDataSet::FetchProgress, this, &TMainData::ResultDataSetFetchProgress);
    const QMetaObject::Connection complete =
        connect(dataSet, &TAdoDataSet::FetchComplete, this, &TMainData::ResultDataSetFetchComplete);
    const auto detach = qScopeGuard([progress, complete] {
        disconnect(progress);
        disconnect(complete);
    });

    const bool serverCursor = m_cursorLocation == 1;
    dataSet->SetCursorLocation(serverCursor ? TAdoCursorLocation::Server : TAdoCursorLocation::Client);
    dataSet->SetCursorType(serverCursor ? TAdoCursorType::Keyset : TAdoCursorType::Static);
    dataSet->SetExecuteOptions(m_asyncExecute ? eoAsyncExecute | eoAsyncFetch : eoNone);
    dataSet->SetMaxRecords(ApplicationOption.QueryMaxRecords);
    dataSet->SetCommandTimeout(ApplicationOption.QueryTimeout);
    dataSet->SetCommandText(statement);
    m_statementSource = dataSet;
    m_pendingCompletions.Expect(dataSet);
    try {
        dataSet->Open();
    } catch (const std::exception& error) {
        if (!m_statementCompleted)
            m_pendingCompletions.Withdraw(dataSet);
        m_idle = true;
        const auto* vgError = dynamic_cast<const EVgError*>(&error);
        AddMessage(vgError ? vgError->message() : QString::fromUtf8(error.what()));
    }
    WriteLog(QStringLiteral("SQL: ") + OneLineStatement(statement));

    // The dataset is the caller's: it may go away while the window is serviced below.
    auto current = [this] { return m_resultDataSet.data(); };
    m_openingResult = true;
    const auto opened = qScopeGuard([this] { m_openingResult = false; });
    WaitWhile([this] { return !m_statementCompleted; });
    if (!m_idle)
        WaitWhile([&] { return current() && current()->IsExecuting(); });
    if (!m_idle && current() && current()->IsFetching())
        WaitWhile([&] { return current() && (current()->IsFetching() || !current()->Active()); });
    QThread::msleep(10);

    dataSet = current();
    if (dataSet && dataSet->Active() && (dataSet->ExecuteOptions() & (eoAsyncFetch | eoAsyncFetchNonBlocking))
        && dataSet->CursorLocation() == TAdoCursorLocation::Client && (dataSet->Bof() || dataSet->Eof())) {
        if (dataSet->RecordCount() > 0) {
            if (dataSet->Bof())
                dataSet->MoveFirst();
            else if (dataSet->Eof())
                dataSet->MoveLast();
        }
        dataSet->Resync();
    }
}

// Sent as text, the statement would open or end a transaction the driver knows nothing of: the
// driver's next switch of autocommit would commit it, and a program's change would commit
// itself inside it. The connection's calls keep the driver, and the status bar, in step.
void TMainData::RunTransactionStatement(const QString& statement, const TSqlTransactionStatement& typed, bool last)
{
    // The statement takes the place of the result, as a statement without rows does.
    if (last && m_resultDataSet)
        m_resultDataSet->Close();
    m_statementSource = nullptr;
    TAdoEventStatus status = TAdoEventStatus::OK;
    TAdoErrorInfo error;
    try {
        switch (typed.Kind) {
        case TSqlTransactionKind::Begin:
            BeginTrans(typed);
            break;
        case TSqlTransactionKind::Commit:
            CommitTrans(typed);
            break;
        case TSqlTransactionKind::Rollback:
            RollbackTrans(typed);
            break;
        case TSqlTransactionKind::None:
            break;
        }
    } catch (const EAdoError& failure) {
        status = TAdoEventStatus::ErrorsOccurred;
        error = failure.Info();
    }
    WriteLog(QStringLiteral("SQL: ") + OneLineStatement(statement));
    m_statementCompleted = true;
    m_statementEnd = TickCount();
    ReportStatementEnd(status, error);
    m_recordsAffected = 0;
}

// The footer of every run, also after an exception; it never throws.
void TMainData::FinishRun()
{
    m_idle = true;
    m_runEnd = TickCount();
    try {
        AddMessage(kDashes);
        const TBetterADODataSet* dataSet = m_resultDataSet;
        if (dataSet && dataSet->Active() && m_cursorLocation == 0)
            Report(VgFormat(QStringLiteral("%.0n件のレコードが選択されました。"), {dataSet->RecordCount()}));
        const QString total = VgFormat(QStringLiteral("クエリー完了までの時間は %.0n ミリ秒でした。"),
                                  {MillisecondsBetween(m_runStart, m_runEnd)});
        AddMessage(total);
        AddMessage(QString());
        WriteLog(total);
    } catch (const std::exception&) {
    }
    m_resultDataSet = nullptr;
    m_statementSource = nullptr;
    m_messages = nullptr;
    m_runConnection = nullptr;
    m_running = false;
}

void TMainData::CancelExecute()
{
    std::exception_ptr failure;
    try {
        if (m_resultCmd->IsExecuting())
            m_resultCmd->Cancel();
        if (m_resultCmd->IsFetching())
            m_resultCmd->Cancel();
        if (TBetterADODataSet* dataSet = m_resultDataSet) {
            if (dataSet->IsExecuting())
                dataSet->Cancel();
            if (dataSet->IsFetching())
                dataSet->Cancel();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    EndRunAsCancelled();
    if (failure)
        std::rethrow_exception(failure);
}

void TMainData::EndRunAsCancelled()
{
    m_cancelled = true;
    m_idle = true;
    Report(QStringLiteral("コマンド実行中にキャンセルされました。"));
}

// Waits while the condition holds and the run goes on, servicing the window all the while.
// Most statements complete within a fraction of a millisecond, so the first half millisecond
// polls, giving the processor away between polls, and such a completion is taken at once;
// after that each pass blocks for at most 1 ms and wakes as soon as an event (a completion, a
// fetch step, the user's cancel) arrives.
void TMainData::WaitWhile(const std::function<bool()>& condition)
{
    constexpr qint64 kPollingNanoseconds = 500'000;
    auto waiting = [&] {
        if (m_idle || !condition())
            return false;
        if (!RunLostItsObjects())
            return true;
        EndRunAsCancelled();
        return false;
    };
    if (!waiting())
        return;
    QElapsedTimer polling;
    polling.start();
    while (polling.nsecsElapsed() < kPollingNanoseconds) {
        QCoreApplication::processEvents();
        if (!waiting())
            return;
        QThread::yieldCurrentThread();
    }
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.start(1);
    do
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    while (waiting());
}

// The connection was freed, or the caller's dataset while its statement runs: nothing of the
// run can complete any more.
bool TMainData::RunLostItsObjects() const
{
    return !m_runConnection || (m_openingResult && !m_resultDataSet);
}

void TMainData::ResultConnExecuteComplete(const TAdoExecuteCompleteEvent& event)
{
    if (!(event.DataSet && event.DataSet->ReadsCatalog()))
        m_defaultSchemaName.reset();
    QObject* source = event.Command ? static_cast<QObject*>(event.Command.data())
                                    : static_cast<QObject*>(event.DataSet.data());
    // Only the statement being run is reported; a cancelled statement's late report is not.
    const bool latest = source && m_pendingCompletions.Arrived(source);
    if (!latest || source != m_statementSource || !m_running)
        return;
    m_statementCompleted = true;
    m_statementEnd = TickCount();
    m_recordsAffected = -1;
    ReportStatementEnd(event.Status, event.Error);
    if (!event.RecordsetOpen)
        m_recordsAffected = event.RecordsAffected;
}

// The lines that tell how the current statement ended; any but OK ends the run.
void TMainData::ReportStatementEnd(TAdoEventStatus status, const TAdoErrorInfo& error)
{
    const int number = m_statementNo + 1;
    const QString failed = VgFormat(QStringLiteral("ステートメント(%d) 異常終了"), {number});
    switch (status) {
    case TAdoEventStatus::OK:
        AddMessage(VgFormat(QStringLiteral("ステートメント(%d) 正常終了"), {number}));
        WriteLog(VgFormat(QStringLiteral("コマンド(%d) 正常終了"), {number}));
        break;
    case TAdoEventStatus::ErrorsOccurred: {
        m_idle = true;
        const QString detail = VgFormat(QStringLiteral("[%s] %s (SQLState:%s)"),
                                   {error.Source, error.Description, error.SqlState});
        const QString heading = QStringLiteral("ステートメント実行中にエラーが発生しました。");
        AddMessage(failed);
        AddMessage(heading + QStringLiteral("\r\n") + detail);
        WriteLog(failed);
        WriteLog(heading + detail);
        break;
    }
    case TAdoEventStatus::Cancelled:
        m_idle = true;
        Report(failed);
        Report(QStringLiteral("クエリーはキャンセルされました。"));
        break;
    default:
        m_idle = true;
        Report(failed);
        Report(QStringLiteral("ステートメント実行中にステータス不明で終了しました。"));
        break;
    }
}

void TMainData::ResultDataSetFetchProgress(int progress, int maxProgress)
{
    Q_UNUSED(maxProgress);
    m_fetchedRows = progress;
    emit OnExecuteState(this);
    QCoreApplication::processEvents();
}

void TMainData::ResultDataSetFetchComplete(TAdoEventStatus status, const TAdoErrorInfo& error)
{
    Q_UNUSED(status);
    Q_UNUSED(error);
}

void TMainData::AddMessage(const QString& line)
{
    if (m_messages)
        m_messages->Add(line);
}

void TMainData::Report(const QString& line)
{
    AddMessage(line);
    WriteLog(line);
}
