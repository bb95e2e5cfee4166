#pragma once
// The completion's catalog snapshot of the target connection: schemas, tables of a type per
// schema, the default schema, the columns of each probe. It is read on the connection's worker
// through datasets of its own, so the user-interface thread never waits for the server (not
// even behind a long statement of the user's): a read not yet in the snapshot raises
// ECatalogPending and is started; Arrived follows once what was asked for is in. The snapshot
// is dropped when the connection changes and marked stale at the end of every run: stale data
// is still handed out while it is read again.
#include "editor/ProposalCatalog.h"
#include "platform/ado/AdoSchema.h"
#include "platform/ado/AdoTypes.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>

class TAdoDataSet;
class TMainData;
struct TAdoExecuteCompleteEvent;

class TProposalCatalogCache : public QObject, public TProposalCatalog {
    Q_OBJECT
public:
    explicit TProposalCatalogCache(TMainData* data, QObject* parent = nullptr);
    ~TProposalCatalogCache() override;

    QStringList Schemata() override;
    std::vector<TCatalogObjectName> Tables(TCatalogObjectType type, const QString& schema) override;
    // On PostgreSQL the schema the server resolves unqualified names in; elsewhere the login
    // user's name.
    QString DefaultSchema() override;
    QStringList ProbeColumns(const QString& sql) override;
    QString DbmsName() override;

    // Forgets everything and stops what is being read.
    void Drop();
    // Everything known is read again at its next use (and served meanwhile).
    void MarkStale();
    // A read is on its way.
    bool IsReading() const { return m_current != nullptr || !m_queue.empty(); }

signals:
    // Reads asked for have arrived (successfully or not).
    void Arrived();

private:
    enum class TState { Reading, Ready, Failed };
    struct TEntry {
        TState State = TState::Reading;
        bool Stale = false;
        bool HasData = false; // data of an earlier read, served while reading again
        QStringList Names;
        std::vector<TCatalogObjectName> Objects;
        QString Error;
    };
    struct TRequest {
        QStringList Keys;                                     // the entries one read fills
        std::function<void()> Start;                          // starts the read on the private dataset
        std::function<void(const std::vector<TEntry*>&)> Collect; // reads its rows into them (by key; null: gone)
    };

    // The entry's data, starting a read when unknown or stale; raises when failed or pending.
    const TEntry& Serve(const QString& key, const std::function<TRequest()>& makeRequest);
    void StartNext();
    void Finish(bool ok, const QString& error);
    void DataSetExecuteComplete(const TAdoExecuteCompleteEvent& event);
    void DataSetFieldDefsDescribed(TAdoEventStatus status, const TAdoErrorInfo& error);
    TRequest SchemataRequest();
    TRequest TablesRequest(const QString& schema);
    TRequest SingleRequest(const QString& key, std::function<void()> start, std::function<void(TEntry&)> collect);
    void ConnectionChanged();
    void ExecuteStateChanged();

    TMainData* m_data;
    TAdoDataSet* m_dataSet = nullptr;
    QHash<QString, TEntry> m_entries;
    std::deque<TRequest> m_queue;
    std::unique_ptr<TRequest> m_current;
    bool m_runSeen = false;
};
