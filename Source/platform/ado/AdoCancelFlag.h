#pragma once
#include <atomic>

// A statement's cancel kept as a flag, because an engine's own interrupt is lost when it comes
// before the engine runs anything. Raised from any thread by Cancel; lowered when the layer
// begins a new run on the statement, so that a cancel of an earlier run does not stop it.
class TAdoCancelFlag {
public:
    void Raise() noexcept { m_raised.store(true); }
    void Lower() noexcept { m_raised.store(false); }
    bool Raised() const noexcept { return m_raised.load(); }

private:
    std::atomic<bool> m_raised{false};
};
