#pragma once
// The viewer of one file or value: text, binary, hexadecimal, Unicode, rich text (its text),
// pictures and other media, and web pages (HTML without scripts, loading nothing). A file is
// mapped, not read, and a value is shown where it lies: the text modes paint only the lines in
// sight.
#include "Common/SharedBytes.h"

#include <QImage>
#include <QStackedWidget>
#include <QString>
#include <QTextBrowser>

#include <functional>
#include <memory>

class QIODevice;
class QLabel;
class QPrinter;
class TViewerPicture;
class TViewerTextView;

enum TViewerMode { vmodeText, vmodeBinary, vmodeHex, vmodeUnicode, vmodeRTF, vmodeMedia, vmodeWeb };

// An HTML view that follows no link and loads nothing: every resource it asks for (pictures,
// style sheets, from the network or the disk) is answered with nothing and counted.
class TSafeTextBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit TSafeTextBrowser(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
    int RefusedResources() const { return m_refused; }

private:
    int m_refused = 0;
};

class TViewer : public QStackedWidget {
    Q_OBJECT
public:
    explicit TViewer(QWidget* parent = nullptr);
    ~TViewer() override;

    // Opening decides the mode from the content while set.
    bool ModeDetect = true;
    bool TextWrap = true;
    int TextTabSize = 4;

    // The mode the content calls for: a picture Qt decodes, "{\rtf", a UTF-16 byte-order
    // mark, text when the first 64 KiB hold no control byte but tab, CR, LF and FF, else binary.
    static TViewerMode DetectMode(QIODevice& device);

    // Opens a regular file and shows it; false (nothing shown) when it cannot be opened.
    bool Open(const QString& fileName);
    // Shows bytes held in memory as the file of that name (the name is only shown and handed on).
    void OpenBytes(const TSharedBytes& bytes, const QString& name);
    void Close();
    QString FileName() const { return m_fileName; }
    TViewerMode Mode() const { return m_mode; }
    // Shows the open file in the mode.
    void SetMode(TViewerMode mode);
    // Prints what is shown: every page of the text modes, the picture fitted to one page.
    bool Print(QPrinter& printer);

    // Other media (not a picture): the file's name and its MIME type, after the type and size are
    // shown.
    std::function<void(const QString& fileName, const QString& mimeType)> OnOpenMedia;

    // What is shown, for the window and its tests.
    TViewerTextView* TextView() const { return m_textView; }
    TSafeTextBrowser* WebView() const { return m_webView; }
    QImage Picture() const;
    // The format of the picture shown ("png", "jpeg" ...), empty while no picture is shown.
    QByteArray ShownPictureFormat() const;
    QString MessageText() const;  // the media page's text or the picture's error

private:
    void ShowMedia();
    QByteArray AllBytes() const;

    QString m_fileName;
    TSharedBytes m_bytes;
    bool m_open = false;
    const uchar* m_data = nullptr;
    qint64 m_size = 0;
    TViewerMode m_mode = vmodeText;
    QByteArray m_pictureFormat;
    TViewerTextView* m_textView;
    TViewerPicture* m_picture;
    QLabel* m_message;
    TSafeTextBrowser* m_webView;
};
