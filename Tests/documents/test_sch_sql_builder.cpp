/*
 * Tests TSchSQLBuilder, which gathers fields with an aggregate code and an alias, plus tables,
 * conditions and sort entries, and whose Build writes SQLLines with each clause keyword on its own
 * line, each item indented by two spaces and a comma after every item but the last. The
 * table-driven test fills a fresh builder for each case through a lambda and runs Build twice on
 * it, to show that the output does not pile up. The other tests pin the exact CRLF text of one
 * statement, the single OnError report that each Build makes in the chosen language, the refusal
 * of blank entries and what Clear empties. In the expected lines, aggregate codes 1, 2, 3, 4 and 5
 * come out as COUNT, SUM, MAX, MIN and AVG in that order, and 0 as the plain field.
 */
#include "documents/uSchSQLBuilder.h"

#include <gtest/gtest.h>

// Failures show texts, not code units.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

// One table-driven case: name labels failures through SCOPED_TRACE, fill sets up a fresh builder,
// and expected is the whole of SQLLines after Build.
struct BuilderCase {
    const char* name;
    std::function<void(TSchSQLBuilder&)> fill;
    QStringList expected;
};

// Each literal is decoded as UTF-8, so the accented Hungarian letters match the builder's QString
// output.
QStringList Lines(std::initializer_list<const char*> lines)
{
    QStringList result;
    for (const char* line : lines)
        result << QString::fromUtf8(line);
    return result;
}

} // namespace

TEST(SchSQLBuilder, BuildsTheStatementOfEachCase)
{
    const std::vector<BuilderCase> cases = {
        {"star alone", [](TSchSQLBuilder& b) { b.AddTable("T", ""); b.AddField("*", 0, ""); },
         Lines({"SELECT", "  *", "FROM", "  T"})},
        {"only aggregates: no GROUP BY",
         [](TSchSQLBuilder& b) { b.AddTable("T", ""); b.AddField("A", 1, ""); b.AddField("B", 5, ""); },
         Lines({"SELECT", "  COUNT(A),", "  AVG(B)", "FROM", "  T"})},
        {"mix: GROUP BY lists the plain fields in field order",
         [](TSchSQLBuilder& b) {
             b.AddTable("T", "");
             // B and A are plain fields beside MAX and MIN, so GROUP BY lists them in the order
             // they were added, B before A, not sorted.
             b.AddField("B", 0, ""); b.AddField("X", 3, ""); b.AddField("A", 0, ""); b.AddField("Y", 4, "");
         },
         Lines({"SELECT", "  B,", "  MAX(X),", "  A,", "  MIN(Y)", "FROM", "  T", "GROUP BY", "  B,", "  A"})},
        {"two spellings of one table put it once in FROM",
         [](TSchSQLBuilder& b) { b.AddField("Orders.ID", 0, ""); b.AddField("orders.Total", 0, ""); },
         Lines({"SELECT", "  Orders.ID,", "  orders.Total", "FROM", "  Orders"})},
        {"a table added twice is listed twice",
         [](TSchSQLBuilder& b) { b.AddTable("T", ""); b.AddTable("T", ""); b.AddField("A", 0, ""); },
         Lines({"SELECT", "  A", "FROM", "  T,", "  T"})},
        {"field aliases with and without their quotes",
         [](TSchSQLBuilder& b) {
             b.UseFieldAlias = true;
             b.AddTable("T", "");
             // With UseFieldAlias, the alias Total gains double quotes while "\"Who\"" keeps its
             // own without a second pair; Id has no alias and gets no AS.
             b.AddField("Amount", 2, "Total"); b.AddField("Name", 0, "\"Who\""); b.AddField("Id", 0, "");
         },
         Lines({"SELECT", "  SUM(Amount) AS \"Total\",", "  Name AS \"Who\",", "  Id", "FROM", "  T",
                "GROUP BY", "  Name,", "  Id"})},
        {"a given plain-field alias needs UseFieldAlias",
         [](TSchSQLBuilder& b) {
             b.UseGenFieldAlias = true;
             b.AddTable("T", "");
             // With only UseGenFieldAlias set, the given alias Who of a plain field is dropped,
             // while the aggregate still carries Total.
             b.AddField("Name", 0, "Who"); b.AddField("Amount", 2, "Total");
         },
         Lines({"SELECT", "  Name,", "  SUM(Amount) AS \"Total\"", "FROM", "  T", "GROUP BY", "  Name"})},
        {"generated aliases in English",
         [](TSchSQLBuilder& b) {
             b.UseGenFieldAlias = true;
             b.AddTable("Orders", "");
             // A generated alias names the field after its last dot with only its first letter
             // upper-case: Orders.AMOUNT gives Amount and QTY gives Qty.
             b.AddField("Orders.AMOUNT", 5, ""); b.AddField("QTY", 1, "");
         },
         Lines({"SELECT", "  AVG(Orders.AMOUNT) AS \"Average of Amount\",", "  COUNT(QTY) AS \"Count of Qty\"",
                "FROM", "  Orders"})},
        {"generated aliases in Hungarian",
         [](TSchSQLBuilder& b) {
             b.UseGenFieldAlias = true;
             b.Language = sblaHungarian;
             b.AddTable("T", "");
             // In this language the aggregate word goes before the name for SUM and after it for
             // AVG and COUNT.
             b.AddField("ÁRÉ", 2, ""); b.AddField("Ar", 5, ""); b.AddField("Db", 1, "");
         },
         // Only ASCII letters are lowered.
         Lines({"SELECT", "  SUM(ÁRÉ) AS \"Összes ÁrÉ\",", "  AVG(Ar) AS \"Ar átlaga\",", "  COUNT(Db) AS \"Db (db)\"",
                "FROM", "  T"})},
        {"OR and AND on later conditions, the first stays bare",
         [](TSchSQLBuilder& b) {
             b.AddTable("T", ""); b.AddField("A", 0, "");
             b.AddCondition("A > 0", 1); b.AddCondition("A < 9", 1); b.AddCondition("B = 1", 0);
             // The first condition gets no connector; later ones with code 1 get OR and with code
             // 0 get AND, while code 7 here gets none.
             b.AddCondition("C = 2", 7);
         },
         Lines({"SELECT", "  A", "FROM", "  T", "WHERE", "  A > 0", "  OR A < 9", "  AND B = 1", "  C = 2"})},
        {"WHERE list and conditions together",
         [](TSchSQLBuilder& b) {
             b.AddTable("T", ""); b.AddField("A", 0, "");
             b.WhereList() << "X = 1" << "Y = 2";
             // The WHERE list items come first, joined by AND; the conditions then follow after
             // AND as one parenthesised group, with OR inside.
             b.AddCondition("A > 0", 0); b.AddCondition("A < 9", 1);
         },
         Lines({"SELECT", "  A", "FROM", "  T", "WHERE", "  X = 1", "  AND Y = 2", "  AND (", "  A > 0",
                "  OR A < 9", "  )"})},
        {"table aliases replace plain substrings, unbounded",
         [](TSchSQLBuilder& b) {
             b.UseTableAlias = true; b.Distinct = true;
             b.AddTable("a", "x");
             b.AddField("a.col", 0, ""); b.AddField("data.col", 0, "");
             // Alias x takes the place of "a." even at the end of "data.", which gives datx.col;
             // data is still added to FROM from the field's prefix, without an alias. A true order
             // entry writes DESC.
             b.AddOrderBy("a.col", true); b.AddOrderBy("B", false);
         },
         Lines({"SELECT DISTINCT", "  x.col,", "  datx.col", "FROM", "  a x,", "  data", "ORDER BY",
                "  x.col DESC,", "  B"})},
    };
    for (const BuilderCase& c : cases) {
        SCOPED_TRACE(c.name);
        TSchSQLBuilder builder;
        c.fill(builder);
        // Each case gets a new builder, so no setting or list carries over from the case before.
        EXPECT_TRUE(builder.Build());
        EXPECT_EQ(builder.SQLLines(), c.expected);
        // Build rewrites only its own output, so a second run gives the same lines.
        EXPECT_TRUE(builder.Build());
        EXPECT_EQ(builder.SQLLines(), c.expected);
    }
}

TEST(SchSQLBuilder, WorkedExampleByteForByte)
{
    TSchSQLBuilder builder;
    builder.AddField("CustomerID", 0, "");
    builder.AddField("Amount", 2, "");
    builder.AddTable("Orders", "");
    builder.AddCondition("Amount > 0", 0);
    builder.AddCondition("Amount IS NULL", 1);
    builder.AddOrderBy("CustomerID", false);
    ASSERT_TRUE(builder.Build());
    // The lines joined by CRLF, plus a closing CRLF, give the statement's full text, which is
    // compared byte for byte; Amount is summed so the plain CustomerID is grouped, and the false
    // order entry writes no direction.
    EXPECT_EQ((builder.SQLLines().join("\r\n") + "\r\n").toUtf8(),
              QByteArray("SELECT\r\n  CustomerID,\r\n  SUM(Amount)\r\nFROM\r\n  Orders\r\nWHERE\r\n  Amount > 0\r\n"
                         "  OR Amount IS NULL\r\nGROUP BY\r\n  CustomerID\r\nORDER BY\r\n  CustomerID\r\n"));
}

TEST(SchSQLBuilder, ReportsEveryOutcomeThroughTheStatusCallback)
{
    // One OnError call, as the callback saw it.
    struct Report { TSchSimpleSQLBuilderError code; QString message; };
    const struct {
        TSchSimpleSQLBuilderLanguage language;
        bool withField, withTable;
        TSchSimpleSQLBuilderError code;
        const char* message;
    } cases[] = {
        {sblaEnglish, true, true, sbecOK, "Done!"},
        {sblaEnglish, false, true, sbecNoFields, "FieldList is emty!"},
        {sblaEnglish, true, false, sbecNoTables, "TableList is emty!"},
        {sblaHungarian, true, true, sbecOK, "Kész!"},
        {sblaHungarian, false, false, sbecNoFields, "A mezőlista üres!"},
        {sblaHungarian, true, false, sbecNoTables, "A táblalista üres!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        TSchSQLBuilder builder;
        builder.Language = c.language;
        std::vector<Report> reports;
        // The callback receives the builder itself as sender.
        builder.OnError = [&](TSchSQLBuilder* sender, TSchSimpleSQLBuilderError code, const QString& message) {
            EXPECT_EQ(sender, &builder);
            reports.push_back({code, message});
        };
        if (c.withField)
            builder.AddField("A", 0, ""); // no dot: brings no table of its own
        if (c.withTable)
            builder.AddTable("T", "");
        // Build returns true only when the report is sbecOK, and each Build makes exactly one
        // report, success included; with neither list filled, the field list is the one reported.
        EXPECT_EQ(builder.Build(), c.code == sbecOK);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].code, c.code);
        EXPECT_EQ(reports[0].message, QString::fromUtf8(c.message));
        if (c.code != sbecOK) {
            // A failed Build leaves SQLLines empty.
            EXPECT_TRUE(builder.SQLLines().isEmpty());
        }
    }
}

TEST(SchSQLBuilder, RefusesBlankEntriesAndClearEmptiesEverything)
{
    TSchSQLBuilder builder;
    EXPECT_EQ(builder.AddField(" \t\r\n", 0, ""), -1);
    EXPECT_EQ(builder.AddTable("", ""), -1);
    EXPECT_EQ(builder.AddCondition("  ", 0), -1);
    // A control character alone counts as blank, like spaces, tabs and line ends; each refused
    // entry returns -1 and adds nothing.
    EXPECT_EQ(builder.AddOrderBy("\x01", false), -1);
    EXPECT_FALSE(builder.Build()); // an empty field list
    EXPECT_TRUE(builder.SQLLines().isEmpty());
    // An accepted entry returns its index in its list.
    EXPECT_EQ(builder.AddField(" A ", 0, ""), 0);
    EXPECT_EQ(builder.FieldList().at(0).Name, " A "); // kept untrimmed
    EXPECT_EQ(builder.AddField("Orders.B", 0, ""), 1);
    ASSERT_TRUE(builder.Build());
    EXPECT_EQ(builder.TableList().size(), 1); // Build brought Orders in, and it stays
    // Clear empties fields, tables, SQL lines and the GROUP BY list, including the table that
    // Build added.
    builder.Clear();
    EXPECT_TRUE(builder.FieldList().isEmpty());
    EXPECT_TRUE(builder.TableList().isEmpty());
    EXPECT_TRUE(builder.SQLLines().isEmpty());
    EXPECT_TRUE(builder.GroupByList().isEmpty());
    builder.SetAbout("x");
    EXPECT_FALSE(builder.About().isEmpty());
}
