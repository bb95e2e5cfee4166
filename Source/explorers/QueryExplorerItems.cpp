#include "explorers/QueryExplorerItems.h"

#include "Common/TextFileEncoding.h"

#include <QFile>
#include <QFileInfo>

namespace QueryExplorerItems {

QString Extension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot).toUpper();
}

bool ExtensionInSetting(const QString& name, const QString& fileExtSetting)
{
    const QString extension = Extension(name);
    return !extension.isEmpty() && fileExtSetting.contains(extension, Qt::CaseInsensitive);
}

bool IsShown(const QString& name, bool isFolder, const QString& fileExtSetting)
{
    if (isFolder) {
        const QString extension = Extension(name);
        return extension.isEmpty() || !QStringLiteral("*.ZIP").contains(extension);
    }
    return fileExtSetting.isEmpty() || ExtensionInSetting(name, fileExtSetting);
}

bool OpensAsQuery(const QFileInfo& item, const QString& fileExtSetting)
{
    return !item.isDir() && ExtensionInSetting(item.fileName(), fileExtSetting);
}

QString QueryFileHint(const QFileInfo& item, const QString& fileExtSetting)
{
    // A FIFO or a device would block the window or never end.
    if (!item.isFile() || !OpensAsQuery(item, fileExtSetting))
        return QString();
    QFile file(item.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray head = file.read(kHintReadBytes);
    TTextEncoding encoding = teAutoDetect;
    QString text = DecodeTextBytes(head, encoding, true);
    if (text.size() > kHintLength) {
        int length = kHintLength;
        if (text[length - 1].isHighSurrogate())
            --length;
        text.truncate(length);
    }
    return text;
}

} // namespace QueryExplorerItems
