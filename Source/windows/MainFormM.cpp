// The main window's frame: the work area, its drop target and tab pop-up menu, the sub-menus
// the commands fill (tab list, reopen in an encoding, recently-used lists), and closing.
#include "windows/MainFormM.h"

#include "core/AppOption.h"
#include "core/FontSubstitution.h"
#include "core/FormStorage.h"
#include "core/MainDataM.h"
#include "core/OpenFileHistories.h"
#include "windows/WorkSpacePageControl.h"
#include "documents/ContentFormM.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

// Builds the main window and wires it to the rest of the program: the constructor registers the
// window in the global pointers, creates the actions, work area, menus, toolbars, status bar and
// recently-used lists in a fixed order, then starts a 100 ms timer that keeps the actions'
// enabling current. The work area panel is the drop target, and its event filter turns dropped
// local files into a list handed to JvDragDropDrop. The tab bar's mouse and paint callbacks, its
// close buttons and its tab changes are routed to the work-area handlers. Closing runs
// FormCloseQuery, then FormClose and CloseToolWindows, only when the query allowed it.
TMainForm* MainForm = nullptr;

// The glyphs live in the static library of the windows; the call keeps them linked in.
static void InitGlyphResources() { Q_INIT_RESOURCE(glyphs); }

namespace {

// The files of a drop, when it brings local files at all.
QStringList LocalFilesOf(const QMimeData* data)
{
    // Empty for a null payload, for one without URLs, and for one whose URLs are all non-local, so
    // such drops are not accepted.
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent), TBaseForm(this)
{
    MainForm = this;
    MainFormIntf = this;
    setObjectName(QStringLiteral("MainForm"));
    // The main window's placement is not kept from one run to the next.
    JvFormStorage().SetActive(false);
    // Default size; nothing stored replaces it.
    resize(800, 600);

    InitGlyphResources();
    // Actions come first: CreateWorkSpace and CreateToolBars look them up with Action(), which
    // gives nullptr for one not yet made.
    CreateActions();
    CreateWorkSpace();
    CreateMenus();
    CreateBookMarkMenus();
    CreateMainMenu();
    CreateToolBars();
    CreateStatusBar();
    // Needs CreateMenus to have run, since each history list is handed its sub-menu pointer here.
    ConnectHistories();

    if (MainData) {
        connect(MainData, &TMainData::OnExecuteState, this, &TMainForm::MainDataExecuteState);
        // The transaction step is ignored; only the result sets are passed on to be read to the
        // end.
        MainData->SetReadRestGate([this](TAdoTransactionStep, const QList<TAdoDataSet*>& results) {
            ReadRestOfResults(results);
        });
    }

    // The connection is kept so the destructor can cut it before the widgets are freed.
    m_focusTracking = connect(qApp, &QApplication::focusChanged, this, &TMainForm::FocusChanged);
    // The actions follow the state whenever the application is idle.
    m_idleTimer = new QTimer(this);
    m_idleTimer->setInterval(100);
    connect(m_idleTimer, &QTimer::timeout, this, &TMainForm::ActionListUpdate);
    m_idleTimer->start();
    UpdateCaption();
    // One update now so the actions are right before the first timer tick.
    ActionListUpdate();
}

TMainForm::~TMainForm()
{
    // The widgets going away below move the focus; this window no longer follows it.
    disconnect(m_focusTracking);
    // Tabs go before the window's own parts they refer to.
    for (TContentTabSheet* tab : ContentTabs())
        delete tab;
    // The globals are cleared only if they still point at this window, so another one registered
    // later keeps its pointer.
    if (MainForm == this)
        MainForm = nullptr;
    if (MainFormIntf == this)
        MainFormIntf = nullptr;
}

void TMainForm::CreateWorkSpace()
{
    m_workSpacePanel = new QWidget(this);
    m_workSpacePanel->setObjectName(QStringLiteral("WorkSpacePanel"));
    m_workSpacePanel->setAcceptDrops(true);
    m_workSpacePanel->installEventFilter(this);
    auto* layout = new QVBoxLayout(m_workSpacePanel);
    layout->setContentsMargins(0, 0, 0, 0);

    m_workSpacePageControl = new TWorkSpacePageControl(m_workSpacePanel);
    m_workSpacePageControl->setObjectName(QStringLiteral("WorkSpacePageControl"));
    QTabBar* tabs = m_workSpacePageControl->tabBar();
    // The tab captions get a fixed font, separate from the general font that ApplyOptions sets on
    // the window.
    tabs->setFont(SettingFont(tabs->font(), QStringLiteral("Tahoma"), 9));
    m_workSpacePageControl->setTabsClosable(ApplicationOption.GeneralShowCloseBox);
    layout->addWidget(m_workSpacePageControl);
    setCentralWidget(m_workSpacePanel);

    TWorkSpaceTabBar* tabBar = m_workSpacePageControl->TabBar();
    // The tab bar reports raw mouse and paint events through these callbacks; tab dragging and
    // drop highlighting are built on them in the handlers.
    tabBar->OnMouseDown = [this](const QPoint& p, Qt::MouseButton b) { WorkSpacePageControlMouseDown(p, b); };
    tabBar->OnMouseMove = [this](const QPoint& p, Qt::MouseButtons b) { WorkSpacePageControlMouseMove(p, b); };
    tabBar->OnMouseUp = [this](const QPoint& p, Qt::MouseButton b) { WorkSpacePageControlMouseUp(p, b); };
    tabBar->OnAfterDrawTabs = [this](QPainter& painter) { WorkSpacePageControlAfterDrawTabs(painter); };
    // The close button passes the tab's index; the handler decides whether the tab may go.
    connect(m_workSpacePageControl, &QTabWidget::tabCloseRequested, this, &TMainForm::WorkSpaceTabSheetCanClose);
    connect(m_workSpacePageControl, &QTabWidget::currentChanged, this, &TMainForm::WorkSpacePageControlChange);

    m_tabPopupMenu = new QMenu(this);
    m_tabPopupMenu->setObjectName(QStringLiteral("TabPopupMenu"));
    m_tabPopupMenu->addAction(Action("ViewCloseSelectedTabAction"));
    m_tabPopupMenu->addAction(Action("ViewCloseAllTabAction"));
    m_tabPopupMenu->addSeparator();
    m_tabPopupMenu->addAction(Action("QueryExecuteAction"));
    m_tabPopupMenu->addAction(Action("QueryExecuteAllAction"));
    m_tabPopupMenu->addSeparator();
    m_tabPopupMenu->addAction(Action("QueryDesignAction"));
    m_tabPopupMenu->addAction(Action("QueryResultAction"));
    tabBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabBar, &QWidget::customContextMenuRequested, this,
            [this, tabBar](const QPoint& position) {
                // Refreshes the enabling first so the menu shows the current state instead of the
                // one from the last timer tick.
                ActionListUpdate();
                m_tabPopupMenu->popup(tabBar->mapToGlobal(position));
            });
}

void TMainForm::CreateMenus()
{
    m_selectTabMenuItem = new QMenu(QStringLiteral("タブの一覧"), this);
    m_selectTabMenuItem->setObjectName(QStringLiteral("SelectTabMenuItem"));

    // Tag = the menu's encoding number: "Unicode UTF-7" is tag 7 though its code is 8.
    m_queryReOpenMenuItem = new QMenu(QStringLiteral("開き直す"), this);
    m_queryReOpenMenuItem->setObjectName(QStringLiteral("QueryReOpenMenuItem"));
    // The empty entry becomes a separator and takes no tag, so the eight captions get tags 0 to 7
    // in order, 0 meaning automatic detection.
    const QStringList reopenItems = {QStringLiteral("自動認識"), QString(),
                                     QStringLiteral("日本語 Shift-JIS"), QStringLiteral("日本語 JIS"),
                                     QStringLiteral("日本語 EUC"), QStringLiteral("Unicode UTF-16"),
                                     QStringLiteral("Unicode UTF-16(BE)"), QStringLiteral("Unicode UTF-8"),
                                     QStringLiteral("Unicode UTF-7")};
    int tag = 0;
    for (const QString& caption : reopenItems) {
        if (caption.isEmpty()) {
            m_queryReOpenMenuItem->addSeparator();
            continue;
        }
        QAction* item = m_queryReOpenMenuItem->addAction(caption);
        item->setData(tag++);
        // The item itself is captured so the click handler can read its tag from the action's
        // data.
        connect(item, &QAction::triggered, this, [this, item] { QueryReOpenCODEMenuItemClick(item); });
    }

    m_recentPrjMenuItem = new QMenu(QStringLiteral("最近使ったプロジェクト"), this);
    m_recentPrjMenuItem->setObjectName(QStringLiteral("RecentPrjMenuItem"));
    m_recentQueryMenuItem = new QMenu(QStringLiteral("最近使ったクエリー"), this);
    m_recentQueryMenuItem->setObjectName(QStringLiteral("RecentQueryMenuItem"));
    m_recentUdlMenuItem = new QMenu(QStringLiteral("最近使ったUDLファイル"), this);
    m_recentUdlMenuItem->setObjectName(QStringLiteral("RecentUdlMenuItem"));
    // Registered by object name so the menus can be found by name later.
    for (QMenu* menu : {m_selectTabMenuItem, m_queryReOpenMenuItem, m_recentPrjMenuItem, m_recentQueryMenuItem,
                        m_recentUdlMenuItem})
        m_menusByName.insert(menu->objectName(), menu);
}

void TMainForm::ConnectHistories()
{
    m_recentPrjHistories = new TOpenFileHistories(this);
    m_recentPrjHistories->SetSubFileItem(m_recentPrjMenuItem);
    connect(m_recentPrjHistories, &TOpenFileHistories::OnOpenFile, this, &TMainForm::RecentPrjHistoriesOpenFile);
    m_recentQueryHistories = new TOpenFileHistories(this);
    m_recentQueryHistories->SetSubFileItem(m_recentQueryMenuItem);
    connect(m_recentQueryHistories, &TOpenFileHistories::OnOpenFile, this, &TMainForm::RecentQueryHistoriesOpenFile);
    m_recentUdlHistories = new TOpenFileHistories(this);
    m_recentUdlHistories->SetSubFileItem(m_recentUdlMenuItem);
    connect(m_recentUdlHistories, &TOpenFileHistories::OnOpenFile, this, &TMainForm::RecentUdlHistoriesOpenFile);
}

void TMainForm::LoadRecentHistories()
{
    // All three lists use the same settings key; they differ only in the names passed to
    // LoadHistories.
    const QString key = QString::fromLatin1(TApplicationOption::ProductKey);
    m_recentPrjHistories->SetRegKey(key);
    m_recentUdlHistories->SetRegKey(key);
    m_recentQueryHistories->SetRegKey(key);
    m_recentPrjHistories->LoadHistories(QStringLiteral("RecentProject"));
    m_recentUdlHistories->LoadHistories(QStringLiteral("RecentUdlFile"));
    m_recentQueryHistories->LoadHistories(QStringLiteral("RecentQuery"));
}

void TMainForm::SaveRecentHistories()
{
    // These names must match the ones given to LoadHistories, or the lists are written where they
    // are not read back.
    m_recentPrjHistories->SaveHistories(QStringLiteral("RecentProject"));
    m_recentUdlHistories->SaveHistories(QStringLiteral("RecentUdlFile"));
    m_recentQueryHistories->SaveHistories(QStringLiteral("RecentQuery"));
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // Files dropped on the work area open as query documents.
    if (watched == m_workSpacePanel) {
        if (event->type() == QEvent::DragEnter) {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            // The drag is accepted only when it carries at least one local file; otherwise it goes
            // on to the base class.
            if (!LocalFilesOf(drag->mimeData()).isEmpty()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            const QStringList files = LocalFilesOf(drop->mimeData());
            if (!files.isEmpty()) {
                drop->acceptProposedAction();
                // The event is consumed here, so the panel's own drop handling never sees it.
                JvDragDropDrop(files);
                return true;
            }
        }
    }
    // Other watched objects and unhandled events fall through unchanged.
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    FormCloseQuery(this, canClose);
    // Ignoring the event keeps the window open, for example while a running query has to end
    // first.
    if (!canClose) {
        event->ignore();
        return;
    }
    FormClose(this);
    // After FormClose, so the separate windows are closed only once the close is certain.
    CloseToolWindows();
    event->accept();
}
