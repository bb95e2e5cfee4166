#include "windows/QuilletApplication.h"

#include "Common/VgError.h"
#include "core/AppUtils.h"
#include "core/FontSubstitution.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

TQuilletApplication::TQuilletApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    ConfigureApplication();
}

bool ConfigureApplication()
{
    QApplication::setOrganizationName(QStringLiteral("VelgranoSoft"));
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    QApplication::setWindowIcon(QIcon(ApplicationIconPath()));
    // Menus and context menus are windows of their own: they take the application's font, not
    // the main window's.
    QApplication::setFont(SystemUIFont(QApplication::font()));
    // The interface is Japanese whatever the system's locale is.
    auto* translator = new QTranslator(qApp);
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

bool TQuilletApplication::notify(QObject* receiver, QEvent* event)
{
    return DeliverShowingErrors([&] { return QApplication::notify(receiver, event); });
}

void ShowStandardError(const std::exception& error)
{
    const auto* own = dynamic_cast<const EVgError*>(&error);
    ShowErrorMessage(own ? own->message() : QString::fromUtf8(error.what()));
}
