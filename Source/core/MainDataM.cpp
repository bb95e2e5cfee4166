#include "core/MainDataM.h"

#include "Common/VgError.h"
#include "core/AppOption.h"
#include "core/AppUtils.h"
#include "core/HistoryWriter.h"
#include "core/MainDataSupport.h"
#include "core/Prompter.h"
#include "core/PrivateFileCopy.h"
#include "core/SQLParser.h"
#include "platform/ado/AdoCommand.h"

#include <QDir>
#include <QFileInfo>

TMainData* MainData = nullptr;

namespace {

TAdoDataSet* NewQuery(QObject* owner, TAdoConnection* connection, const QString& text)
{
    auto* query = new TAdoDataSet(owner);
    query->SetConnection(connection);
    query->SetCommandText(text);
    query->SetCursorType(TAdoCursorType::Static);
    return query;
}

TAdoCommand* NewCommand(QObject* owner, TAdoConnection* connection, const QString& text)
{
    auto* command = new TAdoCommand(owner);
    command->SetConnection(connection);
    command->SetCommandText(text);
    return command;
}

// The project and system databases: no credentials, and nothing to wait for on a local file
// beyond the timeout the design gives them.
TAdoConnection* NewLocalDatabaseConnection(QObject* owner)
{
    auto* connection = new TAdoConnection(owner);
    connection->SetConnectionTimeout(10);
    connection->SetLoginPrompt(false);
    return connection;
}

} // namespace

TMainData::TMainData(QObject* owner) : TBaseData(owner)
{
    CreateComponents();
    m_idle = true;
    if (const QString refused = TAppStorage::RefusedFile(); !refused.isEmpty())
        ShowWarningMessage(QStringLiteral("設定ファイル %1 は通常のファイルではないため、読み込みも保存もしません。"
                                          "既定の設定で起動します。")
                               .arg(refused));
    ApplicationOption.LoadFromRegistry(QString::fromLatin1(TApplicationOption::ProductKey));
    EnsureSystemDatabase();
    m_sysConn->SetConnectionString(SqliteFileConnectionString(SystemDatabasePath()));
    m_sysConn->Open();
    if (ApplicationOption.LogRecord)
        ActivateRunLog();
    m_asyncExecute = ApplicationOption.QueryAsyncExecute;
    m_cursorLocation = ApplicationOption.QueryCursorType == QLatin1String("qcServer") ? 1 : 0;
    MainData = this;
}

TMainData::~TMainData()
{
    try {
        CloseHistoryWriter();
    } catch (const std::exception&) {
    }
    for (TAdoConnection* connection : {m_resultConn, m_prjConn, m_sysConn}) {
        try {
            if (connection && connection->Connected())
                connection->Close();
        } catch (const std::exception&) {
        }
    }
    // Nothing may escape a destructor. A log that was never read in (off at start, or its file
    // unreadable) is not written either: that would replace a file nobody has seen.
    if (ApplicationOption.LogRecord && RunLog.Active()) {
        try {
            RunLog.SaveToFile(ApplicationOption.LogFileName);
        } catch (const EVgError& error) {
            // The only write of the run: said once, so the lost records are not lost silently.
            ShowErrorMessage(error.message());
        } catch (const std::exception&) {
        }
    }
    try {
        ApplicationOption.SaveToRegistry(QString::fromLatin1(TApplicationOption::ProductKey));
    } catch (const std::exception&) {
    }
    if (MainData == this)
        MainData = nullptr;
}

void TMainData::CreateComponents()
{
    m_prjConn = NewLocalDatabaseConnection(this);
    m_sysConn = NewLocalDatabaseConnection(this);

    m_prjQuery = NewQuery(this, m_prjConn, QStringLiteral("SELECT * FROM PROJECT_INFO\r\nWHERE ProjectID = 1"));
    m_dbExpQuery = NewQuery(this, m_prjConn,
                            QStringLiteral("SELECT * FROM DBEXP_FVRT\r\nORDER BY SchemaName, ObjectType, ObjectName"));
    m_historyQuery = NewQuery(this, m_prjConn, QStringLiteral("SELECT * FROM HTEXP_HSTRY\r\nORDER BY ExecuteTime DESC"));
    // The history list reads it once from the top and keeps its own copy: the rows are let go
    // as it goes, so a long history is never held twice.
    m_historyQuery->SetCursorLocation(TAdoCursorLocation::Server);
    m_historyQuery->SetCursorType(TAdoCursorType::ForwardOnly);
    m_historyQuery->SetBackgroundFetchSize(1024);
    m_fileQuery = NewQuery(this, m_prjConn, QStringLiteral("SELECT * FROM PROJECT_FILE\r\nORDER BY FileNo"));
    m_createFileTableQuery = NewCommand(this, m_prjConn, kCreateFileTableSQL);
    m_delHistoryCmd = NewCommand(this, m_prjConn, kDelHistorySQL);
    m_historyWriter = new THistoryWriter(this);

    // The rowid makes the keyword and template rows editable through the options dialog: the
    // tables have no key of their own.
    m_keywordQuery = NewQuery(this, m_sysConn, QStringLiteral("SELECT rowid, * FROM SQL_LIB_KEYWORD\r\nORDER BY Keyword"));
    m_shortcutQuery = NewQuery(this, m_sysConn, QStringLiteral("SELECT * FROM SQL_LIB_KEYWORD\r\nORDER BY Keyword"));
    m_templateQuery =
        NewQuery(this, m_sysConn, QStringLiteral("SELECT rowid, * FROM SQL_LIB_TEMPLATE\r\nORDER BY TemplateName"));
    // The rowid makes the rows editable through the connect dialog: names may repeat.
    m_connectionQuery = NewQuery(
        this, m_sysConn, QStringLiteral("SELECT rowid, * FROM SQL_LIB_CONNECTION\r\nORDER BY ConnectionName"));

    m_schemaDataSet = new TAdoDataSet(this);
    m_fieldsDataSet = new TAdoDataSet(this);
    m_resultCmd = new TAdoCommand(this);
    m_sqlParser = new TSQLParser(this);
    ConfigureScriptSplitter(*m_sqlParser);

    m_resultConn = new TAdoConnection(this);
    m_resultConn->SetConnectionTimeout(10);
    m_resultConn->SetLoginPrompt(false);
    AttachResultConnection();
}

QString TMainData::SystemDatabasePath()
{
    return GetUserDataDirectory() + QStringLiteral("/Quillet.mst");
}

void TMainData::EnsureSystemDatabase()
{
    const QString path = SystemDatabasePath();
    if (QFileInfo::exists(path))
        return;
    const QString folder = GetUserDataDirectory();
    if (!QDir().mkpath(folder))
        throw EVgError(QStringLiteral("フォルダ %1 を作成できません。").arg(folder));
    CopyFilePrivately(GetResourceDirectory() + QStringLiteral("Quillet.mst"), path);
}

void TMainData::ActivateRunLog()
{
    const QString logFile = ApplicationOption.LogFileName;
    try {
        if (QFileInfo::exists(logFile))
            RunLog.LoadFromFile(logFile);
    } catch (const EVgError& error) {
        // A log file that cannot be read must not keep the program from starting; the log stays
        // off for this run, so the file is not overwritten at exit either.
        RunLog.Clear();
        RunLog.SetActive(false);
        ShowWarningMessage(error.message() + QStringLiteral("\nこの実行中はログを記録しません。"));
        return;
    }
    RunLog.SetSizeLimit(qint64(ApplicationOption.LogFileSize) * 1024);
    RunLog.SetActive(true);
}
