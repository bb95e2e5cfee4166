#pragma once
#include <QString>

class QFileInfo;

// Which items the query explorer lists and opens, and the hint of a query file. The extension of
// an item is its name from the last "." on, in upper case (empty without a "."); the setting is
// QueryExpFileExt ("*.sql;*.txt"), and an extension counts when it occurs in the upper-cased
// setting, so ".S" and ".SQ" count as well as ".SQL".
namespace QueryExplorerItems {

QString Extension(const QString& name);
// The extension occurs in the setting (never for an empty extension).
bool ExtensionInSetting(const QString& name, const QString& fileExtSetting);
// Listing: a folder unless its extension occurs in "*.ZIP" (archives the desktop shows as
// folders); a file when its extension is in the setting, or every file when the setting is empty.
bool IsShown(const QString& name, bool isFolder, const QString& fileExtSetting);
// A double click opens the item as a query: a file whose extension is in the setting.
bool OpensAsQuery(const QFileInfo& item, const QString& fileExtSetting);

// The most a hint reads of a file: never a whole large file, never anything but a regular file.
inline constexpr qint64 kHintReadBytes = 64 * 1024;
// The hint is as long as kHintBytes bytes of its text in code page 932, the system's ANSI page.
inline constexpr qsizetype kHintBytes = 512;
// The start of a query file as its hint: at most kHintReadBytes of a regular file, decoded as
// a query file is loaded (encoding detected, NULs as blanks), then the characters whose code
// page 932 form fills kHintBytes, never half a double-byte character. Empty for anything else or
// a file that cannot be read.
QString QueryFileHint(const QFileInfo& item, const QString& fileExtSetting);

} // namespace QueryExplorerItems
