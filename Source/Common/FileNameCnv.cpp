/*
 * Resolves an existing path to its cleaned absolute form; an empty or missing path passes through
 * unchanged.
 */
#include "Common/FileNameCnv.h"

#include <QDir>
#include <QFileInfo>

QString ToLongPathName(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return path;
    return QDir::cleanPath(info.absoluteFilePath());
}
