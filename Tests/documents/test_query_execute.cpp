// Running a query document with parameters against a real database.
#include "../core/MainDataTestKit.h"
#include "Common/VgError.h"
#include "documents/QueryContentFormM.h"
#include "editor/VgEditor.h"

#include <QPlainTextEdit>
#include <QTabWidget>

// Lets googletest print a QString as text in failed expectations.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

using namespace MainDataTestKit;

namespace {

// Each test runs a query form against a native SQLite database holding a three-row table.
// Parameters are written between braces.
class QueryExecution : public testing::Test {
protected:
    void SetUp() override
    {
        target = std::make_unique<TargetDatabase>(Engine::NativeSqlite);
        fixture = std::make_unique<DataModuleFixture>();
        ApplicationOption.QueryParamStartChar = "{";
        ApplicationOption.QueryParamEndChar = "}";
        ApplicationOption.QueryStorePamamValues = true;
        target->CreateTable(3);
        fixture->data->Connect(target->connectionString());
        // The form has no parent, so the unique_ptr owns it. TearDown destroys it before the data
        // module and the database.
        form.reset(TContentForm::Create<TQueryContentForm>(nullptr));
        form->resize(800, 600);
        form->show();
    }
    void TearDown() override
    {
        form.reset();
        fixture.reset();
        target.reset();
    }

    // Opens a separate connection, so it reads only what was committed, in id order.
    QStringList Names()
    {
        TAdoConnection connection;
        connection.SetConnectionString(target->connectionString());
        connection.Open();
        TAdoDataSet names;
        names.SetConnection(&connection);
        names.SetCommandText(QStringLiteral("SELECT name FROM %1 ORDER BY id").arg(target->table()));
        names.Open();
        QStringList result;
        for (; !names.Eof(); names.Next())
            result << names.Fields(0)->AsString();
        return result;
    }

    std::unique_ptr<TargetDatabase> target;
    std::unique_ptr<DataModuleFixture> fixture;
    std::unique_ptr<TQueryContentForm> form;
};

} // namespace

TEST_F(QueryExecution, ParametersChangeOnlyTheNamedRow)
{
    form->SetSQLText(QStringLiteral("UPDATE %1 SET name = {name} WHERE id = {Id}").arg(target->table()));
    form->DetectParameters();
    // Values are inserted into the SQL as typed, so the quoting must already be valid SQL. Index 0
    // is {name} and index 1 is {Id}, in their order of appearance.
    form->ParamDataSet().SetValue(0, "'it''s, \"2\"'");
    form->ParamDataSet().SetValue(1, "2");
    form->ExecuteQuery();
    EXPECT_EQ(form->SQL(), QStringLiteral("UPDATE %1 SET name = 'it''s, \"2\"' WHERE id = 2").arg(target->table()));
    EXPECT_EQ(Names(), QStringList({"row 1", "it's, \"2\"", "row 3"}));
    EXPECT_TRUE(form->IsResultPaneVisible());
}

TEST_F(QueryExecution, AMissingValueShowsTheEmptyResultPaneAndRunsNothing)
{
    form->SetSQLText(QStringLiteral("DELETE FROM %1 WHERE id = {id}").arg(target->table()));
    form->DetectParameters();
    // The missing value must raise an error that names the parameter.
    try {
        form->ExecuteQuery();
        FAIL() << "no error";
    } catch (const EVgError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("パラメータ: {id} を指定してください。"));
    }
    EXPECT_TRUE(form->IsResultPaneVisible());
    EXPECT_TRUE(form->ResultMemo()->toPlainText().isEmpty());
    // All three rows are still committed, so nothing ran.
    EXPECT_EQ(target->CommittedRows(), 3);
}

TEST_F(QueryExecution, ExecuteAllRunsTheWholeTextOfTheViewFocusedLast)
{
    form->SetSQLText(QStringLiteral("DELETE FROM %1 WHERE id = 1;\nDELETE FROM %1 WHERE id = 3;\nSELECT * FROM %1")
                         .arg(target->table()));
    // Only the first line is selected before the editor is split.
    QTextCursor cursor = form->SQLEditor()->textCursor();
    cursor.setPosition(0);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    form->SQLEditor()->setTextCursor(cursor);
    form->SplitEditor();
    // Runs all three statements despite the selection: ids 1 and 3 are deleted, one row remains,
    // and the final SELECT leaves the result set open.
    form->ExecuteAll();
    EXPECT_EQ(target->CommittedRows(), 1);
    EXPECT_TRUE(form->ResultDataSet()->Active());
    // The result pane took half the window; the second view keeps half of what is left.
    EXPECT_NEAR(form->SecondEditor()->height(), form->EditorMainPanel()->height() / 2.0, 3);
    EXPECT_LT(form->EditorMainPanel()->height(), 400);
    // The next plain execution is the selection's again.
    form->SetSQLText(QStringLiteral("SELECT COUNT(*) FROM %1").arg(target->table()));
    form->ExecuteQuery();
    EXPECT_EQ(form->SQL(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(target->table()));
}
