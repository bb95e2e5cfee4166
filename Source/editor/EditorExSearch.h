#pragma once
// The editor's find and replace engine without the editor: find patterns from the find text
// and options, the hits of one logical line, escapes, group references and the whole-word test.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "editor/EditorEx.h"
#include "platform/oniguruma/OnigLibrary.h"

namespace EditorSearch {

// The character class of text at a 1-based index, as TEditorEx::CharClass gives it.
using TCharClassFunc = std::function<QChar(const QString &text, int index)>;

inline bool Has(TExSearchOptions options, TExSearchOption o) { return (options & ExSearchOptionBit(o)) != 0; }

// A regular-expression find text with an escaped line break (backslash r backslash n) is
// searched across several logical lines.
bool IsMultiLineFind(const QString &findText, TExSearchOptions options);

// A find or replace text whose escaped line feeds (backslash, n) become escaped CR LF (backslash,
// r, backslash, n), so that they match the editor's line ends; an escaped backslash followed by
// "n" stays as it is.
QString EscapedLineFeedsAsCrLf(const QString &text);

// Compiles the find text: escapes expanded with soEscSeq, letter case ignored without
// soMatchCase, never an empty match; Ruby syntax for regular expressions (and always for the
// multi-line search), the text taken literally otherwise. The result is not valid when the
// library is not loaded or the pattern is bad.
std::unique_ptr<TOnigRegex> CompileFindPattern(const TOnigLibrary &library, const QString &findText,
                                               TExSearchOptions options, bool multiLine);

// The find pattern in the program's library, compiled once for a find text and options and
// kept until another is asked for on this thread: a find runs line by line, and painting
// searches every painted row.
const TOnigRegex &CachedFindPattern(const QString &findText, TExSearchOptions options, bool multiLine);

// The hits of pattern in one logical line, in text order: 1-based start, length and every
// capture group by its number (the whole match first; empty for a group that matched nothing).
// With wholeWord, matches that are not whole words are left out.
QList<TFindHit> FindHitsInLine(const TOnigRegex &pattern, const QString &line, bool wholeWord,
                               const TCharClassFunc &charClass);

// TAB for \t, CR for \r, LF for \n, one backslash for two; any other backslash stays as it is.
QString ExpandEscapes(const QString &text);

// Replaces each backslash followed by a group number with that group's text, in one pass from
// left to right; the inserted texts are not scanned again. The longest run of digits that
// names an existing group is taken ("\10" is group 10 when there is one, else group 1 and a
// "0"); a backslash before anything else stays as it is.
QString ExpandGroupRefs(const QString &text, const QStringList &groups);

// The range [start, start + length) (start 1-based) of lineText is a whole word: its first
// character's class differs from the one before it and its last character's class from the one
// after it.
bool IsWholeWord(const QString &lineText, int start, int length, const TCharClassFunc &charClass);

}  // namespace EditorSearch
