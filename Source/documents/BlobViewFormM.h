#pragma once
// The BLOB viewer ("BLOBビューア"): one value of a result in a window of its own, shown as
// text, binary, Unicode, rich text, a picture (as BMP or JPEG), other media, a web page or a
// hexadecimal dump. Owned by its query document; several may be open at once.
//
// The value is shown from memory, where the result holds it: a file of it is written only for
// what needs one (the picture modes' copies, the desktop's player). Those files live in a folder
// of the viewer's own, readable by the user alone, and go with the viewer, however it goes
// (closed, freed with its document, or at the program's end).
#include "Common/SharedBytes.h"
#include "core/BaseFormM.h"

#include <QTemporaryDir>
#include <QWidget>

class QAction;
class QComboBox;
class QToolBar;
class TViewer;

class TBlobViewForm : public QWidget, public TBaseForm {
    Q_OBJECT
public:
    explicit TBlobViewForm(QWidget* owner);
    ~TBlobViewForm() override;

    QToolBar* ToolBar = nullptr;
    QComboBox* ModeComboBox = nullptr;
    QAction* PrintAction = nullptr;
    TViewer* BlobViewer = nullptr;

    QString PrivateFolder() const { return m_folder.path(); }

    // Shows the value, detecting the mode, and shows the window. The value keeps the name of a
    // temporary file ("vqsXXXXXX.tmp" in the private folder), which the copies are named after.
    void ShowValue(const TSharedBytes& value);
    void ModeComboBoxClick();
    void PrintActionExecute();

    QString ShownFile() const { return FShowFile; }
    QString TemporaryFile() const { return FTempFile; }
    QString BmpFile() const { return FBmpFile; }
    QString JpegFile() const { return FJpgFile; }
    // The private copies handed to the desktop's player.
    QString MediaCopy() const { return m_mediaCopy; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormClose();
    void FocusShownValue();
    void OpenMedia(const QString& mimeType);
    // Writes the value to a file of the private folder, replacing it.
    void WriteValueTo(const QString& fileName) const;

    TSharedBytes m_value;
    QString FShowFile;
    QString FTempFile;
    QString FBmpFile;
    QString FJpgFile;
    QString m_mediaCopy;
    QTemporaryDir m_folder;
};
