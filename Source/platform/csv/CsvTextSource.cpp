#include "platform/csv/CsvTextSource.h"

#include "Common/Cp1252Codec.h"
#include "Common/Cp932Codec.h"
#include "Common/Utf7Codec.h"
#include "Common/VgError.h"
#include "Common/VgFormat.h"
#include "Common/codeconv.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QtEndian>

namespace {

constexpr qsizetype kDetectBytes = 1024 * 1024;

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
    : m_path(path), m_file(path), m_pieceBytes(qMax<qsizetype>(pieceBytes, 2))
{
    if (path.trimmed().isEmpty())
        ThrowOpenError(path, QStringLiteral("ファイル名が指定されていません。"));
    const QFileInfo info(path);
    if (!info.exists())
        ThrowOpenError(path, QStringLiteral("ファイルが見つかりません。"));
    if (info.isDir())
        ThrowOpenError(path, QStringLiteral("フォルダーです。"));
    if (!info.isFile())
        ThrowOpenError(path, QStringLiteral("通常のファイルではありません。"));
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

qsizetype TCsvTextSource::CutAfterLastLineFeed() const
{
    // The last line feed within one piece, else the first one after it (a longer line).
    const char* data = m_pending.constData();
    const qsizetype size = m_pending.size();
    const qsizetype within = qMin(size, m_pieceBytes);
    if (m_encoding == teUTF16 || m_encoding == teUTF16BE) {
        const bool big = m_encoding == teUTF16BE;
        const auto isLineFeed = [&](qsizetype i) {
            return (big ? data[i + 1] : data[i]) == '\n' && (big ? data[i] : data[i + 1]) == 0;
        };
        for (qsizetype i = (within & ~qsizetype(1)) - 2; i >= 0; i -= 2) {
            if (isLineFeed(i))
                return i + 2;
        }
        for (qsizetype i = within & ~qsizetype(1); i + 1 < size; i += 2) {
            if (isLineFeed(i))
                return i + 2;
        }
        return 0;
    }
    qsizetype at = QByteArrayView(data, within).lastIndexOf('\n');
    if (at < 0)
        at = m_pending.indexOf('\n', within);
    return at < 0 ? 0 : at + 1;
}

bool TCsvTextSource::Next(QString& text)
{
    // At least one line feed, or the end of the file; a piece never grows past one read unless a
    // line does.
    qsizetype cut = CutAfterLastLineFeed();
    while (cut == 0 && ReadMore())
        cut = CutAfterLastLineFeed();
    if (cut == 0) {
        if (m_pending.isEmpty())
            return false;
        cut = m_pending.size(); // the last line, without a final break
    }
    text = Decode(QByteArray(m_pending.constData(), cut));
    m_pending.remove(0, cut);
    if (m_pending.size() < m_pieceBytes)
        ReadMore();
    return true;
}

QString TCsvTextSource::Decode(const QByteArray& bytes)
{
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
        if (oddByte)
            text[units] = QChar::ReplacementCharacter;
        return text;
    }
    case teUTF8:
    case teUTF8BOM: {
        // Each piece starts a line: a U+FEFF there is the text's own character, not a mark.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return decoder(bytes);
    }
    case teEUC: {
        QString text;
        EucJpToWide(bytes, text);
        return text;
    }
    case teJIS: {
        QString text;
        JisToWide(bytes, text, m_jisShift);
        return text;
    }
    case teUTF7:
        return DecodeUtf7(bytes);
    case teASCII:
        return DecodeCp1252(bytes);
    default:
        return DecodeCp932(bytes);
    }
}
