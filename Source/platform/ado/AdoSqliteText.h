#pragma once
#include "platform/ado/AdoRowStore.h"

#include <cstddef>

// A SQLite value that reached us as text (through the SQLite ODBC driver), stored as the native
// provider stores it, by what it holds: SQLite's own text of an integer as an integer, of a
// real ("1.5", "1.0e+20") as a real, anything else (a date, 'abc' in an INTEGER column) as the
// text it is. SQLite writes an infinite real as "Inf": that text is taken for one only in a
// column of reals, where an overflow is likelier than the word.
namespace AdoSqliteText {

// The column the text comes from. Untyped: one without a declared type, whose every value the
// driver renders as SQLite's text of it: an integer "1", a real with 15 significant digits and a
// point ("1.0", "1.0e+21"), a blob "X'31'". There a real is taken only in exactly that form (so
// that a text '1.50' stays text) and a blob's form is read back as its bytes. What stays
// ambiguous is text that reads like one of them: a text '1' comes back as the integer 1.
enum class TColumn { Typed, Real, Untyped };

void Store(TAdoRowStore& store, int column, const char* utf8, size_t bytes, TColumn kind);

} // namespace AdoSqliteText
