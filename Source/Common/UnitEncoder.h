#pragma once
#include <QByteArray>
#include <QChar>
#include <QString>

// The loop every table-driven encoder shares: each UTF-16 unit goes through `write`, which puts
// the unit's bytes at the output cursor and returns true, or returns false when the encoding
// cannot hold it. Such a character (a surrogate pair counts as one) becomes a single "?" and is
// counted in `unmappable`, so no caller loses a character without knowing.
template <typename Write>
QByteArray EncodeUnits(const QString& text, int maxBytesPerUnit, int* unmappable, Write write)
{
    QByteArray out(text.size() * maxBytesPerUnit, Qt::Uninitialized);
    auto* const begin = reinterpret_cast<unsigned char*>(out.data());
    unsigned char* d = begin;
    const char16_t* s = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const end = s + text.size();
    int missing = 0;
    while (s < end) {
        const char16_t u = *s++;
        if (write(u, d))
            continue;
        if (QChar::isHighSurrogate(u) && s < end && QChar::isLowSurrogate(*s))
            ++s;
        *d++ = '?';
        ++missing;
    }
    out.resize(d - begin);
    if (unmappable)
        *unmappable = missing;
    return out;
}
