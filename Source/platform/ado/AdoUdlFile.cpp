/*
 * Reads and writes the one-line connection string kept in a UDL file. Reading guesses the encoding
 * from a byte-order mark or a zero second byte, then returns the first line that is not blank, a
 * section or a comment. Writing builds the fixed header plus the string as UTF-16LE with a mark,
 * and replaces the file through QSaveFile.
 */
#include "platform/ado/AdoUdlFile.h"

#include "Common/RegularFile.h"
#include "platform/ado/AdoError.h"

#include <QFile>
#include <QSaveFile>
#include <QRegularExpression>

namespace {

// Every file failure surfaces as the layer's own error with the generic SQLSTATE HY000, so callers
// catch it like a database error.
[[noreturn]] void ThrowFileError(const QString& message)
{
    TAdoErrorInfo info;
    info.Source = QStringLiteral("Quillet");
    info.SqlState = QStringLiteral("HY000");
    info.Description = message;
    throw EAdoError(info);
}

} // namespace

QString ReadUdlFile(const QString& path)
{
    QFile file(path);
    if (!OpenRegularFileForReading(file))
        ThrowFileError(QStringLiteral("UDL ファイル %1 を開けません。").arg(path));
    QByteArray bytes = file.readAll();
    QString text;
    if (bytes.startsWith("\xFF\xFE")) {
        bytes.remove(0, 2);
        // Halving the size drops a trailing odd byte.
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.size() >= 2 && bytes[1] == '\0') {
        // UTF-16LE without a byte-order mark.
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    } else {
        text = QString::fromUtf8(bytes);
    }
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'[') || line.startsWith(u';'))
            continue;
        return line;
    }
    ThrowFileError(QStringLiteral("UDL ファイル %1 に接続文字列がありません。").arg(path));
}

void WriteUdlFile(const QString& path, const QString& connectionString)
{
    const QString text = QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n")
                         + connectionString + QStringLiteral("\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        ThrowFileError(QStringLiteral("UDL ファイル %1 を作成できません。").arg(path));
    // The string may keep a password ("Persist Security Info=True"): only the user reads it,
    // from the first byte written on (the file being written takes the place of the old one).
    const bool written = file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                         && file.write(bytes) == bytes.size();
    if (!written) {
        // cancelWriting makes the following commit discard the temporary file, so the old file is
        // left as it was.
        file.cancelWriting();
        file.commit();
        ThrowFileError(QStringLiteral("UDL ファイル %1 に書き込めません。").arg(path));
    }
    if (!file.commit())
        ThrowFileError(QStringLiteral("UDL ファイル %1 を保存できません。").arg(path));
}
