// The parameter table of the query document: detection, substitution and remembered values.
#include "Common/VgError.h"
#include "core/AppOption.h"
#include "documents/QueryParamTable.h"

#include <gtest/gtest.h>

// Lets gtest print a QString in a failed expectation as its text, through toStdString, rather than
// as raw code units.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

// Pins the marker settings for one test and restores them afterwards.
class Markers {
public:
    // The whole option set is copied before the two marker settings change, so the destructor puts
    // back every option as it was; each test declares its Markers first so all later table calls
    // see the pinned markers.
    Markers(const QString& prefix, const QString& suffix) : m_saved(ApplicationOption)
    {
        ApplicationOption.QueryParamStartChar = prefix;
        ApplicationOption.QueryParamEndChar = suffix;
    }
    // Runs when the test's scope ends, also after an ASSERT returns early, so no marker setting
    // leaks into the next test.
    ~Markers() { ApplicationOption = m_saved; }

private:
    TApplicationOption m_saved;
};

// Row names in row order, which the tests compare against the order of first occurrence in the
// detected text.
QStringList Names(const TQueryParamTable& table)
{
    QStringList names;
    for (const TQueryParam& row : table.Rows())
        names << row.ParamName;
    return names;
}

// Value i goes to row i; rows past the end of values keep what they hold.
void SetValues(TQueryParamTable& table, const QStringList& values)
{
    for (int i = 0; i < values.size(); ++i)
        table.SetValue(i, values[i]);
}

// The values after the parameters of firstText got the typed values and the text changed to
// secondText: its remembered values restored first, then the typed ones merged over them.
QStringList ValuesAfterRedetection(const QString& firstText, const QStringList& typedValues,
                                   const QString& secondText, const QString& remembered)
{
    TQueryParamTable table;
    table.Detect(firstText);
    SetValues(table, typedValues);
    // Copied before the second Detect rebuilds the rows for secondText, so the typed values are
    // still at hand for MergeValues.
    const QList<TQueryParam> typed = table.Rows();
    table.Detect(secondText);
    table.RestoreValues(remembered);
    table.MergeValues(typed);
    QStringList values;
    for (const TQueryParam& row : table.Rows())
        values << row.ParamValue;
    return values;
}

// The message of the EVgError that Apply throws, or an empty string when Apply returns normally;
// any other exception passes through.
QString ErrorOf(TQueryParamTable& table, const QString& text)
{
    try {
        table.Apply(text);
    } catch (const EVgError& error) {
        return error.message();
    }
    return QString();
}

} // namespace

TEST(QueryParams, OneRowPerNameWhateverTheCaseAndValuesGoInVerbatim)
{
    Markers markers("{", "}");
    TQueryParamTable table;
    const QString sql = "select {a}, {A} from t where c = '{b}'";
    table.Detect(sql);
    // {A} falls into the row of {a}, which keeps the first spelling, and {b} is found even inside
    // quotes.
    EXPECT_EQ(Names(table), QStringList({"a", "b"}));
    SetValues(table, {"1", "x"});
    // Both spellings take 1 and x goes in as typed, with no quotes added; after a good Apply the
    // current row is 0.
    EXPECT_EQ(table.Apply(sql), "select 1, 1 from t where c = 'x'");
    EXPECT_EQ(table.RecNo(), 0);
}

TEST(QueryParams, OnlyAnExactSpellingCountsAsUse)
{
    Markers markers("{", "}");
    TQueryParamTable table;
    table.Detect("{a}");
    // The row holds a without a value: {A} alone is not a use, so nothing is raised or replaced.
    EXPECT_EQ(table.Apply("select {A}"), "select {A}");
    table.SetValue(0, "7");
    EXPECT_EQ(table.Apply("select {A}"), "select {A}");
    // Once the exact spelling {a} occurs, the variant {A} is replaced as well, so both become 7.
    EXPECT_EQ(table.Apply("select {A}, {a}"), "select 7, 7");
}

TEST(QueryParams, AnEmptyValueStopsOnlyWhenItsMarkerIsUsed)
{
    Markers markers("{", "}");
    TQueryParamTable table;
    table.Detect("{a} {b} {gone}");
    // Row b gets an empty value and row gone keeps none, yet only b appears in the applied text.
    SetValues(table, {"1", ""});
    EXPECT_EQ(ErrorOf(table, "{a} {b}"), "パラメータ: {b} を指定してください。");
    EXPECT_EQ(table.RecNo(), 1); // left on the row that lacks the value
    // A detected name that no longer occurs raises nothing.
    table.SetValue(1, "2");
    EXPECT_EQ(table.Apply("{a} {b}"), "1 2");
}

TEST(QueryParams, AClosedTableLeavesTheMarkersInTheSQL)
{
    Markers markers("{", "}");
    TQueryParamTable table;
    // A table before any Detect is not active, and Apply on it returns the text untouched.
    EXPECT_FALSE(table.Active());
    EXPECT_EQ(table.Apply("select {a}"), "select {a}");
}

TEST(QueryParams, MarkerBracketsAreTakenLiterally)
{
    // For "((ids))" the inner "(ids)" is the marker, since a name cannot hold the prefix, so the
    // outer parentheses stay and give "(1, 2)". With one character as both prefix and suffix, a
    // lone "$" inside quotes opens no marker.
    const struct {
        const char* prefix;
        const char* suffix;
        const char* sql;
        QStringList names;
        QStringList values;
        const char* result;
    } cases[] = {
        {"$", "$", "select $a$ + $b$ where x = '$'", {"a", "b"}, {"1", "2"}, "select 1 + 2 where x = '$'"},
        {"(", ")", "where id in ((ids)) and (n)", {"ids", "n"}, {"1, 2", "3"}, "where id in (1, 2) and 3"},
        {"[", "]", "select [x] from [t-1]", {"x", "t-1"}, {"a", "tbl"}, "select a from tbl"},
        {"@p", "@", "where id = @pid@ and c = @pcode@", {"id", "code"}, {"4", "'k'"}, "where id = 4 and c = 'k'"},
        {"^", "^", "a^b^c", {"b"}, {"B"}, "aBc"},
        {"\\", "\\", "x \\n\\ y", {"n"}, {"N"}, "x N y"},
        {"{", "}", "{名前} {名前}", {"名前"}, {"'山田'"}, "'山田' '山田'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        // Declared inside the loop so each case's markers are restored before the next case pins
        // its own.
        Markers markers(c.prefix, c.suffix);
        TQueryParamTable table;
        table.Detect(c.sql);
        EXPECT_EQ(Names(table), c.names);
        SetValues(table, c.values);
        EXPECT_EQ(table.Apply(c.sql), c.result);
    }
}

TEST(QueryParams, AMarkerMayRunOverLinesButNotAcrossBrackets)
{
    Markers markers("{", "}");
    TQueryParamTable table;
    table.Detect("{a\nb} {c{d} {}");
    // "{c" is dropped because another "{" starts before its "}", and "{}" yields no name.
    EXPECT_EQ(Names(table), QStringList({"a\nb", "d"}));
}

TEST(QueryParams, AnEmptyBracketSettingDetectsNothing)
{
    // With an empty prefix or an empty suffix, Detect still makes the table active but finds no
    // rows.
    for (const auto& [prefix, suffix] : {std::pair{"", "}"}, std::pair{"{", ""}}) {
        Markers markers(prefix, suffix);
        TQueryParamTable table;
        table.Detect("select {a}");
        EXPECT_TRUE(table.Active());
        EXPECT_EQ(table.RecordCount(), 0);
    }
}

TEST(QueryParams, LongNamesAndValuesAreNotCut)
{
    Markers markers("{", "}");
    const QString name(80, u'n');
    const QString value = "'" + QString(300, u'v') + "'";
    TQueryParamTable table;
    const QString sql = "select {" + name + "}";
    table.Detect(sql);
    ASSERT_EQ(Names(table), QStringList({name}));
    table.SetValue(0, value);
    EXPECT_EQ(table.Apply(sql), "select " + value);
}

TEST(QueryParams, AValueHoldingALaterMarkerHasItReplacedToo)
{
    Markers markers("{", "}");
    TQueryParamTable table;
    table.Detect("{a} {b}");
    SetValues(table, {"{b}", "2"});
    // a is replaced first, and its value "{b}" is then replaced as b, so the a position reads 2,
    // not {b}.
    EXPECT_EQ(table.Apply("{a}|{b}"), "2|2");
}

TEST(QueryParams, RememberedValuesSurviveCommasQuotesBlanksAndEquals)
{
    Markers markers("{", "}");
    TQueryParamTable table;
    table.Detect("{a} {b} {c} {d} {e=f} {g}");
    SetValues(table, {"'x,y'", "\"q\"", "a b", "", "1=2", "末尾,"});
    const QString stored = table.ValuesCommaText();

    TQueryParamTable again;
    again.Detect("{G} {a} {new} {b} {c} {d} {e=f}");
    again.RestoreValues(stored);
    QStringList values;
    for (const TQueryParam& row : again.Rows())
        values << row.ParamValue;
    // RestoreValues matches names regardless of case (G takes the value of g), leaves a name
    // absent from the stored text (new) empty, and keeps a name holding "=" (e=f) apart from its
    // value 1=2.
    EXPECT_EQ(values, QStringList({"末尾,", "'x,y'", "", "\"q\"", "a b", "", "1=2"}));
}

TEST(QueryParams, CommaTextRoundTrips)
{
    const QList<QStringList> cases = {
        {},
        {"a=1"},
        {"a=", "b=2"},
        {"a=x,y", "b=\"q\"", "c=a b", "d=\t"},
        {"", "", "e"},
        {"z=,"},
    };
    for (const QStringList& items : cases) {
        SCOPED_TRACE(items.join('|').toStdString());
        EXPECT_EQ(FromCommaText(ToCommaText(items)), items);
    }
    // An item holding a comma or a double quote is wrapped in double quotes with its inner quotes
    // doubled; b=1 stays bare.
    EXPECT_EQ(ToCommaText({"a=x,y", "b=1", "c=\"q\""}), "\"a=x,y\",b=1,\"c=\"\"q\"\"\"");
}

TEST(QueryParams, MergingKeepsValuesTypedBeforeARedetection)
{
    Markers markers("{", "}");
    const QStringList values =
        ValuesAfterRedetection("{a} {b}", {"typed", "kept"}, "{B} {c} {a}", "b=old,c=remembered");
    // B takes the typed value of b over the remembered old, c has only its remembered value, and a
    // keeps what was typed.
    EXPECT_EQ(values, QStringList({"kept", "remembered", "typed"}));
}

TEST(QueryParams, MergingAnEmptyTypedValueKeepsTheRememberedOne)
{
    Markers markers("{", "}");
    const QStringList values = ValuesAfterRedetection("{a} {b}", {"", "typed"}, "{a} {b}", "a=5,b=old");
    ASSERT_EQ(values.size(), 2);
    // The empty typed value of a does not overwrite the remembered 5, while the typed value of b
    // replaces old.
    EXPECT_EQ(values[0], "5");
    EXPECT_EQ(values[1], "typed");
}
