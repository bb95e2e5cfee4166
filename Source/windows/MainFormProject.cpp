// The project commands: new, the four ways to open, close with the save questions, save as,
// the query folder, the project's list of files to reopen, and the window caption.
#include "windows/MainFormM.h"

#include "Common/FileNameCnv.h"
#include "core/AppOption.h"
#include "core/AppUtils.h"
#include "core/MainDataM.h"
#include "core/OpenFileHistories.h"
#include "core/Prompter.h"
#include "windows/WorkSpacePageControl.h"
#include "platform/ado/AdoCommand.h"
#include "platform/ado/AdoField.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

const QString kProjectFilter =
    QStringLiteral("プロジェクトファイル(*.vqp) (*.vqp);;すべてのファイル(*.*) (*)");

bool SameFile(const QString& a, const QString& b)
{
    const QFileInfo left(a);
    const QFileInfo right(b);
    if (left.exists() && right.exists())
        return left.canonicalFilePath() == right.canonicalFilePath();
    return QDir::cleanPath(left.absoluteFilePath()) == QDir::cleanPath(right.absoluteFilePath());
}

} // namespace

QString TMainForm::ProjectCaptionName() const
{
    if (!MainData || MainData->ProjectFileName().isEmpty())
        return QStringLiteral("No Project");
    if (MainData->IsUntitledProject())
        return QStringLiteral("Untitled Project");
    return MainData->ProjectFileName();
}

void TMainForm::UpdateCaption()
{
    setWindowTitle(QStringLiteral("%1 - %2").arg(ApplicationTitle(), ProjectCaptionName()));
}

void TMainForm::ProjectTail()
{
    QueryExplorerSetRoot(MainData->GetProjectDirectory());
    HistoryExplorerLoadHistory();
}

void TMainForm::NewProject()
{
    UntitledCounter = 1;
    bool cancelled = false;
    CloseProject(cancelled);
    if (cancelled)
        return;
    MainData->NewProject();
    UpdateCaption();
    NewUntitledQuery();
    ProjectTail();
}

void TMainForm::OpenProject()
{
    OpenProjectFile(TProjectSource::Dialog, QString());
}

void TMainForm::OpenLastProject()
{
    OpenProjectFile(TProjectSource::LastProject, QString());
}

void TMainForm::OpenProjectFromCommandLine(const QString& argument)
{
    OpenProjectFile(TProjectSource::CommandLine, argument);
}

void TMainForm::RecentPrjHistoriesOpenFile(QObject*, const QString& fileName)
{
    OpenProjectFile(TProjectSource::Recent, fileName);
}

// The steps the open commands share; where they differ is told by the source.
void TMainForm::OpenProjectFile(TProjectSource source, const QString& givenFile)
{
    const bool commandLine = source == TProjectSource::CommandLine;
    if (!commandLine) {
        UntitledCounter = 1;
        bool cancelled = false;
        CloseProject(cancelled);
        if (cancelled)
            return;
    }
    QString file;
    switch (source) {
    case TProjectSource::Dialog:
        file = Prompter().OpenFileName(QString(), ApplicationOption.DefaultProjectPath, kProjectFilter);
        break;
    case TProjectSource::LastProject:
        file = ApplicationOption.StartLastProjectName;
        break;
    case TProjectSource::CommandLine:
        file = ToLongPathName(givenFile);
        break;
    case TProjectSource::Recent:
        file = givenFile;
        break;
    }
    if (file.isEmpty())
        return;
    MainData->OpenProject(file);
    UpdateCaption();
    if (ApplicationOption.StartKeepOpenFiles)
        ReopenProjectFiles();
    if (commandLine || ContentTabs().isEmpty())
        NewUntitledQuery();
    const bool dialogName = source == TProjectSource::Dialog || source == TProjectSource::Recent;
    m_recentPrjHistories->AddFile(dialogName ? file : MainData->ProjectFileName());
    m_recentPrjHistories->UpdateMenus();
    if (source == TProjectSource::Recent) {
        if (ApplicationOption.StartAutoOpenDatabase)
            ConnectProjectDatabase();
        ProjectTail();
    } else {
        ProjectTail();
        if (ApplicationOption.StartAutoOpenDatabase)
            ConnectProjectDatabase();
    }
}

void TMainForm::CloseProject(bool& cancelled)
{
    if (!MainData->IsProjectOpen())
        return;
    if (QueryRunning()) {
        cancelled = true;
        return;
    }
    ClosedFiles.clear();
    bool tabsCancelled = false;
    CloseAllTabs(tabsCancelled);
    if (ApplicationOption.StartKeepOpenFiles)
        StoreProjectFiles();
    if (tabsCancelled) {
        cancelled = true;
        return;
    }
    if (MainData->IsUntitledProject() && !MainData->GetProjectConnectionString().isEmpty()) {
        switch (AskYesNoCancel(QStringLiteral("プロジェクトを保存しますか？"))) {
        case QMessageBox::Cancel:
            cancelled = true;
            return;
        case QMessageBox::Yes:
            // A cancelled dialog discards the untitled project.
            SaveProjectAs();
            break;
        default:
            break;
        }
    }
    QueryExplorerClearRoot();
    HistoryExplorerCloseHistory();
    DisconnectDatabase();
    MainData->CloseProject();
    UpdateCaption();
}

// The closed tabs' files, right to left in ClosedFiles, become rows 1, 2, ... from the left;
// untitled tabs and files deleted meanwhile are left out.
void TMainForm::StoreProjectFiles()
{
    MainData->ClearProjectFiles();
    TAdoCommand insert;
    insert.SetConnection(MainData->PrjConn());
    insert.SetCommandText(QStringLiteral("INSERT INTO PROJECT_FILE (FileNo, FilePath) VALUES (?, ?)"));
    int fileNo = 0;
    for (auto it = ClosedFiles.crbegin(); it != ClosedFiles.crend(); ++it) {
        if (it->isEmpty() || !QFileInfo(*it).isFile())
            continue;
        insert.SetParameters({++fileNo, *it});
        insert.Execute();
    }
    TAdoDataSet* files = MainData->FileQuery();
    files->Close();
    files->Open();
}

void TMainForm::ReopenProjectFiles()
{
    QStringList paths;
    TAdoDataSet* files = MainData->FileQuery();
    files->Close();
    files->Open();
    for (files->First(); !files->Eof(); files->Next())
        paths << files->FieldByName(QStringLiteral("FilePath"))->AsString();
    // The page control is out of sight while the tabs come, so only the document that ends up
    // active is laid out and drawn; the others are when they are first shown. The recent list
    // is written once for all the files, not once per file.
    const bool wasHidden = m_workSpacePageControl->isHidden();
    m_workSpacePageControl->setHidden(true);
    const auto reveal = qScopeGuard([this, wasHidden] { m_workSpacePageControl->setHidden(wasHidden); });
    m_batchingRecentQueries = true;
    const auto writeRecent = qScopeGuard([this] {
        m_batchingRecentQueries = false;
        m_recentQueryHistories->UpdateMenus();
    });
    for (const QString& path : std::as_const(paths))
        if (QFileInfo(path).isFile())
            OpenQueryFile(path);
}

void TMainForm::SaveProjectAs()
{
    if (QueryRunning() || !MainData->IsProjectOpen())
        return;
    const QString proposal = QDir(ApplicationOption.DefaultProjectPath).filePath(QStringLiteral("QuilletProject.vqp"));
    int noCombo = -1;
    const QString file = Prompter().SaveFileNameEx(QString(), proposal, kProjectFilter, QStringLiteral("vqp"),
                                                   QString(), QStringList(), noCombo);
    if (file.isEmpty())
        return;
    // Saving the open project onto its own file would only copy it onto itself.
    if (SameFile(file, MainData->ProjectFileName()))
        return;
    // The old file is replaced only once the copy is complete (the data module copies through
    // a temporary file), so it is not deleted beforehand.
    if (QFileInfo::exists(file)
        && Prompter().Message(QStringLiteral("ファイルが存在します。上書きしますか？"), QMessageBox::Warning,
                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
               != QMessageBox::Ok)
        return;
    QueryExplorerClearRoot();
    HistoryExplorerCloseHistory();
    MainData->SaveProjectAs(file);
    UpdateCaption();
    m_recentPrjHistories->AddFile(MainData->ProjectFileName());
    m_recentPrjHistories->UpdateMenus();
    ProjectTail();
}

void TMainForm::ChangeProjectFolder()
{
    const QString folder = Prompter().FolderName(QStringLiteral("プロジェクトフォルダを選択してください"),
                                                 MainData->GetProjectDirectory());
    if (folder.isEmpty())
        return;
    // Stored as chosen, also when it is the project file's own folder: an empty value would
    // send the query explorer to the default folder after the project is reopened.
    MainData->ChangeProjectDirectory(folder);
    QueryExplorerClearRoot();
    QueryExplorerSetRoot(folder);
}
