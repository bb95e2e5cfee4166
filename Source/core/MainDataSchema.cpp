// The data module's schema rowsets (always into the shared SchemaDataSet), the column probe on
// FieldsDataSet, and the keyword services on the system database.
#include "core/MainDataM.h"

#include "Common/StrCnv.h"
#include "core/CatalogNames.h"

#include "platform/ado/AdoError.h"
#include "platform/ado/AdoField.h"
#include "platform/ado/AdoSchema.h"

namespace {

bool StartsWithIgnoringCase(const QString& text, const QString& prefix)
{
    return text.size() >= prefix.size()
           && QString::localeAwareCompare(text.left(prefix.size()).toLower(), prefix.toLower()) == 0;
}

// Opens the dataset again from its first row and closes it however the reader ends.
class TReadOnce {
public:
    explicit TReadOnce(TAdoDataSet& dataSet) : m_dataSet(dataSet)
    {
        m_dataSet.Close();
        m_dataSet.Open();
    }
    ~TReadOnce() { m_dataSet.Close(); }

private:
    TAdoDataSet& m_dataSet;
};

// Steps shared by every schema call: the dataset on the target connection (opened when
// closed), its fetch events reported like a result's, the rowset opened with its order.
void OpenSchemaRowset(TMainData& data, TAdoSchema schema, const QVariantList& restrictions,
                             const QStringList& sortFields = {})
{
    TAdoDataSet& dataSet = *data.SchemaDataSet();
    TAdoConnection& connection = *data.ResultConn();
    dataSet.SetConnection(&connection);
    if (!connection.Connected())
        connection.Open();
    QObject::connect(&dataSet, &TAdoDataSet::FetchProgress, &data, &TMainData::ResultDataSetFetchProgress,
                     Qt::UniqueConnection);
    QObject::connect(&dataSet, &TAdoDataSet::FetchComplete, &data, &TMainData::ResultDataSetFetchComplete,
                     Qt::UniqueConnection);
    dataSet.Close();
    AdoOpenSchema(connection, schema, restrictions, dataSet, sortFields);
}

} // namespace

void TMainData::OpenSchemata()
{
    OpenSchemaRowset(*this, TAdoSchema::Schemata, {QVariant(), QVariant(), QVariant()});
}

void TMainData::OpenTables(const QString& schema)
{
    OpenSchemaRowset(*this, TAdoSchema::Tables, {QVariant(), schema, QVariant(), QVariant()});
}

void TMainData::OpenBaseTables(const QString& schema)
{
    OpenSchemaRowset(*this, TAdoSchema::Tables, {QVariant(), schema, QVariant(), QStringLiteral("TABLE")});
}

void TMainData::OpenViews(const QString& schema)
{
    OpenSchemaRowset(*this, TAdoSchema::Tables, {QVariant(), schema, QVariant(), QStringLiteral("VIEW")});
}

void TMainData::OpenSynonyms(const QString& schema)
{
    OpenSchemaRowset(*this, TAdoSchema::Tables, {QVariant(), schema, QVariant(), QStringLiteral("SYNONYM")});
}

void TMainData::OpenProcedures(const QString& schema, const QString& procedure)
{
    OpenSchemaRowset(*this, TAdoSchema::Procedures, {QVariant(), schema, procedure, QVariant()});
}

void TMainData::OpenColumns(const QString& schema, const QString& table)
{
    OpenSchemaRowset(*this, TAdoSchema::Columns, {QVariant(), schema, table},
                     {QStringLiteral("ORDINAL_POSITION")});
}

void TMainData::OpenProcedureParameters(const QString& schema, const QString& procedure)
{
    OpenSchemaRowset(*this, TAdoSchema::ProcedureParameters, {QVariant(), schema, procedure, QVariant()},
                     {QStringLiteral("ORDINAL_POSITION")});
}

void TMainData::OpenProviderTypes()
{
    const QStringList order = {QStringLiteral("DATA_TYPE")};
    try {
        OpenSchemaRowset(*this, TAdoSchema::ProviderTypes, {QVariant(), true}, order);
    } catch (...) {
        // A provider that refuses the best-match restriction still lists every type.
        OpenSchemaRowset(*this, TAdoSchema::ProviderTypes, {QVariant(), QVariant()}, order);
    }
}

QStringList TMainData::GetQueryFieldNames(const QString& sql)
{
    TAdoDataSet& dataSet = *m_fieldsDataSet;
    dataSet.Close();
    dataSet.SetConnection(m_resultConn);
    dataSet.SetCursorType(TAdoCursorType::Static);
    dataSet.SetMaxRecords(1);
    dataSet.SetCommandTimeout(10);
    dataSet.SetCommandText(sql);
    QStringList names;
    try {
        dataSet.UpdateFieldDefs();
    } catch (...) {
        dataSet.SetCommandText(QString());
        throw;
    }
    for (const TAdoFieldDef& def : dataSet.FieldDefs())
        names << def.Name;
    dataSet.SetCommandText(QString());
    return names;
}

QString TMainData::GetConnectionUserName() const
{
    return GetConnectionProperty(QStringLiteral("User Name"));
}

QString TMainData::GetDefaultSchemaName()
{
    if (!IsConnected())
        return QString();
    const QString query = DefaultSchemaQuery(m_dbmsName);
    if (query.isEmpty())
        return GetConnectionUserName();
    if (m_defaultSchemaName)
        return *m_defaultSchemaName;
    TAdoDataSet current;
    current.SetConnection(m_resultConn);
    current.SetCommandText(query);
    current.Open();
    m_defaultSchemaName = current.Eof() ? QString() : current.Fields(0)->AsString();
    return *m_defaultSchemaName;
}

QString TMainData::GetKeywordList()
{
    TAdoDataSet& query = *m_keywordQuery;
    const TReadOnce reading(query);
    QString list;
    for (query.First(); !query.Eof(); query.Next())
        list += query.FieldByName(QStringLiteral("Keyword"))->AsString() + QStringLiteral("\r\n");
    return list;
}

QString TMainData::FindKeyword(const QString& text)
{
    TAdoDataSet& query = *m_shortcutQuery;
    const TReadOnce reading(query);
    TAdoField* keyword = query.FieldByName(QStringLiteral("Keyword"));
    TAdoField* shortcut = query.FieldByName(QStringLiteral("Shortcut"));
    const QString wanted = AsciiUpper(text);
    for (query.First(); !query.Eof(); query.Next())
        if (AsciiUpper(shortcut->AsString()) == wanted)
            return keyword->AsString();
    for (query.First(); !query.Eof(); query.Next())
        if (StartsWithIgnoringCase(keyword->AsString(), text))
            return keyword->AsString();
    return QString();
}
