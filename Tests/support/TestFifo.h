#pragma once
#include <QString>
#include <atomic>
#include <thread>

// A FIFO in a private folder, for tests of code that must refuse one. Should the code under test
// open it for reading anyway, a watchdog opens the writing end after a second and closes it, so
// the reader sees the end of the file and the test fails instead of hanging.
class TestFifo {
public:
    TestFifo();
    ~TestFifo();
    TestFifo(const TestFifo&) = delete;
    TestFifo& operator=(const TestFifo&) = delete;

    const QString& Path() const { return m_path; }
    // True when the watchdog had to release a reader.
    bool ReaderWasStuck() const { return m_readerWasStuck; }

private:
    QString m_path;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_readerWasStuck{false};
    std::thread m_watchdog;
};
