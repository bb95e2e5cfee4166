/*
 * Maps a column's declared type text to a field definition by scanning an ordered rule table for
 * the first word that fits. Any "(n[,m])" after the type is then read as a length, or as a
 * precision and scale. A separate list names the ordinary string types of SQLite and PostgreSQL
 * for a yes-or-no test on a driver's type name.
 */
#include "platform/ado/AdoTypeTable.h"

#include <QRegularExpression>

namespace {

// Exact compares the whole upper-cased declared type, size included. Contains finds the word
// anywhere in it.
enum class TMatch { Contains, Exact };
// How the "(n[,m])" after a type name is read: not at all, as a length in characters (without
// one the string is unbounded), or as a decimal's precision and scale.
enum class TSizeRule { None, Length, Digits };

struct TDeclaredTypeRule {
    const char* Word;
    TMatch Match;
    TAdoFieldType Type;
    TSizeRule Size;
};

// First match wins, so the longer words come before the words they contain.
const TDeclaredTypeRule kDeclaredTypes[] = {
    {"BOOL", TMatch::Contains, TAdoFieldType::Boolean, TSizeRule::None},
    {"BIT", TMatch::Exact, TAdoFieldType::Boolean, TSizeRule::None},
    {"BIGINT", TMatch::Contains, TAdoFieldType::Largeint, TSizeRule::None},
    {"INT8", TMatch::Contains, TAdoFieldType::Largeint, TSizeRule::None},
    {"SMALLINT", TMatch::Contains, TAdoFieldType::Smallint, TSizeRule::None},
    {"TINYINT", TMatch::Contains, TAdoFieldType::Smallint, TSizeRule::None},
    {"INT", TMatch::Contains, TAdoFieldType::Integer, TSizeRule::None},
    {"GUID", TMatch::Contains, TAdoFieldType::Guid, TSizeRule::None},
    {"UUID", TMatch::Contains, TAdoFieldType::Guid, TSizeRule::None},
    // Strings: SQLite's TEXT is its ordinary string; CHAR and VARCHAR without a length too.
    {"TEXT", TMatch::Exact, TAdoFieldType::WideString, TSizeRule::None},
    {"VARCHAR", TMatch::Contains, TAdoFieldType::WideString, TSizeRule::Length},
    {"VARYING", TMatch::Contains, TAdoFieldType::WideString, TSizeRule::Length},
    {"CHAR", TMatch::Contains, TAdoFieldType::FixedChar, TSizeRule::Length},
    {"STRING", TMatch::Contains, TAdoFieldType::WideString, TSizeRule::None},
    // Long text.
    {"CLOB", TMatch::Contains, TAdoFieldType::WideMemo, TSizeRule::None},
    {"MEMO", TMatch::Contains, TAdoFieldType::WideMemo, TSizeRule::None},
    {"TEXT", TMatch::Contains, TAdoFieldType::WideMemo, TSizeRule::None},
    {"BLOB", TMatch::Contains, TAdoFieldType::Blob, TSizeRule::None},
    {"BINARY", TMatch::Contains, TAdoFieldType::Blob, TSizeRule::None},
    {"IMAGE", TMatch::Contains, TAdoFieldType::Blob, TSizeRule::None},
    {"BYTEA", TMatch::Contains, TAdoFieldType::Blob, TSizeRule::None},
    {"REAL", TMatch::Contains, TAdoFieldType::Float, TSizeRule::None},
    {"FLOA", TMatch::Contains, TAdoFieldType::Float, TSizeRule::None},
    {"DOUB", TMatch::Contains, TAdoFieldType::Float, TSizeRule::None},
    {"MONEY", TMatch::Contains, TAdoFieldType::Currency, TSizeRule::None},
    {"CURRENCY", TMatch::Contains, TAdoFieldType::Currency, TSizeRule::None},
    {"NUMERIC", TMatch::Contains, TAdoFieldType::BCD, TSizeRule::Digits},
    {"DECIMAL", TMatch::Contains, TAdoFieldType::BCD, TSizeRule::Digits},
    {"DATETIME", TMatch::Contains, TAdoFieldType::DateTime, TSizeRule::None},
    {"TIMESTAMP", TMatch::Contains, TAdoFieldType::DateTime, TSizeRule::None},
    {"DATE", TMatch::Contains, TAdoFieldType::Date, TSizeRule::None},
    {"TIME", TMatch::Contains, TAdoFieldType::Time, TSizeRule::None},
};

// The type names (without a length) that SQLite and PostgreSQL use for their ordinary strings.
const char* const kOrdinaryStringNames[] = {"text", "varchar", "character varying", "char", "character",
                                            "bpchar", "nvarchar", "nchar", "string"};

} // namespace

TAdoFieldDef AdoFieldDefFromDeclaredType(const QString& name, const QString& declared)
{
    TAdoFieldDef def;
    def.Name = name;
    def.DeclaredType = declared;
    // Upper-casing and trimming make the match blind to case and to surrounding blanks. An empty
    // type leaves the definition with only its name and declared text.
    const QString upper = declared.trimmed().toUpper();
    if (upper.isEmpty())
        return def;
    // Finds the first parenthesised number or number pair anywhere in the text, such as "(20)" or
    // "(10, 2)".
    static const QRegularExpression sizePattern(QStringLiteral("\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)"));
    const QRegularExpressionMatch size = sizePattern.match(upper);
    for (const TDeclaredTypeRule& rule : kDeclaredTypes) {
        // Example: "TEXT" hits the Exact TEXT rule and becomes an unbounded wide string.
        // "LONGTEXT" fails that rule and falls to the later Contains TEXT rule, giving a wide
        // memo.
        const bool matches = rule.Match == TMatch::Exact ? upper == QLatin1String(rule.Word)
                                                         : upper.contains(QLatin1String(rule.Word));
        if (!matches)
            continue;
        def.DataType = rule.Type;
        switch (rule.Size) {
        case TSizeRule::None:
            break;
        case TSizeRule::Length:
            // "VARCHAR(20)" gives a wide string of size 20 and "CHAR(10)" a fixed char of size 10.
            // "CHAR" or "CHAR(0)" has no usable length and becomes an unbounded wide string
            // instead.
            if (size.hasMatch() && size.captured(1).toInt() > 0)
                def.Size = size.captured(1).toInt();
            else
                def.DataType = TAdoFieldType::WideString; // no length: unbounded
            break;
        case TSizeRule::Digits:
            // "NUMERIC(10,2)" gives precision 10 and scale 2. "NUMERIC(10)" has an empty second
            // group, which reads as scale 0. With no size at all, both stay 0.
            def.Precision = size.hasMatch() ? size.captured(1).toInt() : 0;
            def.Scale = size.hasMatch() ? size.captured(2).toInt() : 0;
            break;
        }
        return def;
    }
    // When no rule fits, the definition keeps its default type.
    return def;
}

bool AdoIsOrdinaryStringTypeName(const QString& typeName)
{
    // Only the part before '(' counts, compared without case: "VARCHAR(255)" and "character
    // varying (10)" both match, but "longtext" does not.
    const QString bare = typeName.section(u'(', 0, 0).trimmed();
    for (const char* name : kOrdinaryStringNames)
        if (bare.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
