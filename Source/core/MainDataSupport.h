#pragma once
#include <QString>

// Fixed texts and small routines of the data module's units.

// Creates PROJECT_FILE in a project made before the table existed (as the template defines it).
extern const QString kCreateFileTableSQL;
// Keeps the newest rows of the history: formatted with the number of rows to keep.
extern const QString kDelHistorySQL;

// The connection string of a project or system database file.
QString SqliteFileConnectionString(const QString& path);
// The connection string with every password replaced by "********", for the run log and the
// status bar; a string that cannot be parsed has everything after a password key masked.
QString MaskedConnectionString(const QString& connectionString);

// Milliseconds of a monotonic clock, as a 32-bit counter that wraps; differences are taken as
// unsigned.
quint32 TickCount();
