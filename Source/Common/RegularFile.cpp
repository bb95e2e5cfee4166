/*
 * Checks that a path is a regular file before opening it, and names the reason when it is not.
 */
#include "Common/RegularFile.h"

#include <QFileInfo>

bool IsRegularFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool OpenRegularFileForReading(QFile& file)
{
    // The check comes first, so open() is never tried on a FIFO, a device or a folder.
    return IsRegularFile(file.fileName()) && file.open(QIODevice::ReadOnly);
}

QString NotRegularFileReason(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return QStringLiteral("ファイルが見つかりません。");
    if (info.isDir())
        return QStringLiteral("フォルダーです。");
    if (!info.isFile())
        return QStringLiteral("通常のファイルではありません。");
    return QString();
}
