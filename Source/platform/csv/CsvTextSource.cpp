#include "platform/csv/CsvTextSource.h"

#include "Common/Cp1252Codec.h"
#include "Common/Cp932Codec.h"
#include "Common/RegularFile.h"
#include "Common/TextCharBoundary.h"
#include "Common/Utf7Codec.h"
#include "Common/VgError.h"
#include "Common/VgFormat.h"
#include "Common/codeconv.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <string.h>

namespace {

constexpr qsizetype kDetectBytes = 1024 * 1024;

// Where the first U+FFFD stands that the bytes do not spell out (EF BF BD). Every character
// before it decoded, so its length in bytes is its UTF-8 length.
qsizetype FirstUtf8Error(const QString& text, const QByteArray& bytes)
{
    qsizetype at = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == QChar::ReplacementCharacter && !QByteArrayView(bytes).sliced(at).startsWith("\xEF\xBF\xBD"))
            return i;
        at += c < 0x80 ? 1 : c < 0x800 ? 2 : QChar::isHighSurrogate(c) ? 4 : QChar::isLowSurrogate(c) ? 0 : 3;
    }
    return -1;
}

[[noreturn]] void ThrowOpenError(const QString& path, const QString& reason)
{
    throw EVgError(VgFormat(QStringLiteral("ファイルを開けません: %s"), {path}) + u'\n' + reason);
}

qsizetype MarkLength(TTextEncoding encoding)
{
    switch (encoding) {
    case teUTF16:
    case teUTF16BE:
        return 2;
    case teUTF8BOM:
        return 3;
    default:
        return 0;
    }
}

} // namespace

TCsvTextSource::TCsvTextSource(const QString& path, qsizetype pieceBytes)
    : m_path(path), m_file(path), m_pieceBytes(qMax(pieceBytes, kMinCharBoundaryLimit))
{
    if (path.trimmed().isEmpty())
        ThrowOpenError(path, QStringLiteral("ファイル名が指定されていません。"));
    if (const QString reason = NotRegularFileReason(path); !reason.isEmpty())
        ThrowOpenError(path, reason);
    if (!m_file.open(QIODevice::ReadOnly))
        ThrowOpenError(path, m_file.errorString());

    // The start decides the encoding; it stays in the pending bytes to be read as text.
    m_pending = m_file.read(kDetectBytes);
    if (m_file.error() != QFileDevice::NoError)
        ThrowOpenError(path, m_file.errorString());
    m_encoding = DetectMarkedEncoding(m_pending);
    if (m_encoding == teAutoDetect) {
        // A mark-like start that is no mark (a file of one byte) is read as the detector says.
        m_encoding = EncodingOfJapaneseCode(DetectJapaneseCode(m_pending, m_pending.size()));
    }
    const qsizetype mark = MarkLength(m_encoding);
    const bool hasMark = (m_encoding == teUTF16 && m_pending.startsWith("\xFF\xFE"))
                         || (m_encoding == teUTF16BE && m_pending.startsWith("\xFE\xFF"))
                         || m_encoding == teUTF8BOM;
    if (hasMark)
        m_pending.remove(0, mark);
}

bool TCsvTextSource::ReadMore()
{
    if (m_atEnd)
        return false;
    const QByteArray more = m_file.read(m_pieceBytes);
    if (m_file.error() != QFileDevice::NoError)
        throw EVgError(VgFormat(QStringLiteral("ファイル \"%s\" を読み込めません。"), {m_path}) + u'\n'
                       + m_file.errorString());
    if (more.isEmpty()) {
        m_atEnd = true;
        return false;
    }
    m_pending.append(more);
    return true;
}

qsizetype TCsvTextSource::AfterLastLineFeed(qsizetype within) const
{
    const char* data = m_pending.constData();
    if (m_encoding == teUTF16 || m_encoding == teUTF16BE) {
        const bool big = m_encoding == teUTF16BE;
        for (qsizetype i = (within & ~qsizetype(1)) - 2; i >= 0; i -= 2) {
            if ((big ? data[i + 1] : data[i]) == '\n' && (big ? data[i] : data[i + 1]) == 0)
                return i + 2;
        }
        return 0;
    }
    // memrchr, not QByteArrayView::lastIndexOf: that one walks back a byte at a time, and a line
    // longer than a piece has it walk back over the whole piece, piece after piece.
    const void* lineFeed = memrchr(data, '\n', size_t(within));
    return lineFeed ? static_cast<const char*>(lineFeed) - data + 1 : 0;
}

bool TCsvTextSource::Next(QString& text, qsizetype& undecodable)
{
    while (m_pending.size() < m_pieceBytes && ReadMore()) {
    }
    if (m_pending.isEmpty())
        return false;
    const qsizetype within = qMin(m_pending.size(), m_pieceBytes);
    const bool utf7RunGoesOn = m_utf7RunOpen;
    m_utf7RunOpen = false; // a line feed ends a run
    qsizetype cut = AfterLastLineFeed(within);
    if (cut == 0) {
        if (m_atEnd && m_pending.size() <= m_pieceBytes) {
            cut = m_pending.size(); // the last line, without a final break
        } else {
            // A line longer than a piece goes on in the next one: memory stays bounded whatever
            // the line's length.
            m_utf7RunOpen = utf7RunGoesOn;
            TJisShift shiftAtCut = m_jisShift; // the decoding carries m_jisShift on itself
            cut = WholeCharsEnd(m_encoding, m_pending.constData(), within, shiftAtCut, m_utf7RunOpen);
        }
    }
    text = Decode(QByteArray(m_pending.constData(), cut), utf7RunGoesOn, undecodable);
    m_pending.remove(0, cut);
    return true;
}

QString TCsvTextSource::Decode(QByteArray bytes, bool utf7RunGoesOn, qsizetype& undecodable)
{
    undecodable = -1;
    switch (m_encoding) {
    case teUTF16:
    case teUTF16BE: {
        const qsizetype units = bytes.size() / 2;
        const bool oddByte = bytes.size() % 2 != 0;
        QString text(units + (oddByte ? 1 : 0), Qt::Uninitialized);
        if (m_encoding == teUTF16BE)
            qFromBigEndian<char16_t>(bytes.constData(), units, text.data());
        else
            qFromLittleEndian<char16_t>(bytes.constData(), units, text.data());
        if (oddByte) {
            text[units] = QChar::ReplacementCharacter;
            undecodable = units;
        }
        return text;
    }
    case teUTF8:
    case teUTF8BOM: {
        // Each piece starts a line: a U+FEFF there is the text's own character, not a mark. Pieces
        // end after whole characters, so one cut short is the file's own.
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
        const QString text = decoder(bytes);
        if (decoder.hasError())
            undecodable = FirstUtf8Error(text, bytes);
        return text;
    }
    case teUTF7: {
        if (utf7RunGoesOn)
            ResumeUtf7Run(bytes);
        // A byte above 0x7F is never UTF-7; it also ends any run, so the bytes before it decode alone.
        const auto eightBit = std::find_if(bytes.cbegin(), bytes.cend(), [](char b) { return uchar(b) > 0x7F; });
        if (eightBit != bytes.cend())
            undecodable = DecodeUtf7(bytes.first(eightBit - bytes.cbegin())).size();
        return DecodeUtf7(bytes);
    }
    case teASCII:
        return DecodeCp1252(bytes); // every byte is a character
    default: {
        // These codes hold no U+FFFD of their own: each one stands for bytes they cannot decode.
        QString text;
        if (m_encoding == teEUC)
            EucJpToWide(bytes, text);
        else if (m_encoding == teJIS)
            JisToWide(bytes, text, m_jisShift);
        else
            text = DecodeCp932(bytes);
        undecodable = text.indexOf(QChar::ReplacementCharacter);
        return text;
    }
    }
}
