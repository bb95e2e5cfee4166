/*
 * Tests TSQLParser, which tokenizes SQL text and cuts it into statements. It covers the script
 * setup made by ConfigureScriptSplitter, the constructor defaults, word delimiters such as GO,
 * quotes, comments and dollar quotes. It also covers token kinds and counts, the statement event,
 * and the checks on character classes. A caller sets the text with SetSQL, calls Restart, then
 * steps with NextToken until Eof or calls ReadToEnd; statements collect along the way. Two
 * randomized tests compare readings that must agree: ASCII-only against wider special characters,
 * and ReadToEnd against token-by-token reading under several configurations.
 */
#include "core/SQLParser.h"

#include "Common/VgError.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <utility>
#include <ostream>
#include <random>
#include <vector>

// Readable failure output for texts and token lists.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Restart puts the first token in place, and reading to Eof fills the statement list. Each entry's
// SQL comes back trimmed of outer blanks and without its delimiter.
QStringList SplitWith(TSQLParser& parser, const QString& sql)
{
    parser.SetSQL(sql);
    parser.Restart();
    while (!parser.Eof())
        parser.NextToken();
    QStringList statements;
    for (int i = 0; i < parser.GetStatementCount(); ++i)
        statements << parser.GetStatement(i).SQL();
    return statements;
}

QStringList SplitScript(const QString& sql)
{
    TSQLParser parser;
    ConfigureScriptSplitter(parser);
    return SplitWith(parser, sql);
}

using TokenList = std::vector<std::pair<QString, TSQLParserTokenKind>>;

// The first token is already current after Restart, so it is taken before the loop. The loop stops
// once the last token is current, so each token appears once.
TokenList Tokens(TSQLParser& parser, const QString& sql)
{
    TokenList tokens;
    parser.SetSQL(sql);
    parser.Restart();
    tokens.emplace_back(parser.Token(), parser.TokenKind());
    while (!parser.Eof()) {
        parser.NextToken();
        tokens.emplace_back(parser.Token(), parser.TokenKind());
    }
    return tokens;
}

struct SplitCase {
    const char* name;
    QString sql;
    QStringList expected;
};

// The case name and input are printed on failure so the failing row can be found among many.
void ExpectSplits(const std::vector<SplitCase>& cases, QStringList (*split)(const QString&))
{
    for (const SplitCase& c : cases)
        EXPECT_EQ(split(c.sql), c.expected) << c.name << ": " << c.sql.toStdString();
}

} // namespace

TEST(SQLParser, ScriptSplitsAtSemicolonsOutsideStrings)
{
    // A word followed directly by a quote, as in N'a;b', forms one string with it, so the
    // semicolon inside does not split.
    ExpectSplits(
        {
            {"two statements", "SELECT 1;\nSELECT 2", {"SELECT 1", "SELECT 2"}},
            {"trailing delimiter", "SELECT 1;", {"SELECT 1"}},
            {"no delimiter, trimmed", " \t SELECT 1 \r\n", {"SELECT 1"}},
            {"only delimiters", ";;;", {}},
            {"only blanks", " \r\n\t \n", {}},
            {"empty text", "", {}},
            {"single quotes", "SELECT 'a;b' FROM t", {"SELECT 'a;b' FROM t"}},
            {"double quotes", "SELECT \"a;b\" FROM t", {"SELECT \"a;b\" FROM t"}},
            {"doubled quote keeps the string open", "SELECT 'it''s; ok' FROM t; SELECT 2",
             {"SELECT 'it''s; ok' FROM t", "SELECT 2"}},
            {"doubled quote right before the closing one", "SELECT 'a''';SELECT 2",
             {"SELECT 'a'''", "SELECT 2"}},
            {"double quotes inside single quotes", "SELECT 'x \"y;z\" ;w' FROM t",
             {"SELECT 'x \"y;z\" ;w' FROM t"}},
            {"empty string opens nothing", "SELECT '', 'x;y' FROM t", {"SELECT '', 'x;y' FROM t"}},
            {"word runs into a string", "SELECT N'a;b';SELECT 2", {"SELECT N'a;b'", "SELECT 2"}},
            {"special characters split nothing", "UPDATE t SET a=:p.x(1);", {"UPDATE t SET a=:p.x(1)"}},
        },
        SplitScript);
}

TEST(SQLParser, ScriptIgnoresDelimitersInComments)
{
    ExpectSplits(
        {
            {"dash comment", "SELECT 1 -- a;b\nFROM t", {"SELECT 1 -- a;b\nFROM t"}},
            {"slash comment", "SELECT 1 // a;b\nFROM t", {"SELECT 1 // a;b\nFROM t"}},
            {"comment text only a semicolon", "SELECT 1 --;\n, 2", {"SELECT 1 --;\n, 2"}},
            {"line comment ends at the break", "SELECT 1 -- x\n; SELECT 2",
             {"SELECT 1 -- x", "SELECT 2"}},
            {"block comment", "SELECT /* ; */ 1; SELECT 2", {"SELECT /* ; */ 1", "SELECT 2"}},
            {"block comment of a semicolon", "SELECT 1 /*;*/", {"SELECT 1 /*;*/"}},
            {"block comment across lines", "SELECT /* a;\n b; */ 1", {"SELECT /* a;\n b; */ 1"}},
            {"stars before the closer", "SELECT /***;**/ 1;2", {"SELECT /***;**/ 1", "2"}},
            {"comments do not nest", "SELECT /* /* */ 1; 2", {"SELECT /* /* */ 1", "2"}},
            {"unterminated block comment belongs to the last statement",
             "SELECT 1; SELECT 2 /* ; open", {"SELECT 1", "SELECT 2 /* ; open"}},
            {"dashes right after a word", "SELECT x--;\nFROM t", {"SELECT x--;\nFROM t"}},
            {"quotes inside a comment are ordinary", "SELECT 1 -- it's\n; SELECT 'a'",
             {"SELECT 1 -- it's", "SELECT 'a'"}},
            {"single slash and dash are ordinary", "SELECT 4/2-1; SELECT 2",
             {"SELECT 4/2-1", "SELECT 2"}},
            {"leading comment stays with its statement", "-- head\nSELECT 1",
             {"-- head\nSELECT 1"}},
        },
        SplitScript);
}

// A literal may hold line breaks (servers accept it), so a semicolon on a later line of the
// literal must not cut it; an unterminated literal takes the rest of the text.
TEST(SQLParser, StringRunsAcrossLineBreaks)
{
    ExpectSplits(
        {
            {"LF inside a string", "INSERT INTO t VALUES ('a\n;b');SELECT 2",
             {"INSERT INTO t VALUES ('a\n;b')", "SELECT 2"}},
            {"CR LF inside a string", "SELECT \"x\r\n;y\" FROM t", {"SELECT \"x\r\n;y\" FROM t"}},
            {"unterminated string runs to the end", "SELECT 'abc;\nSELECT 2; SELECT 3",
             {"SELECT 'abc;\nSELECT 2; SELECT 3"}},
        },
        SplitScript);
}

// The last statement is the one opened as the result: a trailing comment must not take its
// place.
TEST(SQLParser, StatementOfOnlyCommentsIsDropped)
{
    // A statement made only of comments, or only of blanks, is dropped, while an empty string
    // literal '' counts as content and is kept.
    ExpectSplits(
        {
            {"trailing line comment", "SELECT * FROM t; -- end", {"SELECT * FROM t"}},
            {"trailing block comment", "SELECT 1;\n/* a\n b */\n", {"SELECT 1"}},
            {"comments between statements", "SELECT 1; -- x\n; /* y */ ; SELECT 2",
             {"SELECT 1", "SELECT 2"}},
            {"only comments", "-- a\n/* b */", {}},
            {"empty-string literal is content", "SELECT 1; ''", {"SELECT 1", "''"}},
        },
        SplitScript);
}

TEST(SQLParser, DollarQuotedStringsAreStrings)
{
    // A dollar quote opens at $tag$, where the tag is empty or does not start with a digit, and
    // closes only at the same tag. A $ inside a word, a $1 parameter and a lone $ stay ordinary.
    ExpectSplits(
        {
            {"function body", "CREATE FUNCTION f() RETURNS int AS $$ BEGIN RETURN 1; END $$ LANGUAGE plpgsql;\nSELECT f()",
             {"CREATE FUNCTION f() RETURNS int AS $$ BEGIN RETURN 1; END $$ LANGUAGE plpgsql", "SELECT f()"}},
            {"tagged body holding other quotes",
             "DO $body$ BEGIN RAISE NOTICE $$a;$$; PERFORM 'x;'; END $body$; SELECT 2",
             {"DO $body$ BEGIN RAISE NOTICE $$a;$$; PERFORM 'x;'; END $body$", "SELECT 2"}},
            {"another tag does not close", "SELECT $a$ ; $b$ ; $a$; SELECT 2",
             {"SELECT $a$ ; $b$ ; $a$", "SELECT 2"}},
            {"Japanese tag", "SELECT $本文$;$本文$;SELECT 2", {"SELECT $本文$;$本文$", "SELECT 2"}},
            {"empty dollar string", "SELECT $$$$;SELECT 2", {"SELECT $$$$", "SELECT 2"}},
            {"after a special character", "SELECT f($$;$$);SELECT 2", {"SELECT f($$;$$)", "SELECT 2"}},
            {"parameters stay ordinary", "PREPARE p AS SELECT $1, $2;EXECUTE p(1, 2)",
             {"PREPARE p AS SELECT $1, $2", "EXECUTE p(1, 2)"}},
            {"tag starting with a digit is none", "SELECT $1$;SELECT 2", {"SELECT $1$", "SELECT 2"}},
            {"dollar inside a name", "SELECT a$$b;SELECT x$ ;SELECT 表$$", {"SELECT a$$b", "SELECT x$", "SELECT 表$$"}},
            {"dollars in quotes and comments are ordinary", "SELECT '$$';SELECT 2 -- $$\n;SELECT \"$$\"",
             {"SELECT '$$'", "SELECT 2 -- $$", "SELECT \"$$\""}},
            {"unterminated runs to the end", "SELECT $$ a; SELECT 2", {"SELECT $$ a; SELECT 2"}},
            {"lone dollar", "SELECT $;SELECT $ $", {"SELECT $", "SELECT $ $"}},
        },
        SplitScript);

    TSQLParser parser;
    ConfigureScriptSplitter(parser);
    // The closing $f$ ends the string token, so the following x is a separate symbol, and $1
    // remains a symbol.
    const TokenList expected = {{"AS", ptSymbol}, {" ", ptSeparator}, {"$f$ a;$$ $f$", ptString},
                                {"x", ptSymbol},  {";", ptDelimiter}, {"$1", ptSymbol}};
    EXPECT_EQ(Tokens(parser, "AS $f$ a;$$ $f$x;$1"), expected);

    // A "$" given a class of its own never opens a dollar quote: as a quote it quotes like any
    // other, tag or none.
    parser.SetSpecialCharacters(":=(.)$");
    // With $ as a special character, "$$;$$" opens nothing and the semicolon splits.
    EXPECT_EQ(SplitWith(parser, "SELECT $$;$$"), QStringList({"SELECT $$", "$$"}));
    TSQLParser quoting;
    ConfigureScriptSplitter(quoting);
    // With $ as an ordinary quote, each $ opens a string that closes at the next $, whatever
    // follows. "$a$" is one string, and "$;SELECT $" is another that begins after b.
    quoting.SetStringDelimiters("'\"$");
    EXPECT_EQ(SplitWith(quoting, "SELECT $a$;b$;SELECT $x; y$ z;$"),
              QStringList({"SELECT $a$", "b$;SELECT $x", "y$ z;$"}));
}

TEST(SQLParser, JapaneseTextAndLineEnds)
{
    // Only ASCII blanks are trimmed and only the ASCII semicolon delimits. A lone CR ends a line
    // comment just as LF does.
    ExpectSplits(
        {
            {"full-width semicolon is ordinary", "INSERT INTO 顧客 VALUES ('山田；太郎');SELECT 2",
             {"INSERT INTO 顧客 VALUES ('山田；太郎')", "SELECT 2"}},
            {"Japanese string with a semicolon", "SELECT '日本語;テキスト' AS 列名; SELECT 2",
             {"SELECT '日本語;テキスト' AS 列名", "SELECT 2"}},
            {"Japanese comment", "SELECT 1 -- 全件；取得;\r\nFROM 表", {"SELECT 1 -- 全件；取得;\r\nFROM 表"}},
            {"character beyond the BMP", "SELECT '𠮷;' AS 𠮷; SELECT 2", {"SELECT '𠮷;' AS 𠮷", "SELECT 2"}},
            {"ideographic space is not trimmed", "\u3000SELECT 1\u3000;", {"\u3000SELECT 1\u3000"}},
            {"CR-only line ends end a line comment", "SELECT 1 -- c;\rFROM t;\rSELECT 2",
             {"SELECT 1 -- c;\rFROM t", "SELECT 2"}},
            {"CR-only line ends between statements", "SELECT 1;\r\rSELECT 2;\r",
             {"SELECT 1", "SELECT 2"}},
        },
        SplitScript);
}

TEST(SQLParser, ConstructorDefaults)
{
    TSQLParser parser;
    EXPECT_EQ(parser.StatementDelimiters(), QStringList({"GO", ";"}));
    EXPECT_TRUE(parser.CountFromStatement());
    EXPECT_FALSE(parser.IsEOFStmtDelimiter());
    EXPECT_FALSE(parser.RemoveStrDelimiter());
    EXPECT_TRUE(parser.StringDelimiters().isEmpty());
    EXPECT_TRUE(parser.SpecialCharacters().isEmpty());

    // Without the end of the text as a delimiter the text after the last delimiter is no
    // statement, and without quote characters a quote is ordinary.
    EXPECT_EQ(SplitWith(parser, "SELECT 1 GO SELECT 'a;b'"),
              QStringList({"SELECT 1", "SELECT 'a"}));
}

TEST(SQLParser, WordDelimiterMatchesWholeWordsInAnyCase)
{
    // Like the constructor setup, so GO and ; both delimit, but with quotes and with the end of
    // the text counted as a delimiter.
    auto split = [](const QString& sql) {
        TSQLParser parser;
        parser.SetIsEOFStmtDelimiter(true);
        parser.SetStringDelimiters("'\"");
        return SplitWith(parser, sql);
    };
    // GO matches only as a whole word in any case, not as the start of GOTO or GOx. It still
    // delimits when a comment or a Japanese word follows. The unary + turns the capture-less
    // lambda into the function pointer ExpectSplits takes.
    ExpectSplits(
        {
            {"GO on its own line", "SELECT 1\nGO\nSELECT 2", {"SELECT 1", "SELECT 2"}},
            {"lower case", "SELECT 1 go SELECT 2", {"SELECT 1", "SELECT 2"}},
            {"mixed case", "SELECT 1\r\nGo\r\nSELECT 2", {"SELECT 1", "SELECT 2"}},
            {"words beginning with GO", "SELECT GOTO, goal FROM GOx", {"SELECT GOTO, goal FROM GOx"}},
            {"GO inside a string", "SELECT 'GO' GO", {"SELECT 'GO'"}},
            {"GO inside a comment", "SELECT 1 -- GO\nGO", {"SELECT 1 -- GO"}},
            {"GO before a comment", "SELECT 1 GO-- tail", {"SELECT 1"}},
            {"semicolon too", "SELECT 1; SELECT 2 GO", {"SELECT 1", "SELECT 2"}},
            {"GO before a Japanese word", "SELECT 1 GO 表", {"SELECT 1", "表"}},
        },
        +split);
}

TEST(SQLParser, TokensAndKinds)
{
    TSQLParser parser;
    ConfigureScriptSplitter(parser);
    const TokenList expected = {
        {"SELECT", ptSymbol}, {" ", ptSeparator},     {"a", ptSymbol},     {".", ptSpecial},
        {"b", ptSymbol},      {",", ptSeparator},     {"N'x''y'", ptString}, {"z", ptSymbol},
        {"--", ptComment},    {" c", ptCommentText},  {"\r", ptSeparator}, {"\n", ptSeparator},
        {"/*", ptComment},    {" d\n", ptCommentText}, {"*/", ptComment},  {":", ptSpecial},
        {"名前", ptSymbol},    {";", ptDelimiter},     {"x''y", ptSymbol},
    };
    // The comma is a separator, not a special character. CR and LF come as separate tokens, and
    // comment markers are ptComment tokens apart from their ptCommentText.
    EXPECT_EQ(Tokens(parser, "SELECT a.b,N'x''y'z-- c\r\n/* d\n*/:名前;x''y"), expected);
}

TEST(SQLParser, WordsRunThroughOrdinaryPunctuation)
{
    TSQLParser parser;
    ConfigureScriptSplitter(parser);
    // A word of 223 characters, 150 + 3 + 70, mixing Japanese, underscore and digits, must come
    // back as one symbol.
    const QString longName = QString(150, u'長') + "_x9" + QString(70, u'a');
    // Punctuation that is not a separator, delimiter, quote, special character or comment opener
    // stays inside the word, as in "x*y!z$" and "4/2-1".
    const std::vector<std::pair<QString, TokenList>> cases = {
        {"x*y!z$", {{"x*y!z$", ptSymbol}}},
        {"4/2-1", {{"4/2-1", ptSymbol}}},
        {"a/", {{"a/", ptSymbol}}},
        {longName + " b", {{longName, ptSymbol}, {" ", ptSeparator}, {"b", ptSymbol}}},
        {"表1.列=:値", {{"表1", ptSymbol}, {".", ptSpecial}, {"列", ptSymbol}, {"=", ptSpecial},
                      {":", ptSpecial}, {"値", ptSymbol}}},
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(Tokens(parser, sql), expected) << sql.toStdString();
}

// Quote and special characters may be any characters, letters and Japanese ones included.
TEST(SQLParser, ClassCharactersBeyondAscii)
{
    TSQLParser parser;
    ConfigureScriptSplitter(parser);
    // With x special, "bxc" splits around it. 「 works as a quote closed by the same character, so
    // the ; between two 「 stays in the string.
    parser.SetSpecialCharacters(":=(.)＝x");
    parser.SetStringDelimiters("'\"「");
    const TokenList expected = {{"a", ptSymbol},    {"＝", ptSpecial}, {"b", ptSymbol},
                                {"x", ptSpecial},   {"c", ptSymbol},   {" ", ptSeparator},
                                {"「;「", ptString}, {";", ptDelimiter}, {"2", ptSymbol}};
    EXPECT_EQ(Tokens(parser, "a＝bxc 「;「;2"), expected);
    EXPECT_EQ(SplitWith(parser, "SELECT 「a;b「 FROM t;SELECT 2"),
              QStringList({"SELECT 「a;b「 FROM t", "SELECT 2"}));
}

// Words of plain letters take a quicker way than the general reading, which is used whenever a
// quote or special character lies beyond ASCII. A special character that never occurs changes
// nothing, so both ways must give the same tokens on any text.
TEST(SQLParser, QuickAndGeneralReadingAgree)
{
    const QString alphabet = QString::fromUtf8("abcXYZ_90  漢字ｶ\t\r\n,;'\"-/*:=(.)!$");
    std::mt19937 random(20240601);

    TSQLParser quick;
    ConfigureScriptSplitter(quick);
    TSQLParser general;
    ConfigureScriptSplitter(general);
    general.SetSpecialCharacters(":=(.)＠");

    // Many short texts: a quote or comment opener swallows the rest of a long one.
    int tokens = 0;
    int statements = 0;
    // 400 texts of 100 characters each. Both parsers step in lockstep, and token, kind, count and
    // Eof must match at every step.
    for (int round = 0; round < 400; ++round) {
        QString text;
        for (int i = 0; i < 100; ++i)
            text += alphabet[int(random() % alphabet.size())];
        for (TSQLParser* parser : {&quick, &general}) {
            parser->SetSQL(text);
            parser->Restart();
        }
        for (;;) {
            ASSERT_EQ(quick.Token(), general.Token()) << text.toStdString();
            ASSERT_EQ(quick.TokenKind(), general.TokenKind()) << text.toStdString();
            ASSERT_EQ(quick.TokenCount(), general.TokenCount()) << text.toStdString();
            ASSERT_EQ(quick.Eof(), general.Eof()) << text.toStdString();
            if (quick.Eof())
                break;
            quick.NextToken();
            general.NextToken();
            ++tokens;
        }
        ASSERT_EQ(quick.GetStatementCount(), general.GetStatementCount()) << text.toStdString();
        for (int i = 0; i < quick.GetStatementCount(); ++i)
            EXPECT_EQ(quick.GetStatement(i).SQL(), general.GetStatement(i).SQL());
        statements += quick.GetStatementCount();
    }
    // The lower bounds make sure the random texts really produced many tokens and statements, not
    // mostly one long quote or comment each.
    EXPECT_GT(tokens, 5000);
    EXPECT_GT(statements, 400);
}

TEST(SQLParser, TokenCountRestartsAtEachStatement)
{
    TSQLParser parser;
    ConfigureScriptSplitter(parser);
    parser.SetSQL("SELECT a, b;SELECT c");
    parser.Restart();
    std::vector<int> counts = {parser.TokenCount()};
    while (!parser.Eof()) {
        parser.NextToken();
        counts.push_back(parser.TokenCount());
    }
    // SELECT, " ", a, ",", " ", b, ";", SELECT, " ", c (and the end of the text)
    EXPECT_EQ(counts, std::vector<int>({1, 1, 2, 2, 2, 3, 0, 1, 1, 0}));

    // Only symbols raise the count, and each delimiter, the end of the text included, sets it back
    // to 0. With the restart off, the count runs across statements: SELECT, a, b, SELECT and c
    // give 5.
    parser.SetCountFromStatement(false);
    parser.Restart();
    while (!parser.Eof())
        parser.NextToken();
    EXPECT_EQ(parser.TokenCount(), 5);
}

TEST(SQLParser, RemoveStrDelimiterStripsQuotesButNeverSplitsInAString)
{
    TSQLParser parser;
    ConfigureScriptSplitter(parser);
    // Every quote character is stripped: 'it''s' becomes its and "a""b" becomes ab. The semicolon
    // inside ';' still counts as string text and does not split.
    parser.SetRemoveStrDelimiter(true);
    const TokenList expected = {{"its", ptString}, {" ", ptSeparator}, {"ab", ptString}};
    EXPECT_EQ(Tokens(parser, "'it''s' \"a\"\"b\""), expected);
    EXPECT_EQ(SplitWith(parser, "SELECT ';' FROM t;SELECT 2"),
              QStringList({"SELECT ';' FROM t", "SELECT 2"}));
}

TEST(SQLParser, EventFiresForEachKeptStatement)
{
    TSQLParser parser;
    ConfigureScriptSplitter(parser);
    QStringList seen;
    // The event runs after the statement joins the list, so the last listed statement equals the
    // SQL passed in.
    parser.SetOnStatementDelimiter([&](TSQLParser* sender, const QString& sql) {
        EXPECT_EQ(sender, &parser);
        EXPECT_EQ(parser.GetStatement(parser.GetStatementCount() - 1).SQL(), sql);
        seen << sql;
    });
    // The empty statement between ";;" and the comment-only tail fire no event.
    SplitWith(parser, " SELECT 1 ;; SELECT 2 ; -- x\n");
    EXPECT_EQ(seen, QStringList({"SELECT 1", "SELECT 2"}));
}

TEST(SQLParser, NewTextDiscardsStatementsAndIndexIsChecked)
{
    TSQLParser parser;
    ConfigureScriptSplitter(parser);
    parser.Reset(); // no text yet: nothing to do
    EXPECT_EQ(parser.GetStatementCount(), 0);
    EXPECT_EQ(SplitWith(parser, "a;b").size(), 2);
    // SetSQL clears the statements read from the earlier text before anything new is read.
    parser.SetSQL("c");
    EXPECT_EQ(parser.GetStatementCount(), 0);
    EXPECT_FALSE(parser.Eof());
    // GetStatement checks its index and throws std::out_of_range below 0 and at or past the count.
    EXPECT_THROW(parser.GetStatement(0), std::out_of_range);
    EXPECT_EQ(SplitWith(parser, "c"), QStringList({"c"}));
    EXPECT_THROW(parser.GetStatement(1), std::out_of_range);
    EXPECT_THROW(parser.GetStatement(-1), std::out_of_range);
}

TEST(SQLParser, IllegalClassCharactersAreRefused)
{
    // Gives the EVgError message, or an empty string when the assignment goes through.
    auto message = [](auto&& assign) -> QString {
        try {
            assign();
        } catch (const EVgError& e) {
            return e.message();
        }
        return {};
    };
    const QString special = "Illegal special character.";
    const QString quote = "Illegal string delimiter.";

    TSQLParser script;
    ConfigureScriptSplitter(script);
    TSQLParser defaults;
    // A character may belong to one class only: separators, delimiter characters, the letters of
    // word delimiters and the other class are refused. The letter check is case-sensitive.
    const struct {
        TSQLParser* parser;
        bool specials;
        QString value;
        QString expected;
    } cases[] = {
        {&script, true, "'", special},   // already a quote character
        {&script, true, ",", special},   // a separator
        {&script, true, "\t", special},  // a separator
        {&script, true, ";", special},   // a delimiter
        {&script, true, "@", ""},
        {&defaults, true, "G", special}, // part of GO
        {&defaults, true, "g", ""},      // the check is case-sensitive
        {&script, false, ":", quote},    // already a special character
        {&script, false, " ", quote},
        {&script, false, "`", ""},
        {&defaults, false, "O", quote},
    };
    for (const auto& c : cases) {
        TSQLParser& parser = *c.parser;
        const QString before = c.specials ? parser.SpecialCharacters() : parser.StringDelimiters();
        const QString got = message([&] {
            if (c.specials)
                parser.SetSpecialCharacters(c.value);
            else
                parser.SetStringDelimiters(c.value);
        });
        EXPECT_EQ(got, c.expected) << c.value.toStdString();
        const QString after = c.specials ? parser.SpecialCharacters() : parser.StringDelimiters();
        // A refused assignment leaves the old value; an accepted one replaces it whole.
        EXPECT_EQ(after, c.expected.isEmpty() ? c.value : before) << c.value.toStdString();
        if (c.expected.isEmpty()) { // put the configuration back for the next case
            if (c.specials)
                parser.SetSpecialCharacters(before);
            else
                parser.SetStringDelimiters(before);
        }
    }
}

TEST(SQLParser, ScriptConfiguration)
{
    TSQLParser parser;
    ConfigureScriptSplitter(parser);
    EXPECT_TRUE(parser.IsEOFStmtDelimiter());
    EXPECT_EQ(parser.StringDelimiters(), "'\"");
    EXPECT_EQ(parser.SpecialCharacters(), ":=(.)");
    EXPECT_FALSE(parser.RemoveStrDelimiter());
    EXPECT_TRUE(parser.CountFromStatement());
    EXPECT_EQ(parser.StatementDelimiters(), QStringList({";"}));
    // GO is no delimiter in the running system.
    EXPECT_EQ(SplitWith(parser, "SELECT 1\nGO\nSELECT 2"), QStringList({"SELECT 1\nGO\nSELECT 2"}));
}

namespace {

// Everything a caller can see of a split: each event with the token state at that moment, then
// the statements and the state at the end.
struct SplitTrace {
    QStringList events;
    QStringList statements;
    QString finalState;
};

// The two ways of finishing a read, so the two traces differ only in this call.
void ReadRest(TSQLParser& parser, bool readToEnd)
{
    if (readToEnd) {
        parser.ReadToEnd();
        return;
    }
    while (!parser.Eof())
        parser.NextToken();
}

// tokensFirst tokens are read one by one before ReadRest, so ReadToEnd is also started partway
// through the text. The handler captures locals by reference and is cleared before return for that
// reason.
SplitTrace TraceSplit(TSQLParser& parser, const QString& sql, int tokensFirst, bool readToEnd)
{
    SplitTrace trace;
    // Joins the current token, kind, count, Eof flag and statement count with '|' so whole states
    // compare as one string.
    auto state = [&parser] {
        return QStringList{parser.Token(), QString::number(parser.TokenKind()),
                           QString::number(parser.TokenCount()), QString::number(parser.Eof()),
                           QString::number(parser.GetStatementCount())}
            .join('|');
    };
    parser.SetOnStatementDelimiter([&](TSQLParser*, const QString& statement) {
        trace.events << statement + " @ " + state();
    });
    parser.SetSQL(sql);
    parser.Restart();
    for (int i = 0; i < tokensFirst && !parser.Eof(); ++i)
        parser.NextToken();
    ReadRest(parser, readToEnd);
    for (int i = 0; i < parser.GetStatementCount(); ++i)
        trace.statements << parser.GetStatement(i).SQL();
    trace.finalState = state();
    parser.SetOnStatementDelimiter(nullptr);
    return trace;
}

} // namespace

// ReadToEnd skips the token-by-token reading between delimiters; what it leaves behind must be
// exactly what the token reading leaves, in every configuration and from any starting point.
TEST(SQLParser, ReadToEndEqualsReadingTokenByToken)
{
    // Lone quotes and comment openers swallow the rest of a text, so most come closed.
    const QStringList pieces = {
        "SELECT", "go",   "GO",   "Go",    "gox",   "xgo",      "end",     "END;",    " ",
        " ",      "\t",   "\r",   "\n",    "\r\n",  ";",        ";",       ",",       "'",
        "\"",     "''",   "--",   "//",    "/*",    "*/",       "/",       "-",       "*",
        "表",     "日本語", "ｶ",    "；",    "𠮷",    ":",        "(",       ".",       "=",
        "x",      "1",    "_",    "＝",    "「",    "'a;\r\nb'", "'it''s'", "\"go;\"", "/* ; GO */",
        "-- ;\n", "//x\r", "-- go\r\n", "$1", "x$", "$", "$$;$$", "$本$ ; $本$",
    };
    // Each configuration is applied to two fresh parsers, so both start from the same settings.
    struct Configuration {
        const char* name;
        std::function<void(TSQLParser&)> apply;
    };
    const std::vector<Configuration> configurations = {
        {"script", [](TSQLParser& p) { ConfigureScriptSplitter(p); }},
        {"constructor", [](TSQLParser&) {}},
        {"GO and ; with quotes",
         [](TSQLParser& p) {
             p.SetIsEOFStmtDelimiter(true);
             p.SetStringDelimiters("'\"");
             p.SetSpecialCharacters(":=(.)");
         }},
        {"several words and a comma",
         [](TSQLParser& p) {
             ConfigureScriptSplitter(p);
             // Several word delimiters, including the single letter x, and a comma that is
             // otherwise a separator.
             p.SetStatementDelimiters({"go", "End", ",", "x", ";"});
         }},
        {"stripped strings, no count restart",
         [](TSQLParser& p) {
             ConfigureScriptSplitter(p);
             p.SetRemoveStrDelimiter(true);
             p.SetCountFromStatement(false);
         }},
        {"classes beyond ASCII",
         [](TSQLParser& p) {
             ConfigureScriptSplitter(p);
             p.SetSpecialCharacters(":=(.)＝");
             p.SetStringDelimiters("'\"「");
         }},
        {"slash and dash as special characters",
         [](TSQLParser& p) {
             ConfigureScriptSplitter(p);
             p.SetSpecialCharacters(":=(.)/-");
         }},
        {"dollar as a quote",
         [](TSQLParser& p) {
             ConfigureScriptSplitter(p);
             p.SetStringDelimiters("'\"$");
         }},
    };
    std::mt19937 random(20261212);
    for (const Configuration& configuration : configurations) {
        TSQLParser tokenByToken;
        TSQLParser atOnce;
        configuration.apply(tokenByToken);
        configuration.apply(atOnce);
        int textsOfManyStatements = 0;
        // 1500 texts per configuration, each of 10 to 69 pieces. On every third round up to 5
        // tokens are first read one at a time.
        for (int round = 0; round < 1500; ++round) {
            QString text;
            const int length = 10 + int(random() % 60);
            for (int i = 0; i < length; ++i)
                text += pieces[int(random() % pieces.size())];
            const int tokensFirst = round % 3 == 0 ? int(random() % 6) : 0;
            const SplitTrace expected = TraceSplit(tokenByToken, text, tokensFirst, false);
            const SplitTrace actual = TraceSplit(atOnce, text, tokensFirst, true);
            const std::string where = configuration.name + std::string(": ") + text.toStdString();
            ASSERT_EQ(actual.events, expected.events) << where;
            ASSERT_EQ(actual.statements, expected.statements) << where;
            ASSERT_EQ(actual.finalState, expected.finalState) << where;
            // Counts texts that gave three or more statements, the case where ReadToEnd cuts
            // statements without reading their tokens.
            textsOfManyStatements += expected.statements.size() >= 3;
        }
        // Only the statements before the last delimiter are cut without reading tokens.
        EXPECT_GT(textsOfManyStatements, 300) << configuration.name;
    }
}

// An event may change the splitter while it splits; ReadToEnd then goes on as the token reading
// would.
TEST(SQLParser, ReadToEndFollowsChangesMadeByEvents)
{
    // "SELECT 1" is cut by ; before the change. The event then adds GO, so the later GO and go
    // split as well in both readings.
    const QString text = "SELECT 1; SELECT 2 GO SELECT 3; SELECT 4 go SELECT 5";
    QStringList results;
    for (const bool readToEnd : {false, true}) {
        TSQLParser parser;
        ConfigureScriptSplitter(parser);
        // The change is made on the first event only, when the statement count is 1.
        parser.SetOnStatementDelimiter([&parser](TSQLParser*, const QString&) {
            if (parser.GetStatementCount() == 1)
                parser.SetStatementDelimiters({"GO", ";"});
        });
        parser.SetSQL(text);
        parser.Restart();
        ReadRest(parser, readToEnd);
        QStringList statements;
        for (int i = 0; i < parser.GetStatementCount(); ++i)
            statements << parser.GetStatement(i).SQL();
        results << statements.join("|");
    }
    EXPECT_EQ(results[1], results[0]);
    EXPECT_EQ(results[0], "SELECT 1|SELECT 2|SELECT 3|SELECT 4|SELECT 5");
}
