#pragma once
// The content test of the text search in files: is the phrase in the file's text? The file is
// decoded as a query file is loaded (encoding detected, NUL read as a blank), so a phrase is
// found whatever Japanese encoding or Unicode form the file is in.
#include "editor/TextSearchPhraseBytes.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class QFile;
class TOnigRegex;
struct TFindFileEntry;

class TTextSearchContent {
public:
    enum class TResult { Match, NoMatch, Unreadable, Stopped };

    // Files larger than this are read and tested in blocks, so memory stays bounded: a plain
    // phrase across a block's edge is found (the blocks overlap), a regular-expression match
    // across one may be missed. The encoding of such a file is the one its first block shows.
    static constexpr qint64 kWholeFileLimit = 64 * 1024 * 1024;
    static constexpr qint64 kBlockSize = 16 * 1024 * 1024;
    // Every file is read in pieces of at most this size; a stop is seen between two of them.
    static constexpr qint64 kReadPiece = 1024 * 1024;
    // A plain phrase's bytes are looked at a piece at a time: this much of one piece is kept in
    // front of the next, and a hit closer than this to the end of what is read waits for the
    // next piece, so the text around every hit can be decoded from a character's start on.
    static constexpr qsizetype kHitContext = 16 * 1024;

    TTextSearchContent();
    ~TTextSearchContent();
    TTextSearchContent(const TTextSearchContent&) = delete;
    TTextSearchContent& operator=(const TTextSearchContent&) = delete;

    // Prepares the test once for a search. A regular expression is compiled with the Ruby
    // syntax, finding no empty match; false, with the message for the user in `error`, when
    // it does not compile or the library is missing.
    bool Prepare(const QString& phrase, bool ignoreCase, bool regExp, QString& error);

    // Tests one file. With an empty phrase every file matches; otherwise only regular files
    // are read (a FIFO would block the search for good). Not to be called from two threads at
    // once (a compiled pattern and the read buffer are one thread's). Once `stop` is set the
    // test ends at its next piece with Stopped, so a stopped search never waits for a whole
    // large file. A plain phrase is looked for in the bytes where the encoding allows it, and
    // reading ends at the first hit.
    TResult Test(const TFindFileEntry& entry, const std::atomic<bool>* stop = nullptr);
    // The text of a whole file's bytes, decoded as a query file is loaded.
    static QString SearchText(const QByteArray& data);
    // Whether the decoded text holds the phrase.
    bool TextMatches(const QString& text) const;

private:
    enum class THit { Phrase, NotPhrase, Unsure };

    TResult TestWholeFile(QFile& file, const std::atomic<bool>* stop);
    TResult TestLargeFile(QFile& file, const std::atomic<bool>* stop);
    TResult TestInBlocks(QFile& file, const std::atomic<bool>* stop) const;
    // The test of a plain phrase on the bytes: m_buffer holds the file's start (all of it when
    // `atEnd`), the rest is read on. Empty when the bytes cannot tell, and the text must be
    // decoded.
    std::optional<TResult> SearchBytes(QFile& file, const std::atomic<bool>* stop, bool atEnd);
    // Whether the text decoded around a candidate holds the phrase; `decodedEnd` is where the
    // bytes decoded end.
    THit DecodeAround(const TPhraseBytes& phrase, TTextEncoding encoding, qsizetype at, bool bufferStartsFile,
                      bool bufferEndsFile, qsizetype& decodedEnd) const;

    QString m_phrase;
    bool m_ignoreCase = true;
    std::unique_ptr<TOnigRegex> m_regex;
    // The plain phrase's bytes in Shift_JIS, EUC-JP and UTF-8.
    TPhraseBytes m_shiftJisPhrase, m_eucPhrase, m_utf8Phrase;
    // Kept from file to file while small: most files of a search are.
    QByteArray m_buffer;
};
