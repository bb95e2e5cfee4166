// The database explorer's schema tree: roots and schemas with their fallbacks, object folders
// and their filters, refresh, loads while the connection is busy, and failures.
#include "DatabaseExplorerTestKit.h"

#include "core/AppOption.h"

#include <QApplication>
#include <QMenu>
#include <unistd.h>

using namespace DatabaseExplorerTestKit;
using MainDataTestKit::CreateEmptySqliteFile;

namespace {

// Folder labels that the tests look up by text. They must equal the labels the form builds, or
// every Folder and ChildNamed lookup below fails.
const QString kTables = QStringLiteral("テーブル");
const QString kViews = QStringLiteral("ビュー");

// Each test runs once for each engine in the instantiation below, against a new empty file in its
// own temporary directory.
class SqliteTree : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        // The blank in the file name makes both the native and the ODBC connection strings carry a
        // path that contains a space.
        file = TestEnv::NewTempDir() + QStringLiteral("/target db.sqlite");
        CreateEmptySqliteFile(file);
        // The native engine gets a Provider string built here, and the ODBC engine gets the string
        // TestEnv builds for the same file.
        connectionString = GetParam() == Engine::NativeSqlite
                               ? QStringLiteral("Provider=SQLite;Data Source=%1").arg(file)
                               : TestEnv::SqliteOdbcConnectionStringFor(file);
    }
    // Statements go through ExecOn on the same connection string, so objects made before Connect
    // are there when the tree is first built.
    void Exec(const QString& sql) { ExecOn(connectionString, sql); }

    QString file;
    QString connectionString;
    ExplorerFixture x;
};

// When objects exist but no schema name is reported, the database root gets exactly one child with
// an empty SchemaName. That child carries the fallback label asserted below, and its folders list
// every object of the file.
TEST_P(SqliteTree, TablesWithoutSchemasListTheWholeFileUnderNoName)
{
    Exec(QStringLiteral("CREATE TABLE EMP (ID INTEGER, NAME TEXT)"));
    // A quoted name with a blank must come back as stored, neither split nor unquoted.
    Exec(QStringLiteral("CREATE TABLE \"my table\" (x INTEGER)"));
    Exec(QStringLiteral("CREATE VIEW v_emp AS SELECT * FROM EMP"));
    x.Connect(connectionString);
    // Two roots: the favorites root first, then the database root.
    EXPECT_EQ(x.form->TreeModel()->RootCount(), 2);
    EXPECT_EQ(TDBTreeModel::NodeText(x.form->TreeModel()->Root(0)->Data), QStringLiteral("お気に入り"));
    // ASSERT stops the test here, so Children[0] below is never read from an empty list.
    ASSERT_EQ(ChildTexts(x.form->DatabaseNode), QStringList{QStringLiteral("名前なし")});
    EXPECT_TRUE(x.form->DatabaseNode->Children[0]->Data.SchemaName.isEmpty());
    // No user name to match: the focus stays on the database root, every schema plain.
    EXPECT_EQ(x.form->FocusedNode(), x.form->DatabaseNode);
    EXPECT_EQ(x.form->ImageIndexOf(x.form->DatabaseNode->Children[0]->Data), 3);

    TDBTreeNode* schema = x.Schema(QStringLiteral("名前なし"));
    EXPECT_EQ(ChildTexts(schema), QStringList({kTables, kViews, QStringLiteral("シノニム"),
                                               QStringLiteral("ストアドプロシージャ")}));
    TDBTreeNode* tables = ChildNamed(schema, kTables);
    // The folder loads on expansion. The names are sorted before the comparison because the
    // listing order is not part of the contract.
    x.Expand(tables);
    QStringList names = ChildTexts(tables);
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("EMP"), QStringLiteral("my table")}));
    // Only the kind of the first child is checked, so the comparison holds whichever table comes
    // first.
    EXPECT_EQ(tables->Children[0]->Data.NodeType, ntTable);
    TDBTreeNode* views = ChildNamed(schema, kViews);
    x.Expand(views);
    EXPECT_EQ(ChildTexts(views), QStringList{QStringLiteral("v_emp")});
    EXPECT_EQ(x.form->ImageIndexOf(views->Children[0]->Data), 9);
    // After a folder load has run, the form reports its type names as loaded.
    EXPECT_TRUE(x.form->TypeNamesLoaded);
}

// With no objects at all, the root falls back to a different label from the one for objects
// without a schema in the test above.
TEST_P(SqliteTree, AnEmptyFileGivesTheDefaultSchema)
{
    x.Connect(connectionString);
    EXPECT_EQ(ChildTexts(x.form->DatabaseNode), QStringList{QStringLiteral("既定のスキーマ")});
}

TEST_P(SqliteTree, TheFilterIsACaseSensitiveSubstringAndCancelKeepsIt)
{
    // With the filter "EMP", only "EMP" and "DEPT_EMP" contain it. "emp_hist" differs in case, and
    // "a%b" and "ab" do not contain it, so two names remain.
    for (const char* table : {"EMP", "DEPT_EMP", "emp_hist", "a%b", "ab"})
        Exec(QStringLiteral("CREATE TABLE \"%1\" (x INTEGER)").arg(QString::fromLatin1(table)));
    x.Connect(connectionString);
    TDBTreeNode* tables = x.Folder(QStringLiteral("名前なし"), kTables);
    ScriptedPrompter prompter;
    int opened = 0;
    // Each open of the schema rowset is one round trip to the database, so this counter shows how
    // many loads ran.
    QObject::connect(x.data->SchemaDataSet(), &TAdoDataSet::AfterOpen, [&] { ++opened; });

    prompter.AnswerInput(QStringLiteral("EMP"));
    x.Trigger("ApplyFilterTableTreeAction", tables);
    QStringList names = ChildTexts(tables);
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("DEPT_EMP"), QStringLiteral("EMP")}));
    // An active filter is shown in brackets after the folder label.
    EXPECT_EQ(x.form->TreeModel()->data(x.IndexOf(tables)).toString(), QStringLiteral("テーブル [EMP]"));
    // Applying a filter reloads the folder from the database: one open.
    EXPECT_EQ(opened, 1);
    x.form->UpdateFolderActions();
    EXPECT_TRUE(x.form->FindFolderAction(QStringLiteral("ClearFilterTableTreeAction"))->isEnabled());

    prompter.CancelInput();
    // Cancel keeps the previous filter, but the folder is still reloaded, so the counter goes from
    // 1 to 2.
    x.Trigger("ApplyFilterTableTreeAction", tables);
    EXPECT_EQ(tables->Data.Filter, QStringLiteral("EMP"));
    EXPECT_EQ(opened, 2);

    // "%" is an ordinary character of the filter.
    prompter.AnswerInput(QStringLiteral("%"));
    x.Trigger("ApplyFilterTableTreeAction", tables);
    // If "%" were a LIKE wildcard, all five tables would match. As a literal, only "a%b" does.
    EXPECT_EQ(ChildTexts(tables), QStringList{QStringLiteral("a%b")});

    x.Trigger("ClearFilterTableTreeAction", tables);
    // Clearing the filter reloads all five tables and gives the folder its plain label back.
    EXPECT_EQ(tables->Children.size(), 5u);
    EXPECT_EQ(x.form->TreeModel()->data(x.IndexOf(tables)).toString(), kTables);
    x.form->UpdateFolderActions();
    EXPECT_FALSE(x.form->FindFolderAction(QStringLiteral("ClearFilterTableTreeAction"))->isEnabled());
    EXPECT_FALSE(x.form->FindFolderAction(QStringLiteral("ClearFilterViewTreeAction"))->isEnabled());
    EXPECT_TRUE(x.form->FindFolderAction(QStringLiteral("ClearFilterSynonymTreeAction"))->isEnabled());
    // Every scripted answer was consumed, so no prompt was skipped or added.
    EXPECT_TRUE(prompter.AllAnswersUsed());
}

// A load that returns nothing does not mark the folder as loaded. The folder stays collapsed, and
// each expansion opens the rowset again: once after the first expansion, twice after the second.
TEST_P(SqliteTree, AnEmptyFolderAsksTheDatabaseOnEveryExpansion)
{
    x.Connect(connectionString);
    TDBTreeNode* views = x.Folder(QStringLiteral("既定のスキーマ"), kViews);
    int opened = 0;
    QObject::connect(x.data->SchemaDataSet(), &TAdoDataSet::AfterOpen, [&] { ++opened; });
    for (int expansion = 1; expansion <= 2; ++expansion) {
        x.Expand(views);
        EXPECT_TRUE(views->Children.empty());
        EXPECT_FALSE(x.Expanded(views));
        EXPECT_EQ(opened, expansion);
    }
    // The schema rowset is closed after the load even when it returned no rows.
    EXPECT_FALSE(x.data->SchemaDataSet()->Active());
}

TEST_P(SqliteTree, RefreshKeepsTheFolderExpandedOrCollapsedAsItWas)
{
    Exec(QStringLiteral("CREATE TABLE a (x INTEGER)"));
    x.Connect(connectionString);
    TDBTreeNode* tables = x.Folder(QStringLiteral("名前なし"), kTables);
    x.Expand(tables);
    // The table is created after the expansion, so only the refresh can bring "b" into the list.
    Exec(QStringLiteral("CREATE TABLE b (x INTEGER)"));
    x.Trigger("RefreshTableTreeAction", tables);
    EXPECT_EQ(ChildTexts(tables), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(x.Expanded(tables));

    x.Collapse(tables);
    Exec(QStringLiteral("CREATE TABLE c (x INTEGER)"));
    x.Trigger("RefreshTableTreeAction", tables);
    // A refresh of a collapsed folder still reloads it (a, b and c make three) and leaves it
    // collapsed.
    EXPECT_EQ(tables->Children.size(), 3u);
    EXPECT_FALSE(x.Expanded(tables));
    // The refresh command of another kind leaves the folder alone.
    Exec(QStringLiteral("CREATE TABLE d (x INTEGER)"));
    // The view refresh is triggered on the tables folder, so "d" is not loaded and the count stays
    // at three.
    x.Trigger("RefreshViewTreeAction", tables);
    EXPECT_EQ(tables->Children.size(), 3u);
}

TEST_P(SqliteTree, DisconnectEmptiesAndConnectStartsAFreshTree)
{
    Exec(QStringLiteral("CREATE TABLE EMP (x INTEGER)"));
    x.Connect(connectionString);
    TDBTreeNode* tables = x.Folder(QStringLiteral("名前なし"), kTables);
    ScriptedPrompter prompter;
    prompter.AnswerInput(QStringLiteral("E"));
    x.Trigger("ApplyFilterTableTreeAction", tables);

    // Disconnect removes both roots and clears DatabaseNode, so the test fetches the folder again
    // after reconnecting instead of using the old pointer.
    x.data->Disconnect();
    EXPECT_EQ(x.form->TreeModel()->RootCount(), 0);
    EXPECT_EQ(x.form->DatabaseNode, nullptr);
    // Nothing to expand while disconnected.
    x.Connect(connectionString);
    tables = x.Folder(QStringLiteral("名前なし"), kTables);
    // The new tree does not carry over the earlier filter, and its folders start unloaded.
    EXPECT_TRUE(tables->Data.Filter.isEmpty());
    EXPECT_TRUE(tables->Children.empty());
    x.data->Disconnect();
}

TEST_P(SqliteTree, WithAutoExpandFocusExpandsAndLoadsTheNode)
{
    Exec(QStringLiteral("CREATE TABLE EMP (x INTEGER)"));
    // The option is global. It is set before ApplyOptions so that the form reads the new value.
    ApplicationOption.DBExpAutoExpandTree = true;
    x.form->ApplyOptions();
    x.Connect(connectionString);
    TDBTreeNode* tables = x.Folder(QStringLiteral("名前なし"), kTables);
    // Focus alone, with no Expand call, both expands the folder and loads its tables.
    x.form->FocusNode(tables);
    EXPECT_TRUE(x.Expanded(tables));
    EXPECT_EQ(ChildTexts(tables), QStringList{QStringLiteral("EMP")});
}

TEST_P(SqliteTree, ExpansionIsRefusedWhileDisconnected)
{
    x.Connect(connectionString);
    TDBTreeNode* favorites = x.form->FavoritesNode;
    // Only the result connection is closed, not Disconnect, so the tree stays but a node cannot be
    // expanded.
    x.data->ResultConn()->Close();
    x.Expand(favorites);
    EXPECT_FALSE(x.Expanded(favorites));
}

TEST_P(SqliteTree, AFolderWaitsBehindARunningStatementAndLoadsWhenTheConnectionIsFree)
{
    Exec(QStringLiteral("CREATE TABLE EMP (x INTEGER)"));
    x.Connect(connectionString);
    TDBTreeNode* tables = x.Folder(QStringLiteral("名前なし"), kTables);

    TAdoDataSet running;
    running.SetConnection(x.data->ResultConn());
    // With asynchronous execution, Open returns while the recursive count is still running on the
    // explorer's own connection.
    running.SetExecuteOptions(eoAsyncExecute);
    running.SetCommandText(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                          "WHERE x < 2000000000) SELECT count(*) FROM c"));
    running.Open();
    // The test waits until the statement is really executing, so the expansion below meets a busy
    // connection.
    ASSERT_TRUE(WaitUntil([&] { return running.IsExecuting(); }));

    x.Expand(tables);  // the statement runs for good unless stopped: a wait for it never returns
    // The expansion does not block. The folder shows one placeholder child, stays expanded and
    // queues one load.
    EXPECT_EQ(ChildTexts(tables), QStringList{QStringLiteral("読み込み中...")});
    EXPECT_TRUE(x.Expanded(tables));
    EXPECT_EQ(x.form->PendingLoadCount(), 1);

    // Once the running statement is cancelled, the queued load runs: the placeholder is replaced
    // by the table and the queue empties.
    running.Cancel();
    ASSERT_TRUE(WaitUntil([&] { return ChildTexts(tables) == QStringList{QStringLiteral("EMP")}; }));
    EXPECT_TRUE(x.Expanded(tables));
    EXPECT_EQ(x.form->PendingLoadCount(), 0);
}

// EngineName gives each instance a readable suffix in the test name.
INSTANTIATE_TEST_SUITE_P(Engines, SqliteTree, testing::Values(Engine::NativeSqlite, Engine::OdbcSqlite),
                         MainDataTestKit::EngineName);

class PostgresTree : public testing::Test {
protected:
    void SetUp() override
    {
        QUILLET_REQUIRE_PG();
        // The process ID makes each schema name unique to this run, so runs against a shared
        // server do not collide.
        suffix = QString::number(getpid());
    }
    void TearDown() override
    {
        // Every schema the test recorded is dropped with its tables. Errors are swallowed, so one
        // failed drop neither stops the others nor fails the teardown.
        for (const QString& schema : schemas) {
            try {
                ExecOn(TestEnv::PgOdbcConnectionString(),
                       QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(Quoted(schema)));
            } catch (...) {
            }
        }
    }
    // Doubles each inner quote and then wraps the name: a"b becomes "a""b". The parameter is taken
    // by value, so replace edits only the copy.
    static QString Quoted(QString name) { return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"'; }
    void CreateSchema(const QString& name, const QString& table = QString())
    {
        // The name is recorded before it is created, so the teardown also attempts the drop when
        // the CREATE or the table creation fails.
        schemas << name;
        ExecOn(TestEnv::PgOdbcConnectionString(), QStringLiteral("CREATE SCHEMA %1").arg(Quoted(name)));
        if (!table.isEmpty())
            ExecOn(TestEnv::PgOdbcConnectionString(),
                   QStringLiteral("CREATE TABLE %1.%2 (id INTEGER)").arg(Quoted(name), Quoted(table)));
    }

    QString suffix;
    QStringList schemas;
    ExplorerFixture x;
};

TEST_F(PostgresTree, SchemasDifferingInCaseOrBlanksGiveOneNodeAndTheUserSchemaIsFocused)
{
    // The three schemas are " qx<pid>", "qx<pid>" and "QX<pid>". Trimmed and compared without
    // case, they are one name, and exactly one node must show it.
    const QString plain = QStringLiteral("qx") + suffix;
    CreateSchema(QStringLiteral(" ") + plain);
    CreateSchema(plain);
    CreateSchema(plain.toUpper());
    x.Connect(TestEnv::PgOdbcConnectionString());

    QStringList matching;
    for (const QString& text : ChildTexts(x.form->DatabaseNode))
        if (text.compare(plain, Qt::CaseInsensitive) == 0)
            matching << text;
    ASSERT_EQ(matching.size(), 1);
    // The node keeps the first schema name the rowset gave.
    x.data->OpenSchemata();
    QString first;
    for (TAdoDataSet& rowset = *x.data->SchemaDataSet(); !rowset.Eof(); rowset.Next()) {
        const QString name = rowset.FieldByName(QStringLiteral("SCHEMA_NAME"))->AsString();
        if (name.trimmed().compare(plain, Qt::CaseInsensitive) == 0) {
            first = name;
            break;
        }
    }
    TDBTreeNode* node = ChildNamed(x.form->DatabaseNode, matching.first());
    EXPECT_EQ(node->Data.SchemaName, first);

    // Selection by the upper-case spelling finds the node, and CurrentSchema keeps the spelling
    // that was asked for.
    x.form->SelectSchemaNode(plain.toUpper());
    EXPECT_EQ(x.form->FocusedNode(), node);
    EXPECT_EQ(x.form->CurrentSchema, plain.toUpper());
    // The focused user schema gets a different image index from an unfocused schema such as
    // public.
    EXPECT_EQ(x.form->ImageIndexOf(node->Data), 2);
    EXPECT_EQ(x.form->ImageIndexOf(ChildNamed(x.form->DatabaseNode, QStringLiteral("public"))->Data), 3);
}

TEST_F(PostgresTree, FoldersAskForTheirOwnSchemaExactly)
{
    // "_" would match any character in a catalog pattern.
    CreateSchema(QStringLiteral("ex_") + suffix, QStringLiteral("mine"));
    CreateSchema(QStringLiteral("exx") + suffix, QStringLiteral("other"));
    // This name has a blank, double quotes and non-ASCII characters. Quoted doubles its quotes for
    // the DDL, and the folder must still find its one table.
    CreateSchema(QStringLiteral("日本 \"x\"") + suffix, QStringLiteral("表 1"));
    x.Connect(TestEnv::PgOdbcConnectionString());
    TDBTreeNode* tables = x.Folder(QStringLiteral("ex_") + suffix, kTables);
    x.Expand(tables);
    EXPECT_EQ(ChildTexts(tables), QStringList{QStringLiteral("mine")});
    tables = x.Folder(QStringLiteral("日本 \"x\"") + suffix, kTables);
    x.Expand(tables);
    EXPECT_EQ(ChildTexts(tables), QStringList{QStringLiteral("表 1")});
}

TEST_F(PostgresTree, ALostServerLeavesTheFolderEmptyAndTheTreeUsable)
{
    // The schema is created before Connect, so it appears in the tree.
    CreateSchema(QStringLiteral("lost") + suffix, QStringLiteral("t"));
    x.Connect(TestEnv::PgOdbcConnectionString());
    TDBTreeNode* tables = x.Folder(QStringLiteral("lost") + suffix, kTables);

    TAdoDataSet pid;
    // The query runs on the result connection, so pg_backend_pid returns the server process of the
    // connection the explorer uses.
    pid.SetConnection(x.data->ResultConn());
    pid.SetCommandText(QStringLiteral("SELECT pg_backend_pid()"));
    pid.Open();
    const qint64 backend = pid.Fields(0)->AsLargeInt();
    pid.Close();
    // The backend is terminated from a separate connection, so the explorer's next query fails.
    ExecOn(TestEnv::PgOdbcConnectionString(),
           QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend));

    // The load itself throws, yet the cleanup still runs: no children are left, no override cursor
    // remains, tree updates are re-enabled and the schema rowset is closed.
    EXPECT_THROW(x.form->LoadTables(tables), std::exception);
    EXPECT_TRUE(tables->Children.empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(x.Tree()->updatesEnabled());
    EXPECT_FALSE(x.data->SchemaDataSet()->Active());
    x.data->Disconnect();
}

TEST(DatabaseExplorerTypes, SeveralNamesOfOneCodeAreJoined)
{
    QMap<int, QString> names;
    // Names for one code are joined with "/" in the order they were added. Other codes keep their
    // single name.
    TDatabaseExplorerForm::AddTypeName(names, 129, QStringLiteral("char"));
    TDatabaseExplorerForm::AddTypeName(names, 3, QStringLiteral("int"));
    TDatabaseExplorerForm::AddTypeName(names, 129, QStringLiteral("character"));
    EXPECT_EQ(names.value(129), QStringLiteral("char/character"));
    EXPECT_EQ(names.value(3), QStringLiteral("int"));
}

TEST(DatabaseExplorerMenus, EachKindHasItsMenuInOrder)
{
    MainDataTestKit::DataModuleFixture fixture;
    TDatabaseExplorerForm form;
    EXPECT_EQ(form.objectName(), QStringLiteral("DatabaseExplorerForm"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("データベース"));
    QStringList texts;
    // Separators are recorded as "-", so the expected list shows where they fall between actions.
    for (QAction* action : form.TablePopupMenu()->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    EXPECT_EQ(texts, QStringList({QStringLiteral("ApplyFilterTableTreeAction"),
                                  QStringLiteral("ClearFilterTableTreeAction"), QStringLiteral("-"),
                                  QStringLiteral("RefreshTableTreeAction")}));
    // The favorites menu holds exactly one action.
    EXPECT_EQ(form.FavoritePopupMenu()->actions().size(), 1);
}

} // namespace
