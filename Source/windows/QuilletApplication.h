#pragma once
#include "core/Prompter.h"

#include <QApplication>
#include <exception>

// The application object. An exception that reaches Qt's event delivery is shown in the
// standard error box (error icon, OK) and the event loop goes on, as the message loop of the
// system shows a failure that no command caught. That covers the executor's waits too: they
// deliver events through the same notify.
class TQuilletApplication : public QApplication {
    Q_OBJECT
public:
    // Names the application and sets it up with ConfigureApplication.
    TQuilletApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// What every window of the process shares: organisation and application names for the
// settings, the program icon, the default font (the Windows interface face, see SystemUIFont)
// and Qt's own Japanese texts (standard buttons, file dialogs).
// No display name is set: Qt would append it to every caption ("... — Velgrano Quillet"), and
// the main window's caption already is the title and the project alone. True when Qt's
// Japanese translation was found and installed.
bool ConfigureApplication();

// The standard error box for an exception: its own message for the system's failures, the
// library's text for any other.
void ShowStandardError(const std::exception& error);

// Runs one event delivery. Qt cannot carry an exception through its event loop, so whatever
// the delivery raises ends here, in the standard error box, and the event counts as unhandled.
template <class Delivery>
bool DeliverShowingErrors(Delivery&& delivery)
{
    try {
        return delivery();
    } catch (const std::exception& error) {
        ShowStandardError(error);
    } catch (...) {
        ShowErrorMessage(QStringLiteral("予期しない例外が発生しました。"));
    }
    return false;
}
