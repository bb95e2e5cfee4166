#include "documents/BlobViewFormM.h"

#include "Common/SteppedWrite.h"
#include "Common/VgError.h"
#include "core/AppUtils.h"
#include "core/FontSubstitution.h"
#include "core/FormStorage.h"
#include "core/MainDataM.h"
#include "core/Prompter.h"
#include "core/WindowPlacement.h"
#include "platform/viewer/Viewer.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPrinter>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

struct TModeItem {
    const char* Caption;
    TViewerMode Mode;
};
// The combo box's items in their order.
const TModeItem kModeItems[] = {
    {"テキスト", vmodeText},          {"テキスト(バイナリ)", vmodeBinary}, {"Unicodeテキスト", vmodeUnicode},
    {"リッチテキスト", vmodeRTF},     {"画像(BMP)", vmodeMedia},           {"画像(JPG)", vmodeMedia},
    {"その他メディア", vmodeMedia},   {"Web(HTML等)", vmodeWeb},           {"バイナリ(Hex)", vmodeHex},
};
constexpr int kBmpItem = 4;
constexpr int kJpegItem = 5;
constexpr int kOtherMediaItem = 6;

// The item naming what the viewer shows after it chose the mode itself: a picture under the
// picture item of its format, any other picture or medium as other media, the rest by mode.
int ItemShowing(TViewerMode mode, const QByteArray& pictureFormat)
{
    if (mode == vmodeMedia) {
        if (pictureFormat == "bmp")
            return kBmpItem;
        if (pictureFormat == "jpeg" || pictureFormat == "jpg")
            return kJpegItem;
        return kOtherMediaItem;
    }
    for (int index = 0; index < int(std::size(kModeItems)); ++index)
        if (kModeItems[index].Mode == mode)
            return index;
    return 0;
}

QString WithSuffix(const QString& fileName, const QString& suffix)
{
    const QFileInfo info(fileName);
    return info.path() + u'/' + info.completeBaseName() + suffix;
}

} // namespace

TBlobViewForm::TBlobViewForm(QWidget* owner) : QWidget(owner, Qt::Window), TBaseForm(this)
{
    setObjectName(QStringLiteral("BlobViewForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("BLOBビューア"));
    if (MainData)
        JvFormStorage().SetAppStorage(&MainData->AppStorage());
    JvFormStorage().SetAppStoragePath(QStringLiteral("Forms\\BlobViewForm\\"));
    resize(600, 500);
    if (!m_folder.isValid())
        throw EVgError(QStringLiteral("一時フォルダを作成できません。 %1").arg(m_folder.errorString()));
    QFile::setPermissions(m_folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    ToolBar = new QToolBar(this);
    ModeComboBox = new QComboBox(ToolBar);
    ModeComboBox->setObjectName(QStringLiteral("ModeComboBox"));
    ModeComboBox->setEditable(false);
    ModeComboBox->setFixedWidth(177);
    for (const TModeItem& item : kModeItems)
        ModeComboBox->addItem(QString::fromUtf8(item.Caption));
    ModeComboBox->setCurrentIndex(0);
    ToolBar->addWidget(ModeComboBox);
    PrintAction = new QAction(QStringLiteral("印刷..."), this);
    PrintAction->setObjectName(QStringLiteral("PrintAction"));
    addAction(PrintAction);
    ToolBar->addAction(PrintAction);

    BlobViewer = new TViewer(this);
    BlobViewer->setObjectName(QStringLiteral("BlobViewer"));
    BlobViewer->setFont(FixedFont(QStringLiteral("ＭＳ ゴシック"), 13));
    BlobViewer->TextWrap = true;
    BlobViewer->TextTabSize = 4;
    BlobViewer->OnOpenMedia = [this](const QString&, const QString& mimeType) { OpenMedia(mimeType); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(BlobViewer, 1);

    connect(ModeComboBox, &QComboBox::activated, this, &TBlobViewForm::ModeComboBoxClick);
    connect(PrintAction, &QAction::triggered, this, &TBlobViewForm::PrintActionExecute);
}

TBlobViewForm::~TBlobViewForm()
{
    FormClose();
}

void TBlobViewForm::ShowValue(const TSharedBytes& value)
{
    m_value = value;
    // The name alone: the private folder holds nothing else to clash with.
    FTempFile = GetTempProjectFileName(m_folder.path());
    QFile::remove(FTempFile);
    FShowFile = FTempFile;
    FBmpFile = WithSuffix(FTempFile, QStringLiteral(".bmp"));
    FJpgFile = WithSuffix(FTempFile, QStringLiteral(".jpg"));
    BlobViewer->ModeDetect = true;
    BlobViewer->OpenBytes(m_value, FTempFile);
    // Only the user's choice in the box switches the mode: setting it here redraws nothing.
    ModeComboBox->setCurrentIndex(ItemShowing(BlobViewer->Mode(), BlobViewer->ShownPictureFormat()));
    // Until the user has placed a viewer, it opens on the middle of the window it was opened
    // from (the window system would put it anywhere, often at the screen's edge).
    if (!isVisible() && !JvFormStorage().PlacementStored())
        if (const QWidget* owner = parentWidget())
            CentreWindowOver(this, owner->window());
    show();
    FocusShownValue();
}

void TBlobViewForm::FocusShownValue()
{
    // The keys that move through a value (Ctrl+End, pages) go to what shows it, not to the
    // mode box just used.
    if (QWidget* page = BlobViewer->currentWidget())
        page->setFocus();
}

void TBlobViewForm::ModeComboBoxClick()
{
    BlobViewer->ModeDetect = false;
    // The mode is set on a closed viewer, so that only the file chosen below is shown.
    BlobViewer->Close();
    const int index = ModeComboBox->currentIndex();
    const bool listed = index >= 0 && index < int(std::size(kModeItems));
    BlobViewer->SetMode(listed ? kModeItems[index].Mode : vmodeText);
    if (index == kBmpItem || index == kJpegItem) {
        // The picture modes show a copy of the value, written afresh every time.
        FShowFile = index == kBmpItem ? FBmpFile : FJpgFile;
        WriteValueTo(FShowFile);
        if (!BlobViewer->Open(FShowFile))
            throw EVgError(QStringLiteral("ファイル %1 を開けません。").arg(FShowFile));
    } else {
        FShowFile = FTempFile;
        BlobViewer->OpenBytes(m_value, FTempFile);
    }
    FocusShownValue();
}

void TBlobViewForm::OpenMedia(const QString& mimeType)
{
    // Only the explicit choice of other media starts a player, never a picture mode.
    if (ModeComboBox->currentIndex() != kOtherMediaItem || BlobViewer->ModeDetect)
        return;
    const QString suffix = QMimeDatabase().mimeTypeForName(mimeType).preferredSuffix();
    m_mediaCopy = WithSuffix(FTempFile, QStringLiteral("-media") + (suffix.isEmpty() ? QString() : u'.' + suffix));
    WriteValueTo(m_mediaCopy);
    if (!Prompter().OpenUrl(QUrl::fromLocalFile(m_mediaCopy)))
        ShowErrorMessage(QStringLiteral("%1 を開くアプリケーションがありません。").arg(mimeType));
}

void TBlobViewForm::WriteValueTo(const QString& fileName) const
{
    // A new file: the one replaced may still be mapped by a player or the viewer.
    QFile::remove(fileName);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || !WriteInSteps(file, m_value.Data(), m_value.Size()) ||
        !file.flush())
        throw EVgError(QStringLiteral("ファイル %1 を作成できません。").arg(fileName));
}

void TBlobViewForm::PrintActionExecute()
{
    QPrinter printer;
    if (!Prompter().PrinterSetup(printer))
        return;
    if (!BlobViewer->Print(printer))
        throw EVgError(QStringLiteral("印刷できません。"));
}

void TBlobViewForm::FormClose()
{
    // Deletion errors are of no interest: the folder goes with the viewer in any case.
    BlobViewer->Close();
    for (const QString& file : {FTempFile, FBmpFile, FJpgFile, m_mediaCopy})
        if (!file.isEmpty())
            QFile::remove(file);
}

void TBlobViewForm::closeEvent(QCloseEvent* event)
{
    JvFormStorage().SavePlacementIfShown();
    event->accept();
}
