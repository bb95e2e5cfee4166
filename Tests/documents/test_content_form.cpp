// Documents and their tabs: two-phase construction, the caption with its modified mark, the
// tab-list entry, and the export file names built from a caption.
#include "core/AppOption.h"
#include "documents/ContentFormM.h"
#include "documents/ExportFileName.h"

#include <QMenu>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Sets its flag in its own constructor body, so ApplyOptions can tell whether it ran on a fully
// constructed form.
class TPlainForm : public TContentForm {
public:
    explicit TPlainForm(QWidget* owner) : TContentForm(owner) { BuiltBeforeOptions = true; }
    bool CanLoadFromFile() override { return false; }
    bool CanSaveToFile() override { return false; }
    void LoadFromFile(const QString&) override {}
    void SaveToFile(const QString&) override {}
    // Sees true only when called after TPlainForm's constructor finished; a call from the base
    // constructor would not reach this override at all.
    void ApplyOptions() override
    {
        TContentForm::ApplyOptions();
        OptionsSawConstructedForm = BuiltBeforeOptions;
    }
    bool BuiltBeforeOptions = false;
    bool OptionsSawConstructedForm = false;
};

class TModifiedForm : public TPlainForm {
public:
    using TPlainForm::TPlainForm;
    // Answers with the stored flag, where the base answers false, so only this form's tab shows
    // the modified mark.
    bool IsModified() override { return Modified(); }
};

class TPlainTab : public TContentTabSheet {
public:
    using TContentTabSheet::TContentTabSheet;
    // Create builds the form class named here and attaches it to the tab.
    TContentFormClass FormClass() const override { return ContentFormClassOf<TPlainForm>; }
};

class TModifiedTab : public TContentTabSheet {
public:
    using TContentTabSheet::TContentTabSheet;
    TContentFormClass FormClass() const override { return ContentFormClassOf<TModifiedForm>; }
};

} // namespace

TEST(ContentForm, ANewDocumentAlreadyCarriesItsSettings)
{
    ApplicationOption.ViewGeneralFont = QStringLiteral("IPAexGothic");
    ApplicationOption.ViewGeneralFontSize = 13;
    QTabWidget pages;
    // ApplyOptions has already run when Create returns, so the font from ApplicationOption is
    // already set on the form.
    auto* tab = TContentTabSheet::Create<TPlainTab>(&pages);
    auto* form = static_cast<TPlainForm*>(tab->Form());
    EXPECT_TRUE(form->OptionsSawConstructedForm); // the descendant's override ran, on a built form
    EXPECT_EQ(form->font().pointSize(), 13);
    EXPECT_EQ(form->font().family(), QStringLiteral("IPAexGothic"));
    EXPECT_EQ(form->TabSheet(), tab);
    // The tab-list entry points back to its tab, as the form does.
    EXPECT_EQ(tab->MenuItem()->TabSheet(), tab);
}

TEST(ContentForm, TheCaptionCarriesTheModifiedMark)
{
    QTabWidget pages;
    auto* plain = TContentTabSheet::Create<TPlainTab>(&pages);
    auto* marked = TContentTabSheet::Create<TModifiedTab>(&pages);
    pages.addTab(plain, QString());
    pages.addTab(marked, QString());

    plain->SetTitle("Untitled1");
    // The flag is stored, yet no mark is shown because the form reports itself unmodified.
    plain->Form()->SetModified(true); // the base answers IsModified with False
    EXPECT_TRUE(plain->Form()->Modified());
    EXPECT_EQ(pages.tabText(0), "Untitled1");
    EXPECT_EQ(plain->MenuItem()->text(), "Untitled1");
    EXPECT_EQ(plain->Form()->windowTitle(), "Untitled1");

    marked->SetTitle(QString());
    EXPECT_EQ(pages.tabText(1), "");
    marked->Form()->SetModified(true);
    // With an empty title the caption is the mark alone.
    EXPECT_EQ(pages.tabText(1), "*");
    marked->SetTitle("a.sql");
    EXPECT_EQ(pages.tabText(1), "a.sql*");
    EXPECT_EQ(marked->MenuItem()->text(), "a.sql");
    marked->Form()->SetModified(false);
    EXPECT_EQ(pages.tabText(1), "a.sql");

    // "&" is shown as it is, in the tab and in the tab-list menu, not as a shortcut mark.
    marked->SetTitle("R&D.sql");
    marked->Form()->SetModified(true);
    // The tab and the menu entry double "&" so it shows literally, while Title, Caption and the
    // window title keep it single.
    EXPECT_EQ(pages.tabText(1), "R&&D.sql*");
    EXPECT_EQ(marked->MenuItem()->text(), "R&&D.sql");
    EXPECT_EQ(marked->MenuItem()->iconText(), "R&D.sql"); // the text without shortcut marks
    EXPECT_EQ(marked->Title(), "R&D.sql");
    EXPECT_EQ(marked->Caption(), "R&D.sql*");
    EXPECT_EQ(marked->Form()->windowTitle(), "R&D.sql");
}

TEST(ContentForm, TheTabListEntryActivatesItsTabAndGoesWithIt)
{
    QTabWidget pages;
    QMenu tabList;
    auto* first = TContentTabSheet::Create<TPlainTab>(&pages);
    auto* second = TContentTabSheet::Create<TPlainTab>(&pages);
    pages.addTab(first, "1");
    pages.addTab(second, "2");
    tabList.addAction(first->MenuItem());
    tabList.addAction(second->MenuItem());
    EXPECT_EQ(pages.currentWidget(), first);
    second->MenuItem()->trigger();
    EXPECT_EQ(pages.currentWidget(), second);

    // A guarded pointer detects that deleting the tab also deletes its form.
    QPointer<TContentForm> form = second->Form();
    // Deleting the tab removes its page and its tab-list entry as well.
    delete second;
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(tabList.actions().size(), 1);
    EXPECT_EQ(pages.count(), 1);
}

TEST(ExportFileName, ReplacesTheExtensionAndKeepsTheFileInTheFolder)
{
    const struct {
        const char* Caption;
        const char* Suffix;
        const char* Expected;
    } cases[] = {
        {"Untitled1", ".xls", "/docs/Untitled1.xls"},
        {"query.sql", ".csv", "/docs/query.csv"},
        {"query.sql", "_ins.sql", "/docs/query_ins.sql"},
        {"../../etc/passwd", ".csv", "/docs/.._.._etc_passwd.csv"},
        {"..", ".csv", "/docs/_.csv"},
        {"a\\b\tc.txt", ".xls", "/docs/a_b_c.xls"},
        {"", ".csv", "/docs/_.csv"},
    };
    // The caption's extension is replaced by the suffix ("query.sql" with "_ins.sql" gives
    // "query_ins.sql"); slashes, backslashes and tabs become "_", and ".." or an empty caption
    // becomes "_", so the result stays in the folder.
    for (const auto& c : cases)
        EXPECT_EQ(ExportFileName("/docs", QString::fromUtf8(c.Caption), QString::fromUtf8(c.Suffix)),
                  QString::fromUtf8(c.Expected))
            << c.Caption;
}
