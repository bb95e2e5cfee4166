#pragma once
#include "Common/TextFileEncoding.h"
#include "core/BaseFormM.h"
#include "core/MainFormIntf.h"
#include "explorers/LoginPromptFormM.h"
#include "windows/MainFormActionTable.h"

#include <QBasicTimer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

class QActionGroup;
class QDockWidget;
class QLabel;
class QToolBar;
class QMenu;
class QPainter;
class QTimer;
class TAdoDataSet;
class TContentForm;
class TContentTabSheet;
class TOpenFileHistories;
class TQueryContentForm;
class TWorkSpacePageControl;

// The main window: the workspace tabs and the commands on documents (MainFormTabs.cpp,
// MainFormFiles.cpp, MainFormExecute.cpp), the project and connection commands
// (MainFormProject.cpp, MainFormConnection.cpp), the actions and their enabling
// (MainFormActions.cpp) and the calls into the tool windows (MainFormToolWindows.cpp).
//
// Nothing that frees the running document, its dataset or the connection may run while a query
// runs: the commands that close tabs or the project, or connect and disconnect, are disabled
// then, and the operations behind them refuse as well.
class TMainForm : public QMainWindow, public TBaseForm, public IMainForm {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Work area.
    QWidget* WorkSpacePanel() const { return m_workSpacePanel; }
    TWorkSpacePageControl* WorkSpacePageControl() const { return m_workSpacePageControl; }
    QMenu* TabPopupMenu() const { return m_tabPopupMenu; }
    QMenu* SelectTabMenuItem() const { return m_selectTabMenuItem; }
    QMenu* QueryReOpenMenuItem() const { return m_queryReOpenMenuItem; }
    QMenu* RecentPrjMenuItem() const { return m_recentPrjMenuItem; }
    QMenu* RecentQueryMenuItem() const { return m_recentQueryMenuItem; }
    QMenu* RecentUdlMenuItem() const { return m_recentUdlMenuItem; }
    TOpenFileHistories* RecentPrjHistories() const { return m_recentPrjHistories; }
    TOpenFileHistories* RecentQueryHistories() const { return m_recentQueryHistories; }
    TOpenFileHistories* RecentUdlHistories() const { return m_recentUdlHistories; }

    // Number of the next "Untitled%d" query tab.
    int UntitledCounter = 1;
    // The file names of the query tabs closed since the project close began (empty for an
    // untitled one), in closing order.
    QStringList ClosedFiles;
    // Tab under the pointer while a tab is dragged, else -1.
    int DropTabIndex = -1;
    int MouseDownX = 0;
    int MouseDownY = 0;

    // Tabs (MainFormTabs.cpp).
    TContentTabSheet* AddQueryTab(const QString& caption);
    TContentTabSheet* AddTableTab(const QString& caption);
    TContentTabSheet* AddProcTab(const QString& caption);
    // Places a new tab sheet (of any document class) as the last, active tab.
    TContentTabSheet* AddContentTab(TContentTabSheet* sheet, const QString& caption);
    void NewUntitledQuery();
    TContentTabSheet* GetActiveContentTab() const;
    TContentTabSheet* GetActiveQueryTab() const;
    TQueryContentForm* GetActiveQueryForm() const override;
    TContentTabSheet* FindQueryTabByFile(const QString& path) const;
    QList<TContentTabSheet*> ContentTabs() const;
    bool CanCloseTab(TContentTabSheet* tab);
    void CloseActiveTab();
    void CloseAllTabs(bool& cancelled);
    bool IsTabDragging() const { return m_tabDragging; }

    // Document commands (MainFormFiles.cpp, MainFormExecute.cpp).
    void OpenQueryFile(const QString& path) override;
    void OpenQueryFileDialog();
    void OpenQueryFiles(const QStringList& paths) override;
    void OpenQueryFileAndFind(const QString& path, const QString& phrase) override;
    void OpenQueryFromHistory() override;
    void OpenRecordCount(const QString& schema, const QString& name) override;
    void OpenTableContent(const QString& schema, const QString& name, bool execute) override;
    void OpenProcContent(const QString& schema, const QString& name, bool execute) override;
    void SaveActiveQuery(bool& cancelled);
    void SaveActiveQueryAs(bool& cancelled);
    void SaveAllQueries();
    void QueryReOpenCODEMenuItemClick(QAction* sender);
    void ExecuteActiveQuery();
    void ExecuteAllActiveQuery();
    void CancelQuery();

    // Project commands (MainFormProject.cpp).
    void NewProject();
    void OpenProject();
    void OpenLastProject();
    void OpenProjectFromCommandLine(const QString& argument);
    void RecentPrjHistoriesOpenFile(QObject* sender, const QString& fileName);
    void CloseProject(bool& cancelled);
    void SaveProjectAs();
    void ChangeProjectFolder();
    void ReopenProjectFiles();
    void StoreProjectFiles();
    void UpdateCaption();

    // Connection commands (MainFormConnection.cpp).
    // With the project's stored connection string, else through the connect dialog.
    void ConnectDatabase();
    void ConnectProjectDatabase();
    void ConnectWithDialog();
    void ConnectUdlFile();
    void DisconnectDatabase();
    // Reads the rest of results a transaction step would end, with progress and a cancel that
    // leaves them unread (the step is then refused).
    void ReadRestOfResults(const QList<TAdoDataSet*>& results);
    void RecentUdlHistoriesOpenFile(QObject* sender, const QString& fileName);
    void SaveConnectionToUdl();
    void ShowConnectionString();
    void ShowOdbcAdministrator();

    // The three recently-used lists, read from and written to the settings.
    void LoadRecentHistories();
    void SaveRecentHistories();

    // Enabling of the actions (MainFormActions.cpp); runs on a short timer while the
    // application is idle, and after every command.
    void ActionListUpdate();
    void MainDataExecuteState(QObject* sender);

    // Docks the tool windows that exist in the default arrangement: the query explorer on the
    // left, the database and history explorers as tabs of one group on the right, 200 pixels
    // wide (MainFormToolWindows.cpp).
    void DockToolWindows();

    // The caption's second half: "No Project", "Untitled Project" or the project file.
    QString ProjectCaptionName() const;
    // "a.b.sql" -> "a.b.bak": the file with its last extension replaced by ".bak".
    static QString BackupFileName(const QString& fileName);
    // The entries of the save dialog's encoding combo box, and what they stand for.
    static QStringList SaveEncodingNames();
    // Position of an encoding name in SaveEncodingNames (letter case ignored), -1 when absent.
    static int SaveEncodingIndexOf(const QString& name);
    static TTextEncoding SaveEncodingOfIndex(int index);

    // The actions, made from the action table in its order; Action() finds one by its name
    // (nullptr for a name not in the table).
    QAction* Action(const char* name) const;
    const QList<QAction*>& Actions() const { return m_actions; }
    // The table the actions are made from: one row per command (MainFormActions.cpp).
    static std::span<const TActionDef> ActionTable();
    // The shortcuts a row gives its action before the user's own replace them.
    static QList<QKeySequence> DefaultShortCuts(const TActionDef& def);
    // The menu bar's menus and their sub-menus (MainFormMenus.cpp); Menu() finds one by name.
    static std::span<const TMenuDef> MenuTable();
    static std::span<const TMenuRuleDef> MenuRuleTable();
    QMenu* Menu(const char* name) const;
    TActionState CurrentActionState() const;
    // The control the editing commands act on and their rules judge: the focused one, or while
    // a menu has the focus, the one that had it before; null when it is not of this window.
    QWidget* CommandFocusWidget() const;

    // Commands of the file, tool and help menus (MainFormTools.cpp).
    // Printer set-up through the prompter, then the active query document's picture, scaled
    // onto one page.
    void PrintActiveQueryForm();
    // Edit and search commands of the main window itself (MainFormEditCommands.cpp).
    void BuildCodeToClipboard(int builderIndex);
    void ExtractSQLFromClipboard(QChar quote); // a null quote asks for it
    void SetBookMarkMenuItemClick(int number);
    void GotoBookMarkMenuItemClick(int number);
    void SearchBookMarkMenuItemClick(QMenu* menu);
    void DeleteAllBookMarks();
    class TOleddEditor* BookMarkEditor() const;
    static int BookMarkRow(const class TOleddEditor* editor, int number);
    bool TextSearchExists() const;
    void ShowTextSearch();
    // The windows of their own (text search, query designer) close with the main window, so
    // none keeps the program running without it.
    void CloseToolWindows();
    // Starts the file comparison program on exactly two files.
    void CompareFiles(const QStringList& paths);
    void ShowHelp();
    void ShowVersion();
    void ShowOptionDialog();
    void RunQueryDesigner();

    // Tool windows and toolbars by object name ("QueryExplorer", "StandardToolBar" ...);
    // a window or bar that does not exist yet is not shown and cannot be toggled.
    bool ToolWindowExists(const char* name) const;
    bool IsToolWindowShown(const char* name) const;
    void ToggleToolWindow(const char* name);
    QToolBar* ToolBarNamed(const char* name) const;
    bool IsToolBarShown(const char* name) const;
    void ToggleToolBar(const char* name);
    // Default docking, widths and toolbars; writes only the removal of the stored dock layout.
    void ResetLayout();
    const QList<QToolBar*>& ToolBars() const { return m_toolBars; }
    // The toolbar layout string of the settings ("true,11,2;true,303,2;false,627,2;").
    QString ToolBarLayoutString() const;
    void ApplyToolBarLayout(const QString& layout);
    void ShowDefaultToolBars();
    // The dock layout under "DockingLayout": restored at start (the default one when missing or
    // unreadable), stored at exit.
    void RestoreDockLayout();
    void SaveDockLayout();
    // Display settings to the window, the tool windows and every tab (MainFormLayout.cpp).
    void ApplyOptions();

    // The user's shortcuts (MainFormShortCuts.cpp). ShortCutsOf gives what an action is
    // configured with (primary first, then the secondary keys), which may hold a key an earlier
    // action has taken; the action itself carries only the keys it can fire.
    void LoadShortCuts();
    void SaveShortCuts();
    QList<QKeySequence> ShortCutsOf(const QAction* action) const;
    void SetShortCutsOf(QAction* action, const QList<QKeySequence>& keys);

    // The status bar's panels (MainFormStatusBar.cpp).
    void UpdateStatusBar() override;
    QString StatusPanelText(int index) const;

    // --- Start-up and shut-down (MainFormStartup.cpp) ---
    // Set once the splash has been shown: it is never shown twice in one process.
    bool SplashShown = false;
    // Run once after all long-lived windows exist, before the event loop; the first program
    // argument, if any, names the project to open. The second form takes the arguments after
    // the program name as given.
    void InitializeWorkspace();
    void InitializeWorkspace(const QStringList& arguments);
    // Closing: the running query, then the project; CanClose false keeps the window open.
    // Answering Yes to cancel a running query closes the window once the run has ended.
    void FormCloseQuery(QObject* Sender, bool& CanClose);
    // After the close was allowed: stores the recently-used lists and closes what is open.
    void FormClose(QObject* Sender);

private:
    // A document that must not be freed now (its run is in the executor, or its result waits
    // for rows), if any.
    class TBaseQueryForm* BusyQueryForm() const;
    bool m_closeAfterRun = false; // a cancelled run is unwinding; the window closes after it
    // --- end of start-up and shut-down ---

protected:
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Layout and actions (MainFormM.cpp, MainFormActions.cpp).
    void CreateWorkSpace();
    void CreateMenus();
    void CreateMainMenu();
    void CreateBookMarkMenus();
    void CreateToolBars();
    void CreateStatusBar();
    int ToolBarAreaTop() const;
    QList<QDockWidget*> ToolWindows() const;
    void DockToolWindowsByDefault();
    QString ExecutionStateText() const;
    void ApplyShortCuts();
    void ViewResetLayoutActionExecute();
    void RepaintStatusBarNow();
    void CreateActions();
    void FocusChanged(QWidget* old, QWidget* now);
    void ConnectHistories();

    // Work-area events (MainFormTabs.cpp).
    void WorkSpaceTabSheetCanClose(int index);
    void WorkSpacePageControlChange(int index);
    void WorkSpacePageControlMouseDown(const QPoint& position, Qt::MouseButton button);
    void WorkSpacePageControlMouseMove(const QPoint& position, Qt::MouseButtons buttons);
    void WorkSpacePageControlMouseUp(const QPoint& position, Qt::MouseButton button);
    void WorkSpacePageControlStartDrag();
    void WorkSpacePageControlDragOver(const QPoint& position);
    void WorkSpacePageControlDragDrop(const QPoint& position);
    void WorkSpacePageControlEndDrag();
    void WorkSpacePageControlAfterDrawTabs(QPainter& painter);
    void JvDragDropDrop(const QStringList& files);
    void RecentQueryHistoriesOpenFile(QObject* sender, const QString& fileName);
    void FreeTab(TContentTabSheet* tab);
    bool QueryRunning() const;

    // Saving (MainFormFiles.cpp): the commands act on a given tab, so a close button saves
    // its own tab whichever tab is active.
    void SaveQueryTab(TContentTabSheet* tab, bool& cancelled);
    void SaveQueryTabAs(TContentTabSheet* tab, bool& cancelled);
    // Asks for a file name and an encoding; empty when cancelled or when the user declined to
    // overwrite an existing file.
    QString AskSaveFileName(const QString& proposedName, TTextEncoding& encoding);
    void BackupAndSave(TQueryContentForm* form);
    // The execute commands' shared steps: the selection or whole text of the active document.
    void RunActiveDocument(bool wholeText);

    // Project steps (MainFormProject.cpp).
    enum class TProjectSource { Dialog, LastProject, CommandLine, Recent };
    void OpenProjectFile(TProjectSource source, const QString& givenFile);
    void ProjectTail();

    // Tool windows (MainFormToolWindows.cpp): the query, database and history explorers, the
    // query designer and the connect dialog. A call to a window that is not built yet does
    // nothing.
    void QueryExplorerSetRoot(const QString& folder);
    void QueryExplorerClearRoot();
    QString QueryExplorerSelectedFolder() const;
    void HistoryExplorerLoadHistory();
    void HistoryExplorerCloseHistory();
    void HistoryExplorerAddHistory(const QString& sql, const QDateTime& executeTime);
    QString HistoryExplorerSelectedSQL() const;
    int HistoryExplorerSelectedHistoryID() const;
    void DatabaseExplorerClearTrees();
    void DatabaseExplorerClearColumns();
    void QueryDesignerReset();
    bool QueryDesignerExists() const;
    // The paths selected in the query explorer's file list; its delete command.
    QStringList QueryExplorerSelectedFiles() const;
    void QueryExplorerDeleteSelected();
    void DockExplorer(class TExplorerForm* form, Qt::DockWidgetArea area);
    // The explorers take the current settings (fonts, tree, hint and file-extension options).
    void ExplorersApplyOptions();
    // The connection string of the connect dialog; false when it was cancelled.
    bool AskConnectionString(QString& connectionString);

    QWidget* m_workSpacePanel = nullptr;
    TWorkSpacePageControl* m_workSpacePageControl = nullptr;
    QMenu* m_tabPopupMenu = nullptr;
    QMenu* m_selectTabMenuItem = nullptr;
    QMenu* m_queryReOpenMenuItem = nullptr;
    QMenu* m_recentPrjMenuItem = nullptr;
    QMenu* m_recentQueryMenuItem = nullptr;
    QMenu* m_recentUdlMenuItem = nullptr;
    TOpenFileHistories* m_recentPrjHistories = nullptr;
    TOpenFileHistories* m_recentQueryHistories = nullptr;
    TOpenFileHistories* m_recentUdlHistories = nullptr;
    QList<QAction*> m_actions;                // in table order
    QHash<QString, QAction*> m_actionsByName;
    QHash<QString, QMenu*> m_menusByName;
    QList<QToolBar*> m_toolBars;               // in layout-string order
    QList<class TStatusPanel*> m_statusPanels;
    QElapsedTimer m_statusPainted;             // last repaint for an execute-state event
    QBasicTimer m_statusCatchUp;
    QList<QAction*> m_executeStateActions;
    QHash<const QAction*, QList<QKeySequence>> m_configuredShortCuts;
    QTimer* m_idleTimer = nullptr;
    QPointer<QWidget> m_focusBeforeMenu;       // see CommandFocusWidget
    QMetaObject::Connection m_focusTracking;
    QPointer<QWidget> m_currentPage;   // the page the tab-change gate last let through
    bool m_revertingPage = false;
    bool m_tabDragging = false;
    bool m_batchingRecentQueries = false; // files are added; the list is written afterwards
    // The connections this window opens ask for missing credentials in the login prompt.
    TLoginPromptInstaller m_loginPrompt;
};

// The main window of the process (set while it exists).
extern TMainForm* MainForm;
