#pragma once
// The content tests of a threaded text search, spread over a few threads: the walk hands the
// files over as it finds them, each thread tests them with a pattern compiled for it, and the
// hits reach the rows in the order the walk found them. The files waiting are bounded, and only
// one large file is held in memory at a time. A stop reaches a thread between two pieces of the
// file it reads, so stopping and joining are prompt.
#include <QString>

#include <memory>
#include <thread>
#include <vector>

struct TFindFileEntry;
class TTextSearchRows;
class TTextSearchWorkersState;

class TTextSearchWorkers {
public:
    // The phrase and options must have passed TTextSearchContent::Prepare.
    TTextSearchWorkers(const QString& phrase, bool ignoreCase, bool regExp, std::shared_ptr<TTextSearchRows> rows,
                       int threads);
    // Aborts and joins every thread.
    ~TTextSearchWorkers();
    TTextSearchWorkers(const TTextSearchWorkers&) = delete;
    TTextSearchWorkers& operator=(const TTextSearchWorkers&) = delete;

    // The walking thread: the next file in walk order (waits while too many are waiting).
    void Submit(const TFindFileEntry& entry);
    // The walking thread, at the end of the walk: waits until every file handed over is tested.
    void Finish();
    // Any thread: drops the files waiting and stops the threads after their current file.
    void Abort();
    // Aborts and waits for every thread to end.
    void AbortAndJoin();

    static int DefaultThreadCount();
    // The testing threads of every search in the process that have started and not ended.
    static int RunningThreads();

private:
    std::shared_ptr<TTextSearchWorkersState> m_state;
    std::vector<std::thread> m_threads;
};
