/*
 * Finds the table references of one SQL statement and cuts scripts at their semicolons. SetSQL
 * tokenizes the text and keeps only significant tokens. Parse then walks them with a small state:
 * after FROM, JOIN, UPDATE, INTO or a comma in a FROM list it expects a reference and hands it to
 * ReadReference, which returns the token index to carry on from. Parentheses met anywhere else are
 * skipped whole. The free functions run the tokenizer directly, so semicolons inside strings,
 * quoted names and comments never count.
 */
#include "platform/sqlparser/SqlStatementParser.h"

#include <array>

namespace {

// Words that end a FROM list: what follows them is no table.
constexpr std::array<QStringView, 17> kListEnders = {
    u"WHERE", u"GROUP", u"ORDER", u"HAVING", u"UNION", u"EXCEPT", u"INTERSECT", u"MINUS", u"SELECT",
    u"SET", u"VALUES", u"LIMIT", u"OFFSET", u"FETCH", u"RETURNING", u"WINDOW", u"FOR",
};

// Words that follow a table reference and so can never be its alias.
constexpr std::array<QStringView, 24> kNotAliases = {
    u"JOIN", u"INNER", u"LEFT", u"RIGHT", u"FULL", u"CROSS", u"OUTER", u"NATURAL", u"ON", u"USING",
    u"WITH", u"DEFAULT", u"INTO", u"FROM", u"TABLESAMPLE", u"LATERAL", u"AND", u"OR", u"NOT",
    u"STRAIGHT_JOIN", u"QUALIFY", u"OUTPUT", u"OPTION", u"WHEN",
};

// Compares without regard to ASCII case, so "where" matches "WHERE".
template <size_t N>
bool IsOneOf(QStringView word, const std::array<QStringView, N>& keywords)
{
    for (QStringView keyword : keywords)
        if (IsSqlKeyword(word, keyword))
            return true;
    return false;
}

} // namespace

void TSqlStatementParser::SetSQL(const QString& sql)
{
    // The text is stored first, because tokens hold only positions and TokenText reads them from
    // m_SQL.
    m_SQL = sql;
    m_Tokens.clear();
    for (const TSqlToken& token : TokenizeSql(m_SQL))
        if (!token.IsTrivia())
            m_Tokens.push_back(token);
    // Parse only appends, so the old references are removed first.
    m_References.clear();
    Parse();
}

bool TSqlStatementParser::IsNameAt(size_t k) const
{
    // An index past the end gives false, so callers may look ahead without their own bound checks.
    return k < m_Tokens.size()
           && (m_Tokens[k].Kind == TSqlTokenKind::Word || m_Tokens[k].Kind == TSqlTokenKind::QuotedName);
}

bool TSqlStatementParser::IsKeywordAt(size_t k, QStringView upperKeyword) const
{
    return k < m_Tokens.size() && m_Tokens[k].Kind == TSqlTokenKind::Word && IsSqlKeyword(TokenText(k), upperKeyword);
}

size_t TSqlStatementParser::MatchingParenthesis(size_t open) const
{
    // Counts depth from the opening token: for "( a ( b ) )" from index 0, depth goes 1, 2, 1, 0,
    // and index 5 is returned. open must be a valid index.
    int depth = 0;
    for (size_t k = open; k < m_Tokens.size(); ++k) {
        if (IsSymbolAt(k, u'('))
            ++depth;
        else if (IsSymbolAt(k, u')') && --depth == 0)
            return k;
    }
    return m_Tokens.size() - 1; // unclosed: to the end of the text
}

void TSqlStatementParser::Parse()
{
    enum class TExpect { Nothing, Table, InsertTarget };
    TExpect expect = TExpect::Nothing;
    bool inFromList = false;
    size_t k = 0;
    while (k < m_Tokens.size()) {
        const TSqlToken& token = m_Tokens[k];
        if (token.IsSymbol(m_SQL, u';')) {
            // A later statement replaces this one; a trailing ";" alone starts none.
            if (k + 1 < m_Tokens.size())
                m_References.clear();
            expect = TExpect::Nothing;
            inFromList = false;
            ++k;
            continue;
        }
        // A "(" where a table is expected is read as a derived table.
        if (expect != TExpect::Nothing && (IsNameAt(k) || token.IsSymbol(m_SQL, u'('))) {
            // ONLY and LATERAL keep the expectation, so "FROM ONLY t" reads t.
            const bool modifier = IsKeywordAt(k, u"ONLY") || IsKeywordAt(k, u"LATERAL");
            if (modifier) {
                ++k;
                continue;
            }
            k = ReadReference(k, expect == TExpect::InsertTarget);
            expect = TExpect::Nothing;
            continue;
        }
        // Any other token ends the expectation; a comma or keyword below may set it again.
        expect = TExpect::Nothing;
        if (token.IsSymbol(m_SQL, u'(')) {
            // Parentheses outside a reference are skipped whole, so a FROM inside a sub-query in a
            // condition never starts a list.
            k = MatchingParenthesis(k) + 1;
            continue;
        }
        if (token.IsSymbol(m_SQL, u',') && inFromList)
            expect = TExpect::Table;
        if (token.Kind == TSqlTokenKind::Word) {
            const QStringView word = TokenText(k);
            // Both SELECT ... FROM and DELETE FROM are read through this word.
            if (IsSqlKeyword(word, u"FROM")) {
                inFromList = true;
                expect = TExpect::Table;
            } else if (IsSqlKeyword(word, u"JOIN") || IsSqlKeyword(word, u"UPDATE")) {
                expect = TExpect::Table;
            } else if (IsSqlKeyword(word, u"INTO")) {
                expect = TExpect::InsertTarget;
            } else if (IsOneOf(word, kListEnders)) {
                inFromList = false;
            }
        }
        ++k;
    }
}

// Example: for "dbo.t1 AS a, t2" with k at dbo, last moves to t1. TableName is "t1", OwnerPrefix
// is "dbo.", Alias is "a" and Text is "dbo.t1 AS a", and the index of "," is returned.
size_t TSqlStatementParser::ReadReference(size_t k, bool columnListMayFollow)
{
    TSqlTableReference reference;
    const int start = m_Tokens[k].Start;
    int end = start;
    size_t next = k;
    if (m_Tokens[k].IsSymbol(m_SQL, u'(')) {
        const size_t close = MatchingParenthesis(k);
        reference.Derived = true;
        end = m_Tokens[close].End();
        next = close + 1;
    } else {
        size_t last = k;
        // Each "." followed by a name moves last on by two, so "db.dbo.t" ends at t.
        while (IsSymbolAt(last + 1, u'.') && IsNameAt(last + 2))
            last += 2;
        reference.TableName = TokenText(last).toString();
        reference.OwnerPrefix = m_SQL.mid(start, m_Tokens[last].Start - start);
        end = m_Tokens[last].End();
        next = last + 1;
        // A table function's arguments; after INSERT INTO a column list, which ends the target.
        if (IsSymbolAt(next, u'(') && !columnListMayFollow) {
            const size_t close = MatchingParenthesis(next);
            end = m_Tokens[close].End();
            next = close + 1;
        }
    }
    // When AS is followed by no alias, next stays before AS, and Parse meets AS as a plain word.
    size_t alias = next;
    if (IsKeywordAt(alias, u"AS"))
        ++alias;
    // A quoted name is always taken as an alias; a bare word only when it is in neither keyword
    // list.
    const bool aliasFollows = IsNameAt(alias)
                              && (m_Tokens[alias].Kind == TSqlTokenKind::QuotedName
                                  || (!IsOneOf(TokenText(alias), kListEnders) && !IsOneOf(TokenText(alias), kNotAliases)));
    if (aliasFollows) {
        reference.Alias = TokenText(alias).toString();
        end = m_Tokens[alias].End();
        next = alias + 1;
    }
    reference.Text = m_SQL.mid(start, end - start);
    m_References.push_back(std::move(reference));
    return next;
}

void ForEachStatementEnd(QStringView sql, const std::function<bool(int)>& cut)
{
    // The tokenizer keeps strings, quoted names and comments as single tokens, so a ";" inside
    // them never forms a Symbol token.
    TSqlTokenizer tokenizer(sql);
    TSqlToken token;
    while (tokenizer.Next(token))
        if (token.IsSymbol(sql, u';') && !cut(token.Start + 1))
            return;
}

std::vector<TSqlStatementSpan> SplitSqlStatements(QStringView sql)
{
    std::vector<TSqlStatementSpan> spans;
    // Example: in "a;b" the ";" is at position 2, giving {1, 2}; start becomes 3, which is not
    // past the size 3, so {3, 3} follows. For "a;" no second span is made.
    int start = 1;
    ForEachStatementEnd(sql, [&](int end) {
        spans.push_back({start, end});
        start = end + 1;
        return true;
    });
    // Text after the last ";" makes a statement even when it holds only blanks.
    if (start <= int(sql.size()))
        spans.push_back({start, int(sql.size())});
    return spans;
}

bool HoldsSeveralStatements(QStringView sql)
{
    bool afterSemicolon = false;
    TSqlTokenizer tokenizer(sql);
    TSqlToken token;
    while (tokenizer.Next(token)) {
        if (token.IsTrivia())
            continue;
        // Extra semicolons alone do not count: "a;;" gives false, "a; b" gives true.
        if (afterSemicolon && !token.IsSymbol(sql, u';'))
            return true;
        if (token.IsSymbol(sql, u';'))
            afterSemicolon = true;
    }
    return false;
}
