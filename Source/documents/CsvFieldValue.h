#pragma once
#include "platform/ado/AdoField.h"

#include <QString>
#include <QStringView>
#include <QVariant>

// A CSV field's text as the value the import binds for its table field, apart from any window:
// the rules of one value in one place, tested with tables of cases.
//
// A field left empty (a null QString) is NULL; a quoted empty one ("") is the empty text, kept
// wherever the column can hold it (a text column; any column on SQLite), NULL in a number, date
// or Boolean column of another server, which has no empty value there. A binary column reads
// "\x" and hexadecimal digits as those bytes (the form the CSV export writes); a text column
// keeps that text as it is. SQLite keeps any value in any column: there a date or time already
// in ISO 8601 form is stored as it stands (a date there is the text stored), and a field that
// its column's declared type cannot read is stored as the text it is, as SQLite's own import
// does (the column's affinity then decides); other servers refuse such a field (EVgError). A
// NaN, which SQLite would store as NULL, is refused there (EVgError).
QVariant CsvFieldValue(const TAdoFieldDef& def, const QString& text, bool keepsAnyValue);

// SQLite's own date and time text, ISO 8601: "yyyy-MM-dd", followed by " " or "T" and a time, or
// a time alone: "HH:mm", ":ss", a fraction of any length, a zone "Z", "+HH", "+HH:mm" or "+HHmm".
bool IsIsoDateTimeText(QStringView text);
