// Schema rowsets of a native SQLite connection, from SQLite's own catalog: sqlite_schema for
// tables and views, PRAGMA table_xinfo for columns, PRAGMA foreign_key_list for foreign keys.
// SQLite has no schemas (catalog and schema columns are NULL, so a schema restriction matches
// nothing) and no procedures. Names compare as SQLite compares them: ASCII letters without case.
#include "platform/ado/AdoSchemaRowset.h"

#include <QRegularExpression>

namespace {

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A restriction on catalog or schema: SQLite's objects have neither.
bool RestrictsAway(const TAdoSchemaRestrictions& r, int catalog, int schema)
{
    return r.Has(catalog) || r.Has(schema);
}

// ADO's type code for a declared column type, by SQLite's affinity rules, refined by the
// names other databases use for the same kinds.
struct TDeclaredType {
    int Code = AdoTypeCode::Binary; // no declared type: BLOB affinity
    QVariant Length;
    QVariant Precision;
    QVariant Scale;
};

TDeclaredType ParseDeclaredType(const QString& declared)
{
    TDeclaredType type;
    const QString upper = declared.toUpper();
    static const QRegularExpression sizePattern(QStringLiteral("\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)"));
    const auto size = sizePattern.match(upper);
    auto has = [&](const char* word) { return upper.contains(QLatin1String(word)); };
    if (upper.isEmpty()) {
        return type;
    } else if (has("INT")) {
        type.Code = has("BIGINT") || has("INT8") ? AdoTypeCode::BigInt
                    : has("SMALLINT")            ? AdoTypeCode::SmallInt
                    : has("TINYINT")             ? AdoTypeCode::UnsignedTinyInt
                                                 : AdoTypeCode::Integer;
    } else if (has("CHAR") || has("CLOB") || has("TEXT")) {
        type.Code = AdoTypeCode::WChar;
        if (size.hasMatch())
            type.Length = size.captured(1).toLongLong();
    } else if (has("BLOB")) {
        type.Code = AdoTypeCode::Binary;
    } else if (has("REAL") || has("FLOA") || has("DOUB")) {
        type.Code = AdoTypeCode::Double;
    } else if (has("BOOL")) {
        type.Code = AdoTypeCode::Boolean;
    } else if (has("DATETIME") || has("TIMESTAMP")) {
        type.Code = AdoTypeCode::DBTimeStamp;
    } else if (has("DATE")) {
        type.Code = AdoTypeCode::DBDate;
    } else if (has("TIME")) {
        type.Code = AdoTypeCode::DBTime;
    } else {
        type.Code = AdoTypeCode::Numeric;
        if (size.hasMatch()) {
            type.Precision = size.captured(1).toLongLong();
            type.Scale = size.captured(2).isEmpty() ? 0 : size.captured(2).toLongLong();
        }
    }
    return type;
}

struct TTableEntry {
    QString Name;
    QString Type; // TABLE, VIEW, SYSTEM TABLE
};

// Tables and views in the order ODBC gives them: by type, then by name.
std::vector<TTableEntry> ListTables(TAdoSchemaSource& source)
{
    std::vector<TTableEntry> tables;
    const auto rows = source.Query(QStringLiteral(
        "SELECT name, CASE WHEN type = 'view' THEN 'VIEW' WHEN name LIKE 'sqlite\\_%' ESCAPE '\\' "
        "THEN 'SYSTEM TABLE' ELSE 'TABLE' END AS kind FROM sqlite_schema WHERE type IN ('table', 'view') "
        "ORDER BY kind, name"));
    for (const QVariantList& row : rows)
        tables.push_back({row.value(0).toString(), row.value(1).toString()});
    return tables;
}

void ReadTables(TAdoSchemaSource& source, const TAdoSchemaRestrictions& r, TAdoSchemaRowset& rowset)
{
    if (RestrictsAway(r, 0, 1))
        return;
    for (const TTableEntry& table : ListTables(source)) {
        if ((r.Has(2) && !SameName(table.Name, r.Text(2))) || (r.Has(3) && table.Type != r.Text(3)))
            continue;
        rowset.AddRow();
        rowset.Set("TABLE_NAME", table.Name);
        rowset.Set("TABLE_TYPE", table.Type);
    }
}

void ReadColumns(TAdoSchemaSource& source, const TAdoSchemaRestrictions& r, TAdoSchemaRowset& rowset)
{
    if (RestrictsAway(r, 0, 1))
        return;
    for (const TTableEntry& table : ListTables(source)) {
        if (r.Has(2) && !SameName(table.Name, r.Text(2)))
            continue;
        const auto columns = source.Query(
            QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk, hidden FROM pragma_table_xinfo(?)"),
            {table.Name});
        int ordinal = 0;
        for (const QVariantList& column : columns) {
            if (column.value(5).toInt() == 1)
                continue; // a hidden column of a virtual table
            ++ordinal;
            const QString name = column.value(0).toString();
            if (r.Has(3) && !SameName(name, r.Text(3)))
                continue;
            const TDeclaredType type = ParseDeclaredType(column.value(1).toString());
            const bool nullable = column.value(2).toInt() == 0 && column.value(4).toInt() == 0;
            const QVariant defaultValue = column.value(3);
            rowset.AddRow();
            rowset.Set("TABLE_NAME", table.Name);
            rowset.Set("COLUMN_NAME", name);
            rowset.Set("ORDINAL_POSITION", ordinal);
            rowset.Set("COLUMN_HASDEFAULT", !defaultValue.isNull());
            rowset.Set("COLUMN_DEFAULT", defaultValue);
            qint64 flags = 0x08; // WRITEUNKNOWN; ISFIXEDLENGTH 0x10, ISNULLABLE 0x20, MAYBENULL 0x40, ISLONG 0x80
            if (AdoTypeIsFixedLength(type.Code))
                flags |= 0x10;
            if (nullable)
                flags |= 0x20 | 0x40;
            if (!AdoTypeIsFixedLength(type.Code) && type.Length.isNull())
                flags |= 0x80;
            rowset.Set("COLUMN_FLAGS", flags);
            rowset.Set("IS_NULLABLE", nullable);
            rowset.Set("DATA_TYPE", type.Code);
            if (AdoTypeIsText(type.Code) || AdoTypeIsBinary(type.Code)) {
                rowset.Set("CHARACTER_MAXIMUM_LENGTH", type.Length);
                rowset.Set("CHARACTER_OCTET_LENGTH", type.Length.isNull() ? QVariant() : QVariant(type.Length.toLongLong() * 4));
            }
            rowset.Set("NUMERIC_PRECISION", type.Precision);
            rowset.Set("NUMERIC_SCALE", type.Scale);
        }
    }
}

QString RuleText(const QString& rule)
{
    // OLE DB knows CASCADE, SET NULL, SET DEFAULT and NO ACTION; RESTRICT acts as NO ACTION.
    const QString upper = rule.toUpper();
    return upper == QLatin1String("RESTRICT") || upper.isEmpty() ? QStringLiteral("NO ACTION") : upper;
}

// The primary-key columns of a table, in key order (for a REFERENCES clause without columns).
QStringList PrimaryKeyColumns(TAdoSchemaSource& source, const QString& table)
{
    const auto rows = source.Query(
        QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"), {table});
    QStringList names;
    for (const QVariantList& row : rows)
        names << row.value(0).toString();
    return names;
}

void ReadForeignKeys(TAdoSchemaSource& source, const TAdoSchemaRestrictions& r, TAdoSchemaRowset& rowset)
{
    if (RestrictsAway(r, 0, 1) || RestrictsAway(r, 3, 4))
        return;
    for (const TTableEntry& table : ListTables(source)) {
        if (table.Type != QLatin1String("TABLE") || (r.Has(5) && !SameName(table.Name, r.Text(5))))
            continue;
        const auto keys = source.Query(QStringLiteral("SELECT id, seq, \"table\", \"from\", \"to\", on_update, "
                                                      "on_delete FROM pragma_foreign_key_list(?) ORDER BY id, seq"),
                                       {table.Name});
        QStringList implied; // the referenced table's key, for a constraint that names no columns
        for (const QVariantList& key : keys) {
            const QString parent = key.value(2).toString();
            if (r.Has(2) && !SameName(parent, r.Text(2)))
                continue;
            const int sequence = key.value(1).toInt();
            QVariant parentColumn = key.value(4);
            if (parentColumn.isNull()) {
                if (sequence == 0)
                    implied = PrimaryKeyColumns(source, parent);
                parentColumn = sequence < implied.size() ? QVariant(implied[sequence]) : QVariant();
            }
            rowset.AddRow();
            rowset.Set("PK_TABLE_NAME", parent);
            rowset.Set("PK_COLUMN_NAME", parentColumn);
            rowset.Set("FK_TABLE_NAME", table.Name);
            rowset.Set("FK_COLUMN_NAME", key.value(3));
            rowset.Set("ORDINAL", sequence + 1);
            rowset.Set("UPDATE_RULE", RuleText(key.value(5).toString()));
            rowset.Set("DELETE_RULE", RuleText(key.value(6).toString()));
            // SQLite keeps no constraint names; each constraint gets one of its own.
            rowset.Set("FK_NAME", QStringLiteral("FK_%1_%2").arg(table.Name).arg(key.value(0).toInt() + 1));
            rowset.Set("DEFERRABILITY", 3); // not deferrable unless declared, which the pragma does not say
        }
    }
}

void ReadProviderTypes(const TAdoSchemaRestrictions& r, TAdoSchemaRowset& rowset)
{
    // SQLite's storage classes and the NUMERIC affinity, each the best match of its code.
    struct TType {
        const char* Name;
        int Code;
        bool Long;
    };
    static const TType types[] = {
        {"INTEGER", AdoTypeCode::BigInt, false}, {"REAL", AdoTypeCode::Double, false},
        {"NUMERIC", AdoTypeCode::Numeric, false}, {"TEXT", AdoTypeCode::WChar, true},
        {"BLOB", AdoTypeCode::Binary, true},
    };
    const std::optional<int> dataType = r.Number(0);
    const std::optional<bool> bestMatch = r.Boolean(1);
    if (bestMatch && !*bestMatch)
        return;
    for (const TType& type : types) {
        if (dataType && type.Code != *dataType)
            continue;
        rowset.AddRow();
        rowset.Set("TYPE_NAME", QLatin1String(type.Name));
        rowset.Set("DATA_TYPE", type.Code);
        rowset.Set("IS_NULLABLE", true);
        rowset.Set("CASE_SENSITIVE", type.Code == AdoTypeCode::WChar);
        rowset.Set("SEARCHABLE", 4);
        rowset.Set("IS_LONG", type.Long);
        rowset.Set("BEST_MATCH", true);
        rowset.Set("IS_FIXEDLENGTH", !type.Long);
        if (type.Code == AdoTypeCode::WChar) {
            rowset.Set("LITERAL_PREFIX", QStringLiteral("'"));
            rowset.Set("LITERAL_SUFFIX", QStringLiteral("'"));
        } else if (type.Code == AdoTypeCode::Binary) {
            rowset.Set("LITERAL_PREFIX", QStringLiteral("X'"));
            rowset.Set("LITERAL_SUFFIX", QStringLiteral("'"));
        }
    }
}

} // namespace

void ReadSqliteSchema(TAdoSchemaSource& source, TAdoSchema schema, const TAdoSchemaRestrictions& restrictions,
                      TAdoSchemaRowset& rowset)
{
    switch (schema) {
    case TAdoSchema::Schemata:
    case TAdoSchema::Procedures:
    case TAdoSchema::ProcedureParameters:
        return; // SQLite has neither schemas nor procedures
    case TAdoSchema::Tables:
        ReadTables(source, restrictions, rowset);
        return;
    case TAdoSchema::Columns:
        ReadColumns(source, restrictions, rowset);
        return;
    case TAdoSchema::ForeignKeys:
        ReadForeignKeys(source, restrictions, rowset);
        return;
    case TAdoSchema::ProviderTypes:
        ReadProviderTypes(restrictions, rowset);
        return;
    }
}
