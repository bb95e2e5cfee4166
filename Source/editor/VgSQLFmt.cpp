/*
 * Lays SQL out in two passes. Parse has the lexer cut the text, classifies each piece and merges
 * adjacent clause keywords that form a listed compound. FormatTokens then writes the tokens in a
 * single pass, keeping track of the paren level, the sub-query depth and whether it is inside a
 * function's arguments. FormatSQL joins the two passes and turns their failures into EVgError.
 */
#include "editor/VgSQLFmt.h"

#include "Common/VgError.h"
#include "editor/VgSQLFmtKeywords.h"
#include "editor/VgSQLFmtLexer.h"

namespace {

const QString LineBreak = QStringLiteral("\r\n");

void AppendSpaces(QString& text, int count)
{
    static const QString spaces(64, u' ');
    // Appends in 64-space chunks. Example: a count of 150 appends 64 twice, then the first 22. A
    // count of exactly 64 skips the loop and appends all 64, and 0 appends nothing.
    for (; count > spaces.size(); count -= spaces.size())
        text += spaces;
    text += QStringView(spaces).first(count);
}

bool SameWord(const QString& text, QStringView word)
{
    return text.size() == word.size() && QStringView(text).compare(word, Qt::CaseInsensitive) == 0;
}

} // namespace

// The order of the checks matters: LEFT and RIGHT are in both keyword lists, and the clause check
// comes first, so they become clauses. Only keywords are upper-cased; every other token keeps its
// text as written.
TVgSQLToken::TVgSQLToken(QString text) : Kind(skWord), Text(std::move(text))
{
    if (Text == u",") {
        Kind = skComma;
    } else if (Text == u"(") {
        Kind = skOpenParen;
    } else if (Text == u")") {
        Kind = skCloseParen;
    } else if (IsClauseKeyword(Text)) {
        Kind = skClause;
        Text = KeywordUpper(Text);
    } else if (IsFunctionName(Text)) {
        Kind = skFunction;
        Text = KeywordUpper(Text);
    }
}

bool TVgSQLToken::IsLineComment() const
{
    return Kind == skComment && Text.startsWith(u"--");
}

bool TVgSQLFormatter::Parse(QStringView sql)
{
    // Cleared before cutting, so a failed Parse leaves no tokens from an earlier text.
    m_tokens.clear();
    std::vector<TVgSQLTokenText> texts;
    if (!CutSQLTokenTexts(sql, texts))
        return false;
    m_tokens.reserve(texts.size());
    // The AND of "x BETWEEN 1 AND 2" belongs to its BETWEEN and must not break the line.
    bool afterBetween = false;
    for (TVgSQLTokenText& piece : texts) {
        if (piece.comment) {
            // Comments bypass classification, so their text is never upper-cased or taken for a
            // keyword.
            m_tokens.emplace_back(std::move(piece.text), skComment);
            continue;
        }
        TVgSQLToken& token = m_tokens.emplace_back(std::move(piece.text));
        if (SameWord(token.Text, u"BETWEEN")) {
            afterBetween = true;
        } else if (afterBetween && SameWord(token.Text, u"AND")) {
            token.Kind = skWord;
            afterBetween = false;
        }
    }
    MergeCompoundKeywords();
    return true;
}

// Left to right, so that three words merge in two steps: "LEFT OUTER", then "LEFT OUTER JOIN".
void TVgSQLFormatter::MergeCompoundKeywords()
{
    for (std::size_t i = 1; i < m_tokens.size(); ++i) {
        TVgSQLToken& previous = m_tokens[i - 1];
        TVgSQLToken& current = m_tokens[i];
        if (previous.Kind != skClause || current.Kind != skClause)
            continue;
        // Example: "ORDER" and "BY" form "ORDER BY", which is listed. The token for BY then
        // carries the pair, and ORDER is merged and writes nothing. "SELECT DISTINCT" is not
        // listed, so the two stay apart and each takes its own line.
        TVgSQLToken combined(previous.Text + u' ' + current.Text);
        if (combined.Kind != skClause)
            continue;
        current.Text = std::move(combined.Text);
        previous.Kind = skMerged;
        previous.Text.clear();
    }
}

bool TVgSQLFormatter::GetFormattedText(QString& text) const
{
    text.resize(0);   // keeps the capacity a caller reserved
    FormatTokens(text);
    return true;
}

void TVgSQLFormatter::FormatTokens(QString& text) const
{
    const auto indent = [this, &text](int depth) { AppendSpaces(text, depth * m_indentWidth); };
    // Always skips merged tokens, and skips comments only when asked; returns null past the last
    // token.
    const auto nextToken = [this](std::size_t from, bool skipComments) -> const TVgSQLToken* {
        for (std::size_t i = from + 1; i < m_tokens.size(); ++i) {
            const TVgSQLTokenKind kind = m_tokens[i].Kind;
            if (kind != skMerged && !(skipComments && kind == skComment))
                return &m_tokens[i];
        }
        return nullptr;
    };

    int depth = 0;
    int level = 0;
    std::vector<int> subQueryLevels;
    bool inArgs = false;
    const TVgSQLToken* prev = nullptr;

    for (std::size_t i = 0; i < m_tokens.size(); ++i) {
        const TVgSQLToken& token = m_tokens[i];
        if (token.Kind == skMerged)
            continue;
        const TVgSQLToken* next = nextToken(i, false);
        // After a "--" comment the output stands at the start of a line; a "/* */" comment sits
        // in the line like a word.
        const bool lineStart = prev && prev->IsLineComment();
        // With no previous token the kind is skMerged, which counts as neither clause, comma, word
        // nor paren. That is why a leading function or word is indented.
        const TVgSQLTokenKind prevKind = !prev ? skMerged
            : prev->Kind == skComment              ? (lineStart ? skComma : skWord)
                                                   : prev->Kind;
        const bool prevParen = prevKind == skOpenParen || prevKind == skCloseParen;

        // Example: "select a, b from t" becomes "SELECT", "  a, " (the blank stays before the
        // break), "  b", "FROM" and "  t" on five lines.
        switch (token.Kind) {
        case skClause:
            // A clause starts its own line unless the output already stands at one: after a
            // clause, a comma, or a "--" comment, which is counted as a comma.
            if (prev && prevKind != skClause && prevKind != skComma)
                text += LineBreak;
            indent(depth);
            text += token.Text;
            text += LineBreak;
            break;
        case skFunction:
            if (prevKind == skWord)
                text += u' ';
            else if (!prevParen)
                indent(depth + 1);
            text += token.Text;
            break;
        case skWord:
        case skComment:
            // Inside arguments nothing else separates a word from a function name before it
            // ("CAST(CURRENT_DATE AS text)").
            if (prevKind == skWord || (inArgs && prevKind == skFunction))
                text += u' ';
            else if (!prevParen && !(inArgs && !lineStart))
                indent(depth + 1);
            text += token.Text;
            // A "--" comment ends its line unless it is the last token; FormatSQL deals with that
            // case.
            if (token.IsLineComment() && next)
                text += LineBreak;
            break;
        case skComma:
            text += u", ";
            // Inside function arguments the commas keep the list on one line.
            if (!inArgs)
                text += LineBreak;
            break;
        case skOpenParen: {
            ++level;
            const TVgSQLToken* opened = nextToken(i, true);
            // Comments are skipped when looking ahead, so "( -- note" followed by SELECT still
            // opens a sub-query. The level is remembered so that only the matching ")" closes it.
            if (opened && opened->Kind == skClause) {
                ++depth;
                subQueryLevels.push_back(level);
                indent(depth);
            } else if (prevKind == skFunction) {
                inArgs = true;
            } else {
                indent(depth);
            }
            text += u'(';
            break;
        }
        case skCloseParen:
            // Example: in "(SELECT MAX(x) FROM t)" the sub-query is opened at level 1. MAX's paren
            // raises the level to 2 and its ")" lowers it again without touching depth. The last
            // ")" is at level 1 and closes the sub-query.
            if (!subQueryLevels.empty() && subQueryLevels.back() == level) {
                text += LineBreak;
                indent(depth);
                subQueryLevels.pop_back();
                --depth;
            }
            --level;
            inArgs = false;
            text += u')';
            // Keeps a word apart from the paren before it, as in ") AS x".
            if (next && (next->Kind == skWord || next->Kind == skComment))
                text += u' ';
            break;
        case skMerged:
            break;
        }
        prev = &token;
    }
}

QString FormatSQL(QStringView sql)
{
    TVgSQLFormatter formatter;
    if (!formatter.Parse(sql))
        throw EVgError(QStringLiteral("SQLの解析に失敗しました"));
    QString text;
    // A quarter more than the input leaves room for indents and breaks; GetFormattedText keeps
    // this capacity.
    text.reserve(sql.size() + sql.size() / 4);
    if (!formatter.GetFormattedText(text))
        throw EVgError(QStringLiteral("SQLの整形に失敗しました"));
    // The result replaces the text it came from: when that ended with a "--" comment and its line
    // break, the break stays, or whatever follows the replaced text would join the comment.
    if (!formatter.Tokens().empty() && formatter.Tokens().back().IsLineComment()) {
        qsizetype end = sql.size();
        // Trailing blanks and tabs are stepped over. So "-- c" followed by a break and a tab still
        // counts as ending in a break, and CR LF is added.
        while (end > 0 && (sql[end - 1] == u' ' || sql[end - 1] == u'\t'))
            --end;
        if (end > 0 && (sql[end - 1] == u'\n' || sql[end - 1] == u'\r'))
            text += LineBreak;
    }
    return text;
}
