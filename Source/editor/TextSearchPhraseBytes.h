#pragma once
// A plain phrase looked for in a file's bytes without decoding them. Most files of a search do
// not hold the phrase, and a large one holds it once if at all: decoding every byte to UTF-16
// only to find nothing is what made the search slow. A run of the phrase whose characters have
// one byte form in the file's encoding (an ASCII letter either case when case is ignored) must
// be in the bytes wherever the text holds the phrase; where the run's bytes are found, the text
// around them is decoded between two places where a character surely starts and tested as the
// whole file's text would be. A run's bytes alone say nothing: in Shift_JIS an ASCII letter may
// be the second byte of a Japanese character.
#include "Common/TextFileEncoding.h"

#include <QByteArray>
#include <QString>

#include <array>

class TPhraseBytes {
public:
    // The encodings whose text can be searched so: a character's bytes decode alike wherever
    // they stand, once the character before has ended.
    static bool Searchable(TTextEncoding encoding);

    TPhraseBytes() = default;
    // Usable() is false when the encoding is not searchable or no character of the phrase has
    // one byte form in it.
    TPhraseBytes(const QString& phrase, bool ignoreCase, TTextEncoding encoding);

    bool Usable() const { return !m_run.isEmpty(); }
    // The position of the first candidate starting in [from, to), or -1. A candidate's run lies
    // wholly inside [from, end); the bytes up to `end` must be readable.
    qsizetype Find(const char* data, qsizetype from, qsizetype to, qsizetype end) const;
    qsizetype RunSize() const { return m_run.size(); }
    bool HoldsBlank() const { return m_run.contains(' '); }
    // How far the phrase may reach before a candidate's start and after its run's end.
    qsizetype BytesBefore() const { return m_bytesBefore; }
    qsizetype BytesAfter() const { return m_bytesAfter; }
    // Whether a character starts at a byte of this value whatever bytes come before it.
    bool StartsCharacter(unsigned char byte) const { return byte < m_syncBelow; }

private:
    // Shift_JIS takes bytes from 0x40 on as a character's second byte; the others never take
    // an ASCII byte into a character.
    static unsigned char SyncBelow(TTextEncoding encoding) { return encoding == teShiftJIS ? 0x40 : 0x80; }

    QByteArray m_run;          // in lower case when m_foldAscii
    bool m_foldAscii = false;
    qsizetype m_bytesBefore = 0;
    qsizetype m_bytesAfter = 0;
    unsigned char m_syncBelow = 0;
    std::array<unsigned char, 256> m_skip{};  // how far a candidate may move on, by its last byte
};
