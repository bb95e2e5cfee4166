#pragma once
#include <QStringList>
#include <QVariantList>

// Schema rowsets, as ADO's Connection.OpenSchema gave them: the OLE DB rowsets of the
// connection's catalog opened into an ordinary dataset, whose fields carry the OLE DB column
// names (SCHEMA_NAME, TABLE_NAME, COLUMN_NAME, DATA_TYPE ...). ODBC connections answer from the
// driver's catalog functions, native SQLite connections from SQLite's own catalog.
//
// What the rowsets hold, whatever the engine:
// - DATA_TYPE is ADO's type code (129 Char, 130 WChar, 3 Integer, 131 Numeric, 135 DBTimeStamp
//   ...); IS_NULLABLE is a Boolean.
// - PARAMETER_TYPE is OLE DB's direction: 1 input, 2 input-output, 3 output, 4 return value.
//   Result columns of a procedure are not parameters and are left out.
// - Foreign keys carry one FK_NAME per constraint (named by the layer where the engine has
//   none), ORDINAL counting the constraint's columns from 1.
// - Schemata lists each schema name that the catalog holds once; a catalog without schemas
//   (SQLite) gives no rows.

class TAdoConnection;
class TAdoDataSet;

// The rowsets (ADO's siSchemata, siTables ...).
enum class TAdoSchema { Schemata, Tables, Procedures, Columns, ProcedureParameters, ForeignKeys, ProviderTypes };

// Opens a rowset into the dataset on the connection, on the first row. Restrictions come in the
// order the OLE DB rowset defines them; a null or empty value, or one left out, restricts
// nothing, and names are compared exactly (no pattern characters):
//   Schemata            catalog, schema, owner
//   Tables              catalog, schema, table, table type ("TABLE", "VIEW", "SYNONYM" ...)
//   Procedures          catalog, schema, procedure, procedure type
//   Columns             catalog, schema, table, column
//   ProcedureParameters catalog, schema, procedure, parameter
//   ForeignKeys         PK catalog, PK schema, PK table, FK catalog, FK schema, FK table
//   ProviderTypes       data type (ADO code), best match (Boolean)
// The rows are stably ordered by sortFields when given (column names). The dataset opens with
// its own options (cursor, execution, fetch sizes), so its completion and fetch events come as
// for any statement. Raises EAdoError when the connection is closed, a restriction is not of
// its kind, or the engine refuses the request.
void AdoOpenSchema(TAdoConnection& connection, TAdoSchema schema, const QVariantList& restrictions,
                   TAdoDataSet& dataSet, const QStringList& sortFields = {});
