// The database explorer's work on single objects: the column list, names and statement
// templates inserted into the active query document, favourites kept in the project, and the
// commands' menus.
#include "DatabaseExplorerTestKit.h"
#include "WaitUntil.h"

#include "core/AppUtils.h"
#include "core/MainFormIntf.h"
#include "ModalDriver.h"
#include "documents/ExportToCsvFormM.h"
#include "documents/ImportFromCsvFormM.h"
#include "documents/QueryContentFormM.h"
#include "editor/VgEditor.h"
#include "editor/VgSQLFmt.h"
#include "explorers/DBStatementTemplates.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <sqlite3.h>
#include <unistd.h>

using namespace DatabaseExplorerTestKit;
using MainDataTestKit::CreateEmptySqliteFile;

namespace {

// Label of the folder under each schema node that holds the tables; FocusObject and the fixture's
// Folder look nodes up by this exact text.
const QString kTables = QStringLiteral("テーブル");

// The text the editor holds after a statement was inserted into an empty editor: its formatted
// lines, each followed by a line break.
QString InsertedStatement(const QString& unformatted)
{
    // The editor's plain text uses LF only, so any CRLF breaks from FormatSQL are turned into LF
    // before the trailing break is added; the template tests compare the whole editor text with
    // this result.
    QString text = FormatSQL(unformatted);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text + u'\n';
}

// Stands in for the main window: its active tab is one shown query document.
class ActiveQueryDocument : public IMainForm {
public:
    // The current global main window is kept so the destructor can put it back; the tab is shown
    // and pending events are processed before this object is installed, so insertion tests work on
    // a visible editor.
    ActiveQueryDocument() : m_previous(MainFormIntf)
    {
        pages = std::make_unique<QTabWidget>();
        pages->resize(700, 500);
        auto* tab = TContentTabSheet::Create<TQueryContentTabSheet>(pages.get());
        pages->addTab(tab, QStringLiteral("Untitled1"));
        // The form is borrowed from the tab that the QTabWidget in pages owns, so the pointer is
        // valid only as long as pages lives.
        form = static_cast<TQueryContentForm*>(tab->Form());
        pages->show();
        QApplication::processEvents();
        // From here on, explorer calls that go through MainFormIntf reach this object and are
        // recorded in counted and opened.
        MainFormIntf = this;
    }
    // Restoring the previous main window keeps later tests from reaching this object after it is
    // destroyed.
    ~ActiveQueryDocument() override { MainFormIntf = m_previous; }
    void OpenQueryFile(const QString&) override {}
    void OpenQueryFiles(const QStringList&) override {}
    void OpenQueryFileAndFind(const QString&, const QString&) override {}
    // Each request is stored as "schema|name"; an object with an empty schema gives a leading bar,
    // as in the SQLite test's "|EMP".
    void OpenRecordCount(const QString& schema, const QString& name) override { counted << schema + u'|' + name; }
    void OpenTableContent(const QString& schema, const QString& name, bool execute) override
    {
        // Stored as "table|schema|name|execute" with execute as 1 or 0, so a test can check which
        // open commands ran, in what order, and whether they asked to execute.
        opened << QStringLiteral("table|%1|%2|%3").arg(schema, name).arg(execute);
    }
    void OpenProcContent(const QString& schema, const QString& name, bool execute) override
    {
        opened << QStringLiteral("proc|%1|%2|%3").arg(schema, name).arg(execute);
    }
    void OpenQueryFromHistory() override {}
    // Tests set active to false to simulate a main window with no query tab; the explorer then
    // gets null and has nowhere to insert.
    TQueryContentForm* GetActiveQueryForm() const override { return active ? form : nullptr; }

    // Clear is called between cases so each expectation sees only the text that one command
    // inserted.
    QString Text() const { return form->ActiveEditor()->toPlainText(); }
    void Clear() const { form->ActiveEditor()->setPlainText(QString()); }

    std::unique_ptr<QTabWidget> pages;
    TQueryContentForm* form = nullptr;
    bool active = true;
    QStringList counted;
    QStringList opened;

private:
    IMainForm* m_previous;
};

// An explorer connected to a database, a query document to insert into, and the buttons all up.
class ObjectsFixture {
public:
    ObjectsFixture()
    {
        // Brackets as quote characters make quoting easy to spot in expectations, e.g.
        // "[EMP].[ID]" when both the quote and table buttons are on.
        ApplicationOption.QueryQuoteStartChar = QStringLiteral("[");
        ApplicationOption.QueryQuoteEndChar = QStringLiteral("]");
        // All five decoration buttons start unchecked so each test turns on only what it checks;
        // their initial state otherwise comes from ApplicationOption, as the last SQLite test
        // shows.
        for (QToolButton* button : Buttons())
            button->setChecked(false);
    }
    QList<QToolButton*> Buttons() const
    {
        // The order is fixed (schema, table, quote, comma, return) because the decoration test
        // indexes this list as 0 to 4.
        return {x.form->ExpIncSchemaNameButton(), x.form->ExpIncTableNameButton(), x.form->ExpIncQuoteButton(),
                x.form->ExpIncCommaButton(), x.form->ExpIncReturnButton()};
    }
    // Focuses an object of a folder below a schema node; the column list follows the focus.
    TDBTreeNode* FocusObject(const QString& schema, const QString& folder, const QString& name)
    {
        // The folder is expanded first so its children exist; ChildNamed gives null when no child
        // has that name, in which case nothing is focused and the caller's ASSERT stops the test.
        TDBTreeNode* folderNode = x.Folder(schema, folder);
        x.Expand(folderNode);
        TDBTreeNode* node = ChildNamed(folderNode, name);
        if (node)
            x.form->FocusNode(node);
        return node;
    }
    void Trigger(const char* name)
    {
        // Enabled and visible states are refreshed for the current focus before the lookup,
        // because QAction::trigger does nothing on an action left disabled by an earlier focus.
        x.form->UpdateObjectActions();
        QAction* action = x.form->FindObjectAction(QLatin1String(name));
        // An ASSERT in a void helper returns only from the helper; the calling test continues
        // after a failed lookup.
        ASSERT_TRUE(action);
        action->trigger();
    }
    QStringList ColumnNames() const
    {
        QStringList names;
        // Names are read through the model's Column accessor, so row 0 yields the all-items label
        // along with the real columns.
        for (int row = 0; row < x.form->ColumnModel()->rowCount(); ++row)
            names << x.form->ColumnModel()->Column(row).Name;
        return names;
    }
    QString Cell(int row, int column) const
    {
        // Columns the tests rely on: 1 is the type name, 3 and 4 precision and scale, 5 the
        // nullable flag shown as "Y".
        return x.form->ColumnModel()->index(row, column).data().toString();
    }

    ExplorerFixture x;
    // Declared after x, so the document is built after the explorer fixture and destroyed before
    // it.
    ActiveQueryDocument document;
};

// A native SQLite target with EMP(ID, NAME), a table whose names need quotes, and a view.
class SqliteObjects : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a fresh temporary file, so the rows and objects created below never carry
        // over between tests.
        file = TestEnv::NewTempDir() + QStringLiteral("/target.sqlite");
        CreateEmptySqliteFile(file);
        connectionString = QStringLiteral("Provider=SQLite;Data Source=%1").arg(file);
        Exec(QStringLiteral("CREATE TABLE EMP (ID INTEGER, NAME TEXT)"));
        Exec(QStringLiteral("INSERT INTO EMP VALUES (1, 'a'), (2, 'b')"));
        // Names with spaces force quoting, which the quoting test checks by running the generated
        // SELECT.
        Exec(QStringLiteral("CREATE TABLE \"Order Details\" (\"ORDER DATE\" TEXT, qty NUMERIC(8, 2))"));
        Exec(QStringLiteral("INSERT INTO \"Order Details\" VALUES ('2024-01-02', 3)"));
        Exec(QStringLiteral("CREATE VIEW V_EMP AS SELECT ID FROM EMP"));
        // The connection is made last so the tree loads after every object exists.
        o.x.Connect(connectionString);
    }
    void Exec(const QString& sql) { ExecOn(connectionString, sql); }
    // The SQLite target has a single schema node with this label; the result is null when EMP is
    // not found.
    TDBTreeNode* Emp() { return o.FocusObject(QStringLiteral("名前なし"), kTables, QStringLiteral("EMP")); }

    QString file;
    QString connectionString;
    ObjectsFixture o;
};

TEST_F(SqliteObjects, TheColumnListShowsTheFocusedObjectBelowTheAllItemsRow)
{
    ASSERT_TRUE(Emp());
    EXPECT_EQ(o.ColumnNames(), QStringList({QStringLiteral("(すべての項目)"), QStringLiteral("ID"), QStringLiteral("NAME")}));
    // Kind 0 is the table column list (procedures give 1, as the PostgreSQL test shows);
    // ColumnRowIndex is 3 here, the same as the row count: the all-items row plus ID and NAME.
    EXPECT_EQ(o.x.form->ColumnListKind, 0);
    EXPECT_EQ(o.x.form->ColumnRowIndex, 3);
    // The all-items row: no type, no numbers, not nullable.
    for (int column = 1; column < 6; ++column)
        EXPECT_TRUE(o.Cell(0, column).isEmpty()) << column;
    // The provider names its storage classes only: INTEGER's code keeps ADO's name.
    EXPECT_EQ(o.Cell(1, 1), QStringLiteral("Integer"));
    // A TEXT column: no precision or scale, nullable.
    EXPECT_FALSE(o.Cell(2, 1).isEmpty());
    // Columns 3 and 4 are precision and scale, empty for TEXT.
    EXPECT_TRUE(o.Cell(2, 3).isEmpty());
    EXPECT_TRUE(o.Cell(2, 4).isEmpty());
    EXPECT_EQ(o.Cell(2, 5), QStringLiteral("Y"));
    // The shared rowset stays open on the columns.
    EXPECT_TRUE(o.x.data->SchemaDataSet()->Active());

    // Folders and roots leave the list as it is.
    o.x.form->FocusNode(o.x.form->DatabaseNode);
    // Focusing the database root keeps the three rows; only ClearColumns empties the list.
    EXPECT_EQ(o.ColumnNames().size(), 3);
    o.x.form->ClearColumns();
    EXPECT_EQ(o.x.form->ColumnModel()->rowCount(), 0);
}

TEST_F(SqliteObjects, TypeNamesComeFromTheProviderElseFromAdo)
{
    TDatabaseExplorerForm& form = *o.x.form;
    // Only code 129 gets a provider name; TypeNamesLoaded decides whether this table is consulted
    // at all.
    form.TypeNames = {{129, QStringLiteral("char/character")}};
    // Traced cases: loaded with 129 uses the provider's name; loaded with 3 falls back to the ADO
    // name "Integer"; not loaded with 129 ignores the provider entry and gives "Char"; 999 when
    // not loaded and 1 when loaded are known to neither and give "UnKnown".
    const std::tuple<bool, int, QString> cases[] = {
        {true, 129, QStringLiteral("char/character")},
        {true, 3, QStringLiteral("Integer")},
        {false, 129, QStringLiteral("Char")},
        {false, 203, QStringLiteral("LongVarWChar")},
        {false, 999, QStringLiteral("UnKnown")},
        {true, 1, QStringLiteral("UnKnown")},
    };
    for (const auto& [loaded, code, expected] : cases) {
        form.TypeNamesLoaded = loaded;
        EXPECT_EQ(form.DataTypeName(code), expected) << code;
    }
}

TEST_F(SqliteObjects, ChecksOfTheAllItemsRowReachEveryRowAndSelectedChecksSkipIt)
{
    ASSERT_TRUE(Emp());
    TDBColumnListModel* model = o.x.form->ColumnModel();
    // Checking row 0 checks every column row, yet CheckedRows lists real columns only, so the
    // result is {1, 2} and never contains 0.
    model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(model->CheckedRows(), QList<int>({1, 2}));
    model->setData(model->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_TRUE(model->CheckedRows().isEmpty());

    QItemSelectionModel* selection = o.x.form->ColumnTree()->selectionModel();
    // Rows 0 and 2 are selected; the check command skips row 0, so only row 2 ends up checked.
    selection->select(model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    o.Trigger("CheckSelectedColumnsAction");
    EXPECT_FALSE(model->IsChecked(0));
    EXPECT_EQ(model->CheckedRows(), QList<int>({2}));
    o.Trigger("UnCheckSelectedColumnsAction");
    EXPECT_TRUE(model->CheckedRows().isEmpty());
    selection->clear();
    // With nothing selected, the check command is disabled.
    o.x.form->UpdateObjectActions();
    EXPECT_FALSE(o.x.form->FindObjectAction(QStringLiteral("CheckSelectedColumnsAction"))->isEnabled());
}

TEST_F(SqliteObjects, ColumnNamesAreDecoratedByTheButtonsAndTheModifierKeys)
{
    ASSERT_TRUE(Emp());
    struct Case {
        const char* name;
        // Indices into Buttons(): 0 schema, 1 table, 2 quote, 3 comma, 4 return.
        QList<int> buttons; // S T Q , CR
        Qt::KeyboardModifiers modifiers;
        QString expected;
    };
    const Case cases[] = {
        {"none", {}, Qt::NoModifier, "ID"},
        {"T", {1}, Qt::NoModifier, "EMP.ID"},
        // The object has no schema: no prefix, never ".EMP".
        {"S and T", {0, 1}, Qt::NoModifier, "EMP.ID"},
        {"Shift stands for S and T", {}, Qt::ShiftModifier, "EMP.ID"},
        {"Q with T", {1, 2}, Qt::NoModifier, "[EMP].[ID]"},
        {"comma", {3}, Qt::NoModifier, "ID, "},
        {"Ctrl stands for the comma", {}, Qt::ControlModifier, "ID, "},
        {"CR", {4}, Qt::NoModifier, "ID\n"},
        {"Alt stands for CR", {}, Qt::AltModifier, "ID\n"},
    };
    for (const Case& c : cases) {
        o.document.Clear();
        // Every button is set, not only the listed ones, so no earlier case leaves a button on.
        for (int i = 0; i < 5; ++i)
            o.Buttons()[i]->setChecked(c.buttons.contains(i));
        // Modifiers add decorations on top of the buttons: Shift acts like the schema and table
        // buttons, Ctrl like the comma button, Alt like the return button.
        o.x.form->InsertColumnName(QStringLiteral("ID"), c.modifiers);
        EXPECT_EQ(o.document.Text(), c.expected) << c.name;
    }
}

TEST_F(SqliteObjects, SendingInsertsTheCheckedColumnsElseTheFocusedOne)
{
    TDBTreeNode* emp = Emp();
    ASSERT_TRUE(emp);
    TDBColumnListModel* model = o.x.form->ColumnModel();
    o.x.form->ExpIncCommaButton()->setChecked(true);
    o.x.form->ExpIncReturnButton()->setChecked(true);
    // Rows 1 and 2 are checked with comma and return on, so each name gets ", " then a line break:
    // "ID, \nNAME, \n".
    model->SetChecked({1, 2}, true);
    o.x.form->SendCheckedColumns(Qt::NoModifier);
    EXPECT_EQ(o.document.Text(), QStringLiteral("ID, \nNAME, \n"));

    // Nothing checked: the focused row, but never the all-items row.
    o.document.Clear();
    model->SetChecked({1, 2}, false);
    // With nothing checked and the focus on the all-items row, sending inserts nothing.
    o.x.form->ColumnTree()->setCurrentIndex(model->index(0, 0));
    o.x.form->SendCheckedColumns(Qt::NoModifier);
    EXPECT_EQ(o.document.Text(), QString());
    o.x.form->ColumnTree()->setCurrentIndex(model->index(2, 0));
    o.x.form->SendCheckedColumns(Qt::NoModifier);
    EXPECT_EQ(o.document.Text(), QStringLiteral("NAME, \n"));

    // The prefixes stay those of the listed object when another node gets the focus.
    o.document.Clear();
    o.x.form->ExpIncCommaButton()->setChecked(false);
    o.x.form->ExpIncReturnButton()->setChecked(false);
    o.x.form->ExpIncTableNameButton()->setChecked(true);
    // Focusing the folder leaves the list and its object as they were, so the table prefix is
    // still EMP.
    o.x.form->FocusNode(emp->Parent);
    o.x.form->SendCheckedColumns(Qt::NoModifier);
    EXPECT_EQ(o.document.Text(), QStringLiteral("EMP.NAME"));
}

TEST_F(SqliteObjects, TreeObjectsGoInDecoratedByDoubleClickAndPlainByTheInsertKey)
{
    TDBTreeNode* emp = Emp();
    ASSERT_TRUE(emp);
    o.x.form->ExpIncQuoteButton()->setChecked(true);
    o.x.form->ExpIncTableNameButton()->setChecked(true); // plays no part for objects
    // The quote button applies to objects: a Shift double click gives "[EMP]", while the Insert
    // key below ignores the decorations and gives "EMP".
    o.x.form->TreeViewDblClick(o.x.IndexOf(emp), Qt::ShiftModifier);
    EXPECT_EQ(o.document.Text(), QStringLiteral("[EMP]"));

    o.document.Clear();
    // TreeViewKeyDown returns whether the key was consumed.
    EXPECT_TRUE(o.x.form->TreeViewKeyDown(Qt::Key_Insert));
    EXPECT_EQ(o.document.Text(), QStringLiteral("EMP"));
    // Any focused node consumes the key; only objects insert.
    o.document.Clear();
    o.x.form->FocusNode(emp->Parent);
    // On a folder, Return is consumed but inserts nothing, and a letter key is not consumed.
    EXPECT_TRUE(o.x.form->TreeViewKeyDown(Qt::Key_Return));
    EXPECT_FALSE(o.x.form->TreeViewKeyDown(Qt::Key_A));
    EXPECT_EQ(o.document.Text(), QString());
}

TEST_F(SqliteObjects, WithoutAQueryDocumentOrAFocusableEditorNothingIsInserted)
{
    ASSERT_TRUE(Emp());
    // Each route runs once with no active query form and once with the editor disabled; the editor
    // must stay empty in both.
    o.document.active = false;
    o.Trigger("BuildSelectAction");
    o.x.form->InsertColumnName(QStringLiteral("ID"), Qt::NoModifier);
    o.document.active = true;
    o.document.form->ActiveEditor()->setEnabled(false);
    o.Trigger("BuildSelectAllAction");
    o.x.form->InsertColumnName(QStringLiteral("ID"), Qt::NoModifier);
    o.document.form->ActiveEditor()->setEnabled(true);
    EXPECT_EQ(o.document.Text(), QString());
}

TEST_F(SqliteObjects, TemplatesOfATableAreItsFormattedStatements)
{
    ASSERT_TRUE(Emp());
    const QStringList idName = {QStringLiteral("ID"), QStringLiteral("NAME")};
    const QString emp = QStringLiteral("EMP");
    // Expected statements are unformatted: SELECT lists the columns in table order, INSERT leaves
    // one empty value slot per column, and UPDATE pairs each column with "= ". InsertedStatement
    // formats them for comparison.
    const std::pair<const char*, QString> cases[] = {
        {"BuildSelectAllAction", SelectAllTemplate(emp)},
        {"BuildSelectAction", QStringLiteral("SELECT ID, NAME FROM EMP")},
        {"BuildInsertAction", QStringLiteral("INSERT INTO EMP(ID, NAME) VALUES (, )")},
        {"BuildUpdateAction", QStringLiteral("UPDATE EMP SET ID = ,  NAME = ")},
        {"BuildDeleteAction", DeleteTemplate(emp)},
    };
    for (const auto& [action, unformatted] : cases) {
        o.document.Clear();
        o.Trigger(action);
        EXPECT_EQ(o.document.Text(), InsertedStatement(unformatted)) << action;
    }
    // An empty schema, as SQLite objects have: two columns give "ID, NAME", and two empty slots
    // joined by ", " give ", ".
    EXPECT_EQ(o.x.form->GetColumnList(QString(), emp), QStringLiteral("ID, NAME"));
    EXPECT_EQ(o.x.form->GetValuePlaceholders(QString(), emp), QStringLiteral(", "));
    // EXEC acts on procedures only.
    o.document.Clear();
    // A table is focused, so the EXEC template inserts nothing.
    o.Trigger("BuildExecAction");
    EXPECT_EQ(o.document.Text(), QString());
}

TEST_F(SqliteObjects, NamesThatNeedQuotesGiveAStatementThatRuns)
{
    TDBTreeNode* details = o.FocusObject(QStringLiteral("名前なし"), kTables, QStringLiteral("Order Details"));
    ASSERT_TRUE(details);
    // Names containing spaces come back in double quotes, while a plain name such as qty stays
    // bare.
    EXPECT_EQ(o.x.form->GetColumnList(QString(), QStringLiteral("Order Details")), QStringLiteral("\"ORDER DATE\", qty"));
    o.Trigger("BuildSelectAction");
    // Running the inserted SELECT on the result connection shows that the quoting parses; SetUp
    // inserted one row.
    TAdoDataSet rows;
    rows.SetConnection(o.x.data->ResultConn());
    rows.SetCommandText(o.document.Text());
    rows.Open();
    EXPECT_EQ(rows.RecordCount(), 1);
    EXPECT_EQ(rows.Fields(0)->AsString(), QStringLiteral("2024-01-02"));
}

TEST_F(SqliteObjects, ATableDroppedSinceTheTreeLoadedListsNoColumns)
{
    TDBTreeNode* folder = o.x.Folder(QStringLiteral("名前なし"), kTables);
    o.x.Expand(folder);
    // The table is dropped after the folder was expanded, so the tree still has its node but the
    // column lookup finds nothing.
    Exec(QStringLiteral("DROP TABLE \"Order Details\""));
    o.x.form->FocusNode(ChildNamed(folder, QStringLiteral("Order Details")));
    EXPECT_EQ(o.ColumnNames(), QStringList{QStringLiteral("(すべての項目)")});
    // With no columns the list is empty, leaving two spaces between SELECT and FROM before
    // formatting.
    EXPECT_EQ(o.x.form->BuildSelectSQL(QString(), QStringLiteral("Order Details")),
              FormatSQL(QStringLiteral("SELECT  FROM \"Order Details\"")));
}

TEST_F(SqliteObjects, BehindARunningStatementTheListWaitsAndTheTemplatesAreOff)
{
    TDBTreeNode* folder = o.x.Folder(QStringLiteral("名前なし"), kTables);
    o.x.Expand(folder);
    TAdoDataSet running;
    running.SetConnection(o.x.data->ResultConn());
    // An asynchronous open returns while the statement runs; the recursive count to two billion
    // keeps it busy until Cancel.
    running.SetExecuteOptions(eoAsyncExecute);
    running.SetCommandText(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                          "WHERE x < 2000000000) SELECT count(*) FROM c"));
    running.Open();
    // Waiting until it executes makes sure the checks below happen behind a running statement.
    ASSERT_TRUE(WaitUntil([&] { return running.IsExecuting(); }));

    // The statement runs for good unless stopped: whatever waited for it would never return.
    o.x.form->FocusNode(ChildNamed(folder, QStringLiteral("EMP")));
    o.x.form->UpdateObjectActions();
    EXPECT_FALSE(o.x.form->FindObjectAction(QStringLiteral("BuildSelectAction"))->isEnabled());
    // BuildSelect is called directly even though its action is disabled; neither the list nor the
    // editor changes.
    o.x.form->BuildSelect();
    EXPECT_EQ(o.x.form->ColumnModel()->rowCount(), 0);
    EXPECT_EQ(o.document.Text(), QString());

    running.Cancel();
    // After Cancel, the list fills in by itself with its three rows, without the node being
    // focused again.
    ASSERT_TRUE(WaitUntil([&] { return o.x.form->ColumnModel()->rowCount() == 3; }));
    o.x.form->UpdateObjectActions();
    EXPECT_TRUE(o.x.form->FindObjectAction(QStringLiteral("BuildSelectAction"))->isEnabled());
}

TEST_F(SqliteObjects, CopyCommandsPutTheNameOnTheClipboard)
{
    ASSERT_TRUE(Emp());
    o.Trigger("CopyNodeAction");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("EMP"));
    o.x.form->ColumnTree()->setCurrentIndex(o.x.form->ColumnModel()->index(1, 0));
    o.Trigger("CopyColumnAction");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ID"));
    // The all-items row names no column.
    o.x.form->ColumnTree()->setCurrentIndex(o.x.form->ColumnModel()->index(0, 0));
    o.Trigger("CopyColumnAction");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ID"));
}

TEST_F(SqliteObjects, MenusHoldTheCommandsInOrderAndShowThoseOfTheFocusedKind)
{
    // Separators are recorded as "-" so both the order and the grouping of commands are compared.
    auto names = [](QMenu* menu) {
        QStringList list;
        for (QAction* action : menu->actions())
            list << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
        return list;
    };
    EXPECT_EQ(names(o.x.form->ProcNodePopupMenu()),
              QStringList({"ExecProcAction", "-", "CopyNodeAction", "-", "AddFavoriteAction", "DeleteFavoriteAction",
                           "-", "BuildExecAction"}));
    EXPECT_EQ(names(o.x.form->ColumnItemPopupMenu()),
              QStringList({"CopyColumnAction", "-", "CheckSelectedColumnsAction", "UnCheckSelectedColumnsAction", "-",
                           "SendToEditorAction"}));
    // Only the size of the table menu is checked: 21 entries counting separators.
    EXPECT_EQ(names(o.x.form->TableNodePopupMenu()).size(), 21);
    EXPECT_EQ(o.x.form->SendCheckedButton()->text(), QStringLiteral("入力"));

    TDBTreeNode* emp = Emp();
    // A mouse press on a node chooses TreePopupMenu by the node's kind.
    o.x.form->TreeViewMouseDown(o.x.IndexOf(emp));
    EXPECT_EQ(o.x.form->TreePopupMenu(), o.x.form->TableNodePopupMenu());
    o.x.form->UpdateObjectActions();
    auto visible = [&](const char* name) { return o.x.form->FindObjectAction(QLatin1String(name))->isVisible(); };
    EXPECT_TRUE(visible("OpenTableDirectAction"));
    EXPECT_FALSE(visible("OpenViewDirectAction"));
    EXPECT_TRUE(visible("CountRecordsAction"));
    EXPECT_TRUE(visible("AddFavoriteAction"));
    EXPECT_FALSE(visible("DeleteFavoriteAction"));
    // EMP has an empty schema, so the count request is recorded as "|EMP".
    o.Trigger("CountRecordsAction");
    EXPECT_EQ(o.document.counted, QStringList{QStringLiteral("|EMP")});

    o.Trigger("OpenTableDirectAction");
    o.Trigger("OpenTableAction");
    // A command of another kind does nothing.
    o.Trigger("OpenViewDirectAction");
    TDBTreeNode* view = o.FocusObject(QStringLiteral("名前なし"), QStringLiteral("ビュー"), QStringLiteral("V_EMP"));
    ASSERT_TRUE(view);
    o.Trigger("OpenViewAction");
    EXPECT_EQ(o.document.opened,
              QStringList({QStringLiteral("table||EMP|1"), QStringLiteral("table||EMP|0"), QStringLiteral("table||V_EMP|0")}));

    // On the database root, the favourite and counting commands are hidden.
    o.x.form->FocusNode(o.x.form->DatabaseNode);
    o.x.form->UpdateObjectActions();
    EXPECT_FALSE(visible("AddFavoriteAction"));
    EXPECT_FALSE(visible("DeleteFavoriteAction"));
    EXPECT_FALSE(visible("CountRecordsAction"));
}

TEST_F(SqliteObjects, ARightClickBesideTheNodesShowsTheMenuOfTheNodeLastPressed)
{
    TDBTreeNode* emp = Emp();
    ASSERT_TRUE(emp);
    // A tall form leaves blank space below the last node for the clicks beside the nodes.
    o.x.form->resize(300, 900);
    o.x.form->show();
    QTreeView* tree = o.x.Tree();
    ASSERT_TRUE(WaitUntil([&] { return tree->viewport()->height() > 200; }));
    // A point 5 pixels above the viewport's bottom, asserted to hit no row.
    const QPoint empty(5, tree->viewport()->height() - 5);
    ASSERT_FALSE(tree->indexAt(empty).isValid());
    // A press, then the context menu request, as a right click delivers them.
    const auto rightClick = [&](const QPoint& at) -> QMenu* {
        const QPoint global = tree->viewport()->mapToGlobal(at);
        // Press and release come before the context request because the menu shown depends on the
        // node last pressed.
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &release);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, global);
        QApplication::sendEvent(tree->viewport(), &request);
        // The menu is closed before returning so the next click can open one; the pointer is then
        // compared with the form's menus.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu)
            menu->close();
        return menu;
    };
    EXPECT_EQ(rightClick(tree->visualRect(o.x.IndexOf(emp)).center()), o.x.form->TableNodePopupMenu());
    // After EMP was pressed, a click on blank space still shows the table menu.
    EXPECT_EQ(rightClick(empty), o.x.form->TableNodePopupMenu());
    // The database root has no menu, and a click beside the nodes then shows none either.
    EXPECT_EQ(rightClick(tree->visualRect(o.x.IndexOf(o.x.form->DatabaseNode)).center()), nullptr);
    // After the root was pressed, blank space shows no menu.
    EXPECT_EQ(rightClick(empty), nullptr);
}

TEST_F(SqliteObjects, ExportAndImportOpenTheirWindowsOnTheFocusedTable)
{
    ASSERT_TRUE(Emp());
    QString exportCaption;
    // The handler records the window's caption and rejects it, so the command returns and the
    // caption can be checked.
    WhenModal<TExportToCsvForm>([&](TExportToCsvForm* window) {
        exportCaption = window->windowTitle();
        window->reject();
    });
    o.Trigger("ExportToCsvAction");
    EXPECT_TRUE(exportCaption.contains(QStringLiteral("EMP"))) << exportCaption.toStdString();
    QString importCaption;
    WhenModal<TImportFromCsvForm>([&](TImportFromCsvForm* window) {
        importCaption = window->windowTitle();
        window->reject();
    });
    o.Trigger("ImportFromCsvAction");
    EXPECT_TRUE(importCaption.contains(QStringLiteral("EMP"))) << importCaption.toStdString();
    // Both windows were the command's own.
    EXPECT_TRUE(o.x.form->findChildren<TExportWindow*>().isEmpty());
}

// The favourites table of the project file, read with SQLite itself.
QStringList StoredFavorites(const QString& projectFile)
{
    // The project file is opened read-only and apart from the application's connections, so the
    // check reads what was written to the file.
    sqlite3* db = nullptr;
    sqlite3_open_v2(projectFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    // Rows come in rowid order, which is insertion order here, and IFNULL turns a null schema into
    // an empty text, as in "|01_TABLE|EMP".
    sqlite3_prepare_v2(db, "SELECT IFNULL(SchemaName, ''), ObjectType, ObjectName FROM DBEXP_FVRT ORDER BY rowid", -1,
                       &statement, nullptr);
    QStringList rows;
    while (sqlite3_step(statement) == SQLITE_ROW)
        rows << QStringLiteral("%1|%2|%3")
                    .arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))),
                         QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))),
                         QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 2))));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

TEST_F(SqliteObjects, FavouritesAreKnownBySchemaTypeAndName)
{
    // A project of its own, then the connection again (opening a project lets the target go).
    o.x.data->NewProject();
    o.x.Connect(connectionString);
    // The favourites of this project are stored in this file, which StoredFavorites reads.
    const QString project = o.x.data->TempProjectFileName();
    TDBTreeNode* emp = Emp();
    ASSERT_TRUE(emp);
    o.Trigger("AddFavoriteAction");
    EXPECT_EQ(StoredFavorites(project), QStringList{QStringLiteral("|01_TABLE|EMP")});
    EXPECT_EQ(ChildTexts(o.x.form->FavoritesNode), QStringList{QStringLiteral("EMP")});

    // Letter case ignored within one schema; another schema's table of that name is another.
    TDatabaseExplorerForm::AddFavoriteRow(QString(), QStringLiteral("01_TABLE"), QStringLiteral("emp"));
    TDatabaseExplorerForm::AddFavoriteRow(QStringLiteral("other"), QStringLiteral("01_TABLE"), QStringLiteral("EMP"));
    EXPECT_EQ(StoredFavorites(project),
              QStringList({QStringLiteral("|01_TABLE|EMP"), QStringLiteral("other|01_TABLE|EMP")}));
    // Reloading the folder from the project gives one EMP node per schema.
    o.x.form->LoadFavorites(o.x.form->FavoritesNode);
    EXPECT_EQ(ChildTexts(o.x.form->FavoritesNode), QStringList({QStringLiteral("EMP"), QStringLiteral("EMP")}));

    // A folder is no favourite.
    o.x.form->FocusNode(emp->Parent);
    // With a folder focused, adding stores nothing, so there are still two rows.
    o.Trigger("AddFavoriteAction");
    EXPECT_EQ(StoredFavorites(project).size(), 2);

    // Removing the favourite of one schema leaves the other's.
    TDBTreeNode* favorite = nullptr;
    // Both nodes show "EMP", so the one to remove is found by its schema.
    for (const auto& child : o.x.form->FavoritesNode->Children)
        if (child->Data.SchemaName == QStringLiteral("other"))
            favorite = child.get();
    ASSERT_TRUE(favorite);
    o.x.form->FocusNode(favorite);
    o.x.form->UpdateObjectActions();
    EXPECT_TRUE(o.x.form->FindObjectAction(QStringLiteral("DeleteFavoriteAction"))->isVisible());
    EXPECT_FALSE(o.x.form->FindObjectAction(QStringLiteral("AddFavoriteAction"))->isVisible());
    o.Trigger("DeleteFavoriteAction");
    EXPECT_EQ(StoredFavorites(project), QStringList{QStringLiteral("|01_TABLE|EMP")});
    EXPECT_EQ(ChildTexts(o.x.form->FavoritesNode), QStringList{QStringLiteral("EMP")});
    // The remaining node is typed as a table, read back from "01_TABLE".
    EXPECT_EQ(o.x.form->FavoritesNode->Children[0]->Data.NodeType, ntTable);
}

TEST_F(SqliteObjects, AFavouriteThatCannotBeWrittenRaisesAndLeavesTheFolderAsItWas)
{
    o.x.data->NewProject();
    o.x.Connect(connectionString);
    TDBTreeNode* emp = Emp();
    ASSERT_TRUE(emp);
    o.Trigger("AddFavoriteAction");
    ASSERT_EQ(o.x.form->FavoritesNode->Children.size(), 1u);
    const TDBTreeNode* shown = o.x.form->FavoritesNode->Children[0].get();
    // The project's table is gone: the write fails as on a project that cannot be written.
    o.x.data->PrjConn()->Execute(QStringLiteral("DROP TABLE DBEXP_FVRT"));
    o.x.form->FocusNode(o.x.form->FavoritesNode->Children[0].get());
    EXPECT_ANY_THROW(o.x.form->DeleteFavorite());
    ASSERT_EQ(o.x.form->FavoritesNode->Children.size(), 1u);
    EXPECT_EQ(o.x.form->FavoritesNode->Children[0].get(), shown);
}

TEST_F(SqliteObjects, TheButtonsComeFromTheSettingsAndGoBackToThem)
{
    // Options are set before construction because the form reads its button states from them.
    ApplicationOption.DBExpIncSchemaName = false;
    ApplicationOption.DBExpIncComma = true;
    auto form = std::make_unique<TDatabaseExplorerForm>();
    EXPECT_FALSE(form->ExpIncSchemaNameButton()->isChecked());
    EXPECT_TRUE(form->ExpIncCommaButton()->isChecked());
    EXPECT_EQ(form->ExpIncCommaButton()->toolTip(), QStringLiteral("カンマを付ける"));
    form->ExpIncSchemaNameButton()->setChecked(true);
    form->ExpIncCommaButton()->setChecked(false);
    // Destroying the form writes the buttons' states back to ApplicationOption.
    form.reset();
    EXPECT_TRUE(ApplicationOption.DBExpIncSchemaName);
    EXPECT_FALSE(ApplicationOption.DBExpIncComma);
}

// A PostgreSQL schema of this process with tables, a function and a procedure.
class PostgresObjects : public testing::Test {
protected:
    void SetUp() override
    {
        QUILLET_REQUIRE_PG();
        // The schema is named after the process id so concurrent test processes don't collide; it
        // is dropped first in case an earlier run left it behind.
        schema = QStringLiteral("dbo") + QString::number(getpid());
        Exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
        Exec(QStringLiteral("CREATE SCHEMA %1").arg(schema));
        Exec(QStringLiteral("CREATE TABLE %1.emp (id INTEGER, name VARCHAR(20))").arg(schema));
        // PostgreSQL folds unquoted names to lower case, so "Emp" and emp are two tables, and
        // "Emp" must be quoted to be found.
        Exec(QStringLiteral("CREATE TABLE %1.\"Emp\" (\"Id\" INTEGER)").arg(schema));
        Exec(QStringLiteral("INSERT INTO %1.\"Emp\" VALUES (7)").arg(schema));
        Exec(QStringLiteral("CREATE TABLE %1.\"Order Details\" (\"ORDER DATE\" DATE, \"a-b\" INTEGER)").arg(schema));
        Exec(QStringLiteral("INSERT INTO %1.\"Order Details\" VALUES ('2024-01-02', 1)").arg(schema));
        // f has an IN and an OUT parameter, g has none, and p is a procedure; each is called in a
        // different form.
        Exec(QStringLiteral("CREATE FUNCTION %1.f(a INTEGER, OUT b INTEGER) AS 'SELECT a' LANGUAGE SQL").arg(schema));
        Exec(QStringLiteral("CREATE FUNCTION %1.g() RETURNS INTEGER AS 'SELECT 1' LANGUAGE SQL").arg(schema));
        Exec(QStringLiteral("CREATE PROCEDURE %1.p(a INTEGER) AS 'SELECT 1' LANGUAGE SQL").arg(schema));
        o.x.Connect(TestEnv::PgOdbcConnectionString());
    }
    void TearDown() override
    {
        // If SetUp stopped before naming the schema, there is nothing to drop.
        if (!schema.isEmpty())
            Exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
    }
    void Exec(const QString& sql) { ExecOn(TestEnv::PgOdbcConnectionString(), sql); }
    QString RunAndReadFirst(const QString& sql)
    {
        TAdoDataSet rows;
        rows.SetConnection(o.x.data->ResultConn());
        rows.SetCommandText(sql);
        rows.Open();
        // An empty result gives an empty text instead of reading a field.
        return rows.Eof() ? QString() : rows.Fields(0)->AsString();
    }

    QString schema;
    ObjectsFixture o;
};

TEST_F(PostgresObjects, TemplatesQuoteTheNamesTheServerWouldFold)
{
    ASSERT_TRUE(o.FocusObject(schema, kTables, QStringLiteral("emp")));
    o.Trigger("BuildUpdateAction");
    // Lower-case names match the server's folding and stay unquoted.
    EXPECT_EQ(o.document.Text(), InsertedStatement(QStringLiteral("UPDATE %1.emp SET id = ,  name = ").arg(schema)));
    EXPECT_EQ(o.x.form->BuildInsertSQL(schema, QStringLiteral("emp")),
              FormatSQL(QStringLiteral("INSERT INTO %1.emp(id, name) VALUES (, )").arg(schema)));

    // The first value of each table as the data set renders it; the date reads back with slashes.
    const std::pair<QString, QString> runs[] = {{QStringLiteral("Emp"), QStringLiteral("7")},
                                                {QStringLiteral("Order Details"), QStringLiteral("2024/01/02")}};
    for (const auto& [table, first] : runs) {
        o.document.Clear();
        ASSERT_TRUE(o.FocusObject(schema, kTables, table)) << table.toStdString();
        o.Trigger("BuildSelectAction");
        EXPECT_EQ(RunAndReadFirst(o.document.Text()), first) << table.toStdString();
    }
    // "a-b" needs quotes as well as the name with a space.
    EXPECT_EQ(o.x.form->GetColumnList(schema, QStringLiteral("Order Details")), QStringLiteral("\"ORDER DATE\", \"a-b\""));
}

TEST_F(PostgresObjects, ProcedureCallsListTheirParametersInTheServersForm)
{
    // Functions are called through SELECT * FROM with every parameter, OUT ones included, and
    // procedures through CALL.
    EXPECT_EQ(o.x.form->BuildExecSQL(schema, QStringLiteral("f")), QStringLiteral("SELECT * FROM %1.f(a, b)").arg(schema));
    EXPECT_EQ(o.x.form->BuildExecSQL(schema, QStringLiteral("g")), QStringLiteral("SELECT * FROM %1.g()").arg(schema));
    EXPECT_EQ(o.x.form->BuildExecSQL(schema, QStringLiteral("p")), QStringLiteral("CALL %1.p(a)").arg(schema));

    // The procedure's parameters fill the column list.
    ASSERT_TRUE(o.FocusObject(schema, QStringLiteral("ストアドプロシージャ"), QStringLiteral("f")));
    // Kind 1: the column list shows a procedure's parameters.
    EXPECT_EQ(o.x.form->ColumnListKind, 1);
    EXPECT_EQ(o.ColumnNames(), QStringList({QStringLiteral("(すべての項目)"), QStringLiteral("a"), QStringLiteral("b")}));
    o.Trigger("BuildExecAction");
    EXPECT_EQ(o.document.Text(), QStringLiteral("SELECT * FROM %1.f(a, b)\n").arg(schema));
    o.Trigger("ExecProcAction");
    // ExecProcAction opens the procedure's content without executing, recorded as 0.
    EXPECT_EQ(o.document.opened, QStringList{QStringLiteral("proc|%1|f|0").arg(schema)});
}

TEST_F(PostgresObjects, SchemaAndTablePrefixesComeFromTheListedObject)
{
    TDBTreeNode* emp = o.FocusObject(schema, kTables, QStringLiteral("emp"));
    ASSERT_TRUE(emp);
    o.x.form->ExpIncSchemaNameButton()->setChecked(true);
    o.x.form->ExpIncTableNameButton()->setChecked(true);
    o.x.form->InsertColumnName(QStringLiteral("id"), Qt::NoModifier);
    // Both prefixes give schema.table.column; the schema button alone gives schema.column.
    EXPECT_EQ(o.document.Text(), QStringLiteral("%1.emp.id").arg(schema));
    o.document.Clear();
    o.x.form->ExpIncTableNameButton()->setChecked(false);
    o.x.form->InsertColumnName(QStringLiteral("id"), Qt::NoModifier);
    EXPECT_EQ(o.document.Text(), QStringLiteral("%1.id").arg(schema));

    o.document.Clear();
    o.x.form->ExpIncSchemaNameButton()->setChecked(false);
    o.x.form->ExpIncQuoteButton()->setChecked(true);
    // A Shift double click with the quote button on brackets the schema and the table separately.
    o.x.form->TreeViewDblClick(o.x.IndexOf(emp), Qt::ShiftModifier);
    EXPECT_EQ(o.document.Text(), QStringLiteral("[%1].[emp]").arg(schema));
}

} // namespace
