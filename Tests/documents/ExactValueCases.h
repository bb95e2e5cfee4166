#pragma once
// Values that leave the program (exports, conditions built from a picked value) and must come
// back unchanged: each a column type and a value, as SQL, on each engine. Tests make a table of
// one column per case, a row of these values and a row of NULLs.

// One column of the source table: its type and the value of the first row, as SQL, on each
// engine (nullptr: the engine has no such case). The second row is NULL in every column.
struct TExactValueCase {
    const char* Label;
    const char* SqliteType;
    const char* SqliteValue;
    const char* PgType;
    const char* PgValue;
    // The cell a workbook holds for the value, as openpyxl reads it ("num:" and Python's repr of
    // the number, "str:" and the text); nullptr: not compared.
    const char* XlsxCell = nullptr;
    // Why the value cannot come through the SQLite ODBC driver (that engine leaves the case out).
    const char* OdbcSqliteGap = nullptr;
    // Why a CSV file cannot carry the value (the CSV round trip leaves the case out).
    const char* CsvGap = nullptr;
    // Why the table window offers no condition for the value (its pick-list test leaves it out).
    const char* PickGap = nullptr;
};

// The SQLite ODBC driver keeps every value as the text SQLite makes of it, a real to 15
// significant digits, and converts from that text to whatever C type is asked for: a double
// of 16 or 17 digits comes as SQL_C_CHAR and as SQL_C_DOUBLE alike rounded (0.30000000000000004
// as 0.3), and no other request gives it whole.
inline constexpr const char* kSqliteOdbcRoundsDoubles = "the SQLite ODBC driver gives doubles to 15 digits";
// A CSV has no types: imported into a SQLite column without a declared type, a field is stored
// as the text it is, as SQLite's own import stores it.
inline constexpr const char* kCsvHasNoTypes = "a CSV field is text to a column without a declared type";
inline constexpr const char* kBinaryColumnHasNoCondition = "the table window refuses a binary column as a condition";

inline const TExactValueCase kExactValueCases[] = {
    // SQLite keeps text in a column of any declared type: it must stay text, and never run.
    {"text in INTEGER", "INTEGER", "'0); DROP TABLE victim; --'", nullptr, nullptr},
    {"text in REAL", "REAL", "'1); DROP TABLE victim; --'", nullptr, nullptr},
    {"text in BOOLEAN", "BOOLEAN", "'TRUE); DROP TABLE victim; --'", nullptr, nullptr},
    {"text in DATE", "DATE", "'2024-02-30''); DROP TABLE victim; --'", nullptr, nullptr},
    // A real in an INTEGER column stays a real.
    {"real in INTEGER", "INTEGER", "1.5", nullptr, nullptr},
    {"NaN", nullptr, nullptr, "DOUBLE PRECISION", "'NaN'"},
    {"Infinity", "REAL", "9e999", "DOUBLE PRECISION", "'Infinity'"},
    {"-Infinity", "REAL", "-9e999", "DOUBLE PRECISION", "'-Infinity'"},
    {"17 digits", "REAL", "0.30000000000000004", "DOUBLE PRECISION", "0.30000000000000004", "num:0.30000000000000004",
     kSqliteOdbcRoundsDoubles},
    {"fraction past 15 digits", "REAL", "123456789012345.125", "DOUBLE PRECISION", "123456789012345.125",
     "num:123456789012345.12", kSqliteOdbcRoundsDoubles},
    {"2^53 as a double", "REAL", "9007199254740992.0", "DOUBLE PRECISION", "9007199254740992",
     "num:9007199254740992", kSqliteOdbcRoundsDoubles},
    {"exponent", "REAL", "1.5e-300", "DOUBLE PRECISION", "1.5e-300", "num:1.5e-300"},
    {"2^53+1", "INTEGER", "9007199254740993", "BIGINT", "9007199254740993", "str:9007199254740993"},
    {"Boolean", "BOOLEAN", "1", "BOOLEAN", "TRUE"},
    {"date", "DATE", "'2024-01-15'", "DATE", "DATE '2024-01-15'"},
    {"midnight", "TIMESTAMP", "'2023-12-31 00:00:00'", "TIMESTAMP", "TIMESTAMP '2023-12-31 00:00:00'"},
    {"milliseconds", "TIMESTAMP", "'2024-01-05 10:20:30.250'", "TIMESTAMP", "TIMESTAMP '2024-01-05 10:20:30.25'"},
    {"microseconds", "TIMESTAMP", "'2024-01-05 10:20:30.123456'", "TIMESTAMP",
     "TIMESTAMP '2024-01-05 10:20:30.123456'"},
    // Before the common era: psqlODBC keeps the "BC" of a timestamp; an instant keeps its offset too.
    {"timestamp before the common era", nullptr, nullptr, "TIMESTAMP", "TIMESTAMP '0044-03-15 12:00:00.25 BC'",
     "str:0044-03-15 12:00:00.250 BC"},
    {"instant before the common era", nullptr, nullptr, "TIMESTAMPTZ", "TIMESTAMPTZ '0001-02-29 12:00:00+00 BC'",
     "str:0001-02-29 12:00:00+00 BC"},
    // A time's fraction, which ODBC's time structure has no room for.
    {"time fraction", "TIME", "'10:20:30.123456'", "TIME", "TIME '10:20:30.123456'"},
    {"end of day", nullptr, nullptr, "TIME", "TIME '24:00:00'"},
    {"time with zone", "TIME WITH TIME ZONE", "'10:20:30.25+09'", "TIME WITH TIME ZONE", "TIMETZ '10:20:30.25+09'"},
    {"Japanese", "VARCHAR(40)", "'日本語のテキスト①㈱髙'", "VARCHAR(40)", "'日本語のテキスト①㈱髙'"},
    // Bytes that are no text (NUL, 0xFF), a quote and a line break; none at all, beside NULL.
    {"bytes", "BLOB", "X'00FF270D0A22'", "BYTEA", "'\\x00ff270d0a22'", nullptr, nullptr, nullptr,
     kBinaryColumnHasNoCondition},
    {"empty bytes", "BLOB", "X''", "BYTEA", "'\\x'", nullptr, nullptr, nullptr, kBinaryColumnHasNoCondition},
    // Line breaks inside text stay inside the literal and the quoted field.
    {"CR LF in text", "VARCHAR(40)", "'two' || char(13, 10) || 'lines'", "VARCHAR(40)", "E'two\\r\\nlines'"},
    {"lone CR in text", "VARCHAR(40)", "'a' || char(13) || 'b'", "VARCHAR(40)", "E'a\\rb'"},
    {"empty text", "VARCHAR(40)", "''", "VARCHAR(40)", "''"},
    // A whole double stays a double: SQLite stores the literal 1 as an integer where no declared
    // type decides (NUMERIC makes an integer of either).
    {"1.0 without declared type", "", "1.0", nullptr, nullptr, nullptr, nullptr, kCsvHasNoTypes},
    {"1.0 in NUMERIC", "NUMERIC", "1.0", nullptr, nullptr},
    {"1e21", "REAL", "1e21", "DOUBLE PRECISION", "1e21"},
    {"negative zero", nullptr, nullptr, "DOUBLE PRECISION", "'-0'"},
    // PostgreSQL's money is a 64-bit count of cents: every cent to the type's limits, which a
    // double does not hold, written without an exponent or the session's currency sign and
    // grouping.
    {"money zero", nullptr, nullptr, "MONEY", "0"},
    {"money cents", nullptr, nullptr, "MONEY", "12.34"},
    {"negative money", nullptr, nullptr, "MONEY", "-1.5"},
    {"money million", nullptr, nullptr, "MONEY", "1000000"},
    {"largest money", nullptr, nullptr, "MONEY", "92233720368547758.07"},
    {"smallest money", nullptr, nullptr, "MONEY", "-92233720368547758.08"},
    {"BLOB without declared type", "", "X'31'", nullptr, nullptr, nullptr, nullptr, kCsvHasNoTypes},
    // On SQLite a date is the text stored, in whichever ISO 8601 form it was written.
    {"date text", "DATE", "'2023-12-31'", nullptr, nullptr},
    {"ISO date-time with T", "DATETIME", "'2024-01-15T10:20:30'", nullptr, nullptr},
    {"time without seconds", "TIME", "'10:20'", nullptr, nullptr},
};

