#include "Common/ProcessLocale.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    EnsureUtf8CType();
    QApplication app(argc, argv);
    QApplication::setOrganizationName("VelgranoSoft");
    QApplication::setApplicationName("Quillet");
    QApplication::setApplicationDisplayName("Velgrano Quillet");

    QMainWindow window;
    window.setWindowTitle("Velgrano Quillet - No Project");
    window.setCentralWidget(new QLabel);
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
