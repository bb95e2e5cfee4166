/*
 * Holds two fixed word lists and answers whether a token is one of their words, ignoring ASCII
 * case. Each list is loaded on first use into a set of views over its literals. A lookup
 * upper-cases the token into a stack buffer and asks the set. Any character outside ASCII makes
 * the answer false, so a word with such a letter is never a keyword. KeywordUpper gives the
 * written form of a word that matched.
 */
#include "editor/VgSQLFmtKeywords.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace {

// Clause keywords, the words the layout puts on lines of their own. Compounds are listed whole:
// two adjacent clause keywords merge only when their pair stands here. "UNION ALL" stands here
// but never forms, because ALL alone is no clause keyword.
const char16_t* const ClauseKeywords[] = {
    u"SELECT", u"DISTINCT", u"FROM", u"INNER", u"LEFT", u"RIGHT", u"FULL", u"CROSS", u"OUTER",
    u"JOIN", u"INNER JOIN", u"LEFT JOIN", u"RIGHT JOIN", u"FULL JOIN", u"CROSS JOIN",
    u"LEFT OUTER", u"RIGHT OUTER", u"LEFT OUTER JOIN", u"RIGHT OUTER JOIN", u"FULL OUTER",
    u"FULL OUTER JOIN", u"WHERE", u"BY", u"ORDER", u"GROUP", u"ORDER BY", u"GROUP BY", u"HAVING",
    u"UNION", u"UNION ALL", u"INSERT", u"INTO", u"INSERT INTO", u"VALUES", u"UPDATE", u"SET",
    u"DELETE", u"EXEC", u"EXECUTE", u"CREATE", u"ALTER", u"DROP", u"TABLE", u"VIEW", u"PROCEDURE",
    u"INDEX", u"TRIGGER", u"SYNONYM", u"CREATE TABLE", u"CREATE VIEW", u"CREATE PROCEDURE",
    u"CREATE INDEX", u"CREATE TRIGGER", u"CREATE SYNONYM", u"ALTER TABLE", u"ALTER VIEW",
    u"ALTER PROCEDURE", u"ALTER INDEX", u"ALTER TRIGGER", u"ALTER SYNONYM", u"DROP TABLE",
    u"DROP VIEW", u"DROP PROCEDURE", u"DROP INDEX", u"DROP TRIGGER", u"DROP SYNONYM", u"KEY",
    u"PRIMARY", u"FOREIGN", u"PRIMARY KEY", u"FOREIGN KEY", u"AND", u"OR",
};

// LEFT and RIGHT also stand among the clause keywords, and TVgSQLToken checks those first. So
// these two entries never decide a token's kind.
const char16_t* const FunctionNames[] = {
    u"ABS", u"ACOS", u"ADD_MONTHS", u"APP_NAME", u"ASCII", u"ASCIISTR", u"ASIN", u"ATAN",
    u"ATAN2", u"ATN2", u"AVG", u"BFILENAME", u"BIN_TO_NUM", u"BINARY_CHECKSUM", u"BITAND",
    u"BITOR", u"BITXOR", u"CASE", u"CAST", u"CEIL", u"CEILING", u"CHAR", u"CHARINDEX",
    u"CHARTOROWID", u"CHECKSUM", u"CHECKSUM_AGG", u"CHR", u"COALESCE", u"COLLATIONPROPERTY",
    u"COMPOSE", u"CONCAT", u"CONVERT", u"COS", u"COSH", u"COT", u"COUNT", u"COUNT_BIG",
    u"CURRENT_DATE", u"CURRENT_TIMESTAMP", u"CURRENT_USER", u"CV", u"DATALENGTH", u"DATEADD",
    u"DATEDIFF", u"DATENAME", u"DATEPART", u"DAY", u"DBTIMEZONE", u"DECODE", u"DECOMPOSE",
    u"DEGREES", u"DEPTH", u"DEREF", u"DIFFERENCE", u"DUMP", u"EMPTY_BLOB", u"EMPTY_CLOB",
    u"EXISTSNODE", u"EXP", u"EXTRACT", u"EXTRACTVALUE", u"FLOOR", u"FORMATMESSAGE", u"FROM_TZ",
    u"GETANSINULL", u"GETDATE", u"GETUTCDATE", u"GREATEST", u"GROUPING", u"HEXTORAW", u"HOST_ID",
    u"HOST_NAME", u"IDENT_CURRENT", u"IDENT_INCR", u"IDENT_SEED", u"IDENTITY", u"INITCAP",
    u"INSTR", u"ISDATE", u"ISNULL", u"ISNUMERIC", u"LAST_DAY", u"LEAST", u"LEFT", u"LEN",
    u"LENGTH", u"LN", u"LNNVL", u"LOCALTIMESTAMP", u"LOG", u"LOG10", u"LOWER", u"LPAD", u"LTRIM",
    u"MAX", u"MIN", u"MOD", u"MONTH", u"MONTHS_BETWEEN", u"NANVL", u"NCHAR", u"NCHR", u"NEW_TIME",
    u"NEWID", u"NEXT_DAY", u"NLS_CHARSET", u"NLS_CHARSET_ID", u"NLS_CHARSET_NAME", u"NLS_INITCAP",
    u"NLS_LOWER", u"NLS_UPPER", u"NLSSORT", u"NULLIF", u"NUMTODSINTERVAL", u"NUMTOYMINTERVAL",
    u"NVL", u"NVL2", u"ORA_HASH", u"PARSENAME", u"PATH", u"PATINDEX", u"PERMISSIONS", u"PI",
    u"POWER", u"PRESENTNNV", u"PRESENTV", u"PREV_DAY", u"PREVIOUS", u"QUOTENAME", u"RADIANS",
    u"RAWTOHEX", u"RAWTONHEX", u"REF", u"REGEXP_INSTR", u"REGEXP_REPLACE", u"REGEXP_SUBSTR",
    u"REMAINDER", u"REPLACE", u"REPLICATE", u"REVERSE", u"RIGHT", u"ROUND", u"ROUNDUP",
    u"ROWCOUNT_BIG", u"ROWIDTOCHAR", u"ROWIDTONCHAR", u"RPAD", u"RTRIM", u"SCN_TO_TIMESTAMP",
    u"SCOPE_IDENTITY", u"SERVERPROPERTY", u"SESSION_USER", u"SESSIONPROPERTY", u"SESSIONTIMEZONE",
    u"SIGN", u"SIN", u"SINH", u"SQRT", u"STATS_DATE", u"STDEV", u"STDEVP", u"SUBSTR", u"SUM",
    u"SYS_CONNECT_BY_PATH", u"SYS_CONTEXT", u"SYS_DBURIGEN", u"SYS_EXTRACT_UTC", u"SYS_GUID",
    u"SYS_TYPEID", u"SYS_XMLAGG", u"SYS_XMLGEN", u"SYSDATE", u"SYSTEM_USER", u"SYSTIMESTAMP",
    u"TAN", u"TANH", u"TIMESTAMP_TO_SCN", u"TO_BINARY_DOUBLE", u"TO_BINARY_FLOAT", u"TO_CHAR",
    u"TO_CLOB", u"TO_DATE", u"TO_DSINTERVAL", u"TO_LOB", u"TO_MULTI_BYTE", u"TO_NCHAR",
    u"TO_NCLOB", u"TO_NUMBER", u"TO_SINGLE_BYTE", u"TO_TIMESTAMP", u"TO_TIMESTAMP_TZ",
    u"TO_YMINTERVAL", u"TRANSLATE", u"TREAT", u"TRIM", u"TRUNC", u"TZ_OFFSET", u"UID", u"UNISTR",
    u"UPDATEXML", u"UPPER", u"USER", u"USER_NAME", u"VALUE", u"VAR", u"VARP", u"VSIZE", u"XMLAGG",
    u"XMLCOLATTVAL", u"XMLCONCAT", u"XMLFOREST", u"XMLSEQUENCE", u"XMLTRANSFORM", u"YEAR",
};

// Looked up for every token of a script, so the lookup neither allocates nor hashes more
// than the few characters a keyword can have.
class TKeywordSet {
public:
    // Takes the array by reference, so N is the list's own length. The set stores views of static
    // literals, which stay valid for the whole run, so no text is copied.
    template <std::size_t N>
    explicit TKeywordSet(const char16_t* const (&words)[N])
    {
        // A word listed twice is stored once, and m_maxLength ends as the length of the longest
        // word.
        for (std::u16string_view word : words) {
            m_words.insert(word);
            m_maxLength = std::max(m_maxLength, word.size());
        }
    }

    bool Contains(QStringView text) const
    {
        const std::size_t length = std::size_t(text.size());
        // Text longer than the longest word is refused before any copy. The fixed bound also keeps
        // the copy inside the buffer, whatever the lists hold.
        if (length == 0 || length > m_maxLength || length > MaxKeywordLength)
            return false;
        char16_t upper[MaxKeywordLength];
        for (std::size_t i = 0; i < length; ++i) {
            char16_t c = text[qsizetype(i)].unicode();
            // The lists hold only ASCII, so any code unit above 0x7F, a surrogate included, can
            // never match.
            if (c > 0x7F)
                return false;
            // Example: "Left Join" is folded to "LEFT JOIN" and found. "LEFT  JOIN", with two
            // blanks, is not found, since the compounds hold one blank, as MergeCompoundKeywords
            // joins them.
            if (c >= u'a' && c <= u'z')
                c -= u'a' - u'A';
            upper[i] = c;
        }
        // The view points into the stack buffer and is used only for this lookup, so it never
        // outlives the buffer.
        return m_words.contains(std::u16string_view(upper, length));
    }

private:
    static constexpr std::size_t MaxKeywordLength = 32;
    std::unordered_set<std::u16string_view> m_words;   // views of the static lists above
    std::size_t m_maxLength = 0;
};

} // namespace

// Only a to z are raised: "cast" becomes "CAST" and every other character is kept. This differs
// from QString::toUpper, which also folds letters beyond ASCII.
QString KeywordUpper(QStringView text)
{
    QString upper = text.toString();
    for (QChar& c : upper) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return upper;
}

bool IsClauseKeyword(QStringView text)
{
    // A function-local static is built once, on the first call, and C++ makes that first build
    // thread-safe; later calls only look words up.
    static const TKeywordSet clauses(ClauseKeywords);
    return clauses.Contains(text);
}

bool IsFunctionName(QStringView text)
{
    static const TKeywordSet functions(FunctionNames);
    return functions.Contains(text);
}
