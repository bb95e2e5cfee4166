#pragma once
// Display columns of editor text: a tab runs to the next tab stop and an East-Asian-wide
// character takes two columns, as the editor's rows, rulers and guide lines count them.
#include <QString>
#include <QStringView>

namespace DisplayColumns {

// True for a character that a Japanese editor shows two columns wide (East Asian Wide and
// Fullwidth, plus the Ambiguous characters that are double-byte in Japanese text: Greek,
// Cyrillic, box drawing, circled digits and the common symbols).
bool IsWide(char32_t ch);

// Columns of text[0, end) starting at startColumn (tab stops count from column 0).
int Width(QStringView text, int tabWidth, int startColumn = 0);

// UTF-16 index of the character at display column column (a column inside a tab or on the
// second half of a wide character maps to that character); at most text.size().
int IndexAtColumn(QStringView text, int column, int tabWidth);

// The text with tabs expanded to blanks (the row text as it is drawn).
QString ExpandTabs(QStringView text, int tabWidth);

}  // namespace DisplayColumns
