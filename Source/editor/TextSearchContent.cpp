#include "editor/TextSearchContent.h"

#include "Common/RegularFile.h"
#include "Common/TextFileEncoding.h"
#include "platform/findfile/FindFile.h"
#include "platform/oniguruma/OnigLibrary.h"

#include <QFile>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// Reads on until `limit` bytes or the file's end, a piece at a time, looking at `stop` before
// each piece. Empty when the bytes were read, else the test's end (Unreadable or Stopped).
std::optional<TTextSearchContent::TResult> ReadPieces(QFile& file, qint64 limit, const std::atomic<bool>* stop,
                                                      QByteArray& out)
{
    out.clear();
    while (out.size() < limit) {
        if (stop && *stop)
            return TTextSearchContent::TResult::Stopped;
        const QByteArray piece = file.read(std::min(TTextSearchContent::kReadPiece, limit - qint64(out.size())));
        if (file.error() != QFileDevice::NoError)
            return TTextSearchContent::TResult::Unreadable;
        if (piece.isEmpty())
            break;
        out.append(piece);
    }
    return std::nullopt;
}

} // namespace

TTextSearchContent::TTextSearchContent() = default;
TTextSearchContent::~TTextSearchContent() = default;

bool TTextSearchContent::Prepare(const QString& phrase, bool ignoreCase, bool regExp, QString& error)
{
    m_phrase = phrase;
    m_ignoreCase = ignoreCase;
    m_regex.reset();
    m_asciiPhrase.clear();
    error.clear();
    if (!regExp && !ignoreCase && !phrase.isEmpty() &&
        std::all_of(phrase.begin(), phrase.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; }))
        m_asciiPhrase = phrase.toLatin1();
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

TTextSearchContent::TResult TTextSearchContent::Test(const TFindFileEntry& entry, const std::atomic<bool>* stop) const
{
    if (m_phrase.isEmpty())
        return TResult::Match;
    if (!entry.Regular)
        return TResult::NoMatch;
    QFile file(entry.Path());
    if (!OpenRegularFileForReading(file))
        return TResult::Unreadable;
    if (file.size() > kWholeFileLimit)
        return TestInBlocks(file, stop);
    QByteArray data;
    data.reserve(file.size());
    if (const auto end = ReadPieces(file, std::numeric_limits<qint64>::max(), stop, data))
        return *end;
    file.close();
    if (BytesCannotHoldPhrase(data))
        return TResult::NoMatch;
    const QString text = SearchText(data);
    data.clear();
    return TextMatches(text) ? TResult::Match : TResult::NoMatch;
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

bool TTextSearchContent::BytesCannotHoldPhrase(const QByteArray& data) const
{
    // Most files of a search do not hold the phrase; deciding that from the bytes spares their
    // decoding. Safe only where ASCII is stored as itself and nothing decodes to ASCII from other
    // bytes: not UTF-16 (marks, NUL bytes), not UTF-7 ("+" starts encoded runs) and not JIS
    // (escape sequences may sit between two ASCII characters).
    if (m_asciiPhrase.isEmpty() || data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF"))
        return false;
    for (const char c : {'\0', '+', '\x1B'})
        if (data.contains(c))
            return false;
    return !data.contains(m_asciiPhrase);
}

TTextSearchContent::TResult TTextSearchContent::TestInBlocks(QFile& file, const std::atomic<bool>* stop) const
{
    // Each block is decoded together with the end of the one before it, long enough for the
    // phrase in any of the encodings (up to four bytes a character) and even, so UTF-16 stays
    // aligned. The encoding is the one detected in the first block.
    const qint64 overlap = (qint64(m_phrase.size()) * 4 + 16) & ~qint64(1);
    TTextEncoding encoding = teAutoDetect;
    QByteArray tail;
    QByteArray block;
    for (;;) {
        if (const auto end = ReadPieces(file, kBlockSize, stop, block))
            return *end;
        if (block.isEmpty())
            return TResult::NoMatch;
        if (!tail.isEmpty())
            block.prepend(tail);
        tail = block.right(qMin<qint64>(overlap, block.size()));
        if (TextMatches(DecodeTextBytes(block, encoding, true)))
            return TResult::Match;
    }
}
