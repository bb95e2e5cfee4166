#include "documents/CsvRecordFeed.h"

#include "Common/VgError.h"
#include "platform/csv/CsvReader.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The writer's statements and the server's replies alternate, so the import goes at the pace of
// that pair; this thread only has to stay a few batches ahead, and it wakes each time the writer
// takes or gives back a batch. The scheduler often wakes the two threads onto one CPU, and at
// equal priority the writer then waits for the reader's turn at every reply: whole imports ran
// about a fifth slower that way. A lower priority (relative to the process's own, never higher)
// lets the writer go first whenever they meet; the reader still has any CPU to itself.
void GiveTheWriterPrecedence()
{
    constexpr int kNicer = 10;
    const pid_t thread = gettid();
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, id_t(thread));
    if (errno == 0)
        setpriority(PRIO_PROCESS, id_t(thread), std::min(nice + kNicer, 19));
}

} // namespace

void TCsvTypedBatch::Clear()
{
    Lines.clear();
    Errors.clear();
    Ends.clear();
    Fields.clear();
    Values.clear();
}

TCsvRecordFeed::TCsvRecordFeed(const QString& fileName, bool skipHeader, TTypeRecord typeRecord)
    : m_fileName(fileName), m_skipHeader(skipHeader), m_typeRecord(std::move(typeRecord))
{
    m_thread = std::thread([this] { Read(); });
}

TCsvRecordFeed::~TCsvRecordFeed()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

bool TCsvRecordFeed::Next(TCsvTypedBatch& batch)
{
    std::unique_lock lock(m_mutex);
    if (batch.Values.capacity() > 0 || !batch.Lines.empty())
        m_spare.push_back(std::move(batch));
    batch = TCsvTypedBatch();
    m_changed.wait(lock, [&] { return !m_ready.empty() || m_ended; });
    if (m_ready.empty()) {
        if (m_error)
            std::rethrow_exception(std::exchange(m_error, nullptr));
        return false;
    }
    batch = std::move(m_ready.front());
    m_ready.pop_front();
    lock.unlock();
    m_changed.notify_all();
    return true;
}

void TCsvRecordFeed::GiveBack(QVariantList& values)
{
    std::unique_lock lock(m_mutex);
    if (m_ended) {
        // Nobody reads any more: end them here.
        lock.unlock();
        values.clear();
        return;
    }
    m_givenBack.push_back(std::move(values));
    values = QVariantList();
    if (!m_emptyLists.empty()) {
        values = std::move(m_emptyLists.back());
        m_emptyLists.pop_back();
    }
    lock.unlock();
    m_changed.notify_all();
}

TCsvTypedBatch TCsvRecordFeed::Spare()
{
    TCsvTypedBatch batch;
    {
        std::lock_guard lock(m_mutex);
        if (!m_spare.empty()) {
            batch = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    batch.Clear();
    return batch;
}

bool TCsvRecordFeed::Hand(TCsvTypedBatch& batch)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!m_givenBack.empty()) {
            std::vector<QVariantList> lists;
            lists.swap(m_givenBack);
            lock.unlock();
            for (QVariantList& list : lists)
                list.clear();
            lock.lock();
            for (QVariantList& list : lists)
                m_emptyLists.push_back(std::move(list));
            continue;
        }
        if (m_stopped)
            return false;
        if (m_ready.size() < kWaitingBatches)
            break;
        m_changed.wait(lock);
    }
    m_ready.push_back(std::move(batch));
    lock.unlock();
    m_changed.notify_all();
    return true;
}

void TCsvRecordFeed::Read()
{
    GiveTheWriterPrecedence();
    std::exception_ptr error;
    TCsvTypedBatch batch = Spare();
    bool stopped = false;
    try {
        TCsvReader reader(m_fileName);
        if (m_skipHeader)
            reader.NextHeader();
        while (!stopped && reader.Next()) {
            const qsizetype start = qsizetype(batch.Fields.size());
            batch.Lines.push_back(reader.Line());
            try {
                m_typeRecord(reader.Fields(), batch.Fields, batch.Values);
                batch.Errors.emplace_back();
            } catch (const EVgError& refused) {
                batch.Fields.resize(size_t(start));
                batch.Values.resize(start);
                batch.Errors.emplace_back(refused.message());
            }
            batch.Ends.push_back(qsizetype(batch.Fields.size()));
            if (batch.Count() >= kRecordsPerBatch) {
                stopped = !Hand(batch);
                batch = Spare();
            }
        }
    } catch (...) {
        // The records before the error go first: they come before it in the file.
        error = std::current_exception();
    }
    if (!stopped && batch.Count() > 0)
        Hand(batch);
    std::vector<QVariantList> left; // ended here, with the lock let go
    {
        std::lock_guard lock(m_mutex);
        m_error = error;
        m_ended = true;
        left.swap(m_givenBack);
    }
    m_changed.notify_all();
}
