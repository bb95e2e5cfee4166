#pragma once
// The content test of the text search in files: is the phrase in the file's text? The file is
// decoded as a query file is loaded (encoding detected, NUL read as a blank), so a phrase is
// found whatever Japanese encoding or Unicode form the file is in.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

class TOnigRegex;
struct TFindFileEntry;

class TTextSearchContent {
public:
    enum class TResult { Match, NoMatch, Unreadable, Stopped };

    // Files larger than this are read and tested in blocks, so memory stays bounded: a plain
    // phrase across a block's edge is found (the blocks overlap), a regular-expression match
    // across one may be missed.
    static constexpr qint64 kWholeFileLimit = 64 * 1024 * 1024;
    static constexpr qint64 kBlockSize = 16 * 1024 * 1024;
    // Every file is read in pieces of at most this size; a stop is seen between two of them.
    static constexpr qint64 kReadPiece = 1024 * 1024;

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
    // once (a compiled pattern is one thread's). Once `stop` is set the test ends at its next
    // piece with Stopped, so a stopped search never waits for a whole large file.
    TResult Test(const TFindFileEntry& entry, const std::atomic<bool>* stop = nullptr) const;
    // The text of a whole file's bytes, decoded as a query file is loaded.
    static QString SearchText(const QByteArray& data);
    // Whether the decoded text holds the phrase.
    bool TextMatches(const QString& text) const;

private:
    TResult TestInBlocks(class QFile& file, const std::atomic<bool>* stop) const;
    // True when the bytes cannot decode to a text holding the phrase, seen without decoding.
    bool BytesCannotHoldPhrase(const QByteArray& data) const;

    QString m_phrase;
    // The phrase's bytes when it is ASCII and found with its case: it then has these bytes in
    // every encoding whose text is ASCII-compatible.
    QByteArray m_asciiPhrase;
    bool m_ignoreCase = true;
    std::unique_ptr<TOnigRegex> m_regex;
};
