#pragma once
#include "Common/HugePages.h"

#include <QString>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// What the single- and double-byte decoders share: they write at most one UTF-16 unit per byte
// read, so one buffer as long as the byte count holds any result.

// The buffer for decoding `bytes` bytes, its contents undefined.
inline QString NewDecodingBuffer(qsizetype bytes)
{
    QString text(bytes, Qt::Uninitialized);
    AdviseHugePages(text.data(), static_cast<std::size_t>(bytes) * sizeof(char16_t));
    return text;
}

// Copies the 7-bit bytes from `p` up to the first 8-bit byte (or `end`) into `d` and advances
// both. Sixteen bytes are widened at a time, so up to fifteen units past the run may be written;
// that stays inside a buffer of NewDecodingBuffer as long as `d` has not run ahead of `p`.
inline void WidenAsciiRun(const unsigned char*& p, const unsigned char* end, char16_t*& d)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(bytes, zero));
        if (const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(bytes))) {
            const int run = __builtin_ctz(high);
            p += run;
            d += run;
            return;
        }
        p += 16;
        d += 16;
    }
#endif
    while (p < end && *p < 0x80)
        *d++ = *p++;
}
