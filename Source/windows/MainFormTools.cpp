// Commands of the file, tool and help menus that are not about projects, documents or
// connections: printing, file comparison, help, the version and options dialogs.
#include "windows/MainFormM.h"

#include "core/AppOption.h"
#include "core/AppUtils.h"
#include "core/FormStorage.h"
#include "core/Prompter.h"
#include "core/WindowPlacement.h"
#include "Common/VgError.h"
#include "documents/QueryContentFormM.h"
#include "editor/TextSearchFormM.h"
#include "platform/jpeg/JpegImage.h"
#include "windows/DiffCommand.h"
#include "windows/OptionFormM.h"
#include "windows/VersionFormM.h"

#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QProcess>
#include <QUrl>

void TMainForm::PrintActiveQueryForm()
{
    TQueryContentForm* form = GetActiveQueryForm();
    if (!form)
        return;
    QPrinter printer(QPrinter::HighResolution);
    if (!Prompter().PrinterSetup(printer))
        return;
    // The document's picture as it is on screen, scaled to the page with its proportions.
    const QPixmap picture = form->grab();
    QPainter painter;
    if (!painter.begin(&printer))
        throw EVgError(QStringLiteral("印刷を開始できません。"));
    const QRect page = painter.viewport();
    QSize size = picture.size();
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRect(page.topLeft(), size), picture);
    painter.end();
}

// The parameter text places the two paths with %1 and %2; the program gets the result as an
// argument list, never through a shell, so no file name can change the command.
void TMainForm::CompareFiles(const QStringList& paths)
{
    if (ApplicationOption.ToolDiffCommandStr.isEmpty())
        return;
    if (paths.size() != 2) {
        ShowInfoMessage(QStringLiteral("ファイルを2つ選択してください。"));
        return;
    }
    const QString program = DiffProgramPath(ApplicationOption.ToolDiffCommandStr);
    const QStringList arguments = DiffArguments(ApplicationOption.ToolDiffParamStr, paths[0], paths[1]);
    if (program.isEmpty() || !QProcess::startDetached(program, arguments))
        ShowErrorMessage(QStringLiteral("ファイル比較プログラムを起動できません。\n%1").arg(program));
}

void TMainForm::ShowHelp()
{
    const QString path = GetResourceDirectory() + QStringLiteral("help/index.html");
    if (!QFileInfo(path).isFile()) {
        ShowErrorMessage(QStringLiteral("ヘルプファイル %1 が見つかりません。").arg(path));
        return;
    }
    if (!Prompter().OpenUrl(QUrl::fromLocalFile(path)))
        ShowErrorMessage(QStringLiteral("ヘルプファイル %1 を表示できません。").arg(path));
}

void TMainForm::ShowVersion()
{
    TVersionForm form(LoadJpegImage(GetResourceDirectory() + QStringLiteral("about.jpg")), this);
    form.exec();
}

// On OK the new settings reach the window, its tool windows and every tab.
void TMainForm::ShowOptionDialog()
{
    TOptionForm form(*this);
    if (form.exec() == QDialog::Accepted)
        ApplyOptions();
}

bool TMainForm::TextSearchExists() const
{
    return TextSearchForm != nullptr;
}

// The first time, the window opens on the middle of the main window, wholly on that screen;
// later it opens where the user left it.
void TMainForm::ShowTextSearch()
{
    if (!TextSearchForm)
        return;
    if (!TextSearchForm->isVisible() && !TextSearchForm->JvFormStorage().PlacementStored())
        CentreWindowOver(TextSearchForm, this);
    TextSearchForm->show();
    TextSearchForm->raise();
    TextSearchForm->activateWindow();
}
