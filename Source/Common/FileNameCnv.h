#pragma once
#include <QString>

// The full form of a path given on the command line: an existing file's absolute path with "."
// and ".." resolved; a path that does not exist comes back unchanged.
QString ToLongPathName(const QString& path);
