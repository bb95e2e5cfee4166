#pragma once
#include <QObject>
#include <QPointer>

class QSocketNotifier;
class QWidget;

// SIGTERM (and SIGHUP, which a closing terminal sends) and the end of the desktop session close
// the main window the way its close button does, so that its close handling runs and settings
// and layouts are written. A signal handler may do almost nothing, so it only writes a byte to a
// socket pair; the notifier turns that byte into a close request on the UI thread.
class TTerminationRequests : public QObject {
    Q_OBJECT
public:
    explicit TTerminationRequests(QWidget* mainWindow, QObject* parent = nullptr);
    ~TTerminationRequests() override;

    // How many close requests reached the main window (tests follow it).
    int RequestCount() const { return m_requests; }

private:
    void SignalArrived();
    void RequestClose();

    QPointer<QWidget> m_mainWindow;
    QSocketNotifier* m_notifier = nullptr;
    int m_requests = 0;
};
