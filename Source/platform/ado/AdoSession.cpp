#include "platform/ado/AdoSession.h"

#include "Common/VectorState.h"

#include <algorithm>
#include <chrono>
#include <thread>

TAdoWorker::~TAdoWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void TAdoWorker::Post(std::function<void()> job)
{
    std::lock_guard lock(m_mutex);
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Run(); });
    m_jobs.push_back(std::move(job));
    ++m_queued;
    ++m_busy;
    m_wake.notify_one();
}

void TAdoWorker::WaitIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_busy == 0; });
}

void TAdoWorker::Run()
{
    for (;;) {
        // A script posts its statements one after another, each within microseconds of the last
        // completion: look for the next job for a moment before sleeping, since waking a sleeping
        // thread costs more than a short statement itself.
        const auto spinUntil = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
        while (m_queued.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < spinUntil)
            std::this_thread::yield();
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return; // stopping with nothing left to do
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            --m_queued;
        }
        // The thread began with its starter's vector state, and an earlier job may have left it dirty.
        ClearUpperVectorState();
        job();
        job = nullptr; // what the job held is released before it counts as done
        std::lock_guard lock(m_mutex);
        if (--m_busy == 0)
            m_idle.notify_all();
    }
}

TAdoWatchdog::~TAdoWatchdog()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void TAdoWatchdog::Arm(int seconds, std::function<void()> onExpiry)
{
    if (seconds <= 0)
        return;
    std::lock_guard lock(m_mutex);
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Run(); });
    m_onExpiry = std::move(onExpiry);
    m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    m_armed = true;
    // Statement after statement re-arms with a later deadline: the thread need not wake for
    // that, only for a deadline before the moment it wakes anyway.
    if (m_deadline < m_sleepUntil)
        m_wake.notify_all();
}

void TAdoWatchdog::Disarm()
{
    // The thread finds the watchdog disarmed when it wakes.
    std::unique_lock lock(m_mutex);
    m_armed = false;
    m_onExpiry = nullptr;
    m_fired.wait(lock, [this] { return !m_firing; });
}

void TAdoWatchdog::FireIfDue(std::chrono::steady_clock::time_point now)
{
    std::unique_lock lock(m_mutex);
    FireIfDue(lock, now);
}

bool TAdoWatchdog::FireIfDue(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point now)
{
    if (!m_armed || now < m_deadline)
        return false;
    auto expiry = std::move(m_onExpiry);
    m_armed = false;
    m_firing = true;
    lock.unlock();
    if (expiry)
        expiry();
    expiry = nullptr; // what it captured goes before Disarm may return
    lock.lock();
    m_firing = false;
    m_fired.notify_all();
    return true;
}

void TAdoWatchdog::Run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (FireIfDue(lock, std::chrono::steady_clock::now()))
            continue;
        m_sleepUntil = m_armed ? m_deadline : std::chrono::steady_clock::time_point::max();
        if (m_armed)
            m_wake.wait_until(lock, m_sleepUntil);
        else
            m_wake.wait(lock);
    }
}

void TAdoRunControl::Attach(TAdoDriverStatement* statement)
{
    std::lock_guard lock(StatementMutex);
    Statement = statement;
    // Under the lock Cancel takes: a cancel of this run always comes after.
    if (statement)
        statement->ForgetCancel();
}

void TAdoRunControl::Detach()
{
    std::lock_guard lock(StatementMutex);
    Statement = nullptr;
}

void TAdoRunControl::Cancel(bool timedOut)
{
    if (timedOut)
        TimedOut = true;
    CancelRequested = true;
    // A background fetch stops at its next step on the flag alone. The statement's own cancel
    // calls into the driver only while the statement executes (AdoOdbcCancel.h): a fetch, the
    // open's first one included, stops between rows.
    std::lock_guard lock(StatementMutex);
    if (Statement && Executing)
        Statement->Cancel();
}

void TAdoRunControl::Start()
{
    std::lock_guard lock(m_doneMutex);
    m_done = false;
}

void TAdoRunControl::MarkDone()
{
    // Notified under the lock: the waiter may free this object as soon as it sees the flag.
    std::lock_guard lock(m_doneMutex);
    m_done = true;
    m_doneWake.notify_all();
}

void TAdoRunControl::WaitDone()
{
    std::unique_lock lock(m_doneMutex);
    m_doneWake.wait(lock, [this] { return m_done; });
}

TAdoSession::~TAdoSession()
{
    // Jobs still queued finish first; they hold the session alive through their own pointers.
    m_worker.reset();
    m_watchdog.reset();
    std::lock_guard lock(DriverLock);
    if (Driver) {
        try {
            Driver->Close();
        } catch (...) {
        }
        Driver.reset();
    }
}

TAdoWorker& TAdoSession::Worker()
{
    std::lock_guard lock(m_lazyMutex);
    if (!m_worker)
        m_worker = std::make_unique<TAdoWorker>();
    return *m_worker;
}

TAdoWatchdog& TAdoSession::Watchdog()
{
    std::lock_guard lock(m_lazyMutex);
    if (!m_watchdog)
        m_watchdog = std::make_unique<TAdoWatchdog>();
    return *m_watchdog;
}

void TAdoSession::AddRun(TAdoRunControl* run)
{
    std::lock_guard lock(m_runsMutex);
    m_runs.push_back(run);
    if (Closing)
        run->Cancel();
}

void TAdoSession::RemoveRun(TAdoRunControl* run)
{
    std::lock_guard lock(m_runsMutex);
    m_runs.erase(std::remove(m_runs.begin(), m_runs.end(), run), m_runs.end());
}

void TAdoSession::CancelRuns()
{
    std::lock_guard lock(m_runsMutex);
    Closing = true;
    for (TAdoRunControl* run : m_runs)
        run->Cancel();
}

QString TAdoSession::SourceName() const
{
    return Driver ? Driver->SourceName() : QString();
}

TAdoErrorInfo TAdoSession::ErrorFor(const TAdoRunControl& run, const TAdoErrorInfo& driverError) const
{
    if (!run.TimedOut)
        return driverError;
    TAdoErrorInfo info = driverError;
    info.SqlState = QStringLiteral("HYT00");
    info.Description = QStringLiteral("タイムアウトしました。コマンドの実行が制限時間を超えました。");
    if (info.Source.isEmpty())
        info.Source = SourceName();
    return info;
}

void TAdoSession::KeepPrepared(TAdoPreparedStatement* prepared)
{
    std::lock_guard lock(m_preparedMutex);
    if (std::find(m_prepared.begin(), m_prepared.end(), prepared) == m_prepared.end())
        m_prepared.push_back(prepared);
}

void TAdoSession::ForgetPrepared(TAdoPreparedStatement* prepared)
{
    std::lock_guard lock(m_preparedMutex);
    m_prepared.erase(std::remove(m_prepared.begin(), m_prepared.end(), prepared), m_prepared.end());
}

void TAdoSession::ReleasePrepared()
{
    std::lock_guard lock(m_preparedMutex);
    for (TAdoPreparedStatement* prepared : m_prepared) {
        prepared->Statement.reset();
        prepared->Sql.clear();
    }
}
