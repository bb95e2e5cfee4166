// The designer's SQL: designs written in the designer's layout, the subset read back into a
// design that writes the same text, and text beyond the subset refused with the token error.
#include "Common/VgError.h"
#include "explorers/QueryDesignerLanguage.h"
#include "explorers/QueryDesignerSql.h"

#include <QStringList>
#include <gtest/gtest.h>

// Google Test prints a value from a failed assertion through a PrintTo it can find for the type,
// so QString mismatches show up as quoted UTF-8 text.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Joins the lines with CRLF and adds no break after the last one, which is the form the writer's
// output is compared in.
QString Lines(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

// One writer serves both writing and reading, so the round trips below quote and resolve names the
// same way.
const TQdNameWriter PostgresNames{QStringLiteral("PostgreSQL")};

// Field lists the reader and the designs get for each object: the two Japanese-named objects have
// their own, and every other name, including t, gets id, name, order and dept_id.
QStringList FieldsOf(const TQdObjectName& object)
{
    if (object.Name == u"社員 一覧")
        return {"社員番号", "氏名", "部署ID"};
    if (object.Name == u"部署")
        return {"id", "名前"};
    return {"id", "name", "order", "dept_id"};
}

TQdQuery Read(const QString& sql)
{
    // Every read uses the same field lookup and name writer.
    return ReadDesignedSQL(sql, FieldsOf, PostgresNames);
}

class QueryDesignerSql : public testing::Test {
protected:
    // Runs once before any test of the suite, so the designer language is registered before the
    // writer or reader is used.
    static void SetUpTestSuite() { RegisterQueryDesignerLanguage(); }
};

// The expected text shows how the layout is built. The hidden id row adds its criterion to WHERE
// but not to the select list. Criteria on one grid row are joined by AND, and the OrCriteria form
// a second alternative joined by OR. A criterion that is a bare value gets "= " in front. The
// field id stays unquoted while the other names are quoted.
TEST_F(QueryDesignerSql, WritesDesignsInTheLayout)
{
    TQdQuery query;
    // AddSource hands back the new source; its Id is what Link takes.
    const int staff = query.AddSource({"", "社員 一覧"}, FieldsOf({"", "社員 一覧"})).Id;
    const int dept = query.AddSource({"public", "部署"}, FieldsOf({"", "部署"})).Id;
    TQdLink& link = query.Link(staff, "部署ID", dept, "id");
    // AllFromLeft turns the join into LEFT OUTER JOIN.
    link.AllFromLeft = true;
    TQdColumn name;
    name.Expression = PostgresNames.Field(query.Sources[0], "氏名");
    name.SortType = TQdSortType::Descending;
    TQdColumn deptName;
    deptName.Expression = PostgresNames.Field(query.Sources[1], "名前");
    deptName.Alias = "部署名";
    deptName.Criteria = "'営業部'";
    deptName.OrCriteria = {"LIKE '開発%'"};
    TQdColumn id;
    // A row kept out of the output can still filter.
    id.Output = false;
    id.Expression = PostgresNames.Field(query.Sources[0], "社員番号");
    id.Criteria = "> 10";
    query.Columns = {name, deptName, id};
    // Distinct writes SELECT DISTINCT.
    query.Distinct = true;

    EXPECT_EQ(WriteDesignedSQL(query, PostgresNames),
              Lines({"SELECT DISTINCT",
                     "  \"社員 一覧\".\"氏名\",",
                     "  \"public\".\"部署\".\"名前\" AS \"部署名\"",
                     "FROM",
                     "  \"社員 一覧\"",
                     "  LEFT OUTER JOIN \"public\".\"部署\" ON \"社員 一覧\".\"部署ID\" = \"public\".\"部署\".id",
                     "WHERE",
                     "  (\"public\".\"部署\".\"名前\" = '営業部' AND \"社員 一覧\".\"社員番号\" > 10) OR",
                     "  \"public\".\"部署\".\"名前\" LIKE '開発%'",
                     "ORDER BY",
                     "  \"社員 一覧\".\"氏名\" DESC"}));
}

TEST_F(QueryDesignerSql, GroupsAndPutsAggregateCriteriaInHaving)
{
    TQdQuery query;
    query.AddSource({"", "t"}, {"a", "b"});
    query.AddSource({"", "t"}, {"a", "b"});   // a second copy gets an alias
    ASSERT_EQ(query.Sources[1].Alias, "t_1");
    // Ids count from 1: the two copies are 1 and 2. A link with neither all-flag set is written as
    // INNER JOIN.
    query.Link(1, "a", 2, "b");
    TQdColumn a;
    a.Expression = "t.a";
    // Only the row marked GroupBy appears under GROUP BY.
    a.GroupBy = true;
    a.SortType = TQdSortType::Ascending;
    // SortOrder, not position in the grid, decides the ORDER BY sequence: count, with 1, comes
    // before a, with 2.
    a.SortOrder = 2;
    TQdColumn count;
    count.Expression = "COUNT(t_1.b)";
    count.Alias = "n";
    // A criterion on the aggregate goes to HAVING, while the plain t.b criterion goes to WHERE.
    count.Criteria = "> 1";
    count.SortType = TQdSortType::Descending;
    count.SortOrder = 1;
    TQdColumn filter;
    filter.Output = false;
    filter.Expression = "t.b";
    filter.Criteria = "IS NOT NULL";
    query.Columns = {a, count, filter};
    EXPECT_EQ(WriteDesignedSQL(query, PostgresNames),
              Lines({"SELECT", "  t.a,", "  COUNT(t_1.b) AS n", "FROM", "  t",
                     "  INNER JOIN t AS t_1 ON t.a = t_1.b", "WHERE", "  t.b IS NOT NULL", "GROUP BY",
                     "  t.a", "HAVING", "  COUNT(t_1.b) > 1", "ORDER BY", "  COUNT(t_1.b) DESC,", "  t.a"}));
}

TEST_F(QueryDesignerSql, SourcesWithoutLinksAreListedAndLaterOnesCrossJoined)
{
    // With no links, the sources are listed after FROM, separated by commas.
    TQdQuery plain;
    plain.AddSource({"", "a"}, {"x"});
    plain.AddSource({"", "b"}, {"x"});
    EXPECT_EQ(WriteDesignedSQL(plain, PostgresNames), Lines({"SELECT", "  *", "FROM", "  a,", "  b"}));

    TQdQuery mixed;
    mixed.AddSource({"", "a"}, {"x"});
    mixed.AddSource({"", "b"}, {"x"});
    mixed.AddSource({"", "c"}, {"x", "y"});
    // The link from c to b is added first, yet the output starts from a. Joins are written from
    // the first source outward: a to c through the second link, then c to b. Each condition puts
    // the link's left field first.
    mixed.Link(3, "x", 2, "x");
    // AllFromRight gives RIGHT OUTER JOIN.
    mixed.Link(1, "x", 3, "y").AllFromRight = true;
    EXPECT_EQ(WriteDesignedSQL(mixed, PostgresNames),
              Lines({"SELECT", "  *", "FROM", "  a", "  RIGHT OUTER JOIN c ON a.x = c.y", "  INNER JOIN b ON c.x = b.x"}));
}

// Names that are reserved words, not plain or not in the server's case are quoted, a quote
// inside doubled; what is written reads back to the same text.
TEST_F(QueryDesignerSql, QuotesNamesThatNeedIt)
{
    // Each case gives the source's object, one field, and the text Field must write for it.
    const struct {
        TQdObjectName object;
        const char* field;
        const char* written;
    } cases[] = {
        {{"", "t"}, "order", "t.\"order\""},
        {{"", "user"}, "select", "\"user\".\"select\""},
        {{"", "Mixed"}, "x", "\"Mixed\".x"},
        {{"", "a\"b"}, "x", "\"a\"\"b\".x"},
        {{"", "社員"}, "名前", "\"社員\".\"名前\""},
        {{"s p", "t"}, "x y", "\"s p\".t.\"x y\""},
    };
    for (const auto& c : cases) {
        TQdQuery query;
        query.AddSource(c.object, {QString::fromUtf8(c.field)});
        // First the name writer is checked alone; then the text written for a one-column design is
        // read and written again and must not change.
        EXPECT_EQ(PostgresNames.Field(query.Sources[0], QString::fromUtf8(c.field)), QString::fromUtf8(c.written));
        TQdColumn column;
        column.Expression = PostgresNames.Field(query.Sources[0], QString::fromUtf8(c.field));
        query.Columns = {column};
        const QString sql = WriteDesignedSQL(query, PostgresNames);
        EXPECT_EQ(WriteDesignedSQL(Read(sql), PostgresNames), sql);
    }
}

// Text of the subset reads into a design that writes the same text again.
TEST_F(QueryDesignerSql, ReadsTheSubsetBackIntoTheSameText)
{
    // The second text has a join condition that continues on a line indented four spaces, plus a
    // BETWEEN criterion. The third has a FULL OUTER JOIN on two alternatives and an unlinked
    // source written as CROSS JOIN. The fourth is the plain comma list.
    const QString texts[] = {
        Lines({"SELECT DISTINCT", "  \"社員 一覧\".\"氏名\",", "  \"public\".\"部署\".\"名前\" AS \"部署名\"", "FROM",
               "  \"社員 一覧\"", "  LEFT OUTER JOIN \"public\".\"部署\" ON \"社員 一覧\".\"部署ID\" = \"public\".\"部署\".id",
               "WHERE", "  (\"public\".\"部署\".\"名前\" = '営業部' AND \"社員 一覧\".\"社員番号\" > 10) OR",
               "  \"public\".\"部署\".\"名前\" LIKE '開発%'", "ORDER BY", "  \"社員 一覧\".\"氏名\" DESC"}),
        Lines({"SELECT", "  t.a,", "  COUNT(t_1.b) AS n", "FROM", "  t", "  INNER JOIN t AS t_1 ON t.a = t_1.b AND",
               "    t.id = t_1.id", "WHERE", "  t.b BETWEEN 1 AND 2", "GROUP BY", "  t.a", "HAVING",
               "  COUNT(t_1.b) > 1", "ORDER BY", "  t.a"}),
        Lines({"SELECT", "  *", "FROM", "  a", "  FULL OUTER JOIN b ON a.x = b.x OR a.y = b.y", "  CROSS JOIN c"}),
        Lines({"SELECT", "  *", "FROM", "  a,", "  b"}),
    };
    for (const QString& text : texts) {
        const TQdQuery query = Read(text);
        EXPECT_EQ(WriteDesignedSQL(query, PostgresNames), text);
    }
}

TEST_F(QueryDesignerSql, ReadsLinksAndGridRowsFromCasualText)
{
    // Lowercase keywords, an alias without AS, a bare join, a trailing semicolon and ORDER BY a
    // position are all accepted.
    const TQdQuery query = Read("select t.name n, u.id from t join t u on u.id = t.dept_id "
                                "where t.id > 5 and t.id < 9 order by 1;");
    ASSERT_EQ(query.Sources.size(), 2u);
    EXPECT_EQ(query.Sources[1].Alias, "u");
    // The alias u still gets the fields of its object t.
    EXPECT_EQ(query.Sources[1].Fields, FieldsOf({"", "t"}));
    ASSERT_EQ(query.Links.size(), 1u);
    // The link's left side is the one written first in the ON equality, u.id, so Left is source u
    // and the fields are id and dept_id.
    EXPECT_EQ(query.Links[0].Left, query.Sources[1].Id);
    EXPECT_EQ(query.Links[0].LeftField, "id");
    EXPECT_EQ(query.Links[0].RightField, "dept_id");
    // Five rows: the two output columns, one row for each t.id condition, and a fifth row, not
    // output, that carries the ascending sort.
    ASSERT_EQ(query.Columns.size(), 5u);
    EXPECT_EQ(query.Columns[0].Alias, "n");
    EXPECT_EQ(query.Columns[2].Criteria, "> 5");
    EXPECT_EQ(query.Columns[3].Criteria, "< 9");   // a second condition on t.id: a row of its own
    EXPECT_EQ(query.Columns[4].SortType, TQdSortType::Ascending);
    EXPECT_FALSE(query.Columns[4].Output);
    // Empty text reads into an empty design.
    EXPECT_TRUE(Read("").IsEmpty());
}

} // namespace
