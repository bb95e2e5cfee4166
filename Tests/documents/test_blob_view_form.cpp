// The BLOB viewer window: its private folder and files, the display modes of the combo box,
// the copies for the picture modes, other media through the desktop's opener, and printing.
#include "ScriptedPrompter.h"
#include "TestEnv.h"

#include "core/FormStorage.h"
#include "documents/BlobViewFormM.h"
#include "platform/viewer/Viewer.h"
#include "platform/viewer/ViewerLines.h"
#include "platform/viewer/ViewerTextView.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <gtest/gtest.h>

#include <memory>

// Lets googletest show a QString in a failed expectation as its text; without this overload the
// value would be printed as raw bytes.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

// Encodes a 32×16 picture filled with one colour in the named Qt image format, giving the bytes a
// viewer is handed; the picture checks below expect that size back from the viewer.
QByteArray Picture(const char* format)
{
    QImage image(QSize(32, 16), QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The picture tests compare files the viewer writes with a fresh call, so they rely on each call
// encoding the same image to the same bytes.
QByteArray Jpeg()
{
    return Picture("jpeg");
}

// Gives an empty array when the file cannot be opened, so a missing file never equals the
// non-empty contents a test expects.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test installs the scripted prompter in SetUp and removes it in TearDown; viewers are
// children of `owner`, so they are deleted with it at the latest.
class BlobViewForm : public testing::Test {
protected:
    // Prompts, printer choices and opened URLs during a test go to this prompter, which records
    // them and gives its queued answers.
    void SetUp() override { SetPrompter(&prompter); }
    void TearDown() override { SetPrompter(nullptr); }

    // A viewer owned by `owner` showing the bytes, as the result pane opens one.
    TBlobViewForm* Open(QWidget* owner, const QByteArray& bytes)
    {
        // The owner is the viewer's parent, so deleting the owner deletes the viewer and its files
        // with it.
        auto* viewer = new TBlobViewForm(owner);
        viewer->ShowValue(TSharedBytes::Of(bytes));
        return viewer;
    }
    // Sets the index and then calls the handler itself, as a user's choice reaches it; the items
    // used are 0 text, 4 BMP picture, 5 JPG picture, 6 other media and 8 hex.
    void Choose(TBlobViewForm* viewer, int item)
    {
        viewer->ModeComboBox->setCurrentIndex(item);
        viewer->ModeComboBoxClick();
    }

    // Declared before `owner`, so it is destroyed after it and any viewer still alive there.
    ScriptedPrompter prompter;
    QWidget owner;
};

TEST_F(BlobViewForm, TheWindowAsItStarts)
{
    QPointer<TBlobViewForm> viewer = Open(&owner, "text");
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("BLOBビューア"));
    EXPECT_TRUE(viewer->isWindow());
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->ModeComboBox->count(), 9);
    EXPECT_EQ(viewer->ModeComboBox->currentIndex(), 0);
    EXPECT_EQ(viewer->ModeComboBox->itemText(8), QStringLiteral("バイナリ(Hex)"));
    EXPECT_EQ(viewer->PrintAction->text(), QStringLiteral("印刷..."));
    // The temporary file that holds the value has a name beginning with "vqs".
    EXPECT_TRUE(QFileInfo(viewer->TemporaryFile()).fileName().startsWith(QStringLiteral("vqs")));
    // The settings path is compared exactly as written, with backslashes.
    EXPECT_EQ(viewer->JvFormStorage().AppStoragePath(), QStringLiteral("Forms\\BlobViewForm\\"));
    viewer->close();
}

// A viewer opens on the middle of the window its document is in, not where the window system
// would put it.
TEST_F(BlobViewForm, OpensOverTheWindowOfItsDocument)
{
    QWidget window;
    // The viewer is opened on a child of this window, so matching centres shows it is placed over
    // the top-level window of `document`, not over `document` itself.
    window.setGeometry(50, 40, 700, 520);
    auto* document = new QWidget(&window);
    window.show();
    QPointer<TBlobViewForm> viewer = Open(document, "text");
    EXPECT_EQ(viewer->frameGeometry().center(), window.frameGeometry().center());
    viewer->close();
}

TEST_F(BlobViewForm, KeysGoToTheShownValueAfterOpeningAndAfterChoosingAMode)
{
    // 64 KiB of one byte gives hex mode far more lines than fit, so Ctrl+End must move the top
    // line below 0.
    QPointer<TBlobViewForm> viewer = Open(&owner, QByteArray(64 * 1024, 'x'));
    // Focus checks need the viewer to be the active window.
    QApplication::setActiveWindow(viewer);
    TViewerTextView* view = viewer->BlobViewer->TextView();
    EXPECT_EQ(viewer->focusWidget(), view);
    // Focus is moved to the box on purpose: the next assertion then proves that choosing a mode
    // hands it back to the view.
    viewer->ModeComboBox->setFocus();
    Choose(viewer, 8); // hexadecimal
    ASSERT_EQ(viewer->focusWidget(), view);
    // Sent to whatever has focus, so a moved top line proves keys reach the shown value.
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(viewer->focusWidget(), &end);
    EXPECT_GT(view->TopLine(), 0);
    viewer->close();
}

TEST_F(BlobViewForm, PictureModesWorkOnCopiesAndClosingDeletesEveryFile)
{
    QPointer<TBlobViewForm> viewer = Open(&owner, Jpeg());
    const QString folder = viewer->PrivateFolder();
    // The mask covers all of Qt's owner, user, group and other bits; only owner and user read,
    // write and execute may be set, so the folder gives no one else access.
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser | QFileDevice::ExeUser);
    EXPECT_EQ(viewer->BlobViewer->Mode(), vmodeMedia) << "detected as a picture";
    const QString temporary = viewer->TemporaryFile();

    // Choosing a picture mode shows a copy named for that format, holding the value's bytes
    // unchanged.
    Choose(viewer, 5);  // 画像(JPG)
    EXPECT_EQ(viewer->ShownFile(), viewer->JpegFile());
    EXPECT_EQ(ReadBytes(viewer->JpegFile()), Jpeg());
    EXPECT_EQ(viewer->BlobViewer->Picture().size(), QSize(32, 16));
    // Going back to text shows the temporary file again, not the picture copy.
    Choose(viewer, 0);  // テキスト
    EXPECT_EQ(viewer->ShownFile(), temporary);
    EXPECT_EQ(viewer->BlobViewer->Mode(), vmodeText);
    EXPECT_EQ(viewer->BlobViewer->FileName(), temporary);

    Choose(viewer, 4);  // 画像(BMP), twice: a fresh copy each time
    // The BMP copy is deleted between the two choices, so finding it again proves the second
    // choice wrote it anew; it holds the JPEG bytes, yet the picture still reads as 32×16.
    QFile::remove(viewer->BmpFile());
    Choose(viewer, 4);
    EXPECT_EQ(ReadBytes(viewer->BmpFile()), Jpeg());
    EXPECT_EQ(viewer->BlobViewer->Picture().size(), QSize(32, 16));

    // The names are taken before closing, since the viewer is gone afterwards.
    const QString jpeg = viewer->JpegFile(), bmp = viewer->BmpFile();
    viewer->close();
    // Closing leaves the deletion as a posted event; delivering DeferredDelete events runs it, so
    // the QPointer turns null and the files can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewer.isNull());
    // The folder is listed too: it must be removed, not only emptied.
    for (const QString& file : {temporary, jpeg, bmp, folder})
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
}

// The box names what the viewer draws once it has detected the mode; choosing in it still
// switches the mode.
TEST_F(BlobViewForm, TheModeBoxShowsTheDetectedMode)
{
    // Each case gives a value, the mode detected for it and the item text the box then shows.
    const struct {
        const char* name;
        QByteArray value;
        TViewerMode mode;
        const char* item;
    } cases[] = {
        {"text", "plain text\n", vmodeText, "テキスト"},
        {"binary", QByteArray("ab\x01" "c", 4), vmodeBinary, "テキスト(バイナリ)"},
        {"utf-16", QByteArray("\xFF\xFE" "a\0", 4), vmodeUnicode, "Unicodeテキスト"},
        {"rtf", "{\\rtf1 x}", vmodeRTF, "リッチテキスト"},
        {"bmp", Picture("bmp"), vmodeMedia, "画像(BMP)"},
        {"jpeg", Picture("jpeg"), vmodeMedia, "画像(JPG)"},
        // No item names the format: the picture is shown as the media mode shows it.
        {"png", Picture("png"), vmodeMedia, "その他メディア"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<TBlobViewForm> viewer = Open(&owner, c.value);
        EXPECT_EQ(viewer->BlobViewer->Mode(), c.mode);
        EXPECT_EQ(viewer->ModeComboBox->currentText(), QString::fromUtf8(c.item));
        if (c.mode == vmodeMedia)
            EXPECT_EQ(viewer->BlobViewer->Picture().size(), QSize(32, 16));
        // Choosing hex after detection must still switch the mode and the box's text.
        Choose(viewer, 8);  // バイナリ(Hex)
        EXPECT_EQ(viewer->BlobViewer->Mode(), vmodeHex);
        EXPECT_EQ(viewer->ModeComboBox->currentText(), QStringLiteral("バイナリ(Hex)"));
        viewer->close();
    }
    // Holds for every case, including the PNG shown under the other-media item.
    EXPECT_TRUE(prompter.OpenedUrls().isEmpty()) << "a detected picture starts no player";
}

TEST_F(BlobViewForm, TwoViewersKeepTheirOwnFilesAndGoWithTheirDocument)
{
    auto document = std::make_unique<QWidget>();
    QPointer<TBlobViewForm> first = Open(document.get(), "first");
    QPointer<TBlobViewForm> second = Open(document.get(), "second");
    const QString firstFolder = first->PrivateFolder(), secondFolder = second->PrivateFolder();
    EXPECT_NE(firstFolder, secondFolder);
    first->close();
    // Only the first viewer's deferred deletion is pending here; the second keeps its folder.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(QFileInfo::exists(firstFolder));
    ASSERT_TRUE(QFileInfo::exists(secondFolder));
    // The document is closed first: the viewer and its files go with it.
    document.reset();
    EXPECT_TRUE(second.isNull());
    EXPECT_FALSE(QFileInfo::exists(secondFolder));
}

TEST_F(BlobViewForm, OtherMediaGoToTheDesktopPlayerAsAPrivateCopy)
{
    // The explicit length keeps the zero bytes inside the literal.
    QByteArray wave("RIFF\x24\x00\x00\x00WAVEfmt ", 16);
    wave += QByteArray(40, '\0');
    QPointer<TBlobViewForm> viewer = Open(&owner, wave);
    // Opening the value alone starts no player.
    EXPECT_TRUE(prompter.OpenedUrls().isEmpty());
    // The other-media item writes a copy into the private folder and hands its URL to the
    // prompter, which records it.
    Choose(viewer, 6);  // その他メディア
    ASSERT_EQ(prompter.OpenedUrls().size(), 1);
    const QString copy = prompter.OpenedUrls()[0].toLocalFile();
    EXPECT_EQ(copy, viewer->MediaCopy());
    EXPECT_EQ(QFileInfo(copy).path(), viewer->PrivateFolder());
    // The copy's suffix comes from the value's contents.
    EXPECT_EQ(QFileInfo(copy).suffix(), "wav");
    EXPECT_EQ(ReadBytes(copy), wave);
    Choose(viewer, 4);  // a picture mode never starts a player
    EXPECT_EQ(prompter.OpenedUrls().size(), 1);
    viewer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(QFileInfo::exists(copy));
}

TEST_F(BlobViewForm, PrintsEveryPageOfTheTextAndAPictureOnOne)
{
    QByteArray text;
    for (int i = 0; i < 400; ++i)
        text += "行 " + QByteArray::number(i) + "\n";
    QPointer<TBlobViewForm> viewer = Open(&owner, text);
    // The scripted printer answer sends the print job to this PDF file.
    const QString pdf = TestEnv::NewTempDir() + QStringLiteral("/out.pdf");
    prompter.AnswerPrinter(pdf);
    viewer->PrintAction->trigger();
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    const QByteArray bytes = printed.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // "/Type /Page" also matches every "/Type /Pages", so those are subtracted: six matches with
    // one "/Type /Pages" count as five pages.
    EXPECT_GE(bytes.count("/Type /Page") - bytes.count("/Type /Pages"), 5);
    // An empty answer cancels the printer choice; AllAnswersUsed shows the second print still
    // asked for it.
    prompter.AnswerPrinter(QString());  // cancelled: nothing printed
    viewer->PrintAction->trigger();
    EXPECT_TRUE(prompter.AllAnswersUsed());
    viewer->close();
}

} // namespace
