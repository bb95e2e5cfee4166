/*
 * Resolves, for each table field, where a CSV import takes its value: a CSV column, a constant, or
 * nothing. UsedCsvMapping decides whether the grid counts at all. CsvFieldSources turns the grid
 * into one source per field, and CsvFieldText reads that source against each record.
 */
#include "documents/CsvImportMapping.h"

std::optional<TCsvMapping> UsedCsvMapping(const TCsvMapping& rows)
{
    for (const auto& row : rows)
        if (!row.second.trimmed().isEmpty())
            return rows;
    return std::nullopt;
}

std::vector<TCsvFieldSource> CsvFieldSources(const QStringList& tableFields, const std::optional<TCsvMapping>& mapping,
                                             const QStringList& csvColumns)
{
    std::vector<TCsvFieldSource> sources(size_t(tableFields.size()));
    for (int f = 0; f < tableFields.size(); ++f) {
        TCsvFieldSource& source = sources[size_t(f)];
        if (!mapping) {
            if (f < csvColumns.size()) {
                source.Kind = TCsvFieldSource::TKind::Column;
                source.Column = f;
            }
            continue;
        }
        QString value;
        for (const auto& entry : *mapping) {
            // The first entry with a matching name and a non-empty value wins; later duplicates
            // are ignored.
            if (entry.first.compare(tableFields[f], Qt::CaseInsensitive) == 0 && !entry.second.isEmpty()) {
                value = entry.second;
                break;
            }
        }
        if (value.isEmpty())
            continue;
        // A lone "$" is no constant; it is looked up as a column named "$".
        if (value.startsWith(u'$') && value.size() > 1) {
            source.Kind = TCsvFieldSource::TKind::Constant;
            source.Constant = value.mid(1);
            continue;
        }
        for (int c = 0; c < csvColumns.size(); ++c) {
            if (csvColumns[c].compare(value, Qt::CaseInsensitive) == 0) {
                source.Kind = TCsvFieldSource::TKind::Column;
                source.Column = c;
                break;
            }
        }
    }
    return sources;
}

std::optional<QString> CsvFieldText(const TCsvFieldSource& source, const QStringList& record)
{
    switch (source.Kind) {
    case TCsvFieldSource::TKind::Constant:
        return source.Constant;
    case TCsvFieldSource::TKind::Column:
        // A record shorter than the column's position leaves the field alone for that record only.
        if (source.Column >= record.size())
            return std::nullopt;
        return record[source.Column];
    case TCsvFieldSource::TKind::LeftAlone:
        break;
    }
    return std::nullopt;
}
