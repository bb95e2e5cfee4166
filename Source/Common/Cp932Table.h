#pragma once

// Code page 932 (Windows-31J) as data, generated from the C library's charmap by
// scripts/gen-codepage-tables.py. Cp932Codec is the one user.
namespace Cp932Table {

// Double-byte codes: lead bytes 0x81-0x9F and 0xE0-0xFC, trail bytes 0x40-0xFC.
constexpr int LeadCount = 31 + 29;
constexpr int TrailFirst = 0x40;
constexpr int TrailCount = 0xFC - 0x40 + 1;

// The character of each single byte; 0 for a lead byte (and for 0x00 itself).
extern const char16_t SingleByte[256];
// The character of each double-byte code, indexed LeadIndex(lead) * TrailCount + (trail -
// TrailFirst); 0 where the code page has none.
extern const char16_t DoubleByte[LeadCount * TrailCount];

struct TPreferredCode {
    char16_t Unicode;
    unsigned short Code;
};
// For every character that several codes decode to, the code that encoding writes.
extern const TPreferredCode PreferredCodes[];
extern const int PreferredCodeCount;

constexpr bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
constexpr int LeadIndex(unsigned char lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31; }

} // namespace Cp932Table
