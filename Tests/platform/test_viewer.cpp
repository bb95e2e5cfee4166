// The viewer on files of the test's own: the mode each content calls for and what each mode
// shows, pictures that do not decode, other media, and web pages that load nothing.
#include "TestEnv.h"

#include "Common/TextFileEncoding.h"
#include "platform/viewer/RtfText.h"
#include "platform/viewer/Viewer.h"
#include "platform/viewer/ViewerLines.h"
#include "platform/viewer/ViewerTextView.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// The file is closed when QFile leaves scope at return, so the bytes are on disk before the viewer
// opens the path.
QString WriteFile(const QString& name, const QByteArray& bytes)
{
    const QString path = TestEnv::NewTempDir() + u'/' + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Round-trips through SaveTextFile to get exactly the bytes the memo code writes for an encoding.
// The read-back open is not checked.
QByteArray Encoded(const QString& text, TTextEncoding encoding)
{
    const QString path = TestEnv::NewTempDir() + QStringLiteral("/t.txt");
    EXPECT_TRUE(SaveTextFile(path, text, encoding));
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A solid red picture of the given size, encoded in memory in the requested Qt image format.
QByteArray Picture(const char* format, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// This is bitwise CRC-32 with the reflected polynomial used by PNG chunks. 0 - (crc & 1) gives all
// ones when the low bit is set and zero otherwise, so the polynomial is XORed in only for odd
// values.
quint32 Crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char c : data) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// A PNG whose header claims width x height (its data is that of a 1 x 1 picture).
QByteArray ClaimedPng(quint32 width, quint32 height)
{
    // A PNG is an 8-byte signature, the IHDR length (bytes 8–11), its type at 12, width at 16 and
    // height at 20. The IHDR data is 13 bytes, so its CRC at 29 covers the 17 bytes of type plus
    // data starting at 12. Recomputing the CRC makes the file look valid while only the claimed
    // size changes.
    QByteArray png = Picture("png", QSize(1, 1));
    const auto put32 = [&png](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char(value >> (24 - 8 * i));
    };
    put32(16, width);
    put32(20, height);
    put32(29, Crc32(png.mid(12, 17)));
    return png;
}

// Returns up to count lines from the start of what the text view shows. The result is empty when
// the view has no lines object, and shorter when fewer lines exist.
QStringList Shown(const TViewer& viewer, int count = 3)
{
    QStringList lines;
    const TViewerLines* source = viewer.TextView()->Lines();
    for (qint64 i = 0; source && i < qMin<qint64>(count, source->Count()); ++i)
        lines << source->Line(i);
    return lines;
}

// Each case writes its bytes under a name with no telling extension, so the mode comes from the
// content. "bm-text" starts like a bitmap but reads as text. The control byte in "binary" shows as
// a dot. The tab and the form feed are kept, while CR LF ends a line. An empty file shows as one
// empty line.
TEST(Viewer, TheContentDecidesTheModeAndTextIsDecodedAsMemosAre)
{
    const QString japanese = QStringLiteral("日本語のメモ\n二行目");
    struct Case {
        const char* name;
        QByteArray bytes;
        TViewerMode mode;
        QStringList lines;
    } cases[] = {
        {"cp932", Encoded(japanese, teShiftJIS), vmodeText, {"日本語のメモ", "二行目"}},
        {"utf8", Encoded(japanese, teUTF8), vmodeText, {"日本語のメモ", "二行目"}},
        {"euc", Encoded(japanese, teEUC), vmodeText, {"日本語のメモ", "二行目"}},
        {"utf16", Encoded(japanese, teUTF16), vmodeUnicode, {"日本語のメモ", "二行目"}},
        {"tabs", QByteArray("a\tb\r\n\fc"), vmodeText, {"a\tb", "\fc"}},
        {"rtf", QByteArray("{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0 MS Mincho;}}\\f0 \\'82\\'a0\\par\\uc1\\u12354?x}"),
         vmodeRTF, {"あ", "あx"}},
        {"binary", QByteArray("ab\x01" "c", 4), vmodeBinary, {"ab.c"}},
        {"bm-text", QByteArray("BMW 320i\n"), vmodeText, {"BMW 320i"}},
        {"empty", QByteArray(), vmodeText, {""}},
    };
    for (const Case& c : cases) {
        TViewer viewer;
        ASSERT_TRUE(viewer.Open(WriteFile(QString::fromLatin1(c.name), c.bytes))) << c.name;
        EXPECT_EQ(viewer.Mode(), c.mode) << c.name;
        EXPECT_EQ(Shown(viewer), c.lines) << c.name;
    }
}

TEST(Viewer, RtfReaderKeepsTextOnly)
{
    struct Case {
        const char* rtf;
        const char* text;
    } cases[] = {
        {"{\\rtf1\\ansi\\ansicpg1252 caf\\'e9\\tab x}", "café\tx"},
        {"{\\rtf1{\\*\\generator Writer;}{\\colortbl;\\red0;}Hello {\\b bold}\\line end}", "Hello bold\nend"},
        {"{\\rtf1\\uc2\\u-3913\\'81\\'40z}", "\xEF\x82\xB7z"},  // negative \u, two fallback bytes
        {"{\\rtf1 open {\\i never closed", "open never closed"},       // unbalanced
        {"{\\rtf1{\\pict\\pngblip 89504e47}after}", "after"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RtfToText(QByteArray(c.rtf)), QString::fromUtf8(c.text)) << c.rtf;
}

TEST(Viewer, HexAndBinaryLinesShowEveryByte)
{
    QByteArray all(256, 0);
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    TViewer viewer;
    ASSERT_TRUE(viewer.Open(WriteFile("all", all)));
    EXPECT_EQ(viewer.Mode(), vmodeBinary);
    EXPECT_EQ(Shown(viewer, 1)[0].size(), TBinaryLines::kWidth);
    viewer.SetMode(vmodeHex);
    const TViewerLines* lines = viewer.TextView()->Lines();
    ASSERT_EQ(lines->Count(), 16);
    EXPECT_EQ(lines->Line(0), "00000000  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................");
    EXPECT_EQ(lines->Line(4), "00000040  40 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F  @ABCDEFGHIJKLMNO");
    EXPECT_EQ(lines->Line(15), "000000F0  F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF  ................");
}

// p.bmp holds PNG data, and the format reported is png. The "huge" picture claims 30000 x 30000
// with the data of a 1 x 1 picture. It is not shown: the picture is null (size 0 x 0) and the
// message appears instead.
TEST(Viewer, PicturesAreShownAndOthersAreExplained)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize size;          // the picture shown, or invalid
        QByteArray format;   // its format as the content tells, whatever the file's name
        QString message;     // shown instead
    } cases[] = {
        {"p.png", Picture("png", QSize(30, 20)), QSize(30, 20), "png", {}},
        {"p.jpg", Picture("jpeg", QSize(40, 10)), QSize(40, 10), "jpeg", {}},
        {"p.bmp", Picture("png", QSize(8, 8)), QSize(8, 8), "png", {}},
        {"huge.png", ClaimedPng(30000, 30000), QSize(0, 0), {}, QStringLiteral("画像として表示できません")},
        {"text.bmp", QByteArray("not a picture"), QSize(0, 0), {}, QStringLiteral("画像として表示できません")},
    };
    for (const Case& c : cases) {
        TViewer viewer;
        ASSERT_TRUE(viewer.Open(WriteFile(QString::fromLatin1(c.name), c.bytes)));
        viewer.SetMode(vmodeMedia);
        EXPECT_EQ(viewer.Picture().size(), c.size) << c.name;
        EXPECT_EQ(viewer.ShownPictureFormat(), c.format) << c.name;
        EXPECT_EQ(viewer.MessageText(), c.message) << c.name;
        viewer.SetMode(vmodeText);
        // Leaving media mode clears the shown format even for pictures that did show.
        EXPECT_TRUE(viewer.ShownPictureFormat().isEmpty()) << c.name << ": no picture shown";
    }
    // A truncated JPEG shows what decodes or the message, never a crash.
    TViewer viewer;
    // Only the first 200 bytes of a 64 x 64 JPEG are kept.
    ASSERT_TRUE(viewer.Open(WriteFile("cut.jpg", Picture("jpeg", QSize(64, 64)).left(200))));
    viewer.SetMode(vmodeMedia);
    EXPECT_TRUE(!viewer.Picture().isNull() || viewer.MessageText() == QStringLiteral("画像として表示できません"));
}

TEST(Viewer, OtherMediaShowTypeAndSizeAndGoToTheOpener)
{
    // A 16-byte RIFF/WAVE header plus 40 zero bytes, so the message reports 56 bytes. The .tmp
    // name makes the type come from the content.
    QByteArray wave("RIFF\x24\x00\x00\x00WAVEfmt ", 16);
    wave += QByteArray(40, '\0');
    const QString path = WriteFile("value.tmp", wave);
    TViewer viewer;
    QStringList opened;
    viewer.OnOpenMedia = [&](const QString& file, const QString& type) { opened << file << type; };
    ASSERT_TRUE(viewer.Open(path));
    EXPECT_TRUE(opened.isEmpty()) << "detection never starts a player";
    // The opener runs only once media mode is chosen, and it receives the path and the detected
    // type.
    viewer.SetMode(vmodeMedia);
    EXPECT_EQ(opened, (QStringList{path, "audio/x-wav"}));
    EXPECT_EQ(viewer.MessageText(), QStringLiteral("種類: audio/x-wav\nサイズ: 56 バイト"));
}

TEST(Viewer, WebPagesRunNothingAndLoadNothing)
{
    const QString secret = WriteFile("secret.png", Picture("png", QSize(5, 5)));
    const QByteArray html = QStringLiteral("<html><body><p>表</p><script>document.write('ran')</script>"
                                           "<img src=\"http://127.0.0.1:9/x.png\"><img src=\"file://%1\">"
                                           "<a href=\"file:///etc/passwd\">link</a></body></html>")
                                .arg(secret)
                                .toUtf8();
    TViewer viewer;
    ASSERT_TRUE(viewer.Open(WriteFile("page.html", html)));
    viewer.SetMode(vmodeWeb);
    viewer.resize(400, 300);
    viewer.show();
    // grab forces layout and painting, so any loading or script a page could start would have had
    // its chance before the checks.
    viewer.grab();
    const QString shown = viewer.WebView()->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("表")));
    EXPECT_FALSE(shown.contains(QStringLiteral("ran")));
    EXPECT_GE(viewer.WebView()->RefusedResources(), 2);
    // Navigating directly to a file URL must not show its content either.
    viewer.WebView()->setSource(QUrl(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(viewer.WebView()->toPlainText().contains(QStringLiteral("root:")));
}

TEST(Viewer, ALargeValueIsPaintedFromTheFileLineByLine)
{
    const QString path = TestEnv::NewTempDir() + QStringLiteral("/big.bin");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 64 MiB of zero bytes, which is 4,194,304 hex lines of 16 bytes.
        ASSERT_TRUE(file.resize(qint64(64) << 20));
    }
    TViewer viewer;
    viewer.resize(600, 400);
    viewer.show();
    ASSERT_TRUE(viewer.Open(path));
    viewer.SetMode(vmodeHex);
    // Lets pending layout and resize events run, so the view knows its height before painting.
    QCoreApplication::processEvents();
    viewer.grab();
    EXPECT_EQ(viewer.TextView()->Lines()->Count(), (qint64(64) << 20) / 16);
    // Only about one screen of lines is painted. A count between 5 and 100 shows the view does not
    // format the whole file.
    EXPECT_GT(viewer.TextView()->PaintedLines(), 5);
    EXPECT_LT(viewer.TextView()->PaintedLines(), 100);
}

TEST(Viewer, CtrlEndShowsTheLastLinesOfALargeValueAndCtrlHomeTheFirst)
{
    const qint64 size = qint64(50) << 20;
    const QString hexPath = TestEnv::NewTempDir() + QStringLiteral("/big.bin");
    {
        QFile file(hexPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size));
    }
    QString text;
    // 300 lines of more than 150 characters each. In a 600-pixel view with TextWrap set, each line
    // wraps, so the view rows outnumber the logical lines.
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("line %1 ").arg(i) + QString(150, u'w') + u'\n';
    const QString textPath = WriteFile(QStringLiteral("wrapped.txt"), text.toUtf8());
    const struct {
        const char* Name;
        QString Path;
        TViewerMode Mode;
    } cases[] = {{"hexadecimal", hexPath, vmodeHex}, {"wrapped text", textPath, vmodeText}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TViewer viewer;
        viewer.TextWrap = true;
        viewer.resize(600, 400);
        viewer.show();
        ASSERT_TRUE(viewer.Open(c.Path));
        viewer.SetMode(c.Mode);
        QCoreApplication::processEvents();
        TViewerTextView* view = viewer.TextView();
        const qint64 count = view->Lines()->Count();
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::sendEvent(view, &end);
        viewer.grab();
        // The last line is painted, at the bottom of a full view.
        EXPECT_EQ(view->TopLine() + view->PaintedLines(), count);
        EXPECT_GT(view->PaintedLines(), 3);
        QScrollBar* bar = view->verticalScrollBar();
        // The scroll bar must agree with the jump, and a page step above 1 means paging moves by
        // more than a single line.
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_GT(bar->pageStep(), 1);
        QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::ControlModifier);
        QCoreApplication::sendEvent(view, &home);
        // Ctrl+Home returns to the first line.
        EXPECT_EQ(view->TopLine(), 0);
    }
}

} // namespace
