#pragma once
#include <QByteArray>
#include <QString>
#include <QStringView>

// Code page 932 (Shift_JIS as Windows has it: NEC and IBM rows, user-defined area), the system's
// ANSI code page wherever bytes are written for Windows peers: query files, CSV, INSERT scripts,
// the run log.
//
// Every byte string Windows accepts decodes and encodes back to the same bytes, including the
// single bytes the C library refuses: 0x80 is U+0080, 0xA0 is U+F8F0 and 0xFD, 0xFE, 0xFF are
// U+F8F1, U+F8F2, U+F8F3, the private-use characters Windows gives them.

// Decodes leniently: a code the page leaves empty and a lead byte without a valid trail byte each
// become U+FFFD, so damage stays visible and the rest of the text is kept.
QString DecodeCp932(const QByteArray& data);

// Encodes exactly (no best-fit look-alikes): a character the page cannot hold, a surrogate pair
// included, is written as "?" and counted in `unmappable` (when given). Where several codes decode
// to one character, the code Windows writes is used (JIS X 0208 over the NEC row 13 over the
// IBM extensions over NEC's copies of them).
QByteArray EncodeCp932(const QString& text, int* unmappable = nullptr);
// As EncodeCp932, appended to `out` (no new byte string for each of millions of values);
// returns the count of characters written as "?".
int AppendCp932(QByteArray& out, QStringView text);
