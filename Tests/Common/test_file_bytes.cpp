#include "Common/FileBytes.h"

#include "TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstdint>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QString WrittenFile(const QByteArray& data)
{
    const QString path = TestEnv::NewTempDir() + "/large.sql";
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(data), data.size());
    return path;
}

} // namespace

TEST(FileBytes, SmallAndLargeFilesGiveTheirBytes)
{
    for (const qsizetype size : {qsizetype(0), qsizetype(10), qsizetype(3 << 20)}) {
        QByteArray data(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            data[i] = static_cast<char>(i * 7);
        TFileBytes bytes;
        ASSERT_TRUE(bytes.Load(WrittenFile(data)));
        EXPECT_TRUE(bytes.Bytes() == data) << size;
        EXPECT_FALSE(bytes.Shortened());
    }
    TFileBytes missing;
    EXPECT_FALSE(missing.Load(TestEnv::NewTempDir() + "/missing.sql"));
}

TEST(FileBytes, AFileCutShortWhileReadReadsAsZerosAndSaysSo)
{
    // Another program empties the file while its bytes are in use: the pages past the new end
    // read as zeros instead of ending the program, and the reader learns to read again.
    const QString path = WrittenFile(QByteArray(2 << 20, 'a'));
    {
        TFileBytes bytes;
        ASSERT_TRUE(bytes.Load(path));
        ASSERT_TRUE(QFile::resize(path, 4096));
        const QByteArray& data = bytes.Bytes();
        ASSERT_EQ(data.size(), 2 << 20);
        EXPECT_EQ(data.at(0), 'a');
        EXPECT_EQ(data.at(data.size() - 1), '\0');
        EXPECT_EQ(data.count('\0'), data.size() - 4096);
        EXPECT_TRUE(bytes.Shortened());
    }
    // The next file starts unmarked.
    TFileBytes next;
    ASSERT_TRUE(next.Load(WrittenFile(QByteArray(1 << 20, 'b'))));
    EXPECT_EQ(next.Bytes().count('b'), 1 << 20);
    EXPECT_FALSE(next.Shortened());
}

namespace {

// The next unmapping of this address puts a probe mapping there at once, as another thread
// could: a mapping of a one-page file over two pages, whose second page is read.
void* ProbeAddress = nullptr;
bool ProbePlaced = false;
volatile sig_atomic_t ForeignBusErrors = 0;

std::uintptr_t PageSize() { return static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)); }

// The handling in force before the file bytes' own: it counts the fault and lets the access
// read a page of zeros.
void OnForeignBusError(int, siginfo_t* info, void*)
{
    ++ForeignBusErrors;
    void* page = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(info->si_addr) & ~(PageSize() - 1));
    mmap(page, PageSize(), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
}

void PlaceProbe(void* address)
{
    const int file = memfd_create("probe", 0);
    if (file < 0 || ftruncate(file, static_cast<off_t>(PageSize())) != 0)
        return;
    void* probe = mmap(address, 2 * PageSize(), PROT_READ, MAP_PRIVATE | MAP_FIXED_NOREPLACE, file, 0);
    close(file);
    if (probe != address)
        return;
    ProbePlaced = true;
    (void)*(static_cast<volatile const char*>(probe) + PageSize());
    syscall(SYS_munmap, probe, 2 * PageSize());
}

} // namespace

// Every unmapping of this program passes here; only the armed one places the probe.
extern "C" int munmap(void* address, size_t length) noexcept
{
    const long result = syscall(SYS_munmap, address, length);
    if (result == 0 && address != nullptr && address == ProbeAddress) {
        ProbeAddress = nullptr;
        PlaceProbe(address);
    }
    return static_cast<int>(result);
}

TEST(FileBytes, AMappingPlacedWhereAFileWasIsNotTakenForTheFiles)
{
    // A process of its own, so that the handling before the file bytes' is the probe's.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            struct sigaction action = {};
            action.sa_sigaction = OnForeignBusError;
            action.sa_flags = SA_SIGINFO;
            sigemptyset(&action.sa_mask);
            sigaction(SIGBUS, &action, nullptr);
            {
                TFileBytes bytes;
                if (!bytes.Load(WrittenFile(QByteArray(1 << 20, 'a'))))
                    _exit(2);
                ProbeAddress = const_cast<char*>(bytes.Bytes().constData());
            }
            // 1: the probe's bus error was taken for the file's, and its page silently zeroed.
            _exit(!ProbePlaced ? 3 : ForeignBusErrors == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
