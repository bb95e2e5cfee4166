#!/usr/bin/env python3
"""Writes the code-page tables of Source/Common from the C library's own charmaps.

Run once (the output is committed source); run again only to review the tables:

    python3 scripts/gen-codepage-tables.py

It asks glibc iconv, code by code, what "CP932" (Windows-31J), "CP1252" and "EUC-JP" (for the
JIS X 0212 plane) decode each byte sequence to, and what "CP932" encodes a character to where
several codes decode to the same character. Where glibc rejects single bytes that Windows
passes through, the Windows mapping below is used, so that every byte Windows accepts decodes
and encodes back.

Output:
  Source/Common/Cp932Table.cpp     single- and double-byte decoding, encoder preferences
  Source/Common/Cp1252Table.cpp    decoding of the 256 bytes
  Source/Common/JapaneseTables.cpp JIS X 0212 decoding, half-width to full-width katakana,
                                   IBM extension to NEC code
"""

import ctypes
import ctypes.util
import os
import sys
import unicodedata

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT_DIR = os.path.join(ROOT, "Source", "Common")

# Single bytes that glibc's CP932 rejects but Windows decodes (and encodes back): 0x80 stays
# U+0080, 0xA0 and 0xFD-0xFF go to the private-use characters Windows gives them.
CP932_WINDOWS_SINGLE_BYTES = {0x80: 0x0080, 0xA0: 0xF8F0, 0xFD: 0xF8F1, 0xFE: 0xF8F2, 0xFF: 0xF8F3}
# Bytes that glibc's CP1252 rejects (unassigned in the code page); Windows passes them through
# as the C1 control characters of the same number.
CP1252_WINDOWS_SINGLE_BYTES = {b: b for b in (0x81, 0x8D, 0x8F, 0x90, 0x9D)}

CP932_LEADS = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
TRAIL_FIRST, TRAIL_LAST = 0x40, 0xFC

libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t),
                       ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)]
libc.iconv_close.argtypes = [ctypes.c_void_p]
ICONV_FAILED = ctypes.c_size_t(-1).value


class Converter:
    def __init__(self, to_code, from_code):
        self.handle = libc.iconv_open(to_code.encode(), from_code.encode())
        if self.handle in (None, ICONV_FAILED):
            sys.exit(f"iconv cannot convert {from_code} to {to_code}")

    def convert(self, data):
        """The whole conversion of data, or None when iconv rejects any of it."""
        libc.iconv(self.handle, None, None, None, None)  # reset the shift state
        src_buf = ctypes.create_string_buffer(data, len(data))
        out_buf = ctypes.create_string_buffer(64)
        src = ctypes.c_char_p(ctypes.addressof(src_buf))
        dst = ctypes.c_char_p(ctypes.addressof(out_buf))
        src_left = ctypes.c_size_t(len(data))
        dst_left = ctypes.c_size_t(64)
        if libc.iconv(self.handle, ctypes.byref(src), ctypes.byref(src_left), ctypes.byref(dst),
                      ctypes.byref(dst_left)) == ICONV_FAILED or src_left.value:
            return None
        if libc.iconv(self.handle, None, None, ctypes.byref(dst), ctypes.byref(dst_left)) == ICONV_FAILED:
            return None
        return out_buf.raw[:64 - dst_left.value]


def decode_one(converter, data):
    """The single UTF-16 unit data decodes to, or 0 when it is rejected or gives more."""
    out = converter.convert(data)
    if out is None or len(out) != 2:
        return 0
    return int.from_bytes(out, "little")


def cp932_tables():
    to_utf16 = Converter("UTF-16LE", "CP932")
    single = []
    for b in range(256):
        if b in CP932_LEADS:
            single.append(0)
        elif b in CP932_WINDOWS_SINGLE_BYTES:
            if decode_one(to_utf16, bytes([b])):
                sys.exit(f"glibc now decodes CP932 byte {b:#04x}; review the Windows table")
            single.append(CP932_WINDOWS_SINGLE_BYTES[b])
        else:
            u = decode_one(to_utf16, bytes([b]))
            if not u and b != 0:
                sys.exit(f"CP932 byte {b:#04x} does not decode")
            single.append(u)
    double = {}
    for lead in CP932_LEADS:
        for trail in range(TRAIL_FIRST, TRAIL_LAST + 1):
            u = decode_one(to_utf16, bytes([lead, trail]))
            if u:
                double[(lead << 8) | trail] = u
    # Where several codes decode to one character, the encoder's choice is glibc's (it follows
    # Microsoft's: JIS X 0208 over NEC row 13 over the IBM extensions over NEC's copies of them).
    from_utf16 = Converter("CP932", "UTF-16LE")
    codes_of = {}
    for code, u in double.items():
        codes_of.setdefault(u, []).append(code)
    for b, u in enumerate(single):
        if u and b not in CP932_LEADS:
            codes_of.setdefault(u, []).append(b)
    preferred = {}
    for u, codes in codes_of.items():
        if len(codes) < 2:
            continue
        out = from_utf16.convert(u.to_bytes(2, "little"))
        code = int.from_bytes(out, "big") if out else 0
        if code not in codes:
            sys.exit(f"glibc encodes U+{u:04X} to {code:#x}, not one of its codes")
        preferred[u] = code
    return single, double, preferred


def cp1252_table():
    to_utf16 = Converter("UTF-16LE", "CP1252")
    table = []
    for b in range(256):
        u = decode_one(to_utf16, bytes([b]))
        if b in CP1252_WINDOWS_SINGLE_BYTES:
            if u:
                sys.exit(f"glibc now decodes CP1252 byte {b:#04x}; review the Windows table")
            u = CP1252_WINDOWS_SINGLE_BYTES[b]
        elif not u and b != 0:
            sys.exit(f"CP1252 byte {b:#04x} does not decode")
        table.append(u)
    return table


def jis_x0212_table():
    # The JIS X 0212 plane is reached through EUC-JP's 0x8F prefix. Two cells are fixed to the
    # full-width forms, as in the code page 932 world: row 2 cell 23 (tilde) and cell 35 (broken bar).
    to_utf16 = Converter("UTF-16LE", "EUC-JP")
    table = []
    for row in range(1, 95):
        for cell in range(1, 95):
            table.append(decode_one(to_utf16, bytes([0x8F, row + 0xA0, cell + 0xA0])))
    table[(2 - 1) * 94 + (23 - 1)] = 0xFF5E
    table[(2 - 1) * 94 + (35 - 1)] = 0xFFE4
    return table


def halfwidth_katakana_table():
    table = []
    for u in range(0xFF61, 0xFFA0):
        full = unicodedata.normalize("NFKC", chr(u))
        table.append(ord(full))
    # The sound marks become the spacing forms, not the combining ones NFKC gives.
    table[0xFF9E - 0xFF61] = 0x309B
    table[0xFF9F - 0xFF61] = 0x309C
    return table


def ibm_to_nec_table(double):
    table = []
    for lead in (0xFA, 0xFB, 0xFC):
        for trail in range(TRAIL_FIRST, TRAIL_LAST + 1):
            u = double.get((lead << 8) | trail)
            others = [c for c, v in double.items() if v == u and c < 0xF000] if u else []
            table.append(max(others) if others else 0)
    return table


HEADER = """// Generated by scripts/gen-codepage-tables.py from the C library's iconv charmaps: do not edit.
// Run the script again to regenerate.
"""


def hex_rows(values, per_line=12):
    lines = []
    for i in range(0, len(values), per_line):
        lines.append("    " + ", ".join(f"0x{v:04X}" for v in values[i:i + per_line]) + ",")
    return "\n".join(lines)


def write(name, text):
    path = os.path.join(OUT_DIR, name)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    print(f"wrote {os.path.relpath(path, ROOT)}")


def main():
    single, double, preferred = cp932_tables()
    double_cells = []
    for lead in CP932_LEADS:
        for trail in range(TRAIL_FIRST, TRAIL_LAST + 1):
            double_cells.append(double.get((lead << 8) | trail, 0))
    pref_lines = "\n".join(f"    {{0x{u:04X}, 0x{c:04X}}}," for u, c in sorted(preferred.items()))
    write("Cp932Table.cpp", f"""{HEADER}#include "Common/Cp932Table.h"

namespace Cp932Table {{

// {sum(1 for v in single if v)} single bytes; 0 marks a lead byte (and the byte 0x00, which is U+0000).
const char16_t SingleByte[256] = {{
{hex_rows(single)}
}};

// {len(double)} double-byte codes; lead bytes 0x81-0x9F, 0xE0-0xFC, trail bytes 0x40-0xFC; 0 is empty.
const char16_t DoubleByte[LeadCount * TrailCount] = {{
{hex_rows(double_cells)}
}};

// The code written for a character that several codes decode to.
const TPreferredCode PreferredCodes[] = {{
{pref_lines}
}};
const int PreferredCodeCount = {len(preferred)};

}} // namespace Cp932Table
""")
    write("Cp1252Table.cpp", f"""{HEADER}#include "Common/Cp1252Table.h"

namespace Cp1252Table {{

const char16_t SingleByte[256] = {{
{hex_rows(cp1252_table())}
}};

}} // namespace Cp1252Table
""")
    x0212 = jis_x0212_table()
    write("JapaneseTables.cpp", f"""{HEADER}#include "Common/JapaneseTables.h"

namespace JapaneseTables {{

// JIS X 0212, 94 rows of 94 cells ({sum(1 for v in x0212 if v)} filled); 0 is empty.
const char16_t JisX0212[94 * 94] = {{
{hex_rows(x0212)}
}};

// U+FF61 to U+FF9F.
const char16_t HalfToFullKatakana[63] = {{
{hex_rows(halfwidth_katakana_table())}
}};

// Shift_JIS 0xFA40-0xFCFC (3 x 189 cells): the other code below 0xF000 of the same character.
const quint16 IbmToNec[3 * 189] = {{
{hex_rows(ibm_to_nec_table(double))}
}};

}} // namespace JapaneseTables
""")


if __name__ == "__main__":
    main()
