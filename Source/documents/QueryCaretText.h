#pragma once
#include <QString>

// The words before the caret that completion looks at, cut from the editor's whole text.
// `index` is the number of characters (UTF-16 units, a line break counting one) before the
// caret, so the character just before the caret is text[index - 1].

// The word that ends just before the caret: from after the nearest delimiter ("(", ")", ",",
// ".", "=", blank, CR, LF, tab) to the caret. Empty at the start of the text and when the
// character before the caret is itself a delimiter.
QString WordBeforeIndex(const QString& text, int index);
// The same with the dot belonging to the word, so "schema.table" or "alias." come back whole.
QString QualifiedWordBeforeIndex(const QString& text, int index);
// True when the character just before the caret is ".".
bool IsDotBeforeIndex(const QString& text, int index);
