// The main of every test executable: a private folder tree for this process (HOME, settings,
// data, temporary files), a pinned Japanese locale, and a QApplication on the offscreen platform.
#include "Common/ProcessLocale.h"
#include "TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // The XXXXXX is replaced with a unique suffix, and the whole tree is removed when root goes
    // out of scope, after the tests and the schema drop.
    QTemporaryDir root(QDir::tempPath() + "/quillet-test-XXXXXX");
    if (!root.isValid())
        return 2;
    const QString base = root.path();
    for (const char* sub : {"home", "config", "data", "cache", "tmp", "runtime"})
        QDir().mkpath(base + "/" + sub);
    // Owner-only access, the mode XDG_RUNTIME_DIR is expected to have.
    QFile::setPermissions(base + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                 | QFileDevice::ExeOwner);
    qputenv("QUILLET_TEST_PROCESS_DIR", base.toUtf8());
    qputenv("HOME", (base + "/home").toUtf8());
    qputenv("XDG_CONFIG_HOME", (base + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (base + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (base + "/cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (base + "/runtime").toUtf8());
    qputenv("TMPDIR", (base + "/tmp").toUtf8());
    // A platform chosen from outside is kept, for example to run the tests on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    EnsureUtf8CType();
    ::testing::InitGoogleTest(&argc, argv);
    // Constructed after InitGoogleTest, which strips gtest's own flags from argc and argv first.
    QApplication app(argc, argv);
    QApplication::setOrganizationName("VelgranoSoft");
    QApplication::setApplicationName("Quillet");
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    const int result = RUN_ALL_TESTS();
    // Runs whatever the tests' result, so the schema is also removed after failures.
    TestEnv::DropPgSchema();
    return result;
}
