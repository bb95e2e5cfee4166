#include "platform/ado/AdoDateTimeText.h"

#include "platform/ado/AdoSessionZone.h"

#include <string_view>

namespace {

// `count` decimal digits at `at`.
bool ReadDigits(std::string_view text, size_t at, size_t count, int& value)
{
    if (at + count > text.size())
        return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

struct TParts {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, Microsecond = 0;
};

// "yyyy-mm-dd" at the start; its digits whatever they are (the caller checks the ranges).
bool ReadDate(std::string_view text, TParts& parts)
{
    return text.size() >= 10 && text[4] == '-' && text[7] == '-' && ReadDigits(text, 0, 4, parts.Year)
           && ReadDigits(text, 5, 2, parts.Month) && ReadDigits(text, 8, 2, parts.Day);
}

// PostgreSQL's dates begin in 4714 BC, the year -4713. psqlODBC gives -infinity as
// "9999-01-01 00:00:00 BC".
constexpr int kFirstServerYear = -4713;

// Whether the day is one of its month, in a year of the proleptic Gregorian calendar (0 is 1 BC,
// a leap year).
bool IsDayOfMonth(const TParts& parts)
{
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (parts.Month < 1 || parts.Month > 12 || parts.Day < 1 || parts.Day > kDays[parts.Month - 1])
        return false;
    const bool leap = (parts.Year % 4 == 0 && parts.Year % 100 != 0) || parts.Year % 400 == 0;
    return parts.Month != 2 || parts.Day < 29 || leap;
}

// The whole text is "hh:mm:ss" with an optional fraction of up to nine digits, of which those
// past the sixth are zeros (a microsecond is the finest the store keeps).
bool ReadTime(std::string_view text, TParts& parts)
{
    if (text.size() < 8 || text[2] != ':' || text[5] != ':' || !ReadDigits(text, 0, 2, parts.Hour)
        || !ReadDigits(text, 3, 2, parts.Minute) || !ReadDigits(text, 6, 2, parts.Second))
        return false;
    if (parts.Hour > 23 || parts.Minute > 59 || parts.Second > 59)
        return false;
    if (text.size() == 8)
        return true;
    if (text[8] != '.' || text.size() == 9 || text.size() > 18)
        return false;
    parts.Microsecond = 0;
    for (size_t i = 9; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        if (i < 15)
            parts.Microsecond = parts.Microsecond * 10 + (text[i] - '0');
        else if (text[i] != '0')
            return false;
    }
    for (size_t i = text.size(); i < 15; ++i)
        parts.Microsecond *= 10;
    return true;
}

} // namespace

namespace AdoDateTimeText {

void Store(TAdoRowStore& store, int column, TAdoCellKind kind, const char* text, size_t size, TAdoSessionZone* zone)
{
    const std::string_view value(text, size);
    TParts parts;
    bool typed = false;
    if (kind == TAdoCellKind::Time) {
        typed = ReadTime(value, parts);
    } else if (ReadDate(value, parts)) {
        if (parts.Month == 0 || parts.Day == 0) {
            store.SetUnreadable(column);
            return;
        }
        std::string_view rest = value.substr(10);
        // psqlODBC keeps the "BC" PostgreSQL writes after a date-time before the common era.
        const bool beforeCommonEra = kind == TAdoCellKind::DateTime && rest.ends_with(" BC");
        if (beforeCommonEra) {
            rest.remove_suffix(3);
            parts.Year = 1 - parts.Year;
            if (parts.Year < kFirstServerYear) {
                store.SetUnreadable(column);
                return;
            }
        }
        // Neither a year 0000 nor 0000 BC is one PostgreSQL writes: such a text (SQLite keeps
        // any) stays the text it is.
        typed = (beforeCommonEra ? parts.Year < 1 : parts.Year > 0) && IsDayOfMonth(parts)
                && (rest.empty() || (kind == TAdoCellKind::DateTime && rest[0] == ' ' && ReadTime(rest.substr(1), parts)));
    }
    if (!typed) {
        store.SetBytes(column, TAdoCellKind::Text, text, size);
        return;
    }
    const uint64_t packed = TAdoPackedDateTime::Pack(parts.Year, parts.Month, parts.Day, parts.Hour, parts.Minute,
                                                     parts.Second, parts.Microsecond);
    const std::optional<int> offset =
        zone && kind == TAdoCellKind::DateTime
            ? zone->OffsetOf(parts.Year, parts.Month, parts.Day, parts.Hour, parts.Minute, parts.Second)
            : std::nullopt;
    if (offset)
        store.SetZonedDateTime(column, packed, *offset);
    else
        store.SetDateTime(column, packed, kind);
}

} // namespace AdoDateTimeText
