// The explorer's statement templates on names that are written as SQL already: the lists, the
// five table statements before formatting, and the procedure call of each server.
#include "explorers/DBStatementTemplates.h"

#include <gtest/gtest.h>

namespace {

// Two column names shared by the table-statement cases below.
const QStringList kIdName = {QStringLiteral("ID"), QStringLiteral("NAME")};

} // namespace

// The templates are compared before any formatting, so the expected strings keep every blank the
// templates produce, trailing ones included.
TEST(StatementTemplates, TableStatementsBeforeFormatting)
{
    struct Case {
        const char* name;
        QString actual;
        QString expected;
    };
    const QString emp = QStringLiteral("dbo.EMP");
    // An empty column list leaves the blanks on both sides of the empty list ("SELECT  FROM t")
    // and empty parentheses ("INSERT INTO t() VALUES ()"). "%1" inside a name must not be taken as
    // an argument placeholder.
    const Case cases[] = {
        {"select all", SelectAllTemplate(emp), "SELECT * FROM dbo.EMP"},
        {"select", SelectTemplate(emp, kIdName), "SELECT ID, NAME FROM dbo.EMP"},
        {"insert", InsertTemplate(emp, kIdName), "INSERT INTO dbo.EMP(ID, NAME) VALUES (, )"},
        {"update: two blanks after the comma, one at the end", UpdateTemplate(emp, kIdName),
         "UPDATE dbo.EMP SET ID = ,  NAME = "},
        {"delete", DeleteTemplate(emp), "DELETE FROM dbo.EMP"},
        {"select without columns", SelectTemplate(QStringLiteral("t"), {}), "SELECT  FROM t"},
        {"insert without columns", InsertTemplate(QStringLiteral("t"), {}), "INSERT INTO t() VALUES ()"},
        {"insert of one column", InsertTemplate(QStringLiteral("t"), {QStringLiteral("a")}),
         "INSERT INTO t(a) VALUES ()"},
        // A quoted name keeps its comma: the list is joined, not edited afterwards.
        {"quoted name with a comma", SelectTemplate(QStringLiteral("t"), {QStringLiteral("\"a,b\""), QStringLiteral("c")}),
         "SELECT \"a,b\", c FROM t"},
        {"update of a quoted name with a comma", UpdateTemplate(QStringLiteral("t"), {QStringLiteral("\"a,b\"")}),
         "UPDATE t SET \"a,b\" = "},
        {"a %1 in a name stays", SelectAllTemplate(QStringLiteral("\"x%1\"")), "SELECT * FROM \"x%1\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(StatementTemplates, ParameterNamesAreQuotedOnlyForBlanksControlsCommasAndQuotes)
{
    // Only blanks, control characters, commas and quotes trigger quoting. For example, say "hi"
    // gets its inner quotes doubled and is wrapped in quotes, while "@p" and mixed case such as
    // "Emp" pass through unchanged.
    const std::pair<QString, QString> cases[] = {
        {"PID", "PID"},
        {"@p", "@p"},
        {"ORDER DATE", "\"ORDER DATE\""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {QStringLiteral("tab\there"), QStringLiteral("\"tab\there\"")},
        {"Emp", "Emp"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(TemplateParameterName(name), expected) << name.toStdString();
}

TEST(StatementTemplates, ProcedureCallsTakeTheServersForm)
{
    const QStringList params = {QStringLiteral("PID"), QStringLiteral("POUT")};
    // The server name and the flag choose the form. For PostgreSQL, true gives Call and false
    // gives SelectFrom. Unlisted servers such as SQLite and Oracle fall back to the ODBC escape
    // whatever the flag.
    EXPECT_EQ(ProcCallFormOf(QStringLiteral("Microsoft SQL Server"), false), TProcCallForm::Exec);
    EXPECT_EQ(ProcCallFormOf(QStringLiteral("PostgreSQL"), true), TProcCallForm::Call);
    EXPECT_EQ(ProcCallFormOf(QStringLiteral("PostgreSQL"), false), TProcCallForm::SelectFrom);
    EXPECT_EQ(ProcCallFormOf(QStringLiteral("SQLite"), true), TProcCallForm::OdbcEscape);
    EXPECT_EQ(ProcCallFormOf(QStringLiteral("Oracle"), false), TProcCallForm::OdbcEscape);

    // The ";1" suffix is cut before the schema is prepended: "usp_List;1" becomes "usp_List". With
    // "a;1;2" everything from the first semicolon goes.
    const QString usp = QStringLiteral("dbo.") + ProcNameWithoutNumber(QStringLiteral("usp_List;1"));
    EXPECT_EQ(ExecTemplate(TProcCallForm::Exec, usp, params), QStringLiteral("EXEC dbo.usp_List PID, POUT"));
    // No parameters: the name and one blank.
    EXPECT_EQ(ExecTemplate(TProcCallForm::Exec, usp, {}), QStringLiteral("EXEC dbo.usp_List "));
    EXPECT_EQ(ExecTemplate(TProcCallForm::Call, QStringLiteral("p"), params), QStringLiteral("CALL p(PID, POUT)"));
    // A call with no parameters still gets empty parentheses in the SelectFrom form.
    EXPECT_EQ(ExecTemplate(TProcCallForm::SelectFrom, QStringLiteral("f"), {}), QStringLiteral("SELECT * FROM f()"));
    EXPECT_EQ(ExecTemplate(TProcCallForm::OdbcEscape, QStringLiteral("p"), params), QStringLiteral("{call p(PID, POUT)}"));
    EXPECT_EQ(ProcNameWithoutNumber(QStringLiteral("plain")), QStringLiteral("plain"));
    EXPECT_EQ(ProcNameWithoutNumber(QStringLiteral("a;1;2")), QStringLiteral("a"));
}
