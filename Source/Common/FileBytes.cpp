#include "Common/FileBytes.h"

#include "Common/RegularFile.h"
#include "Common/VgError.h"

#if defined(__linux__)
#include <atomic>
#include <cstdint>
#include <mutex>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__linux__)
namespace {

// Below this size reading costs less than setting up and tearing down a mapping.
constexpr qint64 MappingThreshold = 256 * 1024;

// A mapped file that another program cuts short while it is read would end this program with
// SIGBUS at the first page past the new end. Such a page is replaced by a page of zeros instead,
// and the mapping is marked so its reader reads the file again. The mappings in use are kept in
// a fixed table that the signal handler reads without locks.
struct TWatchedMapping {
    std::atomic<bool> InUse{false};
    std::atomic<std::uintptr_t> Begin{0};
    std::atomic<std::uintptr_t> End{0};
    std::atomic<bool> Shortened{false};
};

TWatchedMapping WatchedMappings[16];
std::uintptr_t PageSize = 4096;
struct sigaction PreviousBusAction;

void OnBusError(int signal, siginfo_t* info, void* context)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (info->si_code > 0) { // raised by an access, not sent by a process
        for (TWatchedMapping& mapping : WatchedMappings) {
            // A free entry has no begin; one being freed loses its begin before its end.
            const std::uintptr_t begin = mapping.Begin.load();
            if (begin == 0 || address < begin || address >= mapping.End.load())
                continue;
            void* page = reinterpret_cast<void*>(address & ~(PageSize - 1));
            if (mmap(page, PageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
                mapping.Shortened.store(true);
                return; // the access is retried and reads zeros
            }
        }
    }
    // Not one of ours: the handling in force before applies (a retried access faults again).
    (void)context;
    sigaction(SIGBUS, &PreviousBusAction, nullptr);
    if (info->si_code <= 0)
        raise(signal);
}

bool WatchingInstalled()
{
    static const bool installed = [] {
        PageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        struct sigaction action = {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        return sigaction(SIGBUS, &action, &PreviousBusAction) == 0;
    }();
    return installed;
}

// A free entry of the table for [begin, begin + size), or null when all are taken.
TWatchedMapping* StartWatching(void* begin, qint64 size)
{
    if (!WatchingInstalled())
        return nullptr;
    for (TWatchedMapping& mapping : WatchedMappings) {
        bool expected = false;
        if (!mapping.InUse.compare_exchange_strong(expected, true))
            continue;
        mapping.Shortened.store(false);
        mapping.End.store(reinterpret_cast<std::uintptr_t>(begin) + static_cast<std::uintptr_t>(size));
        mapping.Begin.store(reinterpret_cast<std::uintptr_t>(begin));
        return &mapping;
    }
    return nullptr;
}

void StopWatching(TWatchedMapping* mapping)
{
    mapping->Begin.store(0);
    mapping->End.store(0);
    mapping->InUse.store(false);
}

} // namespace
#endif

TFileBytes::~TFileBytes()
{
#if defined(__linux__)
    if (m_mapped) {
        // Unwatched first: once unmapped, the addresses may be handed to a new mapping at once,
        // whose bus errors must not be taken for this file's.
        StopWatching(static_cast<TWatchedMapping*>(m_watch));
        munmap(m_mapped, static_cast<size_t>(m_mappedSize));
    }
#endif
}

bool TFileBytes::Load(const QString& fileName)
{
    QFile file(fileName);
    if (!OpenRegularFileForReading(file))
        return false;
#if defined(__linux__)
    const qint64 size = file.size();
    if (size >= MappingThreshold) {
        // Private and read-only: the text is decoded from the pages the system already holds,
        // populated in one call rather than one fault at a time.
        void* mapped = mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE,
                            file.handle(), 0);
        if (mapped != MAP_FAILED) {
            if (TWatchedMapping* watch = StartWatching(mapped, size)) {
                m_mapped = mapped;
                m_mappedSize = size;
                m_watch = watch;
                m_bytes = QByteArray::fromRawData(static_cast<const char*>(mapped), size);
                return true;
            }
            munmap(mapped, static_cast<size_t>(size));
        }
    }
#endif
    m_bytes = ReadOpenedFile(file);
    return true;
}

bool TFileBytes::Shortened() const
{
#if defined(__linux__)
    return m_watch && static_cast<const TWatchedMapping*>(m_watch)->Shortened.load();
#else
    return false;
#endif
}

QByteArray ReadOpenedFile(QFile& file)
{
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EVgError(QStringLiteral("ファイル \"%1\" を読み込めません。%2").arg(file.fileName(), file.errorString()));
    return data;
}
