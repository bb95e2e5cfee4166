// The database explorer's favourites: tables, views and procedures kept in the project, each
// known by its schema, type and name, so that tables of one name in two schemas are two
// favourites.
#include "explorers/DatabaseExplorerFormM.h"

#include "core/MainDataM.h"
#include "platform/ado/AdoCommand.h"
#include "platform/ado/AdoField.h"

namespace {

// The stored type of a favourite's kind, or empty for kinds that are never stored.
QString FavoriteType(TDBNodeType kind)
{
    switch (kind) {
    case ntTable:
        return QStringLiteral("01_TABLE");
    case ntView:
        return QStringLiteral("02_VIEW");
    case ntProcedure:
        return QStringLiteral("03_PROC");
    default:
        return QString();
    }
}

// The favourite's rows: the three columns compare without letter case; a schema stored as NULL
// is the empty schema.
const QString kFavoriteRow =
    QStringLiteral("IFNULL(SchemaName, '') = ? AND ObjectType = ? AND ObjectName = ?");

void RunOnProject(const QString& sql, const QVariantList& parameters)
{
    TAdoCommand command;
    command.SetConnection(MainData->PrjConn());
    command.SetCommandText(sql);
    command.SetParameters(parameters);
    command.Execute();
}

bool SameName(const TAdoField* field, const QString& value)
{
    return field->AsString().compare(value, Qt::CaseInsensitive) == 0;
}

// Whether the favourites query holds the object.
bool IsFavorite(const QString& schema, const QString& objectType, const QString& name)
{
    TAdoDataSet& query = *MainData->DBExpQuery();
    if (!query.Active())
        return false;
    const TAdoField* schemaField = query.FieldByName(QStringLiteral("SchemaName"));
    const TAdoField* typeField = query.FieldByName(QStringLiteral("ObjectType"));
    const TAdoField* nameField = query.FieldByName(QStringLiteral("ObjectName"));
    for (query.First(); !query.Eof(); query.Next())
        if (SameName(schemaField, schema) && SameName(typeField, objectType) && SameName(nameField, name))
            return true;
    return false;
}

// The favourites query again, with the row just written or removed.
void RequeryFavorites()
{
    TAdoDataSet& query = *MainData->DBExpQuery();
    query.Close();
    query.Open();
}

} // namespace

void TDatabaseExplorerForm::AddFavoriteRow(const QString& schema, const QString& objectType, const QString& name)
{
    if (IsFavorite(schema, objectType, name))
        return;
    RunOnProject(QStringLiteral("INSERT INTO DBEXP_FVRT (SchemaName, ObjectType, ObjectName) VALUES (?, ?, ?)"),
                 {schema, objectType, name});
    RequeryFavorites();
}

void TDatabaseExplorerForm::DeleteFavoriteRow(const QString& schema, const QString& objectType, const QString& name)
{
    RunOnProject(QStringLiteral("DELETE FROM DBEXP_FVRT WHERE ") + kFavoriteRow, {schema, objectType, name});
    RequeryFavorites();
}

void TDatabaseExplorerForm::AddFavorite()
{
    if (const TDBTreeNode* node = FocusedNode()) {
        const QString type = FavoriteType(node->Data.NodeType);
        if (!type.isEmpty())
            AddFavoriteRow(node->Data.SchemaName, type, node->Data.ObjectName);
    }
    LoadFavorites(FavoritesNode);
}

void TDatabaseExplorerForm::DeleteFavorite()
{
    if (const TDBTreeNode* node = FocusedNode()) {
        const QString type = FavoriteType(node->Data.NodeType);
        if (!type.isEmpty())
            DeleteFavoriteRow(node->Data.SchemaName, type, node->Data.ObjectName);
    }
    LoadFavorites(FavoritesNode);
}
