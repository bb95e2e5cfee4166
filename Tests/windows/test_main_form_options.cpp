// Applying the display settings: the main window, the three explorers and their own options,
// each drawn with the installed face the font table gives for the Windows face.
#include "MainFormTestKit.h"

#include "WaitUntil.h"
#include "core/FontSubstitution.h"
#include "explorers/DatabaseExplorerFormM.h"
#include "explorers/HistoryListModel.h"
#include "explorers/QueryExplorerFormM.h"
#include "platform/shellviews/ShellFileList.h"

#include <QDir>
#include <QFontInfo>
#include <QTreeView>

using namespace MainFormTestKit;

namespace {

// Adds a query explorer and a database explorer to the base fixture. The history explorer is the
// base fixture's own.
class MainFormOptions : public MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        queryExplorer = std::make_unique<TQueryExplorerForm>();
        databaseExplorer = std::make_unique<TDatabaseExplorerForm>();
    }
    void TearDown() override
    {
        // Both explorers are destroyed in reverse order of creation, before the base teardown
        // runs.
        databaseExplorer.reset();
        queryExplorer.reset();
        MainFormFixture::TearDown();
    }
    QList<QWidget*> Explorers() const { return {queryExplorer.get(), databaseExplorer.get(), historyExplorer.get()}; }

    // The names the query explorer's list shows now, sorted.
    QStringList Listed() const
    {
        // Reads the file names under the list's root and sorts them, so the model's row order does
        // not matter.
        QStringList names;
        TShellFileList* list = queryExplorer->ExplorerList;
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
            names << QFileInfo(list->PathAt(list->model()->index(row, 0, list->rootIndex()))).fileName();
        names.sort();
        return names;
    }

    std::unique_ptr<TQueryExplorerForm> queryExplorer;
    std::unique_ptr<TDatabaseExplorerForm> databaseExplorer;
};

TEST_F(MainFormOptions, TheWindowAndTheExplorersAreDrawnInTheSubstitutedFace)
{
    const struct {
        const char* setting;
        int size;
    } cases[] = {{"MS UI Gothic", 9}, {"ＭＳ ゴシック", 14}, {"ＭＳ Ｐゴシック", 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        ApplicationOption.ViewGeneralFont = QString::fromUtf8(c.setting);
        ApplicationOption.ViewGeneralFontSize = c.size;
        form->ApplyOptions();
        // The table must map the setting to a different installed face. Otherwise the family check
        // below would pass without any substitution having happened.
        const QString installed = InstalledFontFamily(ApplicationOption.ViewGeneralFont);
        ASSERT_NE(installed, ApplicationOption.ViewGeneralFont);
        QList<QWidget*> windows = Explorers();
        windows.prepend(form.get());
        for (QWidget* window : windows) {
            SCOPED_TRACE(window->objectName().toStdString());
            // QFontInfo gives the face actually resolved for each window, not the family that was
            // set.
            EXPECT_EQ(QFontInfo(window->font()).family(), installed);
            EXPECT_EQ(window->font().pointSize(), c.size);
        }
    }
}

// What the options dialog changes reaches the explorers at once, not at the next start.
TEST_F(MainFormOptions, EachExplorerTakesItsOwnOptions)
{
    // Two files with different extensions, so each filter shows just one of them.
    for (const char* name : {"a.sql", "b.abc"})
        WriteFile(QDir(folder).filePath(QLatin1String(name)), "SELECT 1;");
    ApplicationOption.QueryExpFileExt = QStringLiteral("*.sql");
    ApplicationOption.QueryExpShowSQLHint = true;
    ApplicationOption.DBExpAutoExpandTree = false;
    ApplicationOption.HstryExpShowSQLHint = true;
    form->ApplyOptions();
    queryExplorer->SetRoot(folder);
    // The list is polled until it shows only the file matching the filter.
    ASSERT_TRUE(WaitUntil([&] { return Listed() == QStringList{QStringLiteral("a.sql")}; }))
        << Listed().join(u',').toStdString();

    ApplicationOption.QueryExpFileExt = QStringLiteral("*.abc");
    ApplicationOption.QueryExpShowSQLHint = false;
    ApplicationOption.DBExpAutoExpandTree = true;
    ApplicationOption.HstryExpShowSQLHint = false;
    // The second ApplyOptions changes the filter without another SetRoot.
    form->ApplyOptions();
    EXPECT_TRUE(WaitUntil([&] { return Listed() == QStringList{QStringLiteral("b.abc")}; }))
        << Listed().join(u',').toStdString();
    const QModelIndex item = queryExplorer->ExplorerList->IndexOfPath(QDir(folder).filePath(QStringLiteral("b.abc")));
    ASSERT_TRUE(item.isValid());
    // With the SQL hint off, the item gives no tool tip.
    EXPECT_FALSE(item.data(Qt::ToolTipRole).isValid());
    // Hot tracking follows the auto-expand setting.
    EXPECT_TRUE(databaseExplorer->TreeView()->hasMouseTracking());
    EXPECT_FALSE(historyExplorer->HistoryModel()->ShowHints);
}

} // namespace
