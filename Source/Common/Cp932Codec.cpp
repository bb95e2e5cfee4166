/*
 * Converts between code page 932 bytes and UTF-16 through the generated tables. Decoding reads
 * SingleByte and DoubleByte directly, hands ASCII runs to WidenAsciiRun, and cuts the buffer to
 * the units written. Encoding reads a 65536-entry reverse table built once from the same data,
 * through TCp932Writer, for both the whole-string and the appending encoder.
 */
#include "Common/Cp932Codec.h"

#include "Common/ByteDecoding.h"
#include "Common/Cp932Table.h"
#include "Common/UnitEncoder.h"

#include <memory>

namespace {

// UTF-16 unit -> code (single byte below 0x100, double byte above); 0 where the page has none.
// Built once from the decoding table, so the two directions can never disagree.
const unsigned short* EncodingTable()
{
    // Three passes, and their order decides which code a character gets. Single bytes go first,
    // then double-byte codes, where the first code found keeps the slot, then PreferredCodes
    // overwrites any slot it names. Byte 0 is skipped, so U+0000 gets no entry and a 0 entry
    // always means no code.
    static const std::unique_ptr<unsigned short[]> table = [] {
        auto t = std::make_unique<unsigned short[]>(0x10000);
        for (int b = 1; b < 0x100; ++b) {
            if (const char16_t u = Cp932Table::SingleByte[b])
                t[u] = static_cast<unsigned short>(b);
        }
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!Cp932Table::IsLeadByte(lead))
                continue;
            const char16_t* row = Cp932Table::DoubleByte + Cp932Table::LeadIndex(lead) * Cp932Table::TrailCount;
            for (int i = 0; i < Cp932Table::TrailCount; ++i) {
                if (row[i] && !t[row[i]])
                    t[row[i]] = static_cast<unsigned short>(lead << 8 | (Cp932Table::TrailFirst + i));
            }
        }
        for (int i = 0; i < Cp932Table::PreferredCodeCount; ++i)
            t[Cp932Table::PreferredCodes[i].Unicode] = Cp932Table::PreferredCodes[i].Code;
        return t;
    }();
    return table.get();
}

constexpr char16_t Replacement = 0xFFFD;

constexpr bool IsTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

} // namespace

QString DecodeCp932(const QByteArray& data)
{
    QString text = NewDecodingBuffer(data.size());
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
    char16_t* d = begin;
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const auto* const end = p + data.size();
    while (p < end) {
        const unsigned char b = *p;
        // The bulk widener may write up to fifteen units ahead of the run. That stays inside the
        // buffer because each byte read gives at most one unit, so d never passes p.
        if (b < 0x80) {
            WidenAsciiRun(p, end, d);
        } else if (const char16_t single = Cp932Table::SingleByte[b]) {
            *d++ = single;
            ++p;
        } else if (p + 1 < end && IsTrailByte(p[1])) {
            const char16_t u = Cp932Table::DoubleByte[Cp932Table::LeadIndex(b) * Cp932Table::TrailCount
                                                      + (p[1] - Cp932Table::TrailFirst)];
            *d++ = u ? u : Replacement;
            p += 2;
        } else {
            *d++ = Replacement;
            ++p;
        }
    }
    // Each double-byte code gives one unit for two bytes, so the buffer ends longer than the text.
    text.truncate(d - begin);
    return text;
}

namespace {

// The bytes of one UTF-16 unit, or false when the page has no code for it.
struct TCp932Writer {
    const unsigned short* Table;
    bool operator()(char16_t u, unsigned char*& d) const
    {
        // Units below 0x80 are written as themselves, U+0000 included, which has no entry in the
        // table.
        if (u < 0x80) {
            *d++ = static_cast<unsigned char>(u);
            return true;
        }
        const unsigned short code = Table[u];
        if (!code)
            return false;
        if (code > 0xFF)
            *d++ = static_cast<unsigned char>(code >> 8);
        *d++ = static_cast<unsigned char>(code);
        return true;
    }
};

} // namespace

QByteArray EncodeCp932(const QString& text, int* unmappable)
{
    return EncodeUnits(text, 2, unmappable, TCp932Writer{EncodingTable()});
}

int AppendCp932(QByteArray& out, QStringView text)
{
    return AppendEncodedUnits(out, text, 2, TCp932Writer{EncodingTable()});
}
