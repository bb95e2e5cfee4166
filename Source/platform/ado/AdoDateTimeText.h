#pragma once
#include "platform/ado/AdoRowStore.h"

#include <cstddef>

// A date, time or date-time that an ODBC driver gave as text ("2024-01-05", "10:20:30.123456",
// "2024-01-05 10:20:30.25"), stored as the value of its kind with its whole fraction: the
// driver's TIME structure has no fraction at all. A text of another form that a server writes
// for a real value (PostgreSQL's "24:00:00") is kept as the text it is. A date of month or day
// zero is no value: psqlODBC writes "0000-00-00" for a date it cannot convert (PostgreSQL's
// 'infinity' date, a year past 9999), and gives the current date when asked for a DATE
// structure; such a cell is set unreadable. A date-time before the common era ends in " BC"
// ("0044-03-15 17:53:28 BC", the year -43); one before PostgreSQL's first year is psqlODBC's
// stand-in for '-infinity' ("9999-01-01 00:00:00 BC"), unreadable too.
//
// psqlODBC gives an instant (timestamptz) as the session's wall clock without the offset the
// server wrote: `zone`, the session's time zone, gives it back where the wall clock names one
// instant only.
class TAdoSessionZone;
namespace AdoDateTimeText {

// kind: the column's, Date, Time or DateTime; zone: the session's, for a column of instants.
void Store(TAdoRowStore& store, int column, TAdoCellKind kind, const char* text, size_t size,
           TAdoSessionZone* zone = nullptr);

} // namespace AdoDateTimeText
