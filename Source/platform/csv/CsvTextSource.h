#pragma once
#include "Common/TextFileEncoding.h"
#include "Common/codeconv.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// A text file read as Unicode in pieces, so that a file of any size, or with lines of any length,
// is read in little memory. The encoding is found once from the start of the file: a byte-order
// mark, UTF-16 without one (a zero byte among the first two), else the Japanese code detector on
// the first MiB (code page 932 when it cannot decide). A piece holds the lines that end within
// pieceBytes; a line longer than that is handed on in pieces of about pieceBytes, each ending
// after a whole character. Bytes that do not decode become U+FFFD, and the piece tells where the
// first of them is.
class TCsvTextSource {
public:
    // Raises EVgError "ファイルを開けません: <path>" with the reason: no name, a missing file,
    // a folder, a FIFO or a device (refused without opening it, so nothing blocks).
    explicit TCsvTextSource(const QString& path, qsizetype pieceBytes = kPieceBytes);

    TTextEncoding Encoding() const { return m_encoding; }
    // The next piece of text; false at the end of the file. undecodable: where in the text the
    // first character stands that bytes the encoding cannot decode became; -1 when there is none.
    bool Next(QString& text, qsizetype& undecodable);

    static constexpr qsizetype kPieceBytes = 1024 * 1024;

private:
    bool ReadMore();
    qsizetype AfterLastLineFeed(qsizetype within) const;
    QString Decode(QByteArray bytes, bool utf7RunGoesOn, qsizetype& undecodable);

    QString m_path;
    QFile m_file;
    TTextEncoding m_encoding = teShiftJIS;
    qsizetype m_pieceBytes;
    QByteArray m_pending; // bytes read and not yet decoded
    bool m_atEnd = false;
    TJisShift m_jisShift = TJisShift::Ascii; // where the last ISO-2022-JP piece left off
    bool m_utf7RunOpen = false;               // the last piece ended inside a UTF-7 base64 run
};
