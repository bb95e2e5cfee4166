/*
 * Spreads file tests over a pool of threads that share one state object under one mutex and one
 * condition variable. Submit numbers each file in call order and queues it, blocking while the
 * queue is full. Each thread takes the front file, tests it with the lock released, then files the
 * result under its number and passes every consecutive result from NextToShow on to the rows.
 * Finish waits until the queue is empty and no thread holds a file; Abort empties the queue and
 * sets the flag that ends every wait. Because one condition variable serves every kind of wait,
 * each change wakes all waiters.
 */
#include "editor/TextSearchWorkers.h"

#include "Common/RegionalDateTime.h"
#include "editor/TextSearchContent.h"
#include "editor/TextSearchRows.h"
#include "platform/findfile/FindFile.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Files handed over but not yet tested, at most.
constexpr size_t kMaxWaiting = 256;
// A file larger than this is tested by one thread at a time, so memory stays bounded.
constexpr qint64 kLargeFile = 8 * 1024 * 1024;

// Shared by every instance in the process; it is raised before Work and lowered after it, so it
// also counts threads still preparing their pattern.
std::atomic<int> runningThreads{0};

} // namespace

// Each thread's lambda holds its own shared pointer to this state, so the state lives as long as
// the last of them.
class TTextSearchWorkersState {
public:
    QString Phrase;
    bool IgnoreCase = true;
    bool RegExp = false;
    std::shared_ptr<TTextSearchRows> Rows;

    std::mutex Mutex;
    std::condition_variable Changed;
    std::deque<std::pair<qint64, TFindFileEntry>> Waiting;
    std::map<qint64, std::optional<TTextSearchRow>> Tested;  // by walk number; empty: no row
    qint64 NextNumber = 0;   // the walk number of the next file handed over
    qint64 NextToShow = 0;   // the walk number whose result goes to the rows next
    int Busy = 0;
    bool Ending = false;
    // Set under Mutex; read without it by a file's test, between two pieces it reads.
    std::atomic<bool> Aborted{false};
    std::mutex LargeFile;

    void Run()
    {
        ++runningThreads;
        Work();
        --runningThreads;
    }

    void Work()
    {
        TTextSearchContent content;
        QString error;
        // Each thread compiles its own pattern; the constructor's precondition is that this phrase
        // and these options have already passed Prepare.
        content.Prepare(Phrase, IgnoreCase, RegExp, error);
        std::unique_lock lock(Mutex);
        for (;;) {
            Changed.wait(lock, [this] { return Aborted || Ending || !Waiting.empty(); });
            // With Ending set, a thread goes on draining the queue and returns only once it is
            // empty.
            if (Aborted || (Waiting.empty() && Ending))
                return;
            auto [number, entry] = std::move(Waiting.front());
            Waiting.pop_front();
            // Busy is raised before the lock is let go, so Finish can never see an empty queue and
            // zero busy threads while a file is still in hand. The notify lets a Submit that is
            // blocked on a full queue go on.
            ++Busy;
            Changed.notify_all();
            lock.unlock();
            TTextSearchContent::TResult result;
            // This mutex belongs to this search's state, so it keeps its own threads from holding
            // two large files at once.
            if (entry.Size > kLargeFile) {
                std::lock_guard large(LargeFile);
                result = content.Test(entry, &Aborted);
            } else {
                result = content.Test(entry, &Aborted);
            }
            std::optional<TTextSearchRow> row;
            if (result == TTextSearchContent::TResult::Match)
                row = TTextSearchRow{entry.Name, entry.Folder, TextSearchSizeText(entry.Size),
                                     RegionalDateTimeText(entry.LastWrite)};
            else if (result == TTextSearchContent::TResult::Unreadable)
                Rows->CountUnreadable();
            lock.lock();
            --Busy;
            // An entry is made even when there is no row, so its walk number still advances
            // NextToShow.
            Tested.emplace(number, std::move(row));
            // Rows go out in walk order: a hit waits for the files found before it.
            for (auto next = Tested.find(NextToShow); next != Tested.end(); next = Tested.find(NextToShow)) {
                if (next->second)
                    Rows->Add(std::move(*next->second));
                Tested.erase(next);
                ++NextToShow;
            }
            // Wakes Finish, which waits for Busy to reach zero.
            Changed.notify_all();
        }
    }
};

TTextSearchWorkers::TTextSearchWorkers(const QString& phrase, bool ignoreCase, bool regExp,
                                       std::shared_ptr<TTextSearchRows> rows, int threads)
    : m_state(std::make_shared<TTextSearchWorkersState>())
{
    m_state->Phrase = phrase;
    m_state->IgnoreCase = ignoreCase;
    m_state->RegExp = regExp;
    m_state->Rows = std::move(rows);
    // Always starts at least one thread, even when the count given is zero or negative.
    for (int i = 0; i < std::max(1, threads); ++i)
        m_threads.emplace_back([state = m_state] { state->Run(); });
}

TTextSearchWorkers::~TTextSearchWorkers() { AbortAndJoin(); }

void TTextSearchWorkers::AbortAndJoin()
{
    // Aborting first wakes the threads that are waiting, so each join waits at most for the file a
    // thread has in hand.
    Abort();
    for (std::thread& thread : m_threads)
        if (thread.joinable())
            thread.join();
}

// A machine reporting 8 threads gets 4, and a report below 1 gets 1.
int TTextSearchWorkers::DefaultThreadCount() { return std::clamp(QThread::idealThreadCount(), 1, 4); }

int TTextSearchWorkers::RunningThreads() { return runningThreads; }

void TTextSearchWorkers::Submit(const TFindFileEntry& entry)
{
    std::unique_lock lock(m_state->Mutex);
    // This wait is what bounds the queue: the walking thread blocks at kMaxWaiting files until a
    // thread takes one.
    m_state->Changed.wait(lock, [this] { return m_state->Aborted || m_state->Waiting.size() < kMaxWaiting; });
    if (m_state->Aborted)
        return;
    // Numbers are given under the lock in call order, so the order of calls is the order the rows
    // are shown in. A file submitted after Abort is dropped and takes no number.
    m_state->Waiting.emplace_back(m_state->NextNumber++, entry);
    m_state->Changed.notify_all();
}

void TTextSearchWorkers::Finish()
{
    std::unique_lock lock(m_state->Mutex);
    m_state->Ending = true;
    m_state->Changed.notify_all();
    m_state->Changed.wait(lock, [this] {
        // Returns on Abort as well, even with files still untested.
        return m_state->Aborted || (m_state->Waiting.empty() && m_state->Busy == 0);
    });
}

void TTextSearchWorkers::Abort()
{
    std::lock_guard lock(m_state->Mutex);
    m_state->Aborted = true;
    // A thread already testing a file sees Aborted between the pieces it reads and returns at its
    // next wait.
    m_state->Waiting.clear();
    m_state->Changed.notify_all();
}
