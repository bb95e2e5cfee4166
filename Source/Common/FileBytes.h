#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>

// The whole content of a file, read once. A large file is mapped instead of copied into a fresh
// buffer: on this kind of machine the copy and the page faults of the new buffer cost more than
// decoding the text. The bytes are valid while the object lives.
class TFileBytes {
public:
    TFileBytes() = default;
    ~TFileBytes();
    TFileBytes(const TFileBytes&) = delete;
    TFileBytes& operator=(const TFileBytes&) = delete;

    // False when the file cannot be opened (missing, no permission, not a regular file); a read
    // error after opening throws EVgError.
    bool Load(const QString& fileName);
    const QByteArray& Bytes() const { return m_bytes; }
    // True once a mapped file turned out shorter than when it was loaded (another program cut it
    // while it was read): the bytes past its new end read as zeros, and the file should be read
    // again.
    bool Shortened() const;

private:
    void* m_mapped = nullptr;
    qsizetype m_mappedSize = 0;
    void* m_watch = nullptr;
    QByteArray m_bytes;
};

// Reads the rest of an opened file; a read error throws EVgError naming the file.
QByteArray ReadOpenedFile(QFile& file);
