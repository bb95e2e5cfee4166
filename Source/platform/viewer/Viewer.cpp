/*
 * Shows one block of bytes on a stack of four pages (line view, picture, message label, HTML
 * browser), chosen by a viewer mode. Open maps a file and hands the mapping to OpenBytes, which
 * records pointer and size, detects the mode while ModeDetect is set and calls SetMode. SetMode
 * builds the matching line source over the stored pointer, or passes control to ShowMedia or to
 * the HTML page. AllBytes wraps the stored pointer without copying, so m_bytes must keep the
 * memory alive until Close. The picture, message and print calls look at the page now shown.
 */
#include "platform/viewer/Viewer.h"

#include "Common/RegularFile.h"
#include "Common/TextFileEncoding.h"
#include "platform/viewer/RtfText.h"
#include "platform/viewer/ViewerLines.h"
#include "platform/viewer/ViewerPicture.h"
#include "platform/viewer/ViewerTextView.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>

namespace {

// The picture formats shown: Qt's own plugins for them come with every installation.
bool IsShownPictureFormat(const QByteArray& format)
{
    // Only these formats are decoded; a format Qt reports that is not listed goes on to the media
    // message.
    static const QByteArray shown[] = {"bmp", "png", "jpeg", "jpg", "gif", "ico"};
    for (const QByteArray& name : shown)
        if (format == name)
            return true;
    return false;
}

// Whether the bytes start as one of the shown picture formats does. Deciding from the signature
// spares loading Qt's image plugins for every value that is no picture.
bool StartsAsShownPicture(const QByteArray& head)
{
    // Bytes are compared as a prefix only; the last signature is built with an explicit length
    // because it starts with zero bytes, where the plain literal constructor would stop.
    static const QByteArray signatures[] = {QByteArray("BM"), QByteArray("\x89PNG\r\n\x1A\n"),
                                            QByteArray("\xFF\xD8\xFF"), QByteArray("GIF87a"), QByteArray("GIF89a"),
                                            QByteArray("\x00\x00\x01\x00", 4)};
    for (const QByteArray& signature : signatures)
        if (head.startsWith(signature))
            return true;
    return false;
}

QByteArray PictureFormat(QIODevice* device)
{
    const qint64 position = device->pos();
    // peek does not move the position, but imageFormat may read, so the position is restored
    // afterwards either way.
    const QByteArray format = StartsAsShownPicture(device->peek(16)) ? QImageReader::imageFormat(device) : QByteArray();
    device->seek(position);
    return format;
}

// The buffer reads the bytes where they are (an array of raw data is not copied).
void OpenForReading(QBuffer& buffer, const QByteArray& bytes)
{
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
}

} // namespace

TSafeTextBrowser::TSafeTextBrowser(QWidget* parent) : QTextBrowser(parent)
{
    // Links are neither followed inside the view nor handed to the desktop.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant TSafeTextBrowser::loadResource(int, const QUrl&)
{
    // Every request, of any type, is refused; the count lets callers see how many were asked for.
    ++m_refused;
    return QVariant();
}

TViewer::TViewer(QWidget* parent) : QStackedWidget(parent)
{
    m_textView = new TViewerTextView(this);
    m_picture = new TViewerPicture(this);
    m_message = new QLabel(this);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    m_webView = new TSafeTextBrowser(this);
    // The stack owns the pages through parenting; the first page added, the line view, is current
    // until a mode is set.
    for (QWidget* page : {static_cast<QWidget*>(m_textView), static_cast<QWidget*>(m_picture),
                          static_cast<QWidget*>(m_message), static_cast<QWidget*>(m_webView)})
        addWidget(page);
}

TViewer::~TViewer() = default;

TViewerMode TViewer::DetectMode(QIODevice& device)
{
    // A picture's header must read too: text that happens to start with "BM" is no bitmap.
    if (const QByteArray format = PictureFormat(&device); IsShownPictureFormat(format)) {
        QImageReader reader(&device, format);
        // A readable size confirms the header; icons are accepted on their format alone.
        const bool header = reader.size().isValid() || format == "ico";
        device.seek(0);
        if (header)
            return vmodeMedia;
    }
    const qint64 position = device.pos();
    device.seek(0);
    // Only the first 64 KiB are inspected; a control byte after them does not make the content
    // binary.
    const QByteArray head = device.read(64 * 1024);
    device.seek(position);
    if (head.startsWith("{\\rtf"))
        return vmodeRTF;
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return vmodeUnicode;
    for (const char c : head) {
        const uchar byte = uchar(c);
        // Example: a NUL or ESC byte in the head gives binary, while bytes from 0x80 up, as other
        // encodings use, pass as text.
        if ((byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n' && byte != '\f') || byte == 0x7F)
            return vmodeBinary;
    }
    return vmodeText;
}

bool TViewer::Open(const QString& fileName)
{
    // Closing first means a failed open leaves nothing shown rather than the previous file.
    Close();
    // The mapping lasts as long as the file object, which the shown bytes keep.
    auto file = std::make_shared<QFile>(fileName);
    if (!OpenRegularFileForReading(*file))
        return false;
    const qint64 size = file->size();
    const uchar* data = nullptr;
    // An empty file is not mapped; it goes on with a null pointer and size 0, which AllBytes turns
    // into an empty array.
    if (size > 0) {
        data = file->map(0, size);
        if (!data)
            return false;
    }
    OpenBytes(TSharedBytes(file, reinterpret_cast<const char*>(data), size), fileName);
    return true;
}

void TViewer::OpenBytes(const TSharedBytes& bytes, const QString& name)
{
    Close();
    m_bytes = bytes;
    m_data = reinterpret_cast<const uchar*>(bytes.Data());
    m_size = bytes.Size();
    m_fileName = name;
    m_open = true;
    // With detection off, the mode last set is kept for the new content.
    TViewerMode mode = m_mode;
    if (ModeDetect) {
        QBuffer buffer;
        // DetectMode needs a QIODevice; the buffer presents the stored bytes as one.
        OpenForReading(buffer, AllBytes());
        mode = DetectMode(buffer);
    }
    SetMode(mode);
}

void TViewer::Close()
{
    // Line sources and the picture are dropped before m_bytes releases the memory the line sources
    // read.
    m_textView->SetLines(nullptr);
    m_picture->SetImage(QImage());
    m_pictureFormat.clear();
    m_webView->clear();
    m_message->clear();
    m_bytes = TSharedBytes();
    m_open = false;
    m_data = nullptr;
    m_size = 0;
    m_fileName.clear();
}

QByteArray TViewer::AllBytes() const
{
    return m_data ? QByteArray::fromRawData(reinterpret_cast<const char*>(m_data), qsizetype(m_size)) : QByteArray();
}

void TViewer::SetMode(TViewerMode mode)
{
    m_mode = mode;
    // Wrapping applies only to the modes of running text; binary and hex rows keep their fixed
    // width.
    m_textView->SetWrap(TextWrap && (mode == vmodeText || mode == vmodeUnicode || mode == vmodeRTF));
    m_textView->SetTabSize(TextTabSize);
    switch (mode) {
    case vmodeText:
        // Each text mode gets a fresh line source over the stored pointer and size; a closed
        // viewer passes null and 0.
        m_textView->SetLines(std::make_shared<TTextLines>(m_data, m_size));
        break;
    case vmodeBinary:
        m_textView->SetLines(std::make_shared<TBinaryLines>(m_data, m_size));
        break;
    case vmodeHex:
        m_textView->SetLines(std::make_shared<THexLines>(m_data, m_size));
        break;
    case vmodeUnicode:
        m_textView->SetLines(std::make_shared<TUnicodeLines>(m_data, m_size));
        break;
    case vmodeRTF:
        // RTF is converted whole into one string, unlike the other text modes, which decode lines
        // when asked.
        m_textView->SetLines(std::make_shared<TStringLines>(RtfToText(AllBytes())));
        break;
    case vmodeMedia:
        // Media and web choose their own page and return before the line view is made current.
        ShowMedia();
        return;
    case vmodeWeb: {
        // DecodeTextBytes may change the encoding, so a fresh auto-detect value is passed each
        // time.
        TTextEncoding encoding = teAutoDetect;
        m_webView->setHtml(DecodeTextBytes(AllBytes(), encoding, true));
        setCurrentWidget(m_webView);
        return;
    }
    }
    setCurrentWidget(m_textView);
}

void TViewer::ShowMedia()
{
    // The old picture is cleared first, so a failed decode never leaves it shown.
    m_picture->SetImage(QImage());
    m_pictureFormat.clear();
    if (!m_open)
        return;
    QBuffer buffer;
    OpenForReading(buffer, AllBytes());
    QImageReader reader(&buffer);
    // The format is decided from the bytes, not from the file name's suffix.
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    QImage image;
    if (IsShownPictureFormat(format))
        image = reader.read();
    if (!image.isNull()) {
        m_picture->SetImage(image);
        m_pictureFormat = format;
        setCurrentWidget(m_picture);
        return;
    }
    // A file named as a picture (the BMP and JPEG copies) is meant to be one.
    static const QStringList pictureSuffixes{"bmp", "jpg", "jpeg", "png", "gif", "ico"};
    // Example: a file named "x.JPG" whose bytes do not decode still gets the error message, not
    // its type and size.
    const bool pictureExpected = pictureSuffixes.contains(QFileInfo(m_fileName).suffix().toLower());
    const QMimeType type = QMimeDatabase().mimeTypeForData(AllBytes());
    // Any sign of a picture, whether the suffix, a format Qt recognised or an image MIME type,
    // gives the error message, and OnOpenMedia is not called.
    if (pictureExpected || !format.isEmpty() || type.name().startsWith(QLatin1String("image/"))) {
        m_message->setText(QStringLiteral("画像として表示できません"));
        setCurrentWidget(m_message);
        return;
    }
    // Otherwise the MIME type and the size, grouped by the Japanese locale's digit rules, are
    // shown before OnOpenMedia is called.
    m_message->setText(QStringLiteral("種類: %1\nサイズ: %2 バイト").arg(type.name(), QLocale(QLocale::Japanese).toString(m_size)));
    setCurrentWidget(m_message);
    if (OnOpenMedia)
        OnOpenMedia(m_fileName, type.name());
}

QImage TViewer::Picture() const
{
    // Empty unless the picture page is current, even while an image is still set.
    return currentWidget() == m_picture ? m_picture->Image() : QImage();
}

QByteArray TViewer::ShownPictureFormat() const
{
    return currentWidget() == m_picture ? m_pictureFormat : QByteArray();
}

QString TViewer::MessageText() const
{
    return currentWidget() == m_message ? m_message->text() : QString();
}

bool TViewer::Print(QPrinter& printer)
{
    // The text view does its own paging; the browser prints through its document and reports
    // success in every case.
    if (currentWidget() == m_textView)
        return m_textView->Print(printer);
    if (currentWidget() == m_webView) {
        m_webView->document()->print(&printer);
        return true;
    }
    // Pictures and messages share one painter and one page.
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Only the page's size is used: both rectangles start at the painter's origin.
    const QRect page = painter.viewport();
    if (currentWidget() == m_picture)
        painter.drawImage(TViewerPicture::FittedRect(m_picture->Image().size(), QRect(QPoint(0, 0), page.size())),
                          m_picture->Image());
    else
        painter.drawText(QRect(QPoint(0, 0), page.size()), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_message->text());
    // The result of end is what tells the caller whether printing finished.
    return painter.end();
}
