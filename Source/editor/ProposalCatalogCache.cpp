#include "editor/ProposalCatalogCache.h"

#include "core/CatalogNames.h"
#include "core/MainDataM.h"
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoField.h"

namespace {

const QString kSchemataKey = QStringLiteral("S");
const QString kDefaultSchemaKey = QStringLiteral("D");

QString TablesKey(TCatalogObjectType type, const QString& schema)
{
    return QStringLiteral("T%1:").arg(int(type)) + schema;
}

QVariant TableTypeOf(TCatalogObjectType type)
{
    switch (type) {
    case TCatalogObjectType::BaseTable:
        return QStringLiteral("TABLE");
    case TCatalogObjectType::View:
        return QStringLiteral("VIEW");
    case TCatalogObjectType::Synonym:
        return QStringLiteral("SYNONYM");
    }
    return QVariant();
}

QVariant Restriction(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

TProposalCatalogCache::TProposalCatalogCache(TMainData* data, QObject* parent) : QObject(parent), m_data(data)
{
    m_dataSet = new TAdoDataSet(this);
    m_dataSet->setObjectName(QStringLiteral("ProposalCatalogDataSet"));
    m_dataSet->SetCursorLocation(TAdoCursorLocation::Client);
    m_dataSet->SetExecuteOptions(eoAsyncExecute);
    m_dataSet->SetCommandTimeout(30);
    connect(m_dataSet, &TAdoDataSet::FieldDefsDescribed, this, &TProposalCatalogCache::DataSetFieldDefsDescribed);
    if (m_data) {
        connect(m_data, &TMainData::OnConnect, this, &TProposalCatalogCache::ConnectionChanged);
        connect(m_data, &TMainData::OnDisconnect, this, &TProposalCatalogCache::ConnectionChanged);
        connect(m_data, &TMainData::OnExecuteState, this, &TProposalCatalogCache::ExecuteStateChanged);
    }
}

TProposalCatalogCache::~TProposalCatalogCache() = default;

const TProposalCatalogCache::TEntry& TProposalCatalogCache::Serve(const QString& key,
                                                                   const std::function<TRequest()>& makeRequest)
{
    // Completion never opens the connection: disconnected, only what needs no server is offered.
    if (!m_data || !m_data->IsConnected())
        throw EVgError(QStringLiteral("データベースに接続されていません。"));
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        it = m_entries.insert(key, TEntry());
        m_queue.push_back(makeRequest());
    } else if (it->Stale && it->State != TState::Reading) {
        it->Stale = false;
        it->HasData = it->State == TState::Ready;
        it->State = TState::Reading;
        m_queue.push_back(makeRequest());
    }
    const TEntry& entry = *it;
    if (!m_current)
        QMetaObject::invokeMethod(this, &TProposalCatalogCache::StartNext, Qt::QueuedConnection);
    if (entry.State == TState::Ready || (entry.State == TState::Reading && entry.HasData))
        return entry;
    if (entry.State == TState::Failed)
        throw EVgError(entry.Error);
    throw ECatalogPending();
}

void TProposalCatalogCache::StartNext()
{
    if (m_current || m_queue.empty())
        return;
    m_current = std::make_unique<TRequest>(std::move(m_queue.front()));
    m_queue.pop_front();
    try {
        if (!m_data || !m_data->IsConnected())
            throw EVgError(QStringLiteral("データベースに接続されていません。"));
        TAdoConnection* connection = m_data->ResultConn();
        m_dataSet->SetConnection(connection);
        connect(connection, &TAdoConnection::ExecuteComplete, this, &TProposalCatalogCache::DataSetExecuteComplete,
                Qt::UniqueConnection);
        m_current->Start();
    } catch (const std::exception& error) {
        Finish(false, QString::fromUtf8(error.what()));
    }
}

void TProposalCatalogCache::Finish(bool ok, const QString& error)
{
    const std::unique_ptr<TRequest> request = std::move(m_current);
    if (!request)
        return;
    auto it = m_entries.find(request->Key);
    if (it != m_entries.end()) {
        TEntry& entry = *it;
        if (ok) {
            try {
                request->Collect(entry);
                entry.State = TState::Ready;
            } catch (const std::exception& e) {
                ok = false;
                entry.Error = QString::fromUtf8(e.what());
            }
        } else {
            entry.Error = error;
        }
        if (!ok)
            entry.State = TState::Failed;
        entry.HasData = false;
    }
    m_dataSet->Close();
    StartNext();
    if (!m_current)
        emit Arrived();
}

void TProposalCatalogCache::DataSetExecuteComplete(const TAdoExecuteCompleteEvent& event)
{
    if (!m_current || event.DataSet != m_dataSet)
        return;
    if (event.Status == TAdoEventStatus::OK && event.RecordsetOpen) {
        // A report of an open given up with the snapshot leaves the dataset closed.
        if (m_dataSet->Active())
            Finish(true, QString());
        return;
    }
    Finish(false, event.Error.Description.isEmpty() ? QStringLiteral("読み込めませんでした。") : event.Error.Description);
}

void TProposalCatalogCache::DataSetFieldDefsDescribed(TAdoEventStatus status, const TAdoErrorInfo& error)
{
    if (m_current)
        Finish(status == TAdoEventStatus::OK, error.Description);
}

TProposalCatalogCache::TRequest TProposalCatalogCache::SchemaRequest(const QString& key, TAdoSchema schema,
                                                                      const QVariantList& restrictions)
{
    TRequest request;
    request.Key = key;
    request.Start = [this, schema, restrictions] {
        AdoOpenSchema(*m_data->ResultConn(), schema, restrictions, *m_dataSet);
    };
    request.Collect = [this, schema](TEntry& entry) {
        entry.Names.clear();
        entry.Objects.clear();
        if (schema == TAdoSchema::Schemata) {
            TAdoField* name = m_dataSet->FieldByName(QStringLiteral("SCHEMA_NAME"));
            for (m_dataSet->First(); !m_dataSet->Eof(); m_dataSet->Next())
                entry.Names << name->AsString();
            return;
        }
        TAdoField* owner = m_dataSet->FieldByName(QStringLiteral("TABLE_SCHEMA"));
        TAdoField* name = m_dataSet->FieldByName(QStringLiteral("TABLE_NAME"));
        for (m_dataSet->First(); !m_dataSet->Eof(); m_dataSet->Next())
            entry.Objects.push_back({owner->AsString(), name->AsString()});
    };
    return request;
}

QStringList TProposalCatalogCache::Schemata()
{
    return Serve(kSchemataKey, [this] {
               return SchemaRequest(kSchemataKey, TAdoSchema::Schemata, {QVariant(), QVariant(), QVariant()});
           }).Names;
}

std::vector<TCatalogObjectName> TProposalCatalogCache::Tables(TCatalogObjectType type, const QString& schema)
{
    const QString key = TablesKey(type, schema);
    return Serve(key, [this, key, type, schema] {
               return SchemaRequest(key, TAdoSchema::Tables,
                                    {QVariant(), Restriction(schema), QVariant(), TableTypeOf(type)});
           }).Objects;
}

QString TProposalCatalogCache::DefaultSchema()
{
    if (!m_data || !m_data->IsConnected())
        throw EVgError(QStringLiteral("データベースに接続されていません。"));
    const QString query = DefaultSchemaQuery(m_data->DBMSName());
    if (query.isEmpty())
        return m_data->GetConnectionUserName();
    const TEntry& entry = Serve(kDefaultSchemaKey, [this, query] {
        TRequest request;
        request.Key = kDefaultSchemaKey;
        request.Start = [this, query] {
            m_dataSet->SetCommandText(query);
            m_dataSet->Open();
        };
        request.Collect = [this](TEntry& entry) {
            entry.Names = QStringList{m_dataSet->Eof() ? QString() : m_dataSet->Fields(0)->AsString()};
        };
        return request;
    });
    return entry.Names.value(0);
}

QStringList TProposalCatalogCache::ProbeColumns(const QString& sql)
{
    const QString key = QStringLiteral("C") + sql;
    return Serve(key, [this, key, sql] {
               TRequest request;
               request.Key = key;
               request.Start = [this, sql] {
                   m_dataSet->SetCommandText(sql);
                   m_dataSet->UpdateFieldDefsAsync();
               };
               request.Collect = [this](TEntry& entry) {
                   entry.Names.clear();
                   for (const TAdoFieldDef& def : m_dataSet->FieldDefs())
                       entry.Names << def.Name;
               };
               return request;
           }).Names;
}

QString TProposalCatalogCache::DbmsName()
{
    return m_data ? m_data->DBMSName() : QString();
}

void TProposalCatalogCache::Drop()
{
    m_queue.clear();
    m_current.reset();
    m_dataSet->Close();
    m_dataSet->SetCommandText(QString());
    m_entries.clear();
}

void TProposalCatalogCache::MarkStale()
{
    for (TEntry& entry : m_entries)
        entry.Stale = true;
}

void TProposalCatalogCache::ConnectionChanged()
{
    Drop();
}

void TProposalCatalogCache::ExecuteStateChanged()
{
    // What a run did (CREATE, DROP, ALTER) shows at the next completion.
    if (!m_data->Idle()) {
        m_runSeen = true;
    } else if (m_runSeen) {
        m_runSeen = false;
        MarkStale();
    }
}
