// Program start-up and shut-down: the main window's start-up routine (splash, first project,
// failing steps), its close handling (running query, project, stored settings), and the real
// program ended by SIGTERM.
#include "../platform/AdoHandOffHold.h"
#include "MainFormTestKit.h"
#include "WaitUntil.h"

#include "core/OpenFileHistories.h"
#include "editor/ProposalCatalogCache.h"
#include "platform/ado/AdoRecordView.h"
#include "windows/QuilletApplication.h"
#include "windows/SplashFormM.h"
#include "windows/WorkSpacePageControl.h"
#include "platform/storage/AppStorage.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

using namespace MainFormTestKit;

namespace {

// Files below a folder whose names match the pattern.
QStringList FindFiles(const QString& folder, const QString& pattern)
{
    QStringList found;
    // QDir::Hidden lets dot-named files match as well, and Subdirectories makes the search reach
    // every level below the folder. A folder that does not exist simply yields an empty list.
    QDirIterator it(folder, {pattern}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// Processes events until the condition holds; the limit only guards against a hang.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = kHangGuardMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is checked before any event runs, so a condition that already holds returns at
    // once. Each pass processes events for up to 20 ms, so the limit can be passed by about that
    // much plus the cost of the condition.
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A data module and a main window as the program entry makes them, before the start-up
// routine; the settings come back afterwards.
class Startup : public testing::Test {
protected:
    void SetUp() override
    {
        // The whole option set is copied before any field changes, because ApplicationOption is
        // global and every test in this file writes to it.
        m_saved = ApplicationOption;
        // The data module is made before the window, as the program entry does. TearDown frees
        // them in the reverse order.
        data = std::make_unique<TMainData>();
        folder = TestEnv::NewTempDir();
        // Start-up options are pinned so each test begins with no splash, no auto-opened project
        // and no stored last project. A test changes only the field it checks, before calling
        // InitializeWorkspace.
        ApplicationOption.StartShowSplash = false;
        ApplicationOption.StartAutoOpenProject = false;
        ApplicationOption.StartAutoOpenDatabase = true;
        ApplicationOption.StartKeepOpenFiles = true;
        ApplicationOption.StartLastProjectName.clear();
        // The query options are fixed too, so the tests that run a query do not depend on what
        // earlier settings held.
        ApplicationOption.QueryConfirmExecute = false;
        ApplicationOption.QueryTransAutoStart = false;
        ApplicationOption.QueryTransAutoCommit = false;
        // The window is built only after the options are set. The last-project cases rebuild it
        // after changing them.
        form = std::make_unique<TMainForm>();
    }
    void TearDown() override
    {
        // The window goes before the data module, the reverse of SetUp. The options come back only
        // after both are gone, so their teardown still sees the test's values.
        form.reset();
        data.reset();
        ApplicationOption = m_saved;
    }

    // Returns the titles in the order ContentTabs gives them, so a whole tab list can be compared
    // at once. An empty list means no tab is open.
    QStringList TabTitles() const
    {
        QStringList titles;
        for (TContentTabSheet* tab : form->ContentTabs())
            titles << tab->Title();
        return titles;
    }

    std::unique_ptr<TMainData> data;
    std::unique_ptr<TMainForm> form;
    QString folder;

private:
    // Holds the global options as they were before SetUp; TearDown puts them back.
    TApplicationOption m_saved;
};

TEST(StartupFirstRun, TheDataModuleCopiesTheSystemDatabaseAndTheSettingsAreWrittenWhenItGoes)
{
    // This test has no fixture, so it saves and restores the options itself.
    const TApplicationOption saved = ApplicationOption;
    // With the system database removed, constructing the data module must make a fresh copy.
    QFile::remove(TMainData::SystemDatabasePath());
    {
        TMainData data;
        ASSERT_TRUE(QFileInfo::exists(TMainData::SystemDatabasePath()));
        // The first value of the count query must not be empty, which shows the copy answers a
        // query on its keyword table and is not a bare file.
        EXPECT_FALSE(QuerySqlite(TMainData::SystemDatabasePath(),
                                 QStringLiteral("SELECT count(*) FROM SQL_LIB_KEYWORD"))
                         .value(0)
                         .isEmpty());
        // Masking with the group and other read bits must leave no bits set: only the owner may
        // read the copy.
        EXPECT_EQ(QFileInfo(TMainData::SystemDatabasePath()).permissions()
                      & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                  QFileDevice::Permissions());
        // These options are changed while the module is alive; the reads below check that its
        // destruction stored them.
        ApplicationOption.StartShowSplash = true;
        ApplicationOption.StartLastProjectName = QStringLiteral("/nowhere/first.vqp");
    }
    // Storage is read anew after the module is gone. The boolean option comes back as the string
    // "1".
    const TAppStorage storage;
    EXPECT_EQ(storage.ReadString(QStringLiteral("Options\\StartShowSplash")),
              QStringLiteral("1"));
    EXPECT_EQ(storage.ReadString(QStringLiteral("Options\\StartLastProjectName")),
              QStringLiteral("/nowhere/first.vqp"));
    ApplicationOption = saved;
}

TEST_F(Startup, WithNothingGivenANewUntitledProjectOpensWithOneQueryTab)
{
    ScriptedPrompter prompter;
    // An empty argument list with StartAutoOpenProject off, as SetUp leaves it, gives a new
    // untitled project with one query tab.
    form->InitializeWorkspace({});
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(data->IsProjectOpen());
    EXPECT_TRUE(data->IsUntitledProject());
    EXPECT_EQ(TabTitles(), QStringList{QStringLiteral("Untitled1")});
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Velgrano Quillet - Untitled Project"));
    // This path raises no message of any kind.
    EXPECT_TRUE(prompter.Messages().isEmpty());
    // With StartShowSplash off, the splash is never created and the flag stays false.
    EXPECT_TRUE(SplashForm.isNull());
    EXPECT_FALSE(form->SplashShown);
}

TEST_F(Startup, TheSplashIsShownOnceWhenTheOptionIsOn)
{
    ScriptedPrompter prompter;
    ApplicationOption.StartShowSplash = true;
    form->InitializeWorkspace({});
    ASSERT_FALSE(SplashForm.isNull());
    EXPECT_TRUE(SplashForm->isVisible());
    // The splash is a child of the main window, so Qt deletes it together with the window.
    EXPECT_EQ(SplashForm->parent(), form.get());
    EXPECT_TRUE(form->SplashShown);
    // The pointer is kept to compare it with the splash after the second run.
    const TSplashForm* first = SplashForm;
    // A second run of the routine (the command-line project this time) shows no second splash.
    form->InitializeWorkspace({folder + QStringLiteral("/absent.vqp")});
    // The path given does not exist, so this run also reports an error. Only the splash identity
    // is checked here.
    EXPECT_EQ(SplashForm.data(), first);
}

TEST_F(Startup, AMissingCommandLineProjectShowsTheErrorCreatesNothingAndLeavesNoProject)
{
    ScriptedPrompter prompter;
    // The last project exists and auto-open is on, so the test also shows that a failed
    // command-line project does not fall back to it.
    ApplicationOption.StartAutoOpenProject = true;
    ApplicationOption.StartLastProjectName =
        MakeProject(folder + QStringLiteral("/last.vqp"), QString(), {});
    const QString missing = folder + QStringLiteral("/missing.vqp");
    // The command-line path takes precedence over the last project. When it fails, no project is
    // left open, not even an untitled one.
    form->InitializeWorkspace({missing});
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages().constFirst().icon, QMessageBox::Critical);
    // A failed open must not create the missing file as an empty project.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(data->IsProjectOpen());
    EXPECT_TRUE(form->ContentTabs().isEmpty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Velgrano Quillet - No Project"));
}

TEST_F(Startup, ACommandLineProjectOpensWithAnUntitledTabEvenWhenTheLastProjectWouldOpen)
{
    ScriptedPrompter prompter;
    const QString stored = folder + QStringLiteral("/stored.sql");
    WriteFile(stored, "SELECT 1");
    // The given project lists stored.sql, so opening it restores that tab.
    const QString given = MakeProject(folder + QStringLiteral("/given.vqp"), QString(), {stored});
    ApplicationOption.StartAutoOpenProject = true;
    ApplicationOption.StartLastProjectName = MakeProject(folder + QStringLiteral("/last.vqp"), QString(), {});
    form->InitializeWorkspace({given});
    EXPECT_EQ(data->ProjectFileName(), given);
    // The project's stored file comes first and the new untitled tab after it, even though a last
    // project was also set to open.
    EXPECT_EQ(TabTitles(), QStringList({QStringLiteral("stored.sql"), QStringLiteral("Untitled1")}));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Velgrano Quillet - ") + given);
}

TEST_F(Startup, TheLastProjectOptionDecidesBetweenTheLastProjectNothingAndANewOne)
{
    const QString stored = folder + QStringLiteral("/stored.sql");
    WriteFile(stored, "SELECT 1");
    const QString last = MakeProject(folder + QStringLiteral("/last.vqp"), QString(), {stored});
    // Each case holds the auto-open flag, the stored last-project name, the expected caption after
    // the program prefix, and the expected tab titles.
    struct Case {
        bool autoOpen;
        QString lastName;
        QString caption;
        QStringList tabs;
    } cases[] = {
        {true, last, last, {QStringLiteral("stored.sql")}},
        {true, QString(), QStringLiteral("No Project"), {}},
        {false, last, QStringLiteral("Untitled Project"), {QStringLiteral("Untitled1")}},
    };
    // Cases traced in order. Auto-open on with the path gives that path as caption and its stored
    // tab. Auto-open on with no name gives No Project and no tabs. Auto-open off gives Untitled
    // Project and Untitled1, even though a name is stored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        ScriptedPrompter prompter;
        // Each case gets a fresh window, built after its options are set. The old window is freed
        // first, so only one exists at a time.
        form.reset();
        ApplicationOption.StartAutoOpenProject = c.autoOpen;
        ApplicationOption.StartLastProjectName = c.lastName;
        form = std::make_unique<TMainForm>();
        form->InitializeWorkspace({});
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Velgrano Quillet - ") + c.caption);
        EXPECT_EQ(TabTitles(), c.tabs);
        EXPECT_TRUE(prompter.Messages().isEmpty());
        // The project is closed after each case so the next starts with none open. The cancel flag
        // is not examined.
        bool cancelled = false;
        form->CloseProject(cancelled);
    }
}

TEST_F(Startup, AFailingStepShowsItsErrorAndLeavesAUsableWindow)
{
    ScriptedPrompter prompter;
    const QString notAProject = folder + QStringLiteral("/garbage.vqp");
    // The text is long enough to be read as a header but is not a database, so the failure happens
    // while opening rather than on a missing file.
    WriteFile(notAProject, "this is no database at all, only text that is long enough to be read as a header");
    ApplicationOption.StartAutoOpenProject = true;
    ApplicationOption.StartLastProjectName = notAProject;
    form->InitializeWorkspace({});
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages().constFirst().icon, QMessageBox::Critical);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(data->IsProjectOpen());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Velgrano Quillet - No Project"));
    // The recently-used lists were loaded before the failing step, and the commands work.
    EXPECT_EQ(form->RecentPrjHistories()->RegKey(), QStringLiteral("\\SOFTWARE\\VelgranoSoft\\Quillet"));
    // ActionListUpdate recomputes the enabled states before one is read.
    form->ActionListUpdate();
    ASSERT_TRUE(form->Action("FileNewPrjAction")->isEnabled());
    // After the failure, New Project gives the same untitled project a clean start does.
    form->Action("FileNewPrjAction")->trigger();
    EXPECT_TRUE(data->IsProjectOpen());
    EXPECT_EQ(TabTitles(), QStringList{QStringLiteral("Untitled1")});
}

TEST_F(Startup, ClosingTheWindowClosesTheProjectAndStoresTheListsAndTheLastProject)
{
    ScriptedPrompter prompter;
    const QString project = MakeProject(folder + QStringLiteral("/closing.vqp"), QString(), {});
    form->InitializeWorkspace({project});
    ASSERT_TRUE(data->IsProjectOpen());
    // close() returns true only when the close was accepted.
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(data->IsProjectOpen());
    EXPECT_TRUE(form->ContentTabs().isEmpty());
    // The close handler sets the in-memory last-project option. Storage receives it only later,
    // when the data module is destroyed.
    EXPECT_EQ(ApplicationOption.StartLastProjectName, project);
    const TAppStorage storage;
    // The recent-project list is stored as one string whose entries are separated by CR LF, with
    // the just-closed project first.
    EXPECT_TRUE(storage.ReadString(QStringLiteral("OFH\\RecentProject"))
                    .startsWith(project + QStringLiteral("\r\n")));
    // The data module writes every setting when it goes, after the windows.
    form.reset();
    // Only after the data module is gone does storage hold the last project name.
    data.reset();
    EXPECT_EQ(TAppStorage().ReadString(
                  QStringLiteral("Options\\StartLastProjectName")),
              project);
}

TEST_F(Startup, TheRunLogOfANormalExitEndsWithASecondDisconnectAndProjectCloseWithoutNames)
{
    ScriptedPrompter prompter;
    // A real target database lets the project connect, so the run log gets connect and disconnect
    // lines.
    const QString target = MakeTargetDatabase(folder);
    const QString project =
        MakeProject(folder + QStringLiteral("/logged.vqp"), NativeConnectionString(target), {});
    // Both the option and the log's own switch are turned on. Clearing the log first means only
    // this run's lines count.
    ApplicationOption.LogRecord = true;
    RunLog.Clear();
    RunLog.SetActive(true);
    form->InitializeWorkspace({project});
    ASSERT_TRUE(data->IsConnected());
    EXPECT_TRUE(form->close());
    // The log is switched off before its records are read, so nothing is appended meanwhile.
    RunLog.SetActive(false);
    QStringList texts;
    for (const TLogRecord& record : RunLog.Records())
        texts << record.Text;
    // Cleared again so that later tests start with an empty log.
    RunLog.Clear();
    // The tail comparison below needs at least three lines; on failure every text is printed.
    ASSERT_GE(texts.size(), 3) << texts.join(u'\n').toStdString();
    // The real lines name the database and the project; the close handler's repeats name none.
    EXPECT_TRUE(texts.contains(QStringLiteral("データベースから切断されました。 ") + target));
    // The last three lines are the project-close line with the project path, followed by a
    // disconnect line and a project-close line that end at the space, with no name.
    EXPECT_EQ(texts.mid(texts.size() - 3),
              QStringList({QStringLiteral("ライブラリが閉じられました。 ") + project,
                           QStringLiteral("データベースから切断されました。 "),
                           QStringLiteral("ライブラリが閉じられました。 ")}));
}

TEST_F(Startup, ClosingWithAModifiedQueryAndCancelKeepsTheWindowOpen)
{
    ScriptedPrompter prompter;
    form->InitializeWorkspace({});
    auto* query = qobject_cast<TQueryContentForm*>(form->ContentTabs().value(0)->Form());
    ASSERT_NE(query, nullptr);
    query->SetSQLText(QStringLiteral("SELECT 1"));
    // Marking the query modified makes the close handler prompt; the scripted Cancel answers that
    // prompt.
    query->SetModified(true);
    prompter.AnswerMessage(QMessageBox::Cancel);
    // Cancel refuses the close, so the window, the project and the tab all stay.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(data->IsProjectOpen());
    EXPECT_EQ(form->ContentTabs().size(), 1);
    // Confirms the prompt really appeared and took the Cancel answer.
    EXPECT_TRUE(prompter.AllAnswersUsed());
}

// A project connected to a SQLite database, with one unmodified query tab whose statement runs
// until it is cancelled.
class StartupRunningQuery : public Startup {
protected:
    void SetUp() override
    {
        // The base set-up runs first so the options and the window exist before the project opens.
        Startup::SetUp();
        // With asynchronous execution, the test's timers fire in the event loop while the query
        // runs.
        data->SetAsyncExecute(true);
        const QString target = MakeTargetDatabase(folder);
        project = MakeProject(folder + QStringLiteral("/running.vqp"), NativeConnectionString(target), {});
        form->InitializeWorkspace({project});
        ASSERT_TRUE(data->IsConnected());
        query = qobject_cast<TQueryContentForm*>(form->ContentTabs().value(0)->Form());
        ASSERT_NE(query, nullptr);
        // The recursive count up to 2000000000 runs long enough that, within the test, only a
        // cancel ends it.
        query->SetSQLText(QStringLiteral(
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000000) "
            "SELECT count(*) FROM c"));
        // Left unmodified so that closing asks only about the running query and not about saving.
        query->SetModified(false);
    }

    QString project;
    // Points into the window's first tab and is valid only while that tab exists.
    TQueryContentForm* query = nullptr;
};

TEST_F(StartupRunningQuery, AnsweringNoKeepsTheWindowOpenAndTheQueryRunning)
{
    ScriptedPrompter prompter;
    prompter.AnswerMessage(QMessageBox::No);
    bool closed = true;
    bool runningAfterwards = false;
    // ExecuteActiveQuery keeps processing events while the run lasts, so this timer fires mid-run.
    // The 200 ms give the run time to start.
    QTimer::singleShot(200, form.get(), [&] {
        closed = form->close();
        // Idle is false while the executor runs, so its negation records that the query is still
        // going.
        runningAfterwards = !data->Idle();
        // Still running a moment later; then the test ends the run itself.
        QTimer::singleShot(100, form.get(), [&] {
            // Checked again 100 ms later. The cancel afterwards lets ExecuteActiveQuery return.
            runningAfterwards = runningAfterwards && !data->Idle();
            data->CancelExecute();
        });
    });
    form->ExecuteActiveQuery();
    // Answering No refuses the close.
    EXPECT_FALSE(closed);
    EXPECT_TRUE(runningAfterwards);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(data->IsProjectOpen());
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages().constFirst().text, QStringLiteral("クエリを実行中です。キャンセルしますか？"));
    EXPECT_EQ(prompter.Messages().constFirst().icon, QMessageBox::Warning);
}

TEST_F(StartupRunningQuery, AnsweringYesCancelsAndClosesOnceTheRunHasEnded)
{
    ScriptedPrompter prompter;
    prompter.AnswerMessage(QMessageBox::Yes);
    bool closedAtOnce = true;
    int tabsWhileWaiting = -1;
    bool secondCloseRefused = false;
    QTimer::singleShot(200, form.get(), [&] {
        // Yes cancels the run, yet close() still returns false: the window closes only after the
        // run has unwound.
        closedAtOnce = form->close();
        // Nothing is freed while the executor still waits; a second close asks nothing.
        tabsWhileWaiting = int(form->ContentTabs().size());
        // A second close during the wait is refused without a new prompt, as the single message
        // text at the end shows.
        secondCloseRefused = !form->close();
    });
    form->ExecuteActiveQuery();
    EXPECT_FALSE(closedAtOnce);
    EXPECT_EQ(tabsWhileWaiting, 1);
    EXPECT_TRUE(secondCloseRefused);
    EXPECT_TRUE(form->isVisible());
    // The deferred close completes on its own; WaitFor keeps the event loop running until the
    // window hides.
    ASSERT_TRUE(WaitFor([&] { return !form->isVisible(); }));
    EXPECT_TRUE(data->Idle());
    EXPECT_FALSE(data->IsProjectOpen());
    EXPECT_TRUE(form->ContentTabs().isEmpty());
    // The deferred close still stores the last project, as a normal close does.
    EXPECT_EQ(ApplicationOption.StartLastProjectName, project);
    EXPECT_EQ(prompter.MessageTexts(), QStringList{QStringLiteral("クエリを実行中です。キャンセルしますか？")});
}

TEST_F(StartupRunningQuery, ACloseRightAfterACancelWaitsUntilTheRunHasUnwound)
{
    ScriptedPrompter prompter;
    bool closedAtOnce = true;
    int tabsWhileUnwinding = -1;
    QTimer::singleShot(200, form.get(), [&] {
        // Cancelled, so the executor is idle, but the run is still on its way out.
        data->CancelExecute();
        // No prompt appears because the executor is already idle. The close is still refused until
        // the run is out.
        closedAtOnce = form->close();
        tabsWhileUnwinding = int(form->ContentTabs().size());
    });
    form->ExecuteActiveQuery();
    EXPECT_FALSE(closedAtOnce);
    EXPECT_EQ(tabsWhileUnwinding, 1);
    ASSERT_TRUE(WaitFor([&] { return !form->isVisible(); }));
    EXPECT_FALSE(data->IsProjectOpen());
    // No question is asked at all, because the cancel came before the close.
    EXPECT_TRUE(prompter.Messages().isEmpty());
}

// A result read through a server cursor may wait for its last rows behind a statement of the
// completion's catalog, while the data module itself runs nothing. Events go on meanwhile, and
// none of them may free the document whose result waits: closing its tab, disconnecting and
// running it again are refused, and the window closes once the rows are in.
TEST_F(Startup, WhileAResultWaitsBehindTheCatalogsReadNothingFreesItsDocument)
{
    ScriptedPrompter prompter;
    data->SetAsyncExecute(true);
    data->SetCursorLocation(1); // a server cursor, read as the grid moves
    const QString target = MakeTargetDatabase(folder);
    // The 2000 rows are enough that a server cursor has not fetched them all when the run ends.
    ExecSqlite(target, QStringLiteral("CREATE TABLE many (id INTEGER PRIMARY KEY);"
                                      "INSERT INTO many WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                      "FROM c WHERE x < 2000) SELECT x FROM c;"));
    form->InitializeWorkspace({MakeProject(folder + QStringLiteral("/waiting.vqp"), NativeConnectionString(target), {})});
    ASSERT_TRUE(data->IsConnected());
    auto* query = qobject_cast<TQueryContentForm*>(form->ContentTabs().value(0)->Form());
    ASSERT_NE(query, nullptr);
    query->SetSQLText(QStringLiteral("SELECT id FROM many ORDER BY id"));
    query->SetModified(false);
    form->ExecuteActiveQuery();
    // The run ends with only part of the rows read, which the next check confirms.
    ASSERT_TRUE(WaitFor([&] { return data->Idle(); }));
    ASSERT_LT(query->ResultSource()->RowCount(), 2000);

    // The catalog's read waits on the connection's worker behind a hold of the driver, which
    // stands for its statement running.
    TAdoDriverHold driver(*data->ResultConn()->Session());
    TProposalCatalogCache catalog(data.get());
    // With nothing cached, the first Schemata call starts the read and reports ECatalogPending
    // instead of blocking.
    EXPECT_THROW(catalog.Schemata(), ECatalogPending);
    // Both flags must be set: the cache is reading, and the result's connection is busy with it.
    ASSERT_TRUE(WaitFor([&] { return catalog.IsReading() && data->ResultConn()->IsBusy(); }));
    // Idle stays true, because the busy connection does not count as a run of the data module.
    ASSERT_TRUE(data->Idle());

    // Runs in the loop in which the result waits for its last rows. The driver is let go first:
    // the wait cannot end before this call has returned anyway.
    int tabsLeft = -1;
    bool connected = false;
    bool rerunRefused = false;
    bool closedAtOnce = true;
    bool closeCommandOn = true;
    // Queued, so the lambda runs only inside the event loop that Last() spins below while it waits
    // for the rows.
    QMetaObject::invokeMethod(
        form.get(),
        [&] {
            driver.Release();
            form->ActionListUpdate();
            // The close-tab command must be off while the result waits.
            closeCommandOn = form->Action("ViewCloseSelectedTabAction")->isEnabled();
            // The tab bar's close request and the close-tab command are both tried, since either
            // could free the document.
            emit form->WorkSpacePageControl()->tabCloseRequested(0);
            form->CloseActiveTab();
            tabsLeft = int(form->ContentTabs().size());
            if (tabsLeft == 0)
                return; // the document is gone: nothing more to try on it
            // The disconnect is refused, so connected stays true.
            form->DisconnectDatabase();
            connected = data->IsConnected();
            try {
                // A rerun is refused by throwing EVgError.
                query->ExecuteQuery();
            } catch (const EVgError&) {
                rerunRefused = true;
            }
            // The close is deferred: it returns false now, and the window hides once the rows are
            // in.
            closedAtOnce = form->close();
            tabsLeft = int(form->ContentTabs().size());
        },
        Qt::QueuedConnection);
    // Last() fetches every row, waiting behind the catalog's statement, and the queued lambda runs
    // during that wait.
    query->ResultSource()->Last();
    ASSERT_EQ(tabsLeft, 1) << "the document was freed while its result waited";
    EXPECT_FALSE(closeCommandOn);
    EXPECT_TRUE(connected);
    EXPECT_TRUE(rerunRefused);
    EXPECT_FALSE(closedAtOnce);
    // All 2000 rows arrived despite every attempt above.
    EXPECT_EQ(query->ResultSource()->RowCount(), 2000);
    ASSERT_TRUE(WaitFor([&] { return !form->isVisible(); }));
    EXPECT_FALSE(data->IsProjectOpen());
    EXPECT_TRUE(prompter.Messages().isEmpty());
}

TEST(StandardErrorBox, AnExceptionOfAnEventIsShownWithTheErrorIconAndTheEventCountsAsUnhandled)
{
    // Each case throws from the event and gives the text expected in the box. An EVgError shows
    // its own message, a std exception shows what(), and anything else shows a fixed
    // unexpected-exception text.
    struct Case {
        std::function<void()> raise;
        QString shown;
    } cases[] = {
        {[] { throw EVgError(QStringLiteral("テーブルがありません")); }, QStringLiteral("テーブルがありません")},
        {[] { throw std::runtime_error("driver failure"); }, QStringLiteral("driver failure")},
        {[] { throw 42; }, QStringLiteral("予期しない例外が発生しました。")},
    };
    for (const Case& c : cases) {
        ScriptedPrompter prompter;
        // When the callable throws, DeliverShowingErrors returns false, which marks the event
        // unhandled, and shows one critical box.
        EXPECT_FALSE(DeliverShowingErrors([&] {
            c.raise();
            return true;
        }));
        ASSERT_EQ(prompter.Messages().size(), 1);
        EXPECT_EQ(prompter.Messages().constFirst().text, c.shown);
        EXPECT_EQ(prompter.Messages().constFirst().icon, QMessageBox::Critical);
    }
    ScriptedPrompter prompter;
    // Without an exception, the callable's own true comes back and no box is shown.
    EXPECT_TRUE(DeliverShowingErrors([] { return true; }));
    EXPECT_TRUE(prompter.Messages().isEmpty());
}

TEST(StartupProgram, SigtermClosesTheProgramCleanlyAndWritesTheSettings)
{
    // The real program is found relative to the test binary's directory.
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/Quillet"));
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    const QString root = TestEnv::NewTempDir();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Every per-user location points into a fresh temporary root. The program therefore runs as a
    // first start and writes its database and settings only there.
    for (const char* sub : {"home", "config", "data", "cache", "tmp", "runtime"})
        QDir().mkpath(root + u'/' + QLatin1String(sub));
    // The runtime folder is given owner-only permissions, the mode Qt expects for XDG_RUNTIME_DIR.
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/tmp"));
    // The offscreen platform lets the GUI start without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QUILLET_RESOURCE_DIR"), GetResourceDirectory());

    QProcess quillet;
    quillet.setProcessEnvironment(environment);
    // The child's standard error is forwarded to the test's, so its warnings show when something
    // fails.
    quillet.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    quillet.start(program, {});
    ASSERT_TRUE(quillet.waitForStarted(kHangGuardMs));
    // The untitled project's temporary copy is made by the last start-up step.
    QStringList untitled;
    // Polling stops once an untitled temporary file appears or the program has exited; the next
    // assertion tells the two apart.
    const bool ready = WaitFor([&] {
        untitled = FindFiles(root + QStringLiteral("/tmp"), QStringLiteral("vqs*.tmp"));
        return !untitled.isEmpty() || quillet.state() == QProcess::NotRunning;
    });
    ASSERT_TRUE(ready && !untitled.isEmpty()) << "Quillet did not come up";
    // The first start copied the system database; the settings are written only at the end.
    EXPECT_EQ(FindFiles(root + QStringLiteral("/data"), QStringLiteral("Quillet.mst")).size(), 1);
    EXPECT_TRUE(FindFiles(root + QStringLiteral("/config"), QStringLiteral("*.ini")).isEmpty());

    quillet.terminate(); // SIGTERM
    ASSERT_TRUE(quillet.waitForFinished(kHangGuardMs));
    EXPECT_EQ(quillet.exitStatus(), QProcess::NormalExit);
    // A normal exit with code 0 shows the signal was handled as a close and did not kill the
    // process.
    EXPECT_EQ(quillet.exitCode(), 0);
    // The close handler closed the untitled project, and the data module wrote the settings.
    EXPECT_FALSE(QFileInfo::exists(untitled.constFirst()));
    const QStringList settings = FindFiles(root + QStringLiteral("/config"), QStringLiteral("*.ini"));
    // Exactly one ini file must appear below the config root.
    ASSERT_EQ(settings.size(), 1);
    const QByteArray text = ReadFile(settings.constFirst());
    EXPECT_TRUE(text.contains("[Options]"));
    // The option values appear in the Options group as key=1 lines.
    EXPECT_TRUE(text.contains("StartShowSplash=1"));
    EXPECT_TRUE(text.contains("StartAutoOpenDatabase=1"));
}

} // namespace
