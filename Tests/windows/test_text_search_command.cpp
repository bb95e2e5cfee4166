// The main window's text-search command: enabled once a project is open, it shows the one
// search window; a hit double-clicked there opens in a query tab with the phrase selected.
#include "MainFormTestKit.h"
#include "WaitUntil.h"

#include "editor/TextSearchFormM.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace MainFormTestKit;

namespace {

class TextSearchCommand : public MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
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

} // namespace
