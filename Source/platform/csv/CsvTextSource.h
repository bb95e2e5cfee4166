#pragma once
#include "Common/TextFileEncoding.h"
#include "Common/codeconv.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// A text file read as Unicode in pieces, so that a file of any size is read in little memory.
// The encoding is found once from the start of the file: a byte-order mark, UTF-16 without one
// (a zero byte among the first two), else the Japanese code detector on the first MiB (code
// page 932 when it cannot decide). Each piece ends after a line feed, where no multi-byte
// character of these encodings can be cut (an even offset for UTF-16); bytes that do not decode
// become U+FFFD. A piece holds the lines that start within pieceBytes, or the one line that is
// longer.
class TCsvTextSource {
public:
    // Raises EVgError "ファイルを開けません: <path>" with the reason: no name, a missing file,
    // a folder, a FIFO or a device (refused without opening it, so nothing blocks).
    explicit TCsvTextSource(const QString& path, qsizetype pieceBytes = kPieceBytes);

    TTextEncoding Encoding() const { return m_encoding; }
    // The next piece of text; false at the end of the file.
    bool Next(QString& text);

    static constexpr qsizetype kPieceBytes = 1024 * 1024;

private:
    bool ReadMore();
    qsizetype CutAfterLastLineFeed() const;
    QString Decode(const QByteArray& bytes);

    QString m_path;
    QFile m_file;
    TTextEncoding m_encoding = teShiftJIS;
    qsizetype m_pieceBytes;
    QByteArray m_pending; // bytes read and not yet decoded
    bool m_atEnd = false;
    TJisShift m_jisShift = TJisShift::Ascii; // where the last ISO-2022-JP piece left off
};
