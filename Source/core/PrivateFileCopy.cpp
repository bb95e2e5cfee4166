/*
 * Copies a regular file in 1 MiB reads into a QSaveFile, so the target is replaced only when
 * commit() succeeds. Every failure throws EVgError naming both paths and the reason reported by
 * whichever file object failed.
 */
#include "core/PrivateFileCopy.h"

#include "Common/RegularFile.h"
#include "Common/VgError.h"

#include <QFile>
#include <QSaveFile>

namespace {

[[noreturn]] void ThrowCopyError(const QString& source, const QString& target, const QString& reason)
{
    throw EVgError(QStringLiteral("ファイル %1 を %2 にコピーできません。%3").arg(source, target, reason));
}

} // namespace

void CopyFilePrivately(const QString& source, const QString& target)
{
    QFile input(source);
    // The check comes before opening, so a path that IsRegularFile rejects gets a fixed reason
    // rather than an open error.
    if (!IsRegularFile(source))
        ThrowCopyError(source, target, QStringLiteral("通常のファイルではありません。"));
    if (!input.open(QIODevice::ReadOnly))
        ThrowCopyError(source, target, input.errorString());
    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly))
        ThrowCopyError(source, target, output.errorString());
    // Set on the unfinished copy, so the file is never readable by others, not even briefly.
    output.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // 1 << 20 is 1,048,576 bytes per read.
    constexpr qint64 kChunk = 1 << 20;
    while (!input.atEnd()) {
        const QByteArray chunk = input.read(kChunk);
        // Only an empty read with an error set counts as a failure. An empty chunk without one
        // writes 0 bytes, which matches its size.
        if (chunk.isEmpty() && input.error() != QFileDevice::NoError)
            ThrowCopyError(source, target, input.errorString());
        if (output.write(chunk) != chunk.size())
            ThrowCopyError(source, target, output.errorString());
    }
    // A throw before this point leaves the copy uncommitted, and QSaveFile then discards it, so
    // the target stays as it was.
    if (!output.commit())
        ThrowCopyError(source, target, output.errorString());
}
