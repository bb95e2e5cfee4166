#pragma once
#include "platform/ado/AdoRowStore.h"

#include <cstddef>

// A SQLite value that reached us as text (through the SQLite ODBC driver), stored as the native
// provider stores it, by what it holds: SQLite's own text of an integer as an integer, of a
// real ("1.5", "1.0e+20") as a real, anything else (a date, 'abc' in an INTEGER column) as the
// text it is. SQLite writes an infinite real as "Inf": that text is taken for one only in a
// column of reals, where an overflow is likelier than the word.
namespace AdoSqliteText {

void Store(TAdoRowStore& store, int column, const char* utf8, size_t bytes, bool realColumn);

} // namespace AdoSqliteText
