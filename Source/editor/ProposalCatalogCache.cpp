/*
 * Serves catalog reads from a keyed snapshot and feeds the misses through a queue that runs one
 * read at a time on a private, client-side dataset opened asynchronously. Serve finds or creates
 * the entries, queues a TRequest and schedules StartNext. StartNext takes one request, binds the
 * dataset to the result connection and calls the request's Start. The dataset's completion events
 * reach Finish, which lets Collect copy the rows into the request's entries by key, marks them
 * Ready or Failed, closes the dataset and starts the next request. A connection change drops
 * everything, and the end of a run marks every entry stale.
 */
#include "editor/ProposalCatalogCache.h"

#include "core/CatalogNames.h"
#include "core/MainDataM.h"
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoField.h"

namespace {

// All reads share one hash, and the prefixes keep them apart: S is the schemata, D the default
// schema, T a table list and C a probe.
const QString kSchemataKey = QStringLiteral("S");
const QString kDefaultSchemaKey = QStringLiteral("D");

QString TablesKey(TCatalogObjectType type, const QString& schema)
{
    // Example: views of schema dbo give the key T1:dbo, and views with an empty schema give T1:,
    // which is the read of every schema.
    return QStringLiteral("T%1:").arg(int(type)) + schema;
}

// This order fixes which entry of a tables request each TABLE_TYPE lands in, because Collect pairs
// entries[i] with the i-th type here.
constexpr TCatalogObjectType kObjectTypes[] = {TCatalogObjectType::BaseTable, TCatalogObjectType::View,
                                               TCatalogObjectType::Synonym};

// The TABLE_TYPE the tables rowset gives objects of the type.
QString TableTypeOf(TCatalogObjectType type)
{
    switch (type) {
    case TCatalogObjectType::BaseTable:
        return QStringLiteral("TABLE");
    case TCatalogObjectType::View:
        return QStringLiteral("VIEW");
    case TCatalogObjectType::Synonym:
        return QStringLiteral("SYNONYM");
    }
    // Only reached for a value outside the enum.
    return QString();
}

QVariant Restriction(const QString& text)
{
    // An empty text becomes a null variant, the same value that is passed for the restrictions
    // left open.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

TProposalCatalogCache::TProposalCatalogCache(TMainData* data, QObject* parent) : QObject(parent), m_data(data)
{
    m_dataSet = new TAdoDataSet(this);
    m_dataSet->setObjectName(QStringLiteral("ProposalCatalogDataSet"));
    m_dataSet->SetCursorLocation(TAdoCursorLocation::Client);
    // With asynchronous execution the user-interface thread never waits; results come back through
    // the completion events connected below and in StartNext.
    m_dataSet->SetExecuteOptions(eoAsyncExecute);
    m_dataSet->SetCommandTimeout(30);
    // A probe ends here, not in ExecuteComplete, because it only describes the columns and never
    // opens a rowset.
    connect(m_dataSet, &TAdoDataSet::FieldDefsDescribed, this, &TProposalCatalogCache::DataSetFieldDefsDescribed);
    // Without m_data, Serve always raises the disconnected error and nothing is ever read.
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
    // A missing entry, or a stale one not already being read, queues a request. A stale entry that
    // is already being read just waits for that read. A Failed entry is not read again until it is
    // marked stale or dropped.
    auto it = m_entries.find(key);
    if (it == m_entries.end() || (it->Stale && it->State != TState::Reading)) {
        TRequest request = makeRequest();
        // Every key the request fills is reset. A new key starts Reading with no data. An existing
        // Ready key keeps its old data, served through HasData while it is read again. A key that
        // is already Reading is left alone.
        for (const QString& filled : request.Keys) {
            auto sibling = m_entries.find(filled);
            if (sibling == m_entries.end()) {
                m_entries.insert(filled, TEntry());
            } else if (sibling->State != TState::Reading) {
                sibling->Stale = false;
                sibling->HasData = sibling->State == TState::Ready;
                sibling->State = TState::Reading;
            }
        }
        m_queue.push_back(std::move(request));
        // Found again, because an insert may have rehashed m_entries and made the earlier iterator
        // invalid.
        it = m_entries.find(key);
    }
    const TEntry& entry = *it;
    // The call is queued, so the read starts after the caller has dealt with a pending exception.
    // It is skipped while a read is running, because Finish starts the next one itself.
    if (!m_current)
        QMetaObject::invokeMethod(this, &TProposalCatalogCache::StartNext, Qt::QueuedConnection);
    // The returned reference points into m_entries, so callers copy Names or Objects at once.
    // Stale data is still served while it is read again.
    if (entry.State == TState::Ready || (entry.State == TState::Reading && entry.HasData))
        return entry;
    if (entry.State == TState::Failed)
        throw EVgError(entry.Error);
    throw ECatalogPending();
}

void TProposalCatalogCache::StartNext()
{
    // Only one request runs at a time, because every request shares the single m_dataSet.
    if (m_current || m_queue.empty())
        return;
    m_current = std::make_unique<TRequest>(std::move(m_queue.front()));
    m_queue.pop_front();
    try {
        if (!m_data || !m_data->IsConnected())
            throw EVgError(QStringLiteral("データベースに接続されていません。"));
        TAdoConnection* connection = m_data->ResultConn();
        m_dataSet->SetConnection(connection);
        // UniqueConnection keeps repeated StartNext calls from connecting the same connection's
        // event twice.
        connect(connection, &TAdoConnection::ExecuteComplete, this, &TProposalCatalogCache::DataSetExecuteComplete,
                Qt::UniqueConnection);
        // Start may raise, for example when the provider refuses a rowset. That lands in Finish as
        // a failure, which then goes on to the next request.
        m_current->Start();
    } catch (const std::exception& error) {
        Finish(false, QString::fromUtf8(error.what()));
    }
}

void TProposalCatalogCache::Finish(bool ok, const QString& error)
{
    // m_current is taken out first, so events and the StartNext call below see no read in flight.
    const std::unique_ptr<TRequest> request = std::move(m_current);
    if (!request)
        return;
    std::vector<TEntry*> entries;
    // A key that is no longer in the hash gives null, which Collect and the loop below skip.
    // Nothing inserts into m_entries while these pointers are in use.
    for (const QString& key : request->Keys) {
        auto it = m_entries.find(key);
        entries.push_back(it == m_entries.end() ? nullptr : &*it);
    }
    QString failure = error;
    if (ok) {
        // A Collect that raises turns the read into a failure for every key of the request.
        try {
            request->Collect(entries);
        } catch (const std::exception& e) {
            ok = false;
            failure = QString::fromUtf8(e.what());
        }
    }
    for (TEntry* entry : entries) {
        if (!entry)
            continue;
        entry->State = ok ? TState::Ready : TState::Failed;
        if (!ok)
            entry->Error = failure;
        // Clearing HasData makes Ready entries serve only the fresh data and stops Failed entries
        // from serving their old data.
        entry->HasData = false;
    }
    // The dataset is closed before the next request reuses it.
    m_dataSet->Close();
    StartNext();
    // Arrived is emitted only once no read is left in flight.
    if (!m_current)
        emit Arrived();
}

void TProposalCatalogCache::DataSetExecuteComplete(const TAdoExecuteCompleteEvent& event)
{
    // Completions of other datasets on the shared connection, and those arriving after Drop, are
    // ignored.
    if (!m_current || event.DataSet != m_dataSet)
        return;
    if (event.Status == TAdoEventStatus::OK && event.RecordsetOpen) {
        // A report of an open given up with the snapshot leaves the dataset closed.
        if (m_dataSet->Active())
            Finish(true, QString());
        return;
    }
    // A failure without a description gets a generic message.
    Finish(false, event.Error.Description.isEmpty() ? QStringLiteral("読み込めませんでした。") : event.Error.Description);
}

void TProposalCatalogCache::DataSetFieldDefsDescribed(TAdoEventStatus status, const TAdoErrorInfo& error)
{
    // The status alone decides the outcome; on success the field definitions are read by Collect.
    if (m_current)
        Finish(status == TAdoEventStatus::OK, error.Description);
}

TProposalCatalogCache::TRequest TProposalCatalogCache::SingleRequest(const QString& key, std::function<void()> start,
                                                                      std::function<void(TEntry&)> collect)
{
    TRequest request;
    request.Keys = QStringList{key};
    request.Start = std::move(start);
    request.Collect = [collect = std::move(collect)](const std::vector<TEntry*>& entries) {
        if (entries.front())
            collect(*entries.front());
    };
    return request;
}

TProposalCatalogCache::TRequest TProposalCatalogCache::SchemataRequest()
{
    return SingleRequest(
        kSchemataKey,
        [this] { AdoOpenSchema(*m_data->ResultConn(), TAdoSchema::Schemata, {QVariant(), QVariant(), QVariant()}, *m_dataSet); },
        [this](TEntry& entry) {
            entry.Names.clear();
            TAdoField* name = m_dataSet->FieldByName(QStringLiteral("SCHEMA_NAME"));
            for (m_dataSet->First(); !m_dataSet->Eof(); m_dataSet->Next())
                entry.Names << name->AsString();
        });
}

TProposalCatalogCache::TRequest TProposalCatalogCache::TablesRequest(const QString& schema)
{
    // A fill needs the tables, views and synonyms of a schema together: one read of every
    // object of the schema, shared out by type, costs one trip to the server instead of three.
    TRequest request;
    for (TCatalogObjectType type : kObjectTypes)
        request.Keys << TablesKey(type, schema);
    request.Start = [this, schema] {
        // An empty schema leaves the schema restriction open, so one read fills T0:, T1: and T2:
        // with the objects of every schema.
        AdoOpenSchema(*m_data->ResultConn(), TAdoSchema::Tables, {QVariant(), Restriction(schema), QVariant(), QVariant()},
                      *m_dataSet);
    };
    request.Collect = [this](const std::vector<TEntry*>& entries) {
        for (TEntry* entry : entries)
            if (entry)
                entry->Objects.clear();
        TAdoField* owner = m_dataSet->FieldByName(QStringLiteral("TABLE_SCHEMA"));
        TAdoField* name = m_dataSet->FieldByName(QStringLiteral("TABLE_NAME"));
        TAdoField* kind = m_dataSet->FieldByName(QStringLiteral("TABLE_TYPE"));
        QStringList wanted;
        for (TCatalogObjectType type : kObjectTypes)
            wanted << TableTypeOf(type);
        for (m_dataSet->First(); !m_dataSet->Eof(); m_dataSet->Next()) {
            const QString type = kind->AsString();
            for (size_t i = 0; i < entries.size(); ++i) {
                // Keys and entries follow kObjectTypes, so index i here is the i-th type. Rows of
                // any other TABLE_TYPE match no entry and are skipped.
                if (entries[i] && type == wanted[qsizetype(i)]) {
                    entries[i]->Objects.push_back({owner->AsString(), name->AsString()});
                    break;
                }
            }
        }
    };
    return request;
}

QStringList TProposalCatalogCache::Schemata()
{
    return Serve(kSchemataKey, [this] { return SchemataRequest(); }).Names;
}

std::vector<TCatalogObjectName> TProposalCatalogCache::Tables(TCatalogObjectType type, const QString& schema)
{
    return Serve(TablesKey(type, schema), [this, schema] { return TablesRequest(schema); }).Objects;
}

QString TProposalCatalogCache::DefaultSchema()
{
    if (!m_data || !m_data->IsConnected())
        throw EVgError(QStringLiteral("データベースに接続されていません。"));
    // When there is no query for this server, the login user's name is returned without a trip to
    // the server.
    const QString query = DefaultSchemaQuery(m_data->DBMSName());
    if (query.isEmpty())
        return m_data->GetConnectionUserName();
    // The single key D is enough, because only a connection change can alter the server, and that
    // change drops the snapshot.
    const TEntry& entry = Serve(kDefaultSchemaKey, [this, query] {
        return SingleRequest(
            kDefaultSchemaKey,
            [this, query] {
                m_dataSet->SetCommandText(query);
                m_dataSet->Open();
            },
            [this](TEntry& entry) {
                // An empty rowset stores one empty name, so the caller gets an empty schema rather
                // than an error.
                entry.Names = QStringList{m_dataSet->Eof() ? QString() : m_dataSet->Fields(0)->AsString()};
            });
    });
    return entry.Names.value(0);
}

QStringList TProposalCatalogCache::ProbeColumns(const QString& sql)
{
    // The key holds the whole SQL text, so each distinct probe has its own entry until the next
    // Drop.
    const QString key = QStringLiteral("C") + sql;
    return Serve(key, [this, key, sql] {
               return SingleRequest(
                   key,
                   [this, sql] {
                       m_dataSet->SetCommandText(sql);
                       // The columns are described, not fetched; DataSetFieldDefsDescribed ends
                       // the read.
                       m_dataSet->UpdateFieldDefsAsync();
                   },
                   [this](TEntry& entry) {
                       entry.Names.clear();
                       for (const TAdoFieldDef& def : m_dataSet->FieldDefs())
                           entry.Names << def.Name;
                   });
           }).Names;
}

QString TProposalCatalogCache::DbmsName()
{
    return m_data ? m_data->DBMSName() : QString();
}

void TProposalCatalogCache::Drop()
{
    m_queue.clear();
    // Once m_current is reset, late events from the abandoned read find no current request and are
    // ignored.
    m_current.reset();
    m_dataSet->Close();
    m_dataSet->SetCommandText(QString());
    m_entries.clear();
}

void TProposalCatalogCache::MarkStale()
{
    // Failed entries become readable again as well, since Serve rereads any stale entry that is
    // not Reading.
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
        // Only a change from busy to idle marks the snapshot stale, once per run.
        m_runSeen = true;
    } else if (m_runSeen) {
        m_runSeen = false;
        MarkStale();
    }
}
