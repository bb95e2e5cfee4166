// Schema rowsets of the data-access layer on each engine: the OLE DB columns and codes, exact
// names, restrictions, foreign keys, procedure parameters and provider types.
#include "AdoTestEngines.h"
#include "platform/ado/AdoSchema.h"

#include <QSet>

using AdoSchemaRowsets = AdoEngineTest;
ADO_ALL_ENGINES(AdoSchemaRowsets);

namespace {

// One row of a rowset as name -> value.
using Row = QMap<QString, QVariant>;

// Reads from First to Eof, so a dataset that was already moved is still read from its start. Each
// field is stored under its name; if two fields share a name, the later value replaces the earlier
// one. An empty rowset gives an empty vector, and rows keep the dataset's order.
std::vector<Row> ReadAll(TAdoDataSet& dataSet)
{
    std::vector<Row> rows;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        Row row;
        for (int i = 0; i < dataSet.FieldCount(); ++i)
            row[dataSet.Fields(i)->FieldName()] = dataSet.Fields(i)->Value();
        rows.push_back(row);
    }
    return rows;
}

// Gives one column's values as text, in row order, so tests can compare them with an expected
// list. A row without that field gives an empty string, because the default QVariant's text is
// empty.
QStringList Column(const std::vector<Row>& rows, const QString& name)
{
    QStringList values;
    for (const Row& row : rows)
        values << row.value(name).toString();
    return values;
}

} // namespace

// Creates the objects before each test. On PostgreSQL they go into a schema named after the
// process id, so that test processes running at the same time do not collide; on SQLite the names
// are unqualified.
class AdoSchemaFixture : public AdoSchemaRowsets {
protected:
    void SetUp() override
    {
        AdoSchemaRowsets::SetUp();
        // Stops if the base setup failed or skipped this engine, so neither Connect nor any DDL
        // runs. m_connection then stays null, and TearDown checks for that.
        if (HasFatalFailure() || IsSkipped())
            return;
        m_connection = Connect();
        // The prefix that qualifies every name: with process id 1234 it makes
        // "ado_schema_test_1234.parent" on PostgreSQL, and just "parent" on SQLite.
        const QString s = IsSqlite() ? QString() : Schema() + ".";
        QStringList ddl;
        // Drops the schema first, so one left behind by an earlier process with the same id does
        // not make CREATE SCHEMA fail; CASCADE also removes its objects.
        if (!IsSqlite())
            ddl << "DROP SCHEMA IF EXISTS " + Schema() + " CASCADE" << "CREATE SCHEMA " + Schema();
        // parent's UNIQUE (id, code) is what lets fk_two reference the pair. child has the
        // one-column key pid plus the two-column fk_two, which makes three foreign-key rows.
        // grandchild names no referenced column. my_table and myxtable differ only where "_" would
        // match as a pattern, and the quoted MixedCase keeps its case.
        ddl << "CREATE TABLE " + s + "parent (id INTEGER PRIMARY KEY, code VARCHAR(10) NOT NULL, name TEXT, "
                   "price NUMERIC(10,2), UNIQUE (id, code))"
            << "CREATE TABLE " + s + "child (cid INTEGER PRIMARY KEY, pid INTEGER REFERENCES " + s
                   + "parent(id), pcode VARCHAR(10), pid2 INTEGER, CONSTRAINT fk_two FOREIGN KEY (pid2, pcode) "
                     "REFERENCES " + s + "parent(id, code))"
            << "CREATE TABLE " + s + "grandchild (gid INTEGER PRIMARY KEY, cid INTEGER REFERENCES " + s + "child)"
            << "CREATE TABLE " + s + "my_table (a INTEGER)"
            << "CREATE TABLE " + s + "myxtable (b INTEGER)"
            << "CREATE TABLE " + s + "\"MixedCase\" (\"Col\" TEXT)"
            << "CREATE VIEW " + s + "v_parent AS SELECT id, name FROM " + s + "parent";
        // Routines are created only on PostgreSQL: add_one has IN, OUT and INOUT parameters, do_it
        // is a procedure, and twice has an unnamed return value.
        if (!IsSqlite())
            ddl << "CREATE FUNCTION " + s + "add_one(IN x integer, OUT y integer, INOUT z integer) AS $$ "
                       "BEGIN y := x + 1; z := z * 2; END $$ LANGUAGE plpgsql"
                << "CREATE PROCEDURE " + s + "do_it(IN a integer, INOUT b integer) LANGUAGE plpgsql AS $$ "
                       "BEGIN b := a + b; END $$"
                << "CREATE FUNCTION " + s + "twice(n integer) RETURNS integer AS 'SELECT n * 2' LANGUAGE sql";
        // Runs in list order, which matters: the view needs parent, child needs parent, and
        // grandchild needs child.
        for (const QString& statement : ddl)
            m_connection->Execute(statement);
    }

    void TearDown() override
    {
        // SQLite objects are not dropped here. m_connection is null when SetUp stopped early, and
        // the drop runs only when it is set.
        if (m_connection && !IsSqlite()) {
            // A failed drop is swallowed, so the connection is still released and the base
            // TearDown still runs.
            try {
                m_connection->Execute("DROP SCHEMA IF EXISTS " + Schema() + " CASCADE");
            } catch (const EAdoError&) {
            }
        }
        // Releases the connection before the base TearDown.
        m_connection.reset();
        AdoSchemaRowsets::TearDown();
    }

    // The PostgreSQL schema of this test process; SQLite objects have none.
    QString Schema() const { return QString("ado_schema_test_%1").arg(getpid()); }
    // A null QVariant restricts nothing. On SQLite it is also the value that TABLE_SCHEMA is
    // expected to hold.
    QVariant SchemaRestriction() const { return IsSqlite() ? QVariant() : QVariant(Schema()); }

    // Opens a schema rowset with the dataset's default execute options and reads all its rows.
    // EXPECT_TRUE does not stop the test, so an inactive dataset still reaches ReadAll.
    std::vector<Row> Open(TAdoSchema schema, const QVariantList& restrictions, const QStringList& sort = {})
    {
        TAdoDataSet dataSet;
        AdoOpenSchema(*m_connection, schema, restrictions, dataSet, sort);
        EXPECT_TRUE(dataSet.Active());
        return ReadAll(dataSet);
    }

    std::unique_ptr<TAdoConnection> m_connection;
};

using AdoSchemaOpen = AdoSchemaFixture;
ADO_ALL_ENGINES(AdoSchemaOpen);

TEST_P(AdoSchemaOpen, TablesByTypeWithOleDbColumns)
{
    TAdoDataSet dataSet;
    // Restrictions are positional: catalog, schema, table name, then table type.
    AdoOpenSchema(*m_connection, TAdoSchema::Tables, {QVariant(), SchemaRestriction()}, dataSet);
    EXPECT_EQ(dataSet.FieldNames(), QStringList({"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE",
                                                 "TABLE_GUID", "DESCRIPTION", "TABLE_PROPID", "DATE_CREATED",
                                                 "DATE_MODIFIED"}));
    const auto all = ReadAll(dataSet);
    QMap<QString, QString> types;
    for (const Row& row : all) {
        types[row["TABLE_NAME"].toString()] = row["TABLE_TYPE"].toString();
        // Every row must carry the restricting schema, which is null on SQLite.
        EXPECT_EQ(row["TABLE_SCHEMA"], SchemaRestriction()) << row["TABLE_NAME"].toString().toStdString();
    }
    for (const char* table : {"parent", "child", "my_table", "myxtable", "MixedCase"})
        EXPECT_EQ(types.value(table), "TABLE") << table;
    EXPECT_EQ(types.value("v_parent"), "VIEW");

    // The fourth restriction filters by table type; v_parent is the only view.
    const auto views = Open(TAdoSchema::Tables, {QVariant(), SchemaRestriction(), QVariant(), "VIEW"});
    EXPECT_EQ(Column(views, "TABLE_NAME"), QStringList({"v_parent"}));
    const auto tables = Open(TAdoSchema::Tables, {QVariant(), SchemaRestriction(), QVariant(), "TABLE"});
    EXPECT_FALSE(Column(tables, "TABLE_NAME").contains("v_parent"));
    EXPECT_TRUE(Column(tables, "TABLE_NAME").contains("MixedCase"));
    // A type that no object has gives an empty rowset, not an error.
    EXPECT_TRUE(Open(TAdoSchema::Tables, {QVariant(), SchemaRestriction(), QVariant(), "SYNONYM"}).empty());
}

TEST_P(AdoSchemaOpen, NamesAreExactNotPatterns)
{
    // "my_table" must not also find "myxtable"; an empty restriction restricts nothing.
    const auto exact = Open(TAdoSchema::Tables, {"", SchemaRestriction(), "my_table", ""});
    // The empty strings for catalog and type restrict nothing, yet "my_table" finds only itself.
    EXPECT_EQ(Column(exact, "TABLE_NAME"), QStringList({"my_table"}));
    const auto columns = Open(TAdoSchema::Columns, {QVariant(), SchemaRestriction(), "my_table"});
    EXPECT_EQ(Column(columns, "COLUMN_NAME"), QStringList({"a"}));
    const auto mixed = Open(TAdoSchema::Columns, {QVariant(), SchemaRestriction(), "MixedCase"});
    EXPECT_EQ(Column(mixed, "COLUMN_NAME"), QStringList({"Col"}));
    // "my%" is taken as a literal name, so it matches no table.
    EXPECT_TRUE(Open(TAdoSchema::Tables, {QVariant(), SchemaRestriction(), "my%"}).empty());
}

TEST_P(AdoSchemaOpen, NamedObjectsAreFoundInEverySchemaWhenNoSchemaIsGiven)
{
    // The test schema is not the connection's current one. Other test processes keep tables of
    // the same names in schemas of their own, so only the rows of this schema are compared.
    auto ofThisSchema = [&](const std::vector<Row>& rows) {
        std::vector<Row> mine;
        for (const Row& row : rows)
            if (IsSqlite() || row.value("TABLE_SCHEMA", row.value("PROCEDURE_SCHEMA")).toString() == Schema())
                mine.push_back(row);
        return mine;
    };
    const auto columns = Open(TAdoSchema::Columns, {QVariant(), QVariant(), "my_table"});
    EXPECT_EQ(Column(ofThisSchema(columns), "COLUMN_NAME"), QStringList({"a"}));
    EXPECT_FALSE(Column(columns, "TABLE_NAME").contains("myxtable"));
    // An empty schema restricts nothing, just as a null one does.
    const auto tables = Open(TAdoSchema::Tables, {QVariant(), "", "my_table"});
    EXPECT_EQ(Column(ofThisSchema(tables), "TABLE_NAME"), QStringList({"my_table"}));
    EXPECT_FALSE(Column(tables, "TABLE_NAME").contains("myxtable"));
    // SQLite has no procedures.
    if (IsSqlite())
        return;
    const auto procedures = Open(TAdoSchema::Procedures, {QVariant(), QVariant(), "twice"});
    EXPECT_EQ(Column(ofThisSchema(procedures), "PROCEDURE_NAME"), QStringList({"twice"}));
}

TEST_P(AdoSchemaOpen, SchemataNameEachSchemaOnce)
{
    const auto rows = Open(TAdoSchema::Schemata, {});
    const QStringList names = Column(rows, "SCHEMA_NAME");
    if (IsSqlite()) {
        // SQLite has no schemata, so the rowset is empty.
        EXPECT_TRUE(rows.empty()) << names.join(",").toStdString();
        return;
    }
    EXPECT_EQ(names.count(Schema()), 1);
    // A set as large as the list means that no name appears twice.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
    // No row may name the empty schema.
    EXPECT_FALSE(names.contains(QString()));
}

TEST_P(AdoSchemaOpen, ColumnsCarryAdoTypesAndNullability)
{
    const auto rows = Open(TAdoSchema::Columns, {QVariant(), SchemaRestriction(), "parent"});
    ASSERT_EQ(Column(rows, "COLUMN_NAME"), QStringList({"id", "code", "name", "price"}));
    EXPECT_EQ(Column(rows, "ORDINAL_POSITION"), QStringList({"1", "2", "3", "4"}));
    const Row& id = rows[0];
    const Row& code = rows[1];
    const Row& name = rows[2];
    const Row& price = rows[3];
    EXPECT_EQ(id["DATA_TYPE"].toInt(), 3);
    // Engines report the VARCHAR column with either of two codes, so both are accepted.
    EXPECT_TRUE(QList<int>({129, 130}).contains(code["DATA_TYPE"].toInt())) << code["DATA_TYPE"].toInt();
    EXPECT_EQ(code["CHARACTER_MAXIMUM_LENGTH"].toInt(), 10);
    EXPECT_FALSE(code["IS_NULLABLE"].toBool());
    EXPECT_TRUE(name["IS_NULLABLE"].toBool());
    EXPECT_TRUE(QList<int>({129, 130}).contains(name["DATA_TYPE"].toInt()));
    // A NUMERIC column has no character length, so the field is null rather than zero.
    EXPECT_TRUE(price["CHARACTER_MAXIMUM_LENGTH"].isNull());
    if (GetParam() == AdoEngine::OdbcSqlite)
        return; // the SQLite driver calls NUMERIC(10,2) a double and a rowid key nullable
    EXPECT_FALSE(id["IS_NULLABLE"].toBool());
    EXPECT_EQ(price["DATA_TYPE"].toInt(), 131);
    EXPECT_EQ(price["NUMERIC_PRECISION"].toInt(), 10);
    EXPECT_EQ(price["NUMERIC_SCALE"].toInt(), 2);
}

TEST_P(AdoSchemaOpen, SortFieldsOrderTheRowsStably)
{
    const auto rows = Open(TAdoSchema::Columns, {QVariant(), SchemaRestriction()}, {"ORDINAL_POSITION"});
    QStringList ordinals = Column(rows, "ORDINAL_POSITION");
    QStringList sorted = ordinals;
    // Sorts numerically, so "10" comes after "9". If the rowset's order equals this sorted copy,
    // the sort field ordered the rows by number.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(ordinals, sorted);
    // Naming a sort field the rowset lacks raises.
    EXPECT_THROW(Open(TAdoSchema::Columns, {}, {"NO_SUCH_COLUMN"}), EAdoError);
}

TEST_P(AdoSchemaOpen, ForeignKeysOfOneAndTwoColumnsFromEitherSide)
{
    const QStringList sort = {"FK_TABLE_SCHEMA", "FK_TABLE_NAME", "FK_NAME", "ORDINAL"};
    // Six positions: the first three are the referenced table's catalog, schema and name, the last
    // three the referencing table's. byChild restricts by the referencing side, byParent by the
    // referenced side.
    const auto byChild = Open(TAdoSchema::ForeignKeys,
                              {QVariant(), QVariant(), QVariant(), QVariant(), SchemaRestriction(), "child"}, sort);
    const auto byParent = Open(TAdoSchema::ForeignKeys,
                               {QVariant(), SchemaRestriction(), "parent", QVariant(), QVariant(), QVariant()}, sort);
    for (const auto* rows : {&byChild, &byParent}) {
        // Three rows: one for pid and two for fk_two.
        ASSERT_EQ(rows->size(), 3u);
        // Each constraint has a name of its own; a two-column key's rows share it.
        QMap<QString, QStringList> pairs;
        for (const Row& row : *rows) {
            EXPECT_EQ(row["PK_TABLE_NAME"].toString(), "parent");
            EXPECT_EQ(row["FK_TABLE_NAME"].toString(), "child");
            EXPECT_FALSE(row["FK_NAME"].toString().isEmpty());
            // Groups the rows by constraint name. Each entry is "ordinal:column=referenced
            // column", so a two-column key becomes one list of two.
            pairs[row["FK_NAME"].toString()]
                << row["ORDINAL"].toString() + ":" + row["FK_COLUMN_NAME"].toString() + "=" + row["PK_COLUMN_NAME"].toString();
        }
        ASSERT_EQ(pairs.size(), 2);
        QList<QStringList> keys = pairs.values();
        // Sorts by size, so the one-column key comes first whatever names the engine generated.
        std::sort(keys.begin(), keys.end(), [](const QStringList& a, const QStringList& b) { return a.size() < b.size(); });
        EXPECT_EQ(keys[0], QStringList({"1:pid=id"}));
        EXPECT_EQ(keys[1], QStringList({"1:pid2=id", "2:pcode=code"}));
    }
    EXPECT_TRUE(Open(TAdoSchema::ForeignKeys, {QVariant(), QVariant(), QVariant(), QVariant(), SchemaRestriction(),
                                               "my_table"})
                    .empty());
    // A key that names no referenced columns refers to the primary key.
    const auto implied = Open(TAdoSchema::ForeignKeys,
                              {QVariant(), QVariant(), QVariant(), QVariant(), SchemaRestriction(), "grandchild"});
    ASSERT_EQ(implied.size(), 1u);
    EXPECT_EQ(implied[0]["PK_TABLE_NAME"].toString(), "child");
    EXPECT_EQ(implied[0]["PK_COLUMN_NAME"].toString(), "cid");
    // Neither table named: every foreign key of the schema.
    const auto every = Open(TAdoSchema::ForeignKeys,
                            {QVariant(), QVariant(), QVariant(), QVariant(), SchemaRestriction(), QVariant()}, sort);
    // The three rows of child plus grandchild's one.
    EXPECT_EQ(every.size(), 4u);
}

TEST_P(AdoSchemaOpen, ProviderTypesByCodeAndBestMatch)
{
    const auto all = Open(TAdoSchema::ProviderTypes, {}, {"DATA_TYPE"});
    ASSERT_FALSE(all.empty());
    // The second restriction, set to true, asks for best-matching types only; that can never give
    // more rows than the whole rowset.
    const auto best = Open(TAdoSchema::ProviderTypes, {QVariant(), true});
    EXPECT_FALSE(best.empty());
    EXPECT_LE(best.size(), all.size());
    for (const Row& row : best)
        EXPECT_TRUE(row["BEST_MATCH"].toBool());
    QStringList codes = Column(all, "DATA_TYPE");
    // Checks that sorting by DATA_TYPE ordered the codes by number, not as text.
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); }));
    const int code = all.front()["DATA_TYPE"].toInt();
    // Restricting by a code returns only types with that code.
    for (const Row& row : Open(TAdoSchema::ProviderTypes, {code}))
        EXPECT_EQ(row["DATA_TYPE"].toInt(), code);
    // A code that is not a number raises.
    EXPECT_THROW(Open(TAdoSchema::ProviderTypes, {"not a number", true}), EAdoError);
}

TEST_P(AdoSchemaOpen, ProceduresAndParameterDirections)
{
    const auto procedures = Open(TAdoSchema::Procedures, {QVariant(), SchemaRestriction()});
    if (IsSqlite()) {
        EXPECT_TRUE(procedures.empty());
        EXPECT_TRUE(Open(TAdoSchema::ProcedureParameters, {QVariant(), QVariant(), "anything"}).empty());
        return;
    }
    const QStringList names = Column(procedures, "PROCEDURE_NAME");
    for (const char* name : {"add_one", "do_it", "twice"})
        EXPECT_TRUE(names.contains(name)) << name;

    struct Case {
        const char* Procedure;
        // Rows appear in ordinal order; twice's unnamed return value comes before n.
        QStringList Expected; // name:direction in ordinal order
    } cases[] = {
        {"add_one", {"x:1", "y:3", "z:2"}},
        {"do_it", {"a:1", "b:2"}},
        {"twice", {":4", "n:1"}},
    };
    for (const Case& c : cases) {
        const auto rows = Open(TAdoSchema::ProcedureParameters, {QVariant(), Schema(), c.Procedure},
                               {"ORDINAL_POSITION"});
        QStringList got;
        for (const Row& row : rows)
            got << row["PARAMETER_NAME"].toString() + ":" + row["PARAMETER_TYPE"].toString();
        EXPECT_EQ(got, c.Expected) << c.Procedure;
    }
    // The fourth restriction names a single parameter.
    const auto one = Open(TAdoSchema::ProcedureParameters, {QVariant(), Schema(), "add_one", "z"});
    EXPECT_EQ(Column(one, "PARAMETER_NAME"), QStringList({"z"}));
}

TEST_P(AdoSchemaOpen, OpensAsynchronouslyWithCompletionEvent)
{
    TAdoDataSet dataSet;
    // Asynchronous execution, so the rowset becomes active only after the completion event.
    dataSet.SetExecuteOptions(eoAsyncExecute);
    bool completed = false;
    // With &dataSet as the context, the handler is disconnected once the dataset is destroyed. It
    // counts only an OK event for this dataset.
    QObject::connect(m_connection.get(), &TAdoConnection::ExecuteComplete, &dataSet,
                     [&](const TAdoExecuteCompleteEvent& event) {
                         completed = event.DataSet == &dataSet && event.Status == TAdoEventStatus::OK;
                     });
    AdoOpenSchema(*m_connection, TAdoSchema::Tables, {QVariant(), SchemaRestriction(), "parent"}, dataSet);
    // Active is checked only after the completion has arrived.
    ASSERT_TRUE(WaitUntil([&] { return completed; }));
    ASSERT_TRUE(dataSet.Active());
    EXPECT_EQ(dataSet.FieldByName("TABLE_NAME")->AsString(), "parent");
    // The dataset opens statements again once the schema rowset is closed.
    dataSet.Close();
    // Turns asynchronous execution off again, so FieldNames is valid right after Open.
    dataSet.SetExecuteOptions(eoNone);
    dataSet.SetCommandText("SELECT 1 AS one");
    dataSet.Open();
    EXPECT_EQ(dataSet.FieldNames(), QStringList({"one"}));
}

TEST_P(AdoSchemaRowsets, ClosedConnectionRaises)
{
    // The connection is given a connection string but never opened, so opening a schema on it
    // raises.
    TAdoConnection connection;
    connection.SetConnectionString(ConnectionString());
    TAdoDataSet dataSet;
    EXPECT_THROW(AdoOpenSchema(connection, TAdoSchema::Tables, {}, dataSet), EAdoError);
}
