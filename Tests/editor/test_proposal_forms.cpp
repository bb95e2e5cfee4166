// The completion and template pop-ups: the visible list, insertion into the editor, the
// column probes, and the catalog reads on real engines.
#include "../core/MainDataTestKit.h"
#include "WaitUntil.h"
#include "editor/CompleteProposalFormM.h"
#include "editor/TemplateProposalFormM.h"
#include "platform/ado/AdoConnection.h"
#include "platform/editorpack/OleddEditor.h"

#include <QApplication>
#include <QTextCursor>
#include <gtest/gtest.h>
#include <unistd.h>

// gtest prints values in failure messages through a matching PrintTo overload; this one shows a
// QString as its UTF-8 text in double quotes, so a mismatch in the expected row lists reads as
// text.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

using namespace MainDataTestKit;

namespace {

// A catalog of fixed answers that records the probes it is handed.
class TFixedCatalog : public TProposalCatalog {
public:
    // Setting failSchemata makes this throw, so a test can drive the form down the path where no
    // schema list can be read.
    QStringList Schemata() override
    {
        if (failSchemata)
            throw std::runtime_error("no schemata rowset");
        return schemata;
    }
    // Every schema asked for is recorded, in call order. Objects are filtered by type, and an
    // empty schema matches every schema. For example, Tables(BaseTable, "dbo") gives Orders and
    // border, and Tables(View, "") gives sales.order_view.
    std::vector<TCatalogObjectName> Tables(TCatalogObjectType type, const QString& schema) override
    {
        askedSchemas << schema;
        std::vector<TCatalogObjectName> result;
        for (const auto& [objectType, name] : objects)
            if (type == objectType && (schema.isEmpty() || schema == name.Schema))
                result.push_back(name);
        return result;
    }
    // "dbo" is the schema the first test expects the form to ask for before any typed one.
    QString DefaultSchema() override { return QStringLiteral("dbo"); }
    // Each probe's SQL is recorded, and the answer is the same two columns whatever the statement,
    // so the tests judge only the text that was sent.
    QStringList ProbeColumns(const QString& sql) override
    {
        probes << sql;
        return {QStringLiteral("order_id"), QStringLiteral("amount")};
    }
    QString DbmsName() override { return QStringLiteral("PostgreSQL"); }

    // These are the schemas returned while failSchemata is false.
    QStringList schemata{QStringLiteral("dbo"), QStringLiteral("sales")};
    bool failSchemata = false;
    // There are three catalog objects: two dbo tables, one of which only contains "ord" without
    // starting with it, and a view in another schema.
    std::vector<std::pair<TCatalogObjectType, TCatalogObjectName>> objects{
        {TCatalogObjectType::BaseTable, {QStringLiteral("dbo"), QStringLiteral("Orders")}},
        {TCatalogObjectType::BaseTable, {QStringLiteral("dbo"), QStringLiteral("border")}},
        {TCatalogObjectType::View, {QStringLiteral("sales"), QStringLiteral("order_view")}},
    };
    // The probe statements, in the order the form sent them.
    QStringList probes;
    // The schema argument of every Tables call, in order, including empty ones.
    QStringList askedSchemas;
};

class CompleteProposal : public testing::Test {
protected:
    // The form is given the fixed catalog before each test, so every catalog read goes to
    // TFixedCatalog.
    void SetUp() override { form.SetCatalog(&catalog); }

    // Renders each visible row as "kind cell:owner:name", for example "Table:dbo:Orders" or
    // "Keyword::ORDER BY" when there is no owner.
    QStringList Shown() const
    {
        QStringList rows;
        for (int i = 0; i < form.Nodes().Count(); ++i) {
            const TProposalListViewItem& node = form.Nodes().Node(i);
            rows << node.CellText(0) + ":" + node.Owner + ":" + node.Name;
        }
        return rows;
    }

    TFixedCatalog catalog;
    TCompleteProposalForm form;
};

// With the prefix "ord", Orders matches despite its capital O, while border is left out because
// "ord" is not at its start. order_view in schema sales does not appear either. The first row gets
// the focus, and GetSelectedText returns that row's name.
TEST_F(CompleteProposal, PrefixKeepsStartMatchesOfEveryLetterCaseInListOrder)
{
    form.LoadSchemaObjects(QString());
    form.Keywords.Add({QString(), pkKeyword, "ORDER BY", "ORDER BY"});
    form.Columns.Add({QString(), pkColumn, "order_id", "order_id"});
    form.UpdateList("ord");
    EXPECT_EQ(Shown(), (QStringList{"Column::order_id", "Table:dbo:Orders", "Keyword::ORDER BY"}));
    EXPECT_EQ(form.FocusedRow(), 0);
    EXPECT_EQ(catalog.askedSchemas.first(), "dbo"); // the default schema before any typed one
    QString text;
    form.GetSelectedText(text);
    EXPECT_EQ(text, "order_id");
}

TEST_F(CompleteProposal, ATableOfTheStatementAndTheCatalogIsShownOnceOnlyWhenTheyAgree)
{
    // The statement names Orders twice, once qualified with dbo and once bare.
    form.CollectAliases("SELECT * FROM dbo.Orders, Orders");
    form.LoadSchemaObjects(QString());
    form.UpdateList("Orders");
    // dbo.Orders from the statement equals the catalog's; bare Orders has no owner.
    EXPECT_EQ(Shown(), (QStringList{"Table:dbo:Orders", "Table::Orders"}));
}

// Execute with a prefix that matches nothing leaves the pop-up hidden. RefreshList on an already
// shown pop-up keeps it visible even when no row is left.
TEST_F(CompleteProposal, NothingMatchingLeavesExecuteHiddenAndRefreshShownButEmpty)
{
    form.LoadSchemaObjects(QString());
    TOleddEditor editor;
    form.Execute(&editor, "zzz");
    EXPECT_FALSE(form.isVisible());
    form.Execute(&editor, "ord");
    EXPECT_TRUE(form.isVisible());
    form.RefreshList("zzz");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Nodes().Count(), 0);
    // The pop-up is hidden before the test ends so it is not still shown when the form is
    // destroyed.
    form.hide();
}

// With the schema read failing, IsSchema still answers for both schemas in the fixed catalog, and
// case is ignored ("DBO"). The tables of both dbo entries load although "sales" was passed in.
TEST_F(CompleteProposal, WithoutSchemataTheTableListGivesSchemasAndEverySchemaIsLoaded)
{
    catalog.failSchemata = true;
    form.LoadSchemaObjects("sales");
    EXPECT_TRUE(form.IsSchema("DBO"));
    EXPECT_TRUE(form.IsSchema("sales"));
    EXPECT_EQ(form.Tables.Count(), 2); // all schemas, whatever was typed
    EXPECT_EQ(form.Views.Count(), 1);
    EXPECT_TRUE(form.IsTableObject("ORDERS"));
}

TEST_F(CompleteProposal, ColumnProbesDescribeTheNamedTable)
{
    // Declares two aliases: o for dbo.Orders, and q for a quoted name that contains a space and
    // doubled quotes.
    form.CollectAliases("SELECT * FROM dbo.Orders o JOIN \"Odd \"\"x\"\"\" AS q ON 1=1 WHERE o.");
    form.LoadColumns("o");
    form.LoadColumns("dbo.Orders");
    form.LoadColumns("q");
    form.LoadColumns("Sales.\"My Table\"");
    form.LoadColumns("注文");
    // Each probe reads no rows because of WHERE 1=0. An alias resolves to its table, and a quoted
    // name keeps its doubled quotes. Sales."My Table" is passed through as written, and the bare
    // non-ASCII name comes back quoted.
    EXPECT_EQ(catalog.probes, (QStringList{"SELECT * FROM dbo.Orders WHERE 1=0", "SELECT * FROM dbo.Orders WHERE 1=0",
                                           "SELECT * FROM \"Odd \"\"x\"\"\" WHERE 1=0",
                                           "SELECT * FROM Sales.\"My Table\" WHERE 1=0",
                                           "SELECT * FROM \"注文\" WHERE 1=0"}));
    // Text that is no name is never sent.
    form.LoadColumns("t; DELETE FROM u");
    // The text with a semicolon sent no probe, so the count is still five.
    EXPECT_EQ(catalog.probes.size(), 5);
}

TEST_F(CompleteProposal, AStatementOverOneTableOffersItsColumnsAndADerivedTableIsDescribedBare)
{
    // The derived table x wraps a data-modifying WITH query. Its inner statement is sent as a
    // probe without the outer parentheses and alias, and x is recorded as one alias of kind
    // pkAlias. The two probe columns are offered.
    form.CollectAliases("(SELECT * FROM (WITH d AS (DELETE FROM t RETURNING *) SELECT * FROM d) x)");
    ASSERT_EQ(catalog.probes.size(), 1);
    EXPECT_EQ(catalog.probes[0], "WITH d AS (DELETE FROM t RETURNING *) SELECT * FROM d");
    EXPECT_EQ(form.Columns.Count(), 2);
    ASSERT_EQ(form.Aliases.Count(), 1);
    EXPECT_EQ(form.Aliases.Items(0).Kind, pkAlias);

    // A probe of two statements is never sent.
    form.ClearAliases();
    // The inner text holds two statements separated by a semicolon. CollectAliases throws, and the
    // probe count stays at one.
    EXPECT_THROW(form.CollectAliases("SELECT * FROM (SELECT 1 FROM a; DELETE FROM b) y"), std::exception);
    EXPECT_EQ(catalog.probes.size(), 1);
}

TEST_F(CompleteProposal, KindsOutsideTheListShowUnknownInTheWindowTextColour)
{
    // Each case pairs a kind with its expected first-cell text and colour. Kind 9 is outside the
    // list, and its default QColor is invalid.
    const struct {
        quint8 kind;
        const char* text;
        QColor color;
    } cases[] = {
        {pkKeyword, "Keyword", QColor(0x26, 0x49, 0x9D)}, {pkProc, "Proc", QColor(0x22, 0x8B, 0x22)},
        {pkSynonym, "Synonym", QColor(0x22, 0x8B, 0x22)}, {pkAlias, "Alias", QColor(0xFF, 0x45, 0x00)},
        {pkColumn, "Column", QColor(0x19, 0x2F, 0x60)},   {9, "UnKnown", QColor()},
    };
    // The second cell always shows the item's name and never has a valid colour, whatever the
    // kind.
    for (const auto& c : cases) {
        const TProposalListViewItem item{QString(), c.kind, "n", "n"};
        EXPECT_EQ(item.CellText(0), c.text);
        EXPECT_EQ(item.CellColor(0), c.color) << c.text;
        EXPECT_EQ(item.CellText(1), "n");
        EXPECT_FALSE(item.CellColor(1).isValid());
    }
}

TEST_F(CompleteProposal, TheWindowNeverTakesTheFocus)
{
    EXPECT_TRUE(form.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(form.testAttribute(Qt::WA_ShowWithoutActivating));
    // The pop-up opens at a fixed 292 by 173 pixels with its list header hidden.
    EXPECT_EQ(form.size(), QSize(292, 173));
    EXPECT_TRUE(form.ProposalListView()->isHeaderHidden());
}

// --- insertion --------------------------------------------------------------------------------

class ProposalAccept : public testing::Test {
protected:
    void SetUp() override
    {
        // The caret line is four spaces followed by "sel". Moving to the end and then back one
        // word with KeepAnchor selects "sel", the word that an accepted proposal replaces.
        editor.setPlainText("    sel");
        QTextCursor c = editor.textCursor();
        c.movePosition(QTextCursor::End);
        c.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
        editor.setTextCursor(c);
        form.SetCatalog(&catalog);
    }
    void Offer(const QString& text)
    {
        // Clears the keyword list so the offered text is the only row. The empty prefix then lets
        // Execute show that row.
        form.Keywords.Clear();
        form.Keywords.Add({QString(), pkKeyword, text, text});
        form.Execute(&editor, QString());
    }
    void SetAutoIndent(bool on)
    {
        // Settings are copied, changed and written back through SetSettings.
        TEditorSettings s = editor.Settings();
        s.AutoIndent = on;
        editor.SetSettings(s);
    }

    TFixedCatalog catalog;
    TOleddEditor editor;
    TCompleteProposalForm form;
};

TEST_F(ProposalAccept, OneLineReplacesTheSelectedWord)
{
    Offer("SELECT");
    // Accept replaces the selected "sel" with the focused row and hides the pop-up. The four
    // leading spaces are kept.
    form.Accept();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(editor.toPlainText(), "    SELECT");
}

TEST_F(ProposalAccept, SeveralLinesTakeTheCaretLinesIndentationWhenAutoIndentIsOn)
{
    SetAutoIndent(true);
    // CRLF, a lone CR and a lone LF each start a new line. With AutoIndent on, every following
    // line gets the caret line's four spaces, so the trailing newline ends in "    ".
    Offer("SELECT\r\n*\rFROM\n");
    form.Accept();
    EXPECT_EQ(editor.toPlainText(), "    SELECT\n    *\n    FROM\n    ");
    // Second case: the caret sits at the end with no selection and AutoIndent is off, so the text
    // is appended after "sel" and the following lines get no indentation.
    editor.setPlainText("    sel");
    editor.moveCursor(QTextCursor::End);
    SetAutoIndent(false);
    Offer("a\nb\nc");
    form.Accept();
    EXPECT_EQ(editor.toPlainText(), "    sela\nb\nc\n");
    // A single undo step removes the whole multi-line insertion.
    editor.undo();
    EXPECT_EQ(editor.toPlainText(), "    sel"); // one undo step
}

TEST_F(ProposalAccept, NothingFocusedKeepsTheTypedWord)
{
    Offer("SELECT");
    // Clearing the current index leaves no row focused. Accept then keeps "sel", drops the
    // selection, and leaves the caret at 7, the end of "    sel".
    form.ProposalListView()->setCurrentIndex(QModelIndex());
    form.Accept();
    EXPECT_EQ(editor.toPlainText(), "    sel");
    EXPECT_FALSE(editor.textCursor().hasSelection());
    EXPECT_EQ(editor.textCursor().position(), 7);
}

TEST_F(ProposalAccept, EnterAndEscapeInTheListGoToTheEditor)
{
    Offer("SELECT");
    QStringList seen;
    // Records each key press sent to the editor as a hex key code and consumes it. Because of
    // that, the editor's own handlers never run, which is why nothing is inserted and the pop-up
    // stays open.
    struct TKeyRecorder : QObject {
        QStringList* seen;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() != QEvent::KeyPress)
                return false;
            *seen << QString::number(static_cast<QKeyEvent*>(e)->key(), 16);
            return true;
        }
    } recorder;
    recorder.seen = &seen;
    editor.installEventFilter(&recorder);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(form.ProposalListView(), &enter);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form.ProposalListView(), &escape);
    // Lets any events posted while the keys were handled run before the recorded keys are checked.
    QApplication::processEvents();
    EXPECT_EQ(seen, (QStringList{QString::number(Qt::Key_Return, 16), QString::number(Qt::Key_Escape, 16)}));
    EXPECT_EQ(editor.toPlainText(), "    sel"); // the pop-up never inserts on a key of its own
    EXPECT_TRUE(form.isVisible()); // the editor's own handlers accept or close it
    form.hide();
}

// --- real engines -----------------------------------------------------------------------------

// Runs a loader until the catalog snapshot holds what it asks for: a read on its way raises
// ECatalogPending and announces its arrival.
template <class TLoad>
void Settled(TCompleteProposalForm& form, TLoad load)
{
    // Up to twenty attempts are made. A loader that still raises ECatalogPending after that fails
    // the test.
    for (int round = 0; round < 20; ++round) {
        try {
            load();
            return;
        } catch (const ECatalogPending&) {
            bool arrived = false;
            // Connects to CatalogArrived only while waiting. The disconnect that follows keeps
            // later arrivals from writing to a flag that has gone out of scope.
            const auto watch = QObject::connect(&form, &TCompleteProposalForm::CatalogArrived, [&] { arrived = true; });
            WaitUntil([&] { return arrived; });
            QObject::disconnect(watch);
        }
    }
    FAIL() << "the catalog never settled";
}

class ProposalOnEngine : public DataModuleOnEngine {
protected:
    void SetUp() override
    {
        DataModuleOnEngine::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The process id in the table names keeps tests running side by side in other processes
        // from sharing tables.
        m_table = QStringLiteral("pp_orders_%1").arg(getpid());
        m_log = QStringLiteral("pp_log_%1").arg(getpid());
        target->Execute(QStringLiteral("CREATE TABLE %1 (order_id INTEGER, amount INTEGER)").arg(Qualified(m_table)));
        target->Execute(QStringLiteral("CREATE TABLE %1 (n INTEGER)").arg(Qualified(m_log)));
        target->Execute(QStringLiteral("INSERT INTO %1 VALUES (1, 10)").arg(Qualified(m_table)));
        // The data module connects with the same connection string that created the tables, so the
        // form's catalog reads can see them.
        data->Connect(target->connectionString());
    }
    void TearDown() override
    {
        // The fixture is released before the tables are dropped. Tables are dropped only on
        // PostgreSQL, and a failed drop is ignored so the base TearDown still runs.
        fixture.reset();
        if (IsPostgres() && target) {
            for (const QString& table : {m_table, m_log}) {
                try {
                    target->Execute("DROP TABLE IF EXISTS " + Qualified(table));
                } catch (...) {
                }
            }
        }
        DataModuleOnEngine::TearDown();
    }
    bool IsPostgres() const { return GetParam() == Engine::Postgres; }
    // The schema the server resolves unqualified names in: the test process's own, first of
    // the search path, so its listing holds none of the tables of tests running beside it.
    QString Schema() const { return IsPostgres() ? TestEnv::PgSchema() : QString(); }
    // On PostgreSQL a name becomes "schema.table", for example "<PgSchema>.pp_orders_1234". Other
    // engines use the bare name.
    QString Qualified(const QString& table) const { return IsPostgres() ? Schema() + "." + table : table; }
    qint64 Count(const QString& table)
    {
        // Counts rows over a separate ADO connection, independent of the data module's connection,
        // so a test can check table contents even after the module disconnects.
        TAdoConnection connection;
        connection.SetConnectionString(target->connectionString());
        connection.Open();
        TAdoDataSet count;
        count.SetConnection(&connection);
        count.SetCommandText("SELECT COUNT(*) FROM " + Qualified(table));
        count.Open();
        return count.Fields(0)->AsLargeInt();
    }

    QString m_table;
    QString m_log;
};

// The suite runs once for each engine in kAllEngines, and EngineName gives each instance its name.
INSTANTIATE_TEST_SUITE_P(Engines, ProposalOnEngine, testing::ValuesIn(kAllEngines), EngineName);

TEST_P(ProposalOnEngine, OffersTheDefaultSchemasTablesAndTheColumnsOfATable)
{
    TCompleteProposalForm form;
    Settled(form, [&] {
        form.ClearSchemaObjects();
        form.LoadSchemaObjects(QString());
    });
    form.LoadKeywords();
    // The first nine characters, "pp_orders", are used as the prefix. The test's own table must
    // then be the first row, owned by Schema(), which is empty on engines other than PostgreSQL.
    form.UpdateList(m_table.left(9));
    ASSERT_GE(form.Nodes().Count(), 1);
    EXPECT_EQ(form.Nodes().Node(0).Name, m_table);
    EXPECT_EQ(form.Nodes().Node(0).Owner, Schema());
    if (IsPostgres())
        EXPECT_TRUE(form.IsSchema(Schema()));
    // LoadKeywords fills more than a hundred keywords.
    EXPECT_GT(form.Keywords.Count(), 100);

    Settled(form, [&] {
        form.ClearAliases();
        form.ClearColumns();
        // The alias o of the qualified test table is followed by "o.". Settling this loader fills
        // Columns with the table's two columns, in declaration order.
        form.CollectAliases(QStringLiteral("SELECT * FROM %1 o WHERE o.").arg(Qualified(m_table)));
    });
    QStringList columns;
    for (const TProposalItem& item : form.Columns)
        columns << item.Name;
    EXPECT_EQ(columns, (QStringList{"order_id", "amount"}));
}

TEST_P(ProposalOnEngine, TablesAndViewsOfTheSchemaLandInTheirOwnLists)
{
    const QString view = QStringLiteral("pp_view_%1").arg(getpid());
    // The view selects from the test table. The check that follows requires it to land only in
    // Views and the tables only in Tables.
    target->Execute(QStringLiteral("CREATE VIEW %1 AS SELECT order_id FROM %2").arg(Qualified(view), Qualified(m_table)));
    TCompleteProposalForm form;
    Settled(form, [&] {
        form.ClearSchemaObjects();
        form.LoadSchemaObjects(QString());
    });
    const auto names = [](const TProposalItemList& list) {
        QStringList result;
        for (const TProposalItem& item : list)
            result << item.Name;
        return result;
    };
    EXPECT_TRUE(names(form.Tables).contains(m_table));
    EXPECT_TRUE(names(form.Tables).contains(m_log));
    EXPECT_FALSE(names(form.Tables).contains(view));
    EXPECT_TRUE(names(form.Views).contains(view));
    EXPECT_FALSE(names(form.Views).contains(m_table));
    EXPECT_EQ(form.Synonyms.Count(), 0);
    try {
        // The view is dropped here, and a failure is ignored. Tables are dropped in TearDown.
        target->Execute("DROP VIEW " + Qualified(view));
    } catch (...) {
    }
}

TEST_P(ProposalOnEngine, ADerivedTableWithADataModifyingQueryIsDescribedNeverRun)
{
    TCompleteProposalForm form;
    // Only PostgreSQL gets a DELETE inside the derived table. Other engines use a plain subquery.
    const QString derived = IsPostgres()
                                ? QStringLiteral("(WITH d AS (DELETE FROM %1 RETURNING *) SELECT * FROM d) x")
                                : QStringLiteral("(SELECT * FROM %1 WHERE order_id IN (SELECT 1)) x");
    Settled(form, [&] {
        form.ClearAliases();
        form.ClearColumns();
        form.CollectAliases(
            QStringLiteral("SELECT * FROM %1, %2 WHERE x.").arg(derived.arg(Qualified(m_table)), Qualified(m_log)));
        form.LoadColumns("x");
    });
    QStringList columns;
    for (const TProposalItem& item : form.Columns)
        columns << item.Name;
    EXPECT_EQ(columns, (QStringList{"order_id", "amount"}));
    // The table still holds its single row, so describing x did not run the DELETE.
    EXPECT_EQ(Count(m_table), 1);
}

TEST_P(ProposalOnEngine, AnUnknownTableRaisesAndDisconnectedEveryCatalogStepRaises)
{
    TCompleteProposalForm form;
    bool raised = false;
    Settled(form, [&] {
        try {
            form.LoadColumns("no_such_table_here");
        } catch (const ECatalogPending&) {
            throw;
        } catch (...) {
            raised = true;
        }
    });
    EXPECT_TRUE(raised);
    // After Disconnect, both catalog loads throw and the connection stays closed. Keywords still
    // load because they do not need the connection.
    data->Disconnect();
    EXPECT_ANY_THROW(form.LoadSchemaObjects(QString()));
    EXPECT_ANY_THROW(form.LoadColumns(m_table));
    EXPECT_FALSE(data->IsConnected()); // never reopened behind the user's back
    form.LoadKeywords();
    EXPECT_GT(form.Keywords.Count(), 0);
}

// --- templates --------------------------------------------------------------------------------

class TemplateProposal : public testing::Test {
protected:
    void SetUp() override
    {
        fixture = std::make_unique<DataModuleFixture>();
        // Resets the template table to three rows in the system database. sel-all spans three
        // lines joined by CR LF through char(13, 10).
        fixture->data->SysConn()->Execute("DELETE FROM SQL_LIB_TEMPLATE");
        fixture->data->SysConn()->Execute("INSERT INTO SQL_LIB_TEMPLATE VALUES ('Sel-Count', 'SELECT COUNT(*) FROM ')");
        fixture->data->SysConn()->Execute("INSERT INTO SQL_LIB_TEMPLATE VALUES ('upd', 'UPDATE')");
        fixture->data->SysConn()->Execute(
            "INSERT INTO SQL_LIB_TEMPLATE VALUES ('sel-all', 'SELECT *' || char(13, 10) || 'FROM t' || char(13, 10) || 'WHERE')");
    }
    std::unique_ptr<DataModuleFixture> fixture;
    TTemplateProposalForm form;
};

TEST_F(TemplateProposal, NamesStartingWithThePrefixInTheTablesOrderNoneFocused)
{
    TOleddEditor editor;
    // "SEL" matches sel-all and Sel-Count regardless of case, and upd is left out. The expected
    // order is sel-all before Sel-Count.
    form.Execute(&editor, "SEL");
    ASSERT_EQ(form.Nodes().Count(), 2);
    EXPECT_EQ(form.Nodes().Node(0).TemplateName, "sel-all");
    EXPECT_EQ(form.Nodes().Node(1).TemplateName, "Sel-Count");
    EXPECT_EQ(form.Nodes().Node(1).CellText(0), "Template");
    EXPECT_EQ(form.Nodes().Node(1).CellText(1), "SELECT COUNT(*) FROM ");
    EXPECT_EQ(form.Nodes().Node(1).CellColor(0), QColor(0x26, 0x49, 0x9D));
    EXPECT_TRUE(form.isVisible());
    // Unlike the completion pop-up, no row is focused on opening, so Accept leaves the editor
    // empty.
    EXPECT_EQ(form.FocusedRow(), -1);
    form.Accept();
    EXPECT_EQ(editor.toPlainText(), "");

    // Templates edited meanwhile are read at the next opening.
    fixture->data->SysConn()->Execute("DELETE FROM SQL_LIB_TEMPLATE WHERE TemplateName = 'upd'");
    // RefreshList rereads the table. After upd is deleted, the empty prefix finds the two
    // remaining templates.
    form.RefreshList(QString());
    EXPECT_EQ(form.Nodes().Count(), 2);
}

TEST_F(TemplateProposal, AThreeLineTemplateIsInsertedAsABlock)
{
    TOleddEditor editor;
    TEditorSettings s = editor.Settings();
    s.AutoIndent = true;
    editor.SetSettings(s);
    editor.setPlainText("  ");
    editor.moveCursor(QTextCursor::End);
    form.Execute(&editor, "sel-");
    // Focuses the first row, sel-all, before accepting. Each CR LF becomes a new line indented by
    // the caret line's two spaces.
    form.ProposalListView()->setCurrentIndex(form.ProposalListView()->model()->index(0, 0));
    form.Accept();
    EXPECT_EQ(editor.toPlainText(), "  SELECT *\n  FROM t\n  WHERE\n  ");
}

TEST_F(TemplateProposal, AnUnreadableTableRaisesToTheCaller)
{
    // With the table renamed, UpdateList throws. The table is renamed back afterwards so later
    // tests find it.
    fixture->data->SysConn()->Execute("ALTER TABLE SQL_LIB_TEMPLATE RENAME TO SQL_LIB_TEMPLATE_GONE");
    EXPECT_ANY_THROW(form.UpdateList(QString()));
    fixture->data->SysConn()->Execute("ALTER TABLE SQL_LIB_TEMPLATE_GONE RENAME TO SQL_LIB_TEMPLATE");
}

} // namespace
