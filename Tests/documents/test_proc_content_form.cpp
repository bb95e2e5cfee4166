// The procedure window: the statement each server is asked to run, and PostgreSQL functions and
// procedures listed and run through the window.
#include "../core/MainDataTestKit.h"
#include "documents/ProcCallText.h"
#include "documents/ProcContentFormM.h"
#include "platform/ado/AdoRecordView.h"
#include "platform/grids/ValueListEditor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

// Gives Google Test a readable form for QString values, so a failed comparison prints the text
// itself.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

using namespace MainDataTestKit;

// Each row gives the server name, whether the object is a procedure, the schema, the name and the
// argument texts, and the exact statement expected. SQL Server gets EXEC with bare comma-separated
// values and keeps the blank after the name when there are none. A PostgreSQL procedure gets CALL
// with parentheses. Other PostgreSQL objects and the other servers get the call escape in braces.
// A ";n" group suffix on the name is cut in both forms.
TEST(ProcCallText, EachServerGetsItsForm)
{
    const QString sqlServer = QStringLiteral("Microsoft SQL Server");
    // PUBLIC is a reserved word of the colouring's list: quoted, it names the same schema.
    const QString postgres = QStringLiteral("PostgreSQL");
    using A = QList<TProcCallArgument>;
    // An output argument has no text. SQL Server and PostgreSQL procedures put NULL in its place,
    // and PostgreSQL functions drop it. So f_out with 3, out, out yields "(3)".
    const TProcCallArgument out{QString(), true};
    // The row's name is streamed with a failing comparison so the broken case can be told apart.
    const struct {
        const char* name;
        QString dbms;
        bool isProcedure;
        QString schema, procedure;
        A arguments;
        QString expected;
    } cases[] = {
        {"two values", sqlServer, true, "dbo", "p", A{{"1"}, {"'a'"}}, "EXEC dbo.p 1,'a'"},
        {"only the second filled", sqlServer, true, "dbo", "p", A{{""}, {"5"}}, "EXEC dbo.p ,5"},
        {"only the first filled", sqlServer, true, "dbo", "p", A{{"5"}, {""}}, "EXEC dbo.p 5,"},
        {"no parameters keeps the blank", sqlServer, true, "dbo", "p", A{}, "EXEC dbo.p "},
        {"group number cut", sqlServer, true, "dbo", "proc;1", A{{"1"}}, "EXEC dbo.proc 1"},
        {"no schema", sqlServer, true, "", "p", A{}, "EXEC p "},
        {"output parameter holds NULL", sqlServer, true, "dbo", "p", A{{"1"}, out}, "EXEC dbo.p 1,NULL"},
        {"PostgreSQL procedure", postgres, true, "public", "p_inout", A{{"5"}}, "CALL \"public\".p_inout(5)"},
        {"its output takes NULL", postgres, true, "public", "p_out", A{{"2"}, out}, "CALL \"public\".p_out(2,NULL)"},
        {"PostgreSQL function", postgres, false, "public", "f_in", A{{"1"}, {"'ab'"}}, "{call \"public\".f_in(1,'ab')}"},
        {"its outputs take no position", postgres, false, "public", "f_out", A{{"3"}, out, out}, "{call \"public\".f_out(3)}"},
        {"names quoted for the server", postgres, false, "My Schema", "Odd Name", A{}, "{call \"My Schema\".\"Odd Name\"()}"},
        {"an empty value leaves its place", "SQLite", false, "", "f", A{{""}, {"'ab'"}}, "{call f(,'ab')}"},
        {"group number cut in the escape", "Oracle", false, "", "PROC;2", A{}, "{call PROC()}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProcCallText(c.dbms, c.isProcedure, c.schema, c.procedure, c.arguments),
                  c.expected)
            << c.name;
}

namespace {

// Each test gets its own PostgreSQL target and a connected data module, plus two new schemas: a
// plain one and one whose name needs double quotes because of its spaces and capitals.
class ProcWindowOnPostgres : public testing::Test {
protected:
    void SetUp() override
    {
        QUILLET_REQUIRE_PG();
        target = std::make_unique<TargetDatabase>(Engine::Postgres);
        fixture = std::make_unique<DataModuleFixture>();
        // Statements run synchronously, so Run can read the result as soon as ExecuteQuery
        // returns.
        fixture->data->SetAsyncExecute(false);
        fixture->data->Connect(target->connectionString());
        // The process id and a counter that grows per test make the name unique across parallel
        // runs and within one run. For example, pid 4242 on its second test gives pw_4242_2.
        static int counter = 0;
        schema = QStringLiteral("pw_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        oddSchema = QStringLiteral("My Schema %1").arg(schema);
        Exec(QStringLiteral("CREATE SCHEMA %1").arg(schema));
        Exec(QStringLiteral("CREATE SCHEMA \"%1\"").arg(oddSchema));
    }
    // The form goes first, while the data module it runs through still exists. The fixture check
    // covers a SetUp that stopped before creating it.
    void TearDown() override
    {
        form.reset();
        if (fixture) {
            // Only the odd schema is wrapped in quotes. Drop errors are swallowed so the data
            // module and target are still released.
            for (const QString& drop : {schema, QStringLiteral("\"%1\"").arg(oddSchema)}) {
                try {
                    Exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(drop));
                } catch (...) {
                }
            }
        }
        fixture.reset();
        target.reset();
    }

    void Exec(const QString& sql) { MainData->ResultConn()->Execute(sql); }

    // Each call deletes the previous window and opens a fresh one on the named routine.
    TProcContentForm& Open(const QString& inSchema, const QString& name)
    {
        form.reset(TContentForm::Create<TProcContentForm>(nullptr));
        form->OpenProcedure(inSchema, name);
        return *form;
    }
    // One entry per parameter row. Read-only rows, which the tests use for output parameters, get
    // "=" and their shown value appended, so "x=(出力)" marks an output.
    QStringList Keys()
    {
        QStringList keys;
        for (int i = 0; i < form->ParamsListEditor()->Count(); ++i)
            keys << form->ParamsListEditor()->Key(i) + (form->ParamsListEditor()->ValueReadOnly(i) ? "=" + form->ParamsListEditor()->Value(i) : "");
        return keys;
    }
    // Runs with the values; the first row of the result, or the message lines when none.
    QStringList Run(const QStringList& values)
    {
        // Values go in by row index, so they must follow the parameter order. Rows beyond the list
        // keep what they held.
        for (int i = 0; i < values.size(); ++i)
            form->ParamsListEditor()->SetValue(i, values[i]);
        form->ExecuteQuery();
        TAdoRecordView* source = form->ResultSource();
        // No active result or no rows means the server answered with messages only, which the
        // result memo holds. That comes back as a single element.
        if (!source->Active() || source->RowCount() == 0)
            return {form->ResultMemo()->toPlainText()};
        QStringList row;
        for (int column = 0; column < source->FieldCount(); ++column)
            row << source->Text(0, column);
        return row;
    }

    QString schema;
    QString oddSchema;
    std::unique_ptr<TargetDatabase> target;
    std::unique_ptr<DataModuleFixture> fixture;
    std::unique_ptr<TProcContentForm> form;
};

} // namespace

// Covers three function shapes: a scalar return, OUT parameters, and a returned table. Each runs
// through the call escape.
TEST_F(ProcWindowOnPostgres, FunctionsRunThroughTheCallEscape)
{
    Exec(QStringLiteral("CREATE FUNCTION %1.f_in(a integer, b text) RETURNS integer LANGUAGE sql AS 'SELECT a + length(b)'")
             .arg(schema));
    // The doubled quotes inside the quoted body make the literal 't'.
    Exec(QStringLiteral("CREATE FUNCTION %1.f_out(a integer, OUT x integer, OUT y text) LANGUAGE sql"
                        " AS 'SELECT a * 2, ''t'''")
             .arg(schema));
    Exec(QStringLiteral("CREATE FUNCTION %1.f_tab(a integer) RETURNS TABLE (r1 integer, r2 text) LANGUAGE sql"
                        " AS 'SELECT a, ''r'''")
             .arg(schema));

    Open(schema, QStringLiteral("f_in"));
    EXPECT_EQ(Keys(), QStringList({"a", "b"})); // the return value is no parameter
    // 1 + length('ab') = 3.
    EXPECT_EQ(Run({"1", "'ab'"}), QStringList({"3"}));
    // The schema is a plain lowercase name, so it stays unquoted. Only "public" and names like the
    // odd schema get quotes.
    EXPECT_EQ(form->SQL(), QStringLiteral("{call %1.f_in(1,'ab')}").arg(schema));

    Open(schema, QStringLiteral("f_out"));
    EXPECT_EQ(Keys(), QStringList({"a", "x=(出力)", "y=(出力)"}));
    EXPECT_EQ(Run({"3"}), QStringList({"6", "t"}));
    // The two output parameters take no position, so only 3 is passed. The result row carries 3 *
    // 2 = 6 and 't'.
    EXPECT_EQ(form->SQL(), QStringLiteral("{call %1.f_out(3)}").arg(schema));

    Open(schema, QStringLiteral("f_tab"));
    EXPECT_EQ(Keys(), QStringList({"a"})); // the returned table's columns are no parameters
    EXPECT_EQ(Run({"4"}), QStringList({"4", "r"}));
}

// INOUT v is listed as an ordinary editable row, while OUT r is read-only. In CALL text the
// output's position is filled with NULL.
TEST_F(ProcWindowOnPostgres, ProceduresRunThroughCall)
{
    Exec(QStringLiteral("CREATE PROCEDURE %1.p_inout(INOUT v integer) LANGUAGE plpgsql AS $$ BEGIN v := v + 1; END $$")
             .arg(schema));
    Exec(QStringLiteral("CREATE PROCEDURE %1.p_out(a integer, OUT r integer) LANGUAGE plpgsql AS $$ BEGIN r := a * 10; END $$")
             .arg(schema));

    Open(schema, QStringLiteral("p_inout"));
    EXPECT_EQ(Keys(), QStringList({"v"}));
    EXPECT_EQ(Run({"5"}), QStringList({"6"}));
    EXPECT_EQ(form->SQL(), QStringLiteral("CALL %1.p_inout(5)").arg(schema));

    Open(schema, QStringLiteral("p_out"));
    EXPECT_EQ(Keys(), QStringList({"a", "r=(出力)"}));
    // 2 * 10 = 20 comes back as the only column.
    EXPECT_EQ(Run({"2"}), QStringList({"20"}));
    EXPECT_EQ(form->SQL(), QStringLiteral("CALL %1.p_out(2,NULL)").arg(schema));
}

// The value is typed into the open cell editor and never committed. ExecuteQuery must still pick
// up the 21 that is being typed.
TEST_F(ProcWindowOnPostgres, AValueStillBeingTypedIsTheOneThatRuns)
{
    Exec(QStringLiteral("CREATE FUNCTION %1.twice(a integer) RETURNS integer LANGUAGE sql AS 'SELECT a * 2'").arg(schema));
    Open(schema, QStringLiteral("twice"));
    // The window is shown so that editing the cell creates a real line edit inside the list's
    // viewport, which findChild can then find.
    form->show();
    TValueListEditor* list = form->ParamsListEditor();
    list->setCurrentCell(0, 1);
    list->editItem(list->item(0, 1));
    auto* cellEditor = list->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(cellEditor);
    for (const QChar c : QStringLiteral("21")) {
        // Qt's digit key codes are consecutive, so '2' maps to Key_2 and '1' to Key_1. The
        // character itself also goes in as the event text.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_2 + (c.unicode() - u'2'), Qt::NoModifier, QString(c));
        QApplication::sendEvent(cellEditor, &key);
    }
    // The key of a row is not for editing.
    EXPECT_FALSE(list->item(0, 0)->flags() & Qt::ItemIsEditable);
    form->ExecuteQuery();
    EXPECT_EQ(form->SQL(), QStringLiteral("{call %1.twice(21)}").arg(schema));
    // 21 * 2 = 42.
    EXPECT_EQ(form->ResultSource()->Text(0, 0), QStringLiteral("42"));
}

// Both the schema and the function name need quoting. The body concatenates b then a, so 1 and
// '日本' give 日本1.
TEST_F(ProcWindowOnPostgres, OddNamesAreQuotedAndAnEmptyValueReachesTheServer)
{
    Exec(QStringLiteral("CREATE FUNCTION \"%1\".\"Odd Name\"(a integer, b text) RETURNS text LANGUAGE sql"
                        " AS 'SELECT b || a'")
             .arg(oddSchema));
    Open(oddSchema, QStringLiteral("Odd Name"));
    EXPECT_EQ(Keys(), QStringList({"a", "b"}));
    EXPECT_EQ(Run({"1", "'日本'"}), QStringList({"日本1"}));
    EXPECT_EQ(form->SQL(), QStringLiteral("{call \"%1\".\"Odd Name\"(1,'日本')}").arg(oddSchema));
    // An empty position is the user's to fill: the server says what is wrong.
    const QStringList refused = Run({"", "'x'"});
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].contains(QStringLiteral("42601"))) << refused[0].toStdString();
}

// A function with p1 through p100 must list its rows by position. Sorted as text, p100 would sit
// at index 2, right after p10.
TEST_F(ProcWindowOnPostgres, AHundredParametersAreListedInOrder)
{
    QStringList parameters;
    QStringList values;
    for (int i = 1; i <= 100; ++i) {
        parameters << QStringLiteral("p%1 integer").arg(i);
        values << QString::number(i);
    }
    // The two-argument arg fills %1 and %2 in one pass. The body adds $1 and $100, so 1 + 100 =
    // 101.
    Exec(QStringLiteral("CREATE FUNCTION %1.many(%2) RETURNS integer LANGUAGE sql AS 'SELECT $1 + $100'")
             .arg(schema, parameters.join(u',')));
    Open(schema, QStringLiteral("many"));
    ASSERT_EQ(form->ParamsListEditor()->Count(), 100);
    EXPECT_EQ(form->ParamsListEditor()->Key(99), QStringLiteral("p100"));
    EXPECT_EQ(Run(values), QStringList({"101"}));
}
