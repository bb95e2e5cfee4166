#pragma once
#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>

// The loop every table-driven encoder shares: each UTF-16 unit goes through `write`, which puts
// the unit's bytes at the output cursor and returns true, or returns false when the encoding
// cannot hold it. Such a character (a surrogate pair counts as one) becomes a single "?" and is
// counted, so no caller loses a character without knowing. Appends to `out` and returns the
// count of such characters.
template <typename Write>
int AppendEncodedUnits(QByteArray& out, QStringView text, int maxBytesPerUnit, Write write)
{
    const qsizetype start = out.size();
    out.resize(start + text.size() * maxBytesPerUnit);
    auto* const begin = reinterpret_cast<unsigned char*>(out.data());
    unsigned char* d = begin + start;
    const char16_t* s = text.utf16();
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
    return missing;
}

// As AppendEncodedUnits, into a new byte string; the count goes to `unmappable` when given.
template <typename Write>
QByteArray EncodeUnits(const QString& text, int maxBytesPerUnit, int* unmappable, Write write)
{
    QByteArray out;
    const int missing = AppendEncodedUnits(out, text, maxBytesPerUnit, write);
    if (unmappable)
        *unmappable = missing;
    return out;
}
