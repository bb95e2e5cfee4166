#pragma once
#include "platform/ado/AdoDriver.h"
#include "platform/ado/AdoField.h"
#include "platform/ado/AdoSchema.h"

#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

// The inside of the schema rowsets: the OLE DB column layout of each rowset with its rows, the
// request's restrictions, and the engine readers that fill a rowset (AdoSchemaOdbc.cpp from
// ODBC's catalog functions, AdoSchemaSqlite.cpp from SQLite's catalog).

// ADO's type codes (DataTypeEnum) that the rowsets report.
namespace AdoTypeCode {
enum : int {
    Empty = 0, SmallInt = 2, Integer = 3, Single = 4, Double = 5, Boolean = 11, TinyInt = 16,
    UnsignedTinyInt = 17, BigInt = 20, Guid = 72, Binary = 128, Char = 129, WChar = 130, Numeric = 131,
    DBDate = 133, DBTime = 134, DBTimeStamp = 135,
};
}

// OLE DB parameter directions (DBPARAMTYPE).
namespace AdoParamType {
enum : int { Input = 1, InputOutput = 2, Output = 3, ReturnValue = 4 };
}

// Type facts a rowset derives from an ADO type code.
bool AdoTypeIsText(int code);
bool AdoTypeIsBinary(int code);
bool AdoTypeIsExactNumeric(int code);   // Numeric
bool AdoTypeIsNumber(int code);         // integers, reals, Numeric
bool AdoTypeIsDateTime(int code);
bool AdoTypeIsFixedLength(int code);    // every type but text and binary

// The restrictions of one request, by position.
class TAdoSchemaRestrictions {
public:
    explicit TAdoSchemaRestrictions(const QVariantList& values) : m_values(values) {}
    // Empty when there is none (left out, null or empty text).
    QString Text(int index) const;
    bool Has(int index) const { return !Text(index).isEmpty(); }
    // A number or a Boolean; std::nullopt when there is none, EAdoError when the value is not one.
    std::optional<int> Number(int index) const;
    std::optional<bool> Boolean(int index) const;

private:
    QVariant Value(int index) const;
    QVariantList m_values;
};

// One rowset: its columns, as the OLE DB rowset defines them, and its rows.
class TAdoSchemaRowset {
public:
    explicit TAdoSchemaRowset(TAdoSchema schema);

    const std::vector<TAdoFieldDef>& Defs() const { return m_defs; }
    size_t RowCount() const { return m_rowCount; }
    // A value of a row (in sorted order once sorted); NULL where none was set.
    const QVariant& Value(size_t row, int column) const;

    // Appends a row of NULLs; Set fills the last row's column (by OLE DB name).
    void AddRow();
    void Set(const char* column, QVariant value);
    // Stable order by the named columns (ascending; NULL first, numbers by value, text without
    // letter case). Unknown names raise EAdoError.
    void SortBy(const QStringList& fields);

private:
    int ColumnIndex(const QString& name) const; // -1 when the rowset has no such column

    const QVariant& ValueAdded(size_t row, int column) const; // by the order rows were added

    std::vector<TAdoFieldDef> m_defs;
    // Each column's values, only as long as the last row it was set in: a reader sets a few of
    // its rowset's columns, and a catalog of thousands of tables would otherwise hold thousands
    // of rows of NULLs (and fault in their memory anew at every read).
    std::vector<std::vector<QVariant>> m_columns;
    size_t m_rowCount = 0;
    std::vector<size_t> m_order; // the rows in sorted order; empty while as added
    // The readers name columns by literals, so the same address always finds the same column:
    // a catalog of thousands of rows would otherwise compare names case-blind for every value.
    std::vector<std::pair<const char*, int>> m_setIndexes;
};

// What a reader asks of the engine: rows of a statement or of a catalog function, each value by
// position. Both run on the connection's driver while the dataset's open holds it.
class TAdoSchemaSource {
public:
    virtual ~TAdoSchemaSource() = default;
    virtual TAdoDriverConnection& Driver() = 0;
    virtual std::vector<QVariantList> Query(const QString& sql, const QVariantList& parameters = {}) = 0;
    virtual std::vector<QVariantList> Catalog(const TAdoCatalogCall& call) = 0;
};

// The engine readers.
void ReadOdbcSchema(TAdoSchemaSource& source, TAdoSchema schema, const TAdoSchemaRestrictions& restrictions,
                    TAdoSchemaRowset& rowset);
void ReadSqliteSchema(TAdoSchemaSource& source, TAdoSchema schema, const TAdoSchemaRestrictions& restrictions,
                      TAdoSchemaRowset& rowset);

// Small helpers of the readers: a value at a position (NULL past the end), as text or number.
QVariant AdoSchemaAt(const QVariantList& row, int position);
QVariant AdoSchemaNumberAt(const QVariantList& row, int position); // qint64 or NULL
[[noreturn]] void ThrowAdoSchemaError(const QString& message);
