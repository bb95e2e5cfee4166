/*
 * Text helpers for SQL names and lists: qualifying names and stripping dots, parentheses or
 * suffixes, splitting delimited items that may be double-quoted, and finding the parentheses that
 * enclose a span. Trimming here treats only U+0020 and the characters below it as blanks.
 */
#include "Common/SQLUtils.h"

#include "Common/StrCnv.h"

namespace {

// Blanks and control characters only: a full-width space is text, not padding.
bool IsBlankOrControl(QChar c) { return c.unicode() <= u' '; }

QString TrimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsBlankOrControl(text[first]))
        ++first;
    while (last > first && IsBlankOrControl(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

// Reads a double-quoted item starting at pos (on the opening quote); pos ends after the closing
// quote. An unterminated quote takes the rest of the text.
QString ReadQuotedItem(const QString& text, qsizetype& pos)
{
    QString item;
    // Steps past the opening quote. A doubled quote inside stands for one quote, so "a""b" reads
    // as a"b.
    ++pos;
    while (pos < text.size()) {
        const QChar c = text[pos++];
        if (c != u'"') {
            item += c;
        } else if (pos < text.size() && text[pos] == u'"') {
            item += c;
            ++pos;
        } else {
            break;
        }
    }
    return item;
}

void SkipBlanks(const QString& text, qsizetype& pos)
{
    while (pos < text.size() && IsBlankOrControl(text[pos]))
        ++pos;
}

// The first `bracket` met walking from `from` by `step` that no `partner` met before it pairs
// with, or 0. Positions are 1-based as the callers count; text[i - 1] is character i.
int UnpairedBracket(const QString& text, int from, int step, QChar bracket, QChar partner)
{
    for (int i = from, depth = 0; i >= 1 && i <= text.size(); i += step) {
        if (text[i - 1] == partner)
            ++depth;
        else if (text[i - 1] == bracket && depth > 0)
            --depth;
        else if (text[i - 1] == bracket)
            return i;
    }
    return 0;
}

} // namespace

QString QualifyName(const QString& schema, const QString& name)
{
    return schema.isEmpty() ? name : schema + "." + name;
}

QString JoinQualifiedName(const QString& first, const QString& second)
{
    // An empty part leaves just the second: ("", "t") gives "t", and ("s", "") gives "".
    return first.isEmpty() || second.isEmpty() ? second : first + "." + second;
}

QString RemoveTrailingDot(const QString& text)
{
    return text.endsWith(u'.') ? text.chopped(1) : text;
}

QString StripParentheses(const QString& text)
{
    QString result = TrimBlanks(text);
    // Each side is removed on its own and at most once, so "(a" gives "a" and "((a))" gives "(a)".
    if (result.startsWith(u'('))
        result.remove(0, 1);
    if (result.endsWith(u')'))
        result.chop(1);
    return result;
}

QString RemoveSuffix(const QString& text, const QString& suffix)
{
    const QString trimmedText = TrimBlanks(text);
    const QString trimmedSuffix = TrimBlanks(suffix);
    // Both sides go through AsciiUpper before the comparison. With no match, the text comes back
    // untrimmed.
    if (trimmedText.isEmpty() || trimmedSuffix.isEmpty()
        || !AsciiUpper(trimmedText).endsWith(AsciiUpper(trimmedSuffix)))
        return text;
    return TrimBlanks(trimmedText.chopped(trimmedSuffix.size()));
}

QStringList SplitToArray(const QString& text, QChar delimiter)
{
    QStringList items;
    qsizetype pos = 0;
    SkipBlanks(text, pos);
    while (pos < text.size()) {
        if (text[pos] == u'"') {
            items << ReadQuotedItem(text, pos);
        } else {
            const qsizetype begin = pos;
            // An unquoted item ends at a blank as well as at the delimiter, so "a b" yields two
            // items. A delimiter right after another one yields an empty item.
            while (pos < text.size() && !IsBlankOrControl(text[pos]) && text[pos] != delimiter)
                ++pos;
            items << text.mid(begin, pos - begin);
        }
        SkipBlanks(text, pos);
        if (pos < text.size() && text[pos] == delimiter) {
            // A delimiter that is the last character adds one empty item, so "a," gives "a" and
            // "". A delimiter followed by blanks adds none.
            if (pos + 1 == text.size())
                items << QString();
            ++pos;
            SkipBlanks(text, pos);
        }
    }
    return items;
}

QString GetEnclosingParentheses(const QString& text, int& start, int& stop)
{
    // start and stop are 1-based. start must leave room for a "(" before it, and stop for a ")"
    // after it.
    if (start < 2 || stop < start || stop >= text.size())
        return QString();

    // Walks left from start for a "(" that no ")" met on the way closes, and right from stop for
    // the matching ")". In "f(a,(b))" with start = stop = 3, open is 2 and close is 8.
    const int open = UnpairedBracket(text, start, -1, u'(', u')');
    const int close = UnpairedBracket(text, stop, +1, u')', u'(');
    if (open == 0 || close == 0) {
        // Both are set to -1 when no enclosing pair is found, while the early return above leaves
        // them as passed.
        start = -1;
        stop = -1;
        return QString();
    }
    // Moved just outside the pair: in the example start becomes 1 and stop becomes 9, and the text
    // returned is "(a,(b))".
    start = open - 1;
    stop = close + 1;
    return text.mid(open - 1, close - open + 1);
}
