#pragma once
#include <QString>
#include <QtGlobal>

// Mapping flags of the conversion commands, with the values of the locale string mapping they
// come from. Case flags combine with one width and one kana flag.
constexpr quint32 LCMAP_LOWERCASE = 0x00000100;
constexpr quint32 LCMAP_UPPERCASE = 0x00000200;
constexpr quint32 LCMAP_HIRAGANA = 0x00100000;
constexpr quint32 LCMAP_KATAKANA = 0x00200000;
constexpr quint32 LCMAP_HALFWIDTH = 0x00400000;
constexpr quint32 LCMAP_FULLWIDTH = 0x00800000;

// Converts text as the Japanese locale does: letter case (simple, one character for one),
// ASCII and the space to full width and back, katakana to half width and back (voiced and
// semi-voiced marks split and composed), hiragana and katakana. Characters without a mapping
// stay as they are; flags that make no mapping (none, unknown or contradicting ones) return the
// text unchanged.
QString StrConv(const QString& text, quint32 flags);

// The letters a to z in upper case, every other character as it is: the comparison of names
// and shortcuts that must not depend on the locale's case rules.
QString AsciiUpper(const QString& text);
