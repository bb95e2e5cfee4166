#include "editor/VgSQLFmtLexer.h"

#include "editor/VgSQLFmtKeywords.h"

namespace {

bool IsBlank(QChar c)
{
    return c.unicode() >= 0x01 && c.unicode() <= 0x20;
}

bool IsPunctuation(QChar c)
{
    return c == u'(' || c == u')' || c == u',';
}

bool IsOneLineBreak(QStringView text)
{
    return text == u"\r\n" || text == u"\n" || text == u"\r";
}

// The position of the character that closes the quoted text opened at `open` (a doubled
// closing character is part of the text; with backslashEscapes a backslash takes the
// character after it into the text), or -1 when it never closes.
qsizetype ClosingQuote(QStringView sql, qsizetype open, QChar quote, bool backslashEscapes = false)
{
    for (qsizetype i = open + 1; i < sql.size(); ++i) {
        if (backslashEscapes && sql[i] == u'\\') {
            ++i;
            continue;
        }
        if (sql[i] != quote)
            continue;
        if (i + 1 < sql.size() && sql[i + 1] == quote) {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

// The closing character of a quoted name: "name", [name] or `name`; none for other characters.
QChar NameCloser(QChar c)
{
    return c == u'"' ? u'"' : c == u'[' ? u']' : c == u'`' ? u'`' : QChar();
}

// A word written directly before a literal that forms one value with it (N'...', X'...',
// E'...'): pulling them apart would change what the SQL means.
bool IsLiteralPrefix(QStringView word)
{
    if (word.isEmpty())
        return false;
    const QChar last = word.back();
    if (!last.isLetterOrNumber() && last != u'_')
        return false;
    return !IsClauseKeyword(word) && !IsFunctionName(word);
}

class TLexer {
public:
    TLexer(QStringView sql, std::vector<TVgSQLTokenText>& texts) : m_sql(sql), m_texts(texts) {}

    bool Run()
    {
        qsizetype i = 0;
        while (i < m_sql.size()) {
            const QChar c = m_sql[i];
            const QChar next = i + 1 < m_sql.size() ? m_sql[i + 1] : QChar();
            if (IsBlank(c)) {
                EndWord(i);
                ++i;
                continue;
            }
            if (c == u'\'') {
                // In E'...' (PostgreSQL) a backslash escapes the next character, quotes too.
                const bool escapes = m_wordStart >= 0 && i - m_wordStart == 1
                                     && (m_sql[m_wordStart] == u'E' || m_sql[m_wordStart] == u'e');
                // An unclosed literal runs to the end of the text, as the server reads it: its
                // text is never cut at blanks, whatever it holds.
                qsizetype close = ClosingQuote(m_sql, i, c, escapes);
                if (close < 0)
                    close = m_sql.size() - 1;
                if (!RunStandsAlone(i))
                    return false;
                i = TakeLiteral(i, close);
                continue;
            }
            m_runHasText = true;
            if (const QChar closer = NameCloser(c); !closer.isNull()) {
                // A quoted name is part of its word, blanks, commas and brackets included.
                const qsizetype close = ClosingQuote(m_sql, i, closer);
                if (close >= 0) {
                    StartWord(i);
                    i = close + 1;
                    continue;
                }
            } else if (c == u'-' && next == u'-') {
                i = TakeComment(i, LineCommentEnd(i));
                continue;
            } else if (c == u'/' && next == u'*') {
                const qsizetype close = m_sql.indexOf(u"*/", i + 2);
                i = TakeComment(i, close < 0 ? m_sql.size() : close + 2);
                continue;
            } else if (IsPunctuation(c)) {
                EndWord(i);
                m_texts.push_back({QString(c), false});
                ++i;
                continue;
            }
            StartWord(i);
            ++i;
        }
        EndWord(m_sql.size());
        // Blanks after the last literal end the text; only a text of nothing but blanks fails.
        return RunStandsAlone(m_sql.size()) || m_runStart > 0;
    }

private:
    void StartWord(qsizetype at)
    {
        if (m_wordStart < 0)
            m_wordStart = at;
    }

    void EndWord(qsizetype end)
    {
        if (m_wordStart >= 0 && end > m_wordStart)
            m_texts.push_back({m_sql.sliced(m_wordStart, end - m_wordStart).toString(), false});
        m_wordStart = -1;
    }

    // The text since the last literal is fine unless it is nothing but blanks (and not exactly
    // one line break): such a stretch has no word to become a token.
    bool RunStandsAlone(qsizetype end) const
    {
        return end == m_runStart || m_runHasText
            || IsOneLineBreak(m_sql.sliced(m_runStart, end - m_runStart));
    }

    qsizetype TakeLiteral(qsizetype open, qsizetype close)
    {
        qsizetype start = open;
        if (m_wordStart >= 0 && IsLiteralPrefix(m_sql.sliced(m_wordStart, open - m_wordStart)))
            start = m_wordStart;
        else
            EndWord(open);
        m_wordStart = -1;
        m_texts.push_back({m_sql.sliced(start, close + 1 - start).toString(), false});
        m_runStart = close + 1;
        m_runHasText = false;
        return close + 1;
    }

    qsizetype LineCommentEnd(qsizetype start) const
    {
        qsizetype end = start;
        while (end < m_sql.size() && m_sql[end] != u'\r' && m_sql[end] != u'\n')
            ++end;
        return end;
    }

    qsizetype TakeComment(qsizetype start, qsizetype end)
    {
        EndWord(start);
        m_texts.push_back({m_sql.sliced(start, end - start).toString(), true});
        return end;
    }

    QStringView m_sql;
    std::vector<TVgSQLTokenText>& m_texts;
    qsizetype m_wordStart = -1;
    qsizetype m_runStart = 0;
    bool m_runHasText = false;
};

} // namespace

bool CutSQLTokenTexts(QStringView sql, std::vector<TVgSQLTokenText>& texts)
{
    return TLexer(sql, texts).Run();
}
