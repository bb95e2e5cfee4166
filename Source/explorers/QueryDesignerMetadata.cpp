// The designer's metadata handlers: tables, views, foreign-key relations and field names read
// from the target connection for the designer's metadata container.
#include "explorers/QueryDesignerFormM.h"

#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoField.h"
#include "platform/ado/AdoSchema.h"

#include <climits>

namespace {

// A field the rowset lacks reads as an empty string rather than failing.
QString Text(const TAdoDataSet& dataSet, const char* field)
{
    const TAdoField* f = dataSet.FieldByName(QLatin1String(field));
    return f ? f->AsString() : QString();
}

TQdObjectName ObjectOf(const QString& schema, const QString& name)
{
    return {schema, name};
}

} // namespace

// Relies on rows of one key arriving together in rising ordinal order. Example: ordinals 1, 2, 1
// give two relations, the first with two column pairs; ordinals 1, 1 give two relations of one
// column each.
void AppendRelations(const std::vector<TQdForeignKeyRow>& rows, std::vector<TQdRelation>& relations)
{
    // INT_MAX is at least any ordinal, so the first row always starts a relation and back() below
    // always has one.
    int previous = INT_MAX;
    for (const TQdForeignKeyRow& row : rows) {
        if (previous >= row.Ordinal) {
            TQdRelation relation;
            relation.Referenced = ObjectOf(row.PkSchema, row.PkTable);
            relation.Referencing = ObjectOf(row.FkSchema, row.FkTable);
            relations.push_back(relation);
        }
        relations.back().ReferencedColumns << row.PkColumn;
        relations.back().ReferencingColumns << row.FkColumn;
        previous = row.Ordinal;
    }
}

// The list is always cleared first; no connection leaves it empty, and a closed connection is
// opened before the schema query.
void TQueryDesignerForm::ReadObjects(const char* tableType, std::vector<TQdMetadataObject>& objects)
{
    objects.clear();
    if (!Connection)
        return;
    if (!Connection->Connected())
        Connection->Open();
    TAdoDataSet dataSet;
    // The type goes in the fourth restriction; the first three stay empty.
    AdoOpenSchema(*Connection, TAdoSchema::Tables, {QVariant(), QVariant(), QVariant(), QLatin1String(tableType)},
                  dataSet);
    if (dataSet.IsEmpty())
        return;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        // Exactly this type: "SYSTEM TABLE" and the like stay out.
        if (Text(dataSet, "TABLE_TYPE") != QLatin1String(tableType))
            continue;
        TQdMetadataObject object;
        object.Name = ObjectOf(Text(dataSet, "TABLE_SCHEMA"), Text(dataSet, "TABLE_NAME"));
        objects.push_back(object);
    }
}

void TQueryDesignerForm::EventMetadataProviderGetTables(std::vector<TQdMetadataObject>& objects)
{
    ReadObjects("TABLE", objects);
}

void TQueryDesignerForm::EventMetadataProviderGetViews(std::vector<TQdMetadataObject>& objects)
{
    ReadObjects("VIEW", objects);
}

void TQueryDesignerForm::EventMetadataProviderGetProcedures(std::vector<TQdMetadataObject>& objects)
{
    objects.clear();
    if (!Connection)
        return;
    TAdoDataSet dataSet;
    // All four restrictions are empty and rows are taken without a type check.
    AdoOpenSchema(*Connection, TAdoSchema::Procedures, {QVariant(), QVariant(), QVariant(), QVariant()}, dataSet);
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        TQdMetadataObject object;
        object.Name = ObjectOf(Text(dataSet, "PROCEDURE_SCHEMA"), Text(dataSet, "PROCEDURE_NAME"));
        objects.push_back(object);
    }
}

// The object as the referenced table, then as the referencing one. An engine or driver without
// the foreign-keys rowset gives no relations: every failure is swallowed, and what was found
// before it stays.
void TQueryDesignerForm::EventMetadataProviderGetTableRelations(const QStringList& objectName,
                                                                std::vector<TQdRelation>& relations)
{
    try {
        if (!Connection || objectName.isEmpty())
            return;
        // The first name part is the object's name and the second, when given, its schema; without
        // one the schema restriction stays empty.
        const QVariant name = objectName[0];
        const QVariant schema = objectName.size() > 1 ? QVariant(objectName[1]) : QVariant();
        const auto walk = [&](const QVariantList& restrictions, const QStringList& order) {
            TAdoDataSet dataSet;
            AdoOpenSchema(*Connection, TAdoSchema::ForeignKeys, restrictions, dataSet, order);
            std::vector<TQdForeignKeyRow> rows;
            for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
                TQdForeignKeyRow row;
                row.PkSchema = Text(dataSet, "PK_TABLE_SCHEMA");
                row.PkTable = Text(dataSet, "PK_TABLE_NAME");
                row.PkColumn = Text(dataSet, "PK_COLUMN_NAME");
                row.FkSchema = Text(dataSet, "FK_TABLE_SCHEMA");
                row.FkTable = Text(dataSet, "FK_TABLE_NAME");
                row.FkColumn = Text(dataSet, "FK_COLUMN_NAME");
                // A missing or non-numeric ordinal reads as 0, and since 0 does not rise over 0,
                // each such row becomes a relation of its own.
                row.Ordinal = Text(dataSet, "ORDINAL").toInt();
                rows.push_back(row);
            }
            AppendRelations(rows, relations);
        };
        // Restricted by the referenced table's schema and name; sorting by key name then ordinal
        // keeps each key's columns adjacent and rising, as AppendRelations needs.
        walk({QVariant(), schema, name, QVariant(), QVariant(), QVariant()},
             {"FK_TABLE_SCHEMA", "FK_TABLE_NAME", "FK_NAME", "ORDINAL"});
        // Restricted by the referencing table's schema and name in the last two places; both walks
        // append to the caller's list, which is never cleared here.
        walk({QVariant(), QVariant(), QVariant(), QVariant(), schema, name},
             {"FK_TABLE_SCHEMA", "PK_TABLE_NAME", "FK_NAME", "ORDINAL"});
    } catch (...) {
    }
}

// Prepared and described, never run: the text may be anything the user typed.
void TQueryDesignerForm::EventMetadataProviderGetSQLFieldNames(const QString& sql, QStringList& fields)
{
    // No connection gives an empty list.
    fields.clear();
    if (!Connection)
        return;
    TAdoDataSet dataSet;
    dataSet.SetConnection(Connection);
    dataSet.SetCursorType(TAdoCursorType::Static);
    // One record at most and a static cursor; the names are read from the field definitions alone,
    // in their order.
    dataSet.SetMaxRecords(1);
    dataSet.SetCommandText(sql);
    dataSet.UpdateFieldDefs();
    for (const TAdoFieldDef& def : dataSet.FieldDefs())
        fields << def.Name;
}
