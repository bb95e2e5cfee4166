#include "Common/TextCharBoundary.h"

#include "Common/Cp932Table.h"
#include "Common/Utf7Codec.h"

namespace {

using uchar = unsigned char;

constexpr uchar kEsc = 0x1B;

bool InRange(uchar b, uchar first, uchar last)
{
    return b >= first && b <= last;
}

// Code page 932 reads a lead byte together with the byte after it, whatever that is: every lead
// byte is also a trail byte. In the run of lead bytes before the end, pairs therefore begin at the
// run's start (the byte before the run ends a character).
qsizetype Cp932End(const uchar* p, qsizetype limit)
{
    const auto isLead = [](uchar b) { return b >= 0x80 && Cp932Table::SingleByte[b] == 0; };
    qsizetype leads = 0;
    while (leads < limit && isLead(p[limit - 1 - leads]))
        ++leads;
    return leads % 2 == 0 ? limit : limit - 1;
}

// A UTF-8 sequence is at most four bytes: the last byte that is no continuation byte, among the
// last three, is where one that may go on past the end begins.
qsizetype Utf8End(const uchar* p, qsizetype limit)
{
    for (qsizetype i = limit - 1; i >= 0 && i >= limit - 3; --i) {
        const uchar b = p[i];
        if ((b & 0xC0) == 0x80)
            continue;
        const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return i + length > limit ? i : limit;
    }
    return limit;
}

// EUC-JP: a byte below 0x80 is a character of its own and never part of another, so reading
// starts after the last one; a sequence whose later bytes are out of range is read as its first
// byte alone.
qsizetype EucEnd(const uchar* p, qsizetype limit)
{
    qsizetype i = limit;
    while (i > 0 && p[i - 1] >= 0x80)
        --i;
    while (i < limit) {
        const uchar b = p[i];
        const qsizetype length = b == 0x8F ? 3 : (b == 0x8E || InRange(b, 0xA1, 0xFE)) ? 2 : 1;
        if (i + length > limit)
            return i;
        bool whole = true;
        for (qsizetype k = 1; k < length; ++k)
            whole = whole && InRange(p[i + k], 0xA1, b == 0x8E ? 0xDF : 0xFE);
        i += whole ? length : 1;
    }
    return i;
}

// ISO-2022-JP: an escape sequence switches the shift; in the two-byte shifts a pair of bytes in
// range is one character, any other byte one of its own. `shift` ends as the shift at the end.
qsizetype JisEnd(const uchar* p, qsizetype limit, TJisShift& shift)
{
    using TMode = TJisShift;
    const auto escape = [&](qsizetype i, std::initializer_list<uchar> rest) {
        qsizetype k = i + 1;
        for (const uchar b : rest) {
            if (p[k++] != b)
                return false;
        }
        return true;
    };
    qsizetype i = 0;
    while (i < limit) {
        const uchar b = p[i];
        qsizetype length = 1;
        if (b == kEsc) {
            if (limit - i < 4)
                return i; // a sequence may go on past the end
            if (escape(i, {0x24, 0x42}) || escape(i, {0x24, 0x40})) {
                shift = TMode::X0208;
                length = 3;
            } else if (escape(i, {0x28, 0x42}) || escape(i, {0x28, 0x4A})) {
                shift = TMode::Ascii;
                length = 3;
            } else if (escape(i, {0x28, 0x49})) {
                shift = TMode::Katakana;
                length = 3;
            } else if (escape(i, {0x24, 0x28, 0x44})) {
                shift = TMode::X0212;
                length = 4;
            }
        } else if (b == 0x0E && shift == TMode::Ascii) {
            shift = TMode::ShiftOut;
        } else if (b == 0x0F && shift == TMode::ShiftOut) {
            shift = TMode::Ascii;
        } else if ((shift == TMode::X0208 && InRange(b, 0x21, 0x98)) || (shift == TMode::X0212 && InRange(b, 0x21, 0x7E))) {
            if (i + 1 >= limit)
                return i;
            if (InRange(p[i + 1], 0x21, 0x7E))
                length = 2;
        }
        i += length;
    }
    return i;
}

// UTF-7: a byte outside the base64 alphabet ends any run and is read alone (a "-" ending a run is
// read with it), so a piece may end after the last one.
qsizetype Utf7End(const uchar* p, qsizetype limit, bool& runOpen)
{
    for (qsizetype i = limit; i > 0; --i) {
        if (Utf7Base64Value(p[i - 1]) < 0) {
            runOpen = false;
            return i;
        }
    }
    // Only base64 characters: direct ones up to the first "+", then one run to the end.
    qsizetype runStart = 0;
    if (!runOpen) {
        qsizetype plus = 0;
        while (plus < limit && p[plus] != '+')
            ++plus;
        if (plus > 0)
            return plus;
        runStart = 1;
    }
    runOpen = true;
    return runStart + (limit - runStart) / 8 * 8;
}

} // namespace

qsizetype WholeCharsEnd(TTextEncoding encoding, const char* data, qsizetype limit, TJisShift& jisShift,
                        bool& utf7RunOpen)
{
    const auto* p = reinterpret_cast<const uchar*>(data);
    switch (encoding) {
    case teUTF16:
    case teUTF16BE:
        return limit & ~qsizetype(1);
    case teUTF8:
    case teUTF8BOM:
        return Utf8End(p, limit);
    case teEUC:
        return EucEnd(p, limit);
    case teJIS:
        return JisEnd(p, limit, jisShift);
    case teUTF7:
        return Utf7End(p, limit, utf7RunOpen);
    case teASCII:
        return limit;
    default:
        return Cp932End(p, limit);
    }
}
