#pragma once
// The content tests of a threaded text search, spread over a few threads: the walk hands the
// files over as it finds them, each thread tests them with a pattern compiled for it, and the
// hits reach the rows in the order the walk found them. The files waiting are bounded, and only
// one large file is held in memory at a time.
#include <QString>

#include <chrono>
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
    // Aborts; the threads that have ended are joined, those still busy (a long file, a stuck
    // read) are left to end on their own, holding nothing of the window.
    ~TTextSearchWorkers();
    TTextSearchWorkers(const TTextSearchWorkers&) = delete;
    TTextSearchWorkers& operator=(const TTextSearchWorkers&) = delete;

    // The walking thread: the next file in walk order (waits while too many are waiting).
    void Submit(const TFindFileEntry& entry);
    // The walking thread, at the end of the walk: waits until every file handed over is tested.
    void Finish();
    // Any thread: drops the files waiting and stops the threads after their current file.
    void Abort();
    // Aborts and waits at most `time` for every thread to end, then as the destructor does.
    void AbortAndJoin(std::chrono::milliseconds time);

    static int DefaultThreadCount();

private:
    void ReleaseThreads();

    std::shared_ptr<TTextSearchWorkersState> m_state;
    std::vector<std::thread> m_threads;
};
