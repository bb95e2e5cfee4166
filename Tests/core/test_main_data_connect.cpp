// Connecting and disconnecting the target database: names, properties, events, the string the
// project keeps, the login prompt, UDL files and what the run log may show.
#include "CredentialsAnswer.h"
#include "MainDataTestKit.h"

#include "Common/VgError.h"
#include "core/MainDataSupport.h"
#include "platform/ado/AdoConnectionString.h"
#include "platform/ado/AdoCredentials.h"

#include <QFile>

using namespace MainDataTestKit;

namespace {

// Each test runs once for every engine in kAllEngines, through the instantiation below; data and
// target come from DataModuleOnEngine.
class TargetConnection : public DataModuleOnEngine {};

TEST_P(TargetConnection, ConnectAndDisconnectSetTheNamesAndTellEveryReceiver)
{
    QStringList heard;
    // This receiver also checks that the signal passes the TMainData itself as sender. The four
    // receivers are expected to be heard in the order they were connected, which is Qt's order for
    // several connections on one signal.
    QObject::connect(data, &TMainData::OnConnect, [&](QObject* sender) {
        EXPECT_EQ(sender, data);
        heard << "explorer connect";
    });
    QObject::connect(data, &TMainData::OnConnect, [&] { heard << "designer connect"; });
    QObject::connect(data, &TMainData::OnDisconnect, [&] { heard << "explorer disconnect"; });
    QObject::connect(data, &TMainData::OnDisconnect, [&] { heard << "designer disconnect"; });

    TAdoConnection* before = data->ResultConn();
    // The QPointer turns null once the object it points to is deleted, so the check below proves
    // that Connect destroyed the previous connection object instead of reopening it.
    QPointer<TAdoConnection> old = before;
    data->Connect(target->connectionString());
    EXPECT_TRUE(data->IsConnected());
    EXPECT_TRUE(old.isNull()); // a new connection object for every connect
    EXPECT_EQ(heard, (QStringList{"explorer connect", "designer connect"}));
    EXPECT_FALSE(data->DatabaseName().isEmpty());
    EXPECT_FALSE(data->DBMSName().isEmpty());
    EXPECT_FALSE(data->DBMSVersion().isEmpty());
    // A connection property is read by name; an unknown name gives an empty string rather than
    // throwing.
    EXPECT_EQ(data->GetConnectionProperty("dbms name"), data->DBMSName());
    EXPECT_EQ(data->GetConnectionProperty("No Such Property"), "");
    // The names can be pinned down only per engine: the PostgreSQL test database is called
    // quillet, and native SQLite reports SQLite as its DBMS.
    if (GetParam() == Engine::Postgres) {
        EXPECT_EQ(data->DatabaseName(), "quillet");
        EXPECT_EQ(data->DBMSName(), "PostgreSQL");
    }
    if (GetParam() == Engine::NativeSqlite)
        EXPECT_EQ(data->DBMSName(), "SQLite");

    // Taken before Disconnect, because Disconnect clears the name while its run-log line must
    // still end with it.
    const QString databaseName = data->DatabaseName();
    heard.clear();
    data->Disconnect();
    EXPECT_FALSE(data->IsConnected());
    EXPECT_EQ(heard, (QStringList{"explorer disconnect", "designer disconnect"}));
    EXPECT_EQ(data->DatabaseName(), "");
    EXPECT_EQ(data->DBMSName(), "");
    EXPECT_EQ(data->DBMSVersion(), "");
    EXPECT_TRUE(RunLogTexts().contains("データベースから切断されました。 " + databaseName));

    // Disconnect runs its steps when nothing is connected as well.
    heard.clear();
    // A second Disconnect with nothing connected still fires both receivers and logs the same
    // line, now ending in the space with an empty name after it.
    data->Disconnect();
    EXPECT_EQ(heard, (QStringList{"explorer disconnect", "designer disconnect"}));
    EXPECT_EQ(RunLogTexts().last(), "データベースから切断されました。 ");
}

// A dataset opened through ExecuteSQL on the result connection is closed by Disconnect, not just
// left without a connection.
TEST_P(TargetConnection, DisconnectClosesTheDatasetsOnTheConnection)
{
    target->CreateTable(3);
    data->Connect(target->connectionString());
    TBetterADODataSet documentResult;
    TStringListLines lines;
    data->ExecuteSQL(QStringLiteral("SELECT * FROM %1").arg(target->table()), &documentResult, &lines);
    ASSERT_TRUE(documentResult.Active());
    data->Disconnect();
    EXPECT_FALSE(documentResult.Active());
}

// A good connection is made first, so the test shows that a failing Connect leaves no trace of the
// earlier session.
TEST_P(TargetConnection, AFailedConnectLeavesTheNamesClearedAndTheNewStringInPlace)
{
    data->Connect(target->connectionString());
    bool connectedAgain = false;
    QObject::connect(data, &TMainData::OnConnect, [&] { connectedAgain = true; });
    // On PostgreSQL the string names an ODBC data source that does not exist. On SQLite it names a
    // file in a new, empty folder, so the file is missing.
    const QString bad = GetParam() == Engine::Postgres ? QStringLiteral("DSN=NoSuchSourceDm;UID=x;PWD=y")
                                                       : QStringLiteral("Provider=SQLite;Data Source=%1")
                                                             .arg(TestEnv::NewTempDir() + "/missing.sqlite");
    EXPECT_THROW(data->Connect(bad), EVgError);
    EXPECT_FALSE(data->IsConnected());
    EXPECT_FALSE(connectedAgain);
    EXPECT_EQ(data->DatabaseName(), "");
    EXPECT_EQ(data->DBMSName(), "");
    // The failed string stays on the connection object, although no names or events came from it.
    EXPECT_EQ(data->ResultConn()->ConnectionString(), bad);
}

TEST_P(TargetConnection, NoPasswordReachesTheRunLogOrTheDatabaseName)
{
    // The process id makes the password unique, so no other log text can contain it by chance.
    const QString password = QStringLiteral("Sekret-%1").arg(QCoreApplication::applicationPid());
    // The PostgreSQL string carries the server's password already.
    const bool postgres = GetParam() == Engine::Postgres;
    // Only engines other than PostgreSQL get a Password key appended. For PostgreSQL the secret to
    // look for is the server password its string already carries.
    const QString connectionString = target->connectionString() + (postgres ? "" : ";Password=" + password);
    const QString secret = postgres ? TestEnv::PgPassword() : password;

    data->Connect(connectionString);
    EXPECT_FALSE(data->DatabaseName().contains(secret));
    TStringListLines lines;
    TBetterADODataSet result;
    data->ExecuteSQL(QStringLiteral("SELECT 1"), &result, &lines);
    data->Disconnect();

    const QStringList log = RunLogTexts();
    // The connect line logs the string after MaskedConnectionString, the masking checked at the
    // end of this file.
    ASSERT_TRUE(log.contains("データベースに接続されました。 " + MaskedConnectionString(connectionString)));
    for (const QString& text : log)
        EXPECT_FALSE(text.contains(secret)) << text.toStdString();
    // At least one line must show the eight-asterisk mask, so the password was masked, not
    // silently dropped from the line.
    EXPECT_TRUE(log.join('\n').contains("********"));
}

TEST_P(TargetConnection, UdlFileIsWrittenForTheUserAloneAndConnectsAgain)
{
    target->CreateTable(1);
    data->Connect(target->connectionString());
    // The string the connection keeps after connecting; on PostgreSQL it no longer holds the
    // password.
    const QString stored = data->ResultConn()->ConnectionString();
    if (GetParam() == Engine::Postgres)
        EXPECT_FALSE(stored.contains(TestEnv::PgPassword())); // the string does not persist it
    const QString udl = TestEnv::NewTempDir() + "/target.udl";
    data->SaveConnectionToUdl(udl);

    // The expected file is UTF-16 little-endian: the FF FE byte-order mark, then two header lines
    // and the stored string, each ended by CRLF. Each QChar takes two bytes, hence text.size() *
    // 2.
    const QString text = "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n" + stored + "\r\n";
    QByteArray expected("\xFF\xFE", 2);
    expected.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    EXPECT_EQ(ReadBytes(udl), expected);
    // AccessOf and OwnerOnly come from MainDataTestKit; the file must carry the owner-only access
    // they report.
    EXPECT_EQ(AccessOf(udl), OwnerOnly());

    // Credentials the file does not keep are asked for again.
    CredentialsAnswer answer([](TAdoCredentials& credentials) {
        credentials.UserName = TestEnv::PgUser();
        credentials.Password = TestEnv::PgPassword();
        return true;
    });
    // Connecting through the file: PostgreSQL is asked for credentials exactly once, because its
    // password was not written; SQLite needs none and is never asked.
    data->Connect("FILE NAME=" + udl);
    EXPECT_TRUE(data->IsConnected());
    EXPECT_EQ(answer.asked, GetParam() == Engine::Postgres ? 1 : 0);
    TStringListLines lines;
    TBetterADODataSet result;
    data->ExecuteSQL(QStringLiteral("SELECT * FROM %1").arg(target->table()), &result, &lines);
    EXPECT_EQ(result.RecordCount(), 1);
}

// EngineName gives each engine's instance its readable name in the test output.
INSTANTIATE_TEST_SUITE_P(Engines, TargetConnection,
                         testing::ValuesIn(kAllEngines), EngineName);

TEST(TargetLogin, OnlyAStringThatKeepsItsCredentialsConnectsWithoutAsking)
{
    QUILLET_REQUIRE_PG();
    DataModuleFixture fixture;
    // The string names the data source and user but carries no PWD key.
    const QString withoutPassword = QStringLiteral("DSN=%1;UID=%2").arg(TestEnv::PgDsn(), TestEnv::PgUser());
    CredentialsAnswer answer([](TAdoCredentials& credentials) {
        credentials.UserName = TestEnv::PgUser();
        credentials.Password = TestEnv::PgPassword();
        return true;
    });

    // Without a password the prompt is shown once; the answer supplies both user and password, and
    // the connect succeeds.
    fixture.data->Connect(withoutPassword);
    EXPECT_TRUE(fixture.data->IsConnected());
    EXPECT_EQ(answer.asked, 1);

    answer.asked = 0;
    // Persist Security Info=True marks the string as holding its credentials, so nothing is asked;
    // with the password missing the connect throws.
    EXPECT_THROW(fixture.data->Connect(withoutPassword + ";Persist Security Info=True"), EVgError);
    EXPECT_EQ(answer.asked, 0);
    EXPECT_FALSE(fixture.data->IsConnected());

    // The full ODBC string, password included, with the same flag connects without asking.
    fixture.data->Connect(TestEnv::PgOdbcConnectionString() + ";Persist Security Info=True");
    EXPECT_EQ(answer.asked, 0);
    EXPECT_TRUE(fixture.data->IsConnected());
}

TEST(TargetLogin, TheProjectKeepsAPasswordOnlyWhenTheStringSaysItMay)
{
    DataModuleFixture fixture;
    TMainData& data = *fixture.data;
    data.NewProject();
    const QString file = TestEnv::NewTempDir() + "/t.sqlite";
    CreateEmptySqliteFile(file);
    const QString plain = QStringLiteral("Provider=SQLite;Data Source=%1;Password=pw1").arg(file);
    data.Connect(plain);
    // Without Persist Security Info the project keeps the string with its Password key removed,
    // here ";Password=pw1".
    EXPECT_EQ(data.GetProjectConnectionString(), QStringLiteral("Provider=SQLite;Data Source=%1").arg(file));

    const QString persisted = plain + ";Persist Security Info=True";
    data.Connect(persisted);
    // With the flag the project keeps the string exactly as it was given, password and all.
    EXPECT_EQ(data.GetProjectConnectionString(), persisted);
    data.CloseProject();
}

TEST(TargetLogin, PasswordsStartingWithQuotesOrBracesConnectAndSurviveTheProjectReopened)
{
    QUILLET_REQUIRE_PG();
    DataModuleFixture fixture;
    TMainData& data = *fixture.data;
    TAdoConnection admin;
    admin.SetConnectionString(TestEnv::PgOdbcConnectionString());
    admin.Open();
    // Each password begins with or contains a quote, a brace, a semicolon or a leading blank, all
    // characters that connection-string syntax treats specially.
    const QStringList passwords = {"\"quote", "'x'y", "{abc", "{a;b}}c", "x}y;z", " blank\""};
    for (int i = 0; i < passwords.size(); ++i) {
        const QString& password = passwords[i];
        SCOPED_TRACE(password.toStdString());
        // The role name is unique per process and index; DROP ROLE IF EXISTS removes a role left
        // behind by an earlier run.
        const QString role = QStringLiteral("pw_role_%1_%2").arg(QCoreApplication::applicationPid()).arg(i);
        admin.Execute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
        // Single quotes are doubled so the password survives as an SQL string literal.
        admin.Execute(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, QString(password).replace("'", "''")));

        // As the connection dialog writes it, kept by the project, and read again after a reopen.
        TAdoConnectionString typed;
        typed.SetValue("Provider", "MSDASQL.1");
        typed.SetValue("Persist Security Info", "True");
        typed.SetValue("Data Source", TestEnv::PgDsn());
        typed.SetValue("User ID", role);
        typed.SetValue("Password", password);
        const QString project = TestEnv::NewTempDir() + "/pw.vqp";
        data.NewProject();
        // The password must survive TAdoConnectionString::ToString, the saved project file and
        // GetProjectConnectionString after the reopen, and still log in each time.
        EXPECT_NO_THROW(data.Connect(typed.ToString()));
        EXPECT_TRUE(data.IsConnected());
        data.SaveProjectAs(project);
        data.CloseProject();
        data.OpenProject(project);
        EXPECT_NO_THROW(data.Connect(data.GetProjectConnectionString()));
        EXPECT_TRUE(data.IsConnected());
        data.CloseProject();

        // In the ODBC form, the value braced by ODBC's rule.
        EXPECT_NO_THROW(data.Connect(QStringLiteral("DSN=%1;UID=%2;PWD=%3")
                                         .arg(TestEnv::PgDsn(), role, AdoOdbcText::QuoteValue(password))));
        EXPECT_TRUE(data.IsConnected());
        data.Disconnect();
        // Each role is dropped at the end of its own pass, so the next password starts from a
        // fresh role.
        admin.Execute(QStringLiteral("DROP ROLE %1").arg(role));
    }
}

TEST(TargetLogin, MaskedConnectionStringHidesEveryPassword)
{
    // The ODBC key PWD has its value replaced by eight asterisks; the other keys stay untouched.
    EXPECT_EQ(MaskedConnectionString("DSN=a;UID=u;PWD=p1"), "DSN=a;UID=u;PWD=********");
    // Both the top-level Password and a PWD nested inside the quoted Extended Properties value are
    // masked.
    EXPECT_EQ(MaskedConnectionString("Provider=MSDASQL.1;Password=p2;Extended Properties=\"DSN=x;PWD=p3\""),
              "Provider=MSDASQL.1;Password=********;Extended Properties=\"DSN=x;PWD=********\"");
    // Unparsable text is masked from the password key on.
    EXPECT_EQ(MaskedConnectionString("DSN=a;PWD=p4;Extra=\"open"), "DSN=a;PWD=********");
}

} // namespace
