#pragma once
#include <QDateTime>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TAdoConnection;

// What became of one queued history entry.
struct THistoryWriteOutcome {
    quint64 Ticket = 0;
    int HistoryID = -1; // the stored row's key; -1 when the write failed
    QString Error;      // the database's message when the write failed
};

// Writes the history entries of the open project into its file on a thread of its own, through
// a connection of its own: the synced write that makes each entry durable never holds up the
// window. Entries are written in the order they were queued; those that pile up while a write
// is under way share the next transaction. An entry counts as written once its transaction has
// committed, so a process killed at any moment leaves every entry reported written in the file
// (the rollback journal undoes the transaction that was cut short).
//
// Whoever reads or changes the history table on another connection calls Flush first, so the
// rows it sees follow the order of the runs.
class THistoryWriter : public QObject {
    Q_OBJECT
public:
    explicit THistoryWriter(QObject* parent = nullptr);
    // Writes what is still queued first.
    ~THistoryWriter() override;

    // Writes from now on into the project file at the path (connecting at the first entry).
    // A writer that is open is closed first.
    void Open(const QString& path);
    // Waits until every queued entry is written, then lets the thread and its connection go.
    // The outcomes not yet taken stay. Safe when closed.
    void Close();
    bool IsOpen() const { return m_thread.joinable(); }

    // Queues an entry and returns its ticket (never 0). Raises EVgError when no project is open.
    quint64 Add(const QString& sql, const QDateTime& executeTime);
    // Waits until every entry queued so far is written or has failed.
    void Flush();
    // The outcomes not taken yet, in the order the entries were queued.
    std::vector<THistoryWriteOutcome> TakeOutcomes();

    // Tells the user once that entries could not be stored, with the database's message; nothing
    // when every entry was written.
    static void ReportFailures(const std::vector<THistoryWriteOutcome>& outcomes);

signals:
    // Outcomes wait to be taken. Emitted on the writer's thread, after the entries' transaction
    // committed (or failed).
    void OutcomesReady();

private:
    struct TEntry {
        quint64 Ticket;
        QString SQL;
        QDateTime ExecuteTime;
    };

    void Run(const QString& path);
    // Stores the entries in one transaction; a failure fails them all and drops the connection,
    // so the next batch starts on a fresh one.
    static std::vector<THistoryWriteOutcome> WriteBatch(std::unique_ptr<TAdoConnection>& connection,
                                                        const QString& path, const std::vector<TEntry>& batch);

    std::mutex m_mutex;
    std::condition_variable m_wake;    // the thread: entries queued, or stopping
    std::condition_variable m_settled; // Flush: nothing queued and nothing being written
    std::deque<TEntry> m_queue;
    int m_writing = 0;
    bool m_stopping = false;
    quint64 m_lastTicket = 0;
    std::vector<THistoryWriteOutcome> m_outcomes;
    std::thread m_thread;
};
