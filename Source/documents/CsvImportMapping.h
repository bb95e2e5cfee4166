#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Where each field of the table takes its value from during a CSV import, apart from any
// window: the rules in one place, tested with tables of cases.

// The rows of the mapping grid: table field name, and a CSV column name, "$" and a constant, or
// empty.
using TCsvMapping = QList<QPair<QString, QString>>;

struct TCsvFieldSource {
    enum class TKind { LeftAlone, Constant, Column };
    TKind Kind = TKind::LeftAlone;
    QString Constant; // Constant: the text after "$"
    int Column = -1;  // Column: the CSV column's position
};

// The mapping is used when any row has a value that is not blank; otherwise the import goes by
// position (nullopt).
std::optional<TCsvMapping> UsedCsvMapping(const TCsvMapping& rows);

// One source per table field, in field order. With a mapping: the entry of the field's name
// (letter case ignored) with a non-empty value V gives a constant when V is "$" and more, else
// the CSV column named V (letter case ignored); a column the file does not have, and a field
// without an entry, are left alone. Without a mapping: the column at the field's position, as
// far as the file's columns go.
std::vector<TCsvFieldSource> CsvFieldSources(const QStringList& tableFields, const std::optional<TCsvMapping>& mapping,
                                             const QStringList& csvColumns);

// A field's text in one record: the constant, or the record's field as the reader gives it (a
// field left empty is NULL, a null QString; a quoted empty one the empty text). nullopt when the
// field is left alone, also when the record is too short to have the column.
std::optional<QString> CsvFieldText(const TCsvFieldSource& source, const QStringList& record);
