#pragma once
#include "platform/ado/AdoDriver.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The engine side of one connection, shared by the connection, its commands and datasets (jobs
// on the worker use it through a plain pointer: the connection waits for them before it lets
// the session go, so the session is never destroyed on its own worker): the open driver connection, the lock that serialises
// driver calls, the worker thread, and the watchdog that enforces command timeouts.

// Runs jobs one after another on a thread of its own.
class TAdoWorker {
public:
    TAdoWorker() = default;
    ~TAdoWorker();
    void Post(std::function<void()> job);
    // Blocks until every posted job has run (not to be called from a job).
    void WaitIdle();

private:
    void Run();
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    int m_busy = 0;
    std::atomic<int> m_queued{0};   // jobs posted and not yet taken, read without the lock
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

// Calls a function when a deadline passes before Disarm.
class TAdoWatchdog {
public:
    TAdoWatchdog() = default;
    ~TAdoWatchdog();
    // seconds <= 0 arms nothing.
    void Arm(int seconds, std::function<void()> onExpiry);
    // After it returns the function is not running and will not run: a call that had already
    // started is waited for (it may reach what the caller is about to free).
    void Disarm();
    // What the thread does when it wakes, as if the clock read `now`: runs the function when
    // the deadline has passed by then and it is still armed. A test passes a deadline with it
    // without waiting for the clock.
    void FireIfDue(std::chrono::steady_clock::time_point now);

private:
    void Run();
    // Under the lock (released while the function runs); true when it ran.
    bool FireIfDue(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point now);
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::function<void()> m_onExpiry;
    std::chrono::steady_clock::time_point m_deadline;
    // When the thread wakes next by itself (max while it waits for an Arm).
    std::chrono::steady_clock::time_point m_sleepUntil = std::chrono::steady_clock::time_point::max();
    bool m_armed = false;
    bool m_firing = false;
    std::condition_variable m_fired;
    bool m_stopping = false;
    std::thread m_thread;
};

// Cancel, timeout and state flags of one statement run, shared between the thread that runs it
// and the threads that may cancel it.
struct TAdoRunControl {
    std::atomic<bool> Executing{false};
    std::atomic<bool> Fetching{false};
    std::atomic<bool> CancelRequested{false};
    std::atomic<bool> TimedOut{false};

    // The statement being run, so that Cancel can reach it. Whoever attaches one detaches it
    // before it is freed, on every way out (a guard made before attaching).
    void Attach(TAdoDriverStatement* statement);
    void Detach();
    // Sets the flag and stops the statement; returns at once.
    void Cancel(bool timedOut = false);
    // The run has finished (the thread that ran it says so); WaitDone blocks until then.
    void Start();
    void MarkDone();
    void WaitDone();

    std::mutex StatementMutex;
    TAdoDriverStatement* Statement = nullptr;

private:
    std::mutex m_doneMutex;
    std::condition_variable m_doneWake;
    bool m_done = true;
};

class TAdoSession {
public:
    TAdoSession() = default;
    ~TAdoSession();

    // Driver calls of this connection hold this lock.
    std::mutex DriverLock;
    std::unique_ptr<TAdoDriverConnection> Driver; // null while closed
    // Readable without the lock, which a long statement may hold.
    std::atomic<bool> IsOpen{false};
    std::atomic<bool> InTransaction{false};
    std::atomic<int> Running{0};                   // statements executing now

    TAdoWorker& Worker();
    TAdoWatchdog& Watchdog();

    // Statements running now, so that closing the connection can stop them first.
    void AddRun(TAdoRunControl* run);
    void RemoveRun(TAdoRunControl* run);
    // Also cancels the statements that start from now until the connection opens again.
    void CancelRuns();
    std::atomic<bool> Closing{false};

    // Statements commands keep prepared; ReleasePrepared (under DriverLock, before the driver
    // closes) lets them all go.
    void KeepPrepared(TAdoPreparedStatement* prepared);
    void ForgetPrepared(TAdoPreparedStatement* prepared);
    void ReleasePrepared();

    // The error a run ends with when it was cancelled or timed out, from the driver's error.
    TAdoErrorInfo ErrorFor(const TAdoRunControl& run, const TAdoErrorInfo& driverError) const;
    QString SourceName() const;

private:
    std::mutex m_preparedMutex;
    std::vector<TAdoPreparedStatement*> m_prepared;
    std::mutex m_runsMutex;
    std::vector<TAdoRunControl*> m_runs;
    std::unique_ptr<TAdoWorker> m_worker;
    std::unique_ptr<TAdoWatchdog> m_watchdog;
    std::mutex m_lazyMutex;
};
