#pragma once
#include "core/BaseDataM.h"
#include "core/MessageLines.h"
#include "core/PendingCompletions.h"
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoDataSet.h"
#include "platform/storage/AppStorage.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TAdoCommand;
class THistoryWriter;
class TSQLParser;

// The data module: the target database connection that the user queries (ResultConn), the
// open project's database (PrjConn) and the user's system database (SysConn), the queries on
// their tables that the windows bind to, the script executor, and the run log's life.
//
// The project and system databases are SQLite files ("Provider=SQLite;Data Source=path"),
// opened without create. A project is either untitled (a temporary copy of the template) or a
// file the user named.
//
// The executor runs a script statement by statement on the target connection and writes an
// account of each into the caller's message lines and the run log. It waits in loops that keep
// the window responsive, so the window can cancel a run; a second run is refused while one is
// in progress.
class TMainData : public TBaseData {
    Q_OBJECT
public:
    explicit TMainData(QObject* owner = nullptr);
    ~TMainData() override;

    // Components.
    TAdoConnection* ResultConn() const { return m_resultConn; }
    TAdoConnection* PrjConn() const { return m_prjConn; }
    TAdoConnection* SysConn() const { return m_sysConn; }
    TAdoDataSet* PrjQuery() const { return m_prjQuery; }
    TAdoDataSet* DBExpQuery() const { return m_dbExpQuery; }
    TAdoDataSet* HistoryQuery() const { return m_historyQuery; }
    TAdoDataSet* FileQuery() const { return m_fileQuery; }
    TAdoDataSet* KeywordQuery() const { return m_keywordQuery; }
    TAdoDataSet* ShortcutQuery() const { return m_shortcutQuery; }
    TAdoDataSet* TemplateQuery() const { return m_templateQuery; }
    TAdoDataSet* ConnectionQuery() const { return m_connectionQuery; }
    TAdoDataSet* SchemaDataSet() const { return m_schemaDataSet; }
    TAdoDataSet* FieldsDataSet() const { return m_fieldsDataSet; }
    TAdoCommand* ResultCmd() const { return m_resultCmd; }
    TSQLParser* SQLParser() const { return m_sqlParser; }
    // Stores the open project's history entries off the window's thread; open while a project is.
    THistoryWriter* HistoryWriter() const { return m_historyWriter; }
    TAppStorage& AppStorage() { return m_appStorage; }

    // The system database in the user's data folder.
    static QString SystemDatabasePath();

    // Project.
    QString ProjectFileName() const { return m_projectFileName; }
    QString TempProjectFileName() const { return m_tempProjectFileName; }
    // The open project is the temporary copy made by NewProject (it has no name of its own).
    bool IsUntitledProject() const;
    void NewProject();
    void OpenProject(const QString& path);
    void CloseProject();
    void SaveProjectAs(const QString& path);
    bool IsProjectOpen() const;
    QString GetProjectDirectory();
    QString GetProjectConnectionString();
    void SetProjectDirectory(const QString& directory);
    void SetProjectConnectionString(const QString& connectionString);
    void ChangeProjectDirectory(const QString& folder);
    void ClearProjectFiles();
    void TrimHistory();

    // Target connection.
    void Connect(const QString& connectionString);
    void Disconnect();
    bool IsConnected() const;
    void RecreateResultConnection();
    QString GetConnectionProperty(const QString& name) const;
    void SaveConnectionToUdl(const QString& path);
    // Texts for the status bar; a connection string shown here has its password masked.
    QString DatabaseName() const { return m_databaseName; }
    QString DBMSName() const { return m_dbmsName; }
    QString DBMSVersion() const { return m_dbmsVersion; }

    // Script executor.
    void ExecuteSQL(const QString& SQL, TBetterADODataSet* DataSet, TMessageLines* Messages);
    void CancelExecute();
    // `typed`, when given, is the statement the user typed for it (see TAdoConnection).
    void BeginTrans(const TSqlTransactionStatement& typed = {});
    void CommitTrans(const TSqlTransactionStatement& typed = {});
    void RollbackTrans(const TSqlTransactionStatement& typed = {});
    bool InTransaction() const;
    // How the rest of a result is read before a transaction step that would end it (see
    // TAdoConnection::SetReadRestGate); kept for every connection the module makes.
    void SetReadRestGate(TAdoConnection::TReadRestGate gate);

    bool Idle() const { return m_idle; }
    bool Cancelled() const { return m_cancelled; }
    bool StatementCompleted() const { return m_statementCompleted; }
    int StatementNo() const { return m_statementNo; }
    int RecordsAffected() const { return m_recordsAffected; }
    int FetchedRows() const { return m_fetchedRows; }
    bool AsyncExecute() const { return m_asyncExecute; }
    void SetAsyncExecute(bool on) { m_asyncExecute = on; }
    // 0 client-side cursor, 1 server-side cursor.
    quint8 CursorLocation() const { return m_cursorLocation; }
    void SetCursorLocation(quint8 location) { m_cursorLocation = location; }
    TBetterADODataSet* ResultDataSet() const { return m_resultDataSet; }
    TMessageLines* Messages() const { return m_messages; }

    // Schema rowsets and keyword services
    // Each Open* leaves SchemaDataSet open on its rowset, on the first row (columns and
    // parameters in ORDINAL_POSITION order, provider types in DATA_TYPE order); an empty schema
    // restricts nothing. The target connection is opened first when it is closed.
    void OpenSchemata();
    void OpenTables(const QString& schema);
    void OpenBaseTables(const QString& schema);
    void OpenViews(const QString& schema);
    void OpenSynonyms(const QString& schema);
    // With a procedure name: that procedure's row only (its PROCEDURE_TYPE tells a procedure, 2,
    // from a function, 3).
    void OpenProcedures(const QString& schema, const QString& procedure = QString());
    void OpenColumns(const QString& schema, const QString& table);
    void OpenProcedureParameters(const QString& schema, const QString& procedure);
    void OpenProviderTypes();
    // The column names of a query on FieldsDataSet, from preparing and describing it: the
    // statement never runs, so a DELETE or UPDATE handed to it changes nothing.
    QStringList GetQueryFieldNames(const QString& sql);
    QString GetConnectionUserName() const;
    // The schema unqualified names resolve in: asked of the server where it is not the login
    // user's (PostgreSQL), else the user name. Never opens the connection: empty when closed.
    // The server is asked once, and again only after something on the target connection other
    // than a catalog read ran (any statement can set the search path) or a rollback undid one.
    QString GetDefaultSchemaName();
    // Every keyword of the system database in keyword order, each line ended by CR LF.
    QString GetKeywordList();
    // The keyword whose shortcut is the text (letter case ignored), else the first keyword that
    // starts with it, else empty.
    virtual QString FindKeyword(const QString& text);

signals:
    void OnConnect(QObject* Sender);
    void OnDisconnect(QObject* Sender);
    // Around every statement of a run and on every fetch progress.
    void OnExecuteState(QObject* Sender);

public slots:
    void ResultConnExecuteComplete(const TAdoExecuteCompleteEvent& event);
    void ResultDataSetFetchProgress(int progress, int maxProgress);
    void ResultDataSetFetchComplete(TAdoEventStatus status, const TAdoErrorInfo& error);

private:
    void CreateComponents();
    void EnsureSystemDatabase();
    void ActivateRunLog();

    void OpenProjectTables();
    void CloseProjectTables();
    void EnsureProjectFileTable();
    void OpenPrjQuery();
    QString ReadProjectInfo(const QString& fieldName);
    void WriteProjectInfo(const QString& fieldName, const QString& value);
    void ForgetProject();
    // Waits for the history entries still being written, and says which of them failed.
    void CloseHistoryWriter();

    void ClearConnectionNames();
    // Wires a new target connection to the data module's handlers and shared datasets.
    void AttachResultConnection();
    void StopRunForLostConnection();

    void RunStatements(const QStringList& statements);
    void ExecuteCommand(const QString& statement);
    void OpenResult(const QString& statement);
    // A statement that begins or ends the transaction, carried out through the connection's
    // transaction calls and reported as any statement.
    void RunTransactionStatement(const QString& statement, const TSqlTransactionStatement& typed, bool last);
    void ReportStatementEnd(TAdoEventStatus status, const TAdoErrorInfo& error);
    void FinishRun();
    void EndRunAsCancelled();
    void WaitWhile(const std::function<bool()>& condition);
    bool RunLostItsObjects() const;
    void AddMessage(const QString& line);
    void Report(const QString& line);

    TAppStorage m_appStorage;
    TAdoConnection* m_resultConn = nullptr;
    TAdoConnection::TReadRestGate m_readRestGate;
    TAdoConnection* m_prjConn = nullptr;
    TAdoConnection* m_sysConn = nullptr;
    TAdoDataSet* m_prjQuery = nullptr;
    TAdoDataSet* m_dbExpQuery = nullptr;
    TAdoDataSet* m_historyQuery = nullptr;
    TAdoDataSet* m_fileQuery = nullptr;
    TAdoCommand* m_createFileTableQuery = nullptr;
    TAdoCommand* m_delHistoryCmd = nullptr;
    TAdoDataSet* m_keywordQuery = nullptr;
    TAdoDataSet* m_shortcutQuery = nullptr;
    TAdoDataSet* m_templateQuery = nullptr;
    TAdoDataSet* m_connectionQuery = nullptr;
    TAdoDataSet* m_schemaDataSet = nullptr;
    TAdoDataSet* m_fieldsDataSet = nullptr;
    TAdoCommand* m_resultCmd = nullptr;
    TSQLParser* m_sqlParser = nullptr;
    THistoryWriter* m_historyWriter = nullptr;

    QString m_projectFileName;
    QString m_tempProjectFileName;
    QString m_databaseName;
    QString m_dbmsName;
    QString m_dbmsVersion;
    // The server's answer to the default-schema question, kept until a statement or a rollback
    // on the target connection may have changed the search path.
    std::optional<QString> m_defaultSchemaName;

    // Executor state.
    bool m_idle = true;
    bool m_running = false; // between the start of a run and its footer
    bool m_openingResult = false; // the last statement's dataset is in use
    bool m_cancelled = false;
    bool m_statementCompleted = false;
    int m_statementNo = 0;
    int m_recordsAffected = -1;
    int m_fetchedRows = 0;
    bool m_asyncExecute = false;
    quint8 m_cursorLocation = 0;
    QPointer<TBetterADODataSet> m_resultDataSet;
    QPointer<TMessageLines> m_messages;
    QPointer<TAdoConnection> m_runConnection;
    const QObject* m_statementSource = nullptr; // the command or dataset of the statement running
    quint32 m_runStart = 0;
    quint32 m_runEnd = 0;
    quint32 m_statementStart = 0;
    quint32 m_statementEnd = 0;
    TPendingCompletions m_pendingCompletions;
};

// The one data module of the process (set while it exists).
extern TMainData* MainData;
