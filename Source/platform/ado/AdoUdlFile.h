#pragma once
#include <QString>

// UDL files: UTF-16LE with byte-order mark, lines "[oledb]",
// "; Everything after this line is an OLE DB initstring" and the connection string.

// The connection string of a UDL file: its first line that is neither a section ("[...]") nor a
// comment (";..."), trimmed. Raises EAdoError when the file cannot be read.
QString ReadUdlFile(const QString& path);
// Writes the three lines (CR LF each), replacing the file, readable only by the user.
// Raises EAdoError when the file cannot be written.
void WriteUdlFile(const QString& path, const QString& connectionString);
