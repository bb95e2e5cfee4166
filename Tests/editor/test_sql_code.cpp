/*
 * Checks that CreateCodeBuilder turns SQL text into source-code lines that assemble the same text
 * in one of nine output styles, numbered 0 to 8, and that TSQLExtractor reads such code back into
 * the SQL lines. Build makes a builder for one style and feeds it the SQL, and CrLfLines gives the
 * expected text. The tests pin the first, middle and last line of each style, how each style
 * escapes quotes, backslashes and dollar signs, and the extractor's fragment rules. A
 * parameterised round trip then builds and extracts every style over a set of awkward SQL texts.
 */
#include "editor/SQLCode.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

// Readable failure output for Qt strings.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Every line, the last one included, gets a trailing CR LF, so an empty list gives an empty
// string.
QString CrLfLines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// A fresh builder is made each time and dereferenced without a check, so only styles 0 to 8 may be
// passed, since those return a builder.
QString Build(std::uint8_t style, const QString& sql)
{
    const auto builder = CreateCodeBuilder(style);
    return builder->Build(sql);
}

TEST(CodeBuilder, ConcatenationFormatsOfTheFirstMiddleAndLastLine)
{
    // Style 0 ends every line but the last with a vbCrLf term; the first line assigns and each
    // later line appends.
    EXPECT_EQ(Build(0, "SELECT *\r\nFROM t"),
              CrLfLines({"sql = \"SELECT *\" & vbCrLf", "sql = sql & \"FROM t\""}));
    // A trailing line break adds no empty last line: "SELECT *\nFROM t\n" gives two statements,
    // and only the first has the escaped \r\n.
    EXPECT_EQ(Build(4, "SELECT *\nFROM t\n"),
              CrLfLines({"strcpy(sql,\"SELECT *\\r\\n\");", "strcat(sql, \"FROM t\");"}));
    // A single line is both first and last, yet style 1 still ends it with an escaped CR LF.
    EXPECT_EQ(Build(1, "SELECT 1"), CrLfLines({"sql = \"SELECT 1\\r\\n\";"}));
    // Two CRs in a row are two line breaks, so the empty middle line still gets its own statement.
    EXPECT_EQ(Build(3, "a\r\rc"),
              CrLfLines({"sql := 'a' + #13#10;", "sql := sql + '' + #13#10;", "sql := sql + 'c';"}));
    EXPECT_EQ(Build(5, "a\nb\nc"),
              CrLfLines({"$sql = \"a\\r\\n\";", "$sql .= \"b\\r\\n\";", "$sql .= \"c\";"}));
    EXPECT_EQ(Build(2, "a\nb"), CrLfLines({"sql = \"a\\r\\n\";", "sql = sql + \"b\";"}));
    // Empty SQL gives no code at all in style 0.
    EXPECT_EQ(Build(0, ""), "");
}

TEST(CodeBuilder, BuilderObjectStylesStartWithTheirDeclaration)
{
    // Styles 6 and 7 open with the builder object's declaration and a blank line, then make one
    // AppendLine call per SQL line.
    EXPECT_EQ(Build(6, "SELECT *\r\nFROM t"),
              CrLfLines({"Dim sqlbldr As New System.Text.StringBuilder()", "",
                         "sqlbldr.AppendLine(\"SELECT *\")", "sqlbldr.AppendLine(\"FROM t\")"}));
    EXPECT_EQ(Build(7, "SELECT 1"),
              CrLfLines({"System.Text.StringBuilder sqlbldr = new System.Text.StringBuilder();",
                         "", "sqlbldr.AppendLine(\"SELECT 1\");"}));
    // Unlike style 0, style 8 writes its declaration and blank line even for empty SQL, and it
    // ends each appended text with an escaped LF instead of calling a line-appending method.
    EXPECT_EQ(Build(8, ""), CrLfLines({"StringBuffer sqlbuff = new StringBuffer();", ""}));
    EXPECT_EQ(Build(8, "SELECT 1"),
              CrLfLines({"StringBuffer sqlbuff = new StringBuffer();", "",
                         "sqlbuff.Append(\"SELECT 1\\n\");"}));
    // Only styles 0 to 8 exist; a higher number gives no builder.
    EXPECT_EQ(CreateCodeBuilder(9), nullptr);
}

TEST(CodeBuilder, EachLanguageEscapesWhatItsLiteralNeeds)
{
    // One SQL line holding double quotes, single quotes, a backslash and a dollar sign, so each
    // style shows which of them its literal escapes.
    const QString sql = QStringLiteral("x = \"a\" and y = 'b\\c' and z = '$v'");
    // Style 0 doubles the double quotes and leaves the backslash and the dollar sign as they are.
    EXPECT_EQ(Build(0, sql), CrLfLines({"sql = \"x = \"\"a\"\" and y = 'b\\c' and z = '$v'\" & vbCrLf"}));
    // Style 3 quotes with single quotes, so it doubles those and leaves the double quotes alone.
    EXPECT_EQ(Build(3, sql), CrLfLines({"sql := 'x = \"a\" and y = ''b\\c'' and z = ''$v''' + #13#10;"}));
    // Style 1 puts a backslash before the double quotes and doubles the backslash.
    EXPECT_EQ(Build(1, sql),
              CrLfLines({"sql = \"x = \\\"a\\\" and y = 'b\\\\c' and z = '$v'\\r\\n\";"}));
    // Style 5 does the same as style 1 and also puts a backslash before the dollar sign.
    EXPECT_EQ(Build(5, sql),
              CrLfLines({"$sql = \"x = \\\"a\\\" and y = 'b\\\\c' and z = '\\$v'\\r\\n\";"}));
}

TEST(SQLExtractor, ReadsTheQuotedFragmentsOfEachLine)
{
    TSQLExtractor extractor;
    EXPECT_EQ(extractor.Extract(Build(0, "SELECT *\r\nFROM t"), u'"'),
              CrLfLines({"SELECT *", "FROM t"}));
    EXPECT_EQ(extractor.Extract(Build(3, "SELECT *\r\nFROM t"), u'\''),
              CrLfLines({"SELECT *", "FROM t"}));
    // A line without the quote character yields nothing, not even a line break.
    EXPECT_EQ(extractor.Extract("no quotes here", u'"'), "");
    // A quote left open on its line starts no fragment; the quote character is taken as written,
    // also one that means something in a regular expression.
    EXPECT_EQ(extractor.Extract("x = \"open\ny = \"closed\"", u'"'), CrLfLines({"closed"}));
    EXPECT_EQ(extractor.Extract("a(select 1(, b(x.y(", u'('), CrLfLines({"select 1", "x.y"}));
    // A doubled quote character inside a fragment stands for one: ".a..b." gives a.b.
    EXPECT_EQ(extractor.Extract("s = .a..b.;", u'.'), CrLfLines({"a.b"}));
    // Only the builders' escapes are undone in code with backslash escapes.
    EXPECT_EQ(extractor.Extract("s = \"a\\tb\\\\n\\r\\n\";", u'"'), CrLfLines({"a\\tb\\n"}));
    // Visual Basic knows no backslash escapes.
    EXPECT_EQ(extractor.Extract("sql = \"C:\\new\\\" & vbCrLf", u'"'), CrLfLines({"C:\\new\\"}));
}

class CodeRoundTrip : public testing::TestWithParam<int> {};

TEST_P(CodeRoundTrip, ExtractingTheBuiltCodeGivesBackTheSqlLines)
{
    const std::uint8_t style = static_cast<std::uint8_t>(GetParam());
    // Style 3 writes single-quoted literals, so the extractor is given that quote; every other
    // style uses double quotes.
    const QChar quote = style == 3 ? u'\'' : u'"';
    // The texts cover doubled quotes, backslashes before quotes and letters, dollar signs and
    // braces, wide characters, an empty line, tabs, trailing blanks and a lone double quote.
    const QStringList texts = {
        "SELECT * FROM t",
        "SELECT a,\r\n       b\r\nFROM t\r\nWHERE c = 1",
        "SELECT \"Col\"\"1\" FROM \"My Table\" WHERE name = 'It''s'",
        "SELECT '\"' AS dq, '''' AS sq, '\\' AS bs FROM t",
        "WHERE path LIKE 'C:\\\\new\\\\%' ESCAPE '\\'\nAND x = '\\r\\n' AND y = '\\\"'",
        "SELECT '$name', '${x}', '{$y}' AS \"$z\"",
        "SELECT 社員名, '山田 太郎' AS 氏名\r\nFROM 社員\r\nWHERE 部署 = N'営業部'",
        "SELECT 1\n\nFROM t\n",
        "\tSELECT\t1 ;  ",
        "SELECT '\\'\nFROM t;",
        "\"",
    };
    TSQLExtractor extractor;
    for (const QString& sql : texts) {
        // The expected lines split at any of the three line-break forms; a trailing break leaves a
        // final empty piece that the builders do not write, so it is removed.
        QStringList lines = sql.split(QRegularExpression("\r\n|\r|\n"));
        if (lines.back().isEmpty())
            lines.removeLast();
        const QString code = CreateCodeBuilder(style)->Build(sql);
        EXPECT_EQ(extractor.Extract(code, quote), CrLfLines(lines)) << code.toStdString();
    }
}

// Range(0, 9) excludes its end, so the styles run from 0 through 8.
INSTANTIATE_TEST_SUITE_P(AllStyles, CodeRoundTrip, testing::Range(0, 9));

} // namespace
