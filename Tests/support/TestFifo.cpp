/*
 * Creates the FIFO in a fresh folder and starts a watchdog thread that waits one second and then,
 * every 20 ms, looks for a reader by opening the writing end without blocking. The destructor
 * stops and joins the thread before removing the FIFO, so the thread never opens a path that has
 * been removed.
 */
#include "TestFifo.h"

#include "TestEnv.h"

#include <QFile>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TestFifo::TestFifo() : m_path(TestEnv::NewTempDir() + QStringLiteral("/pipe.sql"))
{
    ::mkfifo(QFile::encodeName(m_path).constData(), 0600);
    m_watchdog = std::thread([this] {
        using namespace std::chrono;
        const auto deadline = steady_clock::now() + seconds(1);
        while (!m_stop) {
            std::this_thread::sleep_for(milliseconds(20));
            if (steady_clock::now() < deadline)
                continue;
            // Opening the writing end without blocking succeeds only while someone reads.
            const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                m_readerWasStuck = true;
                ::close(fd);
            }
        }
    });
}

TestFifo::~TestFifo()
{
    m_stop = true;
    m_watchdog.join();
    QFile::remove(m_path);
}
