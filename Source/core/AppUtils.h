#pragma once
#include "Common/VgFormat.h"
#include "core/LogFile.h"

#include <QString>

// Small routines several windows share: the program's folders and files, temporary files, the
// project-file association, the run log, and the quoting of identifiers and parameter markers
// with the brackets of the settings.

// "Velgrano Quillet": the application's title, as captions, message boxes and run-log records
// show it.
const QString& ApplicationTitle();

// Shell folder numbers the program asks for.
constexpr int CSIDL_PERSONAL = 5;    // the user's documents
constexpr int CSIDL_APPDATA = 26;    // the user's application data

// The folder for a shell folder number, or empty when there is none for it.
QString GetSpecialFolderPath(int folderId);
// The user's documents folder, without a trailing separator.
QString GetMyDocumentsDirectory();
// The user's application-data folder + "/VelgranoSoft/Quillet", without a trailing separator.
QString GetUserDataDirectory();
// The folder of the program file, with a trailing separator.
QString GetAppDirectory();
// The folder of the program's seed files (template and system databases, icon), with a
// trailing separator: $QUILLET_RESOURCE_DIR when set, else the program folder when the template
// lies there, else the program folder's ../share/quillet/.
QString GetResourceDirectory();
// The program's icon "Quillet.png" in the resource folder (windows and the desktop entry).
QString ApplicationIconPath();
// The project template "Quillet.mdl" in the resource folder.
QString GetProjectTemplatePath();
// Creates a new empty file "vqsXXXXXX.tmp" in the folder (the temporary folder unless given)
// and returns its path; raises EVgError when none can be made.
QString GetTempProjectFileName(const QString& folder = QString());

// Makes Quillet the opener of "*.vqp" for this user: a MIME type with that glob and a desktop
// entry that runs the program with the file, both in the user's data folder; then refreshes
// the desktop's caches. Raises EVgError when a file cannot be written.
void RegisterFileAssociation();
// Removes what RegisterFileAssociation wrote and refreshes the caches.
void UnregisterFileAssociation();
// The two files the association consists of (for the options dialog's messages and tests).
QString FileAssociationMimeFile();
QString FileAssociationDesktopFile();

// The run log of the process; inactive until the data module activates it.
extern TLogFile RunLog;
// Adds a record (now, "Velgrano Quillet", text) when the setting LogRecord is on.
void WriteLog(const QString& text);
// Formats as VgFormat does and writes the text as WriteLog does.
template <class... Args>
void WriteLogFmt(const QString& format, const Args&... args)
{
    WriteLog(VgFormat(format, {VgFormatArg(args)...}));
}
// Shows the run log's records modally.
void ShowLog();

// QueryQuoteStartChar + name + QueryQuoteEndChar. When the closing quote is one character, that
// character is doubled inside the name so the quoted name stays one identifier ("a]b" ->
// "[a]]b]"); a longer closing quote leaves the name as it is.
QString QuoteIdentifier(const QString& name);
// QueryParamStartChar + name + QueryParamEndChar.
QString MakeParamName(const QString& name);
// Removes QueryParamStartChar from the start, then QueryParamEndChar from the end, each only
// where present (case-sensitive).
QString StripParamName(const QString& marker);
