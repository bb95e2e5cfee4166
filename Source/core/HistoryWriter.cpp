/*
 * Queues history entries on the caller's thread and writes them on a worker thread. Add pushes an
 * entry with a new ticket under m_mutex and wakes the worker through m_wake. Run takes the whole
 * queue as one batch and marks it as being written. It then calls WriteBatch outside the lock,
 * stores the outcomes and clears the mark, then wakes Flush through m_settled and emits
 * OutcomesReady. Close sets m_stopping and joins; the worker empties the queue before it exits.
 * The connection exists only inside Run.
 */
#include "core/HistoryWriter.h"

#include "Common/VgError.h"
#include "core/MainDataSupport.h"
#include "core/Prompter.h"
#include "platform/ado/AdoCommand.h"
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoField.h"

THistoryWriter::THistoryWriter(QObject* parent) : QObject(parent) {}

THistoryWriter::~THistoryWriter()
{
    Close();
}

void THistoryWriter::Open(const QString& path)
{
    // Any earlier thread is joined first, because assigning to a std::thread that is still
    // joinable calls std::terminate.
    Close();
    // No worker runs at this point, so the flag is reset before the new thread can read it.
    m_stopping = false;
    m_thread = std::thread([this, path] { Run(path); });
}

void THistoryWriter::Close()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        // Setting the flag under the mutex means the worker cannot check its wait condition, miss
        // the change and then sleep through the notification.
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

quint64 THistoryWriter::Add(const QString& sql, const QDateTime& executeTime)
{
    if (!IsOpen())
        throw EVgError(QStringLiteral("プロジェクトが開かれていません。"));
    quint64 ticket;
    {
        std::lock_guard lock(m_mutex);
        // Pre-incrementing from 0 makes the first ticket 1, so 0 never names an entry.
        ticket = ++m_lastTicket;
        m_queue.push_back({ticket, sql, executeTime});
    }
    m_wake.notify_one();
    return ticket;
}

void THistoryWriter::Flush()
{
    std::unique_lock lock(m_mutex);
    // An empty queue alone is not enough: the worker may hold a batch it took but has not yet
    // recorded, which m_writing covers.
    m_settled.wait(lock, [this] { return m_queue.empty() && m_writing == 0; });
}

std::vector<THistoryWriteOutcome> THistoryWriter::TakeOutcomes()
{
    std::lock_guard lock(m_mutex);
    // The list is left empty, so each outcome is handed out exactly once.
    return std::exchange(m_outcomes, {});
}

void THistoryWriter::ReportFailures(const std::vector<THistoryWriteOutcome>& outcomes)
{
    int failed = 0;
    QString message;
    for (const THistoryWriteOutcome& outcome : outcomes) {
        if (outcome.HistoryID >= 0)
            continue;
        // Only the first failure's message is kept: three failed entries produce the count 3 with
        // the first entry's error.
        if (failed++ == 0)
            message = outcome.Error;
    }
    if (failed > 0)
        ShowErrorMessage(QStringLiteral("実行履歴 %1 件を保存できませんでした。\n%2").arg(failed).arg(message));
}

void THistoryWriter::Run(const QString& path)
{
    // Made, used and let go on this thread only.
    std::unique_ptr<TAdoConnection> connection;
    for (;;) {
        std::vector<TEntry> batch;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // After the wait, an empty queue can only mean stopping. While entries remain, the
            // loop keeps writing even when stopping, so Close drains the queue.
            if (m_queue.empty())
                break; // stopping, and everything is written
            batch.assign(std::make_move_iterator(m_queue.begin()), std::make_move_iterator(m_queue.end()));
            m_queue.clear();
            // This keeps Flush waiting while the batch is out of the queue but its outcomes are
            // not yet stored.
            m_writing = int(batch.size());
        }
        std::vector<THistoryWriteOutcome> outcomes = WriteBatch(connection, path, batch);
        {
            std::lock_guard lock(m_mutex);
            m_outcomes.insert(m_outcomes.end(), std::make_move_iterator(outcomes.begin()),
                              std::make_move_iterator(outcomes.end()));
            m_writing = 0;
        }
        m_settled.notify_all();
        // Emitted on the worker thread, so an automatic connection to a receiver living on another
        // thread is delivered queued.
        emit OutcomesReady();
    }
    connection.reset();
}

std::vector<THistoryWriteOutcome> THistoryWriter::WriteBatch(std::unique_ptr<TAdoConnection>& connection,
                                                             const QString& path, const std::vector<TEntry>& batch)
{
    std::vector<THistoryWriteOutcome> outcomes;
    outcomes.reserve(batch.size());
    try {
        // The connection is made lazily at the first batch, and again after a failure has dropped
        // it.
        if (!connection) {
            connection = std::make_unique<TAdoConnection>();
            // The window's connection to the project may hold the file for a moment.
            connection->SetConnectionTimeout(10);
            connection->SetConnectionString(SqliteFileConnectionString(path));
            connection->Open();
        }
        TAdoCommand insert;
        insert.SetConnection(connection.get());
        insert.SetCommandText(QStringLiteral("INSERT INTO HTEXP_HSTRY (SQL, ExecuteTime) VALUES (?, ?)"));
        TAdoDataSet generated;
        generated.SetConnection(connection.get());
        generated.SetCommandText(QStringLiteral("SELECT last_insert_rowid()"));
        connection->BeginTrans();
        for (const TEntry& entry : batch) {
            insert.SetParameters({entry.SQL, entry.ExecuteTime});
            insert.Execute();
            // last_insert_rowid is read on the same connection right after each insert, so it
            // gives that entry's row key.
            generated.Open();
            outcomes.push_back({entry.Ticket, int(generated.Fields(0)->AsLargeInt()), QString()});
            generated.Close();
        }
        connection->CommitTrans();
    } catch (const std::exception& error) {
        const auto* known = dynamic_cast<const EVgError*>(&error);
        // An EVgError supplies its own message; any other exception falls back to what(), read in
        // the local 8-bit encoding.
        const QString message = known ? known->message() : QString::fromLocal8Bit(error.what());
        // Closing rolls back whatever the failed transaction left open.
        connection.reset();
        // Outcomes already gathered are discarded: the whole batch is rolled back, so even entries
        // inserted before the error are reported failed.
        outcomes.clear();
        for (const TEntry& entry : batch)
            outcomes.push_back({entry.Ticket, -1, message});
    }
    return outcomes;
}
