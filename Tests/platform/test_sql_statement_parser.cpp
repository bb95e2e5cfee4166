// The completion's statement reader: table references with their aliases, statements cut at
// the semicolons that stand outside strings, names and comments; the statements that begin or
// end a transaction.
#include "platform/sqlparser/SqlStatementParser.h"
#include "platform/sqlparser/SqlTransactionStatement.h"

#include <QStringList>
#include <gtest/gtest.h>

// Lets googletest print a QString in failure messages as quoted UTF-8 text, so that a failed
// EXPECT_EQ on a QString or QStringList shows readable values.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// "alias|owner prefix|name|whole text" per reference, "(derived)" for a sub-query's name.
QStringList ReferencesOf(const QString& sql)
{
    // Each call uses a fresh parser, so references from an earlier text never carry over.
    TSqlStatementParser parser;
    parser.SetSQL(sql);
    QStringList result;
    // Joins the fields in the order alias, owner prefix, name, text. For example, "FROM dbo.Orders
    // o" gives "o|dbo.|Orders|dbo.Orders o". An empty field leaves two bars next to each other, as
    // in "||t|t".
    for (const TSqlTableReference& r : parser.TableReferences())
        result << QStringList{r.Alias, r.OwnerPrefix, r.Derived ? QStringLiteral("(derived)") : r.TableName, r.Text}
                      .join(u'|');
    return result;
}

// One input text and the joined references expected from it, in the order they appear in the text.
struct TReferenceCase {
    const char* sql;
    QStringList expected;
};

TEST(SqlStatementParser, ReadsTheTablesOfEachKindOfStatement)
{
    // The owner prefix keeps its dot, and the text keeps quotes, backquotes and AS as typed. A
    // sub-query under IN (in UPDATE) adds nothing, while INSERT ... SELECT lists both tables. A
    // CTE's inner FROM is not listed, a function call reads as a table named by the function, and
    // an empty list means no reference.
    const TReferenceCase cases[] = {
        {"SELECT * FROM dbo.Orders o WHERE o.id = 1", {"o|dbo.|Orders|dbo.Orders o"}},
        {"select * from Orders AS o, Items", {"o||Orders|Orders AS o", "||Items|Items"}},
        {"SELECT * FROM a JOIN b ON a.x = b.x LEFT OUTER JOIN c.d AS e ON 1=1, f",
         {"||a|a", "||b|b", "e|c.|d|c.d AS e", "||f|f"}},
        {"UPDATE t x SET a = 1 WHERE b IN (SELECT y FROM z)", {"x||t|t x"}},
        {"INSERT INTO s.t (a, b) VALUES (1, 2)", {"|s.|t|s.t"}},
        {"INSERT INTO t SELECT * FROM u", {"||t|t", "||u|u"}},
        {"DELETE FROM \"My Table\" WHERE 1=0", {"||\"My Table\"|\"My Table\""}},
        {"SELECT * FROM \"sc\".\"注文\" \"別名\"", {"\"別名\"|\"sc\".|\"注文\"|\"sc\".\"注文\" \"別名\""}},
        {"SELECT * FROM 注文 t", {"t||注文|注文 t"}},
        {"SELECT * FROM `a;b` x", {"x||`a;b`|`a;b` x"}},
        {"SELECT * FROM (SELECT a FROM b) AS x", {"x||(derived)|(SELECT a FROM b) AS x"}},
        {"WITH d AS (SELECT 1 AS a) SELECT * FROM d", {"||d|d"}},
        {"SELECT * FROM generate_series(1, 3) g", {"g||generate_series|generate_series(1, 3) g"}},
        // Strings and comments are no part of the statement's structure.
        {"SELECT 'FROM x' FROM /* FROM y */ t -- FROM z", {"||t|t"}},
        // The last statement that holds anything counts.
        {"SELECT * FROM a; SELECT * FROM b;", {"||b|b"}},
        {"SELECT 1", {}},
    };
    // The SQL text is streamed after each failure so the failing case can be identified.
    for (const TReferenceCase& c : cases)
        EXPECT_EQ(ReferencesOf(QString::fromUtf8(c.sql)), c.expected) << c.sql;
}

// The test is that reading ends. Whatever a cut-off text yields, it is at most the one table
// before the cut.
TEST(SqlStatementParser, UnfinishedTextIsReadWithoutHanging)
{
    // Unterminated strings, names, comments and parentheses run to the end of the text.
    const char* texts[] = {
        "SELECT * FROM t WHERE a = 'open",
        "SELECT * FROM \"open",
        "SELECT * FROM t /* open",
        "SELECT * FROM (SELECT * FROM t",
        "SELECT * FROM [open",
        "SELECT * FROM",
        "SELECT * FROM t AS",
        "FROM .",
        "",
    };
    for (const char* text : texts) {
        TSqlStatementParser parser;
        parser.SetSQL(QString::fromUtf8(text));
        // Only the count is checked, because an unfinished text such as "FROM ." or "AS" has no
        // agreed reading beyond ending quickly.
        EXPECT_LE(parser.TableReferences().size(), 1u) << text;
    }
    // The unterminated quote runs to the end of the text, swallowing both the semicolon and "FROM
    // u". So u is not a second statement and only t remains.
    EXPECT_EQ(ReferencesOf("SELECT * FROM t WHERE a = 'open; FROM u"), QStringList{"||t|t"});
}

TEST(SqlStatementParser, StatementsEndAtSemicolonsOutsideStringsNamesAndComments)
{
    const QString sql = "SELECT ';' FROM \"a;b\" -- ;\n/* ; */ ;\nSELECT 2";
    const std::vector<TSqlStatementSpan> spans = SplitSqlStatements(sql);
    ASSERT_EQ(spans.size(), 2u);
    // Positions are one-based and inclusive: the first span starts at 1.
    EXPECT_EQ(spans[0].StartPos, 1);
    EXPECT_EQ(sql[spans[0].EndPos - 1], u';');
    // lastIndexOf finds the zero-based index of the space. The semicolon is one further, and
    // one-based that is index + 2, the span's end.
    EXPECT_EQ(spans[0].EndPos, sql.lastIndexOf(" ;\n") + 2);
    // The second span starts right after the semicolon, at the newline, and ends at the text's
    // last character, whose one-based position equals sql.size().
    EXPECT_EQ(spans[1].StartPos, spans[0].EndPos + 1);
    EXPECT_EQ(spans[1].EndPos, sql.size());

    // A trailing semicolon with nothing after it does not open a second, empty span. Empty text
    // gives no span at all.
    EXPECT_EQ(SplitSqlStatements(u"SELECT 1;").size(), 1u);
    EXPECT_TRUE(SplitSqlStatements(u"").empty());
}

TEST(SqlStatementParser, SeveralStatementsAreToldApart)
{
    // A comment after the final semicolon is not a second statement, and semicolons inside strings
    // or quoted names do not count.
    EXPECT_FALSE(HoldsSeveralStatements(u"SELECT 1"));
    EXPECT_FALSE(HoldsSeveralStatements(u"SELECT 1; -- done\n"));
    EXPECT_FALSE(HoldsSeveralStatements(u"SELECT ';x' FROM \"a;b\""));
    EXPECT_TRUE(HoldsSeveralStatements(u"SELECT 1; DROP TABLE t"));
    // The text need not begin as a whole statement: a fragment followed by a real statement still
    // counts as two.
    EXPECT_TRUE(HoldsSeveralStatements(u"t WHERE 1=0; DELETE FROM t"));
}

} // namespace

TEST(SqlTransactionStatement, TheFormsUsersTypeAreToldFromLookAlikes)
{
    // kind (B)egin, (C)ommit, (R)ollback or - for none; then the options, "chain", "others".
    struct Case {
        const char* sql;
        const char* expected;
    };
    // Options keep their original case and inner text, with the BEGIN/START TRANSACTION words and
    // any comment removed. Only "AND CHAIN" sets chain; "AND NO CHAIN" does not. A named
    // transaction (t1) is reported as an option. BEGIN followed by another statement reads as
    // Begin among others. A trailing comment alone does not make a statement count as among
    // others.
    const Case cases[] = {
        {"BEGIN", "B||"},
        {"begin;", "B||"},
        {"  /* open */ Begin -- now\r\n", "B||"},
        {"BEGIN WORK", "B||"},
        {"begin transaction", "B||"},
        {"BEGIN IMMEDIATE TRANSACTION", "B|IMMEDIATE TRANSACTION|"},
        {"BEGIN EXCLUSIVE", "B|EXCLUSIVE|"},
        {"BEGIN TRANSACTION t1", "B|t1|"},
        {"BEGIN ISOLATION LEVEL SERIALIZABLE", "B|ISOLATION LEVEL SERIALIZABLE|"},
        {"start transaction read only, isolation level repeatable read",
         "B|read only, isolation level repeatable read|"},
        {"START /* c */ TRANSACTION NOT DEFERRABLE;", "B|NOT DEFERRABLE|"},
        {"COMMIT", "C||"},
        {"commit work", "C||"},
        {"END", "C||"},
        {"end transaction;  -- done", "C||"},
        {"COMMIT AND NO CHAIN", "C||"},
        {"COMMIT AND CHAIN", "C||chain"},
        {"ROLLBACK", "R||"},
        {"rollback transaction", "R||"},
        {"ABORT", "R||"},
        {"abort work and chain", "R||chain"},
        {"BEGIN; INSERT INTO t VALUES (1)", "B||others"},
        {"ROLLBACK; -- only a comment after", "R||"},
        // Look-alikes: savepoints, two-phase commit, blocks of other languages, other statements.
        {"ROLLBACK TO SAVEPOINT s", "-"},
        {"rollback to s", "-"},
        {"ROLLBACK TRANSACTION TO SAVEPOINT s", "-"},
        {"COMMIT PREPARED 'gx'", "-"},
        {"ROLLBACK PREPARED 'gx'", "-"},
        {"PREPARE TRANSACTION 'gx'", "-"},
        {"BEGIN INSERT INTO t VALUES (1) END", "-"},
        {"BEGIN TRY SELECT 1 END TRY", "-"},
        {"END IF", "-"},
        {"START", "-"},
        {"SELECT 'BEGIN'", "-"},
        {"-- BEGIN\nSELECT 1", "-"},
        {"\"BEGIN\"", "-"},
        {"", "-"},
    };
    // The kind, options and flags are flattened into one string so that each case compares with a
    // single EXPECT_EQ.
    for (const Case& c : cases) {
        const TSqlTransactionStatement statement = ReadTransactionStatement(QString::fromUtf8(c.sql));
        QString read = QStringLiteral("-");
        if (statement.IsTransactionStatement()) {
            // Any kind other than Begin or Commit is written as R. This relies on
            // IsTransactionStatement having already excluded non-transactions.
            const char kind = statement.Kind == TSqlTransactionKind::Begin    ? 'B'
                              : statement.Kind == TSqlTransactionKind::Commit ? 'C'
                                                                              : 'R';
            // Chain is checked first in this ternary, so a statement that both chains and is
            // followed by others would show only "chain".
            read = QString(QChar(kind)) + '|' + statement.Options + '|'
                   + (statement.Chain ? "chain" : statement.AmongOthers ? "others" : "");
        }
        EXPECT_EQ(read, QString::fromUtf8(c.expected)) << c.sql;
    }
    // The statement as typed, for an engine that reads it itself, without what follows it.
    EXPECT_EQ(ReadTransactionStatement(u"/* a */ BEGIN  IMMEDIATE ; -- b").Text, "BEGIN  IMMEDIATE");
}
