// Connecting through the main window: the connect dialog behind "別なデータベースに接続...", and
// the login prompt that asks for a password the project does not keep.
#include "MainFormTestKit.h"
#include "ModalDriver.h"

#include "explorers/ConnStrEditFormM.h"
#include "explorers/DatabaseConnFormM.h"
#include "explorers/LoginPromptFormM.h"
#include "platform/ado/AdoConnectionString.h"
#include "platform/ado/AdoError.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

using namespace MainFormTestKit;

namespace {

// Empty subclass so these tests get their own suite name while sharing the main-window fixture,
// which supplies form, data and folder.
class MainFormConnect : public MainFormFixture {};

// The dialog as a user works it: a new saved connection typed into the editor, then "接続".
void ConnectThroughANewSavedConnection(const QString& connectionString)
{
    // Each WhenModal is armed before the click or action that opens its dialog; the inner handler
    // for the editor is armed before AddButton is clicked, so it is in place when the editor
    // opens.
    WhenModal<TDatabaseConnForm>([connectionString](TDatabaseConnForm* dialog) {
        WhenModal<TConnStrEditForm>([connectionString](TConnStrEditForm* editor) {
            editor->ConnectionStringEdit->setText(connectionString);
            editor->OkButton->click();
        });
        // Add opens the editor, and its OK stores the typed string; only then does Connect have a
        // saved connection to use.
        dialog->AddButton->click();
        dialog->ConnectButton->click();
    });
}

// The first connect goes through the dialog, and the second reuses the string the project now
// holds; a plain DBConnectAction shows no dialog once that string exists, so no second handler is
// armed.
TEST_F(MainFormConnect, TheDialogConnectsOnceThenTheProjectsStringIsUsed)
{
    ScriptedPrompter prompter;
    form->NewProject();
    const QString connection = NativeConnectionString(MakeTargetDatabase(folder));
    ConnectThroughANewSavedConnection(connection);
    form->ActionListUpdate();
    form->Action("DBConnectAction")->trigger();
    EXPECT_TRUE(data->IsConnected());
    // DatabaseConnForm is the global dialog pointer; it must be back to null after a successful
    // connect.
    EXPECT_EQ(DatabaseConnForm, nullptr); // freed once it was used
    form->DisconnectDatabase();
    form->ActionListUpdate();
    // No WhenModal is armed here, so the connection can only come from the project's stored
    // string.
    form->Action("DBConnectAction")->trigger(); // no dialog this time
    EXPECT_TRUE(data->IsConnected());

    // Closing the dialog connects nothing.
    form->DisconnectDatabase();
    // Close is the cancel path, and the dialog pointer is still cleared afterwards.
    WhenModal<TDatabaseConnForm>([](TDatabaseConnForm* dialog) { dialog->CloseButton->click(); });
    form->ActionListUpdate();
    form->Action("DBConnectAsAction")->trigger();
    EXPECT_FALSE(data->IsConnected());
    EXPECT_EQ(DatabaseConnForm, nullptr);
    // No file or message prompt may have been left unanswered.
    EXPECT_TRUE(prompter.AllAnswersUsed());
}

TEST_F(MainFormConnect, ConnectAsReachesTheSqliteDataSourceAndAQueryRuns)
{
    if (TestEnv::SqliteOdbcDsn().isEmpty())
        GTEST_SKIP() << "no SQLite data source";
    ScriptedPrompter prompter;
    form->NewProject();
    WhenModal<TDatabaseConnForm>([](TDatabaseConnForm* dialog) {
        dialog->ConnectionPages->setCurrentIndex(1);
        // If no row matches the data source name, the selection is left as it was and Connect uses
        // it.
        for (int i = 0; i < dialog->ODBCListView->topLevelItemCount(); ++i)
            if (dialog->ODBCListView->topLevelItem(i)->text(0) == TestEnv::SqliteOdbcDsn())
                dialog->ODBCListView->setCurrentItem(dialog->ODBCListView->topLevelItem(i));
        dialog->ConnectButton->click();
    });
    form->ActionListUpdate();
    form->Action("DBConnectAsAction")->trigger();
    ASSERT_TRUE(data->IsConnected());
    // The ODBC data source name is read back from the project's connection string to prove which
    // source was reached.
    EXPECT_EQ(TAdoConnectionString(data->GetProjectConnectionString()).OdbcDsn(), TestEnv::SqliteOdbcDsn());

    QueryFormAt(0)->SetSQLText(QStringLiteral("SELECT 40 + 2 AS answer"));
    form->ExecuteActiveQuery();
    ASSERT_TRUE(QueryFormAt(0)->ResultDataSet()->Active());
    // The field is compared as text, so the sum 40 + 2 must come back as "42".
    EXPECT_EQ(QueryFormAt(0)->ResultDataSet()->Fields(0)->AsString(), QStringLiteral("42"));
}

TEST_F(MainFormConnect, ASavedPostgreSQLProjectAsksForThePasswordWhenReopened)
{
    QUILLET_REQUIRE_PG();
    ScriptedPrompter prompter;
    form->NewProject();
    TAdoConnectionString pg;
    pg.SetValue(QStringLiteral("Provider"), QStringLiteral("MSDASQL.1"));
    pg.SetValue(QStringLiteral("Data Source"), TestEnv::PgDsn());
    pg.SetValue(QStringLiteral("User ID"), TestEnv::PgUser());
    pg.SetValue(QStringLiteral("Password"), TestEnv::PgPassword());
    // The password is part of the typed string, so this first connect needs no login prompt.
    ConnectThroughANewSavedConnection(pg.ToString());
    form->ActionListUpdate();
    form->Action("DBConnectAsAction")->trigger();
    ASSERT_TRUE(data->IsConnected());

    const QString project = folder + QStringLiteral("/pg.vqp");
    prompter.AnswerFile(project);
    form->SaveProjectAs();
    // The project file is itself SQLite, so its PROJECT_INFO table is read directly.
    const QStringList stored = QuerySqlite(project, QStringLiteral("SELECT ConnectionString FROM PROJECT_INFO"));
    ASSERT_EQ(stored.size(), 1);
    // The saved string must not contain the password, which is why reopening has to ask for it.
    EXPECT_FALSE(stored[0].contains(TestEnv::PgPassword()));
    bool cancelled = false;
    form->CloseProject(cancelled);
    ASSERT_FALSE(data->IsConnected());

    // Cancelled: the driver's refusal, and the project keeps its string.
    WhenModal<TLoginPromptForm>([](TLoginPromptForm* login) { login->reject(); });
    // Rejecting the prompt makes the open throw EAdoError. The project row is left exactly as it
    // was saved.
    EXPECT_THROW(form->RecentPrjHistoriesOpenFile(nullptr, project), EAdoError);
    EXPECT_FALSE(data->IsConnected());
    EXPECT_EQ(QuerySqlite(project, QStringLiteral("SELECT ConnectionString FROM PROJECT_INFO")), stored);

    form->CloseProject(cancelled);
    QString askedFor;
    QString askedUser;
    // Captured by reference so the dialog's fields can be checked after the open returns. The
    // password typed here is supplied only for this connection.
    WhenModal<TLoginPromptForm>([&](TLoginPromptForm* login) {
        askedFor = login->DataSourceLabel->text();
        askedUser = login->UserNameEdit->text();
        EXPECT_EQ(login->PasswordEdit->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(login->ReasonText->toPlainText().isEmpty());
        login->PasswordEdit->setText(TestEnv::PgPassword());
        login->accept();
    });
    form->RecentPrjHistoriesOpenFile(nullptr, project);
    EXPECT_TRUE(data->IsConnected());
    EXPECT_EQ(askedFor, TestEnv::PgDsn());
    EXPECT_EQ(askedUser, TestEnv::PgUser());
    // Even after a successful login, the typed password is not written back into the project.
    EXPECT_EQ(QuerySqlite(project, QStringLiteral("SELECT ConnectionString FROM PROJECT_INFO")), stored);
}

TEST(LoginPrompt, AnswersWithWhatWasTypedAndNothingWhenCancelled)
{
    TLoginPromptInstaller installed;
    // The third field is the reason shown in ReasonText, as the check below confirms.
    const TAdoCredentialsRequest request{QStringLiteral("Sales"), QStringLiteral("山田"), QStringLiteral("no password supplied")};
    TAdoCredentials answer;
    WhenModal<TLoginPromptForm>([](TLoginPromptForm* login) {
        EXPECT_EQ(login->windowTitle(), QStringLiteral("ログイン"));
        EXPECT_EQ(login->ReasonText->toPlainText(), QStringLiteral("no password supplied"));
        login->UserNameEdit->setText(QStringLiteral("佐藤"));
        // A semicolon and a quote must come back verbatim in the answer.
        login->PasswordEdit->setText(QStringLiteral("pw;'"));
        login->accept();
    });
    ASSERT_TRUE(AskAdoCredentials(request, answer));
    EXPECT_EQ(answer.UserName, QStringLiteral("佐藤"));
    EXPECT_EQ(answer.Password, QStringLiteral("pw;'"));

    WhenModal<TLoginPromptForm>([](TLoginPromptForm* login) { login->reject(); });
    // Rejecting the dialog makes AskAdoCredentials return false.
    EXPECT_FALSE(AskAdoCredentials(request, answer));
}

} // namespace
