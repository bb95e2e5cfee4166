#include "Common/TextFileEncoding.h"


#include "Common/AlongsideWork.h"
#include "Common/Cp1252Codec.h"
#include "Common/Cp932Codec.h"
#include "Common/FileBytes.h"
#include "Common/RegularFile.h"
#include "Common/Utf7Codec.h"
#include "Common/codeconv.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QtEndian>
#include <cstring>
#include <optional>

namespace {

const QString& DisplayName(int value)
{
    static const QString names[TextEncodingCount] = {
        QStringLiteral("自動判別"),
        QStringLiteral("日本語 Shift-JIS"),
        QStringLiteral("日本語 JIS"),
        QStringLiteral("日本語 EUC"),
        QStringLiteral("Unicode UTF-16"),
        QStringLiteral("Unicode UTF-16(BE)"),
        QStringLiteral("Unicode UTF-8"),
        QStringLiteral("Unicode UTF-8(BOM)"),
        QStringLiteral("Unicode UTF-7"),
        QStringLiteral("欧文 ASCII"),
    };
    return names[value];
}

constexpr char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c; }

bool SameIgnoringAsciiCase(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a.at(i).unicode()) != AsciiUpper(b.at(i).unicode()))
            return false;
    }
    return true;
}

bool StartsWithBytes(const QByteArray& data, const char* prefix, qsizetype length)
{
    return data.size() >= length && std::memcmp(data.constData(), prefix, length) == 0;
}

constexpr char Utf8Mark[] = "\xEF\xBB\xBF";

// ---------------------------------------------------------------------------------------------
// Decoding

// Little- or big-endian UTF-16; a leading byte-order mark of that order is skipped. A final odd
// byte cannot be a character and shows as U+FFFD.
QString DecodeUtf16(const QByteArray& data, bool bigEndian)
{
    const qsizetype skip = StartsWithBytes(data, bigEndian ? "\xFE\xFF" : "\xFF\xFE", 2) ? 2 : 0;
    const qsizetype units = (data.size() - skip) / 2;
    const bool oddByte = (data.size() - skip) % 2 != 0;
    QString text(units + (oddByte ? 1 : 0), Qt::Uninitialized);
    if (bigEndian)
        qFromBigEndian<char16_t>(data.constData() + skip, units, text.data());
    else
        qFromLittleEndian<char16_t>(data.constData() + skip, units, text.data());
    if (oddByte)
        text[units] = QChar::ReplacementCharacter;
    return text;
}

// One leading mark is the file's; a second one is the text's own first character (U+FEFF), which
// QString::fromUtf8 would drop as a mark too. The bytes are the whole text: a character cut off
// at its end shows as U+FFFD instead of waiting in the decoder for bytes that never come.
QString DecodeUtf8WithoutMark(const QByteArray& data)
{
    const qsizetype skip = StartsWithBytes(data, Utf8Mark, 3) ? 3 : 0;
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    return decoder(QByteArrayView(data).sliced(skip));
}

// NUL rule for text: with replaceNul every U+0000 becomes a space; without it a NUL anywhere
// empties the text (the result grid then shows nothing for binary data).
void ApplyNulRule(QString& text, bool replaceNul)
{
    if (!text.contains(QChar(0)))
        return;
    if (replaceNul)
        text.replace(QChar(0), QLatin1Char(' '));
    else
        text.clear();
}

bool HasNulByte(const QByteArray& data)
{
    return std::memchr(data.constData(), 0, data.size()) != nullptr;
}

QByteArray WithNulBytesAsSpaces(QByteArray data)
{
    if (HasNulByte(data))
        data.replace('\0', ' ');
    return data;
}

// The decoder of a DetectJapaneseCode answer.
QString DecodeJapanese(const QByteArray& data, TTextEncoding encoding)
{
    QString text;
    switch (encoding) {
    case teEUC:
        EucJpToWide(data, text);
        break;
    case teJIS:
        JisToWide(data, text);
        break;
    case teUTF7:
        text = DecodeUtf7(data);
        break;
    case teUTF8:
        text = DecodeUtf8WithoutMark(data);
        break;
    default:
        text = DecodeCp932(data);
        break;
    }
    return text;
}

// From this size on the detector runs on a second thread while the text is decoded in the
// encoding the start of the data suggests; only when the whole data says otherwise is it decoded
// again. The start decides for nearly every real file, and the answer is always the detector's
// own over every byte.
constexpr qsizetype ParallelDetectionSize = 1 << 20;
constexpr qsizetype GuessingSize = 64 * 1024;

// Detects and decodes bytes without a byte-order mark; nothing (encoding untouched) when they
// hold a NUL byte, which the caller's NUL rule must see first.
std::optional<QString> DecodeJapaneseWithoutNul(const QByteArray& data, TTextEncoding& encoding)
{
    bool hasNul = false;
    int code = jcAscii;
    QString text;
    if (data.size() < ParallelDetectionSize) {
        hasNul = HasNulByte(data);
        if (!hasNul) {
            code = DetectJapaneseCode(data, data.size());
            text = DecodeJapanese(data, EncodingOfJapaneseCode(code));
        }
    } else {
        const TTextEncoding guess = EncodingOfJapaneseCode(DetectJapaneseCode(data, GuessingSize));
        RunAlongside(
            [&] {
                hasNul = HasNulByte(data);
                if (!hasNul)
                    code = DetectJapaneseCode(data, data.size());
            },
            [&] { text = DecodeJapanese(data, guess); });
        if (!hasNul && EncodingOfJapaneseCode(code) != guess) {
            text.clear(); // the guess's text goes before the answer's is made
            text = DecodeJapanese(data, EncodingOfJapaneseCode(code));
        }
    }
    if (hasNul)
        return std::nullopt;
    encoding = text.isEmpty() ? teShiftJIS : EncodingOfJapaneseCode(code);
    return text;
}

QString DecodeDetected(const QByteArray& data, TTextEncoding& encoding, bool replaceNul)
{
    encoding = DetectMarkedEncoding(data);
    if (encoding == teUTF16 || encoding == teUTF16BE) {
        QString text = DecodeUtf16(data, encoding == teUTF16BE);
        ApplyNulRule(text, replaceNul);
        return text;
    }
    if (encoding == teUTF8BOM) {
        QString text = DecodeUtf8WithoutMark(data);
        ApplyNulRule(text, replaceNul);
        return text;
    }
    encoding = teShiftJIS;
    if (std::optional<QString> text = DecodeJapaneseWithoutNul(data, encoding))
        return *std::move(text);
    // NUL bytes: detection and decoding see spaces in their place (only the UTF-7 test tells
    // the two apart), or the text is empty.
    if (!replaceNul)
        return QString();
    return *DecodeJapaneseWithoutNul(WithNulBytesAsSpaces(data), encoding);
}

// ---------------------------------------------------------------------------------------------
// Encoding

// U+FFFD is what the decoders put where a file's bytes could not be read. Writing it back would
// replace those bytes without a word, so every encoding reports it like a character it cannot
// hold: saving an unchanged file asks the same question whatever its encoding. With
// `loneSurrogates` a surrogate without its partner is reported too (UTF-8 cannot hold one;
// UTF-16 and UTF-7 write it back as it came).
QString WithUnwritableAsQuestionMarks(const QString& text, bool loneSurrogates, int& unmappable)
{
    QString repaired;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u != QChar::ReplacementCharacter) {
            if (!loneSurrogates || !QChar::isSurrogate(u))
                continue;
            if (QChar::isHighSurrogate(u) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
                ++i;
                continue;
            }
        }
        if (repaired.isNull())
            repaired = text;
        repaired[i] = QLatin1Char('?');
        ++unmappable;
    }
    return repaired.isNull() ? text : repaired;
}

QByteArray EncodeUtf8(const QString& text, int& unmappable)
{
    return WithUnwritableAsQuestionMarks(text, true, unmappable).toUtf8();
}

QByteArray EncodeUtf16(const QString& source, bool bigEndian, int& unmappable)
{
    const QString text = WithUnwritableAsQuestionMarks(source, false, unmappable);
    QByteArray data((text.size() + 1) * 2, Qt::Uninitialized);
    const char16_t mark = 0xFEFF;
    if (bigEndian) {
        qToBigEndian<char16_t>(&mark, 1, data.data());
        qToBigEndian<char16_t>(text.utf16(), text.size(), data.data() + 2);
    } else {
        qToLittleEndian<char16_t>(&mark, 1, data.data());
        qToLittleEndian<char16_t>(text.utf16(), text.size(), data.data() + 2);
    }
    return data;
}

QByteArray EncodeText(const QString& text, TTextEncoding encoding, int& unmappable)
{
    unmappable = 0;
    QByteArray data;
    switch (encoding) {
    case teJIS:
        WideToJis(text, data, &unmappable);
        return data;
    case teEUC:
        WideToEucJp(text, data, &unmappable);
        return data;
    case teUTF16:
        return EncodeUtf16(text, false, unmappable);
    case teUTF16BE:
        return EncodeUtf16(text, true, unmappable);
    case teUTF8:
        return EncodeUtf8(text, unmappable);
    case teUTF8BOM:
        return Utf8Mark + EncodeUtf8(text, unmappable);
    case teUTF7:
        return EncodeUtf7(WithUnwritableAsQuestionMarks(text, false, unmappable));
    case teASCII:
        return EncodeCp1252(text, &unmappable);
    case teAutoDetect:
    case teShiftJIS:
    default:
        return EncodeCp932(text, &unmappable);
    }
}

// Each character of the text that the encoding cannot hold, once, in order of first occurrence.
// Encoding each character alone keeps the answer exactly the encoder's own.
QString UnencodableCharacters(const QString& text, TTextEncoding encoding)
{
    QString found;
    QSet<char32_t> seen;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const qsizetype length =
            text.at(i).isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QString character = text.mid(i, length);
        i += length;
        const char32_t key = length == 2 ? QChar::surrogateToUcs4(character.at(0), character.at(1))
                                         : character.at(0).unicode();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        int unmappable = 0;
        EncodeText(character, encoding, unmappable);
        if (unmappable)
            found += character;
    }
    return found;
}

} // namespace

QString EncodingName(TTextEncoding value)
{
    return value < TextEncodingCount ? DisplayName(value) : QString();
}

TTextEncoding IndexOfEncodingName(const QString& name)
{
    // Comparing in code page 932 as Windows did gives the same answer: the codec maps distinct
    // characters to distinct bytes, and no display name holds the "?" that stands in for
    // characters the page lacks.
    for (int value = 0; value < TextEncodingCount; ++value) {
        if (SameIgnoringAsciiCase(name, DisplayName(value)))
            return static_cast<TTextEncoding>(value);
    }
    return teAutoDetect;
}

TTextEncoding DetectMarkedEncoding(const QByteArray& data)
{
    if (data.size() > 1) {
        const auto b0 = static_cast<unsigned char>(data.at(0));
        const auto b1 = static_cast<unsigned char>(data.at(1));
        // UTF-16; without a mark it is taken as little endian.
        if ((b0 >= 0xFE && b1 >= 0xFE) || b0 == 0 || b1 == 0)
            return b0 == 0xFE && b1 == 0xFF ? teUTF16BE : teUTF16;
        if (StartsWithBytes(data, Utf8Mark, 3))
            return teUTF8BOM;
    }
    return teAutoDetect;
}

TTextEncoding EncodingOfJapaneseCode(int code)
{
    switch (code) {
    case jcEucJp:
        return teEUC;
    case jcJis:
        return teJIS;
    case jcUtf7:
        return teUTF7;
    case jcUtf8:
        return teUTF8;
    default:
        return teShiftJIS;
    }
}

QByteArray ReadFileBytes(const QString& fileName, bool& failed)
{
    failed = true;
    QFile file(fileName);
    if (!OpenRegularFileForReading(file))
        return QByteArray();
    QByteArray data = ReadOpenedFile(file);
    failed = false;
    return data;
}

QString DecodeTextBytes(const QByteArray& data, TTextEncoding& encoding, bool replaceNul)
{
    QString text;
    switch (encoding) {
    case teAutoDetect:
        return DecodeDetected(data, encoding, replaceNul);
    case teShiftJIS:
        text = DecodeCp932(data);
        break;
    case teJIS:
        JisToWide(data, text);
        break;
    case teEUC:
        EucJpToWide(data, text);
        break;
    case teUTF16:
        text = DecodeUtf16(data, false);
        break;
    case teUTF16BE:
        text = DecodeUtf16(data, true);
        break;
    case teUTF8:
    case teUTF8BOM:
        text = DecodeUtf8WithoutMark(data);
        break;
    case teUTF7:
        text = DecodeUtf7(data);
        break;
    case teASCII:
        text = DecodeCp1252(WithNulBytesAsSpaces(data));
        break;
    default:
        return QString();
    }
    ApplyNulRule(text, replaceNul);
    return text;
}

void LoadTextFile(const QString& fileName, TTextEncoding& encoding, bool replaceNul, QString& text, bool& failed)
{
    text.clear();
    const TTextEncoding asked = encoding;
    TFileBytes file;
    failed = !file.Load(fileName);
    if (failed)
        return;
    text = DecodeTextBytes(file.Bytes(), encoding, replaceNul);
    if (!file.Shortened())
        return;
    // Another program cut the file short while it was read: what the file holds now is read.
    encoding = asked;
    const QByteArray data = ReadFileBytes(fileName, failed);
    text = failed ? QString() : DecodeTextBytes(data, encoding, replaceNul);
}

void DecodeText(const QString& data, TTextEncoding& encoding, bool replaceNul, QString& text, bool failed)
{
    text.clear();
    if (!failed)
        text = DecodeTextBytes(EncodeCp932(data), encoding, replaceNul);
}

bool SaveTextFile(const QString& fileName, const QString& text, TTextEncoding encoding, QString* unencodable,
                  bool allowSubstitutes)
{
    if (unencodable)
        unencodable->clear();
    int unmappable = 0;
    const QByteArray data = EncodeText(text, encoding, unmappable);
    if (unmappable) {
        if (unencodable)
            *unencodable = UnencodableCharacters(text, encoding);
        if (!allowSubstitutes)
            return false;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
