#include "editor/SQLCode.h"

namespace {

const QString LineBreak = QStringLiteral("\r\n");

enum class TLiteralEscapes {
    DoubledQuote,   // Visual Basic, Pascal: a quote inside is written twice
    Backslash,      // C#, Java, C, PHP: a backslash escapes the next character
};

// Which escapes the code's literals use. Only the double quote is ambiguous: Visual Basic
// doubles it, the languages whose statements end with ";" put a backslash before it.
TLiteralEscapes EscapesOf(QStringView code, QChar quote)
{
    if (quote != u'"')
        return TLiteralEscapes::DoubledQuote;
    for (QStringView line : code.tokenize(u'\n')) {
        if (line.trimmed().endsWith(u';'))
            return TLiteralEscapes::Backslash;
    }
    return TLiteralEscapes::DoubledQuote;
}

// Reads the fragment whose opening quote stands at `open` with its escapes undone; the "\r"
// and "\n" escapes, which only end a built line, are dropped. Returns the position after the
// closing quote, or -1 when the line ends first.
qsizetype ReadFragment(QStringView code, qsizetype open, QChar quote, TLiteralEscapes escapes,
                       QString& fragment)
{
    fragment.clear();
    for (qsizetype i = open + 1; i < code.size(); ++i) {
        const QChar c = code[i];
        const QChar next = i + 1 < code.size() ? code[i + 1] : QChar();
        if (c == u'\r' || c == u'\n')
            return -1;
        if (escapes == TLiteralEscapes::Backslash && c == u'\\') {
            if (next == u'r' || next == u'n') {
                ++i;
            } else if (next == u'\\' || next == quote || next == u'$') {
                fragment += next;
                ++i;
            } else {
                fragment += c;
            }
            continue;
        }
        if (c == quote) {
            if (escapes == TLiteralEscapes::Backslash || next != quote)
                return i + 1;
            ++i;
        }
        fragment += c;
    }
    return -1;
}

} // namespace

QString TSQLExtractor::Extract(const QString& code, QChar quote) const
{
    const TLiteralEscapes escapes = EscapesOf(code, quote);
    QString sql;
    QString fragment;
    qsizetype at = 0;
    while ((at = code.indexOf(quote, at)) >= 0) {
        const qsizetype end = ReadFragment(code, at, quote, escapes, fragment);
        if (end < 0) {
            ++at;   // a quote left open on its line starts nothing
            continue;
        }
        sql += fragment + LineBreak;
        at = end;
    }
    return sql;
}
