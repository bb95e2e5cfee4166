#pragma once
#include <QString>

// Whether a file is a project database, found without changing it: the file is opened read-only
// and must hold the project tables with the columns the program reads. Raises EVgError ("... is
// not a project file") for another program's database, an empty file or one without the
// tables; other failures (a missing file) raise as opening would.
void CheckProjectFile(const QString& path);
