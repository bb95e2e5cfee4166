// The main window and its tool windows: the default docking and the calls of the connection
// commands into the database explorer.
#include "MainFormTestKit.h"

#include "core/FormStorage.h"
#include "explorers/DatabaseExplorerFormM.h"

#include <QTreeWidget>

using namespace MainFormTestKit;

namespace {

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

TEST_F(MainFormToolWindows, TheDatabaseExplorerDocksOnTheRight)
{
    form->DockToolWindows();
    EXPECT_EQ(form->dockWidgetArea(explorer.get()), Qt::RightDockWidgetArea);
    EXPECT_EQ(explorer->objectName(), QStringLiteral("DatabaseExplorerForm"));
    EXPECT_EQ(explorer->JvFormStorage().AppStoragePath(), QStringLiteral("Forms\\DatabaseExplorerForm\\"));
    // Docking twice changes nothing.
    form->DockToolWindows();
    EXPECT_EQ(form->findChildren<QDockWidget*>().size(), 1);
}

TEST_F(MainFormToolWindows, ConnectingFillsAndDisconnectingEmptiesTheTree)
{
    const QString target = MakeTargetDatabase(folder);
    data->Connect(NativeConnectionString(target));
    ASSERT_NE(explorer->DatabaseNode, nullptr);
    EXPECT_FALSE(explorer->DatabaseNode->Children.empty());
    form->DisconnectDatabase();
    EXPECT_EQ(explorer->TreeModel()->RootCount(), 0);
    EXPECT_EQ(explorer->ColumnTree()->topLevelItemCount(), 0);
}

} // namespace
