#pragma once
#include "Common/ExactValue.h"
#include "platform/ado/AdoTypes.h"

#include <QByteArray>
#include <QString>

// How one value is written into a CSV file or an INSERT script, apart from any window: the
// files' rules in one place, tested with tables of cases.

// The layer's text with every CR LF pair turned into one blank (a lone CR or LF stays).
QString ExportLineText(const QString& text);

// The CSV options: which classes are always quoted.
struct TCsvQuoting {
    bool Text = true;
    bool Number = true;
    bool Date = true;
    bool QuotesClass(TAdoFieldClass fieldClass) const;
};

// A CSV value: quoted (inner quotes doubled) when its class is quoted or when it holds a comma,
// a double quote, CR or LF (so that no value ever splits or shifts the line); NULL is "" in a
// quoted class and nothing otherwise. Text values are given as text, BLOBs as their bytes.
QString CsvTextValue(const QString& text, bool isNull, bool quoteClass);
// The same, appended to `out` (a row loop reuses one buffer).
void AppendCsvTextValue(QString& out, const QString& text, bool isNull, bool quoteClass);
QByteArray CsvBytesValue(const QByteArray& bytes, bool isNull, bool quoteClass);
// A header name: always quoted.
QString CsvHeaderName(const QString& name);

// SQL literals of an INSERT script. Numbers and Booleans stay plain; every other value is a
// quoted string (memo included, so that no value can become SQL); NULL is NULL.
QString SqlTextLiteral(const QString& text);
// A value as an SQL literal the server (by its DBMS name) reads back as the same value: numbers
// and Booleans bare, everything else quoted, whatever the column's declared type (a SQLite
// number column may hold text, which must never become SQL). Date-times are in ISO form with
// their fraction. NaN and the infinities: 'NaN', 'Infinity', '-Infinity' on PostgreSQL; on
// other servers the infinities as 9e999 and -9e999 (the largest double overflows to them) and
// NaN as NULL, which SQLite stores for it anyway.
QString SqlExactLiteral(const TExactValue& value, const QString& dbmsName);
// A binary value as the server's hexadecimal literal: '\x..' on PostgreSQL (whose X'..' is a bit
// string), 0x.. on SQL Server, X'..' elsewhere.
QString SqlBinaryLiteral(const QByteArray& bytes, const QString& dbmsName);
// A field name of the column list: a plain identifier the server keeps as written stays as it
// is; anything else is quoted for the server (a blank, or "Name" on PostgreSQL, which would
// fold it).
QString SqlColumnName(const QString& name, const QString& dbmsName);
