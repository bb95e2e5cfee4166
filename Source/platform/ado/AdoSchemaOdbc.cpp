// Schema rowsets of an ODBC connection, reshaped from the catalog functions. Results are read by
// position (drivers misspell the column names: psqlODBC's PROCEDUR_SCHEM), names are passed with
// the search-pattern characters escaped so that "my_table" does not also find "myxtable", and an
// empty restriction is passed as NULL.
#include "platform/ado/AdoSchemaRowset.h"

#include <QSet>
#include <sql.h>
#include <sqlext.h>

namespace {

// ODBC's SQL type to ADO's type code, as the OLE DB provider for ODBC reported it.
int AdoTypeOfSqlType(int sqlType)
{
    // Both the ODBC 3 date and time codes (SQL_TYPE_DATE ...) and the older ones (SQL_DATE ...)
    // are mapped. Fixed, varying and long kinds share one code; IsLongSqlType tells the long ones
    // apart. Any unlisted type gives Empty.
    switch (sqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
        return AdoTypeCode::Char;
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        return AdoTypeCode::WChar;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return AdoTypeCode::Numeric;
    case SQL_SMALLINT:
        return AdoTypeCode::SmallInt;
    case SQL_INTEGER:
        return AdoTypeCode::Integer;
    case SQL_REAL:
        return AdoTypeCode::Single;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return AdoTypeCode::Double;
    case SQL_BIT:
        return AdoTypeCode::Boolean;
    case SQL_TINYINT:
        return AdoTypeCode::UnsignedTinyInt;
    case SQL_BIGINT:
        return AdoTypeCode::BigInt;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return AdoTypeCode::Binary;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return AdoTypeCode::DBDate;
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return AdoTypeCode::DBTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return AdoTypeCode::DBTimeStamp;
    case SQL_GUID:
        return AdoTypeCode::Guid;
    default:
        return AdoTypeCode::Empty;
    }
}

bool IsLongSqlType(int sqlType)
{
    // Only the three LONG kinds count as long. They set the ISLONG column flag and IS_LONG in
    // provider types.
    return sqlType == SQL_LONGVARCHAR || sqlType == SQL_WLONGVARCHAR || sqlType == SQL_LONGVARBINARY;
}

// Text arguments of one catalog call: exact names escaped, empty ones NULL.
class TArguments {
public:
    // The driver's escape character for search patterns, and whether it uses schemas at all. A
    // zero Schema Usage turns off the "%" schema search below.
    explicit TArguments(TAdoSchemaSource& source)
        : m_escape(source.Driver().Property(QStringLiteral("Search Pattern Escape"))),
          m_hasSchemas(source.Driver().Property(QStringLiteral("Schema Usage")).toUInt() != 0)
    {
    }
    // An ordinary argument (taken literally by the driver).
    QString Plain(const QString& value) const { return value.isEmpty() ? QString() : value; }
    // A pattern argument given an exact name.
    QString Exact(const QString& value) const
    {
        // An empty name becomes a null QString, which is passed to the driver as NULL.
        if (value.isEmpty())
            return QString();
        // Without a known escape the name is passed as it is, so "_" or "%" may match extra
        // objects; the exact-name filters after each call drop them.
        if (m_escape.isEmpty())
            return value;
        QString escaped;
        // Each "_", "%" and the escape character itself gets the escape in front. With "\" as the
        // escape, "my_table" becomes "my\_table".
        for (const QChar c : value) {
            if (c == u'_' || c == u'%' || QString(c) == m_escape)
                escaped += m_escape;
            escaped += c;
        }
        return escaped;
    }
    // The schema pattern of a search for a named object. Given no schema but a name, psqlODBC
    // reads NULL as "the current schema only" and misses the object elsewhere; "%" searches
    // every schema, and the rows are filtered on the exact names afterwards.
    QString Schema(const QString& schema, const QString& name) const
    {
        // For example, ("", "orders") gives "%", ("", "") gives NULL, and ("sales", "orders")
        // gives the escaped "sales".
        if (schema.isEmpty() && !name.isEmpty() && m_hasSchemas)
            return QStringLiteral("%");
        return Exact(schema);
    }

private:
    QString m_escape;
    bool m_hasSchemas;
};

bool SameText(const QVariant& value, const QString& restriction)
{
    // An empty restriction matches anything. Otherwise the text form must be equal, case included,
    // so a null value, which reads as "", fails any non-empty restriction.
    return restriction.isEmpty() || value.toString() == restriction;
}

// Catalog, schema and name of a catalog row (its first three columns) against the first three
// restrictions: drivers may match patterns without letter case.
bool SameObject(const QVariantList& row, const TAdoSchemaRestrictions& r)
{
    // Positions count from 1, as ODBC's result columns do.
    return SameText(AdoSchemaAt(row, 1), r.Text(0)) && SameText(AdoSchemaAt(row, 2), r.Text(1))
           && SameText(AdoSchemaAt(row, 3), r.Text(2));
}

std::vector<QVariantList> CatalogRows(TAdoSchemaSource& source, TAdoCatalogFunction function, QList<QString> arguments)
{
    // Wraps the arguments into one catalog call on the source, in the order the function takes
    // them.
    TAdoCatalogCall call;
    call.Function = function;
    call.Arguments = std::move(arguments);
    return source.Catalog(call);
}

void ReadSchemata(TAdoSchemaSource& source, const TAdoSchemaRestrictions& r, TAdoSchemaRowset& rowset)
{
    // SQLTables' enumeration of schemas. Some drivers answer it with their table list, so each
    // distinct schema name is taken once and tables without a schema give none.
    const auto rows = CatalogRows(source, TAdoCatalogFunction::Tables,
                                  {QStringLiteral(""), QStringLiteral(SQL_ALL_SCHEMAS), QStringLiteral(""),
                                   QStringLiteral("")});
    // Each schema name is taken once. A driver that answers with 40 tables of one schema gives a
    // single row.
    QSet<QString> seen;
    for (const QVariantList& row : rows) {
        const QVariant schema = AdoSchemaAt(row, 2);
        // Rows without a schema, and schemas already seen, are skipped before the restriction
        // check.
        if (schema.isNull() || seen.contains(schema.toString()))
            continue;
        if (!SameText(AdoSchemaAt(row, 1), r.Text(0)) || !SameText(schema, r.Text(1)))
            continue;
        seen.insert(schema.toString());
        rowset.AddRow();
        rowset.Set("CATALOG_NAME", AdoSchemaAt(row, 1));
        rowset.Set("SCHEMA_NAME", schema);
    }
}

void ReadTables(TAdoSchemaSource& source, const TAdoSchemaRestrictions& r, TAdoSchemaRowset& rowset)
{
    // Catalog and table type are passed plainly, since the driver does not read them as patterns.
    // Schema and table name are escaped.
    const TArguments args(source);
    const auto rows = CatalogRows(source, TAdoCatalogFunction::Tables,
                                  {args.Plain(r.Text(0)), args.Schema(r.Text(1), r.Text(2)), args.Exact(r.Text(2)),
                                   args.Plain(r.Text(3))});
    for (const QVariantList& row : rows) {
        // Rows are filtered again because the schema may have gone out as "%", and the driver may
        // match patterns without letter case.
        if (!SameObject(row, r) || !SameText(AdoSchemaAt(row, 4), r.Text(3)))
            continue;
        rowset.AddRow();
        rowset.Set("TABLE_CATALOG", AdoSchemaAt(row, 1));
        rowset.Set("TABLE_SCHEMA", AdoSchemaAt(row, 2));
        rowset.Set("TABLE_NAME", AdoSchemaAt(row, 3));
        rowset.Set("TABLE_TYPE", AdoSchemaAt(row, 4));
        rowset.Set("DESCRIPTION", AdoSchemaAt(row, 5));
    }
}

QString ProcedureKey(const QVariant& schema, const QVariant& name)
{
    // The separator keeps pairs apart. With "." instead, schema "a" and name "b.c" would collide
    // with schema "a.b" and name "c".
    return schema.toString() + QChar(0x1F) + name.toString();
}

// psqlODBC reports functions and procedures alike as functions; PostgreSQL's own catalog tells
// the procedures (which are called, not selected from) apart. Empty for other servers.
QSet<QString> PostgresProcedures(TAdoSchemaSource& source)
{
    QSet<QString> procedures;
    // For other servers no query is run and the set stays empty.
    if (!source.Driver().Property(QStringLiteral("DBMS Name")).contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
        return procedures;
    // prokind 'p' selects only procedures. The query goes through Query, so Cancel can reach it.
    const auto rows = source.Query(QStringLiteral(
        "SELECT n.nspname, p.proname FROM pg_catalog.pg_proc p "
        "JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace WHERE p.prokind = 'p'"));
    for (const QVariantList& row : rows)
        procedures.insert(ProcedureKey(AdoSchemaAt(row, 1), AdoSchemaAt(row, 2)));
    return procedures;
}

void ReadProcedures(TAdoSchemaSource& source, const TAdoSchemaRestrictions& r, TAdoSchemaRowset& rowset)
{
    const TArguments args(source);
    const auto rows = CatalogRows(source, TAdoCatalogFunction::Procedures,
                                  {args.Plain(r.Text(0)), args.Schema(r.Text(1), r.Text(2)), args.Exact(r.Text(2))});
    // Optional restriction in OLE DB numbering, compared after mapping.
    const std::optional<int> type = r.Number(3);
    const QSet<QString> postgresProcedures = PostgresProcedures(source);
    for (const QVariantList& row : rows) {
        if (!SameObject(row, r))
            continue;
        // ODBC's unknown / procedure / function (0, 1, 2) are OLE DB's 1, 2, 3.
        const QVariant odbcType = AdoSchemaNumberAt(row, 8);
        // A null ODBC type is reported as 1 (unknown). ODBC 2 (function) becomes 3.
        QVariant oledbType = odbcType.isNull() ? QVariant(1) : QVariant(odbcType.toInt() + 1);
        // A PostgreSQL procedure becomes 2 whatever the driver reported.
        if (postgresProcedures.contains(ProcedureKey(AdoSchemaAt(row, 2), AdoSchemaAt(row, 3))))
            oledbType = 2;
        if (type && oledbType.toInt() != *type)
            continue;
        rowset.AddRow();
        rowset.Set("PROCEDURE_CATALOG", AdoSchemaAt(row, 1));
        rowset.Set("PROCEDURE_SCHEMA", AdoSchemaAt(row, 2));
        rowset.Set("PROCEDURE_NAME", AdoSchemaAt(row, 3));
        rowset.Set("PROCEDURE_TYPE", oledbType);
        rowset.Set("DESCRIPTION", AdoSchemaAt(row, 7));
    }
}

// The size and precision columns that columns and parameters share. Positions are those of
// SQLColumns; SQLProcedureColumns has the same columns one place further on.
void SetTypeColumns(TAdoSchemaRowset& rowset, const QVariantList& row, int offset, bool withDatetimePrecision)
{
    // offset is 0 for SQLColumns and 1 for SQLProcedureColumns. The SQL type is read at position 5
    // or 6, the size at 7 or 8.
    const int sqlType = AdoSchemaNumberAt(row, 5 + offset).toInt();
    const int code = AdoTypeOfSqlType(sqlType);
    const QVariant size = AdoSchemaNumberAt(row, 7 + offset);
    const QVariant digits = AdoSchemaNumberAt(row, 9 + offset);
    const int nullable = AdoSchemaNumberAt(row, 11 + offset).toInt();
    rowset.Set("DATA_TYPE", code);
    // NULLABLE is what every driver fills (psqlODBC leaves IS_NULLABLE empty); unknown counts as
    // nullable, as OLE DB's "might be NULL".
    rowset.Set("IS_NULLABLE", nullable != SQL_NO_NULLS);
    // For text and binary, the size is the maximum length. The octet length is read at position 16
    // (+offset) and falls back to that size when null.
    if (AdoTypeIsText(code) || AdoTypeIsBinary(code)) {
        rowset.Set("CHARACTER_MAXIMUM_LENGTH", size);
        const QVariant octets = AdoSchemaNumberAt(row, 16 + offset);
        rowset.Set("CHARACTER_OCTET_LENGTH", octets.isNull() ? size : octets);
    } else if (AdoTypeIsNumber(code)) {
        rowset.Set("NUMERIC_PRECISION", size);
        if (AdoTypeIsExactNumeric(code))
            rowset.Set("NUMERIC_SCALE", digits);
    } else if (withDatetimePrecision && AdoTypeIsDateTime(code)) {
        rowset.Set("DATETIME_PRECISION", digits);
    }
}

void ReadColumns(TAdoSchemaSource& source, const TAdoSchemaRestrictions& r, TAdoSchemaRowset& rowset)
{
    const TArguments args(source);
    const auto rows = CatalogRows(source, TAdoCatalogFunction::Columns,
                                  {args.Plain(r.Text(0)), args.Schema(r.Text(1), r.Text(2)), args.Exact(r.Text(2)),
                                   args.Exact(r.Text(3))});
    // Fallback ordinal for drivers that leave ORDINAL_POSITION null. It counts the kept rows of
    // each schema.table, so table rows t1, t1, t2 give 1, 2, 1. It relies on each table's rows
    // coming together.
    QString lastTable;
    int ordinal = 0;
    for (const QVariantList& row : rows) {
        if (!SameObject(row, r) || !SameText(AdoSchemaAt(row, 4), r.Text(3)))
            continue;
        const QString table = AdoSchemaAt(row, 2).toString() + u'.' + AdoSchemaAt(row, 3).toString();
        ordinal = table == lastTable ? ordinal + 1 : 1;
        lastTable = table;
        const int sqlType = AdoSchemaNumberAt(row, 5).toInt();
        const int code = AdoTypeOfSqlType(sqlType);
        // Position 17 is the driver's own ordinal position, used when present.
        const QVariant position = AdoSchemaNumberAt(row, 17);
        const QVariant defaultValue = AdoSchemaAt(row, 13);
        const bool nullable = AdoSchemaNumberAt(row, 11).toInt() != SQL_NO_NULLS;
        rowset.AddRow();
        rowset.Set("TABLE_CATALOG", AdoSchemaAt(row, 1));
        rowset.Set("TABLE_SCHEMA", AdoSchemaAt(row, 2));
        rowset.Set("TABLE_NAME", AdoSchemaAt(row, 3));
        rowset.Set("COLUMN_NAME", AdoSchemaAt(row, 4));
        rowset.Set("ORDINAL_POSITION", position.isNull() ? QVariant(ordinal) : position);
        rowset.Set("COLUMN_HASDEFAULT", !defaultValue.isNull());
        rowset.Set("COLUMN_DEFAULT", defaultValue);
        // DBCOLUMNFLAGS: ISFIXEDLENGTH 0x10, ISNULLABLE 0x20, MAYBENULL 0x40, ISLONG 0x80,
        // WRITEUNKNOWN 0x08.
        qint64 flags = 0x08;
        if (AdoTypeIsFixedLength(code))
            flags |= 0x10;
        // A nullable column that is neither fixed-length nor long gets 0x08 | 0x20 | 0x40 = 0x68;
        // a long one also gets 0x80, giving 0xE8.
        if (nullable)
            flags |= 0x20 | 0x40;
        if (IsLongSqlType(sqlType))
            flags |= 0x80;
        rowset.Set("COLUMN_FLAGS", flags);
        SetTypeColumns(rowset, row, 0, true);
        rowset.Set("DESCRIPTION", AdoSchemaAt(row, 12));
    }
}

int OledbParameterType(int odbcColumnType)
{
    // Only the ODBC direction codes listed here have a mapping; any other code, input included,
    // becomes Input.
    switch (odbcColumnType) {
    case SQL_PARAM_INPUT_OUTPUT:
        return AdoParamType::InputOutput;
    case SQL_PARAM_OUTPUT:
        return AdoParamType::Output;
    case SQL_RETURN_VALUE:
        return AdoParamType::ReturnValue;
    default: // input, or a driver that does not know
        return AdoParamType::Input;
    }
}

void ReadProcedureParameters(TAdoSchemaSource& source, const TAdoSchemaRestrictions& r, TAdoSchemaRowset& rowset)
{
    // Unlike the other readers, the schema goes through Exact rather than Schema, so an empty
    // schema is passed as NULL.
    const TArguments args(source);
    // The parameter name is compared here: psqlODBC answers only when the column argument is NULL.
    const auto rows = CatalogRows(source, TAdoCatalogFunction::ProcedureColumns,
                                  {args.Plain(r.Text(0)), args.Exact(r.Text(1)), args.Exact(r.Text(2)), QString()});
    QString lastProcedure;
    int ordinal = 0;
    for (const QVariantList& row : rows) {
        const int columnType = AdoSchemaNumberAt(row, 5).toInt();
        // Result columns are skipped before any counting, so they never shift the parameter
        // ordinals.
        if (columnType == SQL_RESULT_COL)
            continue; // a column of the procedure's result, not a parameter
        if (!SameObject(row, r) || !SameText(AdoSchemaAt(row, 4), r.Text(3)))
            continue;
        const int type = OledbParameterType(columnType);
        const QString procedure = AdoSchemaAt(row, 2).toString() + u'.' + AdoSchemaAt(row, 3).toString();
        // A procedure's first kept row starts at 0 when it is the return value, and at 1
        // otherwise. Return, @a and @b give 0, 1, 2; @a and @b alone give 1, 2.
        ordinal = procedure == lastProcedure ? ordinal + 1 : (type == AdoParamType::ReturnValue ? 0 : 1);
        lastProcedure = procedure;
        // Position 18 is the driver's ordinal and wins over the counted one when not null.
        const QVariant position = AdoSchemaNumberAt(row, 18);
        const QVariant defaultValue = AdoSchemaAt(row, 14);
        rowset.AddRow();
        rowset.Set("PROCEDURE_CATALOG", AdoSchemaAt(row, 1));
        rowset.Set("PROCEDURE_SCHEMA", AdoSchemaAt(row, 2));
        rowset.Set("PROCEDURE_NAME", AdoSchemaAt(row, 3));
        rowset.Set("PARAMETER_NAME", AdoSchemaAt(row, 4));
        rowset.Set("ORDINAL_POSITION", position.isNull() ? QVariant(ordinal) : position);
        rowset.Set("PARAMETER_TYPE", type);
        rowset.Set("PARAMETER_HASDEFAULT", !defaultValue.isNull());
        rowset.Set("PARAMETER_DEFAULT", defaultValue);
        SetTypeColumns(rowset, row, 1, false);
        rowset.Set("DESCRIPTION", AdoSchemaAt(row, 13));
        // The driver's type name at position 7 fills both type name columns.
        rowset.Set("TYPE_NAME", AdoSchemaAt(row, 7));
        rowset.Set("LOCAL_TYPE_NAME", AdoSchemaAt(row, 7));
    }
}

QVariant RuleText(const QVariant& rule)
{
    if (rule.isNull())
        return QVariant();
    // Restrict, no action and any unknown code all read "NO ACTION"; a null rule stays null.
    switch (rule.toInt()) {
    case SQL_CASCADE:
        return QStringLiteral("CASCADE");
    case SQL_SET_NULL:
        return QStringLiteral("SET NULL");
    case SQL_SET_DEFAULT:
        return QStringLiteral("SET DEFAULT");
    default: // SQL_RESTRICT, SQL_NO_ACTION
        return QStringLiteral("NO ACTION");
    }
}

QVariant Deferrability(const QVariant& value)
{
    if (value.isNull())
        return QVariant();
    // Initially deferred gives 1 and initially immediate gives 2. Anything else, not deferrable
    // included, gives 3; null stays null.
    switch (value.toInt()) {
    case SQL_INITIALLY_DEFERRED:
        return 1;
    case SQL_INITIALLY_IMMEDIATE:
        return 2;
    default:
        return 3; // not deferrable
    }
}

// The referenced column of a key that names none: the referenced table's primary-key column
// at the same position.
QVariant ImpliedKeyColumn(TAdoSchemaSource& source, const QVariantList& row)
{
    // One primary-key call per row that lacks a referenced column. The names are passed unescaped,
    // since SQLPrimaryKeys takes no patterns.
    const auto keys = CatalogRows(source, TAdoCatalogFunction::PrimaryKeys,
                                  {AdoSchemaAt(row, 1).toString(), AdoSchemaAt(row, 2).toString(),
                                   AdoSchemaAt(row, 3).toString()});
    // Matches the primary key's sequence (position 5) with the foreign key row's sequence
    // (position 9). Returns null when none matches.
    for (const QVariantList& key : keys)
        if (AdoSchemaNumberAt(key, 5) == AdoSchemaNumberAt(row, 9))
            return AdoSchemaAt(key, 4);
    return QVariant();
}

void AddForeignKeyRows(TAdoSchemaSource& source, const std::vector<QVariantList>& rows,
                       const TAdoSchemaRestrictions& r, TAdoSchemaRowset& rowset)
{
    // Drivers without constraint names (SQLite's) still give each constraint one: a constraint's
    // rows come together, its KEY_SEQ starting at 1.
    int unnamed = 0;
    QString unnamedKey;
    for (const QVariantList& row : rows) {
        // All six restrictions are checked exactly, as the driver may match names without letter
        // case.
        if (!SameText(AdoSchemaAt(row, 1), r.Text(0)) || !SameText(AdoSchemaAt(row, 2), r.Text(1))
            || !SameText(AdoSchemaAt(row, 3), r.Text(2)) || !SameText(AdoSchemaAt(row, 5), r.Text(3))
            || !SameText(AdoSchemaAt(row, 6), r.Text(4)) || !SameText(AdoSchemaAt(row, 7), r.Text(5)))
            continue;
        const QVariant sequence = AdoSchemaNumberAt(row, 9);
        QVariant name = AdoSchemaAt(row, 12);
        if (name.isNull()) {
            // A new name starts at each sequence 1 or null. Two unnamed keys on table orders, with
            // sequences 1, 2 and 1, give FK_orders_1, FK_orders_1 and FK_orders_2. The count
            // restarts with each call of this function.
            if (sequence.toInt() <= 1 || unnamedKey.isEmpty())
                unnamedKey = QStringLiteral("FK_%1_%2").arg(AdoSchemaAt(row, 7).toString()).arg(++unnamed);
            name = unnamedKey;
        }
        rowset.AddRow();
        rowset.Set("PK_TABLE_CATALOG", AdoSchemaAt(row, 1));
        rowset.Set("PK_TABLE_SCHEMA", AdoSchemaAt(row, 2));
        rowset.Set("PK_TABLE_NAME", AdoSchemaAt(row, 3));
        const QVariant keyColumn = AdoSchemaAt(row, 4);
        rowset.Set("PK_COLUMN_NAME", keyColumn.isNull() ? ImpliedKeyColumn(source, row) : keyColumn);
        rowset.Set("FK_TABLE_CATALOG", AdoSchemaAt(row, 5));
        rowset.Set("FK_TABLE_SCHEMA", AdoSchemaAt(row, 6));
        rowset.Set("FK_TABLE_NAME", AdoSchemaAt(row, 7));
        rowset.Set("FK_COLUMN_NAME", AdoSchemaAt(row, 8));
        rowset.Set("ORDINAL", sequence);
        rowset.Set("UPDATE_RULE", RuleText(AdoSchemaNumberAt(row, 10)));
        rowset.Set("DELETE_RULE", RuleText(AdoSchemaNumberAt(row, 11)));
        rowset.Set("FK_NAME", name);
        rowset.Set("PK_NAME", AdoSchemaAt(row, 13));
        rowset.Set("DEFERRABILITY", Deferrability(AdoSchemaNumberAt(row, 14)));
    }
}

void ReadForeignKeys(TAdoSchemaSource& source, const TAdoSchemaRestrictions& r, TAdoSchemaRowset& rowset)
{
    const TArguments args(source);
    auto foreignKeys = [&](const QString& fkCatalog, const QString& fkSchema, const QString& fkTable) {
        return CatalogRows(source, TAdoCatalogFunction::ForeignKeys,
                           {args.Plain(r.Text(0)), args.Plain(r.Text(1)), args.Plain(r.Text(2)),
                            args.Plain(fkCatalog), args.Plain(fkSchema), args.Plain(fkTable)});
    };
    // A named primary or foreign table allows a single call. All six arguments are plain, since
    // SQLForeignKeys takes no patterns.
    if (r.Has(2) || r.Has(5)) {
        AddForeignKeyRows(source, foreignKeys(r.Text(3), r.Text(4), r.Text(5)), r, rowset);
        return;
    }
    // ODBC needs one of the two tables: without either, ask table by table.
    const auto tables = CatalogRows(source, TAdoCatalogFunction::Tables,
                                    {args.Plain(r.Text(3)), args.Exact(r.Text(4)), QString(), QStringLiteral("TABLE")});
    // One foreign-key call per base table in the restricted catalog and schema, each with that
    // table as the foreign side and the primary restrictions kept.
    for (const QVariantList& table : tables)
        AddForeignKeyRows(source,
                          foreignKeys(AdoSchemaAt(table, 1).toString(), AdoSchemaAt(table, 2).toString(),
                                      AdoSchemaAt(table, 3).toString()),
                          r, rowset);
}

void ReadProviderTypes(TAdoSchemaSource& source, const TAdoSchemaRestrictions& r, TAdoSchemaRowset& rowset)
{
    // The data type restriction is an ADO code, compared after mapping. Since CHAR and VARCHAR
    // share a code, restricting to Char keeps both.
    const std::optional<int> dataType = r.Number(0);
    const std::optional<bool> bestMatch = r.Boolean(1);
    TAdoCatalogCall call;
    call.Function = TAdoCatalogFunction::TypeInfo;
    call.DataType = SQL_ALL_TYPES;
    QSet<int> matchedSqlTypes;
    for (const QVariantList& row : source.Catalog(call)) {
        const int sqlType = AdoSchemaNumberAt(row, 2).toInt();
        const int code = AdoTypeOfSqlType(sqlType);
        // The driver lists the types of one SQL type best match first.
        const bool best = !matchedSqlTypes.contains(sqlType);
        matchedSqlTypes.insert(sqlType);
        if ((dataType && code != *dataType) || (bestMatch && best != *bestMatch))
            continue;
        const QVariant size = AdoSchemaNumberAt(row, 3);
        const QVariant searchable = AdoSchemaNumberAt(row, 9);
        // Null flags stay null, and any non-zero value reads as true.
        auto flag = [&](int position) {
            const QVariant value = AdoSchemaNumberAt(row, position);
            return value.isNull() ? QVariant() : QVariant(value.toInt() != 0);
        };
        rowset.AddRow();
        rowset.Set("TYPE_NAME", AdoSchemaAt(row, 1));
        rowset.Set("DATA_TYPE", code);
        rowset.Set("COLUMN_SIZE", size);
        rowset.Set("LITERAL_PREFIX", AdoSchemaAt(row, 4));
        rowset.Set("LITERAL_SUFFIX", AdoSchemaAt(row, 5));
        rowset.Set("CREATE_PARAMS", AdoSchemaAt(row, 6));
        rowset.Set("IS_NULLABLE", AdoSchemaNumberAt(row, 7).toInt() != SQL_NO_NULLS);
        rowset.Set("CASE_SENSITIVE", flag(8));
        // ODBC's none / char / basic / searchable (0..3) are OLE DB's 1..4.
        rowset.Set("SEARCHABLE", searchable.isNull() ? QVariant() : QVariant(searchable.toInt() + 1));
        rowset.Set("UNSIGNED_ATTRIBUTE", flag(10));
        rowset.Set("FIXED_PREC_SCALE", flag(11));
        rowset.Set("AUTO_UNIQUE_VALUE", flag(12));
        rowset.Set("LOCAL_TYPE_NAME", AdoSchemaAt(row, 13));
        rowset.Set("MINIMUM_SCALE", AdoSchemaNumberAt(row, 14));
        rowset.Set("MAXIMUM_SCALE", AdoSchemaNumberAt(row, 15));
        rowset.Set("IS_LONG", IsLongSqlType(sqlType));
        rowset.Set("BEST_MATCH", best);
        // The fixed-size ODBC kinds count even when their ADO code alone would not.
        rowset.Set("IS_FIXEDLENGTH", sqlType == SQL_CHAR || sqlType == SQL_WCHAR || sqlType == SQL_BINARY
                                         || AdoTypeIsFixedLength(code));
    }
}

} // namespace

void ReadOdbcSchema(TAdoSchemaSource& source, TAdoSchema schema, const TAdoSchemaRestrictions& restrictions,
                    TAdoSchemaRowset& rowset)
{
    // Each TAdoSchema value has its own reader; all of them fill the rowset that Execute passed
    // in.
    switch (schema) {
    case TAdoSchema::Schemata:
        ReadSchemata(source, restrictions, rowset);
        return;
    case TAdoSchema::Tables:
        ReadTables(source, restrictions, rowset);
        return;
    case TAdoSchema::Procedures:
        ReadProcedures(source, restrictions, rowset);
        return;
    case TAdoSchema::Columns:
        ReadColumns(source, restrictions, rowset);
        return;
    case TAdoSchema::ProcedureParameters:
        ReadProcedureParameters(source, restrictions, rowset);
        return;
    case TAdoSchema::ForeignKeys:
        ReadForeignKeys(source, restrictions, rowset);
        return;
    case TAdoSchema::ProviderTypes:
        ReadProviderTypes(source, restrictions, rowset);
        return;
    }
}
