/*
 * Tests the recent-files component, which keeps each list in app storage under OFH as paths each
 * ended by CR LF, newest first. The component is set up with the storage key and a menu place,
 * then a named list is loaded and its menu items are built. AddFile only records a path: the menus
 * change when UpdateMenus runs, and the stored text when SaveHistories runs. Items go either into
 * a submenu or in after an anchor action in that action's menu, and a parallel folder list can be
 * placed the same two ways.
 */
#include "core/OpenFileHistories.h"

#include "platform/storage/AppStorage.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Key handed to SetRegKey; the lists are read back under OFH in app storage whatever this key
// holds.
const QString kProductKey = "\\SOFTWARE\\VelgranoSoft\\Quillet";

QString StoredValue(const QString& ident) { return TAppStorage().ReadString("OFH\\" + ident); }

QStringList Captions(const QList<QAction*>& actions)
{
    QStringList captions;
    for (const QAction* action : actions)
        captions << action->text();
    return captions;
}

class OpenFileHistoriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every stored list is removed, so each test, and each case of ListOperations, which calls
        // SetUp again, starts without history. The menu starts disabled so that loading can be
        // seen to enable it.
        TAppStorage().DeleteSubTree("OFH");
        menu = std::make_unique<QMenu>("最近使ったクエリー");
        menu->menuAction()->setEnabled(false);
        NewHistories();
    }

    // A component as the main window makes it at start: key set, list loaded.
    void NewHistories()
    {
        // The component is replaced, and the new one loads whatever the old one stored, as a later
        // run would. The key and the menu are set before loading because loading builds the items.
        histories = std::make_unique<TOpenFileHistories>();
        histories->SetRegKey(kProductKey);
        histories->SetSubFileItem(menu.get());
        histories->LoadHistories("RecentQuery");
    }

    void Open(const QString& path)
    {
        // AddFile on its own changes no menu item, so the rebuild follows.
        histories->AddFile(path);
        histories->UpdateMenus();
    }

    std::unique_ptr<QMenu> menu;
    std::unique_ptr<TOpenFileHistories> histories;
};

} // namespace

TEST_F(OpenFileHistoriesTest, ListOperations)
{
    const struct {
        const char* name;
        QStringList opened;
        QString stored;
    } cases[] = {
        {"newest first", {"/q/a.sql", "/q/b.sql"}, "/q/b.sql\r\n/q/a.sql\r\n"},
        {"a duplicate moves to the top", {"/q/a.sql", "/q/b.sql", "/q/a.sql"},
         "/q/a.sql\r\n/q/b.sql\r\n"},
        // Linux paths differ by letter case: two files, two entries.
        {"letter case counts", {"/q/a.sql", "/q/b.sql", "/q/A.SQL"},
         "/q/A.SQL\r\n/q/b.sql\r\n/q/a.sql\r\n"},
        {"an eleventh file drops the oldest",
         {"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9", "/10", "/11"},
         "/11\r\n/10\r\n/9\r\n/8\r\n/7\r\n/6\r\n/5\r\n/4\r\n/3\r\n/2\r\n"},
    };
    // In each case the number of menu items equals the number of CR LF in the stored text. The
    // eleventh case shows a default limit of ten.
    for (const auto& c : cases) {
        SetUp();
        for (const QString& path : c.opened)
            Open(path);
        EXPECT_EQ(StoredValue("RecentQuery"), c.stored) << c.name;
        EXPECT_EQ(menu->actions().size(), c.stored.count("\r\n")) << c.name;
        // What a later run loads is what was written.
        NewHistories();
        EXPECT_EQ(menu->actions().size(), c.stored.count("\r\n")) << c.name;
    }
}

TEST_F(OpenFileHistoriesTest, CaptionsCarryAcceleratorsAndShowAmpersands)
{
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QString("/q/%1.sql\r\n").arg(i);
    // Forty entries are written directly, so loading is shown not to cut a stored list down to the
    // limit.
    TAppStorage().WriteString("OFH\\Many", text);
    menu->clear();
    histories->LoadHistories("Many");

    const QStringList captions = Captions(menu->actions());
    ASSERT_EQ(captions.size(), 40);
    EXPECT_EQ(captions[0], "&0 /q/0.sql");
    EXPECT_EQ(captions[9], "&9 /q/9.sql");
    // Accelerators run 0 to 9, then A to Z: index 10 gets A and index 35 gets Z. From 36 on there
    // is none.
    EXPECT_EQ(captions[10], "&A /q/10.sql");
    EXPECT_EQ(captions[35], "&Z /q/35.sql");
    EXPECT_EQ(captions[36], "/q/36.sql");
    EXPECT_EQ(captions[39], "/q/39.sql");
    EXPECT_TRUE(menu->menuAction()->isEnabled());

    EXPECT_EQ(TOpenFileHistories::AccelPrefix(0), "&0 ");
    EXPECT_EQ(TOpenFileHistories::AccelPrefix(35), "&Z ");
    EXPECT_EQ(TOpenFileHistories::AccelPrefix(36), "");
    EXPECT_EQ(TOpenFileHistories::AccelPrefix(-1), "");

    Open("/home/u/R&D/集計.sql");
    // The ampersand in the path is doubled so the menu shows it instead of taking it as an
    // accelerator.
    EXPECT_EQ(menu->actions().first()->text(), "&0 /home/u/R&&D/集計.sql");
}

TEST_F(OpenFileHistoriesTest, ClickingAnItemOpensItsStoredPath)
{
    Open("/q/a.sql");
    Open("/q/b.sql");
    QStringList opened;
    QObject* sender = nullptr;
    QObject::connect(histories.get(), &TOpenFileHistories::OnOpenFile,
                     [&](QObject* item, const QString& fileName) {
                         sender = item;
                         opened << fileName;
                     });
    QAction* second = menu->actions().at(1);
    // b is newest, so the second item holds a; the item itself is passed as sender.
    second->trigger();
    EXPECT_EQ(opened, QStringList{"/q/a.sql"});
    EXPECT_EQ(sender, second);
}

TEST_F(OpenFileHistoriesTest, RunWithoutNewFilesLeavesTheStoredValueAlone)
{
    const QString text = "/q/1\r\n/q/2\r\n/q/3\r\n";
    TAppStorage().WriteString("OFH\\RecentProject", text);
    TOpenFileHistories other;
    other.SetRegKey(kProductKey);
    // The limit of 2 is below the three stored paths. With nothing added this run, the save leaves
    // the stored text whole.
    other.SetMaxHistory(2);
    other.LoadHistories("RecentProject");
    other.SaveHistories("RecentProject");
    other.UpdateMenus();
    EXPECT_EQ(StoredValue("RecentProject"), text);
    EXPECT_FALSE(TAppStorage().ValueStored("OFH\\Other"));
    other.SaveHistories("Other");
    // Saving a list that was neither loaded nor added to writes no value at all.
    EXPECT_FALSE(TAppStorage().ValueStored("OFH\\Other"));
}

TEST_F(OpenFileHistoriesTest, ThisRunsFilesStayOnTopAtEverySave)
{
    TAppStorage().WriteString("OFH\\RecentQuery", "/old/1\r\n/old/2\r\n");
    NewHistories();
    histories->AddFile("/new/a");
    histories->AddFile("/new/b");
    histories->SaveHistories("RecentQuery");
    // Paths added this run come first, newest on top, followed by the list as loaded.
    EXPECT_EQ(StoredValue("RecentQuery"), "/new/b\r\n/new/a\r\n/old/1\r\n/old/2\r\n");
    // Nothing shown before the menus are updated.
    EXPECT_EQ(Captions(menu->actions()), (QStringList{"&0 /old/1", "&1 /old/2"}));
    histories->UpdateMenus();
    EXPECT_EQ(Captions(menu->actions()),
              (QStringList{"&0 /new/b", "&1 /new/a", "&2 /old/1", "&3 /old/2"}));
}

TEST_F(OpenFileHistoriesTest, SiblingItemsAndFolders)
{
    TAppStorage().WriteString("OFH\\RecentProject",
                              "/p/a.vqp\r\n/p/b.vqp\r\n/r/c.vqp\r\n/P/d.vqp\r\n");
    QMenu fileMenu;
    fileMenu.addAction("新規");
    QAction* fileAnchor = fileMenu.addAction("files");
    fileAnchor->setVisible(false);
    fileMenu.addAction("終了");
    QMenu folderMenu;
    folderMenu.menuAction()->setEnabled(false);

    TOpenFileHistories other;
    other.SetRegKey(kProductKey);
    other.SetUpFileItem(fileAnchor);
    other.SetSubFolderItem(&folderMenu);
    other.LoadHistories("RecentProject");

    EXPECT_TRUE(fileAnchor->isVisible());
    EXPECT_EQ(Captions(fileMenu.actions()),
              (QStringList{"新規", "files", "&0 /p/a.vqp", "&1 /p/b.vqp", "&2 /r/c.vqp",
                           "&3 /P/d.vqp", "終了"}));
    // Folders come in order of first appearance, each once; /p and /P differ by letter case and so
    // are two entries.
    EXPECT_EQ(Captions(folderMenu.actions()), (QStringList{"&0 /p", "&1 /r", "&2 /P"}));
    EXPECT_TRUE(folderMenu.menuAction()->isEnabled());

    QString directory;
    QObject::connect(&other, &TOpenFileHistories::OnOpenDialog,
                     [&](QObject*, const QString& folder) { directory = folder; });
    folderMenu.actions().at(1)->trigger();
    EXPECT_EQ(directory, "/r");

    // Rebuilding replaces the items instead of adding to them.
    other.UpdateMenus();
    // Three fixed items plus four file items: a rebuild leaves the same count.
    EXPECT_EQ(fileMenu.actions().size(), 7);
    EXPECT_EQ(folderMenu.actions().size(), 3);
}

TEST_F(OpenFileHistoriesTest, FolderSiblingsFollowTheirAnchor)
{
    TAppStorage().WriteString("OFH\\RecentUdlFile", "/u/a.udl\r\n/u/b.udl\r\n/v/c.udl\r\n");
    QMenu menuWithAnchor;
    QAction* anchor = menuWithAnchor.addAction("folders");
    menuWithAnchor.addAction("last");
    TOpenFileHistories other;
    other.SetRegKey(kProductKey);
    other.SetUpFolderItem(anchor);
    other.LoadHistories("RecentUdlFile");
    // Folder items go in right after their anchor and before the menu's own later items.
    EXPECT_EQ(Captions(menuWithAnchor.actions()),
              (QStringList{"folders", "&0 /u", "&1 /v", "last"}));
}

TEST_F(OpenFileHistoriesTest, MenuPlacesPairUpAndAreForgottenWhenDestroyed)
{
    QMenu parent;
    auto* anchor = parent.addAction("anchor");
    TOpenFileHistories other;
    other.SetSubFileItem(menu.get());
    other.SetUpFileItem(anchor);
    // A list has one place: setting an anchor forgets the submenu, and setting the submenu again
    // forgets the anchor.
    EXPECT_EQ(other.SubFileItem(), nullptr);
    other.SetSubFileItem(menu.get());
    EXPECT_EQ(other.UpFileItem(), nullptr);

    auto* folders = new QMenu;
    other.SetSubFolderItem(folders);
    delete folders;
    // Once the folder menu is destroyed the component no longer points at it, so the load below
    // builds no items in the freed menu.
    EXPECT_EQ(other.SubFolderItem(), nullptr);
    other.LoadHistories("RecentQuery");
}
