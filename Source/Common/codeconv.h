#pragma once
#include <QByteArray>
#include <QString>

// Japanese code detection, and the EUC-JP and ISO-2022-JP converters. Pure functions: no state,
// no failure path (damaged input decodes byte by byte, visibly).

// What DetectJapaneseCode returns.
enum TJapaneseCode : int {
    jcAscii = 0,     // only 7-bit bytes, no sign of ISO-2022-JP or UTF-7
    jcShiftJIS = 1,
    jcEucJp = 2,
    jcJis = 3,       // ISO-2022-JP
    jcUtf7 = 4,
    jcUtf8 = 5,
    jcUndecided = 6, // 8-bit bytes seen, no encoding fits better
};

// Decides which encoding the first min(size, maxLen) bytes most likely use. An ISO-2022-JP
// escape before the first 8-bit byte wins at once; 7-bit text counts as UTF-7 only when it holds
// a well-formed, non-empty "+...-" run (whole UTF-16 units, zero padding bits, no broken
// surrogate pair), so "price+tax-discount" and "1+-1" stay ASCII; once 8-bit bytes occur, the
// last of the UTF-8, Shift_JIS and EUC-JP validators standing wins in that priority, and when
// several survive the one that accepted the most multi-byte bytes wins (a tie goes to UTF-8, then
// to Shift_JIS).
int DetectJapaneseCode(const QByteArray& data, qsizetype maxLen);

// EUC-JP (JIS X 0208 with code page 932's NEC and IBM rows, JIS X 0201 katakana, JIS X 0212).
// A code whose cell is empty becomes U+FFFD; a stray byte decodes as the character of its number.
void EucJpToWide(const QByteArray& data, QString& text);
// Characters EUC-JP cannot hold (the user-defined area included) become "?" and are counted in
// `unmappable` (when given).
void WideToEucJp(const QString& text, QByteArray& data, int* unmappable = nullptr);

// ISO-2022-JP as mail and older tools write it, also the shift-out katakana, JIS X 0212 and the
// user-defined rows. A code whose cell is empty becomes U+FFFD.
void JisToWide(const QByteArray& data, QString& text);
// The shift in force between two pieces of one ISO-2022-JP text: a line break does not end it,
// so a text read in pieces decodes as it does whole when each piece goes on from the last.
enum class TJisShift { Ascii, ShiftOut, Katakana, X0208, X0212 };
void JisToWide(const QByteArray& data, QString& text, TJisShift& shift);
// The bytes that put a text read from its start into `shift` (none for ASCII), so that a piece
// read on its own decodes as it does after the pieces before it.
QByteArray JisShiftSequence(TJisShift shift);
// Writes ESC $ B ... ESC ( B runs, half-width katakana as their full-width forms (a voiced pair
// as one character), user-defined characters in rows 95 to 114. Characters it cannot hold
// (ESC, SO and SI included: they would switch the character set) become "?" and are counted in
// `unmappable` (when given).
void WideToJis(const QString& text, QByteArray& data, int* unmappable = nullptr);
