// The project database of the data module: new, open, close and save-as, the PROJECT_INFO row,
// the files to reopen, and the history trim.
#include "core/MainDataM.h"

#include "Common/VgError.h"
#include "Common/VgFormat.h"
#include "core/AppOption.h"
#include "core/AppUtils.h"
#include "core/HistoryWriter.h"
#include "core/MainDataSupport.h"
#include "core/PrivateFileCopy.h"
#include "core/ProjectFileCheck.h"
#include "platform/ado/AdoCommand.h"
#include "platform/ado/AdoConnectionString.h"
#include "platform/ado/AdoField.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kProjectDirectoryField = QStringLiteral("ProjectDirectory");
const QString kConnectionStringField = QStringLiteral("ConnectionString");

bool SameFile(const QString& a, const QString& b)
{
    const QFileInfo left(a);
    const QFileInfo right(b);
    if (left.exists() && right.exists())
        return left.canonicalFilePath() == right.canonicalFilePath();
    return QDir::cleanPath(left.absoluteFilePath()) == QDir::cleanPath(right.absoluteFilePath());
}

} // namespace

bool TMainData::IsProjectOpen() const
{
    return m_prjConn->Connected();
}

bool TMainData::IsUntitledProject() const
{
    return !m_tempProjectFileName.isEmpty() && m_projectFileName == m_tempProjectFileName;
}

void TMainData::NewProject()
{
    if (IsProjectOpen())
        CloseProject();
    m_tempProjectFileName = GetTempProjectFileName();
    CopyFilePrivately(GetProjectTemplatePath(), m_tempProjectFileName);
    WriteLogFmt(QStringLiteral("ライブラリが作成されました。 %s"), m_tempProjectFileName);
    OpenProject(m_tempProjectFileName);
}

void TMainData::OpenProject(const QString& path)
{
    // Another program's database (or any other file) is refused before anything can write to
    // it, and before the project that is open now is closed.
    CheckProjectFile(path);
    if (IsProjectOpen())
        CloseProject();
    try {
        m_projectFileName = path;
        m_prjConn->Close();
        m_prjConn->SetConnectionString(SqliteFileConnectionString(path));
        m_prjConn->Open();
        EnsureProjectFileTable();
        OpenProjectTables();
        m_historyWriter->Open(path);
        WriteLogFmt(QStringLiteral("ライブラリが開かれました。 %s"), path);
        RecreateResultConnection();
        m_resultConn->SetConnectionString(GetProjectConnectionString());
    } catch (...) {
        ForgetProject();
        throw;
    }
}

void TMainData::CloseProject()
{
    if (IsConnected())
        Disconnect();
    // The trim and the file's deletion see every entry of the runs.
    CloseHistoryWriter();
    TrimHistory();
    CloseProjectTables();
    m_prjConn->Close();
    WriteLogFmt(QStringLiteral("ライブラリが閉じられました。 %s"), m_projectFileName);
    // An untitled project's temporary file is about to go: only a named project is worth
    // reopening next time, whatever its name looks like.
    if (!m_projectFileName.isEmpty() && !IsUntitledProject())
        ApplicationOption.StartLastProjectName = m_projectFileName;
    if (!m_tempProjectFileName.isEmpty() && QFileInfo::exists(m_tempProjectFileName))
        QFile::remove(m_tempProjectFileName);
    m_projectFileName.clear();
    m_tempProjectFileName.clear();
}

void TMainData::SaveProjectAs(const QString& path)
{
    const QString original = m_projectFileName;
    // Copying a file onto itself would empty it.
    if (IsProjectOpen() && SameFile(original, path))
        return;
    const bool wasOpen = IsProjectOpen();
    if (wasOpen) {
        // The copy takes every entry of the runs, and no transaction is open while it is made.
        CloseHistoryWriter();
        CloseProjectTables();
        m_prjConn->Close();
    }
    try {
        CopyFilePrivately(original, path);
    } catch (...) {
        // The project the user had stays open; only the copy failed.
        if (wasOpen) {
            try {
                m_prjConn->Open();
                OpenProjectTables();
                m_historyWriter->Open(original);
            } catch (...) {
                ForgetProject();
            }
        }
        throw;
    }
    WriteLogFmt(QStringLiteral("ライブラリが保存されました。 %s"), path);
    try {
        m_projectFileName = path;
        m_prjConn->SetConnectionString(SqliteFileConnectionString(path));
        m_prjConn->Open();
        OpenProjectTables();
        m_historyWriter->Open(path);
    } catch (...) {
        ForgetProject();
        throw;
    }
}

void TMainData::ForgetProject()
{
    m_projectFileName.clear();
    try {
        CloseHistoryWriter();
        CloseProjectTables();
        m_prjConn->Close();
        m_prjConn->SetConnectionString(QString());
    } catch (const std::exception&) {
    }
}

void TMainData::CloseHistoryWriter()
{
    m_historyWriter->Close();
    THistoryWriter::ReportFailures(m_historyWriter->TakeOutcomes());
}

void TMainData::OpenProjectTables()
{
    OpenPrjQuery();
    m_dbExpQuery->Open();
    m_fileQuery->Open();
}

void TMainData::CloseProjectTables()
{
    m_fileQuery->Close();
    m_dbExpQuery->Close();
    m_prjQuery->Close();
}

// The project's one PROJECT_INFO row is made when the table has none.
void TMainData::OpenPrjQuery()
{
    m_prjQuery->Close();
    m_prjQuery->Open();
    if (!m_prjQuery->IsEmpty())
        return;
    m_prjConn->Execute(QStringLiteral("INSERT INTO PROJECT_INFO (ProjectID) VALUES (1)"));
    m_prjQuery->Close();
    m_prjQuery->Open();
}

void TMainData::EnsureProjectFileTable()
{
    try {
        m_fileQuery->Open();
        m_fileQuery->Close();
        return;
    } catch (const EVgError&) {
    }
    try {
        m_createFileTableQuery->Execute();
    } catch (const EVgError&) {
        throw EVgError(QStringLiteral("システムテーブルの作成に失敗しました。"));
    }
}

QString TMainData::ReadProjectInfo(const QString& fieldName)
{
    if (!IsProjectOpen())
        return QString();
    OpenPrjQuery();
    const QString value = m_prjQuery->FieldByName(fieldName)->AsString();
    m_prjQuery->Close();
    return value;
}

void TMainData::WriteProjectInfo(const QString& fieldName, const QString& value)
{
    if (!IsProjectOpen())
        return;
    OpenPrjQuery();
    m_prjQuery->Close();
    TAdoCommand update;
    update.SetConnection(m_prjConn);
    update.SetCommandText(QStringLiteral("UPDATE PROJECT_INFO SET %1 = ? WHERE ProjectID = 1").arg(fieldName));
    update.SetParameters({value});
    update.Execute();
}

QString TMainData::GetProjectDirectory()
{
    return ReadProjectInfo(kProjectDirectoryField);
}

QString TMainData::GetProjectConnectionString()
{
    return ReadProjectInfo(kConnectionStringField);
}

void TMainData::SetProjectDirectory(const QString& directory)
{
    WriteProjectInfo(kProjectDirectoryField, directory);
}

// The project keeps a password only where the string says it may ("Persist Security Info").
void TMainData::SetProjectConnectionString(const QString& connectionString)
{
    WriteProjectInfo(kConnectionStringField, TAdoConnectionString(connectionString).StoredForm());
}

void TMainData::ChangeProjectDirectory(const QString& folder)
{
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        throw EVgError(VgFormat(QStringLiteral("ディレクトリ %s は存在しません。"), {folder}));
    SetProjectDirectory(folder);
}

void TMainData::ClearProjectFiles()
{
    if (!IsProjectOpen())
        return;
    m_prjConn->Execute(QStringLiteral("DELETE FROM PROJECT_FILE"));
    m_fileQuery->Close();
    m_fileQuery->Open();
}

void TMainData::TrimHistory()
{
    if (!IsProjectOpen() || ApplicationOption.HstryExpMaxRecord <= 0)
        return;
    m_delHistoryCmd->SetCommandText(VgFormat(kDelHistorySQL, {ApplicationOption.HstryExpMaxRecord}));
    const int deleted = m_delHistoryCmd->Execute();
    WriteLogFmt(QStringLiteral("履歴が削除されました。%d件"), deleted);
}
