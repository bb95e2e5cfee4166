#pragma once
// What the main window's test files share: a data module and a main window with pinned
// settings, projects and SQLite target databases made on disk, and a prompter that also
// answers the encoding combo box of the save dialog.
#include "Common/VgError.h"
#include "ScriptedPrompter.h"
#include "SqliteFiles.h"
#include "TestEnv.h"
#include "core/AppOption.h"
#include "core/AppUtils.h"
#include "core/MainDataM.h"
#include "windows/MainFormM.h"
#include "explorers/HistoryExplorerFormM.h"
#include "documents/QueryContentFormM.h"
#include "editor/VgEditor.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace MainFormTestKit {

using namespace SqliteFiles;

// A SQLite target database with one small table "items".
inline QString MakeTargetDatabase(const QString& folder)
{
    const QString path = folder + QStringLiteral("/target.sqlite");
    ExecSqlite(path, QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT);"
                                    "INSERT INTO items VALUES (1, '一'), (2, '二'), (3, '三');"));
    return path;
}

inline QString NativeConnectionString(const QString& databasePath)
{
    return QStringLiteral("Provider=SQLite;Data Source=%1").arg(databasePath);
}

// A project file made from the template, with a connection string and the files to reopen.
inline QString MakeProject(const QString& path, const QString& connectionString, const QStringList& files)
{
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(GetProjectTemplatePath(), path));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString sql = QStringLiteral("INSERT INTO PROJECT_INFO (ProjectID, ProjectDirectory, ConnectionString) VALUES (1, %1, %2);")
                      .arg(Quoted(QFileInfo(path).absolutePath()), Quoted(connectionString));
    for (int i = 0; i < files.size(); ++i)
        sql += QStringLiteral("INSERT INTO PROJECT_FILE (FileNo, FilePath) VALUES (%1, %2);").arg(i + 1).arg(Quoted(files[i]));
    ExecSqlite(path, sql);
    return path;
}

inline QStringList ProjectFiles(const QString& projectPath)
{
    return QuerySqlite(projectPath, QStringLiteral("SELECT FileNo || '=' || FilePath FROM PROJECT_FILE ORDER BY FileNo"));
}

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The scripted prompter, with the save dialog's encoding combo box on top: it records the
// entry the dialog preselected and can choose another.
class ComboPrompter final : public TPrompter {
public:
    explicit ComboPrompter(ScriptedPrompter& inner) : m_inner(inner) { SetPrompter(this); }
    ~ComboPrompter() override { SetPrompter(&m_inner); }

    QList<int> Preselected;
    QStringList ProposedPaths;
    int Choose = -2; // -2 keeps the preselection

    QMessageBox::StandardButton Message(const QString& text, QMessageBox::Icon icon,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override
    {
        return m_inner.Message(text, icon, buttons, defaultButton);
    }
    bool InputText(const QString& caption, const QString& label, QString& value, bool password) override
    {
        return m_inner.InputText(caption, label, value, password);
    }
    QString OpenFileName(const QString& caption, const QString& dir, const QString& filter) override
    {
        return m_inner.OpenFileName(caption, dir, filter);
    }
    QStringList OpenFileNames(const QString& caption, const QString& dir, const QString& filter) override
    {
        return m_inner.OpenFileNames(caption, dir, filter);
    }
    QString SaveFileName(const QString& caption, const QString& dir, const QString& filter) override
    {
        return m_inner.SaveFileName(caption, dir, filter);
    }
    QString FolderName(const QString& caption, const QString& dir) override
    {
        return m_inner.FolderName(caption, dir);
    }
    bool PrinterSetup(QPrinter& printer) override { return m_inner.PrinterSetup(printer); }
    bool OpenUrl(const QUrl& url) override { return m_inner.OpenUrl(url); }
    QString SaveFileNameEx(const QString& caption, const QString& path, const QString& filter,
                           const QString&, const QString&, const QStringList&, int& comboIndex) override
    {
        Preselected << comboIndex;
        ProposedPaths << path;
        if (Choose != -2)
            comboIndex = Choose;
        return m_inner.SaveFileName(caption, path, filter);
    }

private:
    ScriptedPrompter& m_inner;
};

// A data module and a main window with the settings the tests assume; the settings come back
// afterwards.
class MainFormFixture : public testing::Test {
protected:
    void SetUp() override
    {
        m_saved = ApplicationOption;
        data = std::make_unique<TMainData>();
        folder = TestEnv::NewTempDir();
        ApplicationOption.StartKeepOpenFiles = true;
        ApplicationOption.StartAutoOpenDatabase = true;
        ApplicationOption.GeneralShowCloseBox = true;
        ApplicationOption.EditCreateBackup = false;
        ApplicationOption.QueryConfirmExecute = false;
        ApplicationOption.DefaultEncoding = QStringLiteral("日本語 Shift-JIS");
        ApplicationOption.DefaultProjectPath = folder;
        ApplicationOption.StartLastProjectName.clear();
        ApplicationOption.HstryExpMaxRecord = 100;
        ApplicationOption.QueryTransAutoStart = false;
        ApplicationOption.QueryTransAutoCommit = false;
        data->SetAsyncExecute(true);
        form = std::make_unique<TMainForm>();
        // The history explorer records the runs, as in the program.
        historyExplorer = std::make_unique<THistoryExplorerForm>();
        form->LoadRecentHistories();
    }
    void TearDown() override
    {
        // Tool windows go before the window they may be docked in, as at the program's end.
        historyExplorer.reset();
        form.reset();
        data.reset();
        ApplicationOption = m_saved;
    }

    TQueryContentForm* QueryFormAt(int index) const
    {
        const QList<TContentTabSheet*> tabs = form->ContentTabs();
        return index < tabs.size() ? qobject_cast<TQueryContentForm*>(tabs[index]->Form()) : nullptr;
    }
    QStringList TabTitles() const
    {
        QStringList titles;
        for (TContentTabSheet* tab : form->ContentTabs())
            titles << tab->Title();
        return titles;
    }
    static void TypeInto(TQueryContentForm* query, const QString& text)
    {
        query->SetSQLText(text);
        query->SetModified(true);
    }

    std::unique_ptr<TMainData> data;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<THistoryExplorerForm> historyExplorer;
    QString folder;

private:
    TApplicationOption m_saved;
};

} // namespace MainFormTestKit
