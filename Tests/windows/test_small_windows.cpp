#include "WaitUntil.h"
#include "windows/ConnStrFormM.h"
#include "windows/FileVerInfo.h"
#include "windows/HotKeyFormM.h"
#include "windows/SplashFormM.h"
#include "windows/TerminationRequests.h"
#include "windows/VersionFormM.h"
#include "platform/jpeg/JpegImage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

namespace {

QString ResourcePath(const QString& name)
{
    return qEnvironmentVariable("QUILLET_RESOURCE_DIR") + "/" + name;
}

// A main window that counts its close events.
struct ClosingCountedWindow : QWidget {
    int closeEvents = 0;
    void closeEvent(QCloseEvent* event) override
    {
        ++closeEvents;
        QWidget::closeEvent(event);
    }
};

} // namespace

TEST(SplashForm, FadesInThirtyTicksOf33MsAndFreesItself)
{
    QPointer<TSplashForm> splash = new TSplashForm(QImage());
    QList<int> alphas;
    QObject::connect(splash, &TSplashForm::Faded, [&](int, int alpha) { alphas << alpha; });
    splash->ShowFading(1000);
    EXPECT_EQ(splash->TimerInterval(), 33);

    QEventLoop loop;
    QObject::connect(splash, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer::singleShot(kHangGuardMs, &loop, &QEventLoop::quit);
    loop.exec();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_EQ(alphas.size(), 30);
    EXPECT_EQ(alphas.first(), 247);
    EXPECT_EQ(alphas.last(), 15);
    EXPECT_TRUE(splash.isNull());
}

TEST(JpegImage, DecodesTheArtworkAndRefusesGarbage)
{
    const QImage splash = LoadJpegImage(ResourcePath("splash.jpg"));
    EXPECT_EQ(splash.size(), QSize(500, 200));
    EXPECT_EQ(LoadJpegImage(ResourcePath("about.jpg")).size(), QSize(80, 80));
    // The length comes from the literal itself, so the bytes handed over all belong to it.
    static constexpr char garbage[] = "\xFF\xD8\xFF\xE0 not really a jpeg";
    EXPECT_TRUE(DecodeJpegImage(QByteArray(garbage, sizeof garbage - 1)).isNull());
    EXPECT_TRUE(DecodeJpegImage(QByteArray("\xFF\xD8", 2)).isNull());
    EXPECT_TRUE(LoadJpegImage(ResourcePath("missing.jpg")).isNull());
}

TEST(FileVerInfo, TranslationKeyFollowsTheUserLanguage)
{
    TFileVerInfo info;
    EXPECT_EQ(info.GetTranslation(), "041103A4");
    EXPECT_EQ(info.ProductName(), "Velgrano Quillet");
    EXPECT_EQ(info.CompanyName(), "VelgranoSoft");
    EXPECT_EQ(info.LegalCopyright(), "Copyright (C) VelgranoSoft");
    EXPECT_EQ(info.GetStringValue(QString::fromUtf8("サポートWebサイト")),
              "https://velgrano.example/quillet/");

    // A single translation is taken whatever the user's language.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(info.GetTranslation(), "041103A4");

    // Several: the last one in the user's language, else the first.
    TVersionBlock block;
    block.Translations = {{0x0409, 0x04E4}, {0x0407, 0x04E4}, {0x0407, 0x04B0}};
    info.SetBlock(block);
    EXPECT_EQ(info.GetTranslation(), "040704B0");
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    EXPECT_EQ(info.GetTranslation(), "040904E4");

    info.SetFileName("/bin/sh");
    EXPECT_EQ(info.GetTranslation(), "");
    EXPECT_EQ(info.ProductName(), "");
}

TEST(VersionForm, ShowsTheProgramsVersionStrings)
{
    TVersionForm form(QImage(80, 80, QImage::Format_RGB888));
    form.show();
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("バージョン情報"));
    EXPECT_EQ(form.txtProductName->text(), "Velgrano Quillet");
    EXPECT_EQ(form.txtProductVersion->text(), QUILLET_VERSION);
    EXPECT_TRUE(form.txtAuthorsSite->text().contains("https://velgrano.example/quillet/"));
}

TEST(HotKeyForm, CapturesOneCombinationAndNoModifierAlone)
{
    THotKeyForm form;
    form.SetHotKey(QKeySequence("Ctrl+E"));
    // Shift pressed while Ctrl is held (a modifier key's own press reports it toggled).
    QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier);
    QApplication::sendEvent(form.HotKeyEdit, &ctrl);
    EXPECT_EQ(form.GetHotKey(), QKeySequence("Ctrl+E")) << "a modifier alone is not a shortcut";
    // Shown as the options dialog's shortcut tree shows keys, while held and once taken.
    EXPECT_EQ(form.HotKeyEdit->text(), "Shift+Ctrl+");
    QKeyEvent shiftF5(QEvent::KeyPress, Qt::Key_F5, Qt::ShiftModifier | Qt::ControlModifier);
    QApplication::sendEvent(form.HotKeyEdit, &shiftF5);
    EXPECT_EQ(form.GetHotKey(), QKeySequence("Ctrl+Shift+F5"));
    EXPECT_EQ(form.HotKeyEdit->text(), "Shift+Ctrl+F5");
    const struct {
        QKeyCombination Keys;
        const char* Shown;
    } shown[] = {{Qt::CTRL | Qt::SHIFT | Qt::Key_K, "Shift+Ctrl+K"},
                 {Qt::ALT | Qt::Key_Backspace, "Alt+BkSp"},
                 {Qt::CTRL | Qt::Key_PageDown, "Ctrl+PgDn"},
                 {QKeyCombination(Qt::Key_Return), "Enter"}};
    for (const auto& s : shown) {
        form.SetHotKey(QKeySequence(s.Keys));
        EXPECT_EQ(form.HotKeyEdit->text(), QString::fromLatin1(s.Shown));
    }
}

TEST(HotKeyForm, TheCallersKeyChangesOnOkOnlyAndTheFormIsFreed)
{
    // The capture the options dialog runs: keys typed into the shown form, then OK or cancel.
    QWidget owner;
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "cancel");
        QKeySequence callersKey("Ctrl+E");
        QTimer::singleShot(0, [ok] {
            auto* form = qobject_cast<THotKeyForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::ShiftModifier | Qt::ControlModifier);
            QApplication::sendEvent(form->HotKeyEdit, &press);
            ok ? form->accept() : form->reject();
        });
        EXPECT_EQ(CaptureHotKey(&owner, callersKey), ok);
        EXPECT_EQ(callersKey, ok ? QKeySequence("Ctrl+Shift+F5") : QKeySequence("Ctrl+E"));
        EXPECT_TRUE(owner.findChildren<THotKeyForm*>().isEmpty());
    }
}

TEST(ConnStrForm, ShowsTheTextReadOnly)
{
    TConnStrForm form;
    QTimer::singleShot(0, &form, &QDialog::accept);
    EXPECT_EQ(form.ShowConnectionString("Provider=SQLite;Data Source=/tmp/a.db"), QDialog::Accepted);
    EXPECT_EQ(form.ConnStrMemo->toPlainText(), "Provider=SQLite;Data Source=/tmp/a.db");
    EXPECT_TRUE(form.ConnStrMemo->isReadOnly());
}

TEST(TerminationRequests, SigtermClosesTheMainWindowLikeItsCloseButton)
{
    ClosingCountedWindow window;
    window.show();
    TTerminationRequests requests(&window);
    ::raise(SIGTERM);
    QEventLoop loop;
    QTimer::singleShot(kHangGuardMs, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (window.closeEvents > 0)
            loop.quit();
    });
    poll.start(5);
    loop.exec();
    EXPECT_EQ(requests.RequestCount(), 1);
    EXPECT_EQ(window.closeEvents, 1);
    EXPECT_FALSE(window.isVisible());
}

TEST(TerminationRequests, SignalsPilingUpWhileTheWindowIsBusyNeverBlockTheirHandler)
{
    ClosingCountedWindow window;
    window.show();
    TTerminationRequests requests(&window);
    // Far more than a socket holds unread; the window's thread reads none of them meanwhile.
    // Raised on a thread of their own, so that a handler that blocks shows as a thread that
    // never ends instead of a test that never ends.
    constexpr int kSignals = 5000;
    std::atomic<bool> raised{false};
    std::thread raiser([&] {
        for (int i = 0; i < kSignals; ++i)
            ::raise(i % 2 ? SIGHUP : SIGTERM);
        raised = true;
    });
    QElapsedTimer waited;
    waited.start();
    while (!raised && waited.elapsed() < kHangGuardMs)
        QThread::msleep(1);
    const bool handlersReturned = raised;
    // A blocked handler goes on once the window's thread reads what piled up.
    EXPECT_TRUE(WaitUntil([&] { return raised.load(); }));
    raiser.join();
    EXPECT_TRUE(handlersReturned) << "a signal handler blocked while the window's thread was busy";
    EXPECT_TRUE(WaitUntil([&] { return window.closeEvents > 0; }));
    EXPECT_FALSE(window.isVisible());
    // Everything that piled up is read at once, as one request to close.
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.RequestCount(), 1);
}
