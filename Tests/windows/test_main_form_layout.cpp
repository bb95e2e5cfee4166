// The main window's frame: toolbars and their layout string, the docking of the tool windows,
// the user's shortcuts across restarts, and the status bar.
#include "MainFormTestKit.h"
#include "WaitUntil.h"

#include "core/ShortCutText.h"
#include "windows/WorkSpacePageControl.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFontInfo>
#include <QLabel>
#include <QStatusBar>
#include <QTabBar>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>

using namespace MainFormTestKit;

namespace {

// Fixture for main-window layout tests: removes the stored shortcuts and dock layout after each
// test, rebuilds the main window over the same storage, and adds named tool windows.
class MainFormLayout : public MainFormFixture {
protected:
    void TearDown() override
    {
        // Nothing of one test's storage reaches the next.
        data->AppStorage().DeleteSubTree(QStringLiteral("ShortCuts"));
        data->AppStorage().DeleteValue(QStringLiteral("DockingLayout"));
        MainFormFixture::TearDown();
    }
    // A new main window, as after a restart (the storage stays).
    void Restart()
    {
        // The old window is destroyed before the new one is built, so only one main window exists
        // at a time. Its child docks go with it.
        form.reset();
        form = std::make_unique<TMainForm>();
    }
    QDockWidget* AddToolWindow(const char* name)
    {
        // The dock is a child of the form and gets its name as objectName, so the tests can find
        // it with findChild by that name.
        auto* dock = new QDockWidget(QString::fromLatin1(name), form.get());
        dock->setObjectName(QString::fromLatin1(name));
        dock->setWidget(new QWidget(dock));
        // Every tool window starts in the left area. ResetLayout or RestoreDockLayout then decides
        // where it really goes.
        form->addDockWidget(Qt::LeftDockWidgetArea, dock);
        return dock;
    }
    QToolBar* Bar(const char* name) const { return form->ToolBarNamed(name); }
};

TEST_F(MainFormLayout, ToolBarsHoldTheirCommandsInOrder)
{
    // Turns a bar into one string of action object names, with "-" for each separator, so order
    // and grouping are compared at once. For example, actions A, separator, B give "A - B".
    auto names = [](const QToolBar* bar) {
        QStringList list;
        for (QAction* action : bar->actions())
            list << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
        return list.join(u' ');
    };
    EXPECT_EQ(names(Bar("StandardToolBar")),
              QStringLiteral("QueryNewAction QueryOpenAction QuerySaveAction QueryDeleteAction - DBConnectAction "
                             "DBDisconnectAction - QueryResultAction ViewParamPanelAction QueryDesignAction - "
                             "QueryExecuteAction QueryCancelAction"));
    EXPECT_EQ(names(Bar("ViewToolBar")), QStringLiteral("ViewQueryExplorerAction ViewDatabaseExplorerAction "
                                                        "ViewHistoryExplorerAction - ToolOptionAction HelpHelpAction"));
    EXPECT_EQ(Bar("StandardToolBar")->windowTitle(), QStringLiteral("標準"));
    // The test does not fix the bar's starting state. It only requires that, after the toggle, the
    // bar's visibility and the action's check mark agree.
    form->Action("ViewViewToolBarAction")->trigger();
    EXPECT_EQ(Bar("ViewToolBar")->isHidden(), !form->Action("ViewViewToolBarAction")->isChecked());
}

TEST_F(MainFormLayout, LayoutStringPlacesBarsInRowsAndReadsBackTheSame)
{
    form->show();
    // Each ";"-ended entry is "visible,left,top" for Standard, Edit and View in that order. Here
    // Standard and Edit share top 2, so they form one row, and View is hidden.
    form->ApplyToolBarLayout(QStringLiteral("true,11,2;true,303,2;false,627,2;"));
    QApplication::processEvents();
    EXPECT_FALSE(Bar("StandardToolBar")->isHidden());
    EXPECT_FALSE(Bar("EditToolBar")->isHidden());
    EXPECT_TRUE(Bar("ViewToolBar")->isHidden());
    // No break before Edit means it continues Standard's row rather than starting a new one.
    EXPECT_FALSE(form->toolBarBreak(Bar("EditToolBar")));
    EXPECT_EQ(Bar("StandardToolBar")->y(), Bar("EditToolBar")->y());
    // The written positions are real pixel positions and may differ from those applied, so only
    // the shape is checked. Applying the written string again must then give back exactly the same
    // string.
    const QString written = form->ToolBarLayoutString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^true,\\d+,\\d+;true,\\d+,\\d+;false,\\d+,\\d+;$")).match(written).hasMatch())
        << written.toStdString();
    form->ApplyToolBarLayout(written);
    QApplication::processEvents();
    EXPECT_EQ(form->ToolBarLayoutString(), written);

    // Two rows: the second top starts a new row.
    form->ApplyToolBarLayout(QStringLiteral("true,0,40;true,0,2;true,200,2;"));
    QApplication::processEvents();
    EXPECT_EQ(Bar("EditToolBar")->y(), Bar("ViewToolBar")->y());
    EXPECT_GT(Bar("StandardToolBar")->y(), Bar("EditToolBar")->y());
    EXPECT_LT(Bar("EditToolBar")->x(), Bar("ViewToolBar")->x());
}

TEST_F(MainFormLayout, MalformedLayoutEntriesAreSkippedAndNoBarIsLost)
{
    form->show();
    form->ShowDefaultToolBars();
    // Every entry is broken: "x" has one field, "true" has one field, "true,abc,2" has a
    // non-number left, and "false,10" has two fields.
    form->ApplyToolBarLayout(QStringLiteral("x;true;true,abc,2;false,10"));
    QApplication::processEvents();
    // Every bar must still be docked in the top area, so a bad entry never floats or drops a bar.
    for (QToolBar* bar : form->ToolBars())
        EXPECT_EQ(form->toolBarArea(bar), Qt::TopToolBarArea) << bar->objectName().toStdString();
    EXPECT_FALSE(Bar("StandardToolBar")->isHidden()); // entry skipped
    EXPECT_FALSE(Bar("ViewToolBar")->isHidden());     // "true,abc,2"
}

TEST_F(MainFormLayout, StoredShortCutsReplaceBuiltInOnesAndRemovedOnesStayRemoved)
{
    // Keys have the form "\ShortCuts\<action object name>\Main", holding the shortcut as text.
    TAppStorage& storage = data->AppStorage();
    storage.WriteString(QStringLiteral("\\ShortCuts\\QueryExecuteAction\\Main"), QStringLiteral("Shift+Ctrl+E"));
    // An empty value asks for the built-in key. The checks below expect that key to be taken by
    // QueryExecuteAction first, which leaves this action with none.
    storage.WriteString(QStringLiteral("\\ShortCuts\\QueryExecuteAllAction\\Main"), QString()); // built-in
    // Text that does not parse as a key leaves the action with no shortcut at all, not with its
    // built-in one.
    storage.WriteString(QStringLiteral("\\ShortCuts\\QueryCancelAction\\Main"), QStringLiteral("Ctrl+Foo"));
    // The same key for two actions: the first in list order keeps it.
    storage.WriteString(QStringLiteral("\\ShortCuts\\QueryOpenAction\\Main"), QStringLiteral("Ctrl+N"));
    form->LoadShortCuts();
    EXPECT_EQ(form->Action("QueryExecuteAction")->shortcuts(), QList<QKeySequence>({TextToShortCut("Shift+Ctrl+E")}));
    EXPECT_TRUE(form->Action("QueryExecuteAllAction")->shortcuts().isEmpty()); // its key went to QueryExecuteAction
    EXPECT_TRUE(form->Action("QueryCancelAction")->shortcuts().isEmpty());
    EXPECT_EQ(form->Action("QueryNewAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_TRUE(form->Action("QueryOpenAction")->shortcuts().isEmpty());
    // ShortCutsOf still reports the stored Ctrl+N even though the action itself holds none. The
    // configured keys are kept apart from the keys that are live on the action.
    EXPECT_EQ(form->ShortCutsOf(form->Action("QueryOpenAction")), QList<QKeySequence>({TextToShortCut("Ctrl+N")}));

    // Removed in the options dialog: still none after a restart; the others come back as set.
    form->SetShortCutsOf(form->Action("DBDisconnectAction"), {});
    form->SetShortCutsOf(form->Action("QueryOpenAction"), {TextToShortCut("Ctrl+O")});
    form->SaveShortCuts();
    Restart();
    form->LoadShortCuts();
    EXPECT_TRUE(form->Action("DBDisconnectAction")->shortcuts().isEmpty());
    EXPECT_EQ(form->Action("QueryOpenAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(form->Action("QueryExecuteAction")->shortcut(), TextToShortCut("Shift+Ctrl+E"));
    EXPECT_EQ(storage.ReadString(QStringLiteral("\\ShortCuts\\QueryExecuteAction\\Main")), QStringLiteral("Shift+Ctrl+E"));
    // SaveShortCuts writes unchanged actions too, with their built-in key as text.
    EXPECT_EQ(storage.ReadString(QStringLiteral("\\ShortCuts\\FileNewPrjAction\\Main")), QStringLiteral("Shift+Ctrl+N"));

    // An empty stored value gives the built-in key back.
    storage.WriteString(QStringLiteral("\\ShortCuts\\DBDisconnectAction\\Main"), QString());
    Restart();
    form->LoadShortCuts();
    EXPECT_EQ(form->Action("DBDisconnectAction")->shortcut(), TextToShortCut("Shift+Ctrl+D"));
}

TEST_F(MainFormLayout, AToolWindowHiddenAtExitStaysHidden)
{
    QDockWidget* query = AddToolWindow("QueryExplorerForm");
    AddToolWindow("DatabaseExplorerForm");
    AddToolWindow("HistoryExplorerForm");
    form->show();
    // ResetLayout puts the query explorer on the left and tabs the database explorer with exactly
    // one other dock.
    form->ResetLayout();
    EXPECT_EQ(form->dockWidgetArea(query), Qt::LeftDockWidgetArea);
    EXPECT_EQ(form->tabifiedDockWidgets(form->findChild<QDockWidget*>(QStringLiteral("DatabaseExplorerForm"))).size(), 1);
    // ActionListUpdate refreshes the enabled and checked states before they are read.
    form->ActionListUpdate();
    ASSERT_TRUE(form->Action("ViewQueryExplorerAction")->isEnabled());
    EXPECT_TRUE(form->Action("ViewQueryExplorerAction")->isChecked());
    form->Action("ViewQueryExplorerAction")->trigger();
    EXPECT_TRUE(query->isHidden());
    EXPECT_FALSE(form->Action("ViewQueryExplorerAction")->isChecked());
    // The layout is saved while the query explorer is hidden.
    form->SaveDockLayout();

    Restart();
    // The tool windows are added again because Restart destroyed the old form together with its
    // child docks.
    query = AddToolWindow("QueryExplorerForm");
    AddToolWindow("DatabaseExplorerForm");
    AddToolWindow("HistoryExplorerForm");
    form->show();
    form->RestoreDockLayout();
    EXPECT_TRUE(query->isHidden());
    EXPECT_FALSE(form->findChild<QDockWidget*>(QStringLiteral("DatabaseExplorerForm"))->isHidden());
}

TEST_F(MainFormLayout, AnUnreadableDockLayoutGivesTheDefault)
{
    // Stored bytes that do not read as a dock layout. Restoring must fall back to query explorer
    // left, database explorer right, both shown.
    data->AppStorage().WriteBinary(QStringLiteral("DockingLayout"), QByteArray("garbage of another version"));
    QDockWidget* query = AddToolWindow("QueryExplorerForm");
    QDockWidget* database = AddToolWindow("DatabaseExplorerForm");
    form->show();
    form->RestoreDockLayout();
    EXPECT_EQ(form->dockWidgetArea(query), Qt::LeftDockWidgetArea);
    EXPECT_EQ(form->dockWidgetArea(database), Qt::RightDockWidgetArea);
    EXPECT_FALSE(query->isHidden());
}

TEST_F(MainFormLayout, ResetLayoutAsksFirstAndCancelChangesNothing)
{
    ScriptedPrompter prompter;
    form->show();
    // Standard is hidden and Edit and View are shown, which is the opposite of the defaults
    // checked after Ok.
    form->ApplyToolBarLayout(QStringLiteral("false,0,2;true,0,2;true,100,2;"));
    // Any stored value works here. The test only checks whether reset removes it.
    data->AppStorage().WriteString(QStringLiteral("DockingLayout"), QStringLiteral("00"));
    // Cancel must leave the bars as set and the dock layout still stored.
    prompter.AnswerMessage(QMessageBox::Cancel);
    form->Action("ViewResetLayoutAction")->trigger();
    EXPECT_TRUE(Bar("StandardToolBar")->isHidden());
    EXPECT_FALSE(Bar("ViewToolBar")->isHidden());
    EXPECT_TRUE(data->AppStorage().ValueStored(QStringLiteral("DockingLayout")));

    // Ok restores the default bars (Standard and Edit shown, View hidden) and deletes the stored
    // dock layout. Both triggers asked the same question.
    prompter.AnswerMessage(QMessageBox::Ok);
    form->Action("ViewResetLayoutAction")->trigger();
    EXPECT_FALSE(Bar("StandardToolBar")->isHidden());
    EXPECT_FALSE(Bar("EditToolBar")->isHidden());
    EXPECT_TRUE(Bar("ViewToolBar")->isHidden());
    EXPECT_FALSE(data->AppStorage().ValueStored(QStringLiteral("DockingLayout")));
    EXPECT_EQ(prompter.MessageTexts(), QStringList(2, QStringLiteral("レイアウトを初期化します。よろしいですか？")));
}

TEST_F(MainFormLayout, StatusBarShowsConnectionEncodingAndCaret)
{
    // With no connection and no query, panels 0 to 2 describe the missing connection and panels 3
    // and 4 stay empty.
    form->UpdateStatusBar();
    EXPECT_EQ(form->StatusPanelText(0), QStringLiteral("接続なし"));
    EXPECT_EQ(form->StatusPanelText(1), QStringLiteral("トランザクションなし"));
    EXPECT_EQ(form->StatusPanelText(2), QStringLiteral("実行不可(接続なし)"));
    EXPECT_EQ(form->StatusPanelText(3), QString());
    EXPECT_EQ(form->StatusPanelText(4), QString());

    data->NewProject();
    const QString file = folder + QStringLiteral("/sjis.sql");
    WriteFile(file, QByteArray("SELECT '\x93\xfa\x96\x7b\x8c\xea' AS \x97\xf1;\r\n")); // 日本語, 列 in Shift_JIS
    form->OpenQueryFile(file);
    form->UpdateStatusBar();
    // Panel 3 shows the detected encoding of the opened file. Panel 4 shows the caret at row 1,
    // column 1 of the new document.
    EXPECT_EQ(form->StatusPanelText(3), QStringLiteral("日本語 Shift-JIS"));
    EXPECT_EQ(form->StatusPanelText(4), QStringLiteral("行:1 / 桁:1"));
}

// A long connection text stays inside its panel: the designed 800-pixel window still shows
// every panel side by side.
TEST_F(MainFormLayout, StatusPanelsKeepTheirPlaceWhateverTheirText)
{
    form->resize(800, 600);
    form->show();
    auto* first = form->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
    ASSERT_NE(first, nullptr);
    first->setText(QStringLiteral("接続中: /a/very/long/folder/name/that/goes/on/and/on/sample.sqlite / SQLite(3.40.1)"));
    QApplication::processEvents();
    // The long text must not raise the window's minimum width above the designed 800 pixels.
    EXPECT_LE(form->minimumSizeHint().width(), 800);
    int right = 0;
    // QRect::right() is the last pixel inside, hence the +1. Each of the six panels must begin at
    // or after the previous one's end, so none overlap, and the last must end inside the status
    // bar.
    for (int i = 0; i < 6; ++i) {
        auto* panel = form->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i));
        ASSERT_NE(panel, nullptr);
        EXPECT_GE(panel->x(), right) << i;
        right = panel->geometry().right() + 1;
    }
    EXPECT_LE(right, form->statusBar()->width());
}

// Every text a panel shows fits it whole, in the window's font of the moment; a short text
// leaves the designed width.
TEST_F(MainFormLayout, EachPanelHoldsItsLongestTextWhole)
{
    const struct {
        int panel;
        const char* text;
    } cases[] = {
        {1, "トランザクションなし"},
        {1, "トランザクション中..."},
        {2, "実行不可(接続なし)"},
        {2, "データ取得中...1,234,567"},
        {3, "Unicode UTF-16(BE)"},
        {4, "行:12345 / 桁:678"},
    };
    // Wide enough for all panels in the larger font.
    form->resize(1100, 600);
    form->show();
    // Both sizes go through ApplyOptions, which reads ApplicationOption again.
    for (int size : {9, 12}) {
        ApplicationOption.ViewGeneralFontSize = size;
        form->ApplyOptions();
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.text << " at " << size << " points");
            auto* panel = form->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(c.panel));
            ASSERT_NE(panel, nullptr);
            panel->setText(QString::fromUtf8(c.text));
            QApplication::processEvents();
            // What the label needs for the text, against what it got.
            EXPECT_LE(panel->QLabel::sizeHint().width(), panel->width());
            EXPECT_GE(panel->width(), 120);
        }
    }
    // At 9 points, a short execution text must still get at least the designed 120 pixels rather
    // than shrink to fit.
    auto* execution = form->findChild<QLabel*>(QStringLiteral("StatusPanel2"));
    ApplicationOption.ViewGeneralFontSize = 9;
    form->ApplyOptions();
    execution->setText(QStringLiteral("実行可能"));
    QApplication::processEvents();
    EXPECT_GE(execution->width(), 120);
}

// A connection to a file deep in folders, in a window narrower than the panels need: the
// connection panel stays in view at every font size, shows the start and the end of its text
// around "…", and keeps the whole text as its tool tip.
TEST_F(MainFormLayout, ALongConnectionTextIsShortenedInTheMiddleAndKeptWhole)
{
    // SQLite opens paths of up to 512 bytes.
    QString deep = folder;
    // Seven nested folders with long, partly Japanese names make the connection text longer than
    // any panel at these sizes.
    for (int i = 0; i < 7; ++i)
        deep += QStringLiteral("/長いフォルダの名前-long-folder-%1").arg(i);
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString target = MakeTargetDatabase(deep);
    data->NewProject();
    data->Connect(NativeConnectionString(target));
    form->show();
    auto* panel = form->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
    ASSERT_NE(panel, nullptr);
    const struct {
        int windowWidth;
        int points;
        bool roomForTheState; // where the panels need far more, they share what there is alike
    } cases[] = {{800, 6, true}, {800, 9, true}, {800, 16, true}, {800, 20, false}, {400, 16, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " points in " << c.windowWidth << " pixels");
        ApplicationOption.ViewGeneralFontSize = c.points;
        form->ApplyOptions();
        form->resize(c.windowWidth, 600);
        form->UpdateStatusBar();
        QApplication::processEvents();
        // StatusPanelText gives the whole text, while the label shows the shortened one.
        const QString whole = form->StatusPanelText(0);
        ASSERT_TRUE(whole.endsWith(QStringLiteral("target.sqlite / SQLite(%1)").arg(data->DBMSVersion())))
            << whole.toStdString();
        EXPECT_TRUE(panel->isVisible());
        EXPECT_GT(panel->width(), 0);
        const QString shown = panel->text();
        // Splitting on U+2026 must give exactly two parts, that is, exactly one ellipsis. The part
        // before it must be a prefix of the whole text and the part after it a suffix.
        const QStringList ends = shown.split(QChar(0x2026));
        ASSERT_EQ(ends.size(), 2) << shown.toStdString();
        EXPECT_TRUE(whole.startsWith(ends[0]) && whole.endsWith(ends[1])) << shown.toStdString();
        if (c.roomForTheState)
            EXPECT_TRUE(shown.startsWith(QStringLiteral("接続中")) && !ends[1].isEmpty()) << shown.toStdString();
        // The shown text, measured in the panel's own font, must fit the panel's content width.
        EXPECT_LE(panel->fontMetrics().horizontalAdvance(shown), panel->contentsRect().width());
        EXPECT_EQ(panel->toolTip(), whole);
    }
    // Room enough: the whole text, no tool tip.
    ApplicationOption.ViewGeneralFontSize = 9;
    form->ApplyOptions();
    // Disconnecting gives a short text that fits, so the label shows it whole and clears the tool
    // tip.
    data->Disconnect();
    form->UpdateStatusBar();
    QApplication::processEvents();
    EXPECT_EQ(panel->text(), QStringLiteral("接続なし"));
    EXPECT_TRUE(panel->toolTip().isEmpty());
}

// The tab rows name "Tahoma": it is drawn in the proportional Japanese face, not a fallback.
TEST_F(MainFormLayout, TheTabRowsAreDrawnInTheInterfaceFace)
{
    data->NewProject();
    form->NewUntitledQuery();
    TQueryContentForm* query = form->GetActiveQueryForm();
    ASSERT_NE(query, nullptr);
    // QFontInfo reports the face actually used, not the family requested.
    EXPECT_EQ(QFontInfo(form->WorkSpacePageControl()->tabBar()->font()).family(), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(QFontInfo(query->ResultPageControl()->tabBar()->font()).family(), QStringLiteral("IPAPGothic"));
}

TEST_F(MainFormLayout, StatusBarFollowsAPostgresRunAndHidesThePassword)
{
    QUILLET_REQUIRE_PG();
    data->NewProject();
    data->Connect(TestEnv::PgOdbcConnectionString());
    ASSERT_TRUE(data->IsConnected());
    form->UpdateStatusBar();
    EXPECT_TRUE(form->StatusPanelText(0).startsWith(QStringLiteral("接続中: ")));
    // The password must be non-empty, because every string contains an empty one and the check
    // would fail without meaning anything.
    EXPECT_FALSE(TestEnv::PgPassword().isEmpty());
    EXPECT_FALSE(form->StatusPanelText(0).contains(TestEnv::PgPassword()));
    EXPECT_EQ(form->StatusPanelText(2), QStringLiteral("実行可能"));
    data->BeginTrans();
    form->UpdateStatusBar();
    EXPECT_EQ(form->StatusPanelText(1), QStringLiteral("トランザクション中..."));
    data->RollbackTrans();

    form->NewUntitledQuery();
    // It sleeps until the test stops it, however late the look at the status bar comes.
    QueryFormAt(0)->SetSQLText(QStringLiteral("SELECT pg_sleep(600)"));
    data->SetAsyncExecute(true);
    QStringList seen;
    // Only one reading is expected. ExecuteActiveQuery must process events while the query runs,
    // so this timer fires, records panel 2 and cancels before the call returns.
    QTimer::singleShot(300, [&] {
        seen << form->StatusPanelText(2);
        data->CancelExecute();
    });
    form->ExecuteActiveQuery();
    EXPECT_EQ(seen, QStringList({QStringLiteral("コマンド実行中...")}));
    form->ActionListUpdate();
    EXPECT_EQ(form->StatusPanelText(2), QStringLiteral("実行可能"));

    // A transaction the user types is shown as the program's command shows its own.
    QueryFormAt(0)->SetSQLText(QStringLiteral("begin -- typed"));
    form->ExecuteActiveQuery();
    // The status is read only once execution is idle. Reading earlier could catch a state from
    // mid-run.
    WaitUntil([&] { return data->Idle(); });
    form->UpdateStatusBar();
    EXPECT_EQ(form->StatusPanelText(1), QStringLiteral("トランザクション中..."));
    QueryFormAt(0)->SetSQLText(QStringLiteral("ROLLBACK;"));
    form->ExecuteActiveQuery();
    WaitUntil([&] { return data->Idle(); });
    form->UpdateStatusBar();
    EXPECT_EQ(form->StatusPanelText(1), QStringLiteral("トランザクションなし"));

    // A long fetch shows its count with the locale's separator.
    QueryFormAt(0)->SetSQLText(QStringLiteral("SELECT g, repeat('x', 200) FROM generate_series(1, 300000) g"));
    QString fetching;
    // Records panel 2 on each execute-state signal and keeps the last text that has a comma.
    QMetaObject::Connection watch = QObject::connect(data.get(), &TMainData::OnExecuteState, [&] {
        const QString text = form->StatusPanelText(2);
        if (text.contains(u','))
            fetching = text;
    });
    form->ExecuteActiveQuery();
    // Disconnecting at once means signals sent while waiting for idle no longer change the
    // captured text.
    QObject::disconnect(watch);
    WaitUntil([&] { return data->Idle(); });
    // The text must end in a count grouped by threes with at least one comma, such as "300,000",
    // so the count has reached at least 1,000.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^データ取得中\\.\\.\\.\\d{1,3}(,\\d{3})+$")).match(fetching).hasMatch())
        << fetching.toStdString();
}

} // namespace
