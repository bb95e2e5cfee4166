// Executing the active document, executing the whole query text, cancelling, and the history
// entry written after every run that returned without an exception.
#include "windows/MainFormM.h"

#include "core/AppOption.h"
#include "core/MainDataM.h"
#include "core/Prompter.h"
#include "documents/QueryContentFormM.h"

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
    if (wholeText)
        queryForm->ExecuteAll();
    else
        form->ExecuteQuery();
    // A statement the database refused ends the run normally (its error is in the messages), so
    // the entry is written then too; only a run that raised leaves none.
    HistoryExplorerAddHistory(form->SQL(), executeTime);
}

void TMainForm::CancelQuery()
{
    if (MainData->Idle())
        return;
    if (ConfirmOkCancel(QStringLiteral("キャンセルします。よろしいですか？")))
        MainData->CancelExecute();
}
