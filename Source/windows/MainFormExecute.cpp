// Executing the active document, executing the whole query text, cancelling, and the history
// entry written after a run that returned without an error.
#include "windows/MainFormM.h"

#include "core/AppOption.h"
#include "core/MainDataM.h"
#include "core/Prompter.h"
#include "documents/QueryContentFormM.h"
#include "platform/ado/AdoConnection.h"

namespace {

// Whether a statement of the run ended in an error. The executor reports SQL errors in the
// document's messages and returns normally, so the target connection's completion events tell
// a run that failed from one that did not.
class TRunFailureWatch {
public:
    explicit TRunFailureWatch(TAdoConnection* connection)
    {
        if (connection)
            m_connection = QObject::connect(connection, &TAdoConnection::ExecuteComplete,
                                            [this](const TAdoExecuteCompleteEvent& event) {
                                                if (event.Status != TAdoEventStatus::OK
                                                    && event.Status != TAdoEventStatus::Cancelled)
                                                    m_failed = true;
                                            });
    }
    ~TRunFailureWatch() { QObject::disconnect(m_connection); }
    TRunFailureWatch(const TRunFailureWatch&) = delete;
    TRunFailureWatch& operator=(const TRunFailureWatch&) = delete;
    bool Failed() const { return m_failed; }

private:
    QMetaObject::Connection m_connection;
    bool m_failed = false;
};

} // namespace

void TMainForm::ExecuteActiveQuery()
{
    RunActiveDocument(false);
}

void TMainForm::ExecuteAllActiveQuery()
{
    RunActiveDocument(true);
}

void TMainForm::RunActiveDocument(bool wholeText)
{
    if (!GetActiveContentTab())
        return;
    if (!MainData->IsConnected()) {
        if (!ConfirmOkCancel(QStringLiteral("データベースに接続されていません。接続しますか？")))
            return;
        ConnectDatabase();
        if (!MainData->IsConnected())
            return;
    }
    // The connect step may have changed the tabs; the document is looked up afterwards.
    TContentTabSheet* tab = GetActiveContentTab();
    auto* form = tab ? qobject_cast<TBaseQueryForm*>(tab->Form()) : nullptr;
    auto* queryForm = qobject_cast<TQueryContentForm*>(form);
    if (!form || (wholeText && !queryForm))
        return;
    if (ApplicationOption.QueryConfirmExecute && !ConfirmOkCancel(QStringLiteral("実行します。よろしいですか？")))
        return;
    const QDateTime executeTime = QDateTime::currentDateTime();
    const TRunFailureWatch watch(MainData->ResultConn());
    if (wholeText)
        queryForm->ExecuteAll();
    else
        form->ExecuteQuery();
    // Only a run that returned and whose statements all succeeded gets its entry.
    if (!watch.Failed())
        HistoryExplorerAddHistory(form->SQL(), executeTime);
}

void TMainForm::CancelQuery()
{
    if (MainData->Idle())
        return;
    if (ConfirmOkCancel(QStringLiteral("キャンセルします。よろしいですか？")))
        MainData->CancelExecute();
}
