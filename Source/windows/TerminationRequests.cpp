#include "windows/TerminationRequests.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

extern "C" void WriteSignalByte(int)
{
    // The socket does not block: when it is full, a request is pending already, and a handler
    // that waited for the window's thread to read would stop that very thread for good.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[0], &byte, 1);
    errno = savedErrno;
}

void InstallHandler(int signalNumber, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, nullptr);
}

} // namespace

TTerminationRequests::TTerminationRequests(QWidget* mainWindow, QObject* parent)
    : QObject(parent)
    , m_mainWindow(mainWindow)
{
    if (g_signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        g_signalPipe[0] = g_signalPipe[1] = -1;
    if (g_signalPipe[1] >= 0) {
        m_notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &TTerminationRequests::SignalArrived);
        InstallHandler(SIGTERM, WriteSignalByte);
        InstallHandler(SIGHUP, WriteSignalByte);
    }
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { RequestClose(); });
    }
}

TTerminationRequests::~TTerminationRequests()
{
    InstallHandler(SIGTERM, SIG_DFL);
    InstallHandler(SIGHUP, SIG_DFL);
}

void TTerminationRequests::SignalArrived()
{
    // However many signals came since the last read, they ask for one close.
    char bytes[256];
    while (::read(g_signalPipe[1], bytes, sizeof bytes) > 0) {
    }
    RequestClose();
}

void TTerminationRequests::RequestClose()
{
    ++m_requests;
    // Queued, so a request that arrives while a query waits in its loop is handled by the
    // window's own close logic (which asks to cancel first) rather than in the middle of it.
    if (m_mainWindow)
        QMetaObject::invokeMethod(m_mainWindow, "close", Qt::QueuedConnection);
}
