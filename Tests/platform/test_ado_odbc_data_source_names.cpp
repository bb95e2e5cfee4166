// ODBC data sources whose names a connection string can only carry in braces, which neither the
// SQLite ODBC driver nor psqlODBC reads: each such connection reaches the data source it names or
// none at all.
#include "AdoTestEngines.h"
#include "CredentialsAnswer.h"
#include "PrivateOdbcConfig.h"
#include "SqliteFiles.h"

#include "platform/ado/AdoConnectionString.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

using namespace SqliteFiles;

namespace {

QString DataSourceString(const QString& name, const QString& more = QString())
{
    TAdoConnectionString cs(QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False") + more);
    cs.SetValue(QStringLiteral("Data Source"), name);
    return cs.ToString();
}

// The message of the error the connection raises, empty when it connected.
QString OpenError(TAdoConnection& connection)
{
    try {
        connection.Open();
    } catch (const EAdoError& error) {
        return error.message();
    }
    return QString();
}

// Names a connection string has to brace (";", braces), one beside them it need not ("="), and
// Japanese, which the SQLite driver takes as UTF-8 only.
const QStringList kNames = {QStringLiteral("a;b"), QStringLiteral("日本;語"), QStringLiteral("{x}"),
                            QStringLiteral("x}y"), QStringLiteral("a=b")};

// The user file, which the driver manager reads anew at each connect (it keeps the system folder
// it saw first, which may be the test script's).
void WriteUserDataSources(const PrivateOdbcConfig& odbc, const QByteArray& sections)
{
    QFile ini(odbc.userIni);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(sections);
}

class SqliteDataSourceNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = TestEnv::NewTempDir();
        QByteArray sections;
        for (qsizetype i = 0; i < kNames.size(); ++i) {
            files << QStringLiteral("%1/source%2.sqlite").arg(folder).arg(i);
            ExecSqlite(files[i], QStringLiteral("CREATE TABLE t (x TEXT); INSERT INTO t VALUES (%1)").arg(Quoted(kNames[i])));
            // Written by hand: unixODBC's installer refuses a name holding ";".
            sections += QStringLiteral("[%1]\nDriver=SQLite3\nDatabase=%2\n\n").arg(kNames[i], files[i]).toUtf8();
        }
        WriteUserDataSources(odbc, sections);
    }

    QString folder;
    QStringList files;
    PrivateOdbcConfig odbc;
};

} // namespace

TEST_F(SqliteDataSourceNames, EachNameReachesItsOwnFileInEveryStringForm)
{
    for (qsizetype i = 0; i < kNames.size(); ++i) {
        const QString& name = kNames[i];
        const QStringList forms = {DataSourceString(name), DataSourceString(name, QStringLiteral(";User ID=me;Password=pw")),
                                   QStringLiteral("DSN=") + AdoOdbcText::QuoteValue(name)};
        for (const QString& form : forms) {
            SCOPED_TRACE(form.toStdString());
            TAdoConnection connection;
            connection.SetConnectionString(form);
            ASSERT_EQ(OpenError(connection).toStdString(), "");
            // The table made in the file is there, and a row written here lands in the file.
            EXPECT_EQ(Scalar(connection, QStringLiteral("SELECT x FROM t WHERE rowid = 1")), name);
            connection.Execute(QStringLiteral("INSERT INTO t VALUES ('added')"));
            // What the status bar names the connection by: the data source as the user knows it.
            EXPECT_EQ(connection.DefaultDatabase(), QString());
            EXPECT_EQ(connection.Property(QStringLiteral("Data Source")), name);
            connection.Close();
            EXPECT_EQ(QuerySqlite(files[i], QStringLiteral("SELECT x FROM t WHERE x = 'added'")).size(),
                      forms.indexOf(form) + 1);
        }
    }
}

TEST_F(SqliteDataSourceNames, KeysANameOnlyConnectCannotCarryAreRefusedByName)
{
    // Keys of ADO itself are not the driver's: they never stand in the way.
    for (const QString& form : {DataSourceString(kNames[0], QStringLiteral(";Extended Properties=\"BigInt=1;NoTXN=1\"")),
                                QStringLiteral("DSN={a;b};Timeout=5000;UID=me"),
                                QStringLiteral("DRIVER=SQLite3;DSN={a;b}")}) {
        SCOPED_TRACE(form.toStdString());
        TAdoConnection connection;
        connection.SetConnectionString(form);
        const QString message = OpenError(connection);
        EXPECT_FALSE(connection.Connected());
        EXPECT_TRUE(message.contains(QStringLiteral("\"a;b\""))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("渡せない"))) << message.toStdString();
        const QString key = form.contains(QStringLiteral("BigInt"))    ? QStringLiteral("BigInt, NoTXN")
                            : form.contains(QStringLiteral("Timeout")) ? QStringLiteral("Timeout")
                                                                       : QStringLiteral("DRIVER");
        EXPECT_TRUE(message.contains(key)) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("UID"))) << message.toStdString();
    }
    EXPECT_EQ(QuerySqlite(files[0], QStringLiteral("SELECT count(*) FROM t")), QStringList({QStringLiteral("1")}));
}

// The SQLite driver takes a braced value as it stands: "Database={x;y.db}" opened, or made, a
// file named "{x".
TEST_F(SqliteDataSourceNames, AFileTheSqliteDriverCannotBeGivenIsRefusedNotAnotherOpened)
{
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    TAdoConnection connection;
    connection.SetConnectionString(QStringLiteral("DRIVER=SQLite3;Database=\"x;y.sqlite\""));
    const QString message = OpenError(connection);
    QDir::setCurrent(previous);
    EXPECT_FALSE(connection.Connected());
    EXPECT_TRUE(message.contains(QStringLiteral("Database"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Provider=SQLite"))) << message.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).filter(QStringLiteral("{")), QStringList());
}

// psqlODBC read "DSN={p;q}" as a data source "{p" it does not know and went to the server of its
// defaults; by name it reaches the named server, and the login prompt still completes it.
TEST(PostgresDataSourceNames, ANameWithASemicolonReachesItsServerAndThePromptCompletesIt)
{
    QUILLET_REQUIRE_PG();
    QSettings scriptSources(qEnvironmentVariable("ODBCSYSINI") + QStringLiteral("/odbc.ini"), QSettings::IniFormat);
    scriptSources.beginGroup(TestEnv::PgDsn());
    QString section = QStringLiteral("[p;q]\n");
    for (const QString& key : scriptSources.childKeys())
        section += key + u'=' + scriptSources.value(key).toString() + u'\n';
    ASSERT_TRUE(section.contains(QStringLiteral("Port=")));
    PrivateOdbcConfig odbc;
    WriteUserDataSources(odbc, section.toUtf8());

    CredentialsAnswer answer([](TAdoCredentials& credentials) {
        credentials.UserName = TestEnv::PgUser();
        credentials.Password = TestEnv::PgPassword();
        return true;
    });
    TAdoConnection connection;
    connection.SetConnectionString(DataSourceString(QStringLiteral("p;q"), QStringLiteral(";User ID=") + TestEnv::PgUser()));
    connection.SetLoginPrompt(true);
    ASSERT_EQ(OpenError(connection).toStdString(), "");
    EXPECT_EQ(answer.asked, 1);
    EXPECT_EQ(answer.lastRequest.DataSource, QStringLiteral("p;q"));
    EXPECT_EQ(Scalar(connection, QStringLiteral("SELECT current_database()")), QStringLiteral("quillet"));
    EXPECT_EQ(connection.Property(QStringLiteral("Data Source")), QStringLiteral("p;q"));
    EXPECT_EQ(connection.Property(QStringLiteral("User Name")), TestEnv::PgUser());
    connection.Close();

    TAdoConnection wrong;
    wrong.SetConnectionString(QStringLiteral("DSN={p;q};UID=%1;PWD=not-it").arg(TestEnv::PgUser()));
    const QString message = OpenError(wrong);
    EXPECT_FALSE(wrong.Connected());
    EXPECT_TRUE(message.contains(QStringLiteral("password"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("not-it")));
}
