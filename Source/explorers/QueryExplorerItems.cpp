#include "explorers/QueryExplorerItems.h"

#include "Common/Cp932Codec.h"
#include "Common/TextFileEncoding.h"

#include <QFile>
#include <QFileInfo>

namespace QueryExplorerItems {

namespace {

// The longest start of the text whose code page 932 form fits in maxBytes: a character that
// would not fit whole (a double-byte one at the last byte) is left out, and a character the page
// cannot hold counts as the one "?" it would be written as.
QString Cp932Head(const QString& text, qsizetype maxBytes)
{
    QByteArray encoded;
    qsizetype end = 0;
    while (end < text.size()) {
        const bool pair = text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate();
        const qsizetype next = end + (pair ? 2 : 1);
        AppendCp932(encoded, QStringView(text).sliced(end, next - end));
        if (encoded.size() > maxBytes)
            break;
        end = next;
    }
    return text.left(end);
}

} // namespace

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
    return Cp932Head(DecodeTextBytes(head, encoding, true), kHintBytes);
}

} // namespace QueryExplorerItems
