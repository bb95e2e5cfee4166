// The main window and its tool windows: the default docking and the calls of the connection
// commands into the database explorer.
#include "MainFormTestKit.h"
#include "WaitUntil.h"

#include "core/FormStorage.h"
#include "explorers/DatabaseExplorerFormM.h"
#include "explorers/HistoryExplorerFormM.h"

#include <QPlainTextEdit>
#include <QTreeView>

#include <QTreeWidget>

using namespace MainFormTestKit;

namespace {

// Fixture that adds a database explorer on top of MainFormFixture, whose form, data,
// historyExplorer and folder the tests use; the explorer is made only after the base setup has
// run.
class MainFormToolWindows : public MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        explorer = std::make_unique<TDatabaseExplorerForm>();
    }
    void TearDown() override
    {
        // The explorer goes before the window it is docked in, as at the program's end.
        explorer.reset();
        MainFormFixture::TearDown();
    }
    std::unique_ptr<TDatabaseExplorerForm> explorer;
};

TEST_F(MainFormToolWindows, TheDatabaseAndHistoryExplorersShareTheRightSide)
{
    form->DockToolWindows();
    EXPECT_EQ(form->dockWidgetArea(explorer.get()), Qt::RightDockWidgetArea);
    EXPECT_EQ(form->dockWidgetArea(historyExplorer.get()), Qt::RightDockWidgetArea);
    // The two explorers are tabbed together, so the database explorer lists the history explorer
    // as its only tabified neighbour.
    EXPECT_EQ(form->tabifiedDockWidgets(explorer.get()), QList<QDockWidget*>{historyExplorer.get()});
    EXPECT_EQ(explorer->objectName(), QStringLiteral("DatabaseExplorerForm"));
    EXPECT_EQ(explorer->JvFormStorage().AppStoragePath(), QStringLiteral("Forms\\DatabaseExplorerForm\\"));
    // Docking twice changes nothing.
    form->DockToolWindows();
    // Exactly two dock widgets after the second call means it added no copies of the explorers.
    EXPECT_EQ(form->findChildren<QDockWidget*>().size(), 2);
}

TEST_F(MainFormToolWindows, ConnectingFillsAndDisconnectingEmptiesTheTree)
{
    const QString target = MakeTargetDatabase(folder);
    data->Connect(NativeConnectionString(target));
    // Connecting through data alone must reach the explorer and build its DatabaseNode; the ASSERT
    // ends the test before a null node is dereferenced.
    ASSERT_NE(explorer->DatabaseNode, nullptr);
    EXPECT_FALSE(explorer->DatabaseNode->Children.empty());
    form->DisconnectDatabase();
    // Disconnecting must clear both the tree model's roots and the column tree's rows.
    EXPECT_EQ(explorer->TreeModel()->RootCount(), 0);
    EXPECT_EQ(explorer->ColumnTree()->model()->rowCount(), 0);
}

// Fixture with a new project connected to a fresh target database before each test, so that runs
// are recorded in the history.
class MainFormHistory : public MainFormToolWindows {
protected:
    void SetUp() override
    {
        MainFormToolWindows::SetUp();
        form->NewProject();
        data->SetProjectConnectionString(NativeConnectionString(MakeTargetDatabase(folder)));
        form->ConnectProjectDatabase();
    }
    // Entries are ordered newest first, so index 0 is the latest run.
    THistoryListModel& List() const { return *historyExplorer->HistoryModel(); }
    // Runs sql through the active query tab; any exception from the execution reaches the caller.
    void Run(const QString& sql)
    {
        TQueryContentForm* query = form->GetActiveQueryForm();
        query->SetSQLText(sql);
        form->ExecuteActiveQuery();
    }
};

TEST_F(MainFormHistory, ARunIsListedOnTopWithItsStoredIDAndOpensAgainWhole)
{
    Run(QStringLiteral("SELECT 1"));
    // A character outside the Basic Multilingual Plane, a non-ASCII alias and a line break check
    // that the entry's SQL comes back unchanged.
    const QString sql = QStringLiteral("SELECT '𠮷' AS \"名\"\nFROM items");
    Run(sql);
    ASSERT_EQ(List().Count(), 2);
    EXPECT_EQ(List().Entry(0).SQL(), sql);
    // The entry takes the ID the database gave it once its write has committed.
    ASSERT_TRUE(WaitUntil([&] { return List().Entry(0).WriteTicket == 0; }));
    // The newest row of the project file's history table has the largest HistoryID; it is compared
    // as text because QuerySqlite returns strings.
    const QStringList ids = QuerySqlite(data->ProjectFileName(), QStringLiteral("SELECT max(HistoryID) FROM HTEXP_HSTRY"));
    EXPECT_EQ(QString::number(List().Entry(0).HistoryID), ids.value(0));

    // A run that raises leaves no entry.
    data->SetAsyncExecute(false);
    try {
        Run(QStringLiteral("UPDATE no_such_table SET x = 1; SELECT 1"));
    } catch (const std::exception&) {
    }
    EXPECT_EQ(List().Count(), 2);

    QTreeView* tree = historyExplorer->HistoryTree();
    tree->setCurrentIndex(List().index(0, 0));
    // Opening the selected entry must give a query tab titled with its HistoryID and holding its
    // whole SQL.
    emit tree->doubleClicked(List().index(0, 0));
    TQueryContentForm* opened = form->GetActiveQueryForm();
    EXPECT_EQ(form->GetActiveQueryTab()->Title(), QStringLiteral("履歴%1").arg(List().Entry(0).HistoryID));
    EXPECT_EQ(opened->ActiveEditor()->toPlainText(), sql);
}

TEST_F(MainFormHistory, SaveAsKeepsTheEntriesAndClosingEmptiesListAndMemo)
{
    Run(QStringLiteral("SELECT 1"));
    Run(QStringLiteral("SELECT 2"));
    historyExplorer->HistoryTree()->setCurrentIndex(List().index(0, 0));
    ScriptedPrompter prompter;
    prompter.AnswerFile(folder + QStringLiteral("/saved.vqp"));
    // The prompter answers the file dialog with saved.vqp; the list must survive the project
    // moving to that file.
    form->SaveProjectAs();
    ASSERT_EQ(List().Count(), 2);
    EXPECT_EQ(List().Entry(0).SQL(), QStringLiteral("SELECT 2"));

    bool cancelled = false;
    prompter.AnswerMessage(QMessageBox::No); // save the untitled query?
    form->CloseProject(cancelled);
    EXPECT_EQ(List().Count(), 0);
    EXPECT_TRUE(historyExplorer->HistoryMemo()->toPlainText().isEmpty());
}

} // namespace
