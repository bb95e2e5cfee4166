// The query explorer in the main window: docked on the left, rooted at the project's query
// folder and parked when the project closes, its selection deleted by "削除" (Ctrl+D) and read
// by the save dialog.
#include "MainFormTestKit.h"
#include "WaitUntil.h"

#include "explorers/QueryExplorerFormM.h"
#include "platform/shellviews/ShellFileList.h"

#include <QDir>
#include <QStandardPaths>

using namespace MainFormTestKit;

namespace {

// Fixture that builds a query explorer window after the main form and then docks the tool windows,
// so the explorer exists by the time docking places it.
class MainFormQueryExplorer : public MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        explorer = std::make_unique<TQueryExplorerForm>();
        form->DockToolWindows();
    }
    void TearDown() override
    {
        // The explorer is destroyed before the base teardown, so it goes away while the main form
        // it is docked in still exists.
        explorer.reset();
        MainFormFixture::TearDown();
    }
    std::unique_ptr<TQueryExplorerForm> explorer;
};

TEST_F(MainFormQueryExplorer, FollowsTheProjectAndCtrlDDeletesItsSelectionToTheTrash)
{
    ScriptedPrompter prompter;
    EXPECT_EQ(form->dockWidgetArea(explorer.get()), Qt::LeftDockWidgetArea);
    const QString queries = TestEnv::NewTempDir();
    for (const char* name : {"a.sql", "b.sql", "c.sql"})
        WriteFile(QDir(queries).filePath(QLatin1String(name)), "SELECT 1;");
    const QString project = MakeProject(folder + QStringLiteral("/p.vqp"), QString(), {});
    // The project's ProjectDirectory column points at the folder holding the three queries, and
    // opening the project is expected to root the explorer there.
    ExecSqlite(project, QStringLiteral("UPDATE PROJECT_INFO SET ProjectDirectory = %1").arg(Quoted(queries)));
    ApplicationOption.StartAutoOpenDatabase = false;
    form->RecentPrjHistoriesOpenFile(nullptr, project);
    EXPECT_EQ(explorer->SelectedFolder(), queries);
    // The file list fills in later, so the test waits until the root shows all three files before
    // it selects any of them.
    ASSERT_TRUE(WaitUntil([&] { return explorer->ExplorerList->model()->rowCount(explorer->ExplorerList->rootIndex()) == 3; }));

    TShellFileList* list = explorer->ExplorerList;
    for (const char* name : {"a.sql", "c.sql"})
        list->selectionModel()->select(list->IndexOfPath(QDir(queries).filePath(QLatin1String(name))),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Enabled states are worked out from the current selection, so they are updated before the
    // delete action is checked.
    form->ActionListUpdate();
    QAction* deleteAction = form->Action("QueryDeleteAction");
    ASSERT_TRUE(deleteAction->isEnabled());
    EXPECT_EQ(deleteAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+D")));
    prompter.AnswerMessage(QMessageBox::Yes);
    deleteAction->trigger();
    // Deleting moves the files into the user's trash folder under the generic data location
    // instead of removing them; only the selected a.sql and c.sql go, and b.sql stays.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files");
    for (const char* name : {"a.sql", "c.sql"}) {
        EXPECT_FALSE(QFileInfo::exists(QDir(queries).filePath(QLatin1String(name)))) << name;
        EXPECT_TRUE(QFileInfo::exists(QDir(trash).filePath(QLatin1String(name)))) << name;
    }
    EXPECT_TRUE(QFileInfo::exists(QDir(queries).filePath(QStringLiteral("b.sql"))));

    bool cancelled = false;
    form->CloseProject(cancelled);
    // Closing the project parks the explorer: its list is disabled and its folder is cleared.
    EXPECT_FALSE(explorer->ExplorerList->isEnabled());
    EXPECT_EQ(explorer->SelectedFolder(), QString());
    EXPECT_TRUE(prompter.AllAnswersUsed());
}

} // namespace
