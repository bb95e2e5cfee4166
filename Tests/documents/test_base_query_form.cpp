// The result pane: the execution sequence, the record counter, the filter bar, editing and the
// cell forms, on native SQLite and PostgreSQL.
#include "../core/MainDataTestKit.h"
#include "ScriptedPrompter.h"

#include "Common/VgError.h"
#include "core/AppUtils.h"
#include "documents/BaseQueryFormM.h"
#include "documents/BlobViewFormM.h"
#include "documents/DataSetExportDataM.h"
#include "platform/viewer/Viewer.h"
#include "platform/viewer/ViewerLines.h"
#include "platform/viewer/ViewerTextView.h"
#include "platform/ado/AdoRecordView.h"
#include "platform/grid/DataNavigator.h"
#include "platform/grid/ResultGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QDir>
#include <QFileInfo>

using namespace MainDataTestKit;

namespace {

// A document whose SQL is set by the test; it records the virtual operations as they run.
class TTestQueryForm : public TBaseQueryForm {
public:
    using TBaseQueryForm::TBaseQueryForm;
    // SQL that PrepareSQL hands to SetSQL; Run sets it before each ExecuteQuery, and an empty
    // string is a valid script with no statements.
    QString Script;
    // When true, PrepareSQL throws EVgError before any SQL is set, so a test can check that the
    // base class still calls ShowResult exactly once and lets the error out.
    bool FailPrepare = false;
    // Names of the overridden virtuals in the order they ran. Run clears it, so after one
    // execution it reads e.g. ClearResult, CreateResultDataSet, PrepareSQL, ShowResult.
    QStringList Calls;

    // File loading and saving are switched off and do nothing, so the document never reads or
    // writes a script file of its own.
    bool CanLoadFromFile() override { return false; }
    bool CanSaveToFile() override { return false; }
    void LoadFromFile(const QString&) override {}
    void SaveToFile(const QString&) override {}
    // Records the call, then defers to the base class, which builds the data set the result pane
    // shows.
    void CreateResultDataSet() override
    {
        Calls << "CreateResultDataSet";
        TBaseQueryForm::CreateResultDataSet();
    }
    // The call is recorded before the possible throw, so a failed prepare still appears in Calls
    // between CreateResultDataSet and ShowResult.
    void PrepareSQL() override
    {
        Calls << "PrepareSQL";
        if (FailPrepare)
            throw EVgError(QStringLiteral("パラメータ: x を指定してください。"));
        SetSQL(Script);
    }
    // Records the call and defers to the base class, which picks the grid page or the message page
    // for the result.
    void ShowResult() override
    {
        Calls << "ShowResult";
        TBaseQueryForm::ShowResult();
    }
    // Records the call and defers to the base class, which empties the pane before the next run.
    void ClearResult() override
    {
        Calls << "ClearResult";
        TBaseQueryForm::ClearResult();
    }
};

// Parameterised over the engine: each test gets a fresh table of seven columns and three rows, a
// connected data module and a shown 800 by 600 document.
class ResultPane : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        // On the PostgreSQL run, QUILLET_REQUIRE_PG guards the test before any database is
        // touched.
        if (GetParam() == Engine::Postgres)
            QUILLET_REQUIRE_PG();
        target = std::make_unique<TargetDatabase>(GetParam());
        fixture = std::make_unique<DataModuleFixture>();
        // Editing is allowed by default so the edit tests can post;
        // WithEditingSwitchedOffNoPathChangesData turns it off itself.
        ApplicationOption.QueryCanEditData = true;
        ApplicationOption.ViewGeneralFont = QStringLiteral("IPAexGothic");
        ApplicationOption.ViewGeneralFontSize = 9;
        // CreateTable only supplies a table name: the table is dropped at once and made again with
        // the layout the tests need.
        target->CreateTable(0);
        table = target->table();
        // Any engine other than PostgreSQL takes the SQLite forms: DATETIME and BLOB columns,
        // X'..' byte literals and 1/0 for booleans.
        const bool sqlite = GetParam() != Engine::Postgres;
        target->Execute(QStringLiteral("DROP TABLE %1").arg(table));
        // Column indexes used throughout: 0 id, 1 name, 2 born, 3 "my col" (its space makes the
        // filter bracket it), 4 memo, 5 data, 6 flag.
        target->Execute(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name VARCHAR(40), born %2, "
                                       "\"my col\" VARCHAR(10), memo TEXT, data %3, flag BOOLEAN)")
                            .arg(table, sqlite ? "DATETIME" : "TIMESTAMP", sqlite ? "BLOB" : "BYTEA"));
        // Row 0 (id 1): a doubled quote in name, a dash and curly quote that are not ASCII in
        // memo, two bytes in data and a true flag.
        target->Execute(QStringLiteral("INSERT INTO %1 VALUES (1, 'O''Brien', '2024-01-02 10:00:00', 'a', "
                                       "'A–B O’Brien', %2, %3)")
                            .arg(table, sqlite ? "X'0102'" : "'\\x0102'", sqlite ? "1" : "TRUE"));
        // Row 1 (id 2) is NULL in every column but id and name; tests use it for NULL display, IS
        // NULL filters and loading a blob into an empty cell.
        target->Execute(QStringLiteral("INSERT INTO %1 VALUES (2, 'apple', NULL, NULL, NULL, NULL, NULL)").arg(table));
        // Row 2 (id 3) has a midnight time in born and a false flag, so the check-box column shows
        // both states.
        target->Execute(QStringLiteral("INSERT INTO %1 VALUES (3, 'cherry', '2023-05-06 00:00:00', 'c', 'x', NULL, %2)")
                            .arg(table, sqlite ? "0" : "FALSE"));
        // The data module connects only after the table is built, so the document's first query
        // sees all three rows.
        fixture->data->Connect(target->connectionString());
        // The document has no parent; showing it gives the splitter and focus tests real geometry.
        form.reset(TContentForm::Create<TTestQueryForm>(nullptr));
        form->resize(800, 600);
        form->show();
        SetPrompter(&prompter);
    }
    // Teardown runs in reverse: the prompter is detached and the document destroyed before the
    // data module and the database it queried.
    void TearDown() override
    {
        SetPrompter(nullptr);
        form.reset();
        fixture.reset();
        target.reset();
    }

    // Each run starts with an empty Calls list; exceptions from ExecuteQuery reach the test.
    void Run(const QString& sql)
    {
        form->Script = sql;
        form->Calls.clear();
        form->ExecuteQuery();
    }
    // ORDER BY id makes grid row r hold id r + 1.
    void RunSelect() { Run(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table)); }

    TResultGridModel* Model() const { return form->ResultGrid()->GridModel(); }
    TAdoRecordView* Source() const { return form->ResultSource(); }
    QString Counter() const { return form->RecCountLabel()->text(); }
    // Moving the grid's current index must move the record view's current row too; the ASSERT ends
    // only this helper, not the test.
    void Focus(int row, int column)
    {
        form->ResultGrid()->setCurrentIndex(Model()->index(row, column));
        ASSERT_EQ(Source()->CurrentRow(), row);
    }
    // Counts through a connection of its own, so the answer reflects what reached the table rather
    // than the rows the document holds.
    qint64 Count(const QString& where)
    {
        TAdoConnection connection;
        connection.SetConnectionString(target->connectionString());
        connection.Open();
        TAdoDataSet count;
        count.SetConnection(&connection);
        count.SetCommandText(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where));
        count.Open();
        return count.Fields(0)->AsLargeInt();
    }

    std::unique_ptr<TargetDatabase> target;
    std::unique_ptr<DataModuleFixture> fixture;
    std::unique_ptr<TTestQueryForm> form;
    ScriptedPrompter prompter;
    QString table;
};

} // namespace

// Both an empty script and an UPDATE that matches no row (there is no id 0) must run the full
// sequence and leave an inactive data set, the message page and an empty grid.
TEST_P(ResultPane, ScriptsWithoutRowsShowTheMessagePage)
{
    const QStringList scripts{QString(), QStringLiteral("UPDATE %1 SET name = name WHERE id = 0").arg(table)};
    for (const QString& script : scripts) {
        Run(script);
        EXPECT_EQ(form->Calls, QStringList({"ClearResult", "CreateResultDataSet", "PrepareSQL", "ShowResult"}));
        EXPECT_FALSE(form->ResultDataSet()->Active());
        EXPECT_EQ(form->ResultPageControl()->currentWidget(), form->TextTabSheet());
        // The caret sits at the end of the message text: a QTextDocument counts a final paragraph
        // separator, hence characterCount minus one.
        EXPECT_EQ(form->ResultMemo()->textCursor().position(), form->ResultMemo()->document()->characterCount() - 1);
        EXPECT_EQ(Counter(), QStringLiteral("レコード: (なし)"));
        EXPECT_EQ(Model()->rowCount(), 0);
    }
}

// A SELECT first fills the grid, so the test can see that a failed prepare still empties it and
// switches to the message page.
TEST_P(ResultPane, AFailingPrepareStillShowsTheResultOnceAndRaises)
{
    RunSelect();
    form->FailPrepare = true;
    form->Calls.clear();
    EXPECT_THROW(form->ExecuteQuery(), EVgError);
    EXPECT_EQ(form->Calls, QStringList({"ClearResult", "CreateResultDataSet", "PrepareSQL", "ShowResult"}));
    EXPECT_EQ(form->ResultPageControl()->currentWidget(), form->TextTabSheet());
    EXPECT_EQ(Model()->rowCount(), 0);
}

// The pane starts hidden; running a query shows it, and the splitter gives it half the window only
// when it had no height of its own.
TEST_P(ResultPane, ASelectShowsItsRowsAndTheCounter)
{
    form->SetResultPaneVisible(false);
    EXPECT_FALSE(form->IsResultPaneVisible());
    RunSelect();
    EXPECT_TRUE(form->IsResultPaneVisible());
    EXPECT_EQ(form->EditorResultSplitter()->sizes().value(1), 300); // half of the 600-pixel window
    form->EditorResultSplitter()->setSizes({345, 250});
    RunSelect();
    EXPECT_EQ(form->EditorResultSplitter()->sizes().value(1), 250); // the user's height stays
    EXPECT_EQ(form->ResultPageControl()->currentWidget(), form->GridTabSheet());
    EXPECT_EQ(Model()->rowCount(), 3);
    EXPECT_EQ(Model()->columnCount(), 7);
    EXPECT_EQ(Counter(), QStringLiteral("レコード: 1 / 3"));
    // Focusing row 2 moves the counter to its position, 3 of 3.
    Focus(2, 1);
    EXPECT_EQ(Counter(), QStringLiteral("レコード: 3 / 3"));

    fixture->data->SetCursorLocation(1);
    RunSelect();
    EXPECT_EQ(Counter(), QStringLiteral("レコード: 1 / ???"));
}

TEST_P(ResultPane, CellsShowNullMemoBlobAndCheckBoxes)
{
    RunSelect();
    // Reads a cell of the current result; the role defaults to the displayed text.
    auto cell = [&](int row, int column, int role = Qt::DisplayRole) { return Model()->index(row, column).data(role); };
    // Row 1's born is NULL: the text "(NULL)" in blue, while an ordinary value has no foreground
    // of its own.
    EXPECT_EQ(cell(1, 2).toString(), "(NULL)");
    EXPECT_EQ(cell(1, 2, Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    EXPECT_EQ(cell(0, 1).toString(), "O'Brien");
    EXPECT_FALSE(cell(0, 1, Qt::ForegroundRole).isValid());
    // A binary cell shows "(BLOB)" in green, 0,128,0, never its bytes.
    EXPECT_EQ(cell(0, 5).toString(), "(BLOB)");
    EXPECT_EQ(cell(0, 5, Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
    // The boolean column draws check boxes; a NULL flag still shows the text "(NULL)".
    EXPECT_EQ(Model()->Vision(6), TGridColumnVision::CheckBox);
    EXPECT_EQ(cell(0, 6, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(cell(2, 6, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(cell(1, 6).toString(), "(NULL)");
    // Text the layer holds as Unicode is shown as it is, whatever the column's type: Japanese
    // code detection would read the UTF-8 of "’" and "–" as Shift_JIS.
    EXPECT_EQ(cell(0, 4).toString(), QStringLiteral("A–B O’Brien"));
    // Selecting row 0 puts the memo text, between tabs, into the copied text unchanged.
    form->ResultGrid()->selectRow(0);
    EXPECT_TRUE(form->ResultGrid()->SelectionText().contains(QStringLiteral("\tA–B O’Brien\t")));

    // Only native SQLite accepts the MEMO type here; its column is drawn by the grid itself, and
    // the second row is stored as bytes, not text.
    if (GetParam() == Engine::NativeSqlite) {
        // A memo column: text as it is, and a value stored as bytes read as a text file of
        // unknown code is (here Shift_JIS).
        const QString memos = table + "_memo";
        target->Execute(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, m MEMO)").arg(memos));
        target->Execute(QStringLiteral("INSERT INTO %1 VALUES (1, 'A–B O’Brien'), (2, X'82A082A282A4')").arg(memos));
        Run(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(memos));
        ASSERT_EQ(Model()->Vision(1), TGridColumnVision::OwnerDraw);
        EXPECT_EQ(cell(0, 1).toString(), QStringLiteral("A–B O’Brien"));
        EXPECT_EQ(cell(1, 1).toString(), QStringLiteral("あいう"));
        EXPECT_EQ(cell(0, 1, Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
        // The main table is selected again for the copy checks below.
        RunSelect();
    }

    // Copying: tab-separated, CR LF, NULL as nothing.
    form->ResultGrid()->selectRow(1);
    // Row 1 copies as id, name and three empty fields: "2", tab, "apple", tab, tab, tab is exactly
    // the 10 characters compared.
    EXPECT_EQ(form->ResultGrid()->SelectionText().left(10), QStringLiteral("2\tapple\t\t\t"));
    EXPECT_TRUE(form->ResultGrid()->SelectionText().endsWith("\r\n"));
}

TEST_P(ResultPane, QuickFilterBuildsConditionsByFieldKind)
{
    RunSelect();
    // Each case: the cell focused, the filter text it must produce and the rows left once it is
    // applied.
    const struct {
        int Row, Column;
        QString Filter;
        int Rows;
    } cases[] = {
        {0, 1, QStringLiteral("name = 'O''Brien'"), 1},
        {2, 0, QStringLiteral("id = 3"), 1},
        {1, 3, QStringLiteral("[my col] IS NULL"), 1},
        {2, 3, QStringLiteral("[my col] = 'c'"), 1},
    };
    for (const auto& c : cases) {
        // The filter is cleared before each case, so conditions do not pile up from the previous
        // one.
        form->ClearFilterActionExecute();
        Focus(c.Row, c.Column);
        form->FilterThisValueActionExecute();
        EXPECT_EQ(form->FilterEdit()->text(), c.Filter);
        EXPECT_TRUE(form->ApplyFilterAction()->isChecked());
        EXPECT_EQ(Model()->rowCount(), c.Rows) << c.Filter.toStdString();
    }
    // A date: the field's date text in quotes, read back by the filter.
    form->ClearFilterActionExecute();
    Focus(2, 2);
    form->FilterThisValueActionExecute();
    // Only the start is checked, since each engine writes the date text of the field in its own
    // form.
    EXPECT_TRUE(form->FilterEdit()->text().startsWith("born = '2023"));
    EXPECT_EQ(Model()->rowCount(), 1);
    EXPECT_EQ(Counter(), QStringLiteral("レコード: 1 / 1"));

    // Clearing does not refresh the counter: it keeps the filtered total until the user next
    // moves the selection, also once the events of the reset grid have run.
    form->ClearFilterActionExecute();
    // Letting the reset grid's queued events run must still not refresh the counter.
    QCoreApplication::processEvents();
    EXPECT_EQ(Model()->rowCount(), 3);
    EXPECT_EQ(Counter(), QStringLiteral("レコード: 1 / 1"));
    Focus(1, 0);
    EXPECT_EQ(Counter(), QStringLiteral("レコード: 2 / 3"));
}

TEST_P(ResultPane, QuickFilterSelectsTheClickedValueNotItsRoundedText)
{
    // Row 1 holds the value clicked; row 2 the value its shown text would select instead.
    const bool pg = GetParam() == Engine::Postgres;
    // Each query yields a value whose displayed text is rounded or shortened, beside a second row
    // that equals that text; filtering on row 1 must leave only row 1.
    const QStringList queries = pg ? QStringList{
        "SELECT 1 AS id, 0.1::float8 + 0.2::float8 AS v UNION ALL SELECT 2, 0.3::float8",
        "SELECT 1 AS id, (1.0/3)::float8 AS v UNION ALL SELECT 2, 0.333333333333333::float8",
        "SELECT 1 AS id, '2024-01-02 10:00:00.5'::timestamp AS v UNION ALL SELECT 2, '2024-01-02 10:00:00'::timestamp",
        "SELECT 1 AS id, '10:11:12'::time AS v UNION ALL SELECT 2, '09:11:12'::time",
        "SELECT 1 AS id, 12345678901234567890.123::numeric AS v UNION ALL SELECT 2, 12345678901234567890.124",
    } : QStringList{
        "SELECT 1 AS id, 0.1 + 0.2 AS v UNION ALL SELECT 2, 0.3",
        "SELECT 1 AS id, 1.0 / 3 AS v UNION ALL SELECT 2, 0.333333333333333",
    };
    for (const QString& query : queries) {
        SCOPED_TRACE(query.toStdString());
        Run(query);
        form->ClearFilterActionExecute();
        Focus(0, 1);
        form->FilterThisValueActionExecute();
        SCOPED_TRACE(form->FilterEdit()->text().toStdString());
        // ASSERT stops at the first query that keeps the wrong rows; the two traces show the query
        // and the filter it produced.
        ASSERT_EQ(Model()->rowCount(), 1);
        EXPECT_EQ(Model()->index(0, 0).data().toString(), "1");
    }
    // A TIME column of a table, as the grid shows it.
    const QString t = table + "_tm";
    target->Execute(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, tm TIME)").arg(t));
    target->Execute(QStringLiteral("INSERT INTO %1 VALUES (1, '10:11:12'), (2, '09:11:12')").arg(t));
    Run(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(t));
    Focus(0, 1);
    form->FilterThisValueActionExecute();
    EXPECT_EQ(form->FilterEdit()->text(), "tm = '10:11:12'");
    EXPECT_EQ(Model()->rowCount(), 1);
    // A trivial query replaces the result, so the pane holds no rows of the table being dropped.
    Run(QStringLiteral("SELECT 1"));
    target->Execute(QStringLiteral("DROP TABLE %1").arg(t));
}

// FilterThisValue starts a condition on "my col"; AddFilter joins the name condition to it with
// AND.
TEST_P(ResultPane, AddAndRemoveFilterConditions)
{
    RunSelect();
    Focus(0, 3);
    form->FilterThisValueActionExecute();
    Focus(0, 1);
    form->AddFilterActionExecute();
    EXPECT_EQ(form->FilterEdit()->text(), QStringLiteral("[my col] = 'a' AND name = 'O''Brien'"));
    EXPECT_EQ(Model()->rowCount(), 1);
    form->FilterEdit()->setText("id > 0 AND name <> 'x' AND id < 3");
    // Removing drops the last AND term: "id > 0 AND name <> 'x' AND id < 3" becomes "id > 0 AND
    // name <> 'x'", which all 3 rows meet.
    form->RemoveFilterActionExecute();
    EXPECT_EQ(form->FilterEdit()->text(), "id > 0 AND name <> 'x'");
    EXPECT_EQ(Model()->rowCount(), 3);
    // The AND inside the string literal does not split it, so removing the only condition empties
    // the edit and unchecks the filter.
    form->FilterEdit()->setText("name = 'salt AND pepper'");
    form->RemoveFilterActionExecute();
    EXPECT_EQ(form->FilterEdit()->text(), "");
    EXPECT_FALSE(form->ApplyFilterAction()->isChecked());

    // An invalid filter raises; the action stays unchecked and the edit keeps the text.
    form->FilterEdit()->setText("nosuch = 1");
    // The unknown column makes the apply throw.
    EXPECT_THROW(form->ApplyFilterActionExecute(), EVgError);
    EXPECT_FALSE(form->ApplyFilterAction()->isChecked());
    EXPECT_EQ(form->FilterEdit()->text(), "nosuch = 1");
    EXPECT_EQ(Model()->rowCount(), 3);
}

TEST_P(ResultPane, EditsOfAKeyedTableArePostedAndJoinsAreReadOnly)
{
    // Setting name to NULL puts the row in Edit; the change to "my col" joins the same pending
    // edit, and both are posted together.
    RunSelect();
    Focus(0, 1);
    form->ActionListUpdate();
    EXPECT_TRUE(form->SetNullAction()->isEnabled());
    form->SetNullActionExecute();
    EXPECT_EQ(Source()->State(), TAdoDataSetState::Edit);
    EXPECT_TRUE(Model()->setData(Model()->index(0, 3), QStringLiteral("zz")));
    form->PostPendingEdits();
    EXPECT_EQ(Source()->State(), TAdoDataSetState::Browse);
    EXPECT_EQ(Count("id = 1 AND name IS NULL AND \"my col\" = 'zz'"), 1);

    // Deleting the selected rows asks first.
    form->ResultGrid()->selectRow(2);
    prompter.AnswerMessage(QMessageBox::Ok);
    form->DeleteSelectedActionExecute();
    EXPECT_EQ(Count("id = 3"), 0);
    EXPECT_EQ(Model()->rowCount(), 2);

    // A self join has no single table to write to: its cells are not editable and Set NULL is
    // disabled.
    Run(QStringLiteral("SELECT a.id, b.name FROM %1 a JOIN %1 b ON a.id = b.id").arg(table));
    EXPECT_FALSE(Model()->flags(Model()->index(0, 1)) & Qt::ItemIsEditable);
    form->ActionListUpdate();
    EXPECT_FALSE(form->SetNullAction()->isEnabled());
}

TEST_P(ResultPane, WithEditingSwitchedOffNoPathChangesData)
{
    // With editing off, every route is checked: item flags, the navigator's insert and delete, Set
    // NULL, writing a field directly and deleting the selected rows.
    ApplicationOption.QueryCanEditData = false;
    RunSelect();
    Focus(0, 1);
    form->ActionListUpdate();
    EXPECT_FALSE(Model()->flags(Model()->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(form->DBNavigator1()->InsertAction()->isEnabled());
    EXPECT_FALSE(form->DBNavigator1()->DeleteAction()->isEnabled());
    EXPECT_FALSE(form->SetNullAction()->isEnabled());
    form->SetNullActionExecute();
    EXPECT_THROW(Source()->SetFieldValue(1, QStringLiteral("x")), EVgError);
    form->ResultGrid()->selectRow(0);
    form->DeleteSelectedActionExecute();
    EXPECT_EQ(Count("name = 'O''Brien'"), 1);
    // All three rows are still there after every attempt.
    EXPECT_EQ(Count("1 = 1"), 3);
}

TEST_P(ResultPane, AFailedPostKeepsTheRowInEditState)
{
    RunSelect();
    Focus(1, 0);
    // Row 1's key is changed to 1, which row 0 already has, so the post must fail on the primary
    // key.
    EXPECT_TRUE(Model()->setData(Model()->index(1, 0), QStringLiteral("1"))); // another row's key
    EXPECT_THROW(form->PostPendingEdits(), EVgError);
    EXPECT_EQ(Source()->State(), TAdoDataSetState::Edit);
    EXPECT_EQ(Source()->CurrentRow(), 1);
}

TEST_P(ResultPane, TheExcelCommandWritesTheShownRowsWithAWaitCursor)
{
    RunSelect();
    form->ActionListUpdate();
    // No export module is installed: the command is disabled until the global DataSetExportData
    // points at one.
    EXPECT_FALSE(form->ExportToExcelAction()->isEnabled()); // no export module
    TDataSetExportData exporter;
    DataSetExportData = &exporter;
    form->ActionListUpdate();
    ASSERT_TRUE(form->ExportToExcelAction()->isEnabled());

    form->setWindowTitle("売上[2024].sql");
    // The workbook is named after the window title, brackets kept, with .xlsx in place of .sql, in
    // the documents folder.
    const QString path = QDir(GetMyDocumentsDirectory()).filePath("売上[2024].xlsx");
    QFile::remove(path);
    // A folder at the workbook's path makes the export fail; the wait cursor must still be
    // removed.
    QDir().mkpath(path); // a folder in the way: the error, the cursor back
    EXPECT_THROW(form->ExportToExcelActionExecute(), EVgError);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QDir().rmdir(path);

    // A home without its documents folder yet: the folder is made, the export goes through.
    ASSERT_TRUE(QDir(GetMyDocumentsDirectory()).removeRecursively());
    // The filter id > 1 leaves 2 rows to write; the focused row must be the same after the export.
    Source()->SetFilter("id > 1", true);
    Focus(1, 0);
    form->ExportToExcelActionExecute();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // After writing, the export asks the prompter to open the new file, once.
    EXPECT_EQ(prompter.OpenedUrls(), QList<QUrl>{QUrl::fromLocalFile(path)});
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(Source()->CurrentRow(), 1);
    // The global is reset, so later tests again find no export module.
    DataSetExportData = nullptr;
}

TEST_P(ResultPane, BlobsAreLoadedFromAndSavedToFiles)
{
    const QString dir = TestEnv::NewTempDir();
    // The length is given because the literal holds a NUL, which would end it early otherwise.
    const QByteArray bytes("\x00\x01\xff binary \x80", 13);
    {
        QFile file(dir + "/in.bin");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    RunSelect();
    // Row 1's data cell is NULL; loading fills it and leaves the row in Browse state.
    Focus(1, 5);
    form->ActionListUpdate();
    ASSERT_TRUE(form->BlobLoadFromFileAction()->isEnabled());
    EXPECT_TRUE(form->BlobShowViewerAction()->isEnabled());
    prompter.AnswerFile(dir + "/in.bin");
    form->BlobLoadFromFileActionExecute();
    EXPECT_EQ(Source()->State(), TAdoDataSetState::Browse);
    EXPECT_EQ(Model()->index(1, 5).data().toString(), "(BLOB)");

    prompter.AnswerFile(dir + "/out.bin");
    form->BlobSaveToFileActionExecute();
    EXPECT_EQ(ReadBytes(dir + "/out.bin"), bytes);

    // Read back from the table itself.
    RunSelect();
    Focus(1, 5);
    prompter.AnswerFile(dir + "/again.bin");
    form->BlobSaveToFileActionExecute();
    EXPECT_EQ(ReadBytes(dir + "/again.bin"), bytes);
    // Each queued file answer was consumed, so no dialog was skipped.
    EXPECT_TRUE(prompter.AllAnswersUsed());
}

TEST_P(ResultPane, TheBlobViewerShowsTheFocusedValueFromMemoryEvenAfterTheResultIsGone)
{
    RunSelect();
    Focus(0, 5);
    form->ActionListUpdate();
    ASSERT_TRUE(form->BlobShowViewerAction()->isEnabled());
    // Triggered twice, the command opens two separate viewers for the same cell.
    form->BlobShowViewerAction()->trigger();
    form->BlobShowViewerAction()->trigger();
    const QList<TBlobViewForm*> viewers = form->findChildren<TBlobViewForm*>();
    ASSERT_EQ(viewers.size(), 2);
    QStringList folders;
    for (TBlobViewForm* viewer : viewers) {
        EXPECT_EQ(viewer->BlobViewer->Mode(), vmodeBinary);
        // Each viewer has a private folder, still empty: the value is shown from memory.
        EXPECT_TRUE(QDir(viewer->PrivateFolder()).isEmpty()) << "no file written to show the value";
        folders << viewer->PrivateFolder();
    }
    // Another query lets go of the rows the values came from: the viewers still show them.
    Run(QStringLiteral("SELECT 1"));
    // After the pane's result is replaced, each viewer switches mode and still shows row 0's
    // bytes, 01 02, at offset 0.
    for (TBlobViewForm* viewer : viewers) {
        viewer->ModeComboBox->setCurrentIndex(8);
        viewer->ModeComboBoxClick();
        EXPECT_EQ(viewer->BlobViewer->TextView()->Lines()->Line(0).left(16), QStringLiteral("00000000  01 02 "));
    }
    RunSelect();
    // With a text column focused there is no binary value, so the viewer command is disabled.
    Focus(0, 1);
    form->ActionListUpdate();
    EXPECT_FALSE(form->BlobShowViewerAction()->isEnabled());
    // The document goes first: its viewers and their files go with it.
    form.reset();
    // Destroying the document also removes every viewer's private folder.
    for (const QString& folder : folders)
        EXPECT_FALSE(QFileInfo::exists(folder));
}

// An edit pending in the grid must be posted when another window takes the focus.
TEST_P(ResultPane, FocusLeavingTheDocumentPostsAPendingEdit)
{
    RunSelect();
    QLineEdit outside;
    outside.show();
    QApplication::setActiveWindow(form.get());
    form->ResultGrid()->setFocus();
    ASSERT_TRUE(form->ResultGrid()->hasFocus());
    Focus(0, 3);
    EXPECT_TRUE(Model()->setData(Model()->index(0, 3), QStringLiteral("q")));
    EXPECT_EQ(Source()->State(), TAdoDataSetState::Edit);
    // Making the outside edit active moves the focus away from the document; the posted value is
    // then counted through a separate connection.
    QApplication::setActiveWindow(&outside);
    outside.setFocus();
    EXPECT_EQ(Source()->State(), TAdoDataSetState::Browse);
    EXPECT_EQ(Count("\"my col\" = 'q'"), 1);
}

TEST_P(ResultPane, DeletingTheDocumentWhileItsGridOrMemoHasTheFocusTouchesNothingFreed)
{
    // A document inside a parent, as in a tab: freeing its focused child moves the focus while
    // the document is half destroyed. Closing posts nothing (the main window posts before it
    // leaves a tab), and nothing runs on freed members (checked under valgrind as well).
    for (const bool memo : {false, true}) {
        SCOPED_TRACE(memo ? "memo" : "grid");
        QWidget container;
        container.resize(800, 600);
        form->setParent(&container);
        container.show();
        QApplication::setActiveWindow(&container);
        RunSelect();
        Focus(0, 3);
        EXPECT_TRUE(Model()->setData(Model()->index(0, 3), QStringLiteral("q")));
        QWidget* focused = memo ? static_cast<QWidget*>(form->ResultMemo()) : form->ResultGrid();
        if (memo)
            form->ResultPageControl()->setCurrentWidget(form->TextTabSheet());
        focused->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(focused->hasFocus());
        form.reset();
        QApplication::processEvents();
        // The pending edit was not posted by the destruction.
        EXPECT_EQ(Count("\"my col\" = 'q'"), 0);
        // A new document replaces the destroyed one, for the next round and for TearDown.
        form.reset(TContentForm::Create<TTestQueryForm>(nullptr));
    }
}

TEST_P(ResultPane, ClosingWhileRunningCancelsAndClosesAfterTheRun)
{
    bool closed = false;
    bool closedDuringRun = false;
    // A query that would run for minutes on either engine, so the close request always arrives
    // during the run.
    const QString slow = GetParam() == Engine::Postgres
                             ? QStringLiteral("SELECT pg_sleep(600)")
                             : QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                              "WHERE x < 2000000000) SELECT count(*) FROM c");
    // The timer fires 200 ms in, while ExecuteQuery runs; the callback notes whether the document
    // was still executing when it actually closed.
    QTimer::singleShot(200, form.get(), [&] {
        form->RequestClose([&] {
            closed = true;
            closedDuringRun = form->Executing();
        });
    });
    Run(slow);  // runs for good unless the close cancels it
    EXPECT_FALSE(closed); // not while ExecuteQuery is on the stack
    // The close completes only once events are processed after the run returned, and by then the
    // document is no longer executing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(closedDuringRun);
}

// Each test runs on native SQLite and on PostgreSQL, named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, ResultPane, testing::Values(Engine::NativeSqlite, Engine::Postgres), EngineName);
