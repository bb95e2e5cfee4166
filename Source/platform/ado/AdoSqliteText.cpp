/*
 * Decides which SQLite value a piece of driver text stands for and stores it in the row store as
 * an integer, a real, a blob or text. Store tries the readings in a fixed order: integer first,
 * then real, then the driver's blob form (only in untyped columns). When none fits, it keeps the
 * text's own bytes. The column kind decides how strict the real and blob readings are.
 */
#include "platform/ado/AdoSqliteText.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

// SQLite writes an integer as plain decimal digits: no sign but "-", no leading zero.
bool IsIntegerText(std::string_view text, int64_t& value)
{
    const size_t digitsFrom = !text.empty() && text[0] == '-' ? 1 : 0;
    // An optional '-' must be followed by at least one digit, with no leading zero unless that
    // digit stands alone: "007" and "-" stay text, while "0" and "-12" pass.
    if (text.size() == digitsFrom || (text[digitsFrom] == '0' && text.size() > digitsFrom + 1))
        return false;
    // "-0" gets past the leading-zero test, but it is not how an integer zero is written, so it
    // stays text.
    if (text == "-0")
        return false;
    // The whole text must parse. A value beyond int64 fails with an out-of-range error and stays
    // text.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// SQLite writes a real with a point or an exponent ("1.0", "2.5e-07"), or as "Inf" / "-Inf".
bool IsRealText(std::string_view text, double& value, bool realColumn)
{
    if (realColumn && (text == "Inf" || text == "-Inf")) {
        value = text[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    if (text.empty() || text.find_first_of(".eE") == std::string_view::npos)
        return false;
    // Requiring a digit or '-' first keeps a text such as ".5" from being read as a real.
    if (text[0] != '-' && (text[0] < '0' || text[0] > '9'))
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// The driver's own rendering of a real, SQLite's "%!.15g": 15 significant digits, and a point
// in every number ("1.0", "2.5e-07", "1.0e+21").
bool IsRenderedReal(std::string_view text, double value)
{
    char rendered[40];
    // Example: 1.0 renders as "1", which becomes "1.0", and 1e21 renders as "1e+21", which becomes
    // "1.0e+21". A text "1.50" parses as 1.5 but renders as "1.5", so it does not match.
    int length = std::snprintf(rendered, sizeof rendered, "%.15g", value);
    // Two bytes are kept free for the ".0" inserted below.
    if (length <= 0 || length >= int(sizeof rendered) - 2)
        return false;
    std::string_view digits(rendered, size_t(length));
    if (digits.find('.') == std::string_view::npos) {
        const size_t exponent = std::min(digits.find('e'), digits.size());
        std::memmove(rendered + exponent + 2, rendered + exponent, size_t(length) - exponent);
        rendered[exponent] = '.';
        rendered[exponent + 1] = '0';
        length += 2;
    }
    return text == std::string_view(rendered, size_t(length));
}

// A blob as the driver renders it: X'..' with two upper-case hexadecimal digits a byte.
bool IsRenderedBlob(std::string_view text)
{
    if (text.size() < 3 || text.substr(0, 2) != "X'" || text.back() != '\'' || text.size() % 2 == 0)
        return false;
    for (const char c : text.substr(2, text.size() - 3))
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

void StoreRenderedBlob(TAdoRowStore& store, int column, std::string_view text)
{
    const auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    // The form always has an odd size, so X'3132' (7 characters) gives (7 - 3) / 2 = 2 bytes.
    const size_t size = (text.size() - 3) / 2;
    char* bytes = store.ReserveBytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char(digit(text[2 + 2 * i]) << 4 | digit(text[3 + 2 * i]));
    store.CommitBytes(column, TAdoCellKind::Blob, size);
}

} // namespace

namespace AdoSqliteText {

void Store(TAdoRowStore& store, int column, const char* utf8, size_t bytes, TColumn kind)
{
    const std::string_view text(utf8, bytes);
    int64_t integer = 0;
    double real = 0;
    if (IsIntegerText(text, integer))
        store.SetInt(column, integer);
    else if (IsRealText(text, real, kind == TColumn::Real) && (kind != TColumn::Untyped || IsRenderedReal(text, real)))
        store.SetReal(column, real);
    else if (kind == TColumn::Untyped && IsRenderedBlob(text))
        StoreRenderedBlob(store, column, text);
    else
        store.SetBytes(column, TAdoCellKind::Text, utf8, bytes);
}

} // namespace AdoSqliteText
