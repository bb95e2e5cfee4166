#include "windows/QuilletApplication.h"

#include "Common/VgError.h"

TQuilletApplication::TQuilletApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TQuilletApplication::notify(QObject* receiver, QEvent* event)
{
    return DeliverShowingErrors([&] { return QApplication::notify(receiver, event); });
}

void ShowStandardError(const std::exception& error)
{
    const auto* own = dynamic_cast<const EVgError*>(&error);
    ShowErrorMessage(own ? own->message() : QString::fromUtf8(error.what()));
}
