// The main window's text-search command: enabled once a project is open, it shows the one
// search window; a hit double-clicked there opens in a query tab with the phrase selected.
#include "MainFormTestKit.h"
#include "WaitUntil.h"

#include "editor/TextSearchFormM.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QPushButton>
#include <QTreeWidget>

using namespace MainFormTestKit;

namespace {

const QString kPlacement = QStringLiteral("Forms\\TextSearchForm\\Geometry");

class TextSearchCommand : public MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        // No placement from an earlier test: the window opens as the first time.
        data->AppStorage().DeleteValue(kPlacement);
        search = std::make_unique<TTextSearchForm>();
        TextSearchForm = search.get();
    }
    void TearDown() override
    {
        search.reset();
        MainFormFixture::TearDown();
    }
    bool Enabled()
    {
        form->ActionListUpdate();
        return form->Action("SearchTextAction")->isEnabled();
    }

    std::unique_ptr<TTextSearchForm> search;
};

TEST_F(TextSearchCommand, ShowsTheWindowAndOpensAHitWithThePhraseSelected)
{
    EXPECT_FALSE(Enabled()) << "no project open";
    form->OpenProjectFromCommandLine(MakeProject(folder + QStringLiteral("/p.vqp"), QString(), {}));
    ASSERT_TRUE(Enabled());
    form->Action("SearchTextAction")->trigger();
    EXPECT_TRUE(search->isVisible());

    WriteFile(folder + QStringLiteral("/hit.sql"), "SELECT name\nFROM items WHERE id = 1");
    search->Filename->setText(QStringLiteral("*.sql"));
    search->Location->setText(folder);
    search->Phrase->setText(QStringLiteral("where"));
    search->FindButton->click();
    ASSERT_TRUE(WaitUntil([this] { return !search->Searching(); }));
    ASSERT_EQ(search->FoundFiles->topLevelItemCount(), 1);
    search->FoundFiles->setCurrentItem(search->FoundFiles->topLevelItem(0));
    const qsizetype tabs = form->ContentTabs().size();
    search->FoundFilesDblClick();
    ASSERT_EQ(form->ContentTabs().size(), tabs + 1);
    EXPECT_EQ(form->ContentTabs().last()->Title(), QStringLiteral("hit.sql"));
    EXPECT_EQ(form->GetActiveQueryForm()->ActiveEditor()->textCursor().selectedText(), QStringLiteral("WHERE"));
}

// The first time the window opens on the middle of the main window, and wholly on its screen
// even when the main window stands at the screen's edge.
TEST_F(TextSearchCommand, OpensFirstOnTheMiddleOfTheMainWindowAndOnItsScreen)
{
    form->OpenProjectFromCommandLine(MakeProject(folder + QStringLiteral("/p.vqp"), QString(), {}));
    form->resize(700, 520);
    form->move(40, 30);
    form->show();
    form->ActionListUpdate();
    form->Action("SearchTextAction")->trigger();
    ASSERT_TRUE(search->isVisible());
    const QRect screen = form->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(search->frameGeometry())) << search->frameGeometry().x() << "," << search->frameGeometry().y();
    EXPECT_LE((search->frameGeometry().center() - form->frameGeometry().center()).manhattanLength(), 2)
        << search->frameGeometry().x() << "," << search->frameGeometry().y();

    search->close();
    data->AppStorage().DeleteValue(kPlacement);
    form->move(screen.right() - 200, screen.bottom() - 150);
    form->Action("SearchTextAction")->trigger();
    ASSERT_TRUE(search->isVisible());
    EXPECT_TRUE(screen.contains(search->frameGeometry())) << search->frameGeometry().x() << "," << search->frameGeometry().y();
}

// Exit closes the text search too: no window of the program is left, and the program ends.
TEST_F(TextSearchCommand, ExitClosesTheSearchWindowAndEndsTheProgram)
{
    form->show();
    form->ActionListUpdate();
    form->ShowTextSearch();
    ASSERT_TRUE(search->isVisible());
    QTimer::singleShot(0, form.get(), [this] { form->Action("FileExitAction")->trigger(); });
    // A hang guard: the event loop ends by itself once the last window closed.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    guard.start(120000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(search->isVisible());
    EXPECT_FALSE(form->isVisible());
}

} // namespace
