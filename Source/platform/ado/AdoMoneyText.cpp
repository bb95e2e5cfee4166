#include "platform/ado/AdoMoneyText.h"

#include <algorithm>

namespace {

// A 64-bit count of the smallest unit has 19 digits at most.
constexpr size_t kMaxDigits = 19;
constexpr int kMaxFractionDigits = 10;

// The minus sign U+2212, which some locales write for a negative amount.
bool IsMinusSignAt(const char16_t* text, size_t /*size*/, size_t i)
{
    return text[i] == u'\u2212';
}

bool IsMinusSignAt(const char* text, size_t size, size_t i)
{
    return i + 2 < size && uchar(text[i]) == 0xE2 && uchar(text[i + 1]) == 0x88 && uchar(text[i + 2]) == 0x92;
}

// Code units other than ASCII never equal an ASCII digit or sign, in UTF-16 and UTF-8 alike.
template <typename Char>
void StoreMoney(TAdoRowStore& store, int column, const Char* text, size_t size, int fractionDigits)
{
    const size_t fraction = size_t(std::clamp(fractionDigits, 0, kMaxFractionDigits));
    char digits[kMaxDigits];
    size_t count = 0;
    bool negative = false;
    for (size_t i = 0; i < size; ++i) {
        const Char c = text[i];
        if (c >= Char('0') && c <= Char('9')) {
            if (count == 0 && c == Char('0'))
                continue; // a leading zero ("$0.05")
            if (count == kMaxDigits) {
                store.SetUnreadable(column);
                return;
            }
            digits[count++] = char(c);
        } else if (c == Char('-') || c == Char('(') || IsMinusSignAt(text, size, i)) {
            negative = true;
        }
    }
    if (count == 0 && std::none_of(text, text + size, [](Char c) { return c == Char('0'); })) {
        store.SetUnreadable(column);
        return;
    }
    // Sign, the whole units (at least "0"), the point and the fraction, zeros in front.
    char out[1 + kMaxDigits + 1 + kMaxFractionDigits + 1];
    char* o = out;
    if (negative && count > 0)
        *o++ = '-';
    const size_t whole = count > fraction ? count - fraction : 0;
    if (whole == 0)
        *o++ = '0';
    else
        o = std::copy(digits, digits + whole, o);
    if (fraction > 0) {
        *o++ = '.';
        o = std::fill_n(o, fraction - (count - whole), '0');
        o = std::copy(digits + whole, digits + count, o);
    }
    store.SetBytes(column, TAdoCellKind::Text, out, size_t(o - out));
}

} // namespace

namespace AdoMoneyText {

void Store(TAdoRowStore& store, int column, const char16_t* text, size_t units, int fractionDigits)
{
    StoreMoney(store, column, text, units, fractionDigits);
}

void Store(TAdoRowStore& store, int column, const char* utf8, size_t bytes, int fractionDigits)
{
    StoreMoney(store, column, utf8, bytes, fractionDigits);
}

} // namespace AdoMoneyText
