#include "editor/TextSearchContent.h"

#include "Common/RegularFile.h"
#include "Common/TextCharBoundary.h"
#include "Common/TextFileEncoding.h"
#include "Common/Utf7Codec.h"
#include "Common/codeconv.h"
#include "platform/findfile/FindFile.h"
#include "platform/oniguruma/OnigLibrary.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace {

// A buffer grown past this for one file is let go after it.
constexpr qsizetype kBufferKept = 8 * 1024 * 1024;

// Appends to `out` until `limit` bytes more or the file's end (`atEnd` then set), a piece at a
// time, looking at `stop` before each piece. Empty when the bytes were read, else the test's end
// (Unreadable or Stopped).
std::optional<TTextSearchContent::TResult> ReadPieces(QFile& file, qint64 limit, const std::atomic<bool>* stop,
                                                      QByteArray& out, bool& atEnd)
{
    atEnd = false;
    while (limit > 0) {
        if (stop && *stop)
            return TTextSearchContent::TResult::Stopped;
        const qsizetype had = out.size();
        const qint64 want = std::min(TTextSearchContent::kReadPiece, limit);
        out.resize(had + want);
        const qint64 got = file.read(out.data() + had, want);
        out.resize(had + std::max<qint64>(got, 0));
        if (got < 0 || file.error() != QFileDevice::NoError)
            return TTextSearchContent::TResult::Unreadable;
        if (got == 0) {
            atEnd = true;
            break;
        }
        limit -= got;
    }
    return std::nullopt;
}

// The decoding reads NUL as a blank; in the byte encodings a NUL byte is never part of a
// character, so the bytes may read it so too.
void BlankNulBytes(QByteArray& data, qsizetype from)
{
    const char* const first = static_cast<const char*>(std::memchr(data.constData() + from, 0, data.size() - from));
    if (!first)
        return;
    // Every byte is stored again, so that a file of NULs is blanked at memory speed.
    char* const end = data.data() + data.size();
    for (char* byte = data.data() + (first - data.constData()); byte != end; ++byte)
        *byte = *byte == '\0' ? ' ' : *byte;
}

// The end of a block carried into the next: at least `overlap` bytes, from a character's start,
// made to decode alone as it does after the bytes before it (the ISO-2022-JP shift in force there
// selected again, a UTF-7 base64 run cut short opened again), so that the next text goes on as
// the whole file's text does. `block` decodes alone itself.
QByteArray CarriedTail(const QByteArray& block, qint64 overlap, TTextEncoding encoding)
{
    if (block.size() <= overlap)
        return block;
    TJisShift shift = TJisShift::Ascii;
    bool utf7RunOpen = false;
    QByteArray tail = block.mid(WholeCharsEnd(encoding, block.constData(), block.size() - overlap, shift, utf7RunOpen));
    if (encoding == teJIS)
        tail.prepend(JisShiftSequence(shift));
    if (encoding == teUTF7 && utf7RunOpen)
        ResumeUtf7Run(tail);
    return tail;
}

} // namespace

TTextSearchContent::TTextSearchContent() = default;
TTextSearchContent::~TTextSearchContent() = default;

bool TTextSearchContent::Prepare(const QString& phrase, bool ignoreCase, bool regExp, QString& error)
{
    m_phrase = phrase;
    m_ignoreCase = ignoreCase;
    m_regex.reset();
    error.clear();
    const bool plain = !regExp && !phrase.isEmpty();
    m_shiftJisPhrase = plain ? TPhraseBytes(phrase, ignoreCase, teShiftJIS) : TPhraseBytes();
    m_eucPhrase = plain ? TPhraseBytes(phrase, ignoreCase, teEUC) : TPhraseBytes();
    m_utf8Phrase = plain ? TPhraseBytes(phrase, ignoreCase, teUTF8) : TPhraseBytes();
    if (!regExp || phrase.isEmpty())
        return true;
    const TOnigLibrary& library = OnigLibrary();
    if (!library.Loaded()) {
        error = QStringLiteral("正規表現が正しくありません: 正規表現ライブラリ %1 を読み込めません。")
                    .arg(QString::fromLatin1(TOnigLibrary::kDefaultFileName));
        return false;
    }
    unsigned options = kOnigOptionFindNotEmpty;
    if (ignoreCase)
        options |= kOnigOptionIgnoreCase;
    auto regex = std::make_unique<TOnigRegex>(library, phrase, options, TOnigSyntax::Ruby);
    if (!regex->IsValid()) {
        error = QStringLiteral("正規表現が正しくありません: ") + library.ErrorText(regex->ErrorCode());
        return false;
    }
    m_regex = std::move(regex);
    return true;
}

bool TTextSearchContent::TextMatches(const QString& text) const
{
    if (m_regex)
        return m_regex->Search(text, 0, int(text.size()), nullptr);
    return text.contains(m_phrase, m_ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

TTextSearchContent::TResult TTextSearchContent::Test(const TFindFileEntry& entry, const std::atomic<bool>* stop)
{
    if (m_phrase.isEmpty())
        return TResult::Match;
    if (!entry.Regular)
        return TResult::NoMatch;
    QFile file(entry.Path());
    if (!OpenRegularFileForReading(file))
        return TResult::Unreadable;
    const TResult result = file.size() > kWholeFileLimit ? TestLargeFile(file, stop) : TestWholeFile(file, stop);
    if (m_buffer.capacity() > kBufferKept)
        m_buffer = QByteArray();
    return result;
}

TTextSearchContent::TResult TTextSearchContent::TestWholeFile(QFile& file, const std::atomic<bool>* stop)
{
    m_buffer.resize(0);
    m_buffer.reserve(file.size());
    bool atEnd = false;
    if (const auto end = ReadPieces(file, std::numeric_limits<qint64>::max(), stop, m_buffer, atEnd))
        return *end;
    file.close();
    if (!m_regex)
        if (const auto found = SearchBytes(file, stop, true))
            return *found;
    return TextMatches(SearchText(m_buffer)) ? TResult::Match : TResult::NoMatch;
}

TTextSearchContent::TResult TTextSearchContent::TestLargeFile(QFile& file, const std::atomic<bool>* stop)
{
    if (!m_regex) {
        m_buffer.resize(0);
        m_buffer.reserve(kBlockSize);
        bool atEnd = false;
        if (const auto end = ReadPieces(file, kBlockSize, stop, m_buffer, atEnd))
            return *end;
        if (const auto found = SearchBytes(file, stop, atEnd))
            return *found;
        m_buffer = QByteArray();
        if (!file.seek(0))
            return TResult::Unreadable;
    }
    return TestInBlocks(file, stop);
}

std::optional<TTextSearchContent::TResult> TTextSearchContent::SearchBytes(QFile& file, const std::atomic<bool>* stop,
                                                                           bool atEnd)
{
    // The encoding as the decoding would detect it on these bytes (NUL read as a blank).
    const TTextEncoding marked = DetectMarkedEncoding(m_buffer);
    if (marked == teUTF16 || marked == teUTF16BE)
        return std::nullopt;
    BlankNulBytes(m_buffer, 0);
    const TTextEncoding encoding =
        marked == teUTF8BOM ? teUTF8BOM : EncodingOfJapaneseCode(DetectJapaneseCode(m_buffer, m_buffer.size()));
    const TPhraseBytes& phrase = encoding == teShiftJIS ? m_shiftJisPhrase
                                 : encoding == teEUC    ? m_eucPhrase
                                                        : m_utf8Phrase;
    if (!TPhraseBytes::Searchable(encoding) || !phrase.Usable())
        return std::nullopt;
    bool atStart = true;
    qsizetype from = 0;
    for (;;) {
        const qsizetype size = m_buffer.size();
        const qsizetype to = atEnd ? size : std::max(from, size - kHitContext);
        for (qsizetype at = from; (at = phrase.Find(m_buffer.constData(), at, to, size)) >= 0; ++at) {
            qsizetype decodedEnd = 0;
            switch (DecodeAround(phrase, encoding, at, atStart, atEnd, decodedEnd)) {
            case THit::Phrase:
                return TResult::Match;
            case THit::NotPhrase:
                // No phrase lies within what was decoded: a later candidate whose phrase would
                // end there is none, and bytes are decoded about once however many hits they hold.
                at = std::max(at, decodedEnd - phrase.RunSize() - phrase.BytesAfter());
                break;
            case THit::Unsure:
                return std::nullopt;
            }
        }
        if (atEnd)
            return TResult::NoMatch;
        const qsizetype kept = std::min(size, 2 * kHitContext);
        std::memmove(m_buffer.data(), m_buffer.constData() + size - kept, size_t(kept));
        m_buffer.resize(kept);
        from = to - (size - kept);
        atStart = atStart && kept == size;
        if (const auto end = ReadPieces(file, kReadPiece, stop, m_buffer, atEnd))
            return end;
        // The detection has seen its blanks; later a NUL matters only to a run holding a blank
        // (the decoding around a hit reads it as one itself).
        if (phrase.HoldsBlank())
            BlankNulBytes(m_buffer, kept);
    }
}

TTextSearchContent::THit TTextSearchContent::DecodeAround(const TPhraseBytes& phrase, TTextEncoding encoding,
                                                          qsizetype at, bool bufferStartsFile, bool bufferEndsFile,
                                                          qsizetype& decodedEnd) const
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_buffer.constData());
    const qsizetype size = m_buffer.size();
    qsizetype begin = std::max<qsizetype>(0, at - phrase.BytesBefore());
    while (begin > 0 && !phrase.StartsCharacter(bytes[begin]))
        --begin;
    if (begin == 0 && !bufferStartsFile && !phrase.StartsCharacter(bytes[0]))
        return THit::Unsure;
    qsizetype end = std::min(size, at + phrase.RunSize() + phrase.BytesAfter());
    while (end < size && !phrase.StartsCharacter(bytes[end]))
        ++end;
    if (end == size && !bufferEndsFile)
        return THit::Unsure;
    decodedEnd = end;
    const QString text = DecodeTextBytes(QByteArray(m_buffer.constData() + begin, end - begin), encoding, true);
    return TextMatches(text) ? THit::Phrase : THit::NotPhrase;
}

QString TTextSearchContent::SearchText(const QByteArray& data)
{
    // Plain 7-bit text reads the same in every encoding the detection could choose for it, so
    // the detection is skipped: not with NUL (UTF-16, blanks), "+" (UTF-7) or escapes (JIS).
    const bool plain = std::all_of(data.begin(), data.end(), [](char c) {
        const uchar byte = uchar(c);
        return byte != 0 && byte < 0x80 && byte != '+' && byte != 0x1B;
    });
    if (plain)
        return QString::fromLatin1(data);
    TTextEncoding encoding = teAutoDetect;
    return DecodeTextBytes(data, encoding, true);
}

TTextSearchContent::TResult TTextSearchContent::TestInBlocks(QFile& file, const std::atomic<bool>* stop) const
{
    // Each block is decoded together with the end of the one before it, long enough for the
    // phrase in any of the encodings (up to six bytes a character: an ISO-2022-JP character may
    // come with an escape sequence of its own) and even, so UTF-16 stays aligned. The encoding
    // is the one detected in the first block.
    const qint64 overlap = (qint64(m_phrase.size()) * 6 + 16) & ~qint64(1);
    TTextEncoding encoding = teAutoDetect;
    QByteArray tail;
    QByteArray block;
    for (;;) {
        block.resize(0);
        bool atEnd = false;
        if (const auto end = ReadPieces(file, kBlockSize, stop, block, atEnd))
            return *end;
        if (block.isEmpty())
            return TResult::NoMatch;
        if (!tail.isEmpty())
            block.prepend(tail);
        if (TextMatches(DecodeTextBytes(block, encoding, true)))
            return TResult::Match;
        tail = CarriedTail(block, overlap, encoding);
    }
}
