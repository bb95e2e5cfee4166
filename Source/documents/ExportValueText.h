#pragma once
#include "Common/ExactValue.h"
#include "platform/ado/AdoField.h"
#include "platform/ado/AdoTypes.h"

#include <QByteArray>
#include <QString>
#include <optional>

// How one value is written into a CSV file or an INSERT script, apart from any window (and how
// the CSV import reads the binary form back): the files' rules in one place, tested with tables
// of cases.

// The CSV options: which classes are always quoted.
struct TCsvQuoting {
    bool Text = true;
    bool Number = true;
    bool Date = true;
    bool QuotesClass(TAdoFieldClass fieldClass) const;
};

// A CSV value as PostgreSQL's own CSV writes it: NULL is nothing, whatever its class, and the
// empty text is "" in every class, so the two stay apart. A value is quoted (inner quotes
// doubled) when its class is quoted or when it holds a comma, a double quote, CR or LF; its
// line breaks stay inside the quotes, so that no value ever splits or shifts the line.
QString CsvTextValue(const QString& text, bool isNull, bool quoteClass);
// The same, appended to `out` (a row loop reuses one buffer).
void AppendCsvTextValue(QString& out, const QString& text, bool isNull, bool quoteClass);
// A binary value as text that means only its bytes: "\x" and two lower-case hexadecimal digits a
// byte (the form PostgreSQL's COPY writes and bytea reads), "\x" alone when it is empty.
// Appended to `out`, the line's CP932 bytes (the form is ASCII).
void AppendCsvBinaryValue(QByteArray& out, QByteArrayView bytes);
// The bytes of a field in that form; nullopt when the text is not in it.
std::optional<QByteArray> CsvBinaryFieldBytes(QStringView text);
// A header name: always quoted.
QString CsvHeaderName(const QString& name);

// SQL literals of an INSERT script. Numbers and Booleans stay plain; every other value is a
// quoted string (memo included, so that no value can become SQL; line breaks stay inside it);
// NULL is NULL.
QString SqlTextLiteral(const QString& text);
// A value as an SQL literal the server (by its DBMS name) reads back as the same value: numbers
// and Booleans bare, everything else quoted, whatever the column's declared type (a SQLite
// number column may hold text, which must never become SQL). Date-times are in ISO form with
// their fraction. A double keeps a decimal point or an exponent ("1.0", "1e+21"), so that no
// server reads it as an integer (SQLite stores 1 in a column without a declared type as one).
// Negative zero, NaN and the infinities: '-0', 'NaN', 'Infinity', '-Infinity' on PostgreSQL
// (whose bare -0.0 is a numeric without a sign); on other servers -0.0, the infinities as 9e999
// and -9e999 (the largest double overflows to them) and NaN as NULL, which SQLite stores for it
// anyway.
QString SqlExactLiteral(const TExactValue& value, const QString& dbmsName);
// A value of a field as an SQL literal: SqlExactLiteral's, but a money value (PostgreSQL's) bare
// as the numeric it is ("-12.34"), which an INSERT converts to money in any lc_monetary, where
// the quoted text would be read by the session's locale (AdoMoneySql).
QString SqlFieldLiteral(const TAdoFieldDef& def, const TExactValue& value, const QString& dbmsName);
// A binary value as the server's hexadecimal literal: '\x..' on PostgreSQL (whose X'..' is a bit
// string), 0x.. on SQL Server, X'..' elsewhere.
QString SqlBinaryLiteral(const QByteArray& bytes, const QString& dbmsName);
// A field name of the column list: a plain identifier the server keeps as written stays as it
// is; anything else is quoted for the server (a blank, or "Name" on PostgreSQL, which would
// fold it).
QString SqlColumnName(const QString& name, const QString& dbmsName);
