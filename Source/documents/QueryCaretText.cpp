/*
 * Finds the word that ends at the caret by scanning back to the nearest delimiter; the two public
 * word functions differ only in whether "." ends a word.
 */
#include "documents/QueryCaretText.h"

namespace {

bool IsDelimiter(QChar c, bool dotDelimits)
{
    switch (c.unicode()) {
    case u'(':
    case u')':
    case u',':
    case u'=':
    case u' ':
    case u'\r':
    case u'\n':
    case u'\t':
        return true;
    case u'.':
        return dotDelimits;
    default:
        return false;
    }
}

QString WordBefore(const QString& text, int index, bool dotDelimits)
{
    // An index past the end is clamped to the text length; zero or a negative index gives an empty
    // word.
    index = qMin(index, int(text.size()));
    if (index <= 0 || IsDelimiter(text[index - 1], dotDelimits))
        return QString();
    int start = index - 1;
    // For "select a.b" and index 10 the scan stops after the dot and gives "b"; with the dot kept
    // in the word it stops after the blank and gives "a.b".
    while (start > 0 && !IsDelimiter(text[start - 1], dotDelimits))
        --start;
    return text.mid(start, index - start);
}

} // namespace

QString WordBeforeIndex(const QString& text, int index)
{
    return WordBefore(text, index, true);
}

QString QualifiedWordBeforeIndex(const QString& text, int index)
{
    return WordBefore(text, index, false);
}

bool IsDotBeforeIndex(const QString& text, int index)
{
    return !text.isEmpty() && index >= 1 && index <= text.size() && text[index - 1] == u'.';
}
