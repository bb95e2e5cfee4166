#include "Common/StrCnv.h"

#include "Common/JapaneseTables.h"

#include <array>
#include <iterator>

namespace {

constexpr quint32 kKnownFlags = LCMAP_LOWERCASE | LCMAP_UPPERCASE | LCMAP_HIRAGANA
                                | LCMAP_KATAKANA | LCMAP_HALFWIDTH | LCMAP_FULLWIDTH;

constexpr char16_t kIdeographicSpace = 0x3000;
constexpr char16_t kFullAsciiFirst = 0xFF01; // ！, the full-width form of "!"
constexpr char16_t kFullAsciiLast = 0xFF5E;  // ～, the full-width form of "~"
constexpr char16_t kFullAsciiOffset = 0xFEE0;

// Half-width katakana U+FF61..U+FF9F; their full-width forms are the code converters' table.
constexpr char16_t kHalfKanaFirst = 0xFF61;
constexpr size_t kHalfKanaCount = std::size(JapaneseTables::HalfToFullKatakana);
constexpr char16_t kHalfVoicedMark = 0xFF9E;     // ﾞ
constexpr char16_t kHalfSemiVoicedMark = 0xFF9F; // ﾟ

// Full-width forms all lie in U+3000..U+30FF: a direct table back to half width.
constexpr char16_t kCjkBlockFirst = 0x3000;
const std::array<char16_t, 0x100>& HalfOfFullKanaTable()
{
    static const std::array<char16_t, 0x100> table = [] {
        std::array<char16_t, 0x100> t{};
        for (size_t i = 0; i < kHalfKanaCount; ++i)
            t[JapaneseTables::HalfToFullKatakana[i] - kCjkBlockFirst] =
                char16_t(kHalfKanaFirst + i);
        return t;
    }();
    return table;
}

char16_t FullOfHalfKana(char16_t c)
{
    const unsigned index = c - kHalfKanaFirst;
    return c >= kHalfKanaFirst && index < kHalfKanaCount ? JapaneseTables::HalfToFullKatakana[index]
                                                          : 0;
}

char16_t HalfOfFullKana(char16_t c)
{
    const unsigned index = c - kCjkBlockFirst;
    return c >= kCjkBlockFirst && index < 0x100 ? HalfOfFullKanaTable()[index] : 0;
}

// In the katakana block a voiced syllable follows its base (ガ = カ + 1) and a semi-voiced one
// comes two after it (パ = ハ + 2); ヴ is the one exception.
bool IsOneOf(char16_t c, std::initializer_list<char16_t> set)
{
    for (char16_t s : set)
        if (s == c)
            return true;
    return false;
}

char16_t VoicedOf(char16_t base)
{
    if (base == u'ウ')
        return u'ヴ';
    if (IsOneOf(base, {u'カ', u'キ', u'ク', u'ケ', u'コ', u'サ', u'シ', u'ス', u'セ', u'ソ', u'タ',
                       u'チ', u'ツ', u'テ', u'ト', u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ'}))
        return char16_t(base + 1);
    return 0;
}

char16_t SemiVoicedOf(char16_t base)
{
    return IsOneOf(base, {u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ'}) ? char16_t(base + 2) : 0;
}

// Splits a voiced or semi-voiced katakana into its base and the half-width mark.
bool SplitVoiced(char16_t c, char16_t& base, char16_t& mark)
{
    if (c == u'ヴ') {
        base = u'ウ';
        mark = kHalfVoicedMark;
        return true;
    }
    if (VoicedOf(char16_t(c - 1)) == c) {
        base = char16_t(c - 1);
        mark = kHalfVoicedMark;
        return true;
    }
    if (SemiVoicedOf(char16_t(c - 2)) == c) {
        base = char16_t(c - 2);
        mark = kHalfSemiVoicedMark;
        return true;
    }
    return false;
}

QString ToFullWidth(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u' ') {
            result += QChar(kIdeographicSpace);
        } else if (c > u' ' && c <= u'~') {
            result += QChar(char16_t(c + kFullAsciiOffset));
        } else if (const char16_t full = FullOfHalfKana(c)) {
            const char16_t next = i + 1 < text.size() ? text[i + 1].unicode() : 0;
            char16_t composed = 0;
            if (next == kHalfVoicedMark)
                composed = VoicedOf(full);
            else if (next == kHalfSemiVoicedMark)
                composed = SemiVoicedOf(full);
            result += QChar(composed ? composed : full);
            if (composed)
                ++i;
        } else {
            result += QChar(c);
        }
    }
    return result;
}

QString ToHalfWidth(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        char16_t base = 0;
        char16_t mark = 0;
        if (c == kIdeographicSpace) {
            result += u' ';
        } else if (c >= kFullAsciiFirst && c <= kFullAsciiLast) {
            result += QChar(char16_t(c - kFullAsciiOffset));
        } else if (const char16_t half = HalfOfFullKana(c)) {
            result += QChar(half);
        } else if (SplitVoiced(c, base, mark)) {
            result += QChar(HalfOfFullKana(base));
            result += QChar(mark);
        } else {
            result += ch;
        }
    }
    return result;
}

// ぁ..ゖ and ァ..ヶ lie 0x60 apart, as do the iteration marks ゝゞ and ヽヾ.
constexpr char16_t kKanaOffset = 0x60;

QString ToKatakana(const QString& text)
{
    QString result = text;
    for (QChar& ch : result) {
        const char16_t c = ch.unicode();
        if ((c >= u'ぁ' && c <= u'ゖ') || c == u'ゝ' || c == u'ゞ')
            ch = QChar(char16_t(c + kKanaOffset));
    }
    return result;
}

// ヴ, ヵ and ヶ stay katakana: their hiragana forms lie outside the system code page, so a
// converted query could no longer be saved as it was loaded.
QString ToHiragana(const QString& text)
{
    QString result = text;
    for (QChar& ch : result) {
        const char16_t c = ch.unicode();
        if ((c >= u'ァ' && c <= u'ン') || c == u'ヽ' || c == u'ヾ')
            ch = QChar(char16_t(c - kKanaOffset));
    }
    return result;
}

// One character for one (ß stays ß in upper case), as the locale mapping does. A lone surrogate
// is passed through as it is.
template <typename MapCodePoint>
QString MapCase(const QString& text, MapCodePoint map)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t mapped = map(QChar::surrogateToUcs4(c, text[i + 1]));
            result += QChar(QChar::highSurrogate(mapped));
            result += QChar(QChar::lowSurrogate(mapped));
            ++i;
        } else if (c.isSurrogate()) {
            result += c;
        } else {
            result += QChar(char16_t(map(c.unicode())));
        }
    }
    return result;
}

bool Contradicts(quint32 flags, quint32 one, quint32 other)
{
    return (flags & one) && (flags & other);
}

} // namespace

QString StrConv(const QString& text, quint32 flags)
{
    if (flags == 0 || (flags & ~kKnownFlags)
        || Contradicts(flags, LCMAP_UPPERCASE, LCMAP_LOWERCASE)
        || Contradicts(flags, LCMAP_HIRAGANA, LCMAP_KATAKANA)
        || Contradicts(flags, LCMAP_HALFWIDTH, LCMAP_FULLWIDTH))
        return text;

    // Widen before the kana mapping and narrow after it, so that half width with katakana turns
    // hiragana into half-width katakana and full width with hiragana does the reverse.
    QString result = text;
    if (flags & LCMAP_FULLWIDTH)
        result = ToFullWidth(result);
    if (flags & LCMAP_KATAKANA)
        result = ToKatakana(result);
    if (flags & LCMAP_HIRAGANA)
        result = ToHiragana(result);
    if (flags & LCMAP_HALFWIDTH)
        result = ToHalfWidth(result);
    if (flags & LCMAP_UPPERCASE)
        result = MapCase(result, [](char32_t cp) { return QChar::toUpper(cp); });
    if (flags & LCMAP_LOWERCASE)
        result = MapCase(result, [](char32_t cp) { return QChar::toLower(cp); });
    return result;
}

QString AsciiUpper(const QString& text)
{
    QString upper = text;
    for (QChar& c : upper)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return upper;
}
