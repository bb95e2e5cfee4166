#include "platform/ado/AdoSqliteText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

// SQLite writes an integer as plain decimal digits: no sign but "-", no leading zero.
bool IsIntegerText(std::string_view text, int64_t& value)
{
    const size_t digitsFrom = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() == digitsFrom || (text[digitsFrom] == '0' && text.size() > digitsFrom + 1))
        return false;
    if (text == "-0")
        return false;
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
    if (text[0] != '-' && (text[0] < '0' || text[0] > '9'))
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

} // namespace

namespace AdoSqliteText {

void Store(TAdoRowStore& store, int column, const char* utf8, size_t bytes, bool realColumn)
{
    const std::string_view text(utf8, bytes);
    int64_t integer = 0;
    double real = 0;
    if (IsIntegerText(text, integer))
        store.SetInt(column, integer);
    else if (IsRealText(text, real, realColumn))
        store.SetReal(column, real);
    else
        store.SetBytes(column, TAdoCellKind::Text, utf8, bytes);
}

} // namespace AdoSqliteText
