/*
 * Checks an export target, then writes it through a QSaveFile. Write collects bytes in a buffer,
 * and Flush hands the buffer to the file once it reaches 256 KiB. Commit flushes the rest and
 * moves the file into place. Until Commit succeeds the destructor cancels the save, and every
 * write error cancels it before throwing.
 */
#include "documents/ExportTextFile.h"

#include "Common/Cp932Codec.h"
#include "Common/VgError.h"
#include "Common/VgFormat.h"

#include <QFileInfo>

namespace {

constexpr qsizetype kBufferBytes = 256 * 1024;

} // namespace

void ThrowExportCreateError(const QString& path, const QString& reason)
{
    throw EVgError(VgFormat(QStringLiteral("ファイルを作成できません: %s"), {path}) + u'\n' + reason);
}

void CheckExportTarget(const QString& path)
{
    if (path.trimmed().isEmpty())
        ThrowExportCreateError(path, QStringLiteral("ファイル名が指定されていません。"));
    const QFileInfo info(path);
    if (info.isDir())
        ThrowExportCreateError(path, QStringLiteral("フォルダーです。"));
    if (info.exists() && !info.isFile())
        ThrowExportCreateError(path, QStringLiteral("通常のファイルではありません。"));
}

TExportTextFile::TExportTextFile(const QString& path) : m_path(path), m_file(path)
{
    CheckExportTarget(path);
    if (!m_file.open(QIODevice::WriteOnly))
        ThrowExportCreateError(path, m_file.errorString());
    // The 4 KiB beyond the threshold lets the append that crosses it usually fit without a
    // reallocation.
    m_buffer.reserve(kBufferBytes + 4096);
}

TExportTextFile::~TExportTextFile()
{
    if (!m_committed)
        m_file.cancelWriting();
}

QByteArray TExportTextFile::Encode(const QString& value)
{
    QByteArray bytes;
    AppendEncoded(bytes, value);
    return bytes;
}

void TExportTextFile::AppendEncoded(QByteArray& out, QStringView value)
{
    // AppendCp932 returns how many characters it replaced; a value with several such characters
    // still counts once.
    if (AppendCp932(out, value) > 0)
        ++m_unmappableValues;
}

void TExportTextFile::Write(const QByteArray& bytes)
{
    m_buffer.append(bytes);
    if (m_buffer.size() >= kBufferBytes)
        Flush();
}

void TExportTextFile::Flush()
{
    if (m_buffer.isEmpty())
        return;
    if (m_file.write(m_buffer) != m_buffer.size())
        ThrowWriteError();
    m_buffer.resize(0); // keeps its capacity
}

void TExportTextFile::Commit()
{
    Flush();
    if (!m_file.commit())
        ThrowWriteError();
    m_committed = true;
}

void TExportTextFile::ThrowWriteError()
{
    const QString reason = m_file.errorString();
    // Cancelling before the throw means a later Commit cannot put a partly written file in place.
    m_file.cancelWriting();
    throw EVgError(VgFormat(QStringLiteral("ファイルに書き込めません: %s"), {m_path}) + u'\n' + reason);
}
