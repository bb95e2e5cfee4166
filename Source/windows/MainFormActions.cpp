// The main window's actions: their names, captions, shortcuts and hints, the handlers they
// run, and the rules that enable and check them.
#include "windows/MainFormM.h"

#include "core/MainDataM.h"
#include "windows/WorkSpacePageControl.h"
#include "documents/QueryContentFormM.h"

#include <QActionGroup>
#include <QMenu>
#include <QTabBar>

namespace {

const QString kFileCategory = QStringLiteral("ファイル");
const QString kDBCategory = QStringLiteral("データベース");
const QString kQueryCategory = QStringLiteral("クエリー");
const QString kViewCategory = QStringLiteral("表示");

} // namespace

QAction* TMainForm::NewAction(const char* name, const QString& category, const QString& caption,
                              const QString& shortcut, const QString& hint,
                              void (TMainForm::*handler)())
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setProperty("category", category);
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut));
    action->setToolTip(hint.isEmpty() ? caption : hint);
    action->setStatusTip(hint);
    connect(action, &QAction::triggered, this, [this, handler] {
        (this->*handler)();
        ActionListUpdate();
    });
    addAction(action);
    return action;
}

void TMainForm::CreateActions()
{
    FileNewPrjAction = NewAction("FileNewPrjAction", kFileCategory, QStringLiteral("プロジェクトを作成"),
                                 QStringLiteral("Shift+Ctrl+N"), QStringLiteral("新しいプロジェクトを作成します"),
                                 &TMainForm::FileNewPrjActionExecute);
    FileOpenPrjAction = NewAction("FileOpenPrjAction", kFileCategory, QStringLiteral("プロジェクトを開く..."),
                                  QStringLiteral("Shift+Ctrl+O"), QStringLiteral("既存のプロジェクトを開きます"),
                                  &TMainForm::FileOpenPrjActionExecute);
    FileSavePrjAction = NewAction("FileSavePrjAction", kFileCategory, QStringLiteral("プロジェクトを保存..."),
                                  QStringLiteral("Shift+Ctrl+S"), QStringLiteral("プロジェクトを保存します"),
                                  &TMainForm::FileSavePrjActionExecute);
    FileClosePrjAction = NewAction("FileClosePrjAction", kFileCategory, QStringLiteral("プロジェクトを閉じる"),
                                   QStringLiteral("Shift+Ctrl+X"), QStringLiteral("プロジェクトを閉じます"),
                                   &TMainForm::FileClosePrjActionExecute);
    FileChangePrjDirAction = NewAction("FileChangePrjDirAction", kFileCategory,
                                       QStringLiteral("プロジェクトフォルダの変更..."), QString(), QString(),
                                       &TMainForm::FileChangePrjDirActionExecute);

    DBConnectAction = NewAction("DBConnectAction", kDBCategory, QStringLiteral("データベースに接続..."),
                                QStringLiteral("Shift+Ctrl+C"), QStringLiteral("データベースに接続します"),
                                &TMainForm::DBConnectActionExecute);
    DBConnectUDLAction = NewAction("DBConnectUDLAction", kDBCategory, QStringLiteral("UDLファイルから接続..."),
                                   QString(), QStringLiteral("UDLファイルを使用してデータベースに接続します"),
                                   &TMainForm::DBConnectUDLActionExecute);
    DBConnectAsAction = NewAction("DBConnectAsAction", kDBCategory, QStringLiteral("別なデータベースに接続..."),
                                  QString(), QStringLiteral("別なデータベースに接続します"),
                                  &TMainForm::DBConnectAsActionExecute);
    DBDisconnectAction = NewAction("DBDisconnectAction", kDBCategory, QStringLiteral("データベースから切断"),
                                   QStringLiteral("Shift+Ctrl+D"), QStringLiteral("データベースから切断します"),
                                   &TMainForm::DBDisconnectActionExecute);
    DBSaveConnectionAction = NewAction("DBSaveConnectionAction", kDBCategory,
                                       QStringLiteral("現在の接続をUDLファイルに保存..."), QString(),
                                       QStringLiteral("現在のデータベース接続をUDLファイルに保存します"),
                                       &TMainForm::DBSaveConnectionActionExecute);
    DBShowConnStrAction = NewAction("DBShowConnStrAction", kDBCategory, QStringLiteral("接続文字列の表示..."),
                                    QString(), QStringLiteral("現在の接続の接続文字列を表示します"),
                                    &TMainForm::DBShowConnStrActionExecute);
    DBODBCAdminAction = NewAction("DBODBCAdminAction", kDBCategory, QStringLiteral("ODBCアドミニストレータ..."),
                                  QString(), QStringLiteral("ODBC Administrator を起動します"),
                                  &TMainForm::DBODBCAdminActionExecute);
    DBBeginTransAction = NewAction("DBBeginTransAction", kDBCategory, QStringLiteral("トランザクションの開始"),
                                   QStringLiteral("Shift+Alt+T"), QStringLiteral("トランザクションを開始します"),
                                   &TMainForm::DBBeginTransActionExecute);
    DBCommitTransAction = NewAction("DBCommitTransAction", kDBCategory, QStringLiteral("トランザクションのコミット"),
                                    QStringLiteral("Shift+Alt+C"), QStringLiteral("トランザクションをコミットします"),
                                    &TMainForm::DBCommitTransActionExecute);
    DBRollbackTransAction = NewAction("DBRollbackTransAction", kDBCategory,
                                      QStringLiteral("トランザクションのロールバック"), QStringLiteral("Shift+Alt+R"),
                                      QStringLiteral("トランザクションをロールバックします"),
                                      &TMainForm::DBRollbackTransActionExecute);
    DBUseClientCursorAction = NewAction("DBUseClientCursorAction", kDBCategory, QStringLiteral("クライアントカーソル"),
                                        QString(), QStringLiteral("クライアントカーソルを使用します"),
                                        &TMainForm::DBUseClientCursorActionExecute);
    DBUseServerCursorAction = NewAction("DBUseServerCursorAction", kDBCategory, QStringLiteral("サーバーカーソル"),
                                        QString(), QStringLiteral("サーバーカーソルを使用します"),
                                        &TMainForm::DBUseServerCursorActionExecute);
    m_cursorGroup = new QActionGroup(this);
    for (QAction* action : {DBUseClientCursorAction, DBUseServerCursorAction}) {
        action->setCheckable(true);
        m_cursorGroup->addAction(action);
    }
    DBAsyncExecuteAction = NewAction("DBAsyncExecuteAction", kDBCategory, QStringLiteral("クエリーを非同期実行する"),
                                     QString(), QString(), &TMainForm::DBAsyncExecuteActionExecute);
    DBAsyncExecuteAction->setCheckable(true);

    QueryNewAction = NewAction("QueryNewAction", kQueryCategory, QStringLiteral("クエリーを作成"),
                               QStringLiteral("Ctrl+N"), QStringLiteral("新しいクエリーを作成します"),
                               &TMainForm::QueryNewActionExecute);
    QueryOpenAction = NewAction("QueryOpenAction", kQueryCategory, QStringLiteral("クエリーを開く"),
                                QStringLiteral("Ctrl+O"), QStringLiteral("クエリーを開きます"),
                                &TMainForm::QueryOpenActionExecute);
    QuerySaveAction = NewAction("QuerySaveAction", kQueryCategory, QStringLiteral("クエリーを保存"),
                                QStringLiteral("Ctrl+S"), QStringLiteral("クエリーを保存します"),
                                &TMainForm::QuerySaveActionExecute);
    QuerySaveAsAction = NewAction("QuerySaveAsAction", kQueryCategory, QStringLiteral("クエリーを別名で保存..."),
                                  QString(), QStringLiteral("クエリーを別名で保存します"),
                                  &TMainForm::QuerySaveAsActionExecute);
    QuerySaveAllAction = NewAction("QuerySaveAllAction", kQueryCategory, QStringLiteral("すべてのクエリーを保存"),
                                   QString(), QString(), &TMainForm::QuerySaveAllActionExecute);
    QueryExecuteAction = NewAction("QueryExecuteAction", kQueryCategory, QStringLiteral("実行"),
                                   QStringLiteral("Ctrl+E"), QStringLiteral("選択しているクエリーを実行します"),
                                   &TMainForm::QueryExecuteActionExecute);
    QueryExecuteAllAction = NewAction("QueryExecuteAllAction", kQueryCategory, QStringLiteral("すべて実行"),
                                      QStringLiteral("Shift+Ctrl+E"), QStringLiteral("クエリーを実行します"),
                                      &TMainForm::QueryExecuteAllActionExecute);
    QueryCancelAction = NewAction("QueryCancelAction", kQueryCategory, QStringLiteral("キャンセル"),
                                  QStringLiteral("Ctrl+Alt+C"), QStringLiteral("実行中のクエリーをキャンセルします"),
                                  &TMainForm::QueryCancelActionExecute);
    QueryOpenHistoryAction = NewAction("QueryOpenHistoryAction", kQueryCategory, QStringLiteral("履歴からクエリーを開く"),
                                       QString(), QString(), &TMainForm::QueryOpenHistoryActionExecute);
    QueryDesignAction = NewAction("QueryDesignAction", kQueryCategory, QStringLiteral("クエリーデザイナ..."),
                                  QStringLiteral("Ctrl+Q"), QStringLiteral("クエリーデザイナを開きます"),
                                  &TMainForm::QueryDesignActionExecute);
    QueryResultAction = NewAction("QueryResultAction", kQueryCategory, QStringLiteral("実行結果の表示/非表示"),
                                  QStringLiteral("F6"), QStringLiteral("実行結果パネルの表示/非表示を切り替えます"),
                                  &TMainForm::QueryResultActionExecute);
    QueryResultAction->setCheckable(true);

    ViewCloseSelectedTabAction = NewAction("ViewCloseSelectedTabAction", kViewCategory, QStringLiteral("タブを閉じる"),
                                           QString(), QString(), &TMainForm::ViewCloseSelectedTabActionExecute);
    ViewCloseAllTabAction = NewAction("ViewCloseAllTabAction", kViewCategory, QStringLiteral("すべてのタブを閉じる"),
                                      QString(), QString(), &TMainForm::ViewCloseAllTabActionExecute);
    ViewPrevTabAction = NewAction("ViewPrevTabAction", kViewCategory, QStringLiteral("前のタブ"),
                                  QStringLiteral("Shift+Ctrl+Tab"), QString(), &TMainForm::ViewPrevTabActionExecute);
    ViewNextTabAction = NewAction("ViewNextTabAction", kViewCategory, QStringLiteral("次のタブ"),
                                  QStringLiteral("Ctrl+Tab"), QString(), &TMainForm::ViewNextTabActionExecute);
}

// The rules, evaluated at every idle moment. Commands that could free the running document, its
// dataset or the connection (closing tabs or the project, opening another project, connecting
// and disconnecting) wait until the run is over.
void TMainForm::ActionListUpdate()
{
    if (!MainData)
        return;
    const bool P = MainData->IsProjectOpen();
    const bool C = MainData->IsConnected();
    const bool I = MainData->Idle();
    const bool X = C && MainData->InTransaction();
    TContentTabSheet* contentTab = GetActiveContentTab();
    const bool T = contentTab != nullptr;
    auto* baseForm = T ? qobject_cast<TBaseQueryForm*>(contentTab->Form()) : nullptr;
    const bool B = baseForm != nullptr;
    TQueryContentForm* queryForm = GetActiveQueryForm();
    const bool Q = queryForm != nullptr;

    FileNewPrjAction->setEnabled(I);
    FileOpenPrjAction->setEnabled(I);
    FileSavePrjAction->setEnabled(P && I);
    FileClosePrjAction->setEnabled(P && I);
    m_recentPrjMenuItem->setEnabled(I);
    FileChangePrjDirAction->setEnabled(P);
    DBConnectAction->setEnabled(P && !C && I);
    DBConnectUDLAction->setEnabled(P && !C && I);
    DBConnectAsAction->setEnabled(P && I);
    DBDisconnectAction->setEnabled(C && P && I);
    DBSaveConnectionAction->setEnabled(C);
    DBShowConnStrAction->setEnabled(C);
    DBBeginTransAction->setEnabled(C && !X);
    DBCommitTransAction->setEnabled(X);
    DBRollbackTransAction->setEnabled(X);
    DBUseClientCursorAction->setEnabled(C);
    DBUseServerCursorAction->setEnabled(C);
    DBAsyncExecuteAction->setEnabled(C);
    QueryNewAction->setEnabled(P);
    QueryOpenAction->setEnabled(P);
    QuerySaveAction->setEnabled(P && Q && queryForm->IsModified());
    QuerySaveAsAction->setEnabled(P && Q);
    QuerySaveAllAction->setEnabled(P);
    QueryExecuteAction->setEnabled(P && I && B);
    QueryExecuteAllAction->setEnabled(P && I && Q);
    QueryCancelAction->setEnabled(P && !I);
    // The visual query designer is not built yet.
    QueryDesignAction->setEnabled(C && Q && QueryDesignerExists());
    QueryResultAction->setEnabled(B);
    QueryResultAction->setChecked(B && baseForm->IsResultPaneVisible());
    m_queryReOpenMenuItem->setEnabled(Q);
    ViewCloseSelectedTabAction->setEnabled(T && I);
    ViewCloseAllTabAction->setEnabled(T && I);
    ViewPrevTabAction->setEnabled(T);
    ViewNextTabAction->setEnabled(T);
    m_selectTabMenuItem->setEnabled(T);
    m_recentUdlMenuItem->setEnabled(P && !C && I);
    m_recentQueryMenuItem->setEnabled(P);
    if (MainData->CursorLocation() == 0)
        DBUseClientCursorAction->setChecked(true);
    else if (MainData->CursorLocation() == 1)
        DBUseServerCursorAction->setChecked(true);
    DBAsyncExecuteAction->setChecked(MainData->AsyncExecute());
    // A tab's close button is one more way to close it.
    QTabBar* tabBar = m_workSpacePageControl->tabBar();
    for (int i = 0; i < tabBar->count(); ++i)
        for (QTabBar::ButtonPosition side : {QTabBar::LeftSide, QTabBar::RightSide})
            if (QWidget* button = tabBar->tabButton(i, side))
                button->setEnabled(I);
}

void TMainForm::MainDataExecuteState(QObject*)
{
    const bool C = MainData->IsConnected();
    const bool I = MainData->Idle();
    QueryExecuteAction->setEnabled(C && I);
    QueryExecuteAllAction->setEnabled(C && I);
    QueryCancelAction->setEnabled(C && !I);
}

void TMainForm::FileNewPrjActionExecute() { NewProject(); }
void TMainForm::FileOpenPrjActionExecute() { OpenProject(); }
void TMainForm::FileSavePrjActionExecute() { SaveProjectAs(); }

void TMainForm::FileClosePrjActionExecute()
{
    bool cancelled = false;
    CloseProject(cancelled);
}

void TMainForm::FileChangePrjDirActionExecute() { ChangeProjectFolder(); }

void TMainForm::DBConnectActionExecute()
{
    if (!MainData->GetProjectConnectionString().isEmpty())
        ConnectProjectDatabase();
    else
        ConnectWithDialog();
}

void TMainForm::DBConnectUDLActionExecute() { ConnectUdlFile(); }
void TMainForm::DBConnectAsActionExecute() { ConnectWithDialog(); }
void TMainForm::DBDisconnectActionExecute() { DisconnectDatabase(); }
void TMainForm::DBSaveConnectionActionExecute() { SaveConnectionToUdl(); }
void TMainForm::DBShowConnStrActionExecute() { ShowConnectionString(); }
void TMainForm::DBODBCAdminActionExecute() { ShowOdbcAdministrator(); }
void TMainForm::DBBeginTransActionExecute() { MainData->BeginTrans(); }
void TMainForm::DBCommitTransActionExecute() { MainData->CommitTrans(); }
void TMainForm::DBRollbackTransActionExecute() { MainData->RollbackTrans(); }
void TMainForm::DBUseClientCursorActionExecute() { MainData->SetCursorLocation(0); }
void TMainForm::DBUseServerCursorActionExecute() { MainData->SetCursorLocation(1); }

void TMainForm::DBAsyncExecuteActionExecute()
{
    MainData->SetAsyncExecute(DBAsyncExecuteAction->isChecked());
}

void TMainForm::QueryNewActionExecute() { NewUntitledQuery(); }
void TMainForm::QueryOpenActionExecute() { OpenQueryFileDialog(); }

void TMainForm::QuerySaveActionExecute()
{
    bool cancelled = false;
    SaveActiveQuery(cancelled);
}

void TMainForm::QuerySaveAsActionExecute()
{
    bool cancelled = false;
    SaveActiveQueryAs(cancelled);
}

void TMainForm::QuerySaveAllActionExecute() { SaveAllQueries(); }
void TMainForm::QueryExecuteActionExecute() { ExecuteActiveQuery(); }
void TMainForm::QueryExecuteAllActionExecute() { ExecuteAllActiveQuery(); }
void TMainForm::QueryCancelActionExecute() { CancelQuery(); }
void TMainForm::QueryOpenHistoryActionExecute() { OpenQueryFromHistory(); }

void TMainForm::QueryDesignActionExecute()
{
    // Runs the visual query designer on the selection once the designer is built; until then
    // the action stays disabled.
}

void TMainForm::QueryResultActionExecute()
{
    // The check mark was inverted by the click; only a query document shows the change.
    if (TQueryContentForm* form = GetActiveQueryForm())
        form->SetResultPaneVisible(QueryResultAction->isChecked());
}

void TMainForm::ViewCloseSelectedTabActionExecute() { CloseActiveTab(); }

void TMainForm::ViewCloseAllTabActionExecute()
{
    bool cancelled = false;
    CloseAllTabs(cancelled);
}

void TMainForm::ViewPrevTabActionExecute() { m_workSpacePageControl->SelectNextPage(false); }
void TMainForm::ViewNextTabActionExecute() { m_workSpacePageControl->SelectNextPage(true); }
