#pragma once
#include <QString>
#include <QStringView>

#include <vector>

// Cuts SQL text into tokens for the completion's statement reading: words, quoted names,
// strings, comments, blanks and one-character symbols. Positions count UTF-16 units of the
// text. An unterminated string, quoted name or block comment runs to the end of the text, so
// every character belongs to exactly one token and no text makes the cut loop.

enum class TSqlTokenKind {
    Word,       // letters (any script), digits, "_", "$", "#", "@"
    QuotedName, // "name" or `name` with a doubled quote standing for one, or [name]
    String,     // 'text' with '' standing for one quote
    Comment,    // -- to the line end, or /* ... */
    Blank,      // a run of blanks and control characters
    Symbol,     // any other single character
};

struct TSqlToken {
    TSqlTokenKind Kind = TSqlTokenKind::Symbol;
    int Start = 0;
    int Length = 0;
    // False for a string, quoted name or block comment that runs to the end of the text
    // without its closing character.
    bool Closed = true;

    int End() const { return Start + Length; }
    QStringView TextIn(QStringView sql) const { return sql.mid(Start, Length); }
    bool IsSymbol(QStringView sql, char16_t c) const
    {
        return Kind == TSqlTokenKind::Symbol && sql[Start] == c;
    }
    // Blanks and comments: what a reader of the statement steps over.
    bool IsTrivia() const { return Kind == TSqlTokenKind::Blank || Kind == TSqlTokenKind::Comment; }
};

// Reads the tokens one after another, without keeping them.
class TSqlTokenizer {
public:
    explicit TSqlTokenizer(QStringView sql) : m_SQL(sql) {}
    // The next token; false at the end of the text.
    bool Next(TSqlToken& token);

private:
    QStringView m_SQL;
    int m_Pos = 0;
};

std::vector<TSqlToken> TokenizeSql(QStringView sql);

// A quoted name's text without its quotes ("a""b" is a"b, `a``b` is a`b, [a b] is a b).
QString SqlUnquotedName(QStringView quotedName);

// True when the word, compared without regard to ASCII letter case, is the keyword (given in
// upper case).
bool IsSqlKeyword(QStringView word, QStringView upperKeyword);
