// The dataset filter's syntax and evaluation, and the filter texts the result pane builds.
#include "Common/VgError.h"
#include "platform/ado/AdoFilter.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Seven fields whose positions are the column indexes Row answers for. "my col" holds a space, so
// a filter has to bracket it. "BRAND" holds the letters AND inside a name.
std::vector<TAdoFieldDef> Fields()
{
    // Only Name and DataType are set; every other member of the definition keeps its default.
    auto def = [](const char* name, TAdoFieldType type) {
        TAdoFieldDef d;
        d.Name = QString::fromUtf8(name);
        d.DataType = type;
        return d;
    };
    // The order must match Row's switch. Index 5 ("my col") falls to Row's default and so reads as
    // NULL.
    return {def("ID", TAdoFieldType::Integer), def("NAME", TAdoFieldType::String),
            def("PRICE", TAdoFieldType::Float), def("BORN", TAdoFieldType::DateTime),
            def("FLAG", TAdoFieldType::Boolean), def("my col", TAdoFieldType::String),
            def("BRAND", TAdoFieldType::String)};
}

// One row: 7, "O'Brien", 12.5, 2024-01-02 10:00, true, NULL, "ANDES"
QVariant Row(int column)
{
    // Column 5, and any index past 6, returns an invalid QVariant, which the filter cases treat as
    // NULL.
    switch (column) {
    case 0:
        return qint64(7);
    case 1:
        return QStringLiteral("O'Brien");
    case 2:
        return 12.5;
    case 3:
        // No time zone is given, so this is local time. The literal "2024/01/02 10:00:00" in the
        // cases selects it.
        return QDateTime(QDate(2024, 1, 2), QTime(10, 0));
    case 4:
        return true;
    case 6:
        return QStringLiteral("ANDES");
    default:
        return QVariant();
    }
}

// Compiles the text against Fields on every call, then evaluates it on the single Row. A Compile
// error (EVgError) propagates to the caller, which is what InvalidFiltersRaise relies on.
bool Matches(const QString& text)
{
    return TAdoFilter::Compile(text, Fields()).Matches(Row);
}

// Whether `filter` on a single field of `type` keeps a row holding `value`.
bool OneFieldMatches(TAdoFieldType type, const QString& filter, const QVariant& value)
{
    // A lone field named V. The row getter ignores the column index and returns the same value for
    // any column.
    TAdoFieldDef def;
    def.Name = QStringLiteral("V");
    def.DataType = type;
    // The lambda captures value by reference. That is sound because Matches runs before this
    // function returns.
    return TAdoFilter::Compile(filter, {def}).Matches([&](int) { return value; });
}

} // namespace

// Each text is compiled and evaluated against the one row from Row. An empty text keeps the row.
TEST(AdoFilter, EvaluatesConditionsByFieldKind)
{
    const struct {
        const char* Text;
        bool Expected;
    } cases[] = {
        {"", true},
        {"ID = 7", true},
        {"id <> 7", false},
        {"ID >= 7 AND ID < 8", true},
        {"ID > 7 OR PRICE <= 12.5", true},
        {"ID = 70", false},
        {"NAME = 'o''brien'", true},              // doubled quote, letter case ignored
        {"NAME LIKE 'O''B%'", true},
        {"NAME LIKE '*rien'", true},
        {"NAME LIKE 'Bri%'", false},
        {"BORN = '2024/01/02 10:00:00'", true},   // the grid's date text
        {"BORN > #2024-01-01#", true},
        {"BORN < '2024/01/02'", false},
        {"FLAG = True", true},
        {"FLAG = 0", false},
        {"[my col] IS NULL", true},
        {"[my col] IS NOT NULL", false},
        {"[my col] = NULL", true},
        {"[my col] = 'x'", false},               // NULL satisfies no comparison
        {"[my col] <> 'x'", false},
        {"(ID = 1 OR ID = 7) AND NAME LIKE 'O%'", true},
        // AND binds tighter than OR: read from left to right (or right to left) these are false.
        {"ID = 7 OR ID = 2 AND NAME = 'x'", true},
        {"ID = 2 AND NAME = 'x' OR ID = 7", true},
        {"BRAND = 'ANDES'", true},
    };
    // Streaming the text names the failing case in the test output.
    for (const auto& c : cases)
        EXPECT_EQ(Matches(c.Text), c.Expected) << c.Text;
}

TEST(AdoFilter, DeepNestingIsRefusedAndLongChainsWork)
{
    // nested(100) gives 100 opening brackets, the condition and 100 closing ones. 100 levels is
    // the deepest depth accepted.
    auto nested = [](int depth) { return QString(depth, u'(') + "ID = 7" + QString(depth, u')'); };
    EXPECT_TRUE(Matches(nested(100)));
    // 101 is the first depth past the limit. 10000 checks that a far deeper text gets the same
    // message rather than some other failure.
    for (int depth : {101, 10000}) {
        try {
            TAdoFilter::Compile(nested(depth), Fields());
            // Reaching FAIL means Compile returned normally. The depth is logged to show which
            // case it was.
            FAIL() << depth;
        } catch (const EVgError& error) {
            EXPECT_EQ(error.message(), "フィルタ条件が正しくありません: 括弧の入れ子が深すぎます (100 段まで)。");
        }
    }
    // A flat chain of 100000 conditions, far longer than the nesting limit, must compile and
    // evaluate under both AND and OR.
    QStringList many(100000, "ID = 7");
    EXPECT_TRUE(Matches(many.join(" AND ")));
    EXPECT_TRUE(Matches(many.join(" OR ")));
    // Only the last condition turns false, so the AND chain can be false only if it is evaluated
    // to its end.
    many.last() = "ID = 8";
    EXPECT_FALSE(Matches(many.join(" AND ")));
}

// Each text must throw at Compile, before any row is read. The list covers a missing operand, a
// missing operator, an unknown field and an unclosed quote or bracket. It also covers a value that
// does not fit its field's type, a dangling AND, an unclosed parenthesis, an unquoted word, "==",
// IS without NULL, and a flag that is not boolean.
TEST(AdoFilter, InvalidFiltersRaise)
{
    const char* invalid[] = {"ID =", "ID 7", "NOPE = 1", "NAME = 'open", "[my col = 'x'", "ID = 'abc'",
                             "BORN = 'not a date'", "ID = 1 AND", "(ID = 1", "NAME = bare", "ID == 1", "ID IS 1",
                             "FLAG = 'maybe'"};
    for (const char* text : invalid)
        EXPECT_THROW(TAdoFilter::Compile(QString::fromUtf8(text), Fields()), EVgError) << text;
}

// Condition takes a name, a field class, an is-null flag and a value. Text and date values are
// quoted with inner quotes doubled, and numbers stay bare. A name is bracketed when it holds a
// space or "]", or is a keyword.
TEST(AdoFilterText, BuildsConditions)
{
    EXPECT_EQ(AdoFilterText::Condition("NAME", TAdoFieldClass::Text, false, "O'Brien"), "NAME = 'O''Brien'");
    EXPECT_EQ(AdoFilterText::Condition("ID", TAdoFieldClass::Number, false, "42"), "ID = 42");
    EXPECT_EQ(AdoFilterText::Condition("BORN", TAdoFieldClass::Date, false, "2024/01/02"), "BORN = '2024/01/02'");
    EXPECT_EQ(AdoFilterText::Condition("NAME", TAdoFieldClass::Text, true, ""), "NAME IS NULL");
    EXPECT_EQ(AdoFilterText::Condition("my col", TAdoFieldClass::Text, false, "a"), "[my col] = 'a'");
    // A "]" inside a bracketed name is doubled: "a]b" becomes "[a]]b]".
    EXPECT_EQ(AdoFilterText::Condition("a]b", TAdoFieldClass::Number, false, "1"), "[a]]b] = 1");
    EXPECT_EQ(AdoFilterText::Condition("and", TAdoFieldClass::Number, false, "1"), "[and] = 1");
    // A name of non-ASCII letters alone needs no brackets.
    EXPECT_EQ(AdoFilterText::Condition(QStringLiteral("名前"), TAdoFieldClass::Text, false, "x"),
              QStringLiteral("名前 = 'x'"));
    // What the builder writes, the filter reads back.
    EXPECT_TRUE(Matches(AdoFilterText::Condition("NAME", TAdoFieldClass::Text, false, "O'Brien").toUtf8()));
    // The IS NULL form reads back true because Row has no value in column 5.
    EXPECT_TRUE(Matches(AdoFilterText::Condition("my col", TAdoFieldClass::Text, true, "").toUtf8()));
}

// AppendCondition joins with AND. In the OR case shown, the existing filter is parenthesized so
// that the new condition restricts all of it.
TEST(AdoFilterText, AppendsAndRemovesTheLastCondition)
{
    EXPECT_EQ(AdoFilterText::AppendCondition("", "A = 1"), "A = 1");
    EXPECT_EQ(AdoFilterText::AppendCondition("A = 1", "B = 2"), "A = 1 AND B = 2");
    EXPECT_EQ(AdoFilterText::AppendCondition("A = 1 OR B = 2", "C = 3"), "(A = 1 OR B = 2) AND C = 3");

    // Remaining is checked only where Found is true.
    const struct {
        const char* Text;
        bool Found;
        const char* Remaining;
    } cases[] = {
        {"A = 1 AND B = 2 AND C = 3", true, "A = 1 AND B = 2"},
        {"A = 1 and B = 2", true, "A = 1"},
        {"A = 1", false, ""},
        {"BRAND = 'X'", false, ""},                           // letters AND inside a name
        {"NAME = 'salt AND pepper'", false, ""},              // a quoted AND is a value
        {"A = 1 AND NAME = 'x AND y'", true, "A = 1"},
        {"[a AND b] = 1", false, ""},
        {"(A = 1 AND B = 2) OR C = 3", false, ""},            // not at the top level
        {"A = 1 AND BRAND = ", true, "A = 1"},                // half typed after copy-to-filter
    };
    // RemoveLastCondition reports whether a top-level AND exists and writes the text before the
    // last one into remaining. AND is matched regardless of letter case and ignored inside names,
    // quotes, brackets and parentheses. A half-typed condition after it is still removed.
    for (const auto& c : cases) {
        QString remaining;
        EXPECT_EQ(AdoFilterText::RemoveLastCondition(c.Text, remaining), c.Found) << c.Text;
        if (c.Found) {
            EXPECT_EQ(remaining, QString::fromUtf8(c.Remaining)) << c.Text;
        }
    }
}

// Time fields compare times of day with quoted literals, milliseconds included. "10:11" reads as a
// time before 10:11:12, so ">=" keeps it.
TEST(AdoFilter, TimesOfDayCompareWithTimeLiterals)
{
    const QVariant tenEleven = QTime(10, 11, 12);
    // 500 ms past 10:11:12: equal only to a literal that carries ".500", and greater than
    // "10:11:12".
    const QVariant withFraction = QTime(10, 11, 12, 500);
    const struct {
        const char* Filter;
        QVariant Value;
        bool Expected;
    } cases[] = {
        {"V = '10:11:12'", tenEleven, true},
        {"V = '10:11:13'", tenEleven, false},
        {"V < '10:11:13'", tenEleven, true},
        {"V >= '10:11'", tenEleven, true},
        {"V = '10:11:12'", withFraction, false},
        {"V = '10:11:12.500'", withFraction, true},
        {"V > '10:11:12'", withFraction, true},
        {"V = '10:11:12'", QStringLiteral("10:11:12"), true}, // a time stored as text
    };
    for (const auto& c : cases)
        EXPECT_EQ(OneFieldMatches(TAdoFieldType::Time, QString::fromUtf8(c.Filter), c.Value), c.Expected)
            << c.Filter << " on " << c.Value.toString().toStdString();
    // Date fields compare whole days with a quoted date literal.
    EXPECT_TRUE(OneFieldMatches(TAdoFieldType::Date, "V = '2024/01/02'", QDate(2024, 1, 2)));
    EXPECT_FALSE(OneFieldMatches(TAdoFieldType::Date, "V = '2024/01/03'", QDate(2024, 1, 2)));
}

// ExactValueText gives the text that selects the stored value rather than its rounded display. For
// example, 0.1 + 0.2 is shown as "0.3" but becomes "0.30000000000000004", so a stored 0.3 is not
// selected. A stored 0.1 keeps "0.1", since that text already reads back as the same value.
TEST(AdoFilterText, QuickFilterLiteralsSelectTheStoredValueNotItsRoundedText)
{
    // UTC pins the wall clock, so no local zone can shift it.
    const auto wallClock = [](int ms) { return QDateTime(QDate(2024, 1, 2), QTime(10, 0, 0, ms), QTimeZone::utc()); };
    // 44 BC (Qt's year -44) and the same wall clock in AD 44.
    const auto ides = [](int year, int ms) { return QDateTime(QDate(year, 3, 15), QTime(17, 53, 28, ms), QTimeZone::utc()); };
    const struct {
        TAdoFieldType Type;
        QVariant Stored;
        QString Shown;
        QString Expected;
        // Each row also checks that Neighbour is rejected.
        QVariant Neighbour; // a value the shown text would also (or instead) select
    } cases[] = {
        {TAdoFieldType::Float, 0.1 + 0.2, "0.3", "0.30000000000000004", 0.3},
        {TAdoFieldType::Float, 1.0 / 3, "0.333333333333333", "0.3333333333333333", 0.333333333333333},
        {TAdoFieldType::Float, 0.1, "0.1", "0.1", 0.1000000000000001},             // exact: kept as shown
        {TAdoFieldType::Float, 1e-7, "1E-7", "1E-7", 2e-7},
        {TAdoFieldType::Integer, qint64(12345678901), "12345678901", "12345678901", qint64(12345678902)},
        {TAdoFieldType::DateTime, wallClock(500), "2024/01/02 10:00:00", "2024/01/02 10:00:00.500", wallClock(0)},
        {TAdoFieldType::DateTime, wallClock(0), "2024/01/02 10:00:00", "2024/01/02 10:00:00", wallClock(1)},
        {TAdoFieldType::DateTime, QStringLiteral("2024-01-02 10:00:00.123"), "2024-01-02 10:00:00.123",
         "2024-01-02 10:00:00.123", QStringLiteral("2024-01-02 10:00:00")},
        {TAdoFieldType::DateTime, ides(-44, 0), "0044/03/15 17:53:28 BC", "0044/03/15 17:53:28 BC", ides(44, 0)},
        {TAdoFieldType::DateTime, ides(-44, 500), "0044/03/15 17:53:28 BC", "0044/03/15 17:53:28.500 BC", ides(-44, 0)},
        {TAdoFieldType::Time, QTime(10, 11, 12, 250), "10:11:12", "10:11:12.250", QTime(10, 11, 12)},
        {TAdoFieldType::Time, QTime(10, 11, 12), "10:11:12", "10:11:12", QTime(10, 11, 13)},
    };
    // For each case: build the exact text, wrap it in a condition on V, then require that the
    // condition keeps Stored and rejects Neighbour.
    for (const auto& c : cases) {
        // The field class decides how Condition quotes the value.
        const TAdoFieldClass fieldClass = AdoFieldClassOf(c.Type);
        const QString text = AdoFilterText::ExactValueText(c.Stored, c.Shown, fieldClass);
        EXPECT_EQ(text, c.Expected);
        const QString filter = AdoFilterText::Condition("V", fieldClass, false, text);
        EXPECT_TRUE(OneFieldMatches(c.Type, filter, c.Stored)) << filter.toStdString();
        EXPECT_FALSE(OneFieldMatches(c.Type, filter, c.Neighbour)) << filter.toStdString();
    }
}

// BCD values stored as text are compared as decimals. The two 23-digit values differ only in the
// last digit and would be one double, yet only the matching one is equal. Trailing zeros, a
// leading dot and negative zero all compare by value. A literal with an exponent is compared as a
// number.
TEST(AdoFilter, DecimalsStoredAsTextCompareExactly)
{
    const struct {
        const char* Filter;
        const char* Stored;
        bool Expected;
    } cases[] = {
        {"V = 12345678901234567890.123", "12345678901234567890.123", true},
        {"V = 12345678901234567890.124", "12345678901234567890.123", false}, // one double for both
        {"V < 12345678901234567890.124", "12345678901234567890.123", true},
        {"V = 1234.5", "1234.50", true},
        {"V = 0.5", ".5", true},
        {"V < -1.25", "-1.5", true},
        {"V > -1.25", "-1.5", false},
        {"V = 0", "-0.00", true},
        {"V = 1E-7", "0.0000001", true}, // an exponent: compared as a number
    };
    // The stored value is passed as a QString, not as a number.
    for (const auto& c : cases)
        EXPECT_EQ(OneFieldMatches(TAdoFieldType::BCD, QString::fromUtf8(c.Filter), QString::fromUtf8(c.Stored)), c.Expected)
            << c.Filter << " on " << c.Stored;
}
