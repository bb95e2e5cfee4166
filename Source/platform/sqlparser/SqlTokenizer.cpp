/*
 * Splits SQL text into tokens one at a time. Next looks at the current character and the one after
 * it, picks a kind, and moves m_Pos to the token's end. Quoted runs and block comments find their
 * end through QuotedEnd or indexOf; when they never close, they take the rest of the text and set
 * Closed to false. TokenizeSql gathers all tokens, trivia included, while SqlUnquotedName and
 * IsSqlKeyword work on the text of a single token.
 */
#include "platform/sqlparser/SqlTokenizer.h"

namespace {

bool IsBlank(QChar c)
{
    // Every control character counts as a blank, as does the ideographic space U+3000.
    return c.unicode() <= 0x20 || c == QChar(0x3000);
}

bool IsWordCharacter(QChar c)
{
    const char16_t u = c.unicode();
    // "$", "#" and "@" count as word characters, so "#temp" and "@p" are one word each.
    if (u < 128)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '$'
               || u == '#' || u == '@';
    // Japanese and other scripts, and both halves of a surrogate pair, are part of names.
    return !IsBlank(c);
}

// The end of a quoted run opened at start by `close` (doubled closers stand for one); the end
// of the text, with closed false, when it never closes.
int QuotedEnd(QStringView sql, int start, char16_t close, bool doubledCloserEscapes, bool& closed)
{
    const int size = int(sql.size());
    int i = start + 1;
    while (i < size) {
        if (sql[i] == close) {
            // Example: in 'it''s' the doubled quote is stepped over, and the run ends after the
            // last quote.
            if (doubledCloserEscapes && i + 1 < size && sql[i + 1] == close) {
                i += 2;
                continue;
            }
            closed = true;
            return i + 1;
        }
        ++i;
    }
    closed = false;
    return size;
}

} // namespace

bool TSqlTokenizer::Next(TSqlToken& token)
{
    const QStringView sql = m_SQL;
    const int size = int(sql.size());
    const int i = m_Pos;
    if (i >= size)
        return false;
    const QChar c = sql[i];
    // 0 stands for "no next character" and matches none of the characters tested below.
    const char16_t next = i + 1 < size ? sql[i + 1].unicode() : 0;
    token.Start = i;
    // Closed is reset for each token, because callers reuse one token object.
    token.Closed = true;
    int end = i + 1;
    if (IsBlank(c)) {
        token.Kind = TSqlTokenKind::Blank;
        while (end < size && IsBlank(sql[end]))
            ++end;
    } else if (c == u'-' && next == u'-') {
        token.Kind = TSqlTokenKind::Comment;
        // The line end is left out of the comment, so the newline starts the next Blank token.
        while (end < size && sql[end] != u'\n' && sql[end] != u'\r')
            ++end;
    } else if (c == u'/' && next == u'*') {
        token.Kind = TSqlTokenKind::Comment;
        const int close = int(sql.indexOf(u"*/", i + 2));
        token.Closed = close >= 0;
        end = close < 0 ? size : close + 2;
    } else if (c == u'\'') {
        token.Kind = TSqlTokenKind::String;
        end = QuotedEnd(sql, i, u'\'', true, token.Closed);
    } else if (c == u'"') {
        token.Kind = TSqlTokenKind::QuotedName;
        end = QuotedEnd(sql, i, u'"', true, token.Closed);
    } else if (c == u'`') {
        token.Kind = TSqlTokenKind::QuotedName;
        end = QuotedEnd(sql, i, u'`', true, token.Closed);
    } else if (c == u'[') {
        token.Kind = TSqlTokenKind::QuotedName;
        // Brackets do not escape by doubling: "[a]]" ends at the first "]".
        end = QuotedEnd(sql, i, u']', false, token.Closed);
    } else if (IsWordCharacter(c)) {
        token.Kind = TSqlTokenKind::Word;
        while (end < size && IsWordCharacter(sql[end]))
            ++end;
    } else {
        // Any other character is a one-character symbol, so every call moves on by at least one
        // unit.
        token.Kind = TSqlTokenKind::Symbol;
    }
    token.Length = end - i;
    m_Pos = end;
    return true;
}

std::vector<TSqlToken> TokenizeSql(QStringView sql)
{
    std::vector<TSqlToken> tokens;
    TSqlTokenizer tokenizer(sql);
    TSqlToken token;
    while (tokenizer.Next(token))
        tokens.push_back(token);
    return tokens;
}

QString SqlUnquotedName(QStringView quoted)
{
    if (quoted.isEmpty())
        return QString();
    if (quoted.startsWith(u'['))
        return quoted.mid(1, quoted.endsWith(u']') ? quoted.size() - 2 : quoted.size() - 1).toString();
    const QChar quote = quoted.front();
    // A missing closing quote is tolerated: an unclosed "ab gives ab, and a lone quote character
    // gives an empty name.
    QString inner = quoted.mid(1, quoted.size() > 1 && quoted.endsWith(quote) ? quoted.size() - 2 : quoted.size() - 1)
                        .toString();
    inner.replace(QString(2, quote), QString(quote));
    return inner;
}

bool IsSqlKeyword(QStringView word, QStringView upperKeyword)
{
    // Words of different length never match. Only the word is folded to upper case, so the keyword
    // must already be in upper case.
    if (word.size() != upperKeyword.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        char16_t c = word[i].unicode();
        if (c >= 'a' && c <= 'z')
            c = char16_t(c - 'a' + 'A');
        if (c != upperKeyword[i].unicode())
            return false;
    }
    return true;
}
