#pragma once
#include <QString>

// Copies a file over the target, replacing it only once the copy is complete, and leaves the
// copy readable and writable by its owner alone (project and system databases hold connection
// strings). Raises EVgError with the system's reason when it fails.
void CopyFilePrivately(const QString& source, const QString& target);
