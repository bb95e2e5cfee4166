#include "Common/codeconv.h"

#include "Common/AlongsideWork.h"
#include "Common/ByteDecoding.h"
#include "Common/Cp932Codec.h"
#include "Common/Cp932Table.h"
#include "Common/JapaneseTables.h"
#include "Common/UnitEncoder.h"
#include "Common/Utf7Codec.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>

namespace {

constexpr unsigned char ESC = 0x1B;
constexpr char16_t Replacement = 0xFFFD;

// ---------------------------------------------------------------------------------------------
// Tables

constexpr int JisRows = 120;
constexpr int JisCells = 94;

// The JIS X 0201 character of a byte, or 0 where the table is empty (the decoders then use the
// character with the byte's own number).
constexpr char16_t JisX0201(unsigned char b)
{
    if (b >= 0x20 && b < 0x7F)
        return b;
    if (b >= 0xA1 && b <= 0xDF)
        return static_cast<char16_t>(0xFF61 + (b - 0xA1));
    if (b == 0xA0)
        return 0xF8F0;
    if (b >= 0xFD)
        return static_cast<char16_t>(0xF8F1 + (b - 0xFD));
    return 0;
}

constexpr char16_t JisX0201OrSelf(unsigned char b)
{
    const char16_t u = JisX0201(b);
    return u ? u : b;
}

// The Shift_JIS code of JIS row and cell (1-based); rows 95 to 114 are the user-defined area
// (lead bytes 0xF0-0xF9), rows 115 to 120 the IBM extensions (0xFA-0xFC).
constexpr unsigned short ShiftJisOfJis(int row, int cell)
{
    const int lead = (row + 1) / 2 + (row <= 62 ? 0x80 : 0xC0);
    int trail;
    if (row % 2) {
        trail = cell + 0x3F;
        if (trail >= 0x7F)
            ++trail;
    } else {
        trail = cell + 0x9E;
    }
    return static_cast<unsigned short>(lead << 8 | trail);
}

struct TJisTables {
    // JIS X 0208 as code page 932 has it, 120 rows: (row - 1) * 94 + (cell - 1).
    char16_t X0208[JisRows * JisCells];
    // UTF-16 unit -> code: below 0x100 a JIS X 0201 byte, 0x2121-0x987E a JIS X 0208 row and
    // cell (+ 0x20 each), 0xA121-0xFE7E a JIS X 0212 row and cell (+ 0xA0, + 0x20); 0 is none.
    unsigned short FromUnicode[0x10000];
};

const TJisTables& JisTables()
{
    static const std::unique_ptr<TJisTables> tables = [] {
        auto t = std::make_unique<TJisTables>();
        std::fill(std::begin(t->FromUnicode), std::end(t->FromUnicode), 0);
        for (int row = 1; row <= JisRows; ++row) {
            for (int cell = 1; cell <= JisCells; ++cell) {
                const unsigned short sjis = ShiftJisOfJis(row, cell);
                t->X0208[(row - 1) * JisCells + cell - 1] =
                    Cp932Table::DoubleByte[Cp932Table::LeadIndex(sjis >> 8) * Cp932Table::TrailCount
                                           + ((sjis & 0xFF) - Cp932Table::TrailFirst)];
            }
        }
        for (int b = 1; b < 0x80; ++b)
            t->FromUnicode[b] = static_cast<unsigned short>(b);
        for (int b = 0xA0; b < 0x100; ++b) {
            if (const char16_t u = JisX0201(static_cast<unsigned char>(b)))
                t->FromUnicode[u] = static_cast<unsigned short>(b);
        }
        // The first cell wins: JIS X 0208 rows 1 to 120, then JIS X 0212.
        for (int i = 0; i < JisRows * JisCells; ++i) {
            const char16_t u = t->X0208[i];
            if (u && !t->FromUnicode[u])
                t->FromUnicode[u] = static_cast<unsigned short>((i / JisCells + 0x21) << 8 | (i % JisCells + 0x21));
        }
        for (int i = 0; i < JisCells * JisCells; ++i) {
            const char16_t u = JapaneseTables::JisX0212[i];
            if (u && !t->FromUnicode[u])
                t->FromUnicode[u] = static_cast<unsigned short>((i / JisCells + 0xA1) << 8 | (i % JisCells + 0x21));
        }
        return t;
    }();
    return *tables;
}

constexpr bool InRange(unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; }

// ---------------------------------------------------------------------------------------------
// Detection

bool StartsJisEscape(const unsigned char* d)
{
    if (d[1] == 0x24)
        return d[2] == 0x28 || d[2] == 0x40 || d[2] == 0x42;
    if (d[1] == 0x28)
        return d[2] == 0x42 || d[2] == 0x49 || d[2] == 0x4A;
    return false;
}

// The base64 run of `count` characters at d is well-formed UTF-7: at least one whole UTF-16
// unit, fewer than six padding bits and all of them zero, and no surrogate without its partner.
bool IsWellFormedUtf7Run(const unsigned char* d, qsizetype count)
{
    const qsizetype bitTotal = count * 6;
    const int padding = static_cast<int>(bitTotal % 16);
    if (bitTotal < 16 || padding >= 6)
        return false;
    quint32 bits = 0;
    int bitCount = 0;
    bool pendingHigh = false;
    for (qsizetype k = 0; k < count; ++k) {
        bits = (bits << 6) | static_cast<quint32>(Utf7Base64Value(d[k]));
        bitCount += 6;
        if (bitCount >= 16) {
            bitCount -= 16;
            const auto unit = static_cast<char16_t>(bits >> bitCount);
            if (QChar::isLowSurrogate(unit) != pendingHigh)
                return false;
            pendingHigh = QChar::isHighSurrogate(unit);
        }
    }
    return !pendingHigh && (bits & ((1u << padding) - 1)) == 0;
}

// Length of the sequence the UTF-8 and EUC-JP validators accept at d[pos] (1 for a single byte), 0
// when they reject it; every byte of a sequence must lie within the n examined.
qsizetype Utf8SequenceAt(const unsigned char* d, qsizetype pos, qsizetype n)
{
    const unsigned char b = d[pos];
    if (b < 0x80)
        return 1;
    auto cont = [&](qsizetype k, unsigned char low, unsigned char high) {
        return pos + k < n && InRange(d[pos + k], low, high);
    };
    if (InRange(b, 0xC2, 0xDF))
        return cont(1, 0x80, 0xBF) ? 2 : 0;
    if (b == 0xE0)
        return cont(1, 0xA0, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
    if (InRange(b, 0xE1, 0xEF))
        return cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
    if (b == 0xF0)
        return cont(1, 0x90, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
    if (InRange(b, 0xF1, 0xF3))
        return cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
    if (b == 0xF4)
        return cont(1, 0x80, 0x8F) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
    return 0;
}

qsizetype EucJpSequenceAt(const unsigned char* d, qsizetype pos, qsizetype n)
{
    const unsigned char b = d[pos];
    if (b < 0x80)
        return 1;
    if (b == 0x8E)
        return pos + 1 < n && InRange(d[pos + 1], 0xA1, 0xDF) ? 2 : 0;
    if (b == 0x8F)
        return pos + 2 < n && InRange(d[pos + 1], 0xA1, 0xFE) && InRange(d[pos + 2], 0xA1, 0xFE) ? 3 : 0;
    if (b >= 0xA1)
        return pos + 1 < n && InRange(d[pos + 1], 0xA1, 0xFE) ? 2 : 0;
    return 0;
}

// One of the three validators that run side by side once 8-bit bytes occur. `Count` is the
// number of bytes accepted inside multi-byte sequences; `Death` the position of the sequence it
// rejected (the validator is then ruled out), -1 while it stands.
struct TValidator {
    qsizetype Cursor;
    qsizetype Count = 0;
    qsizetype Death = -1;

    bool Dead() const { return Death >= 0; }
    bool AliveAt(qsizetype pos) const { return Death < 0 || Death > pos; }
};

// Each Advance function checks every sequence that starts at or before `limit`.
void AdvanceUtf8(TValidator& v, const unsigned char* d, qsizetype n, qsizetype limit)
{
    limit = std::min(limit, n - 1);
    qsizetype cursor = v.Cursor;
    qsizetype count = v.Count;
    while (cursor <= limit) {
        while (cursor <= limit && d[cursor] < 0x80)
            ++cursor;
        if (cursor > limit)
            break;
        const qsizetype length = Utf8SequenceAt(d, cursor, n);
        if (!length) {
            v.Death = cursor;
            break;
        }
        if (length > 1)
            count += length;
        cursor += length;
    }
    v.Cursor = cursor;
    v.Count = count;
}

// Shift_JIS and EUC-JP both often survive to the end of EUC-JP text, so their validators are the
// busiest: each tests its common case first, and Shift_JIS's byte tests are table look-ups.
struct TShiftJisClasses {
    unsigned char Lead[256];     // 1 for a lead byte
    unsigned char BadFirst[256]; // 1 for a byte no sequence starts with
    unsigned char Trail[256];    // 1 for a valid second byte
    unsigned char Special[256];  // 1 for a byte that is not simply a single byte
};

constexpr TShiftJisClasses MakeShiftJisClasses()
{
    TShiftJisClasses c{};
    for (int b = 0; b < 256; ++b) {
        c.Lead[b] = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        c.BadFirst[b] = b >= 0xFD;
        c.Trail[b] = (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
        c.Special[b] = c.Lead[b] | c.BadFirst[b];
    }
    return c;
}

constexpr TShiftJisClasses ShiftJisClasses = MakeShiftJisClasses();

// The Shift_JIS validator: single bytes 0x00-0x80 and 0xA0-0xDF, or a lead byte 0x81-0x9F or
// 0xE0-0xFC with a second byte 0x40-0x7E or 0x80-0xFC.
void AdvanceShiftJis(TValidator& v, const unsigned char* d, qsizetype n, qsizetype limit)
{
    limit = std::min(limit, n - 1);
    qsizetype cursor = v.Cursor;
    qsizetype count = v.Count;
    while (cursor <= limit) {
        const unsigned char b = d[cursor];
        // Two single bytes in a row, the usual case, in one step.
        if (cursor < limit && !(ShiftJisClasses.Special[b] | ShiftJisClasses.Special[d[cursor + 1]])) {
            cursor += 2;
            continue;
        }
        if (!ShiftJisClasses.Lead[b]) {
            if (ShiftJisClasses.BadFirst[b]) {
                v.Death = cursor;
                break;
            }
            ++cursor;
            continue;
        }
        if (cursor + 1 >= n || !ShiftJisClasses.Trail[d[cursor + 1]]) {
            v.Death = cursor;
            break;
        }
        count += 2;
        cursor += 2;
    }
    v.Cursor = cursor;
    v.Count = count;
}

// The EUC-JP validator, with the common two-byte character (JIS X 0208) tested first.
void AdvanceEucJp(TValidator& v, const unsigned char* d, qsizetype n, qsizetype limit)
{
    limit = std::min(limit, n - 1);
    qsizetype cursor = v.Cursor;
    qsizetype count = v.Count;
    while (cursor <= limit) {
        const unsigned char b = d[cursor];
        if (b < 0x80) {
            ++cursor;
            continue;
        }
        const qsizetype length = b >= 0xA1 && cursor + 1 < n && InRange(d[cursor + 1], 0xA1, 0xFE)
                                     ? 2
                                     : EucJpSequenceAt(d, cursor, n);
        if (!length) {
            v.Death = cursor;
            break;
        }
        count += length;
        cursor += length;
    }
    v.Cursor = cursor;
    v.Count = count;
}

// Below this many bytes a block is checked faster than a thread starts.
constexpr qsizetype ParallelBlockSize = 1 << 20;

// Position of the first ESC or 8-bit byte at or after `from`, or n.
qsizetype FindEscOrHighByte(const unsigned char* d, qsizetype from, qsizetype n)
{
    qsizetype i = from;
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        memcpy(&word, d + i, 8);
        constexpr quint64 ones = 0x0101010101010101ull;
        constexpr quint64 highs = 0x8080808080808080ull;
        const quint64 esc = word ^ (ones * ESC);
        if ((word & highs) || ((esc - ones) & ~esc & highs))
            break;
    }
    while (i < n && d[i] != ESC && d[i] < 0x80)
        ++i;
    return i;
}

// The decision once two of the three validators are ruled out at `pos` (positions from the
// first 8-bit byte on).
int DecideWhenOneLeft(const TValidator& utf8, const TValidator& sjis, const TValidator& euc, qsizetype pos,
                      qsizetype utf7Count)
{
    if (utf8.AliveAt(pos))
        return jcUtf8;
    if (sjis.AliveAt(pos))
        return jcShiftJIS;
    if (euc.AliveAt(pos))
        return jcEucJp;
    int result = jcUndecided;
    if (utf7Count > 0)
        result = jcUtf7;
    if (utf8.Count > utf7Count)
        result = jcUtf8;
    if (sjis.Count > utf7Count && sjis.Count > utf8.Count)
        result = jcShiftJIS;
    if (euc.Count > utf7Count && euc.Count > utf8.Count && euc.Count > sjis.Count)
        return jcEucJp;
    return result;
}

} // namespace

int DetectJapaneseCode(const QByteArray& data, qsizetype maxLen)
{
    const auto* d = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype n = std::max<qsizetype>(0, std::min(data.size(), maxLen));

    // 7-bit bytes: look for ISO-2022-JP escapes and follow the UTF-7 cursor.
    bool utf7Possible = true;
    bool utf7StuckAtEsc = false;
    qsizetype utf7Count = 0; // bytes inside well-formed encoded runs
    qsizetype i = 0;
    while (i < n) {
        if (!utf7Possible) {
            i = FindEscOrHighByte(d, i, n);
            if (i >= n)
                break;
        }
        const unsigned char b = d[i];
        if (b >= 0x80)
            break;
        if (b == ESC) {
            if (i + 2 < n && StartsJisEscape(d + i))
                return jcJis;
            // The UTF-7 cursor stops at the ESC; the next 7-bit byte that is no ESC rules UTF-7
            // out (only ESC bytes up to the end, or an 8-bit byte next, leave it standing).
            utf7StuckAtEsc = utf7Possible;
            ++i;
            continue;
        }
        if (!utf7Possible) {
            ++i;
            continue;
        }
        if (utf7StuckAtEsc) {
            utf7Possible = false;
            ++i;
            continue;
        }
        if (b == '+') {
            qsizetype j = i + 1;
            while (j < n && Utf7Base64Value(d[j]) >= 0)
                ++j;
            if (j == n) {
                i = n; // UTF-7 stays possible up to the end of the data
                break;
            }
            if (d[j] != '-') {
                utf7Possible = false;
            } else if (j > i + 1) {
                if (!IsWellFormedUtf7Run(d + i + 1, j - i - 1)) {
                    utf7Possible = false;
                } else {
                    if (utf7Count > 0)
                        return jcUtf7; // a second encoded run
                    utf7Count += j + 1 - i;
                }
            }
            // "+-" is a plain "+": neither evidence for UTF-7 nor against it.
            if (utf7Possible)
                i = j;
        } else if (!IsUtf7DirectByte(b)) {
            utf7Possible = false;
        }
        ++i;
    }
    if (i >= n)
        return utf7Possible && utf7Count > 0 ? jcUtf7 : jcAscii;

    // From the first 8-bit byte on, the validators run side by side until at most one stands.
    const qsizetype first = i;
    TValidator utf8{first};
    TValidator sjis{first};
    TValidator euc{first};
    const std::array<const TValidator*, 3> validators{&utf8, &sjis, &euc};
    qsizetype limit = first;
    qsizetype step = 4096;
    for (;;) {
        const auto advanceShiftJis = [&] {
            if (!sjis.Dead())
                AdvanceShiftJis(sjis, d, n, limit);
        };
        const auto advanceOthers = [&] {
            if (!utf8.Dead())
                AdvanceUtf8(utf8, d, n, limit);
            if (!euc.Dead())
                AdvanceEucJp(euc, d, n, limit);
        };
        // Large blocks: Shift_JIS checks its part on a second core meanwhile.
        if (!sjis.Dead() && step >= ParallelBlockSize) {
            RunAlongside(advanceShiftJis, advanceOthers);
        } else {
            advanceShiftJis();
            advanceOthers();
        }
        constexpr qsizetype standing = std::numeric_limits<qsizetype>::max();
        std::array<qsizetype, 3> deaths{};
        std::transform(validators.begin(), validators.end(), deaths.begin(),
                       [](const TValidator* v) { return v->Dead() ? v->Death : standing; });
        std::sort(deaths.begin(), deaths.end());
        if (deaths[1] != standing) // two ruled out: decide where the second fell
            return DecideWhenOneLeft(utf8, sjis, euc, deaths[1], utf7Count);
        if (limit >= n - 1)
            break;
        limit = std::min(n - 1, limit + step);
        step = std::min<qsizetype>(step * 2, 4 * ParallelBlockSize);
    }
    // Several stand at the end: UTF-8 unless another counted more multi-byte bytes.
    int result = jcUndecided;
    if (!utf8.Dead() && utf8.Count > 0)
        result = jcUtf8;
    if (!sjis.Dead() && sjis.Count > utf8.Count)
        result = jcShiftJIS;
    if (!euc.Dead() && euc.Count > utf8.Count && euc.Count > sjis.Count)
        result = jcEucJp;
    return result;
}

// -------------------------------------------------------------------------------------------------
// EUC-JP

void EucJpToWide(const QByteArray& data, QString& text)
{
    const TJisTables& tables = JisTables();
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const auto* const end = p + data.size();
    text = NewDecodingBuffer(data.size());
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = begin;
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            WidenAsciiRun(p, end, out);
        } else if (b >= 0xA1 && b <= 0xFE && end - p >= 2 && InRange(p[1], 0xA1, 0xFE)) {
            const char16_t u = tables.X0208[(b - 0xA1) * JisCells + (p[1] - 0xA1)];
            *out++ = u ? u : Replacement;
            p += 2;
        } else if (b == 0x8E) {
            if (end - p >= 2 && InRange(p[1], 0xA1, 0xDF)) {
                *out++ = JisX0201(p[1]);
                p += 2;
            } else {
                *out++ = Replacement;
                ++p;
            }
        } else if (b == 0x8F) {
            if (end - p >= 3 && InRange(p[1], 0xA1, 0xFE) && InRange(p[2], 0xA1, 0xFE)) {
                const char16_t u = JapaneseTables::JisX0212[(p[1] - 0xA1) * JisCells + (p[2] - 0xA1)];
                *out++ = u ? u : Replacement;
                p += 3;
            } else {
                *out++ = Replacement;
                ++p;
            }
        } else {
            *out++ = b; // a stray byte keeps its number
            ++p;
        }
    }
    text.truncate(out - begin);
}

void WideToEucJp(const QString& text, QByteArray& data, int* unmappable)
{
    const TJisTables& tables = JisTables();
    data = EncodeUnits(text, 3, unmappable, [&tables](char16_t u, unsigned char*& d) {
        if (u == 0) {
            *d++ = 0;
            return true;
        }
        if (u >= 0xE000 && u <= 0xE757) // the user-defined area has no place in EUC-JP
            return false;
        const unsigned short code = tables.FromUnicode[u];
        if (code >= 0x01 && code <= 0x7F) {
            *d++ = static_cast<unsigned char>(code);
        } else if (code >= 0xA1 && code <= 0xDF) {
            *d++ = 0x8E;
            *d++ = static_cast<unsigned char>(code);
        } else if (code >= 0x2121 && code <= 0x7E7E) {
            *d++ = static_cast<unsigned char>((code >> 8) | 0x80);
            *d++ = static_cast<unsigned char>((code & 0xFF) | 0x80);
        } else if (code >= 0xA121 && code <= 0xFE7E) {
            *d++ = 0x8F;
            *d++ = static_cast<unsigned char>(code >> 8);
            *d++ = static_cast<unsigned char>((code & 0xFF) | 0x80);
        } else {
            // No code, or one EUC-JP cannot write: the private-use single bytes of code page
            // 932 (they would read back as other characters or swallow the next byte).
            return false;
        }
        return true;
    });
}

// -------------------------------------------------------------------------------------------------
// ISO-2022-JP

void JisToWide(const QByteArray& data, QString& text)
{
    TJisShift shift = TJisShift::Ascii;
    JisToWide(data, text, shift);
}

void JisToWide(const QByteArray& data, QString& text, TJisShift& shift)
{
    using TMode = TJisShift;
    const TJisTables& tables = JisTables();
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const auto* const end = p + data.size();
    text = QString(data.size(), Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = begin;
    TMode mode = shift;
    auto startsWith = [&](std::initializer_list<unsigned char> sequence) {
        return static_cast<size_t>(end - p) >= sequence.size() && std::equal(sequence.begin(), sequence.end(), p);
    };
    auto pairOf = [&](unsigned char lastFirst) {
        return end - p >= 2 && InRange(p[0], 0x21, lastFirst) && InRange(p[1], 0x21, 0x7E);
    };
    while (p < end) {
        const unsigned char b = *p;
        if (b == ESC) {
            if (startsWith({ESC, 0x24, 0x42}) || startsWith({ESC, 0x24, 0x40})) {
                mode = TMode::X0208;
                p += 3;
            } else if (startsWith({ESC, 0x28, 0x42}) || startsWith({ESC, 0x28, 0x4A})) {
                mode = TMode::Ascii;
                p += 3;
            } else if (startsWith({ESC, 0x28, 0x49})) {
                mode = TMode::Katakana;
                p += 3;
            } else if (startsWith({ESC, 0x24, 0x28, 0x44})) {
                mode = TMode::X0212;
                p += 4;
            } else {
                *out++ = ESC;
                ++p;
            }
            continue;
        }
        if (b == 0x0E && mode == TMode::Ascii) {
            mode = TMode::ShiftOut;
            ++p;
            continue;
        }
        if (b == 0x0F && mode == TMode::ShiftOut) {
            mode = TMode::Ascii;
            ++p;
            continue;
        }
        switch (mode) {
        case TMode::Ascii:
            *out++ = JisX0201OrSelf(b);
            ++p;
            break;
        case TMode::ShiftOut:
        case TMode::Katakana:
            *out++ = InRange(b, 0x21, 0x5F) ? JisX0201(static_cast<unsigned char>(b + 0x80)) : b;
            ++p;
            break;
        case TMode::X0208:
            if (pairOf(0x98)) {
                const char16_t u = tables.X0208[(p[0] - 0x21) * JisCells + (p[1] - 0x21)];
                *out++ = u ? u : Replacement;
                p += 2;
            } else {
                *out++ = b;
                ++p;
            }
            break;
        case TMode::X0212:
            if (pairOf(0x7E)) {
                const char16_t u = JapaneseTables::JisX0212[(p[0] - 0x21) * JisCells + (p[1] - 0x21)];
                *out++ = u ? u : Replacement;
                p += 2;
            } else {
                *out++ = b;
                ++p;
            }
            break;
        }
    }
    text.truncate(out - begin);
    shift = mode;
}

QByteArray JisShiftSequence(TJisShift shift)
{
    switch (shift) {
    case TJisShift::Ascii:
        break;
    case TJisShift::ShiftOut:
        return QByteArray(1, '\x0E');
    case TJisShift::Katakana:
        return QByteArrayLiteral("\x1B(I");
    case TJisShift::X0208:
        return QByteArrayLiteral("\x1B$B");
    case TJisShift::X0212:
        return QByteArrayLiteral("\x1B$(D");
    }
    return QByteArray();
}

namespace {

// Half-width katakana become full-width ones (ISO-2022-JP has no place for them), a kana with
// its sound mark as one character; the single bytes of code page 932 that JIS cannot write
// become "?", and so do ESC, SO and SI: written as they are they would switch the character set
// of what follows ("a ESC $ B 0 ! b" reads back as "a亜b").
QString JisReadyText(const QString& text, int& unmappable)
{
    QString result;
    result.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u == 0x0080 || (u >= 0xF8F0 && u <= 0xF8F3) || u == 0x1B || u == 0x0E || u == 0x0F) {
            result += QLatin1Char('?');
            ++unmappable;
            continue;
        }
        if (u < 0xFF61 || u > 0xFF9F) {
            result += QChar(u);
            continue;
        }
        const char16_t full = JapaneseTables::HalfToFullKatakana[u - 0xFF61];
        const char16_t next = i + 1 < n ? text.at(i + 1).unicode() : 0;
        int voicing = 0;
        if (next == 0xFF9E && (u == 0xFF73 || (u >= 0xFF76 && u <= 0xFF84) || (u >= 0xFF8A && u <= 0xFF8E)))
            voicing = 1;
        else if (next == 0xFF9F && u >= 0xFF8A && u <= 0xFF8E)
            voicing = 2;
        if (voicing && u == 0xFF73)
            result += QChar(0x30F4); // ヴ
        else
            result += QChar(static_cast<char16_t>(full + voicing));
        if (voicing)
            ++i;
    }
    return result;
}

} // namespace

void WideToJis(const QString& text, QByteArray& data, int* unmappable)
{
    int missing = 0;
    int missingInCodePage = 0;
    const QByteArray sjis = EncodeCp932(JisReadyText(text, missing), &missingInCodePage);
    if (unmappable)
        *unmappable = missing + missingInCodePage;

    data.clear();
    data.reserve(sjis.size() + sjis.size() / 2 + 8);
    const auto* p = reinterpret_cast<const unsigned char*>(sjis.constData());
    const auto* const end = p + sjis.size();
    bool doubleByteRun = false;
    while (p < end) {
        const unsigned char b = *p;
        if (b <= 0x80 || end - p < 2) {
            if (doubleByteRun) {
                data += "\x1B(B";
                doubleByteRun = false;
            }
            data += static_cast<char>(b);
            ++p;
            continue;
        }
        if (!doubleByteRun) {
            data += "\x1B$B";
            doubleByteRun = true;
        }
        unsigned int code = static_cast<unsigned int>(b << 8 | p[1]);
        p += 2;
        if (code >= 0xFA40 && code <= 0xFC4B) {
            if (const quint16 nec = JapaneseTables::IbmToNec[((code >> 8) - 0xFA) * 189 + ((code & 0xFF) - 0x40)])
                code = nec;
        }
        unsigned int first = code >> 8;
        unsigned int second = code & 0xFF;
        first = (first - (first >= 0xA0 ? 0xB0 : 0x70)) * 2;
        if (second >= 0x9F) {
            second -= 0x7E;
        } else {
            --first;
            second -= second <= 0x7F ? 0x1F : 0x20;
        }
        data += static_cast<char>(first);
        data += static_cast<char>(second);
    }
    if (doubleByteRun)
        data += "\x1B(B";
}
