// The connection-string builder and the editor's "..." button: fields read from a string and
// written back, text it cannot read, and the connection test on real servers.
#include "WaitUntil.h"
#include "FocusKeys.h"
#include "ModalDriver.h"
#include "TestEnv.h"

#include "core/AppOption.h"
#include "explorers/ConnStrBuilderFormM.h"
#include "explorers/ConnStrEditFormM.h"
#include "platform/ado/AdoConnectionString.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using TKind = TConnStrBuilderForm::TSourceKind;

// Builds a connection string by calling SetValue once for each pair, in the order given, so a test
// can hold semicolons, quotes or non-ASCII text in a value and leave the quoting to ToString
// instead of writing it by hand.
TAdoConnectionString Pairs(std::initializer_list<std::pair<const char*, QString>> pairs)
{
    TAdoConnectionString connection;
    for (const auto& [key, value] : pairs)
        connection.SetValue(QLatin1String(key), value);
    return connection;
}

// The path mixes non-ASCII characters, a space and a semicolon, which would split or break an
// unquoted value; the builder must open it on the SQLite page with no status text and write back
// exactly the two keys it was given.
TEST(ConnStrBuilder, ASqliteFileWithSpacesAndASemicolonRoundTrips)
{
    const QString path = TestEnv::NewTempDir() + QStringLiteral("/日本 a;b.sqlite");
    TConnStrBuilderForm builder;
    builder.SetConnectionString(Pairs({{"Provider", QStringLiteral("SQLite")}, {"Data Source", path}}).ToString());
    EXPECT_EQ(builder.SourceKind(), TKind::SqliteFile);
    EXPECT_EQ(builder.SqliteFileEdit->text(), path);
    EXPECT_TRUE(builder.StatusLabel->text().isEmpty());
    // The built string is parsed again from GetConnectionString, so the checks cover the quoted
    // path being written and then read back, not just the field's contents.
    const TAdoConnectionString built(builder.GetConnectionString());
    EXPECT_EQ(built.ProviderKind(), TAdoProviderKind::Sqlite);
    EXPECT_EQ(built.Value(QStringLiteral("Data Source")), path);
    EXPECT_EQ(built.Pairs().size(), 2);
}

// Keys the form has a field for land in that field, and the password keeps its semicolon and both
// kinds of quote; Port has no field, so it goes to the other-keys memo as one key=value line and
// must come back in the built string.
TEST(ConnStrBuilder, ODBCStringsFillTheirFieldsAndKeepTheOtherKeys)
{
    const QString password = QStringLiteral("p;a's\"s");
    TConnStrBuilderForm builder;
    builder.SetConnectionString(Pairs({{"Provider", QStringLiteral("MSDASQL.1")},
                                       {"Data Source", QStringLiteral("Sales")},
                                       {"User ID", QStringLiteral("山田")},
                                       {"Password", password},
                                       {"Persist Security Info", QStringLiteral("True")},
                                       {"Port", QStringLiteral("5433")}})
                                    .ToString());
    EXPECT_EQ(builder.SourceKind(), TKind::DataSource);
    EXPECT_EQ(builder.DataSourceCombo->currentText(), QStringLiteral("Sales"));
    EXPECT_EQ(builder.UserNameEdit->text(), QStringLiteral("山田"));
    EXPECT_EQ(builder.PasswordEdit->text(), password);
    // The field holds the real password text but must mask it on screen.
    EXPECT_EQ(builder.PasswordEdit->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(builder.SavePasswordCheck->isChecked());
    // Only Port is left over, so the memo shows no key that a field or the source kind already
    // took.
    EXPECT_EQ(builder.OtherKeysMemo->toPlainText(), QStringLiteral("Port=5433"));
    TAdoConnectionString built(builder.GetConnectionString());
    EXPECT_EQ(built.Password(), password);
    EXPECT_EQ(built.OdbcDsn(), QStringLiteral("Sales"));
    EXPECT_TRUE(built.PersistSecurityInfo());
    EXPECT_EQ(built.Value(QStringLiteral("Port")), QStringLiteral("5433"));

    // Without "パスワードを保存する" the string says nothing about keeping it.
    builder.SavePasswordCheck->setChecked(false);
    // With the check cleared, the built string must not carry the key at all, neither True nor
    // False.
    EXPECT_FALSE(TAdoConnectionString(builder.GetConnectionString()).Contains(QStringLiteral("Persist Security Info")));

    // A driver string, with the keys ADO passes inside Extended Properties.
    builder.SetConnectionString(QStringLiteral("Provider=MSDASQL.1;Extended Properties=\"DRIVER={PostgreSQL Unicode};"
                                               "Servername=127.0.0.1;UID=u;PWD=x\""));
    // DRIVER, UID and PWD are read from inside the quoted Extended Properties value, so the kind
    // becomes Driver and only Servername is left for the memo.
    EXPECT_EQ(builder.SourceKind(), TKind::Driver);
    EXPECT_EQ(builder.DriverCombo->currentText(), QStringLiteral("PostgreSQL Unicode"));
    EXPECT_EQ(builder.UserNameEdit->text(), QStringLiteral("u"));
    EXPECT_EQ(builder.PasswordEdit->text(), QStringLiteral("x"));
    EXPECT_EQ(builder.OtherKeysMemo->toPlainText(), QStringLiteral("Servername=127.0.0.1"));
    built = TAdoConnectionString(builder.GetConnectionString());
    EXPECT_EQ(built.OdbcDriver(), QStringLiteral("PostgreSQL Unicode"));
    EXPECT_EQ(built.Password(), QStringLiteral("x"));

    // Tab leaves the other keys instead of writing a tab into them.
    QWidget* after = FocusKeys::TabFrom(builder.OtherKeysMemo);
    // TabFrom must land on some other widget, and the memo text must not have gained a tab
    // character.
    EXPECT_NE(after, nullptr);
    EXPECT_NE(after, builder.OtherKeysMemo);
    EXPECT_FALSE(builder.OtherKeysMemo->toPlainText().contains(u'\t'));
}

// Each case pairs a text the builder refuses with a fragment its reason must contain: an unclosed
// quote, the SQLOLEDB provider and a UDL file reference.
TEST(ConnStrBuilder, TextItCannotReadOpensItEmptyWithTheReason)
{
    struct Case {
        QString text;
        QString reasonPart;
    };
    const Case cases[] = {
        {QStringLiteral("Provider=MSDASQL.1;Data Source=\"Sales;Password=x"), QStringLiteral("引用符")},
        {QStringLiteral("Provider=SQLOLEDB;Data Source=srv;Password=x"), QStringLiteral("SQLOLEDB")},
        {QStringLiteral("FILE NAME=/tmp/x.udl"), QStringLiteral("UDL")},
    };
    for (const Case& c : cases) {
        TConnStrBuilderForm builder;
        builder.SetConnectionString(c.text);
        // Streaming the text names the failing case in the test output.
        EXPECT_TRUE(builder.StatusLabel->text().contains(c.reasonPart)) << c.text.toStdString();
        // On refusal the form falls back to the data-source page with every field empty, so no
        // part of the refused text, its password included, is left in the fields.
        EXPECT_EQ(builder.SourceKind(), TKind::DataSource);
        EXPECT_TRUE(builder.DataSourceCombo->currentText().isEmpty());
        EXPECT_TRUE(builder.PasswordEdit->text().isEmpty());
        EXPECT_TRUE(builder.OtherKeysMemo->toPlainText().isEmpty());
    }
}

// The first answer changes the file path and cancels, after which the edit must still hold the
// starting string; the second records what the builder opened with, switches it to a data source
// with a password and presses OK.
TEST(ConnStrEditForm, TheBuilderReplacesTheStringOnOkOnlyAndTheEditShowsNoPassword)
{
    TConnStrEditForm editor;
    const QString start = QStringLiteral("Provider=SQLite;Data Source=/tmp/a.sqlite");
    editor.SetConnectionString(start);

    WhenModal<TConnStrBuilderForm>([](TConnStrBuilderForm* builder) {
        builder->SqliteFileEdit->setText(QStringLiteral("/tmp/other.sqlite"));
        builder->CancelButton->click();
    });
    // EditConnStrButtonClick shows the builder modally, and the handler passed to WhenModal just
    // before it is what answers the dialog; registering it after the click would leave nothing to
    // close the builder.
    editor.EditConnStrButtonClick();
    EXPECT_EQ(editor.ConnectionStringEdit->text(), start);

    QString seenInBuilder;
    WhenModal<TConnStrBuilderForm>([&](TConnStrBuilderForm* builder) {
        seenInBuilder = builder->SqliteFileEdit->text();
        builder->SetSourceKind(TKind::DataSource);
        builder->DataSourceCombo->setEditText(QStringLiteral("Sales"));
        builder->UserNameEdit->setText(QStringLiteral("u"));
        builder->PasswordEdit->setText(QStringLiteral("hidden;pw"));
        builder->OkButton->click();
    });
    editor.EditConnStrButtonClick();
    // The builder opened on the path from the editor's current string, not on an empty form.
    EXPECT_EQ(seenInBuilder, QStringLiteral("/tmp/a.sqlite"));
    // The visible edit must not show the password, yet GetConnectionString returns it whole, so
    // what the edit displays and what the editor hands on differ.
    EXPECT_FALSE(editor.ConnectionStringEdit->text().contains(QStringLiteral("hidden")));
    const TAdoConnectionString got(editor.GetConnectionString());
    EXPECT_EQ(got.Password(), QStringLiteral("hidden;pw"));
    EXPECT_EQ(got.OdbcDsn(), QStringLiteral("Sales"));
}

// The builder's test on a server, waited for with the window's events running.
QString RunConnectionTest(TConnStrBuilderForm& builder)
{
    // The click only starts the test: the button is disabled at once, WaitUntil keeps checking
    // TestRunning until it turns false, and the button must be enabled again before the status
    // text is read.
    builder.TestButtonClick();
    EXPECT_FALSE(builder.TestButton->isEnabled());
    EXPECT_TRUE(WaitUntil([&] { return !builder.TestRunning(); }));
    EXPECT_TRUE(builder.TestButton->isEnabled());
    return builder.StatusLabel->text();
}

// The tests set ApplicationOption.QueryConnTimeout, a global; SetUp copies the whole option set
// and TearDown puts the copy back so later tests see the original values.
class ConnectionTest : public testing::Test {
protected:
    void SetUp() override { m_saved = ApplicationOption; }
    void TearDown() override { ApplicationOption = m_saved; }

private:
    TApplicationOption m_saved;
};

TEST_F(ConnectionTest, RightAndWrongPasswordsOnPostgreSQLNeverShowThePassword)
{
    QUILLET_REQUIRE_PG();
    ApplicationOption.QueryConnTimeout = 10;
    TConnStrBuilderForm builder;
    builder.SetConnectionString(Pairs({{"Provider", QStringLiteral("MSDASQL.1")},
                                       {"Data Source", TestEnv::PgDsn()},
                                       {"User ID", TestEnv::PgUser()},
                                       {"Password", TestEnv::PgPassword()}})
                                    .ToString());
    // With the right password the status is exactly the success message, with no reason after it.
    EXPECT_EQ(RunConnectionTest(builder), QStringLiteral("接続に成功しました。"));

    const QString wrong = QStringLiteral("wrong-Pass;word");
    builder.PasswordEdit->setText(wrong);
    // A wrong password holding a semicolon must give the failure heading, a newline and some
    // reason after it, and neither the typed password nor the real one may appear anywhere in that
    // text.
    const QString outcome = RunConnectionTest(builder);
    EXPECT_TRUE(outcome.startsWith(QStringLiteral("接続に失敗しました。\n"))) << outcome.toStdString();
    EXPECT_GT(outcome.size(), QStringLiteral("接続に失敗しました。\n").size());
    EXPECT_FALSE(outcome.contains(wrong));
    EXPECT_FALSE(outcome.contains(TestEnv::PgPassword()));
}

TEST_F(ConnectionTest, ASilentServerEndsWithinTheConnectionTimeout)
{
    // A port that takes connections and never says a word.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    // The zero-initialised address leaves sin_port at 0, so bind lets the system choose a free
    // loopback port, and getsockname then reads that port back for the Port key.
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // With a backlog of 4 the driver's connect is taken by the kernel, but nothing ever accepts or
    // replies, so the attempt can only end through the time-out.
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

    // Two seconds keeps the wait short; the outcome must still be the failure heading with a
    // reason, and the password typed into the form must not appear in it.
    ApplicationOption.QueryConnTimeout = 2;
    TConnStrBuilderForm builder;
    builder.SetSourceKind(TKind::Driver);
    builder.DriverCombo->setEditText(QStringLiteral("PostgreSQL Unicode"));
    builder.UserNameEdit->setText(QStringLiteral("nobody"));
    builder.PasswordEdit->setText(QStringLiteral("silent-pw"));
    builder.OtherKeysMemo->setPlainText(
        QStringLiteral("Servername=127.0.0.1\nPort=%1\nDatabase=none").arg(ntohs(address.sin_port)));
    // Without the time-out the test would wait for the silent server for good.
    const QString outcome = RunConnectionTest(builder);
    // The listener stays open until the test has finished, so the server is silent, not refusing,
    // for the whole attempt.
    close(listener);
    EXPECT_TRUE(outcome.startsWith(QStringLiteral("接続に失敗しました。\n"))) << outcome.toStdString();
    EXPECT_FALSE(outcome.contains(QStringLiteral("silent-pw")));
}

} // namespace
