// The connect dialog over a real system database: saved connections (names, passwords, the
// grid), the ODBC data sources of both files, and what GetConnectionString hands the main window;
// the login prompt a connection shows.
#include "CredentialsAnswer.h"
#include "ModalDriver.h"
#include "PrivateOdbcConfig.h"
#include "ScriptedPrompter.h"
#include "SqliteFiles.h"
#include "TestEnv.h"

#include "Common/VgError.h"
#include "core/AppOption.h"
#include "core/MainDataM.h"
#include "explorers/ConnStrBuilderFormM.h"
#include "explorers/ConnStrEditFormM.h"
#include "explorers/ConnectionListModel.h"
#include "explorers/DSNFuncs.h"
#include "explorers/DatabaseConnFormM.h"
#include "explorers/LoginPromptFormM.h"
#include "explorers/OdbcAdminFormM.h"
#include "platform/ado/AdoConnectionString.h"
#include "platform/ado/AdoError.h"
#include "platform/odbcinst/OdbcDataSources.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace SqliteFiles;

namespace {

// Every test starts from an empty SQL_LIB_CONNECTION table in the system database, a new TMainData
// and QueryConnTimeout at 10; TearDown destroys the dialog first, then the data module, then
// restores the saved options.
class ConnectDialog : public testing::Test {
protected:
    void SetUp() override
    {
        m_saved = ApplicationOption;
        ApplicationOption.QueryConnTimeout = 10;
        data = std::make_unique<TMainData>();
        systemDb = TMainData::SystemDatabasePath();
        ExecSqlite(systemDb, QStringLiteral("DELETE FROM SQL_LIB_CONNECTION"));
    }
    void TearDown() override
    {
        dialog.reset();
        data.reset();
        ApplicationOption = m_saved;
    }

    // Inserts a row straight into the table, past the dialog, so a test can set up saved
    // connections that the dialog then reads when it is opened; the default string is DSN=x.
    void Store(const QString& name, const QString& connectionString = QStringLiteral("DSN=x"))
    {
        ExecSqlite(systemDb, QStringLiteral("INSERT INTO SQL_LIB_CONNECTION VALUES (%1, %2)")
                                 .arg(Quoted(name), Quoted(connectionString)));
    }
    // Each row comes back as name|string in insertion order, with a null string shown as empty, so
    // a single list comparison checks names, strings and their order.
    QStringList Rows() const
    {
        return QuerySqlite(systemDb, QStringLiteral("SELECT ConnectionName || '|' || ifnull(ConnectionString, '') "
                                                    "FROM SQL_LIB_CONNECTION ORDER BY rowid"));
    }
    // The dialog as the main window opens it (without waiting in exec()).
    TDatabaseConnForm& Open()
    {
        // Each call replaces the previous dialog, so opening again shows what a later use of the
        // dialog reads back from the database.
        dialog = std::make_unique<TDatabaseConnForm>();
        dialog->FormShow();
        return *dialog;
    }
    // Scans the model for an exact name and gives -1 when no row has it.
    int RowNamed(const QString& name) const
    {
        for (int row = 0; row < dialog->ConnectionModel->rowCount(); ++row)
            if (dialog->ConnectionModel->ConnectionName(row) == name)
                return row;
        return -1;
    }
    // The user types a name (a null one keeps the proposal) and a string into the editor and
    // presses OK.
    static void AnswerEditor(const QString& name, const QString& connectionString)
    {
        // Name and string are captured by value because the handler runs later, when
        // AddButtonClick or EditButtonClick shows the editor; a null string likewise leaves the
        // editor's string as it is.
        WhenModal<TConnStrEditForm>([name, connectionString](TConnStrEditForm* editor) {
            if (!name.isNull())
                editor->ConnectionNameEdit->setText(name);
            if (!connectionString.isNull())
                editor->ConnectionStringEdit->setText(connectionString);
            editor->OkButton->click();
        });
    }
    // The editor's answer is registered before the click, because the click shows the editor
    // modally.
    void Add(const QString& name, const QString& connectionString)
    {
        AnswerEditor(name, connectionString);
        dialog->AddButtonClick();
    }
    void EditRow(const QString& rowName, const QString& name, const QString& connectionString)
    {
        // The row is selected by name first, so the edit applies to that row and not to whichever
        // is current.
        dialog->SelectRow(RowNamed(rowName));
        AnswerEditor(name, connectionString);
        dialog->EditButtonClick();
    }

    std::unique_ptr<TMainData> data;
    std::unique_ptr<TDatabaseConnForm> dialog;
    QString systemDb;

private:
    TApplicationOption m_saved;
};

// Each case clears the table, stores the listed numbered names and reopens; the proposal is the
// lowest free number, for example 2 when 1 and 3 are stored, and with 1 to 100 all taken it stays
// at 100 rather than going on to 101.
TEST_F(ConnectDialog, ProposesTheFirstFreeNewConnectionNameUpToTheHundredth)
{
    struct Case {
        QList<int> stored;
        QString proposal;
    };
    QList<int> all;
    for (int i = 1; i <= 100; ++i)
        all << i;
    const Case cases[] = {
        {{}, QStringLiteral("新規接続1")},
        {{1, 2}, QStringLiteral("新規接続3")},
        {{1, 3}, QStringLiteral("新規接続2")},
        {all, QStringLiteral("新規接続100")},
    };
    for (const Case& c : cases) {
        ExecSqlite(systemDb, QStringLiteral("DELETE FROM SQL_LIB_CONNECTION"));
        for (int i : c.stored)
            Store(QStringLiteral("新規接続%1").arg(i));
        Open();
        EXPECT_EQ(dialog->ProposeConnectionName(), c.proposal) << c.stored.size();
    }
    // Accepting the hundredth when it is taken stores nothing.
    AnswerEditor(QString(), QStringLiteral("DSN=y"));
    // The null name keeps the proposed hundredth name, which is taken, so AddButtonClick must
    // throw EVgError with the name-in-use message and the table must still have its 100 rows.
    try {
        dialog->AddButtonClick();
        ADD_FAILURE() << "a taken name was accepted";
    } catch (const EVgError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("この接続名はすでに使用されています。"));
    }
    EXPECT_EQ(Rows().size(), 100);
}

// Adding "Main" fails against the stored "main", so the name check ignores letter case, and both
// rows stay as they were.
TEST_F(ConnectDialog, AddingRefusesANameInUseWhateverItsCaseButRenamingMakesNoTest)
{
    Store(QStringLiteral("main"));
    Store(QStringLiteral("other"), QStringLiteral("DSN=other"));
    Open();
    EXPECT_THROW(Add(QStringLiteral("Main"), QStringLiteral("DSN=z")), EVgError);
    EXPECT_EQ(Rows(), QStringList({QStringLiteral("main|DSN=x"), QStringLiteral("other|DSN=other")}));

    // Renaming "other" to "main" through Edit makes no such check and leaves two rows named main;
    // the dialog's SelectedConnectionString becomes the edited string.
    EditRow(QStringLiteral("other"), QStringLiteral("main"), QStringLiteral("DSN=renamed"));
    EXPECT_EQ(Rows(), QStringList({QStringLiteral("main|DSN=x"), QStringLiteral("main|DSN=renamed")}));
    EXPECT_EQ(dialog->SelectedConnectionString, QStringLiteral("DSN=renamed"));

    // A new row goes to the end of the table, becomes the current row and is what
    // GetConnectionString returns.
    Add(QStringLiteral("新しい接続"), QStringLiteral("DSN=新しい"));
    EXPECT_EQ(Rows().last(), QStringLiteral("新しい接続|DSN=新しい"));
    EXPECT_EQ(dialog->ConnectionModel->ConnectionName(dialog->CurrentRow()), QStringLiteral("新しい接続"));
    EXPECT_EQ(dialog->GetConnectionString(), QStringLiteral("DSN=新しい"));
}

// The names are empty, only spaces and 51 characters; after each OK the editor must still be
// visible, and the handler then cancels so that AddButtonClick returns.
TEST_F(ConnectDialog, TheEditorRefusesAnEmptyOrTooLongNameAndStaysOpen)
{
    ScriptedPrompter prompter;
    Open();
    for (const QString& name : {QString(), QStringLiteral("   "), QString(51, u'名')}) {
        bool stayedOpen = false;
        WhenModal<TConnStrEditForm>([&](TConnStrEditForm* editor) {
            editor->ConnectionNameEdit->setText(name);
            editor->OkButton->click();
            stayedOpen = editor->isVisible();
            editor->CancelButton->click();
        });
        dialog->AddButtonClick();
        EXPECT_TRUE(stayedOpen) << name.size();
    }
    // ScriptedPrompter records one message for each refused OK: the first two cases give the same
    // empty-name message and the long one gives the 50-character limit.
    EXPECT_EQ(prompter.MessageTexts(), QStringList({QStringLiteral("接続名を入力してください。"),
                                                     QStringLiteral("接続名を入力してください。"),
                                                     QStringLiteral("接続名は 50 文字以内で入力してください。")}));
    EXPECT_TRUE(Rows().isEmpty());
    // Fifty characters fit.
    Add(QString(50, u'名'), QStringLiteral("DSN=x"));
    // Only the 50-character name was stored; the three refused ones left no row.
    EXPECT_EQ(Rows().size(), 1);
}

// With no rows, Edit and Delete do nothing, not even show a message; Connect with nothing chosen
// shows one message and leaves the result Rejected, both on the saved-connection page and on the
// data-source page with no current item.
TEST_F(ConnectDialog, EditOrDeleteWithoutARowDoNothingAndConnectAsksForAChoice)
{
    ScriptedPrompter prompter;
    Open();
    dialog->EditButtonClick();
    dialog->DeleteButtonClick();
    EXPECT_TRUE(prompter.Messages().isEmpty());

    dialog->ConnectButtonClick();
    EXPECT_EQ(prompter.MessageTexts(), QStringList({QStringLiteral("接続先を選択してください。")}));
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // Page 1 is the ODBC data-source list, the page Choose also switches to.
    dialog->ConnectionPages->setCurrentIndex(1);
    dialog->ODBCListView->setCurrentItem(nullptr);
    dialog->ConnectButtonClick();
    EXPECT_EQ(prompter.MessageTexts().size(), 2);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

// Although b is stored first, the model lists a at row 0, and with no row selected
// GetConnectionString returns row 0's string.
TEST_F(ConnectDialog, TheFirstRowCountsAsChosenAndDeleteAsksFirst)
{
    ScriptedPrompter prompter;
    Store(QStringLiteral("b"), QStringLiteral("DSN=b"));
    Store(QStringLiteral("a"), QStringLiteral("DSN=a"));
    Open();
    EXPECT_EQ(dialog->GetConnectionString(), QStringLiteral("DSN=a"));
    dialog->SelectRow(1);
    EXPECT_EQ(dialog->GetConnectionString(), QStringLiteral("DSN=b"));

    // A Cancel answer to the confirmation keeps both rows; OK deletes the selected row b, after
    // which row a is the chosen one again, and deleting the last row leaves GetConnectionString
    // returning an empty string.
    prompter.AnswerMessage(QMessageBox::Cancel);
    dialog->DeleteButtonClick();
    EXPECT_EQ(Rows().size(), 2);
    prompter.AnswerMessage(QMessageBox::Ok);
    dialog->DeleteButtonClick();
    EXPECT_EQ(Rows(), QStringList({QStringLiteral("a|DSN=a")}));
    EXPECT_EQ(prompter.MessageTexts().last(), QStringLiteral("削除します。よろしいですか？"));
    EXPECT_EQ(dialog->GetConnectionString(), QStringLiteral("DSN=a"));
    prompter.AnswerMessage(QMessageBox::Ok);
    dialog->DeleteButtonClick();
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_EQ(dialog->GetConnectionString(), QString());
}

// The two strings differ only in Persist Security Info: without it the stored string loses the
// password but keeps User ID, and with it set to True the password is stored as given.
TEST_F(ConnectDialog, APasswordIsStoredOnlyWithPersistSecurityInfoAndNeverShown)
{
    const QString secret = QStringLiteral("s3cr;et'x");
    TAdoConnectionString withPassword;
    withPassword.SetValue(QStringLiteral("Provider"), QStringLiteral("MSDASQL.1"));
    withPassword.SetValue(QStringLiteral("Data Source"), QStringLiteral("Sales"));
    withPassword.SetValue(QStringLiteral("User ID"), QStringLiteral("quillet"));
    withPassword.SetValue(QStringLiteral("Password"), secret);
    TAdoConnectionString persisted = withPassword;
    persisted.SetValue(QStringLiteral("Persist Security Info"), QStringLiteral("True"));

    Open();
    Add(QStringLiteral("forgotten"), withPassword.ToString());
    // Typed with its password, the string still connects in this use of the dialog.
    EXPECT_EQ(TAdoConnectionString(dialog->GetConnectionString()).Password(), secret);
    Add(QStringLiteral("kept"), persisted.ToString());
    const QStringList stored = QuerySqlite(systemDb, QStringLiteral("SELECT ConnectionString FROM SQL_LIB_CONNECTION ORDER BY rowid"));
    ASSERT_EQ(stored.size(), 2);
    // Stored rows come back in insertion order, so index 0 is the row added without Persist
    // Security Info.
    EXPECT_FALSE(stored[0].contains(QStringLiteral("s3cr")));
    EXPECT_EQ(TAdoConnectionString(stored[0]).UserName(), QStringLiteral("quillet"));
    EXPECT_EQ(TAdoConnectionString(stored[1]).Password(), secret);

    // Column 1 is the connection-string column of the grid; no row there may show any part of the
    // password.
    for (int row = 0; row < dialog->ConnectionModel->rowCount(); ++row)
        EXPECT_FALSE(dialog->ConnectionModel->index(row, 1).data().toString().contains(QStringLiteral("s3cr")));

    // The editor shows the kept password masked; leaving the mask keeps the password.
    dialog->SelectRow(RowNamed(QStringLiteral("kept")));
    // The handler reads the editor's text before renaming, so it sees exactly what the editor
    // shows for the kept row.
    QString shown;
    WhenModal<TConnStrEditForm>([&](TConnStrEditForm* editor) {
        shown = editor->ConnectionStringEdit->text();
        editor->ConnectionNameEdit->setText(QStringLiteral("kept too"));
        editor->OkButton->click();
    });
    dialog->EditButtonClick();
    EXPECT_FALSE(shown.contains(QStringLiteral("s3cr")));
    EXPECT_TRUE(shown.contains(QStringLiteral("********")));
    // Pressing OK with the asterisks left in place stores the real password under the new name, so
    // the asterisks are never saved as the password.
    EXPECT_EQ(TAdoConnectionString(QuerySqlite(systemDb, QStringLiteral("SELECT ConnectionString FROM SQL_LIB_CONNECTION "
                                                                         "WHERE ConnectionName = 'kept too'"))
                                       .value(0))
                  .Password(),
              secret);
}

// A string with an unclosed quote makes Add throw EAdoError, and neither the table nor the model
// gains a row.
TEST_F(ConnectDialog, AMalformedStringIsRefusedAndNothingIsStored)
{
    Open();
    EXPECT_THROW(Add(QStringLiteral("broken"), QStringLiteral("DSN=\"open")), EAdoError);
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_EQ(dialog->ConnectionModel->rowCount(), 0);
}

TEST_F(ConnectDialog, ARowWithoutItsPasswordConnectsThroughTheLoginPrompt)
{
    QUILLET_REQUIRE_PG();
    TAdoConnectionString pg;
    pg.SetValue(QStringLiteral("Provider"), QStringLiteral("MSDASQL.1"));
    pg.SetValue(QStringLiteral("Data Source"), TestEnv::PgDsn());
    pg.SetValue(QStringLiteral("User ID"), TestEnv::PgUser());
    pg.SetValue(QStringLiteral("Password"), TestEnv::PgPassword());
    Open();
    Add(QStringLiteral("pg"), pg.ToString());
    ASSERT_FALSE(Rows().value(0).contains(TestEnv::PgPassword()));

    // The next use of the dialog has only the stored row.
    Open();
    // The string comes from the stored row, which has no password.
    const QString chosen = dialog->GetConnectionString();
    {
        // The braces end the cancelling answer before the accepting one is set up; cancelling
        // makes Connect throw EAdoError after one request and leaves the data module disconnected.
        CredentialsAnswer cancel([](TAdoCredentials&) { return false; });
        EXPECT_THROW(data->Connect(chosen), EAdoError);
        EXPECT_EQ(cancel.asked, 1);
        EXPECT_FALSE(data->IsConnected());
    }
    // The accepting answer supplies user and password; Connect then succeeds after one request,
    // and that request already carried the stored user name.
    CredentialsAnswer answer([](TAdoCredentials& credentials) {
        credentials.UserName = TestEnv::PgUser();
        credentials.Password = TestEnv::PgPassword();
        return true;
    });
    data->Connect(chosen);
    EXPECT_EQ(answer.asked, 1);
    EXPECT_EQ(answer.lastRequest.UserName, TestEnv::PgUser());
    EXPECT_TRUE(data->IsConnected());
}

class ConnectDialogDataSources : public ConnectDialog {
protected:
    // Each source becomes name/driver so a whole list compares in one check.
    static QStringList Listed(const QList<TOdbcDataSource>& sources)
    {
        QStringList listed;
        for (const TOdbcDataSource& source : sources)
            listed << source.Name + u'/' + source.Driver;
        return listed;
    }
    // Name, driver and kind of every data source the dialog lists.
    QStringList ListedInDialog() const
    {
        // Columns 0, 1 and 2 are name, driver and the group the source came from.
        QStringList listed;
        for (int i = 0; i < dialog->ODBCListView->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = dialog->ODBCListView->topLevelItem(i);
            listed << item->text(0) + u'/' + item->text(1) + u'/' + item->text(2);
        }
        return listed;
    }
    // Makes the item with exactly this name current; when no name matches, the current item stays
    // as it was, and the returned string is whatever the dialog then gives.
    QString Choose(const QString& name)
    {
        dialog->ConnectionPages->setCurrentIndex(1);
        for (int i = 0; i < dialog->ODBCListView->topLevelItemCount(); ++i)
            if (dialog->ODBCListView->topLevelItem(i)->text(0) == name)
                dialog->ODBCListView->setCurrentItem(dialog->ODBCListView->topLevelItem(i));
        return dialog->GetConnectionString();
    }

    // The fixture's ODBC configuration holds the Both and cat sections, which the tests below find
    // among the system data sources; tests write user data sources on top of it.
    PrivateOdbcConfig odbc{"[Both]\nDriver=SQLite3\n[cat]\nDriver=PostgreSQL Unicode\n"};
};

// The user group comes first, sorted without regard to letter case (Alpha, beta, Both), then the
// system group; Both appears once in each group, since the two groups are not merged.
TEST_F(ConnectDialogDataSources, ListsTheUsersDataSourcesFirstEachGroupSorted)
{
    for (const char* name : {"beta", "Alpha", "Both"})
        WriteOdbcDataSource(TOdbcDsnScope::User, QLatin1String(name),
                            QLatin1String(name[0] == 'A' ? "PostgreSQL Unicode" : "SQLite3"), {});
    EXPECT_EQ(Listed(GetDSNList(kDsnUserRoot | kDsnSystemRoot)),
              QStringList({QStringLiteral("Alpha/PostgreSQL Unicode"), QStringLiteral("beta/SQLite3"),
                           QStringLiteral("Both/SQLite3"), QStringLiteral("Both/SQLite3"),
                           QStringLiteral("cat/PostgreSQL Unicode")}));
    // The second argument filters by driver: SQLite keeps every SQLite3 source, while sqlite keeps
    // no system source at all.
    EXPECT_EQ(Listed(GetDSNList(kDsnUserRoot | kDsnSystemRoot, QStringLiteral("SQLite"))),
              QStringList({QStringLiteral("beta/SQLite3"), QStringLiteral("Both/SQLite3"), QStringLiteral("Both/SQLite3")}));
    EXPECT_TRUE(GetDSNList(kDsnSystemRoot, QStringLiteral("sqlite")).isEmpty()); // letter case counts

    Open();
    EXPECT_EQ(ListedInDialog(), QStringList({QStringLiteral("Alpha/PostgreSQL Unicode/ユーザー"),
                                   QStringLiteral("beta/SQLite3/ユーザー"), QStringLiteral("Both/SQLite3/ユーザー"),
                                   QStringLiteral("Both/SQLite3/システム"),
                                   QStringLiteral("cat/PostgreSQL Unicode/システム")}));
}

// The chosen name becomes the Data Source value of an MSDASQL.1 string; the name with an
// apostrophe, double quotes, a space and non-ASCII characters still reads back whole, with just
// the two keys.
TEST_F(ConnectDialogDataSources, TheChosenDataSourceBecomesOneValueOfAnOdbcString)
{
    WriteOdbcDataSource(TOdbcDsnScope::User, QStringLiteral("Sales"), QStringLiteral("SQLite3"), {});
    const QString odd = QStringLiteral("O'Brien \"x\" 売上");
    WriteOdbcDataSource(TOdbcDsnScope::User, odd, QStringLiteral("SQLite3"), {});
    Open();
    EXPECT_EQ(Choose(QStringLiteral("Sales")), QStringLiteral("Provider=MSDASQL.1;Data Source=Sales"));
    const TAdoConnectionString chosen(Choose(odd));
    EXPECT_EQ(chosen.Value(QStringLiteral("Data Source")), odd);
    EXPECT_EQ(chosen.Pairs().size(), 2);
}

TEST_F(ConnectDialogDataSources, ANameWithASemicolonIsOneDataSourceFromTheListToTheConnection)
{
    const QString file = TestEnv::NewTempDir() + QStringLiteral("/semicolon.db");
    ExecSqlite(file, QStringLiteral("CREATE TABLE t (x INTEGER)"));
    const QString name = QStringLiteral("a;b");
    // Written by hand: the driver manager reads such a name, though its installer refuses to write one.
    QFile ini(odbc.userIni);
    // Opening the user file for writing only replaces every user data source it held with this one
    // section.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[%1]\nDriver=SQLite3\nDatabase=%2\n").arg(name, file).toUtf8());
    ini.close();
    Open();
    EXPECT_EQ(ListedInDialog().first(), QStringLiteral("a;b/SQLite3/ユーザー"));
    const QString chosen = Choose(name);
    EXPECT_EQ(TAdoConnectionString(chosen).Value(QStringLiteral("Data Source")), name);
    // The driver manager finds that data source, not one named "a", and so does the driver: the
    // table is there, a row written lands in the file, and the status bar names the data source.
    data->Connect(chosen);
    // Connecting by the chosen string must open the file named in the a;b section, as the inserted
    // row shows.
    EXPECT_TRUE(data->IsConnected());
    data->ResultConn()->Execute(QStringLiteral("INSERT INTO t VALUES (7)"));
    EXPECT_EQ(QuerySqlite(file, QStringLiteral("SELECT x FROM t")), QStringList({QStringLiteral("7")}));
    EXPECT_EQ(data->DatabaseName(), name);

    // A fresh builder lists a;b as one entry, and no entry is named a, so its list does not split
    // the name either.
    TConnStrBuilderForm builder;
    EXPECT_GE(builder.DataSourceCombo->findText(name), 0);
    EXPECT_LT(builder.DataSourceCombo->findText(QStringLiteral("a")), 0);
}

// The administrator's handler registers the data-source editor's answer before clicking Add, then
// accepts; once OdbcAdminButtonClick returns, the dialog has read the list again.
TEST_F(ConnectDialogDataSources, ADataSourceAddedInTheAdministratorIsListedOnceItCloses)
{
    Open();
    const int before = dialog->ODBCListView->topLevelItemCount();
    WhenModal<TOdbcAdminForm>([](TOdbcAdminForm* administrator) {
        WhenModal<TOdbcDsnEditForm>([](TOdbcDsnEditForm* editor) {
            editor->NameEdit->setText(QStringLiteral("追加した"));
            editor->DriverCombo->setCurrentText(QStringLiteral("SQLite3"));
            editor->accept();
        });
        administrator->AddButtonClick();
        administrator->accept();
    });
    dialog->OdbcAdminButtonClick();
    ASSERT_EQ(dialog->ODBCListView->topLevelItemCount(), before + 1);
    // The new source is the only user data source, so it is listed before the system ones, at
    // index 0.
    EXPECT_EQ(dialog->ODBCListView->topLevelItem(0)->text(0), QStringLiteral("追加した"));
}

// Six copies of a long driver line are followed by 300 unbroken characters and a closing phrase,
// so the text needs both wrapping of a word with no break in it and vertical scrolling.
TEST(LoginPrompt, ALongDriverMessageWrapsAndScrollsInsideTheDialog)
{
    const QString message =
        QStringLiteral("connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  password authentication "
                       "failed for user \"quillet\"\n")
            .repeated(6)
        + QString(300, u'x') + QStringLiteral(" the end");
    TLoginPromptForm form;
    form.SetRequest({QStringLiteral("sales"), QStringLiteral("quillet"), message});
    form.show();
    // Processing events lets the layout settle before the sizes are measured.
    QApplication::processEvents();
    QPlainTextEdit* reason = form.ReasonText;
    EXPECT_EQ(reason->toPlainText(), message);
    // Room for a few whole lines, nothing running off to the right, the rest a scroll away.
    const int line = reason->fontMetrics().lineSpacing();
    // The viewport must show at least three lines, and a horizontal maximum of 0 means even the
    // 300-character run wraps.
    EXPECT_GE(reason->viewport()->height(), 3 * line);
    EXPECT_EQ(reason->horizontalScrollBar()->maximum(), 0);
    ASSERT_GT(reason->verticalScrollBar()->maximum(), 0);
    reason->verticalScrollBar()->setValue(reason->verticalScrollBar()->maximum());
    QApplication::processEvents();
    QTextCursor end(reason->document());
    end.movePosition(QTextCursor::End);
    // After scrolling to the bottom, the end of the text must lie inside the viewport, so the last
    // words can be reached.
    EXPECT_LE(reason->cursorRect(end).bottom(), reason->viewport()->height());
    // The fields below still show whole.
    EXPECT_TRUE(form.rect().contains(form.PasswordEdit->geometry()));
}

TEST(DSNFuncs, MissingOdbcFilesGiveEmptyGroups)
{
    PrivateOdbcConfig odbc;
    // Both variables point at paths that do not exist, and GetDSNList must then give empty groups
    // rather than fail.
    qputenv("ODBCINI", (odbc.folder + QStringLiteral("/missing/odbc.ini")).toUtf8());
    qputenv("ODBCSYSINI", (odbc.folder + QStringLiteral("/missing")).toUtf8());
    EXPECT_TRUE(GetDSNList(kDsnUserRoot | kDsnSystemRoot).isEmpty());
}

} // namespace
