#pragma once
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

// Lays out SQL text: clause keywords on lines of their own, the rest indented by two spaces per
// level of sub-query. A layout tool, not a parser: it knows nothing of statements or dialects,
// only enough of literals, quoted names and comments never to break them apart.

enum TVgSQLTokenKind : std::uint8_t {
    skMerged = 0,      // a clause keyword merged into the following token; writes nothing
    skClause = 1,      // clause keyword, upper-cased
    skFunction = 2,    // function name, upper-cased
    skWord = 3,        // any other word, number, operator, literal or quoted name, as written
    skComma = 4,
    skOpenParen = 5,
    skCloseParen = 6,
    skComment = 7,     // "--" up to the end of its line, or "/* */", as written
};

class TVgSQLToken {
public:
    // Classifies the text: punctuation, then clause keyword, then function name, else word.
    explicit TVgSQLToken(QString text);
    TVgSQLToken(QString text, TVgSQLTokenKind kind) : Kind(kind), Text(std::move(text)) {}

    // A "--" comment: whatever follows it must start on a new line.
    bool IsLineComment() const;

    TVgSQLTokenKind Kind;
    QString Text;
};

class TVgSQLFormatter {
public:
    // Cuts the text into tokens; false when the text cannot be cut (a stretch of blanks that
    // stands alone beside a literal or makes up the whole text).
    bool Parse(QStringView sql);
    bool GetFormattedText(QString& text) const;

    const std::vector<TVgSQLToken>& Tokens() const { return m_tokens; }
    int IndentWidth() const { return m_indentWidth; }

private:
    void MergeCompoundKeywords();
    void FormatTokens(QString& text) const;

    std::vector<TVgSQLToken> m_tokens;
    const int m_indentWidth = 2;
};

// The formatted text: lines end with CR LF, the last line without one. Throws EVgError
// "SQLの解析に失敗しました" when the text cannot be cut into tokens.
QString FormatSQL(QStringView sql);
