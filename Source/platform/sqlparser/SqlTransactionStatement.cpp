#include "platform/sqlparser/SqlTransactionStatement.h"

#include "platform/sqlparser/SqlStatementParser.h"
#include "platform/sqlparser/SqlTokenizer.h"

#include <initializer_list>
#include <vector>

namespace {

// The words of the statement's leading part: blanks and comments left out, up to the first ";".
class TLeadingWords {
public:
    explicit TLeadingWords(QStringView sql) : m_sql(sql)
    {
        for (const TSqlToken& token : TokenizeSql(sql)) {
            if (token.IsTrivia())
                continue;
            if (token.IsSymbol(sql, u';'))
                break;
            m_tokens.push_back(token);
        }
    }

    size_t Count() const { return m_tokens.size(); }
    bool Is(size_t k, QStringView upperKeyword) const
    {
        return k < m_tokens.size() && m_tokens[k].Kind == TSqlTokenKind::Word
               && IsSqlKeyword(m_tokens[k].TextIn(m_sql), upperKeyword);
    }
    bool IsAnyOf(size_t k, std::initializer_list<QStringView> keywords) const
    {
        for (QStringView keyword : keywords)
            if (Is(k, keyword))
                return true;
        return false;
    }
    bool IsName(size_t k) const
    {
        return k < m_tokens.size()
               && (m_tokens[k].Kind == TSqlTokenKind::Word || m_tokens[k].Kind == TSqlTokenKind::QuotedName);
    }
    // The text from word k to the last word, as typed; empty when k is past the end.
    QString TextFrom(size_t k) const
    {
        if (k >= m_tokens.size())
            return QString();
        const int start = m_tokens[k].Start;
        return m_sql.mid(start, m_tokens.back().End() - start).toString();
    }

private:
    QStringView m_sql;
    std::vector<TSqlToken> m_tokens;
};

bool StartsTransactionModes(const TLeadingWords& words, size_t k)
{
    return words.IsAnyOf(k, {u"ISOLATION", u"READ", u"NOT", u"DEFERRABLE"});
}

// BEGIN [DEFERRED|IMMEDIATE|EXCLUSIVE] [WORK|TRANSACTION [name]] [modes]; START TRANSACTION [modes].
// The index of the first word after BEGIN [WORK|TRANSACTION] or START TRANSACTION (SQLite's
// locking word stays among the options, which only SQLite reads), or 0 when the words are no
// such statement.
size_t BeginOptionsAt(const TLeadingWords& words)
{
    if (words.Is(0, u"START"))
        return words.Is(1, u"TRANSACTION") ? 2 : 0;
    if (!words.Is(0, u"BEGIN"))
        return 0;
    size_t k = 1;
    const bool locking = words.IsAnyOf(k, {u"DEFERRED", u"IMMEDIATE", u"EXCLUSIVE"});
    if (locking)
        ++k;
    const bool transactionWord = words.Is(k, u"TRANSACTION");
    if (transactionWord || words.Is(k, u"WORK"))
        ++k;
    const size_t options = locking ? 1 : k;
    if (k == words.Count() || StartsTransactionModes(words, k))
        return options;
    // SQLite's transaction name, which it ignores.
    if (transactionWord && words.IsName(k) && k + 1 == words.Count())
        return options;
    return 0;
}

// COMMIT|END|ROLLBACK|ABORT [WORK|TRANSACTION [name]] [AND [NO] CHAIN]; true when the words are
// such a statement, with chain set for AND CHAIN.
bool ReadsAsTransactionEnd(const TLeadingWords& words, bool& chain)
{
    size_t k = 1;
    const bool transactionWord = words.Is(k, u"TRANSACTION");
    if (transactionWord || words.Is(k, u"WORK"))
        ++k;
    if (transactionWord && words.IsName(k) && !words.IsAnyOf(k, {u"AND", u"TO"}) && k + 1 == words.Count())
        ++k;
    if (k == words.Count())
        return true;
    if (!words.Is(k, u"AND"))
        return false; // ROLLBACK TO SAVEPOINT, COMMIT PREPARED, END IF ...
    const bool no = words.Is(k + 1, u"NO");
    const size_t chainAt = k + (no ? 2 : 1);
    if (!words.Is(chainAt, u"CHAIN") || chainAt + 1 != words.Count())
        return false;
    chain = !no;
    return true;
}

} // namespace

TSqlTransactionStatement ReadTransactionStatement(QStringView sql)
{
    TSqlTransactionStatement statement;
    const TLeadingWords words(sql);
    if (const size_t options = BeginOptionsAt(words)) {
        statement.Kind = TSqlTransactionKind::Begin;
        statement.Options = words.TextFrom(options);
    } else if (words.IsAnyOf(0, {u"COMMIT", u"END"}) && ReadsAsTransactionEnd(words, statement.Chain)) {
        statement.Kind = TSqlTransactionKind::Commit;
    } else if (words.IsAnyOf(0, {u"ROLLBACK", u"ABORT"}) && ReadsAsTransactionEnd(words, statement.Chain)) {
        statement.Kind = TSqlTransactionKind::Rollback;
    } else {
        return TSqlTransactionStatement();
    }
    statement.Text = words.TextFrom(0);
    statement.AmongOthers = HoldsSeveralStatements(sql);
    return statement;
}
