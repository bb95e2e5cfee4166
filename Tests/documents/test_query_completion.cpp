// The query document's completion and template drivers: the statement under the caret, the
// timers, the keys that steer a shown pop-up, placing, and real catalogs that answer late.
#include "WaitUntil.h"
#include "../core/MainDataTestKit.h"
#include "core/AppOption.h"
#include "documents/QueryContentFormM.h"
#include "editor/CompleteProposalFormM.h"
#include "editor/TemplateProposalFormM.h"
#include "editor/VgEditor.h"
#include "platform/ado/AdoDataSet.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

// Lets Google Test print QString values as text in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

using namespace MainDataTestKit;

namespace {

// A query document with both pop-ups, on a data module of the test's own.
class CompletionDriver {
public:
    // The global pop-up pointers are set to this driver's own pop-ups before the query form
    // exists. The form is shown, activated and focused so key events reach the editor as they
    // would in use. The show timer is cut to 30 ms to keep waits short.
    CompletionDriver()
    {
        complete = std::make_unique<TCompleteProposalForm>();
        templates = std::make_unique<TTemplateProposalForm>();
        CompleteProposalForm = complete.get();
        TemplateProposalForm = templates.get();
        form.reset(TContentForm::Create<TQueryContentForm>(nullptr));
        form->resize(800, 600);
        form->show();
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        editor()->setFocus();
        form->ProposalShowTimer()->setInterval(30);
        QApplication::processEvents();
    }
    ~CompletionDriver()
    {
        // The form is destroyed while the globals still point at live pop-ups. The pop-ups
        // themselves go afterwards, with the members.
        form.reset();
        CompleteProposalForm = nullptr;
        TemplateProposalForm = nullptr;
    }

    TVgEditor* editor() const { return form->ActiveEditor(); }
    // The text with the caret where "|" stands (at the end without one).
    void SetText(const QString& marked)
    {
        QString text = marked;
        // Only the first "|" sets the caret, but every "|" is removed. For example, "y.|n" puts
        // the caret before n.
        const int caret = text.indexOf(u'|');
        text.remove(u'|');
        editor()->setPlainText(text);
        QTextCursor c = editor()->textCursor();
        c.setPosition(caret < 0 ? text.size() : caret);
        editor()->setTextCursor(c);
    }
    void Key(int key, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(editor(), &press);
    }
    void Type(const QString& text)
    {
        for (QChar c : text)
            Key(c == u' ' ? Qt::Key_Space : c == u'.' ? Qt::Key_Period : 0, QString(c));
    }
    QStringList Shown() const
    {
        QStringList rows;
        // Rows read as kind and name, such as "Column:id", so tests can check both at once.
        for (int i = 0; i < complete->Nodes().Count(); ++i)
            rows << complete->Nodes().Node(i).CellText(0) + ":" + complete->Nodes().Node(i).Name;
        return rows;
    }
    // The column candidates, each once (the statement's only table and the word before the
    // caret may both load them).
    QStringList Columns() const
    {
        QStringList names;
        for (const TProposalItem& item : complete->Columns)
            names << item.Name;
        names.removeDuplicates();
        return names;
    }

    std::unique_ptr<TCompleteProposalForm> complete;
    std::unique_ptr<TTemplateProposalForm> templates;
    std::unique_ptr<TQueryContentForm> form;
};

class Completion : public testing::Test {
protected:
    // The options are saved and input support is switched on, because other tests may have turned
    // it off. TearDown puts them back after the driver and its form are gone.
    void SetUp() override
    {
        fixture = std::make_unique<DataModuleFixture>();
        saved = ApplicationOption;
        ApplicationOption.EditDisableInputSupport = false;
        driver = std::make_unique<CompletionDriver>();
    }
    void TearDown() override
    {
        driver.reset();
        ApplicationOption = saved;
        fixture.reset();
    }
    std::unique_ptr<DataModuleFixture> fixture;
    TApplicationOption saved;
    std::unique_ptr<CompletionDriver> driver;
};

// A semicolon inside a string, a line comment, a block comment or a quoted identifier does not
// split the text. The second statement starts right after the first one's end and keeps the
// leading line break.
TEST_F(Completion, StatementsSplitAtSemicolonsOutsideQuotesAndComments)
{
    driver->SetText("SELECT ';' -- ;\n/* ; */ FROM a;\nSELECT \"x;\" FROM b");
    driver->form->ShowCompletion();
    const TStatementItemList& list = driver->form->StatementList();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0).SQL.toString(), "SELECT ';' -- ;\n/* ; */ FROM a;");
    EXPECT_EQ(list.Items(1).StartPos, list.Items(0).EndPos + 1);
    EXPECT_EQ(list.Items(1).SQL.toString(), "\nSELECT \"x;\" FROM b");
}

// The caret sits inside y's WHERE, so y comes before the outer x. z belongs to a derived table
// that does not enclose the caret and is left out.
TEST_F(Completion, AliasesOfTheSubQueriesAroundTheCaretComeFirst)
{
    driver->SetText("SELECT * FROM a1 x WHERE x.id IN (SELECT * FROM (SELECT 1 AS n FROM c1 z) y WHERE y.|n = 1)");
    driver->form->ShowCompletion();
    QStringList aliases;
    for (const TProposalItem& item : driver->complete->Aliases)
        aliases << item.Name;
    EXPECT_EQ(aliases, (QStringList{"y", "x"}));
}

// With input support off, neither direct call shows a pop-up, and a typed dot does not even start
// the show timer.
TEST_F(Completion, SwitchedOffInputSupportOpensNothing)
{
    ApplicationOption.EditDisableInputSupport = true;
    driver->SetText("sel");
    driver->form->ShowCompletion();
    driver->form->ShowTemplateProposal();
    driver->Type(".");
    EXPECT_FALSE(driver->complete->isVisible());
    EXPECT_FALSE(driver->templates->isVisible());
    EXPECT_FALSE(driver->form->ProposalShowTimer()->isActive());
}

TEST_F(Completion, TheEditorsKeysSteerTheShownPopUp)
{
    driver->SetText("selec");
    driver->form->ShowCompletion();
    ASSERT_TRUE(driver->complete->isVisible());
    ASSERT_FALSE(driver->Shown().isEmpty());
    EXPECT_EQ(driver->Shown().first(), "Keyword:SELECT");
    const int caret = driver->editor()->textCursor().position();

    // Left then Right returns the caret to where it was without closing the pop-up.
    driver->Key(Qt::Key_Left);
    driver->Key(Qt::Key_Right);
    EXPECT_EQ(driver->editor()->textCursor().position(), caret);
    if (driver->Shown().size() > 1) {
        driver->Key(Qt::Key_Down);
        EXPECT_EQ(driver->complete->FocusedRow(), 1);
        driver->Key(Qt::Key_Up);
    }
    EXPECT_EQ(driver->complete->FocusedRow(), 0);
    driver->Key(Qt::Key_Escape);
    EXPECT_FALSE(driver->complete->isVisible());
    EXPECT_EQ(driver->editor()->toPlainText(), "selec");

    driver->form->ShowCompletion();
    // Return takes the focused row, SELECT, in place of "selec" and adds no line break.
    driver->Key(Qt::Key_Return, "\r");
    EXPECT_FALSE(driver->complete->isVisible());
    EXPECT_EQ(driver->editor()->toPlainText(), "SELECT"); // Enter accepted, no line break

    driver->SetText("x selec");
    driver->form->ShowCompletion();
    driver->Type(".");
    EXPECT_EQ(driver->editor()->toPlainText(), "x SELECT."); // the dot follows the accepted word

    // Escape closes the template pop-up too.
    fixture->data->SysConn()->Execute("INSERT INTO SQL_LIB_TEMPLATE VALUES ('t1', 'SELECT 1')");
    driver->form->ShowTemplateProposal();
    ASSERT_TRUE(driver->templates->isVisible());
    driver->Key(Qt::Key_Escape);
    EXPECT_FALSE(driver->templates->isVisible());
}

TEST_F(Completion, TypingNarrowsTheListAndABlankAfterNoMatchKeepsTheWord)
{
    driver->SetText("sel");
    driver->form->ShowCompletion();
    ASSERT_TRUE(driver->complete->isVisible());
    // Typing restarts the filter timer instead of filtering at once, so the test waits for the
    // list to empty.
    driver->Type("zz");
    EXPECT_TRUE(driver->form->ProposalFilterTimer()->isActive());
    ASSERT_TRUE(WaitUntil([&] { return driver->Shown().isEmpty(); }));
    EXPECT_TRUE(driver->complete->isVisible()); // shown, empty
    // A blank with nothing matching closes the pop-up and keeps the typed text as it was.
    driver->Type(" ");
    EXPECT_EQ(driver->editor()->toPlainText(), "selzz ");
    EXPECT_FALSE(driver->complete->isVisible());
}

// Below the caret row is 100 + 16 = 116. At y 900, 900 + 16 + 173 = 1089 passes the screen bottom
// of 1024, so the pop-up sits above at 900 - 173 = 727. At x 3100, 3100 + 292 passes the right
// edge 1920 + 1280 = 3200, so x becomes 3200 - 292.
TEST(ProposalPlacing, BelowTheCaretRowAboveItAtTheBottomShiftedLeftAtTheRight)
{
    const QSize size(292, 173);
    const QRect screen(1920, 0, 1280, 1024); // a second monitor right of the first
    EXPECT_EQ(ProposalPosition({2000, 100}, 16, size, screen), QPoint(2000, 116));
    EXPECT_EQ(ProposalPosition({2000, 900}, 16, size, screen), QPoint(2000, 727));
    EXPECT_EQ(ProposalPosition({3100, 100}, 16, size, screen), QPoint(3200 - 292, 116));
    EXPECT_EQ(ProposalPosition({3100, 900}, 16, size, screen), QPoint(3200 - 292, 727));
}

// --- real engines -----------------------------------------------------------------------------

class CompletionOnEngine : public DataModuleOnEngine {
protected:
    void SetUp() override
    {
        // When the base skips the engine or fails, no connection and no driver are made, and
        // TearDown copes with the missing driver.
        DataModuleOnEngine::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        saved = ApplicationOption;
        ApplicationOption.EditDisableInputSupport = false;
        target->CreateTable(2);
        data->Connect(target->connectionString());
        driver = std::make_unique<CompletionDriver>();
    }
    void TearDown() override
    {
        driver.reset();
        if (target)
            ApplicationOption = saved;
        DataModuleOnEngine::TearDown();
    }
    bool IsPostgres() const { return GetParam() == Engine::Postgres; }

    TApplicationOption saved;
    std::unique_ptr<CompletionDriver> driver;
};

// One instance runs per engine in kAllEngines, named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, CompletionOnEngine, testing::ValuesIn(kAllEngines), EngineName);

TEST_P(CompletionOnEngine, ADotOpensTheTablesColumnsAndALetterNarrowsThem)
{
    driver->SetText(QStringLiteral("SELECT * FROM %1 t WHERE t").arg(target->table()));
    driver->Type(".");
    // Columns come from the catalog after the timer fires, so the test waits for both of them.
    ASSERT_TRUE(WaitUntil([&] { return driver->complete->isVisible() && driver->Columns().size() == 2; }));
    EXPECT_EQ(driver->Columns(), (QStringList{"id", "name"}));
    ASSERT_GE(driver->Shown().size(), 2);
    EXPECT_EQ(driver->Shown().mid(0, 2), (QStringList{"Column:id", "Column:name"})); // empty prefix
    driver->Type("n");
    // Typing n narrows the list to name.
    ASSERT_TRUE(WaitUntil([&] { return !driver->Shown().contains("Column:id"); }));
    EXPECT_EQ(driver->Shown().first(), "Column:name");
}

// Without a connection, only what the text holds is offered: the one alias t and keywords. No
// tables or columns appear, and asking does not reconnect.
TEST_P(CompletionOnEngine, DisconnectedOnlyAliasesAndKeywordsAndNoConnectionIsOpened)
{
    data->Disconnect();
    driver->SetText(QStringLiteral("SELECT * FROM %1 t WHERE sel").arg(target->table()));
    driver->form->ShowCompletion();
    EXPECT_FALSE(data->IsConnected());
    EXPECT_TRUE(driver->complete->isVisible());
    EXPECT_EQ(driver->complete->Aliases.Count(), 1);
    EXPECT_GT(driver->complete->Keywords.Count(), 0);
    EXPECT_EQ(driver->complete->Tables.Count() + driver->complete->Columns.Count(), 0);
}

// The derived table deletes rows and advances a sequence. Its columns must come from describing
// the statement, so CommittedRows staying at 2 shows nothing was run.
TEST_P(CompletionOnEngine, DerivedTablesThatChangeDataAreDescribedNotRun)
{
    if (!IsPostgres())
        GTEST_SKIP() << "data-modifying sub-queries are PostgreSQL's";
    const QString sequence = target->table() + "_seq";
    target->Execute("CREATE SEQUENCE " + sequence);
    driver->SetText(QStringLiteral("SELECT * FROM (WITH d AS (DELETE FROM %1 RETURNING *) "
                                   "SELECT d.*, nextval('%2') AS n FROM d) x WHERE x")
                        .arg(target->table(), sequence));
    driver->Type(".");
    const bool shown = WaitUntil([&] { return driver->Columns().size() == 3; });
    // The sequence is dropped before the assertion, which would return early and skip the drop.
    target->Execute("DROP SEQUENCE " + sequence + " CASCADE");
    ASSERT_TRUE(shown);
    EXPECT_EQ(driver->Columns(), (QStringList{"id", "name", "n"}));
    EXPECT_EQ(target->CommittedRows(), 2);
}

TEST_P(CompletionOnEngine, KeysFlowWhileAStatementRunsAndThePopUpFillsAfterIt)
{
    if (!IsPostgres())
        GTEST_SKIP() << "a statement that sleeps is PostgreSQL's";
    // The asynchronous pg_sleep keeps the result connection busy for the whole test.
    TAdoDataSet sleeper;
    sleeper.SetConnection(data->ResultConn());
    sleeper.SetExecuteOptions(eoAsyncExecute);
    // It sleeps until stopped: a key that waited for the connection would never return.
    sleeper.SetCommandText("SELECT pg_sleep(600)");
    sleeper.Open();
    ASSERT_TRUE(WaitUntil([&] { return data->ResultConn()->IsBusy(); }));
    driver->SetText(QStringLiteral("SELECT * FROM %1 t WHERE t").arg(target->table()));
    driver->Type(".");
    ASSERT_TRUE(driver->form->ProposalShowTimer()->isActive());
    ASSERT_TRUE(WaitUntil([&] { return !driver->form->ProposalShowTimer()->isActive(); })); // it fired
    // Each typed letter must return while the connection is busy. The busy check afterwards shows
    // the sleeping statement was not disturbed.
    for (QChar c : QStringLiteral("abc")) {
        driver->Type(QString(c));
        QApplication::processEvents();
    }
    EXPECT_TRUE(data->ResultConn()->IsBusy());
    for (int i = 0; i < 3; ++i)
        driver->Key(Qt::Key_Backspace);
    // The three backspaces undo "abc". Once the sleep is cancelled, the held catalog lookup
    // completes and the pop-up fills with both columns.
    sleeper.Cancel();
    ASSERT_TRUE(WaitUntil([&] { return driver->complete->isVisible() && driver->Columns().size() == 2; }));
}

} // namespace
