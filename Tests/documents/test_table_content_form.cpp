// The table window against real databases: the SELECT its condition grid makes, the probe that
// decides how the object is named, and the condition column's pick list.
#include "../core/MainDataTestKit.h"
#include "ExactValueCases.h"
#include "Common/VgError.h"
#include "documents/TableContentFormM.h"
#include "documents/VgDataGrid.h"
#include "documents/VgDataGridInplaceEdit.h"
#include "documents/VgPopupListbox.h"
#include "platform/ado/AdoRecordView.h"

#include <QPlainTextEdit>

// Shows QString values in failed expectations as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

using namespace MainDataTestKit;

namespace {

// Captions of the condition grid's columns; cells are read and written by caption and row.
const QString kName = QStringLiteral("列名");
const QString kOutput = QStringLiteral("出力");
const QString kCondition = QStringLiteral("条件");
const QString kOrder = QStringLiteral("ソート順序");
const QString kDirection = QStringLiteral("ソート方向");

// Every line, the last one too, ends in CRLF to match the form's SQL text; an empty list gives an
// empty string, the expected text when no statement is made.
QString Lines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// A data module connected to a database of one engine. On PostgreSQL the test's objects live
// in a schema of their own (tests run in parallel processes against one server), dropped at the
// end; on SQLite the schema is empty.
class TableWindowBase {
protected:
    // Execution is made synchronous, so every ExecuteQuery has finished before the test looks at
    // its result.
    void Start(Engine engine)
    {
        m_engine = engine;
        target = std::make_unique<TargetDatabase>(engine);
        fixture = std::make_unique<DataModuleFixture>();
        fixture->data->SetAsyncExecute(false);
        fixture->data->Connect(target->connectionString());
        if (engine == Engine::Postgres) {
            // Kept across the tests of one process, so together with the process id each schema
            // name differs both within a process and between parallel ones.
            static int counter = 0;
            schema = QStringLiteral("tw_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
            Exec(QStringLiteral("CREATE SCHEMA %1").arg(schema));
        }
    }
    // The form goes first so it lets go of its queries before the schema is dropped; a failed drop
    // is swallowed so teardown still frees the fixture and then the target.
    void Stop()
    {
        form.reset();
        if (fixture && !schema.isEmpty()) {
            try {
                Exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
            } catch (...) {
            }
        }
        fixture.reset();
        target.reset();
    }

    // Runs sql on MainData's result connection; any error it throws is not caught here.
    void Exec(const QString& sql) { MainData->ResultConn()->Execute(sql); }
    // The test's table name as SQL of the test writes it.
    QString Table(const QString& name) const { return schema.isEmpty() ? name : schema + u'.' + name; }

    // Each call replaces the earlier form, so every opened table starts from a fresh grid;
    // OpenTable gets the test's schema, which is empty on SQLite.
    TTableContentForm& Open(const QString& name)
    {
        form.reset(TContentForm::Create<TTableContentForm>(nullptr));
        form->resize(800, 600);
        form->OpenTable(schema, name);
        return *form;
    }
    TVgDataGrid& Grid() { return *form->QueryGrid(); }
    // Row 0 is skipped as the header: a table of n columns fills rows 1 to n.
    QStringList GridNames()
    {
        QStringList names;
        for (int row = 1; row < Grid().RowCount(); ++row)
            names << Grid().GetCellText(kName, row);
        return names;
    }
    // Text of every field of one result row, in column order.
    QStringList ResultRow(int row)
    {
        QStringList values;
        TAdoRecordView* source = form->ResultSource();
        for (int column = 0; column < source->FieldCount(); ++column)
            values << source->Text(row, column);
        return values;
    }
    // Seeded with DUMMY so a test can see that the form replaced the list's contents rather than
    // appending to them.
    QStringList PickList(int row)
    {
        QStringList list = {QStringLiteral("DUMMY")};
        form->QueryGridInitPickList(form->QueryGrid(), kCondition, 3, row, list);
        return list;
    }

    // The engine the fixture connected to; schema stays empty unless it is PostgreSQL.
    Engine m_engine = Engine::NativeSqlite;
    QString schema;
    std::unique_ptr<TargetDatabase> target;
    std::unique_ptr<DataModuleFixture> fixture;
    std::unique_ptr<TTableContentForm> form;
};

// Runs on SQLite only.
class TableWindow : public testing::Test, protected TableWindowBase {
protected:
    void SetUp() override { Start(Engine::NativeSqlite); }
    void TearDown() override { Stop(); }
};

// Runs once per engine in kAllEngines; only the Postgres parameter passes through
// QUILLET_REQUIRE_PG before connecting.
class TableWindowOnEngine : public testing::TestWithParam<Engine>, protected TableWindowBase {
protected:
    void SetUp() override
    {
        if (GetParam() == Engine::Postgres)
            QUILLET_REQUIRE_PG();
        Start(GetParam());
    }
    void TearDown() override { Stop(); }
};

} // namespace

TEST_F(TableWindow, TheOrdersExampleComesOutLineForLine)
{
    // SQLite's catalog knows no schemas: the grid is filled as the catalog of a server with
    // schema dbo would have filled it, and the database attached as dbo answers the probe.
    const QString other = TestEnv::NewTempDir() + QStringLiteral("/dbo.sqlite");
    CreateEmptySqliteFile(other);
    Exec(QStringLiteral("ATTACH DATABASE '%1' AS dbo").arg(other));
    Exec(QStringLiteral("CREATE TABLE dbo.Orders (OrderID INTEGER, CustomerID TEXT, OrderDate TEXT)"));
    Exec(QStringLiteral("INSERT INTO dbo.Orders VALUES (1, 'ALFKI', '2001-02-01'), (2, 'ALFKI', '2001-03-01'),"
                        " (3, 'ALFKI', '2000-12-31'), (4, 'BONAP', '2001-05-05')"));
    form.reset(TContentForm::Create<TTableContentForm>(nullptr));
    form->OpenTable(QStringLiteral("dbo"), QStringLiteral("Orders"));
    TVgDataGrid& grid = Grid();
    // The header plus one row for each of the three columns.
    grid.SetRowCount(4);
    const char* names[] = {"OrderID", "CustomerID", "OrderDate"};
    for (int row = 1; row <= 3; ++row)
        grid.SetCellText(kName, row, QString::fromLatin1(names[row - 1]));
    // CustomerID is not output, but its condition still filters.
    grid.SetCellAsBoolean(kOutput, 1, true);
    grid.SetCellAsBoolean(kOutput, 2, false);
    grid.SetCellAsBoolean(kOutput, 3, true);
    grid.SetCellText(kCondition, 2, QStringLiteral("= 'ALFKI'"));
    grid.SetCellText(kCondition, 3, QStringLiteral(">= '2001-01-01'"));
    // OrderDate sorts first and descending, OrderID second; ALFKI's orders from 2001 on are 1 and
    // 2, so order 2, with the later date, comes first.
    grid.SetCellText(kOrder, 3, QStringLiteral("1"));
    grid.SetCellText(kDirection, 3, QStringLiteral("DESC"));
    grid.SetCellText(kOrder, 1, QStringLiteral("2"));

    form->ExecuteQuery();
    // Each condition is the column name followed by its cell text, and later conditions begin with
    // AND.
    EXPECT_EQ(form->SQL().toUtf8(), QByteArray("SELECT\r\n  OrderID,\r\n  OrderDate\r\nFROM\r\n  dbo.Orders\r\nWHERE\r\n"
                                               "  CustomerID = 'ALFKI'\r\n  AND OrderDate >= '2001-01-01'\r\n"
                                               "ORDER BY\r\n  OrderDate DESC,\r\n  OrderID\r\n"));
    ASSERT_EQ(form->ResultSource()->RowCount(), 2);
    EXPECT_EQ(ResultRow(0), QStringList({"2", "2001-03-01"}));
    EXPECT_EQ(ResultRow(1), QStringList({"1", "2001-02-01"}));
}

TEST_F(TableWindow, TheGridDecidesTheStatement)
{
    Exec(QStringLiteral("CREATE TABLE t (a INTEGER, b TEXT, c TEXT)"));
    struct Case {
        const char* name;
        std::function<void(TVgDataGrid&)> fill;
        QStringList lines; // empty: no statement at all
    };
    // A freshly opened table has every column ticked for output.
    const QStringList selectAll = {"SELECT", "  a,", "  b,", "  c", "FROM", "  t"};
    const Case cases[] = {
        {"every column ticked, nothing else", [](TVgDataGrid&) {}, selectAll},
        {"nothing ticked gives no statement",
         [](TVgDataGrid& g) {
             // With no column output, the form makes no statement, so SQL is empty.
             for (int row = 1; row <= 3; ++row)
                 g.SetCellAsBoolean(kOutput, row, false);
         },
         {}},
        {"IS NULL second, joined by AND",
         [](TVgDataGrid& g) {
             g.SetCellText(kCondition, 1, "= 1");
             // Rows without a condition add nothing; the second condition joins the first with
             // AND.
             g.SetCellText(kCondition, 3, "IS NULL");
         },
         selectAll + QStringList{"WHERE", "  a = 1", "  AND c IS NULL"}},
        {"position 2 on a and 1 on b",
         [](TVgDataGrid& g) {
             g.SetCellText(kOrder, 1, "2");
             // The lower position sorts first, so b leads.
             g.SetCellText(kOrder, 2, "1");
         },
         selectAll + QStringList{"ORDER BY", "  b,", "  a"}},
        {"lower-case desc sorts ascending, DESC descending",
         [](TVgDataGrid& g) {
             g.SetCellText(kOrder, 1, "1");
             // Only DESC in capitals sorts descending; desc counts as ascending and writes no
             // direction.
             g.SetCellText(kDirection, 1, "desc");
             g.SetCellText(kOrder, 2, "2");
             g.SetCellText(kDirection, 2, "DESC");
         },
         selectAll + QStringList{"ORDER BY", "  a,", "  b DESC"}},
        {"equal positions keep the grid's order",
         [](TVgDataGrid& g) {
             g.SetCellText(kOrder, 3, "1");
             g.SetCellText(kOrder, 1, "1");
             // b at 0 comes first; a and c share 1 and keep grid order, a before c, though c was
             // set first.
             g.SetCellText(kOrder, 2, "0");
         },
         selectAll + QStringList{"ORDER BY", "  b,", "  a,", "  c"}},
    };
    for (const Case& c : cases) {
        // Opened again for each case, so no cell carries over.
        Open(QStringLiteral("t"));
        c.fill(Grid());
        // PrepareSQL builds the statement without running it.
        form->PrepareSQL();
        EXPECT_EQ(form->SQL(), Lines(c.lines)) << c.name;
    }
}

TEST_F(TableWindow, AnObjectWithoutColumnsSelectsEverything)
{
    Exec(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    Exec(QStringLiteral("INSERT INTO t VALUES (7)"));
    // A view the catalog lists no columns for behaves like an unknown name: one empty row.
    form.reset(TContentForm::Create<TTableContentForm>(nullptr));
    form->OpenTable(QString(), QStringLiteral("no_columns_here"));
    // The header plus one row with an empty name, which PrepareSQL turns into *.
    EXPECT_EQ(Grid().RowCount(), 2);
    EXPECT_EQ(GridNames(), QStringList({""}));
    form->PrepareSQL();
    EXPECT_EQ(form->SQL(), Lines({"SELECT", "  *", "FROM", "  no_columns_here"}));
}

TEST_F(TableWindow, ASchemaTheServerRefusesFallsBackToTheBareName)
{
    Exec(QStringLiteral("CREATE TABLE items (id INTEGER, name TEXT)"));
    Exec(QStringLiteral("INSERT INTO items VALUES (1, 'one')"));
    form.reset(TContentForm::Create<TTableContentForm>(nullptr));
    // No dbo is attached yet, so the bare name is used and the query runs.
    form->OpenTable(QStringLiteral("dbo"), QStringLiteral("items"));
    Grid().SetCellText(kName, 1, QStringLiteral("id"));
    Grid().SetCellAsBoolean(kOutput, 1, true);
    form->ExecuteQuery();
    EXPECT_EQ(form->SQL(), Lines({"SELECT", "  id", "FROM", "  items"}));
    EXPECT_EQ(ResultRow(0), QStringList({"1"}));
    // The probe is asked again on every run: attached later, dbo answers.
    const QString other = TestEnv::NewTempDir() + QStringLiteral("/dbo.sqlite");
    CreateEmptySqliteFile(other);
    Exec(QStringLiteral("ATTACH DATABASE '%1' AS dbo").arg(other));
    Exec(QStringLiteral("CREATE TABLE dbo.items (id INTEGER)"));
    // PrepareSQL alone asks the probe again and now qualifies the name.
    form->PrepareSQL();
    EXPECT_EQ(form->SQL(), Lines({"SELECT", "  id", "FROM", "  dbo.items"}));
}

TEST_F(TableWindow, CellsThatAreNoNumberOrBooleanStopTheRunWithTheirConversionError)
{
    Exec(QStringLiteral("CREATE TABLE t (a INTEGER, b TEXT)"));
    const struct {
        QString caption;
        QString text;
        QString message;
    } cases[] = {
        {kOrder, "1.5", "'1.5' は有効な整数値ではありません"},
        {kOrder, "a", "'a' は有効な整数値ではありません"},
        {kOutput, "", "'' は有効なブール値ではありません"},
    };
    for (const auto& c : cases) {
        Open(QStringLiteral("t"));
        // Row 2 is column b; its bad cell raises the conversion error and no result is opened.
        Grid().SetCellText(c.caption, 2, c.text);
        try {
            form->ExecuteQuery();
            ADD_FAILURE() << "no error for " << c.text.toStdString();
        } catch (const EVgError& error) {
            EXPECT_EQ(error.message(), c.message);
        }
        // The result source stays closed after the error.
        EXPECT_FALSE(form->ResultSource()->Active());
    }
}

TEST_F(TableWindow, AnObjectDroppedSinceTheTabOpenedGivesTheServersError)
{
    Exec(QStringLiteral("CREATE TABLE gone (a INTEGER)"));
    Open(QStringLiteral("gone"));
    Exec(QStringLiteral("DROP TABLE gone"));
    // With asynchronous execution, the server's error lands in the result memo instead of reaching
    // the test as an exception.
    fixture->data->SetAsyncExecute(true);
    form->ExecuteQuery();
    EXPECT_TRUE(form->ResultMemo()->toPlainText().contains(QStringLiteral("no such table: gone")))
        << form->ResultMemo()->toPlainText().toStdString();
}

TEST_F(TableWindow, AThousandColumnsFillTheGridAndRun)
{
    QStringList columns;
    for (int i = 1; i <= 1000; ++i)
        columns << QStringLiteral("c%1 INTEGER").arg(i);
    Exec(QStringLiteral("CREATE TABLE wide (%1)").arg(columns.join(u',')));
    Exec(QStringLiteral("INSERT INTO wide (c1, c1000) VALUES (1, 1000)"));
    Open(QStringLiteral("wide"));
    // The header plus 1000 column rows.
    EXPECT_EQ(Grid().RowCount(), 1001);
    EXPECT_EQ(Grid().GetCellText(kName, 1000), QStringLiteral("c1000"));
    form->ExecuteQuery();
    EXPECT_EQ(form->ResultSource()->FieldCount(), 1000);
    // Row 0, column 999 is c1000, which holds 1000.
    EXPECT_EQ(form->ResultSource()->Text(0, 999), QStringLiteral("1000"));
}

TEST_F(TableWindow, ThePickListOffersEachValueAsACondition)
{
    Exec(QStringLiteral("CREATE TABLE people (id INTEGER, name TEXT, born DATE, photo BLOB)"));
    Exec(QStringLiteral("INSERT INTO people VALUES (2, 'O''Brien', '1970-01-02', x'00ff'), (10, NULL, NULL, NULL),"
                        " (2, 'Smith', '1980-05-06', NULL)"));
    Open(QStringLiteral("people"));
    // Each distinct value appears once, numbers unquoted and in numeric order: 2, then 10.
    EXPECT_EQ(PickList(1), QStringList({"= 2", "= 10"}));
    // NULL becomes IS NULL, ahead of the values; text is quoted with its inner quote doubled.
    EXPECT_EQ(PickList(2), QStringList({"IS NULL", "= 'O''Brien'", "= 'Smith'"}));
    EXPECT_EQ(PickList(3), QStringList({"IS NULL", "= '1970-01-02'", "= '1980-05-06'"}));
    // The sort direction keeps its two fixed items.
    QStringList directions = {"ASC", "DESC"};
    // The direction column keeps the two items it was given.
    form->QueryGridInitPickList(form->QueryGrid(), kDirection, 5, 1, directions);
    EXPECT_EQ(directions, QStringList({"ASC", "DESC"}));
    // Binary values make no condition: the error goes to the error box, the list stays empty.
    QStringList list = {"DUMMY"};
    // Row 4 is the BLOB column photo.
    EXPECT_THROW(form->QueryGridInitPickList(form->QueryGrid(), kCondition, 3, 4, list), EVgError);
    EXPECT_TRUE(list.isEmpty());
    // The pick query is closed again after the failure.
    EXPECT_FALSE(form->PickListQuery()->Active());
}

TEST_F(TableWindow, TheConditionDropDownOpensWithTheValuesAndPutsTheChosenOneInTheCell)
{
    Exec(QStringLiteral("CREATE TABLE t (a INTEGER, b TEXT)"));
    Exec(QStringLiteral("INSERT INTO t VALUES (2, 'x'), (10, 'y')"));
    Open(QStringLiteral("t"));
    form->show();
    // Column 3, row 1 is the condition cell of a.
    ASSERT_TRUE(Grid().MoveCurrent(3, 1));
    Grid().ShowEditor();
    TVgDataGridInplaceEdit* editor = Grid().CellEditor();
    ASSERT_EQ(editor->ButtonKind(), TVgDataGridInplaceEdit::bkPickList);
    editor->OpenPickList();
    TVgPopupListbox* list = editor->PickListBox();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("= 2"));
    list->setCurrentRow(1);
    // true accepts the list's current row, = 10, into the cell.
    editor->ClosePickList(true);
    EXPECT_EQ(Grid().GetCellText(kCondition, 1), QStringLiteral("= 10"));
    form->PrepareSQL();
    // The picked condition goes into WHERE like a typed one.
    EXPECT_TRUE(form->SQL().contains(QStringLiteral("WHERE\r\n  a = 10\r\n")));
}

TEST_F(TableWindow, ThePickListStopsAtAHundredValuesAndTextNeverBecomesSql)
{
    // SQLite keeps text in an INTEGER column: such a value is quoted like any text.
    Exec(QStringLiteral("CREATE TABLE n (v INTEGER)"));
    QStringList values;
    for (int i = 1; i <= 150; ++i)
        values << QStringLiteral("(%1)").arg(i);
    Exec(QStringLiteral("INSERT INTO n VALUES %1").arg(values.join(u',')));
    Exec(QStringLiteral("INSERT INTO n VALUES ('1 OR 1=1')"));
    Open(QStringLiteral("n"));
    const QStringList list = PickList(1);
    // 150 numbers and one text are stored, yet only the first 100, in ascending order, are
    // offered.
    ASSERT_EQ(list.size(), 100);
    EXPECT_EQ(list.first(), QStringLiteral("= 1"));
    EXPECT_EQ(list.last(), QStringLiteral("= 100"));
    Exec(QStringLiteral("DELETE FROM n WHERE v <> '1 OR 1=1'"));
    // With only the text left, it is offered as one quoted value.
    EXPECT_EQ(PickList(1), QStringList({"= '1 OR 1=1'"}));
}

TEST_P(TableWindowOnEngine, NamesThatNeedQuotesAreQuotedAndRun)
{
    const QString table = QStringLiteral("Odd Table");
    Exec(QStringLiteral("CREATE TABLE %1 (\"first name\" VARCHAR(20), \"user\" VARCHAR(20), \"日本語\" VARCHAR(20),"
                        " \"Mixed\" INTEGER, plain INTEGER, \"q\"\"t\" VARCHAR(5))")
             .arg(schema.isEmpty() ? QStringLiteral("\"Odd Table\"") : schema + QStringLiteral(".\"Odd Table\"")));
    Exec(QStringLiteral("INSERT INTO %1 VALUES ('Ann', 'u1', '値', 5, 6, 'x')")
             .arg(schema.isEmpty() ? QStringLiteral("\"Odd Table\"") : schema + QStringLiteral(".\"Odd Table\"")));
    Open(table);
    // Grid names come without quotes; q"t keeps its single inner quote.
    ASSERT_EQ(GridNames(), QStringList({"first name", "user", "日本語", "Mixed", "plain", "q\"t"}));
    // Row 2 is user and row 4 is Mixed.
    Grid().SetCellText(kCondition, 2, QStringLiteral("= 'u1'"));
    Grid().SetCellText(kOrder, 4, QStringLiteral("1"));
    form->ExecuteQuery();
    // Mixed keeps its case unquoted where the server keeps it; PostgreSQL would fold it.
    const QString mixed = GetParam() == Engine::Postgres ? QStringLiteral("\"Mixed\"") : QStringLiteral("Mixed");
    const QString from = schema.isEmpty() ? QStringLiteral("\"Odd Table\"") : schema + QStringLiteral(".\"Odd Table\"");
    // Names with a space, non-ASCII letters, the word user or a quote are quoted, with an inner
    // quote doubled; plain needs no quotes.
    EXPECT_EQ(form->SQL(), Lines({"SELECT", "  \"first name\",", "  \"user\",", "  \"日本語\",", "  " + mixed + ",",
                                  "  plain,", "  \"q\"\"t\"", "FROM", "  " + from, "WHERE", "  \"user\" = 'u1'", "ORDER BY",
                                  "  " + mixed}));
    ASSERT_EQ(form->ResultSource()->RowCount(), 1) << form->ResultMemo()->toPlainText().toStdString();
    // Ann's row is found through the quoted user condition.
    EXPECT_EQ(ResultRow(0), QStringList({"Ann", "u1", "値", "5", "6", "x"}));
    // The pick list reads the same quoted names.
    EXPECT_EQ(PickList(2), QStringList({"= 'u1'"}));
    EXPECT_EQ(PickList(4), QStringList({"= 5"}));
}

TEST_P(TableWindowOnEngine, EveryPickedValueFindsTheRowItWasPickedFrom)
{
    const bool sqlite = GetParam() != Engine::Postgres;
    std::vector<const TExactValueCase*> cases;
    QStringList columns{"id INTEGER"};
    QStringList values{"1"};
    for (const TExactValueCase& c : kExactValueCases) {
        const char* type = sqlite ? c.SqliteType : c.PgType;
        // Cases without a type for this engine, or marked as a gap, get no column.
        if (!type || (GetParam() == Engine::OdbcSqlite && c.OdbcSqliteGap) || c.PickGap)
            continue;
        // Columns are named c0, c1 and so on, by their index in cases.
        columns << QStringLiteral("c%1 %2").arg(cases.size()).arg(QString::fromUtf8(type));
        values << QString::fromUtf8(sqlite ? c.SqliteValue : c.PgValue);
        cases.push_back(&c);
    }
    Exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(Table("picks"), columns.join(", ")));
    Exec(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(Table("picks"), values.join(", ")));
    // A second row holding only id leaves every other column NULL, so each pick list holds the
    // value and IS NULL.
    Exec(QStringLiteral("INSERT INTO %1 (id) VALUES (2)").arg(Table("picks")));
    Open(QStringLiteral("picks"));
    for (size_t i = 0; i < cases.size(); ++i) {
        const int row = int(i) + 2; // after id
        const QStringList picks = PickList(row);
        EXPECT_EQ(picks.size(), 2) << cases[i]->Label;
        for (const QString& pick : picks) {
            Grid().SetCellText(kCondition, row, pick);
            // Each pick, IS NULL included, must find exactly one of the two rows.
            form->ExecuteQuery();
            EXPECT_EQ(form->ResultSource()->RowCount(), 1) << cases[i]->Label << ": " << pick.toStdString();
        }
        // The condition is cleared so it does not filter the next column's runs.
        Grid().SetCellText(kCondition, row, QString());
    }
}

// One instance per engine in kAllEngines, named through EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, TableWindowOnEngine, testing::ValuesIn(kAllEngines), EngineName);

// The same fixture, instantiated below for PostgreSQL only.
class TableWindowOnPostgres : public TableWindowOnEngine {};

TEST_P(TableWindowOnPostgres, ThePickListReadsTheWindowsOwnSchema)
{
    // A namesake in another schema holds other values; the window's table is the one read.
    Exec(QStringLiteral("CREATE TABLE %1.\"Orders\" (\"OrderID\" INTEGER, city VARCHAR(10))").arg(schema));
    Exec(QStringLiteral("INSERT INTO %1.\"Orders\" VALUES (1, 'Tokyo'), (2, 'Osaka')").arg(schema));
    const QString other = schema + QStringLiteral("_b");
    Exec(QStringLiteral("CREATE SCHEMA %1").arg(other));
    Exec(QStringLiteral("CREATE TABLE %1.\"Orders\" (\"OrderID\" INTEGER, city VARCHAR(10))").arg(other));
    Exec(QStringLiteral("INSERT INTO %1.\"Orders\" VALUES (9, 'Nagoya')").arg(other));
    Open(QStringLiteral("Orders"));
    // Only the test schema's rows 1 and 2 appear, not the namesake's 9; the texts come sorted,
    // Osaka before Tokyo.
    EXPECT_EQ(PickList(1), QStringList({"= 1", "= 2"}));
    EXPECT_EQ(PickList(2), QStringList({"= 'Osaka'", "= 'Tokyo'"}));
    form->PrepareSQL();
    // OrderID has capitals and is quoted; city is not.
    EXPECT_EQ(form->SQL(), Lines({"SELECT", "  \"OrderID\",", "  city", "FROM", "  " + schema + ".\"Orders\""}));
    // The extra schema is dropped here because Stop drops only the test's own schema.
    Exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(other));
}

TEST_P(TableWindowOnPostgres, AnIdentifierValueIsQuotedLikeText)
{
    Exec(QStringLiteral("CREATE TABLE %1.ids (g uuid)").arg(schema));
    Exec(QStringLiteral("INSERT INTO %1.ids VALUES ('6f9619ff-8b86-d011-b42d-00c04fc964ff')").arg(schema));
    Open(QStringLiteral("ids"));
    const QStringList list = PickList(1);
    // The uuid is offered upper-case and quoted like text.
    EXPECT_EQ(list, QStringList({"= '6F9619FF-8B86-D011-B42D-00C04FC964FF'"}));
    Grid().SetCellText(kCondition, 1, list.value(0));
    form->ExecuteQuery();
    // The upper-case text still finds the row.
    EXPECT_EQ(form->ResultSource()->RowCount(), 1);
}

// money = numeric has no operator, and money's own input reads the session's lc_monetary (with a
// decimal comma '12.34' is 1.234,00 €, and '-92233720368547758.08' out of range): a pick of
// money names the amount as a numeric converted to money, which finds its row in any locale.
TEST_P(TableWindowOnPostgres, AMoneyPickFindsItsRowWhereTheSessionsMoneyHasADecimalComma)
{
    Exec(TestEnv::PgMoneyWithDecimalComma());
    Exec(QStringLiteral("CREATE TABLE %1.amounts (m money)").arg(schema));
    Exec(QStringLiteral("INSERT INTO %1.amounts VALUES (12.34), (1234), (-92233720368547758.08)").arg(schema));
    Open(QStringLiteral("amounts"));
    const QStringList list = PickList(1);
    // The picks come in ascending order of amount, each amount in plain decimals, with 1234
    // written as 1234.00.
    EXPECT_EQ(list, QStringList({"= CAST(CAST(-92233720368547758.08 AS numeric) AS money)",
                                 "= CAST(CAST(12.34 AS numeric) AS money)",
                                 "= CAST(CAST(1234.00 AS numeric) AS money)"}));
    for (const QString& pick : list) {
        Grid().SetCellText(kCondition, 1, pick);
        form->ExecuteQuery();
        // Every pick finds exactly its one row despite the decimal comma.
        EXPECT_EQ(form->ResultSource()->RowCount(), 1) << pick.toStdString();
    }
}

// Shares TableWindowOnEngine's SetUp, so these runs also pass through QUILLET_REQUIRE_PG.
INSTANTIATE_TEST_SUITE_P(Postgres, TableWindowOnPostgres, testing::Values(Engine::Postgres), EngineName);
