/*
 * Decodes code page 1252 by a direct lookup in the byte table, and encodes the other way.
 * Characters up to U+00FF are checked against the table in place, and those above it come from a
 * hash built once from the same table, so both directions follow the one table.
 */
#include "Common/Cp1252Codec.h"

#include "Common/Cp1252Table.h"
#include "Common/UnitEncoder.h"

#include <QHash>

namespace {

// The 27 characters above U+00FF that the page holds, with their bytes.
const QHash<char16_t, unsigned char>& HighCharacters()
{
    // Built on first use, once, as any function-local static is. Each byte whose character lies
    // above U+00FF becomes an entry keyed by that character.
    static const QHash<char16_t, unsigned char> map = [] {
        QHash<char16_t, unsigned char> m;
        for (int b = 0; b < 0x100; ++b) {
            if (Cp1252Table::SingleByte[b] > 0xFF)
                m.insert(Cp1252Table::SingleByte[b], static_cast<unsigned char>(b));
        }
        return m;
    }();
    return map;
}

} // namespace

QString DecodeCp1252(const QByteArray& data)
{
    // Every byte maps to exactly one unit, so the buffer comes out filled and needs no truncation.
    QString text(data.size(), Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(text.data());
    for (const char c : data)
        *d++ = Cp1252Table::SingleByte[static_cast<unsigned char>(c)];
    return text;
}

QByteArray EncodeCp1252(const QString& text, int* unmappable)
{
    const auto& high = HighCharacters();
    return EncodeUnits(text, 1, unmappable, [&high](char16_t u, unsigned char*& d) {
        if (u <= 0xFF) {
            // A byte stands for itself unless the page put another character there.
            if (Cp1252Table::SingleByte[u] != u)
                return false;
            *d++ = static_cast<unsigned char>(u);
            return true;
        }
        const auto it = high.constFind(u);
        if (it == high.constEnd())
            return false;
        *d++ = it.value();
        return true;
    });
}
