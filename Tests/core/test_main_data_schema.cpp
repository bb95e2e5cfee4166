// The data module's schema rowsets, column probe and keyword services.
#include "MainDataTestKit.h"

#include "platform/ado/AdoError.h"
#include "platform/ado/AdoField.h"

#include <unistd.h>

using namespace MainDataTestKit;

namespace {

// Walks from First until Eof and so rewinds the dataset itself; the cursor is left past the last
// row.
QStringList ColumnOf(TAdoDataSet& dataSet, const QString& field)
{
    QStringList values;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
        values << dataSet.FieldByName(field)->AsString();
    return values;
}

// Compares as numbers, so "9" before "10" counts as ascending; an empty or one-item list is
// ascending.
bool IsAscending(const QStringList& numbers)
{
    for (int i = 1; i < numbers.size(); ++i)
        if (numbers[i - 1].toLongLong() > numbers[i].toLongLong())
            return false;
    return true;
}

// Runs once per engine. Each test gets a table with three columns and one row, and a view over it;
// on PostgreSQL these go in a schema of its own with a procedure added.
class SchemaServices : public DataModuleOnEngine {
protected:
    void SetUp() override
    {
        DataModuleOnEngine::SetUp();
        // The base SetUp may skip, for example when the server is absent, or may fail; either way
        // there is nothing to build on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Only PostgreSQL names are qualified; on SQLite the prefix is empty and objects are made
        // unqualified.
        const QString s = IsPostgres() ? Schema() + "." : QString();
        QStringList ddl;
        // Dropping first clears whatever an earlier run in a process with the same id left behind.
        if (IsPostgres())
            ddl << "DROP SCHEMA IF EXISTS " + Schema() + " CASCADE" << "CREATE SCHEMA " + Schema()
                << "CREATE FUNCTION " + s + "swap(INOUT a integer, INOUT b integer, IN c integer) AS $$ "
                       "BEGIN a := b; b := c; END $$ LANGUAGE plpgsql";
        ddl << "CREATE TABLE " + s + "item (id INTEGER PRIMARY KEY, name VARCHAR(20), price NUMERIC(8,2))"
            << "INSERT INTO " + s + "item VALUES (1, 'one', 1.5)"
            << "CREATE VIEW " + s + "item_view AS SELECT name FROM " + s + "item";
        for (const QString& statement : ddl)
            target->Execute(statement);
        // Connects only after the objects exist, so the schema services see them.
        data->Connect(target->connectionString());
    }

    void TearDown() override
    {
        // The data module goes first, before its schema is dropped. Errors from the drop are
        // swallowed so the base TearDown still runs.
        fixture.reset();
        if (IsPostgres() && target) { // no target when the test skipped without the server
            try {
                target->Execute("DROP SCHEMA IF EXISTS " + Schema() + " CASCADE");
            } catch (...) {
            }
        }
        DataModuleOnEngine::TearDown();
    }

    bool IsPostgres() const { return GetParam() == Engine::Postgres; }
    // The PostgreSQL schema of this test process; SQLite has none.
    QString Schema() const { return IsPostgres() ? QString("dm_schema_test_%1").arg(getpid()) : QString(); }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Engines, SchemaServices,
                         testing::ValuesIn(kAllEngines), EngineName);

TEST_P(SchemaServices, TheDefaultSchemaIsTheOneTheServerResolvesNamesIn)
{
    // The test user has no schema of its own on the test server: the search path's first, which
    // is the test process's own.
    EXPECT_EQ(data->GetDefaultSchemaName(), IsPostgres() ? TestEnv::PgSchema() : data->GetConnectionUserName());
    data->Disconnect();
    EXPECT_EQ(data->GetDefaultSchemaName(), QString());
    EXPECT_FALSE(data->IsConnected());
}

TEST_P(SchemaServices, TheDefaultSchemaIsAskedAgainOnlyAfterSomethingMayHaveChangedIt)
{
    if (!IsPostgres())
        GTEST_SKIP() << "only PostgreSQL asks the server";
    TAdoConnection& connection = *data->ResultConn();
    int statements = 0;
    // Counts every statement the result connection runs, to tell a cached default schema from one
    // asked again.
    QObject::connect(&connection, &TAdoConnection::ExecuteComplete, [&] { ++statements; });
    ASSERT_EQ(data->GetDefaultSchemaName(), TestEnv::PgSchema());
    const int asked = statements;
    data->OpenSchemata(); // catalog reads cannot move the search path
    EXPECT_EQ(data->GetDefaultSchemaName(), TestEnv::PgSchema());
    // One more statement, the schema listing itself, and no new default-schema query.
    EXPECT_EQ(statements, asked + 1);

    data->BeginTrans();
    // Inside a transaction the search path may change, so the value is asked again and follows the
    // new first schema. After the rollback it is asked again and is back.
    connection.Execute("SET search_path TO " + Schema() + ", " + TestEnv::PgSchema());
    EXPECT_EQ(data->GetDefaultSchemaName(), Schema());
    data->RollbackTrans();
    EXPECT_EQ(data->GetDefaultSchemaName(), TestEnv::PgSchema());

    connection.Execute("SET search_path TO " + Schema());
    connection.Close();
    connection.SetConnectionString(target->connectionString()); // the kept string has no password
    connection.Open(); // a new session has the server's own search path again
    EXPECT_EQ(data->GetDefaultSchemaName(), TestEnv::PgSchema());
}

TEST_P(SchemaServices, TablesOfAKindAreLeftInTheSharedDataSet)
{
    TAdoDataSet& rows = *data->SchemaDataSet();
    data->OpenBaseTables(Schema());
    EXPECT_TRUE(rows.Active());
    // Each Open call leaves the shared dataset open on its first row.
    EXPECT_EQ(rows.RecNo(), 1);
    EXPECT_TRUE(ColumnOf(rows, "TABLE_NAME").contains("item"));
    EXPECT_FALSE(ColumnOf(rows, "TABLE_NAME").contains("item_view"));
    data->OpenViews(Schema());
    EXPECT_EQ(ColumnOf(rows, "TABLE_NAME"), QStringList({"item_view"}));
    data->OpenSynonyms(Schema());
    // Neither engine has synonyms in the test objects, so the dataset opens empty rather than
    // failing.
    EXPECT_TRUE(rows.IsEmpty());
    // An empty schema lists the tables of every schema.
    data->OpenTables(QString());
    EXPECT_TRUE(ColumnOf(rows, "TABLE_NAME").contains("item"));
    if (IsPostgres()) {
        EXPECT_TRUE(ColumnOf(rows, "TABLE_SCHEMA").contains(Schema()));
        data->OpenSchemata();
        EXPECT_TRUE(ColumnOf(rows, "SCHEMA_NAME").contains(Schema()));
    }
}

TEST_P(SchemaServices, ColumnsAndParametersComeInOrdinalOrder)
{
    TAdoDataSet& rows = *data->SchemaDataSet();
    data->OpenColumns(Schema(), "item");
    EXPECT_EQ(ColumnOf(rows, "COLUMN_NAME"), QStringList({"id", "name", "price"}));
    data->OpenColumns(Schema(), QString()); // every table: ordered by position only
    EXPECT_TRUE(IsAscending(ColumnOf(rows, "ORDINAL_POSITION")));
    if (!IsPostgres())
        return;
    data->OpenProcedures(Schema());
    EXPECT_EQ(ColumnOf(rows, "PROCEDURE_NAME"), QStringList({"swap"}));
    data->OpenProcedureParameters(Schema(), "swap");
    EXPECT_EQ(ColumnOf(rows, "PARAMETER_NAME"), QStringList({"a", "b", "c"}));
    // The code 2 comes from the function's INOUT parameters a and b, and 1 from its IN parameter
    // c.
    EXPECT_EQ(ColumnOf(rows, "PARAMETER_TYPE"), QStringList({"2", "2", "1"}));
}

TEST_P(SchemaServices, ProviderTypesInDataTypeOrder)
{
    TAdoDataSet& rows = *data->SchemaDataSet();
    data->OpenProviderTypes();
    const QStringList codes = ColumnOf(rows, "DATA_TYPE");
    EXPECT_FALSE(codes.isEmpty());
    EXPECT_TRUE(IsAscending(codes));
    EXPECT_FALSE(ColumnOf(rows, "TYPE_NAME").contains(QString()));
}

TEST_P(SchemaServices, AClosedTargetIsOpenedWithItsString)
{
    // The string kept after connecting holds the password only when it may.
    data->Disconnect();
    // With Persist Security Info the kept string includes the password, so the closed connection
    // can be reopened from it alone.
    data->Connect(target->connectionString() + ";Persist Security Info=True");
    data->ResultConn()->Close();
    data->OpenTables(Schema());
    EXPECT_TRUE(data->ResultConn()->Connected());
    EXPECT_TRUE(ColumnOf(*data->SchemaDataSet(), "TABLE_NAME").contains("item"));
}

TEST_P(SchemaServices, FetchProgressOfTheSchemaDataSetIsReportedLikeAResult)
{
    data->OpenSchemata();
    int states = 0;
    QObject::connect(data, &TMainData::OnExecuteState, [&](QObject* sender) {
        EXPECT_EQ(sender, data);
        ++states;
    });
    // Emitted by hand to stand for a fetch; the module must record the 7 rows and report the
    // change with itself as sender.
    emit data->SchemaDataSet()->FetchProgress(7, 0);
    EXPECT_EQ(data->FetchedRows(), 7);
    EXPECT_EQ(states, 1);
    // A second open must not connect the progress signal again, or the next emit would count twice
    // and give 3.
    data->OpenSchemata(); // connected once, not once per call
    emit data->SchemaDataSet()->FetchProgress(9, 0);
    EXPECT_EQ(states, 2);
}

TEST_P(SchemaServices, ColumnProbeDescribesWithoutRunning)
{
    const QString item = IsPostgres() ? Schema() + ".item" : QString("item");
    // WHERE 1=0 returns no rows, so the names must come from the statement's description and not
    // from fetched data.
    EXPECT_EQ(data->GetQueryFieldNames("SELECT * FROM " + item + " WHERE 1=0"),
              QStringList({"id", "name", "price"}));
    // Handed a DELETE, the probe prepares it and nothing is deleted.
    EXPECT_NO_THROW(data->GetQueryFieldNames("DELETE FROM " + item));
    TAdoDataSet count;
    count.SetConnection(data->ResultConn());
    count.SetCommandText("SELECT COUNT(*) FROM " + item);
    count.Open();
    // The single row inserted in SetUp is still there, so the DELETE was only prepared.
    EXPECT_EQ(count.Fields(0)->AsLargeInt(), 1);
    EXPECT_THROW(data->GetQueryFieldNames("SELECT * FROM no_such_table_here"), EAdoError);
}

TEST(KeywordServices, ShortcutThenPrefixThenNothing)
{
    DataModuleFixture fixture;
    TMainData& data = *fixture.data;
    // The table is emptied first so the list and the lookups depend only on the two rows written
    // below.
    data.SysConn()->Execute("DELETE FROM SQL_LIB_KEYWORD");
    data.SysConn()->Execute("INSERT INTO SQL_LIB_KEYWORD (Keyword, Shortcut) VALUES ('SET', NULL), ('SELECT', 'sel')");
    // Keyword order puts SELECT before SET; each keyword is followed by CR LF, the last one
    // included.
    EXPECT_EQ(data.GetKeywordList(), QString("SELECT\r\nSET\r\n"));
    const struct {
        const char* Text;
        const char* Keyword;
    } cases[] = {
        {"SEL", "SELECT"}, // the shortcut, letter case ignored
        {"se", "SELECT"},  // the first keyword in keyword order that starts with it
        {"SET", "SET"},
        {"setx", ""},
        {"xyz", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(data.FindKeyword(c.Text), QString(c.Keyword)) << c.Text;
    // The lookups leave both queries closed afterwards.
    EXPECT_FALSE(data.ShortcutQuery()->Active());
    EXPECT_FALSE(data.KeywordQuery()->Active());
}
