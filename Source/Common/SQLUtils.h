#pragma once
#include <QString>
#include <QStringList>

// Schema-qualified names and the parenthesised pieces of a statement. An empty string counts
// as absent everywhere. Indexes are 1-based, as the completion driver counts them.

// schema + "." + name, or the bare name when the schema is empty.
QString QualifyName(const QString& schema, const QString& name);
// first + "." + second when both are given, else second.
QString JoinQualifiedName(const QString& first, const QString& second);
// Drops one trailing "." (at most one).
QString RemoveTrailingDot(const QString& text);
// Trims blanks and control characters, then drops one leading "(" and one trailing ")".
QString StripParentheses(const QString& text);
// Takes a trailing suffix (an alias) off the text; both are trimmed and compared with ASCII
// letters in upper case. Without a match the text comes back exactly as given.
QString RemoveSuffix(const QString& text, const QString& suffix);
// Splits delimited text: items end at the delimiter and at blanks or control characters outside
// double quotes; a quoted item loses its quotes ("" inside stands for one quote); a delimiter at
// the very end adds an empty last item.
QStringList SplitToArray(const QString& text, QChar delimiter);
// The nearest pair of parentheses around the range start..stop, both parentheses included.
// On success start and stop move just outside the pair, ready for the next, wider call; when no
// pair encloses the range both become -1; for a range that cannot be searched (start < 2,
// stop < start, stop at or past the end) they are left as they are. Empty when nothing is found.
QString GetEnclosingParentheses(const QString& text, int& start, int& stop);
