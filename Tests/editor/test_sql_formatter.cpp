/*
 * Checks FormatSQL, which lays SQL text out with clause keywords on their own lines and the items
 * under them indented, and also checks the TVgSQLFormatter token list behind it. Each FormatCase
 * holds a case name, the SQL as UTF-8 and the expected output lines; Lines joins those lines with
 * CR LF, and the parameterised test compares the result byte for byte. The cases cover keyword
 * case, compound keywords, sub-queries, literals, quoted and bracketed names, comments and unusual
 * ends of text. A separate test lists texts for which FormatSQL throws EVgError, and the last test
 * checks the token kinds and texts after Parse.
 */
#include "Common/VgError.h"
#include "editor/VgSQLFmt.h"

#include <QStringList>
#include <gtest/gtest.h>

// Readable failure output for Qt strings.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The lines are joined without a trailing CR LF, unlike the builder tests, so {""} is the empty
// string and a final "" adds a closing line break.
QString Lines(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

// The name also becomes the instance's test name, so it may hold only letters, digits and
// underscores, as gtest requires of parameter names.
struct FormatCase {
    const char* name;
    const char* sql;
    QStringList expected;
};

// Lets gtest show the case name when it prints the parameter of a failing instance.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.name;
}

class FormatSQLLayout : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatSQLLayout, GivesTheExpectedLinesByteForByte)
{
    const FormatCase& c = GetParam();
    // The SQL is decoded from UTF-8, so the Japanese cases and the full-width space reach the
    // formatter as wide characters.
    EXPECT_EQ(FormatSQL(QString::fromUtf8(c.sql)), Lines(c.expected));
}

// Clause keywords and function names come out in upper case, and so does the AND that closes a
// BETWEEN or joins conditions, while between, all and as keep their case. LEFT before a
// parenthesis is taken as a clause, and UNION ALL does not merge. An item that a comma ends keeps
// ", " at the end of its line. Items are indented two spaces, and a sub-query's lines two more.
// Literals, quoted, bracketed and backticked names, and comments pass through unchanged, including
// unclosed ones.
const FormatCase LayoutCases[] = {
    {"NineLineSelectWithBetweenAndOrderBy",
     "select a, count(*) from t where x between 1 and 2 order by a",
     {"SELECT", "  a, ", "  COUNT(*)", "FROM", "  t", "WHERE", "  x between 1 AND 2", "ORDER BY",
      "  a"}},
    {"FiveLineInsertKeepsLiteralWhole",
     "insert into t values (1, 'a b')",
     {"INSERT INTO", "  t", "VALUES", "(1, ", "  'a b')"}},
    {"EmptyText", "", {""}},
    {"OneLineBreakAloneIsDropped", "\r\n", {""}},
    {"LeftIsAlwaysAClauseKeyword",
     "select left(name, 2) from t",
     {"SELECT", "LEFT", "(name, ", "  2)", "FROM", "  t"}},
    {"UnionAllNeverForms",
     "select a from t union all select b from u",
     {"SELECT", "  a", "FROM", "  t", "UNION", "  all", "SELECT", "  b", "FROM", "  u"}},
    {"AndOutsideBetweenStandsAlone",
     "select a from t where x = 1 and y between 2 and 3 and z = 4",
     {"SELECT", "  a", "FROM", "  t", "WHERE", "  x = 1", "AND", "  y between 2 AND 3", "AND",
      "  z = 4"}},
    {"SubQueryIndentsAndClosesOnItsOwnLine",
     "select * from (select a from t) x",
     {"SELECT", "  *", "FROM", "  (", "  SELECT", "    a", "  FROM", "    t", "  ) x"}},
    {"ThreeWordJoinMergesInTwoSteps",
     "select * from a left outer join b on a.id = b.id",
     {"SELECT", "  *", "FROM", "  a", "LEFT OUTER JOIN", "  b on a.id = b.id"}},
    {"AdjacentClausesThatFormNoCompoundStaySeparate",
     "select distinct a from t",
     {"SELECT", "DISTINCT", "  a", "FROM", "  t"}},
    {"CommasAfterANestedCallBreakTheLine",
     "select coalesce(nvl(a, b), c) from t",
     {"SELECT", "  COALESCE(NVL(a, b), ", "  c)", "FROM", "  t"}},
    {"WordAfterAFunctionNameInsideArgumentsKeepsItsSpace",
     "select cast(current_date as text), coalesce(user /* u */) from t",
     {"SELECT", "  CAST(CURRENT_DATE as text), ", "  COALESCE(USER /* u */)", "FROM", "  t"}},
    {"TwoLiteralsAcrossOneLineBreak", "'a'\r\n'b'", {"  'a' 'b'"}},
    {"TwoLiteralsAcrossAnEditorLineBreak", "'a'\n'b'", {"  'a' 'b'"}},
    {"LiteralThenOneLineBreakAtTheEnd", "select 'x'\r\n", {"SELECT", "  'x'"}},
    {"UnclosedQuoteRunsToTheEndUnchanged",
     "select 'abc,  def\tfrom (x)",
     {"SELECT", "  'abc,  def\tfrom (x)"}},
    {"UnclosedEscapeStringKeepsItsControlCharacters",
     "select E'a\x01\x1f\tb\\'",
     {"SELECT", "  E'a\x01\x1f\tb\\'"}},
    {"ClosingParenthesisWithoutOpeningOne", "select a) from t", {"SELECT", "  a)", "FROM", "  t"}},
    {"DoubledQuoteKeepsTheLiteralWhole",
     "select * from t where a = 'It''s' and b = ''''",
     {"SELECT", "  *", "FROM", "  t", "WHERE", "  a = 'It''s'", "AND", "  b = ''''"}},
    {"LiteralKeepsCommasParenthesesAndKeywords",
     "select 'a, (b) from' from t",
     {"SELECT", "  'a, (b) from'", "FROM", "  t"}},
    {"DoubleQuotedNamesKeepTheirQuotes",
     "select \"My Col\", \"a\"\"b\" from \"my schema\".\"order\" where \"x,y\" = 1",
     {"SELECT", "  \"My Col\", ", "  \"a\"\"b\"", "FROM", "  \"my schema\".\"order\"", "WHERE",
      "  \"x,y\" = 1"}},
    {"QuotedKeywordIsAName", "select \"from\" from t", {"SELECT", "  \"from\"", "FROM", "  t"}},
    {"NationalLiteralPrefixStaysAttached",
     "select * from t where name = N'山田 太郎'",
     {"SELECT", "  *", "FROM", "  t", "WHERE", "  name = N'山田 太郎'"}},
    {"JapaneseNames",
     "select 社員番号, 氏名 from 社員 where 部署 = '営業部' order by 氏名",
     {"SELECT", "  社員番号, ", "  氏名", "FROM", "  社員", "WHERE", "  部署 = '営業部'", "ORDER BY",
      "  氏名"}},
    {"FullWidthSpaceIsNoBlank", "select 氏名　様 from t", {"SELECT", "  氏名　様", "FROM", "  t"}},
    {"LineCommentEndsItsLine",
     "select a, -- the key\nb from t",
     {"SELECT", "  a, ", "  -- the key", "  b", "FROM", "  t"}},
    {"LineCommentAfterAWordStaysOnItsLine",
     "select a -- it's, (not) from here\r\nfrom t",
     {"SELECT", "  a -- it's, (not) from here", "FROM", "  t"}},
    {"LineCommentInsideArguments",
     "select count(a -- note\n) from t",
     {"SELECT", "  COUNT(a -- note", ")", "FROM", "  t"}},
    {"LineCommentAtTheEndGetsNoLineBreak", "select a -- end", {"SELECT", "  a -- end"}},
    {"LineCommentEndingTheTextKeepsItsLineBreak", "select a -- note\r\n", {"SELECT", "  a -- note", ""}},
    {"LineCommentGluedToAWord", "select a--x\nfrom t", {"SELECT", "  a --x", "FROM", "  t"}},
    {"BlockCommentKeptAsWritten",
     "select /* all, of (them)\n   'x */ * from t",
     {"SELECT", "  /* all, of (them)\n   'x */ *", "FROM", "  t"}},
    {"CommentBeforeASubQuery",
     "select * from ( -- inner\nselect a from t) x",
     {"SELECT", "  *", "FROM", "  (-- inner", "  SELECT", "    a", "  FROM", "    t", "  ) x"}},
    {"UnclosedBlockCommentRunsToTheEnd", "select a /* b from t", {"SELECT", "  a /* b from t"}},
    {"CommentsBesideLiteralsNeedNoWords", "'a' /* x */ 'b'", {"  'a' /* x */ 'b'"}},
    {"BracketedNamesAreOneTokenAndUnchanged",
     "select [Unit  Price], [a,b], [x]]y] from [my (table)]",
     {"SELECT", "  [Unit  Price], ", "  [a,b], ", "  [x]]y]", "FROM", "  [my (table)]"}},
    {"BacktickNamesAreOneTokenAndUnchanged",
     "select `my  col`, `a,b` from `t`",
     {"SELECT", "  `my  col`, ", "  `a,b`", "FROM", "  `t`"}},
    {"EscapeStringKeepsItsBackslashEscapes",
     "select E'it\\'s, (x)  y' from t",
     {"SELECT", "  E'it\\'s, (x)  y'", "FROM", "  t"}},
    {"BackslashEndsNoOrdinaryLiteral",
     "select 'C:\\', a from t",
     {"SELECT", "  'C:\\', ", "  a", "FROM", "  t"}},
    {"BlanksAfterTheLastLiteral", "select 'a'  ", {"SELECT", "  'a'"}},
    {"EmptyLinesAfterTheLastLiteral", "select 'a' \r\n\r\n", {"SELECT", "  'a'"}},
};

// The fourth argument names each instance after its case, so a failure reads
// Cases/FormatSQLLayout.GivesTheExpectedLinesByteForByte/EmptyText instead of an index.
INSTANTIATE_TEST_SUITE_P(Cases, FormatSQLLayout, testing::ValuesIn(LayoutCases),
                         [](const testing::TestParamInfo<FormatCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(FormatSQL, TextsWithABlankStretchBesideALiteralFail)
{
    // Each text has a stretch of blanks next to a literal or consists of blanks alone. A single CR
    // LF between two literals is accepted, as TwoLiteralsAcrossOneLineBreak shows, but the same
    // break with a space before it is not.
    const char* failing[] = {
        "   ",            // nothing but blanks
        "  'a'",          // blanks, then a literal
        "'a' 'b'",        // two literals with only a space between them
        "'a'\t'b'",       // ... or a tab
        "'a' \r\n'b'",    // more than exactly one line break
    };
    for (const char* sql : failing) {
        // ADD_FAILURE runs only if no exception was thrown; an exception of any type other than
        // EVgError escapes the catch and gtest reports the test as failed.
        try {
            FormatSQL(QString::fromUtf8(sql));
            ADD_FAILURE() << "no failure for [" << sql << "]";
        } catch (const EVgError& error) {
            // The message is compared exactly, so any change to its wording breaks this test.
            EXPECT_EQ(error.message(), QStringLiteral("SQLの解析に失敗しました")) << sql;
        }
    }
}

TEST(SQLTokenizer, ClassifiesAndMergesTokens)
{
    TVgSQLFormatter formatter;
    // Parse returns whether the text could be tokenised, and Tokens() then gives the result.
    ASSERT_TRUE(formatter.Parse(u"select Sum(x), 'a' from t inner join u -- c"));
    const auto& tokens = formatter.Tokens();
    std::vector<std::pair<TVgSQLTokenKind, QString>> seen;
    for (const TVgSQLToken& token : tokens)
        seen.emplace_back(token.Kind, token.Text);
    // Keywords and function names come back in upper case, while words, the literal and the
    // comment keep their text. When INNER and JOIN merge, the first token stays in the list as
    // skMerged with empty text, and the second holds the joined keyword.
    const std::vector<std::pair<TVgSQLTokenKind, QString>> expected = {
        {skClause, "SELECT"}, {skFunction, "SUM"},   {skOpenParen, "("}, {skWord, "x"},
        {skCloseParen, ")"},  {skComma, ","},        {skWord, "'a'"},    {skClause, "FROM"},
        {skWord, "t"},        {skMerged, ""},        {skClause, "INNER JOIN"},
        {skWord, "u"},        {skComment, "-- c"},
    };
    EXPECT_EQ(seen, expected);
    // Two spaces per level, which matches the indentation in the layout cases.
    EXPECT_EQ(formatter.IndentWidth(), 2);
}

} // namespace
