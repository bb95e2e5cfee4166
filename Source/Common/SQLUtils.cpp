#include "Common/SQLUtils.h"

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

QString AsciiUpper(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return result;
}

// Reads a double-quoted item starting at pos (on the opening quote); pos ends after the closing
// quote. An unterminated quote takes the rest of the text.
QString ReadQuotedItem(const QString& text, qsizetype& pos)
{
    QString item;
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

} // namespace

QString QualifyName(const QString& schema, const QString& name)
{
    return schema.isEmpty() ? name : schema + "." + name;
}

QString JoinQualifiedName(const QString& first, const QString& second)
{
    return first.isEmpty() || second.isEmpty() ? second : first + "." + second;
}

QString RemoveTrailingDot(const QString& text)
{
    return text.endsWith(u'.') ? text.chopped(1) : text;
}

QString StripParentheses(const QString& text)
{
    QString result = TrimBlanks(text);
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
            while (pos < text.size() && !IsBlankOrControl(text[pos]) && text[pos] != delimiter)
                ++pos;
            items << text.mid(begin, pos - begin);
        }
        SkipBlanks(text, pos);
        if (pos < text.size() && text[pos] == delimiter) {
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
    if (start < 2 || stop < start || stop >= text.size())
        return QString();

    // 1-based indexes as the callers count; text[i - 1] is character i.
    int open = 0;
    for (int i = start, depth = 0; i >= 1 && open == 0; --i) {
        if (text[i - 1] == u')')
            ++depth;
        else if (text[i - 1] == u'(' && depth > 0)
            --depth;
        else if (text[i - 1] == u'(')
            open = i;
    }
    int close = 0;
    for (int i = stop, depth = 0; i <= text.size() && close == 0; ++i) {
        if (text[i - 1] == u'(')
            ++depth;
        else if (text[i - 1] == u')' && depth > 0)
            --depth;
        else if (text[i - 1] == u')')
            close = i;
    }
    if (open == 0 || close == 0) {
        start = -1;
        stop = -1;
        return QString();
    }
    start = open - 1;
    stop = close + 1;
    return text.mid(open - 1, close - open + 1);
}
