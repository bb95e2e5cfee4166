#include "windows/TerminationRequests.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

extern "C" void WriteSignalByte(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[0], &byte, 1);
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
    if (g_signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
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
    char bytes[16];
    [[maybe_unused]] const ssize_t read = ::read(g_signalPipe[1], bytes, sizeof bytes);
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
