#pragma once
// Searches of the statement splitter over its UTF-16 text. Strings, comments and the code
// between them are long runs in which only a few characters matter, so they are searched eight
// characters at a time.
#include <QtGlobal>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace SQLParserSearch {

// The first of two characters in [p, end), or end.
inline const char16_t* FindEither(const char16_t* p, const char16_t* end, char16_t a, char16_t b)
{
#ifdef __SSE2__
    const __m128i wantA = _mm_set1_epi16(static_cast<short>(a));
    const __m128i wantB = _mm_set1_epi16(static_cast<short>(b));
    for (; end - p >= 8; p += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask = _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi16(chunk, wantA), _mm_cmpeq_epi16(chunk, wantB)));
        if (mask != 0)
            return p + (__builtin_ctz(static_cast<unsigned>(mask)) >> 1);
    }
#endif
    for (; p < end; ++p) {
        if (*p == a || *p == b)
            return p;
    }
    return end;
}

// Finds the first character of a small set of ASCII characters.
class TCharacterFinder {
public:
    static constexpr int kMaxCharacters = 12;

    // At most kMaxCharacters characters, each below 128.
    explicit TCharacterFinder(const char16_t* characters, int count) : m_Count(count)
    {
        for (int i = 0; i < count; ++i) {
            m_Member[characters[i]] = true;
#ifdef __SSE2__
            m_Wanted[i] = _mm_set1_epi16(static_cast<short>(characters[i]));
#endif
        }
    }

    // The first member in [p, end), or end.
    const char16_t* FindFirst(const char16_t* p, const char16_t* end) const
    {
        if (m_Count == 0)
            return end;
#ifdef __SSE2__
        // Sixteen characters a round: the members are a few percent of a script, so most
        // rounds find nothing.
        for (; end - p >= 16; p += 16) {
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
            __m128i hitsLow = _mm_cmpeq_epi16(low, m_Wanted[0]);
            __m128i hitsHigh = _mm_cmpeq_epi16(high, m_Wanted[0]);
            for (int i = 1; i < m_Count; ++i) {
                hitsLow = _mm_or_si128(hitsLow, _mm_cmpeq_epi16(low, m_Wanted[i]));
                hitsHigh = _mm_or_si128(hitsHigh, _mm_cmpeq_epi16(high, m_Wanted[i]));
            }
            const int mask = _mm_movemask_epi8(_mm_packs_epi16(hitsLow, hitsHigh));
            if (mask != 0)
                return p + __builtin_ctz(static_cast<unsigned>(mask));
        }
#endif
        for (; p < end; ++p) {
            if (*p < 128 && m_Member[*p])
                return p;
        }
        return end;
    }

private:
    int m_Count;
    bool m_Member[128] = {};
#ifdef __SSE2__
    __m128i m_Wanted[kMaxCharacters];
#endif
};

} // namespace SQLParserSearch
