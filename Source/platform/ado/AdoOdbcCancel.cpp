#include "platform/ado/AdoOdbcCancel.h"

#include "platform/ado/AdoHandOff.h"

#include <algorithm>
#include <chrono>

TAdoOdbcCancel::~TAdoOdbcCancel()
{
    EndExecution();
}

void TAdoOdbcCancel::SetHandle(SQLHSTMT handle)
{
    std::lock_guard lock(m_mutex);
    m_handle = handle;
}

bool TAdoOdbcCancel::BeginExecution()
{
    // Under the lock Cancel takes: a cancel either comes before (and is seen here) or finds the
    // statement executing (and is repeated until it lands).
    std::lock_guard lock(m_mutex);
    if (m_flag.Raised())
        return false;
    m_executing = true;
    return true;
}

void TAdoOdbcCancel::EndExecution()
{
    std::thread repeater;
    {
        std::lock_guard lock(m_mutex);
        m_executing = false;
        repeater = std::move(m_repeater);
    }
    m_ended.notify_all();
    if (repeater.joinable())
        repeater.join();
}

void TAdoOdbcCancel::Cancel()
{
    std::lock_guard lock(m_mutex);
    m_flag.Raise();
    // Outside an execution the flag alone stops what runs on the handle.
    if (!m_handle || !m_executing)
        return;
    if (!m_repeater.joinable())
        m_repeater = std::thread([this] { Repeat(); });
}

void TAdoOdbcCancel::Forget()
{
    std::lock_guard lock(m_mutex);
    m_flag.Lower();
}

void TAdoOdbcCancel::Repeat()
{
    using namespace std::chrono_literals;
    std::unique_lock lock(m_mutex);
    auto pause = 10ms;
    while (m_executing && m_handle) {
        AdoPassHandOff(TAdoHandOff::DriverCancelling, m_handle);
        SQLCancel(m_handle);
        m_ended.wait_for(lock, pause, [this] { return !m_executing; });
        pause = std::min(pause * 2, std::chrono::milliseconds(200));
    }
}
