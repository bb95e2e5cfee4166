#include "Common/RegularFile.h"

#include <QFileInfo>

bool IsRegularFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool OpenRegularFileForReading(QFile& file)
{
    return IsRegularFile(file.fileName()) && file.open(QIODevice::ReadOnly);
}
