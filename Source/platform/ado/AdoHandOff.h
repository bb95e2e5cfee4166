#pragma once
#include <atomic>

// Moments at which one thread hands another something the other side may free or cancel at any
// time. A test installs a hook to hold a thread at one of them and act from the other side
// exactly then; in normal use no hook is installed, and passing a point costs one relaxed load.
enum class TAdoHandOff {
    // A fetch step run on the connection's worker is over (the window's thread no longer waits
    // for it, so it may free the dataset now) and its end is about to be posted to the window's
    // thread. Subject: the object the call is posted to.
    FetchStepEndPosting,
    // A statement has just been attached to its run control, so that a cancel can reach it, and
    // the run has not yet looked for a cancel. Subject: the run control.
    StatementAttached,
    // An open's statement has run and is about to fetch its first rows on the thread that runs
    // it; the run still counts as executing, so a cancel reaches the statement. Subject: the run
    // control.
    FirstFetchStarting,
    // A cancel is about to call into a statement's driver handle from a thread other than the
    // one running the statement (allowed only while the statement executes). Subject: the
    // handle.
    DriverCancelling,
};

using TAdoHandOffHook = void (*)(TAdoHandOff point, const void* subject);

inline std::atomic<TAdoHandOffHook> AdoHandOffHook{nullptr};

inline void AdoPassHandOff(TAdoHandOff point, const void* subject)
{
    if (const TAdoHandOffHook hook = AdoHandOffHook.load(std::memory_order_relaxed))
        hook(point, subject);
}
