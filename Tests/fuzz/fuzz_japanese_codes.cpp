// Japanese code detection and the text encodings. Bytes: detection stays in range, decoding
// with the detected encoding gives what automatic loading gave, and every codec's decoded text
// that it can encode again decodes to the same text. Text: whatever a file encoding can hold is
// saved and loaded back unchanged.
#include "FuzzSupport.h"

#include "Common/Cp1252Codec.h"
#include "Common/Cp932Codec.h"
#include "Common/TextFileEncoding.h"
#include "Common/Utf7Codec.h"
#include "Common/codeconv.h"

#include <QTemporaryDir>

namespace {

QString JisDecode(const QByteArray& data)
{
    QString text;
    JisToWide(data, text);
    return text;
}

struct TCodec {
    const char* name;
    QString (*decode)(const QByteArray&);
    QByteArray (*encode)(const QString&, int& unmappable);
};

const TCodec Codecs[] = {
    {"CP932", DecodeCp932, [](const QString& t, int& u) { return EncodeCp932(t, &u); }},
    {"CP1252", DecodeCp1252, [](const QString& t, int& u) { return EncodeCp1252(t, &u); }},
    {"EUC-JP",
     [](const QByteArray& d) {
         QString t;
         EucJpToWide(d, t);
         return t;
     },
     [](const QString& t, int& u) {
         QByteArray d;
         WideToEucJp(t, d, &u);
         return d;
     }},
    {"ISO-2022-JP", JisDecode,
     [](const QString& t, int& u) {
         QByteArray d;
         WideToJis(t, d, &u);
         return d;
     }},
    {"UTF-7", DecodeUtf7, [](const QString& t, int&) { return EncodeUtf7(t); }},
};

// ISO-2022-JP has no half-width katakana: they are written as their full-width forms.
bool HasHalfWidthKatakana(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F)
            return true;
    }
    return false;
}

void CheckBytes(const QByteArray& bytes, std::uint8_t choice)
{
    const int detected = DetectJapaneseCode(bytes, choice & 1 ? bytes.size() : choice);
    FUZZ_CHECK(detected >= jcAscii && detected <= jcUndecided, FuzzShow(bytes));

    for (const TCodec& codec : Codecs) {
        const QString text = codec.decode(bytes);
        if (codec.decode == JisDecode && HasHalfWidthKatakana(text))
            continue;
        int unmappable = 0;
        const QByteArray again = codec.encode(text, unmappable);
        if (unmappable == 0)
            FUZZ_CHECK(codec.decode(again) == text,
                       QString::fromLatin1(codec.name) + QStringLiteral(": ") + FuzzShow(bytes) + QStringLiteral(" -> ")
                           + FuzzShow(text) + QStringLiteral(" -> ") + FuzzShow(again));
    }

    const bool replaceNul = choice & 2;
    TTextEncoding encoding = teAutoDetect;
    const QString text = DecodeTextBytes(bytes, encoding, replaceNul);
    FUZZ_CHECK(encoding > teAutoDetect && int(encoding) < TextEncodingCount, FuzzShow(bytes));
    // An empty result always reports Shift_JIS, whatever the bytes were.
    if (text.isEmpty())
        return;
    TTextEncoding chosen = encoding;
    FUZZ_CHECK(DecodeTextBytes(bytes, chosen, replaceNul) == text && chosen == encoding,
               FuzzShow(bytes) + QStringLiteral(" as ") + EncodingName(encoding));
}

const QString& ScratchFile()
{
    static QTemporaryDir dir;
    static const QString file = dir.filePath(QStringLiteral("fuzz.sql"));
    return file;
}

void CheckText(QString text)
{
    // Loading turns NUL into a space (the other choice empties the text), and a UTF-8 file is
    // read without its byte-order mark, so a text starting with U+FEFF is not one to expect back.
    text.replace(QChar(0), QLatin1Char(' '));
    for (int value = teShiftJIS; value < TextEncodingCount; ++value) {
        const auto encoding = TTextEncoding(value);
        if (encoding == teUTF8 && text.startsWith(QChar(0xFEFF)))
            continue;
        if (encoding == teJIS && HasHalfWidthKatakana(text))
            continue;
        QString unencodable;
        const bool saved = SaveTextFile(ScratchFile(), text, encoding, &unencodable);
        FUZZ_CHECK(saved == unencodable.isEmpty(), EncodingName(encoding) + QStringLiteral(": ") + FuzzShow(text));
        if (!saved)
            continue;
        TTextEncoding loadedAs = encoding;
        QString loaded;
        bool failed = false;
        LoadTextFile(ScratchFile(), loadedAs, true, loaded, failed);
        FUZZ_CHECK(!failed && loaded == text,
                   EncodingName(encoding) + QStringLiteral(": ") + FuzzShow(text) + QStringLiteral(" -> ") + FuzzShow(loaded));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const std::uint8_t choice = input.Byte();
    if (choice & 0x80)
        CheckText(input.RestUtf16());
    else
        CheckBytes(input.RestBytes(), choice);
    return 0;
}
