#pragma once
#include <QByteArray>
#include <QString>

// The one way files (and byte strings held in memory) become text and text becomes files again,
// in the ten encodings a query file can have. Runs on the caller's thread and keeps no state
// (the text search calls it from its worker thread).

// A file's encoding; also the index of its display name. Query documents keep the value (0: none
// chosen yet) and pass it between the main window and this unit.
enum TTextEncoding : quint8 {
    teAutoDetect = 0, // detect on load; written as teShiftJIS
    teShiftJIS = 1,   // code page 932
    teJIS = 2,        // ISO-2022-JP
    teEUC = 3,        // EUC-JP
    teUTF16 = 4,      // little endian, FF FE written
    teUTF16BE = 5,    // big endian, FE FF written
    teUTF8 = 6,       // no byte-order mark
    teUTF8BOM = 7,    // EF BB BF written
    teUTF7 = 8,
    teASCII = 9,      // code page 1252
};
constexpr int TextEncodingCount = 10;

// The display name of a value 0 to 9: "自動判別", "日本語 Shift-JIS", ... "欧文 ASCII".
QString EncodingName(TTextEncoding value);
// The value whose display name equals `name`, ignoring the case of ASCII letters only; 0 when
// no name matches.
TTextEncoding IndexOfEncodingName(const QString& name);

// The encoding a byte-order mark or the zero bytes of UTF-16 tell from the first bytes of a file
// (UTF-16 without a mark is little endian): teUTF16, teUTF16BE or teUTF8BOM; teAutoDetect when
// the start tells nothing.
TTextEncoding DetectMarkedEncoding(const QByteArray& data);
// The encoding of a DetectJapaneseCode answer; code page 932 for ASCII and undecided text.
TTextEncoding EncodingOfJapaneseCode(int code);

// Reads the whole file. `failed` is true (and the result empty) when the file cannot be opened;
// a read error after opening throws EVgError.
QByteArray ReadFileBytes(const QString& fileName, bool& failed);

// Reads and decodes a file. With teAutoDetect the encoding is detected (byte-order marks, UTF-16
// without one, then the Japanese code detector) and `encoding` returns it; with 1 to 9 the bytes
// are decoded as told and `encoding` stays. `failed` is true when the file cannot be opened.
// NUL: with `replaceNul` every NUL becomes a space; without it, text holding a NUL comes back
// empty. Bytes the encoding cannot decode become U+FFFD, so the text never silently loses them.
void LoadTextFile(const QString& fileName, TTextEncoding& encoding, bool replaceNul, QString& text, bool& failed);

// The decoding of LoadTextFile applied to bytes held in memory.
QString DecodeTextBytes(const QByteArray& data, TTextEncoding& encoding, bool replaceNul);
// The same for a memo value whose bytes were read as code page 932: `data` is turned back into
// those bytes first. Nothing is decoded (text empty, encoding unchanged) when `failed` is set.
void DecodeText(const QString& data, TTextEncoding& encoding, bool replaceNul, QString& text, bool failed);

// Encodes the text and writes the file, replacing an existing one only once the new content is
// completely written (an old file survives any failure). teAutoDetect and values above 9 write
// code page 932. Characters the encoding cannot hold (in every encoding also U+FFFD, the mark of
// bytes a load could not read) are never turned into "?" unasked: unless
// `allowSubstitutes` is set, nothing is written and false is returned; `unencodable` (when
// given) receives those characters, each once, in the order they first occur (empty when there
// are none). True when the file was written.
bool SaveTextFile(const QString& fileName, const QString& text, TTextEncoding encoding,
                  QString* unencodable = nullptr, bool allowSubstitutes = false);
