/*
 * Holds schema rowsets in memory and parses the restrictions of a schema request. LayoutOf gives
 * each schema its fixed column names and types, and the constructor turns that layout into field
 * definitions with one value vector per column. A reader calls AddRow and then Set for each column
 * of the new last row. Value reads a row through the sort permutation that SortBy builds, or in
 * added order while there is none. Restriction values are read by zero-based index, and input that
 * is not a number or Boolean raises EAdoError through ThrowAdoSchemaError.
 */
#include "platform/ado/AdoSchemaRowset.h"

#include "platform/ado/AdoError.h"

#include <algorithm>
#include <numeric>

namespace {

using T = TAdoFieldType;

struct TColumnLayout {
    const char* Name;
    TAdoFieldType Type;
};

// The OLE DB rowsets' columns, in their order. Text is WSTR, codes and counts are numbers,
// flags Booleans; UI4 counts are kept 64-bit (an unbounded length is 4294967295).
const std::vector<TColumnLayout>& LayoutOf(TAdoSchema schema)
{
    // Function-local statics are built once, on the first call, and live until the program ends,
    // so returning references to them is sound.
    static const std::vector<TColumnLayout> schemata = {
        {"CATALOG_NAME", T::WideString}, {"SCHEMA_NAME", T::WideString}, {"SCHEMA_OWNER", T::WideString},
        {"DEFAULT_CHARACTER_SET_CATALOG", T::WideString}, {"DEFAULT_CHARACTER_SET_SCHEMA", T::WideString},
        {"DEFAULT_CHARACTER_SET_NAME", T::WideString},
    };
    static const std::vector<TColumnLayout> tables = {
        {"TABLE_CATALOG", T::WideString}, {"TABLE_SCHEMA", T::WideString}, {"TABLE_NAME", T::WideString},
        {"TABLE_TYPE", T::WideString},    {"TABLE_GUID", T::Guid},         {"DESCRIPTION", T::WideString},
        {"TABLE_PROPID", T::Largeint},    {"DATE_CREATED", T::DateTime},   {"DATE_MODIFIED", T::DateTime},
    };
    static const std::vector<TColumnLayout> procedures = {
        {"PROCEDURE_CATALOG", T::WideString}, {"PROCEDURE_SCHEMA", T::WideString},
        {"PROCEDURE_NAME", T::WideString},    {"PROCEDURE_TYPE", T::Smallint},
        {"PROCEDURE_DEFINITION", T::WideString}, {"DESCRIPTION", T::WideString},
        {"DATE_CREATED", T::DateTime},        {"DATE_MODIFIED", T::DateTime},
    };
    static const std::vector<TColumnLayout> columns = {
        {"TABLE_CATALOG", T::WideString},       {"TABLE_SCHEMA", T::WideString},
        {"TABLE_NAME", T::WideString},          {"COLUMN_NAME", T::WideString},
        {"COLUMN_GUID", T::Guid},               {"COLUMN_PROPID", T::Largeint},
        {"ORDINAL_POSITION", T::Largeint},      {"COLUMN_HASDEFAULT", T::Boolean},
        {"COLUMN_DEFAULT", T::WideString},      {"COLUMN_FLAGS", T::Largeint},
        {"IS_NULLABLE", T::Boolean},            {"DATA_TYPE", T::Word},
        {"TYPE_GUID", T::Guid},                 {"CHARACTER_MAXIMUM_LENGTH", T::Largeint},
        {"CHARACTER_OCTET_LENGTH", T::Largeint}, {"NUMERIC_PRECISION", T::Word},
        {"NUMERIC_SCALE", T::Smallint},         {"DATETIME_PRECISION", T::Largeint},
        {"CHARACTER_SET_CATALOG", T::WideString}, {"CHARACTER_SET_SCHEMA", T::WideString},
        {"CHARACTER_SET_NAME", T::WideString},  {"COLLATION_CATALOG", T::WideString},
        {"COLLATION_SCHEMA", T::WideString},    {"COLLATION_NAME", T::WideString},
        {"DOMAIN_CATALOG", T::WideString},      {"DOMAIN_SCHEMA", T::WideString},
        {"DOMAIN_NAME", T::WideString},         {"DESCRIPTION", T::WideString},
    };
    static const std::vector<TColumnLayout> parameters = {
        {"PROCEDURE_CATALOG", T::WideString},   {"PROCEDURE_SCHEMA", T::WideString},
        {"PROCEDURE_NAME", T::WideString},      {"PARAMETER_NAME", T::WideString},
        {"ORDINAL_POSITION", T::Word},          {"PARAMETER_TYPE", T::Word},
        {"PARAMETER_HASDEFAULT", T::Boolean},   {"PARAMETER_DEFAULT", T::WideString},
        {"IS_NULLABLE", T::Boolean},            {"DATA_TYPE", T::Word},
        {"CHARACTER_MAXIMUM_LENGTH", T::Largeint}, {"CHARACTER_OCTET_LENGTH", T::Largeint},
        {"NUMERIC_PRECISION", T::Word},         {"NUMERIC_SCALE", T::Smallint},
        {"DESCRIPTION", T::WideString},         {"TYPE_NAME", T::WideString},
        {"LOCAL_TYPE_NAME", T::WideString},
    };
    static const std::vector<TColumnLayout> foreignKeys = {
        {"PK_TABLE_CATALOG", T::WideString}, {"PK_TABLE_SCHEMA", T::WideString}, {"PK_TABLE_NAME", T::WideString},
        {"PK_COLUMN_NAME", T::WideString},   {"PK_COLUMN_GUID", T::Guid},         {"PK_COLUMN_PROPID", T::Largeint},
        {"FK_TABLE_CATALOG", T::WideString}, {"FK_TABLE_SCHEMA", T::WideString}, {"FK_TABLE_NAME", T::WideString},
        {"FK_COLUMN_NAME", T::WideString},   {"FK_COLUMN_GUID", T::Guid},         {"FK_COLUMN_PROPID", T::Largeint},
        {"ORDINAL", T::Largeint},            {"UPDATE_RULE", T::WideString},      {"DELETE_RULE", T::WideString},
        {"PK_NAME", T::WideString},          {"FK_NAME", T::WideString},          {"DEFERRABILITY", T::Smallint},
    };
    static const std::vector<TColumnLayout> providerTypes = {
        {"TYPE_NAME", T::WideString},       {"DATA_TYPE", T::Word},            {"COLUMN_SIZE", T::Largeint},
        {"LITERAL_PREFIX", T::WideString},  {"LITERAL_SUFFIX", T::WideString}, {"CREATE_PARAMS", T::WideString},
        {"IS_NULLABLE", T::Boolean},        {"CASE_SENSITIVE", T::Boolean},    {"SEARCHABLE", T::Largeint},
        {"UNSIGNED_ATTRIBUTE", T::Boolean}, {"FIXED_PREC_SCALE", T::Boolean},  {"AUTO_UNIQUE_VALUE", T::Boolean},
        {"LOCAL_TYPE_NAME", T::WideString}, {"MINIMUM_SCALE", T::Smallint},    {"MAXIMUM_SCALE", T::Smallint},
        {"GUID", T::Guid},                  {"TYPELIB", T::WideString},        {"VERSION", T::WideString},
        {"IS_LONG", T::Boolean},            {"BEST_MATCH", T::Boolean},        {"IS_FIXEDLENGTH", T::Boolean},
    };
    // ProviderTypes breaks out of the switch instead of returning, so it and any schema value not
    // listed get the provider-types layout.
    switch (schema) {
    case TAdoSchema::Schemata:
        return schemata;
    case TAdoSchema::Tables:
        return tables;
    case TAdoSchema::Procedures:
        return procedures;
    case TAdoSchema::Columns:
        return columns;
    case TAdoSchema::ProcedureParameters:
        return parameters;
    case TAdoSchema::ForeignKeys:
        return foreignKeys;
    case TAdoSchema::ProviderTypes:
        break;
    }
    return providerTypes;
}

// Bool counts as a number, so true sorts as 1 and false as 0 next to numeric values.
bool IsNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Three-way comparison for SortBy: negative, zero or positive. Int 10 against Double 9.5 gives 1.
// Int 10 against QString "9" falls through to text, where "10" sorts before "9" and gives a
// negative result.
int CompareValues(const QVariant& a, const QVariant& b)
{
    // NULL sorts before any non-NULL value, and two NULLs are equal.
    if (a.isNull() != b.isNull())
        return a.isNull() ? -1 : 1;
    if (a.isNull())
        return 0;
    if (IsNumber(a) && IsNumber(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Two strings are compared as held, case-insensitively, without going through toString.
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
        const auto* x = static_cast<const QString*>(a.constData());
        const auto* y = static_cast<const QString*>(b.constData());
        return x->compare(*y, Qt::CaseInsensitive);
    }
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}

} // namespace

bool AdoTypeIsText(int code)
{
    return code == AdoTypeCode::Char || code == AdoTypeCode::WChar;
}

bool AdoTypeIsBinary(int code)
{
    return code == AdoTypeCode::Binary;
}

bool AdoTypeIsExactNumeric(int code)
{
    return code == AdoTypeCode::Numeric;
}

bool AdoTypeIsNumber(int code)
{
    switch (code) {
    case AdoTypeCode::SmallInt:
    case AdoTypeCode::Integer:
    case AdoTypeCode::Single:
    case AdoTypeCode::Double:
    case AdoTypeCode::TinyInt:
    case AdoTypeCode::UnsignedTinyInt:
    case AdoTypeCode::BigInt:
    case AdoTypeCode::Numeric:
        return true;
    default:
        return false;
    }
}

bool AdoTypeIsDateTime(int code)
{
    return code == AdoTypeCode::DBDate || code == AdoTypeCode::DBTime || code == AdoTypeCode::DBTimeStamp;
}

// Fixed length means anything but Char, WChar and Binary, so Numeric, Guid and even Empty count as
// fixed.
bool AdoTypeIsFixedLength(int code)
{
    return !AdoTypeIsText(code) && !AdoTypeIsBinary(code);
}

// Every schema error carries the same source and the general SQLSTATE HY000, with only the
// description varying. The function always throws.
void ThrowAdoSchemaError(const QString& message)
{
    TAdoErrorInfo info;
    info.Source = QStringLiteral("Quillet");
    info.SqlState = QStringLiteral("HY000");
    info.Description = message;
    throw EAdoError(info);
}

// Positions are 1-based. For a 3-value row, position 3 reads row[2], while 0, negative values or 4
// give NULL.
QVariant AdoSchemaAt(const QVariantList& row, int position)
{
    return position >= 1 && position <= row.size() ? row[position - 1] : QVariant();
}

// "42" gives qint64 42. NULL, a missing position or text like "abc" give NULL, because ok stays
// false.
QVariant AdoSchemaNumberAt(const QVariantList& row, int position)
{
    const QVariant value = AdoSchemaAt(row, position);
    bool ok = false;
    const qint64 number = value.isNull() ? 0 : value.toLongLong(&ok);
    return ok ? QVariant(number) : QVariant();
}

// Index is 0-based, and anything out of range reads as NULL.
QVariant TAdoSchemaRestrictions::Value(int index) const
{
    return index >= 0 && index < m_values.size() ? m_values[index] : QVariant();
}

QString TAdoSchemaRestrictions::Text(int index) const
{
    const QVariant value = Value(index);
    return value.isNull() ? QString() : value.toString();
}

// An absent or empty restriction gives nullopt. A present one that does not convert to int throws,
// naming the restriction by its 1-based position.
std::optional<int> TAdoSchemaRestrictions::Number(int index) const
{
    if (!Has(index))
        return std::nullopt;
    bool ok = false;
    const int number = Value(index).toInt(&ok);
    if (!ok)
        ThrowAdoSchemaError(QStringLiteral("スキーマの制約 %1 は数値ではありません: %2").arg(index + 1).arg(Text(index)));
    return number;
}

// A real Bool is used as is. Otherwise the trimmed text is matched case-insensitively: "true",
// "-1" or "1" give true, and "false" or "0" give false. Anything else, such as "2" or "yes",
// throws.
std::optional<bool> TAdoSchemaRestrictions::Boolean(int index) const
{
    if (!Has(index))
        return std::nullopt;
    const QVariant value = Value(index);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed();
    for (const char* word : {"True", "-1", "1"})
        if (text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    for (const char* word : {"False", "0"})
        if (text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return false;
    ThrowAdoSchemaError(QStringLiteral("スキーマの制約 %1 は真偽値ではありません: %2").arg(index + 1).arg(text));
}

// Wide-string columns are declared 128 wide and every other type 0. m_columns gets one empty
// vector per column, so nothing is stored until Set.
TAdoSchemaRowset::TAdoSchemaRowset(TAdoSchema schema)
{
    for (const TColumnLayout& column : LayoutOf(schema)) {
        TAdoFieldDef def;
        def.Name = QLatin1String(column.Name);
        def.DataType = column.Type;
        def.Size = column.Type == T::WideString ? 128 : 0;
        m_defs.push_back(def);
    }
    m_columns.resize(m_defs.size());
}

// A new row takes no storage. Every column reads NULL for it until Set writes a value.
void TAdoSchemaRowset::AddRow()
{
    ++m_rowCount;
}

// Row is in added order. Column must be a valid index into Defs(). A row past the column's stored
// length reads as the shared static NULL.
const QVariant& TAdoSchemaRowset::ValueAdded(size_t row, int column) const
{
    static const QVariant null;
    const std::vector<QVariant>& values = m_columns[size_t(column)];
    return row < values.size() ? values[row] : null;
}

// Once SortBy has built m_order, row n of the result is added row m_order[n].
const QVariant& TAdoSchemaRowset::Value(size_t row, int column) const
{
    return ValueAdded(m_order.empty() ? row : m_order[row], column);
}

// A linear, case-insensitive search, called once per new name by Set and once per key by SortBy.
int TAdoSchemaRowset::ColumnIndex(const QString& name) const
{
    for (int i = 0; i < int(m_defs.size()); ++i)
        if (m_defs[size_t(i)].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Set may only be called after AddRow, since it writes row m_rowCount - 1.
void TAdoSchemaRowset::Set(const char* column, QVariant value)
{
    int index = -1;
    // The cache compares pointers, not text. The same literal hits the cache, and another pointer
    // with equal text adds a second entry for the same index.
    for (const auto& [name, known] : m_setIndexes)
        if (name == column) {
            index = known;
            break;
        }
    if (index < 0) {
        index = ColumnIndex(QLatin1String(column));
        m_setIndexes.emplace_back(column, index);
    }
    Q_ASSERT(index >= 0 && m_rowCount > 0);
    Q_ASSERT(m_defs[size_t(index)].Name.compare(QLatin1String(column), Qt::CaseInsensitive) == 0);
    std::vector<QVariant>& values = m_columns[size_t(index)];
    // Gaps fill with NULL. With m_rowCount 5 and 2 stored values, the vector grows to 5, rows 2
    // and 3 stay NULL, and row 4 receives the value.
    if (values.size() < m_rowCount)
        values.resize(m_rowCount);
    values[m_rowCount - 1] = std::move(value);
}

// Blank names are skipped and an unknown name throws before any order changes. With no usable keys
// the rows keep their current order.
void TAdoSchemaRowset::SortBy(const QStringList& fields)
{
    std::vector<int> keys;
    for (const QString& field : fields) {
        const QString name = field.trimmed();
        if (name.isEmpty())
            continue;
        const int index = ColumnIndex(name);
        if (index < 0)
            ThrowAdoSchemaError(QStringLiteral("スキーマの行セットに列 %1 がありません。").arg(name));
        keys.push_back(index);
    }
    if (keys.empty())
        return;
    // Compares the key columns one after another, and the first difference decides. Rows equal on
    // every key return false, so the stable sort keeps their added order.
    const auto before = [&](size_t a, size_t b) {
        for (int key : keys) {
            const int order = CompareValues(ValueAdded(a, key), ValueAdded(b, key));
            if (order != 0)
                return order < 0;
        }
        return false;
    };
    // Catalogs mostly arrive in this order already; one pass is cheaper than the sort, and the
    // stable sort of ordered rows would leave them as they are.
    std::vector<size_t> order(m_rowCount);
    // Starts from the identity permutation 0, 1, …, m_rowCount - 1.
    std::iota(order.begin(), order.end(), size_t(0));
    if (!std::is_sorted(order.begin(), order.end(), before)) {
        std::stable_sort(order.begin(), order.end(), before);
        // m_order is only filled when the sort moved rows. Otherwise Value keeps reading rows in
        // added order.
        m_order = std::move(order);
    }
}
