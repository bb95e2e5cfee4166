#pragma once
// Holds a thread of the data-access layer at one of its hand-off points, or a connection's worker
// with the driver in its hands, so that a test can free or cancel from its own thread exactly
// while the other side is there.
#include "WaitUntil.h"
#include "platform/ado/AdoHandOff.h"
#include "platform/ado/AdoSession.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

// While it lives, the first thread that passes the point (handing over the subject, when one is
// given) waits there until Release; every other pass goes on at once. Released at the latest
// when it goes.
class TAdoHandOffHold {
public:
    explicit TAdoHandOffHold(TAdoHandOff point, const void* subject = nullptr)
    {
        TState& state = Shared();
        {
            std::lock_guard lock(state.Mutex);
            state.Point = point;
            state.Wanted = subject;
            state.Passed = nullptr;
            state.Armed = true;
            state.Held = false;
            state.Passes.clear();
        }
        AdoHandOffHook.store(&Pass);
    }
    ~TAdoHandOffHold()
    {
        AdoHandOffHook.store(nullptr);
        Release();
    }
    TAdoHandOffHold(const TAdoHandOffHold&) = delete;
    TAdoHandOffHold& operator=(const TAdoHandOffHold&) = delete;

    // Waits until a thread is held at the point; false when none came within the hang guard.
    bool WaitUntilHeld()
    {
        TState& state = Shared();
        std::unique_lock lock(state.Mutex);
        return state.Changed.wait_for(lock, std::chrono::milliseconds(kHangGuardMs), [&] { return state.Held; });
    }

    void Release()
    {
        TState& state = Shared();
        {
            std::lock_guard lock(state.Mutex);
            state.Armed = false;
        }
        state.Changed.notify_all();
    }

    // How often any thread passed a point (held or not) since the hold was made.
    int Passes(TAdoHandOff point) const
    {
        TState& state = Shared();
        std::lock_guard lock(state.Mutex);
        const auto found = state.Passes.find(point);
        return found == state.Passes.end() ? 0 : found->second;
    }

    // Runs the action on this thread while the held thread stays at the point; true when the
    // action returned before it was let go. An action that waits for the held thread would
    // wait for good: the hold is then released after the hang guard, and false is returned.
    template <typename Action>
    bool ReturnsWhileHeld(Action action)
    {
        std::atomic<bool> returned{false};
        std::mutex mutex;
        std::condition_variable changed;
        std::atomic<bool> releasedFirst{false};
        std::thread guard([&] {
            std::unique_lock lock(mutex);
            if (!changed.wait_for(lock, std::chrono::milliseconds(kHangGuardMs), [&] { return returned.load(); })) {
                releasedFirst = true;
                Release();
            }
        });
        action();
        {
            std::lock_guard lock(mutex);
            returned = true;
        }
        changed.notify_all();
        guard.join();
        return !releasedFirst;
    }

    // What the held thread handed over at the point (null before one came).
    const void* Subject() const
    {
        TState& state = Shared();
        std::lock_guard lock(state.Mutex);
        return state.Passed;
    }

private:
    // Outlives every hold: a thread may pass a point just as a hold goes.
    struct TState {
        std::mutex Mutex;
        std::condition_variable Changed;
        TAdoHandOff Point{};
        const void* Wanted = nullptr;
        const void* Passed = nullptr;
        bool Armed = false;
        bool Held = false;
        std::map<TAdoHandOff, int> Passes;
    };

    static TState& Shared()
    {
        static TState state;
        return state;
    }

    static void Pass(TAdoHandOff point, const void* subject)
    {
        TState& state = Shared();
        std::unique_lock lock(state.Mutex);
        ++state.Passes[point];
        if (!state.Armed || state.Held || point != state.Point || (state.Wanted && subject != state.Wanted))
            return;
        state.Held = true;
        state.Passed = subject;
        state.Changed.notify_all();
        state.Changed.wait(lock, [&] { return !state.Armed; });
    }
};

// Holds the driver of a connection from its worker, as another document's long statement does:
// once made, the worker keeps the driver's lock until Release (at the latest when the hold goes),
// and whatever is posted to the worker after it waits behind it.
class TAdoDriverHold {
public:
    explicit TAdoDriverHold(TAdoSession& session) : m_state(std::make_shared<TState>())
    {
        // The job keeps its state: it may still be on its way out when the hold goes. The
        // session outlives the job (its connection waits for the worker's jobs).
        session.Worker().Post([state = m_state, &session] {
            std::lock_guard driver(session.DriverLock);
            std::unique_lock lock(state->Mutex);
            state->Holding = true;
            state->Changed.notify_all();
            state->Changed.wait(lock, [&] { return state->Released; });
        });
        std::unique_lock lock(m_state->Mutex);
        if (!m_state->Changed.wait_for(lock, std::chrono::milliseconds(kHangGuardMs), [&] { return m_state->Holding; }))
            ADD_FAILURE() << "the worker never took the driver";
    }
    ~TAdoDriverHold() { Release(); }
    TAdoDriverHold(const TAdoDriverHold&) = delete;
    TAdoDriverHold& operator=(const TAdoDriverHold&) = delete;

    void Release()
    {
        {
            std::lock_guard lock(m_state->Mutex);
            m_state->Released = true;
        }
        m_state->Changed.notify_all();
    }

private:
    struct TState {
        std::mutex Mutex;
        std::condition_variable Changed;
        bool Holding = false;
        bool Released = false;
    };
    std::shared_ptr<TState> m_state;
};
