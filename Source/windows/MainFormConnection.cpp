// The connection commands: connect with the stored string or one chosen in the connect dialog,
// through a UDL file, disconnect, save the connection as a UDL file, show the connection
// string, and the ODBC data-source editor.
#include "windows/MainFormM.h"

#include "core/MainDataM.h"
#include "core/OpenFileHistories.h"
#include "core/Prompter.h"
#include "windows/ConnStrFormM.h"
#include "documents/ExportProgress.h"
#include "explorers/OdbcAdminFormM.h"
#include "platform/ado/AdoConnectionString.h"

#include <QFileInfo>
#include <QPointer>

namespace {

// Shared by the open and save dialogs: UDL files first, then all files.
const QString kUdlFilter = QStringLiteral("UDLファイル(*.udl) (*.udl);;すべてのファイル(*.*) (*)");

// "FILE NAME=path", the path quoted when it holds ";" or quotes, so it stays one value.
QString UdlConnectionString(const QString& path)
{
    // SetValue and ToString build the single FILE NAME key, so a path with separators or quotes is
    // not split.
    TAdoConnectionString connection;
    connection.SetValue(QStringLiteral("FILE NAME"), path);
    return connection.ToString();
}

} // namespace

// A stored string connects at once with no prompt; an empty one does nothing, and no QueryRunning
// check is made here.
void TMainForm::ConnectProjectDatabase()
{
    const QString connectionString = MainData->GetProjectConnectionString();
    if (!connectionString.isEmpty())
        MainData->Connect(connectionString);
}

void TMainForm::ConnectWithDialog()
{
    if (QueryRunning())
        return;
    QString connectionString;
    // Connect is called only when the dialog returns true after filling connectionString.
    if (AskConnectionString(connectionString))
        MainData->Connect(connectionString);
}

void TMainForm::ConnectUdlFile()
{
    if (QueryRunning())
        return;
    const QString path = Prompter().OpenFileName(QString(), QString(), kUdlFilter);
    // A cancelled dialog or a path that is not an existing regular file stops before connecting.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    MainData->Connect(UdlConnectionString(path));
    // The path joins the recent list after Connect returns, whatever that call did, since its
    // result is not checked.
    m_recentUdlHistories->AddFile(path);
    m_recentUdlHistories->UpdateMenus();
}

// Unlike ConnectUdlFile, the file is not checked for existence here, and the caption is refreshed
// after connecting.
void TMainForm::RecentUdlHistoriesOpenFile(QObject*, const QString& fileName)
{
    if (QueryRunning())
        return;
    MainData->Connect(UdlConnectionString(fileName));
    UpdateCaption();
    m_recentUdlHistories->AddFile(fileName);
    m_recentUdlHistories->UpdateMenus();
}

void TMainForm::DisconnectDatabase()
{
    if (QueryRunning())
        return;
    // The connection is closed first, then the explorer trees, the columns and the query designer
    // are cleared.
    MainData->Disconnect();
    DatabaseExplorerClearTrees();
    DatabaseExplorerClearColumns();
    QueryDesignerReset();
}

void TMainForm::ReadRestOfResults(const QList<TAdoDataSet*>& results)
{
    // A data set destroyed during the loop reads as null through QPointer and is skipped.
    QList<QPointer<TAdoDataSet>> dataSets;
    for (TAdoDataSet* dataSet : results)
        dataSets << dataSet;
    TExportProgress progress(this, QStringLiteral("結果の読み込み"), -1, 1,
                             QStringLiteral("トランザクションの操作の前に、読み込み途中の結果を最後まで読み込んでいます..."
                                            "\n%d行"));
    qint64 read = 0;
    for (const QPointer<TAdoDataSet>& dataSet : dataSets)
        if (dataSet && !dataSet->ReadRest([&](qint64 rows) {
                read = rows;
                // The callback returns the negation of BeforeRow; once ReadRest returns false, the
                // remaining data sets are not read.
                return !progress.BeforeRow(rows);
            }))
            break;
    // Finish gets the last count the callback saw, not a sum over the data sets.
    progress.Finish(read);
}

void TMainForm::SaveConnectionToUdl()
{
    // noCombo is not read after the call.
    int noCombo = -1;
    const QString path = Prompter().SaveFileNameEx(QString(), QString(), kUdlFilter, QStringLiteral("udl"),
                                                   QString(), QStringList(), noCombo);
    if (!path.isEmpty())
        MainData->SaveConnectionToUdl(path);
}

void TMainForm::ShowConnectionString()
{
    TConnStrForm form(this);
    // The window shows the string with its password masked.
    form.ShowConnectionString(TAdoConnectionString(MainData->ResultConn()->ConnectionString()).MaskedForm());
}

void TMainForm::ShowOdbcAdministrator()
{
    TOdbcAdminForm form(this);
    form.exec();
}

void TMainForm::ConnectDatabase()
{
    // This is the same test ConnectProjectDatabase makes, so the dialog opens only when no string
    // is stored.
    if (!MainData->GetProjectConnectionString().isEmpty())
        ConnectProjectDatabase();
    else
        ConnectWithDialog();
}
