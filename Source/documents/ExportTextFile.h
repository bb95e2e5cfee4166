#pragma once
#include <QByteArray>
#include <QSaveFile>
#include <QString>

// Refuses a target an export cannot replace: a name that is empty, a folder, or anything but
// a regular file (a FIFO or a device would block the window). Raises EVgError
// "ファイルを作成できません: <path>" with the reason; nothing is opened.
void CheckExportTarget(const QString& path);
[[noreturn]] void ThrowExportCreateError(const QString& path, const QString& reason);

// The file an export writes: CP932 bytes (no byte-order mark), written through a buffer into a
// file that takes the place of the old one only when it is complete (Commit). A name that is
// empty, a folder or anything but a regular file is refused before anything is opened, so a
// FIFO or a device never blocks the window. Nothing is left behind unless Commit succeeds: a
// failed export keeps an existing file as it was and makes no new one.
class TExportTextFile {
public:
    // Raises EVgError "ファイルを作成できません: <path>" with the reason.
    explicit TExportTextFile(const QString& path);
    ~TExportTextFile();
    TExportTextFile(const TExportTextFile&) = delete;
    TExportTextFile& operator=(const TExportTextFile&) = delete;

    // Text in CP932: a character the code page cannot hold becomes "?", and the value is
    // counted once in UnmappableValues.
    QByteArray Encode(const QString& value);
    // The same, appended to `out`.
    void AppendEncoded(QByteArray& out, QStringView value);
    void Write(const QByteArray& bytes);
    // Writes what is buffered and puts the file in place. Raises EVgError when the disk refuses.
    void Commit();
    qint64 UnmappableValues() const { return m_unmappableValues; }

private:
    void Flush();
    [[noreturn]] void ThrowWriteError();

    QString m_path;
    QSaveFile m_file;
    QByteArray m_buffer;
    qint64 m_unmappableValues = 0;
    bool m_committed = false;
};
