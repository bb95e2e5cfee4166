// Connections, commands and datasets of the data-access layer on each engine.
#include "AdoHandOffHold.h"
#include "AdoTestEngines.h"
#include "platform/ado/AdoConnectionString.h"
#include "platform/ado/AdoCredentials.h"
#include "platform/ado/AdoDataSetRun.h"
#include "platform/ado/AdoDriver.h"
#include "platform/ado/AdoRowStore.h"
#include "platform/ado/AdoSession.h"
#include "platform/ado/AdoUdlFile.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#if defined(__x86_64__)
#include <cpuid.h>
#endif

using AdoConnect = AdoEngineTest;
using AdoStatements = AdoEngineTest;
// Runs the connection, command and dataset layer against each engine of the fixture: native
// SQLite, SQLite through ODBC and PostgreSQL through ODBC. Connections are opened through every
// string form and a UDL file, and are checked for their properties, their password handling, their
// login prompt and their cleanup after a failed open. Commands and datasets are checked for
// affected-row counts, prepared reuse, field types, NULLs, navigation, server cursors,
// transactions, asynchronous opens with their events, cancels at different moments of a
// statement's start, timeouts and closing mid-run. Non-parameterized tests cover the watchdog
// behind timeouts and the vector register state of the worker thread.
ADO_ALL_ENGINES(AdoConnect);
ADO_ALL_ENGINES(AdoStatements);


TEST_P(AdoConnect, OpensThroughEveryStringFormAndUdlFile)
{
    QStringList forms;
    // Each engine contributes the fixture's own string plus one equivalent string in another form.
    switch (GetParam()) {
    case AdoEngine::NativeSqlite:
        forms << ConnectionString() << "Provider=SQLite;Data Source=" + m_file;
        break;
    case AdoEngine::OdbcSqlite:
        // The SQLite-through-ODBC form wraps the driver string in Extended Properties, which the
        // ADO reader must keep as one value.
        forms << ConnectionString()
              << "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"DRIVER=SQLite3;Database="
                     + m_file + "\"";
        break;
    case AdoEngine::OdbcPostgres:
        // The PostgreSQL form uses ADO key names that map to DSN, UID and PWD, with Persist
        // Security Info=True.
        forms << ConnectionString()
              << QString("Provider=MSDASQL.1;Password=%1;Persist Security Info=True;User ID=%2;Data Source=%3")
                     .arg(TestEnv::PgPassword(), TestEnv::PgUser(), TestEnv::PgDsn());
        break;
    }
    // A UDL file whose path holds ";" and Japanese, connected to with the path written as it is.
    const QString udl = m_dir + "/接続;1.udl";
    // The UDL file holds the first form, so the last form opens through the file.
    WriteUdlFile(udl, forms.first());
    forms << "FILE NAME=" + udl;
    for (const QString& form : forms) {
        // The trace shows the masked form, so a failure report carries no password.
        SCOPED_TRACE(TAdoConnectionString(form).MaskedForm().toStdString());
        auto connection = Connect(form);
        EXPECT_TRUE(connection->Connected());
        // A computed scalar shows that the session really runs statements.
        EXPECT_EQ(Scalar(*connection, "SELECT 41 + 1"), "42");
        connection->Close();
        EXPECT_FALSE(connection->Connected());
    }
}

TEST_P(AdoConnect, PropertiesByName)
{
    TAdoConnection connection;
    // Persist Security Info is put in front of the fixture string, so the property reads from the
    // text.
    connection.SetConnectionString("Persist Security Info=True;" + ConnectionString());
    // Before opening, what the string says.
    EXPECT_EQ(connection.Property("persist security info"), "True");
    connection.Open();
    EXPECT_FALSE(connection.Property("DBMS Version").isEmpty());
    // Even with Persist Security Info=True, the Password property reads empty.
    EXPECT_TRUE(connection.Property("Password").isEmpty());
    // An unknown name gives an empty value rather than an error.
    EXPECT_TRUE(connection.Property("No Such Property").isEmpty());
    switch (GetParam()) {
    case AdoEngine::NativeSqlite:
        EXPECT_EQ(connection.Property("DBMS Name"), "SQLite");
        EXPECT_EQ(connection.Property("Data Source"), m_file);
        // Native SQLite reports no default database, so the value is empty.
        EXPECT_EQ(connection.DefaultDatabase(), "");
        break;
    case AdoEngine::OdbcSqlite:
        EXPECT_EQ(connection.Property("DBMS Name"), "SQLite");
        break;
    case AdoEngine::OdbcPostgres:
        EXPECT_EQ(connection.Property("DBMS Name"), "PostgreSQL");
        EXPECT_EQ(connection.Property("Data Source"), TestEnv::PgDsn());
        EXPECT_EQ(connection.Property("User Name"), TestEnv::PgUser());
        EXPECT_EQ(connection.Property("Current Catalog"), "quillet");
        EXPECT_EQ(connection.DefaultDatabase(), "quillet");
        break;
    }
    TAdoConnection plain;
    plain.SetConnectionString(ConnectionString());
    // With the key absent from the string, the property still reads False.
    EXPECT_EQ(plain.Property("Persist Security Info"), "False");
}

TEST_P(AdoConnect, FailedConnectLeavesNothingOpen)
{
    // Each bad string fails at a different stage: a missing database file, an unknown DSN, and a
    // wrong password.
    QString bad;
    switch (GetParam()) {
    case AdoEngine::NativeSqlite:
        bad = "Provider=SQLite;Data Source=" + m_dir + "/missing.sqlite";
        break;
    case AdoEngine::OdbcSqlite:
        bad = "DSN=NoSuchDataSource;UID=x";
        break;
    case AdoEngine::OdbcPostgres:
        bad = QString("DSN=%1;UID=%2;PWD=wrong").arg(TestEnv::PgDsn(), TestEnv::PgUser());
        break;
    }
    TAdoConnection connection;
    connection.SetConnectionString(bad);
    try {
        connection.Open();
        FAIL() << "opened";
    } catch (const EAdoError& error) {
        EXPECT_FALSE(error.message().isEmpty());
        // The error carries an SQLSTATE from the layer that failed.
        EXPECT_FALSE(error.SqlState().isEmpty());
        // The wrong password must not be echoed into the message.
        EXPECT_FALSE(error.message().contains("wrong")) << error.message().toStdString();
    }
    EXPECT_FALSE(connection.Connected());
    EXPECT_FALSE(connection.InTransaction());
    // The string set before Open is kept as given after the failure.
    EXPECT_EQ(connection.ConnectionString(), bad);
    EXPECT_FALSE(QFile::exists(m_dir + "/missing.sqlite")); // never created
    // The same object connects afterwards.
    connection.SetConnectionString(ConnectionString());
    connection.Open();
    EXPECT_TRUE(connection.Connected());
}

TEST(AdoConnectProviders, OtherProvidersNameTheSupportedOnes)
{
    TAdoConnection connection;
    // A provider of the Unsupported kind is rejected at Open, not when the string is set.
    connection.SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb");
    try {
        connection.Open();
        FAIL() << "opened";
    } catch (const EAdoError& error) {
        // The message names the rejected provider and both supported providers.
        EXPECT_TRUE(error.message().contains("Microsoft.Jet.OLEDB.4.0"));
        EXPECT_TRUE(error.message().contains("MSDASQL"));
        EXPECT_TRUE(error.message().contains("SQLite"));
    }
    EXPECT_FALSE(connection.Connected());
}

TEST_P(AdoConnect, StoredStringDropsThePasswordUnlessPersisted)
{
    // SQLite ignores credentials, so a user and password are appended for SQLite; for PostgreSQL
    // the password is the one already in the fixture string.
    const QString withPassword = IsSqlite() ? ConnectionString() + ";User ID=me;Password=hidden"
                                            : ConnectionString();
    const QString password = IsSqlite() ? "hidden" : TestEnv::PgPassword();
    auto connection = Connect(withPassword);
    // After connecting, ConnectionString() returns the stored form, which lacks the password.
    EXPECT_FALSE(connection->ConnectionString().contains(password));
    EXPECT_TRUE(connection->Connected());
    auto persisted = Connect("Persist Security Info=True;" + withPassword);
    // With Persist Security Info=True the stored string keeps it.
    EXPECT_TRUE(persisted->ConnectionString().contains(password));
}

TEST_P(AdoConnect, LoginPromptAsksForWhatTheDriverStillNeeds)
{
    int asked = 0;
    // The prompt hook is process-wide; this callback counts its calls, answers with the PostgreSQL
    // credentials and returns true.
    const auto previous = SetAdoCredentialsPrompt([&](const TAdoCredentialsRequest& request, TAdoCredentials& answer) {
        ++asked;
        answer.UserName = TestEnv::PgUser();
        answer.Password = TestEnv::PgPassword();
        return true;
    });
    // Puts the previous hook back at scope exit, even after a failed assertion returns early, so
    // later tests do not call this callback.
    struct Restore {
        TAdoCredentialsPrompt Previous;
        ~Restore() { SetAdoCredentialsPrompt(Previous); }
    } restore{previous};

    const QString withoutPassword =
        IsSqlite() ? ConnectionString() : QString("DSN=%1;UID=%2").arg(TestEnv::PgDsn(), TestEnv::PgUser());
    TAdoConnection prompting;
    prompting.SetConnectionString(withoutPassword);
    prompting.SetLoginPrompt(true);
    prompting.Open();
    EXPECT_TRUE(prompting.Connected());
    // SQLite needs no credentials, so the prompt is never called for it; PostgreSQL calls it
    // exactly once.
    EXPECT_EQ(asked, IsSqlite() ? 0 : 1);
    // The prompted password must not reach the stored string; an empty test password is replaced
    // by a character that cannot occur, because every string contains the empty string.
    EXPECT_FALSE(prompting.ConnectionString().contains(TestEnv::PgPassword().isEmpty() ? "\x01" : TestEnv::PgPassword()));

    if (!IsSqlite()) {
        TAdoConnection silent;
        silent.SetConnectionString(withoutPassword);
        // Without SetLoginPrompt(true) the same string fails, and the prompt is not called a
        // second time.
        EXPECT_THROW(silent.Open(), EAdoError);
        EXPECT_EQ(asked, 1);
    }
}

TEST_P(AdoStatements, CommandsReportRecordsAffected)
{
    auto connection = Connect();
    // CompletionLog records every completion event of the connection, so the CREATE TABLE is event
    // 0.
    CompletionLog log(*connection);
    const QString table = Table("dml");
    connection->Execute("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, name VARCHAR(20))");
    TAdoCommand command;
    command.SetConnection(connection.get());
    // A new command starts with a timeout of 30.
    EXPECT_EQ(command.CommandTimeout(), 30);
    command.SetCommandText("INSERT INTO " + table + " (id, name) VALUES (1, 'a'), (2, 'b'), (3, 'c')");
    EXPECT_EQ(command.Execute(), 3);
    command.SetCommandText("UPDATE " + table + " SET name = 'x' WHERE id >= 2");
    EXPECT_EQ(command.Execute(), 2);
    command.SetCommandText("DELETE FROM " + table + " WHERE id > 100");
    EXPECT_EQ(command.Execute(), 0);
    // A rowset counts as -1, also when the driver would report its rows.
    command.SetCommandText("SELECT * FROM " + table);
    EXPECT_EQ(command.Execute(), -1);
    // Five events, CREATE, INSERT, UPDATE, DELETE and SELECT, so index 1 is the INSERT and index 4
    // is the SELECT.
    ASSERT_EQ(log.Events.size(), 5u);
    EXPECT_EQ(log.Events[1].RecordsAffected, 3);
    EXPECT_EQ(log.Events[2].RecordsAffected, 2);
    EXPECT_EQ(log.Events[4].RecordsAffected, -1);
    // The event names the command that ran, with status OK.
    EXPECT_EQ(log.Events[2].Command, &command);
    EXPECT_EQ(log.Events[2].Status, TAdoEventStatus::OK);

    // A failing statement: the event carries the driver's error, then the call raises.
    command.SetCommandText("INSERT INTO " + table + " (id, name) VALUES (1, 'dup')");
    // Id 1 already exists, so the primary key rejects the row.
    EXPECT_THROW(command.Execute(), EAdoError);
    // The failed run still adds exactly one event.
    ASSERT_EQ(log.Events.size(), 6u);
    EXPECT_EQ(log.Events[5].Status, TAdoEventStatus::ErrorsOccurred);
    // The driver's own state: SQLite's ODBC driver reports a constraint as a general error.
    EXPECT_EQ(log.Events[5].Error.SqlState.left(2), GetParam() == AdoEngine::OdbcSqlite ? "HY" : "23");
    EXPECT_FALSE(log.Events[5].Error.Source.isEmpty());
    EXPECT_FALSE(log.Events[5].Error.Description.isEmpty());
}

TEST_P(AdoStatements, APreparedCommandRunsAgainWithNewValuesAndSurvivesFailuresAndReconnects)
{
    auto connection = Connect();
    const QString table = Table("prep");
    connection->Execute("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, name VARCHAR(20))");
    // Held in a unique_ptr so it can be destroyed after its connection further down.
    auto command = std::make_unique<TAdoCommand>();
    command->SetConnection(connection.get());
    command->SetPrepared(true);
    command->SetCommandText("INSERT INTO " + table + " (id, name) VALUES (?, ?), (?, ?)");
    // Four placeholders fill two rows, so each SetParameters call gives four values.
    command->SetParameters({1, "一", 2, "二"});
    EXPECT_EQ(command->Execute(), 2);
    // The second row repeats id 1, so the whole statement fails; the next run inserts 3 again and
    // succeeds, which shows the first row was not kept either.
    command->SetParameters({3, "三", 1, "dup"});
    EXPECT_THROW(command->Execute(), EAdoError);
    // A null QVariant binds NULL, and the prepared statement still runs after the failure.
    command->SetParameters({3, "三", 4, QVariant()});
    EXPECT_EQ(command->Execute(), 2);
    // Another text is prepared anew.
    command->SetCommandText("DELETE FROM " + table + " WHERE id = ?");
    // Deleting id 4 leaves ids 1, 2 and 3.
    command->SetParameters({4});
    EXPECT_EQ(command->Execute(), 1);
    // The connection lets the statement go when it closes; the next run prepares again.
    connection->Close();
    connection->SetConnectionString(ConnectionString()); // the stored form keeps no password
    connection->Open();
    // Deletes id 3 through a statement prepared again on the reopened session, which leaves ids 1
    // and 2.
    command->SetParameters({3});
    EXPECT_EQ(command->Execute(), 1);
    // A command that outlives its connection lets go of nothing twice.
    connection.reset();
    command.reset();
    auto check = Connect();
    TAdoDataSet rows;
    rows.SetConnection(check.get());
    rows.SetCommandText("SELECT name FROM " + table + " ORDER BY id");
    rows.Open();
    QStringList names;
    for (rows.First(); !rows.Eof(); rows.Next())
        names << rows.Fields(0)->AsString();
    // Ids 1 and 2 remain, with the names they were first inserted with.
    EXPECT_EQ(names, QStringList({"一", "二"}));
}

// A prepared statement keeps its bindings between runs: values that change kind, grow past
// what the previous ones needed or turn NULL must all arrive as given.
TEST_P(AdoStatements, APreparedStatementTakesValuesOfEveryKindAndSizeRunAfterRun)
{
    auto connection = Connect();
    const QString table = Table("rebound");
    connection->Execute("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, amount DOUBLE PRECISION, note TEXT)");
    TAdoCommand command;
    command.SetConnection(connection.get());
    command.SetPrepared(true);
    command.SetCommandText("INSERT INTO " + table + " (id, amount, note) VALUES (?, ?, ?)");
    // 300 and 5001 characters, so later runs need larger buffers than the earlier runs bound.
    const QString longer = QString(300, u'長');
    const QString longest = QString(5000, u'x') + QStringLiteral("終");
    // The runs change kind between calls: run 2 binds NULL twice, run 4 passes the integer 7 to
    // the double column, runs 3 and 5 grow the text, and run 6 brings NULL back.
    const QVariantList runs[] = {
        {1, 1.5, "a"},
        {2, QVariant(), QVariant()},
        {3, 2.25, longer},
        {4, 7, "b"},
        {5, 3.5, longest},
        {6, QVariant(), "c"},
    };
    for (const QVariantList& run : runs) {
        command.SetParameters(run);
        EXPECT_EQ(command.Execute(), 1);
    }
    TAdoDataSet rows;
    rows.SetConnection(connection.get());
    rows.SetCommandText("SELECT amount, note FROM " + table + " ORDER BY id");
    rows.Open();
    int i = 0;
    for (rows.First(); !rows.Eof(); rows.Next(), ++i) {
        ASSERT_LT(i, 6);
        // Row by row, NULL must stay NULL and a value must stay a value.
        EXPECT_EQ(rows.Fields(0)->IsNull(), runs[i][1].isNull()) << i;
        if (!runs[i][1].isNull())
            EXPECT_EQ(rows.Fields(0)->AsFloat(), runs[i][1].toDouble()) << i;
        EXPECT_EQ(rows.Fields(1)->IsNull(), runs[i][2].isNull()) << i;
        // A null QVariant's toString() is empty, which matches AsString on a NULL field.
        EXPECT_EQ(rows.Fields(1)->AsString(), runs[i][2].toString()) << i;
    }
    // Exactly six rows, none lost or repeated.
    EXPECT_EQ(i, 6);
}

TEST_P(AdoStatements, SelectGivesRowsTypesNullsBlobsAndJapaneseText)
{
    auto connection = Connect();
    const QString table = Table("types");
    // BlobType() supplies the engine's type name for a binary column.
    connection->Execute("CREATE TABLE " + table
                        + " (id INTEGER, amount DOUBLE PRECISION, name VARCHAR(20), note TEXT, day DATE, "
                          "stamp TIMESTAMP, data "
                        + BlobType() + ")");
    // Japanese and a character outside the basic plane, bound as wide text and written into SQL.
    const QString japanese = "日本語テキスト𠮷ｶﾅ①";
    // Eleven bytes including a zero byte, so the length is passed explicitly and the embedded zero
    // must survive.
    const QByteArray bytes("\x00\x01\xFF\xFE binary", 11);
    TAdoCommand insert;
    insert.SetConnection(connection.get());
    insert.SetCommandText("INSERT INTO " + table + " (id, amount, name, note, data) VALUES (?, ?, ?, ?, ?)");
    insert.SetParameters({1, 2.5, japanese, QString(5000, QChar(u'長')), bytes});
    EXPECT_EQ(insert.Execute(), 1);
    connection->Execute("UPDATE " + table + " SET day = '2024-01-02', stamp = '2024-01-02 03:04:05' WHERE id = 1");
    // Row 2 places the same text inline in the SQL instead of binding it.
    connection->Execute("INSERT INTO " + table + " (id, name, stamp) VALUES (2, '" + japanese + "', '2024-01-03 00:00:00')");
    // Row 3 sets only id, so every other column is NULL.
    connection->Execute("INSERT INTO " + table + " (id) VALUES (3)");

    TAdoDataSet dataSet;
    dataSet.SetConnection(connection.get());
    // The ':' and '?' inside a literal must not be taken as parameter markers, and the last column
    // has a non-ASCII alias.
    dataSet.SetCommandText("SELECT id, amount, name, note, day, stamp, data, 'a:b?' AS colon, 1 AS 番号 FROM " + table + " ORDER BY id");
    dataSet.Open();
    ASSERT_TRUE(dataSet.Active());
    EXPECT_EQ(dataSet.RecordCount(), 3);
    ASSERT_EQ(dataSet.FieldCount(), 9);
    EXPECT_EQ(dataSet.FieldNames(), QStringList({"id", "amount", "name", "note", "day", "stamp", "data", "colon", "番号"}));
    // FieldByName ignores case, so "ID" finds id.
    EXPECT_EQ(dataSet.FieldByName("ID")->TypeClass(), TAdoFieldClass::Number);
    EXPECT_EQ(dataSet.FieldByName("amount")->TypeClass(), TAdoFieldClass::Number);
    EXPECT_EQ(dataSet.FieldByName("name")->TypeClass(), TAdoFieldClass::Text);
    EXPECT_EQ(dataSet.FieldByName("note")->TypeClass(), TAdoFieldClass::Text); // the engines' ordinary string
    EXPECT_EQ(dataSet.FieldByName("day")->TypeClass(), TAdoFieldClass::Date);
    EXPECT_EQ(dataSet.FieldByName("stamp")->TypeClass(), TAdoFieldClass::Date);
    EXPECT_EQ(dataSet.FieldByName("data")->TypeClass(), TAdoFieldClass::Blob);
    // FindField answers null for an unknown name.
    EXPECT_EQ(dataSet.FindField("missing"), nullptr);

    // After Open the cursor is on the first record: Bof is true and RecNo counts from 1.
    EXPECT_TRUE(dataSet.Bof());
    EXPECT_EQ(dataSet.RecNo(), 1);
    EXPECT_EQ(dataSet.Fields(0)->AsLargeInt(), 1);
    // 2.5 is exact in binary, so its text form is exact too.
    EXPECT_EQ(dataSet.Fields(1)->AsString(), "2.5");
    EXPECT_EQ(dataSet.Fields(2)->AsString(), japanese);
    EXPECT_EQ(dataSet.Fields(3)->AsString(), QString(5000, QChar(u'長')));
    EXPECT_EQ(dataSet.Fields(6)->AsBytes(), bytes);
    EXPECT_EQ(dataSet.Fields(7)->AsString(), "a:b?"); // ':' and '?' reach the server as written
    // The regional date and time text; SQLite returns a date stored as text as stored.
    if (IsSqlite()) {
        EXPECT_EQ(dataSet.Fields(4)->DisplayText(), "2024-01-02");
        EXPECT_EQ(dataSet.Fields(5)->DisplayText(), "2024-01-02 03:04:05");
    } else {
        EXPECT_EQ(dataSet.Fields(4)->DisplayText(), "2024/01/02");
        EXPECT_EQ(dataSet.Fields(5)->DisplayText(), "2024/01/02 03:04:05");
    }
    // Despite the different display texts, both engines yield the same QDateTime.
    EXPECT_EQ(dataSet.Fields(5)->AsDateTime(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));

    dataSet.Next();
    EXPECT_FALSE(dataSet.Bof());
    EXPECT_EQ(dataSet.Fields(2)->AsString(), japanese);
    EXPECT_TRUE(dataSet.Fields(1)->IsNull());
    // A NULL reads as an empty string.
    EXPECT_EQ(dataSet.Fields(1)->AsString(), "");
    if (!IsSqlite()) {
        EXPECT_EQ(dataSet.Fields(5)->DisplayText(), "2024/01/03"); // midnight: no time
    }

    dataSet.Next();
    // Columns 1 to 6 of row 3 are NULL; column 0 holds the id.
    for (int i = 1; i < 7; ++i)
        EXPECT_TRUE(dataSet.Fields(i)->IsNull()) << i;
    EXPECT_FALSE(dataSet.Eof());
    dataSet.Next();
    // Next past the last row sets Eof while RecNo stays 3.
    EXPECT_TRUE(dataSet.Eof());
    EXPECT_EQ(dataSet.RecNo(), 3);
    // Prior from Eof lands on row 2.
    dataSet.Prior();
    EXPECT_EQ(dataSet.RecNo(), 2);
    const TAdoBookmark mark = dataSet.GetBookmark();
    dataSet.First();
    // A bookmark taken on row 2 brings the cursor back there after First.
    dataSet.GotoBookmark(mark);
    EXPECT_EQ(dataSet.Fields(0)->AsLargeInt(), 2);
    dataSet.Close();
    EXPECT_FALSE(dataSet.Active());

    // Without a BLOB column the ODBC engine fetches in blocks; a text longer than its block
    // buffer is read again whole.
    dataSet.SetCommandText("SELECT id, note, name, stamp FROM " + table + " ORDER BY id");
    dataSet.Open();
    EXPECT_EQ(dataSet.Fields(1)->AsString(), QString(5000, QChar(u'長')));
    EXPECT_EQ(dataSet.Fields(2)->AsString(), japanese);
    dataSet.Next();
    // Row 2 has no note, and its name follows the long note of row 1 correctly.
    EXPECT_TRUE(dataSet.Fields(1)->IsNull());
    EXPECT_EQ(dataSet.Fields(2)->AsString(), japanese);
    EXPECT_EQ(dataSet.RecordCount(), 3);
}

TEST_P(AdoStatements, MaxRecordsAndServerCursor)
{
    auto connection = Connect();
    const QString table = Table("many");
    connection->Execute("CREATE TABLE " + table + " (id INTEGER)");
    // 500 rows from a recursive CTE on SQLite and from generate_series on PostgreSQL.
    connection->Execute("INSERT INTO " + table + " (id) "
                        + (IsSqlite() ? "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 500) SELECT x FROM c"
                                      : "SELECT generate_series(1, 500)"));
    TAdoDataSet limited;
    limited.SetConnection(connection.get());
    limited.SetCommandText("SELECT id FROM " + table + " ORDER BY id");
    // Only 10 rows are fetched, so Last stops at id 10 instead of 500.
    limited.SetMaxRecords(10);
    limited.Open();
    EXPECT_EQ(limited.RecordCount(), 10);
    limited.Last();
    EXPECT_EQ(limited.Fields(0)->AsLargeInt(), 10);

    TAdoDataSet server;
    server.SetConnection(connection.get());
    server.SetCursorLocation(TAdoCursorLocation::Server);
    server.SetCommandText("SELECT id FROM " + table + " ORDER BY id");
    server.Open();
    EXPECT_EQ(server.RecordCount(), -1); // unknown until the end
    // Opening read fewer than all 500 rows.
    EXPECT_LT(server.FetchedRowCount(), 500);
    ASSERT_TRUE(server.SetRecNo(100));
    EXPECT_EQ(server.Fields(0)->AsLargeInt(), 100);
    const TAdoBookmark mark = server.GetBookmark();
    server.Prior();
    // A server cursor moves backwards as well.
    EXPECT_EQ(server.Fields(0)->AsLargeInt(), 99);
    server.Last();
    EXPECT_EQ(server.Fields(0)->AsLargeInt(), 500);
    // Once the cursor has reached the end, the count is known.
    EXPECT_EQ(server.RecordCount(), 500);
    server.GotoBookmark(mark);
    // The bookmark still works after the cursor went to the end.
    EXPECT_EQ(server.Fields(0)->AsLargeInt(), 100);
    // Both datasets are registered with the connection, which is what lets Close reach them.
    EXPECT_EQ(connection->DataSets().size(), 2);
    // Disconnecting closes every dataset on the connection.
    connection->Close();
    EXPECT_FALSE(server.Active());
    EXPECT_FALSE(limited.Active());
}

// A cursor read on in long steps after its first few rows: the ODBC engine takes longer arrays
// between two fetches. Every row comes once and in order, and a text longer than its buffer in
// the longer arrays is still read whole.
TEST_P(AdoStatements, ACursorReadOnInLongerStepsGetsEveryRowOnceAndLongTextsWhole)
{
    auto connection = Connect();
    const QString table = Table("steps");
    connection->Execute("CREATE TABLE " + table + " (id INTEGER, note VARCHAR(1000))");
    // Every 700th row holds 300 characters, more than the buffer of an unsized text.
    connection->Execute(
        "INSERT INTO " + table + " (id, note) "
        + (IsSqlite() ? "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000) SELECT x, "
                        "CASE WHEN x % 700 = 0 THEN x || replace(printf('%300s', ''), ' ', '長') ELSE 'n' || x END FROM c"
                      : "SELECT x, CASE WHEN x % 700 = 0 THEN x || repeat('長', 300) ELSE 'n' || x END "
                        "FROM generate_series(1, 5000) x"));
    // Two passes: a scrollable server cursor, then a forward-only one.
    for (const bool forwardOnly : {false, true}) {
        SCOPED_TRACE(forwardOnly ? "forward-only" : "server cursor");
        TAdoDataSet dataSet;
        dataSet.SetConnection(connection.get());
        dataSet.SetCursorLocation(TAdoCursorLocation::Server);
        if (forwardOnly)
            dataSet.SetCursorType(TAdoCursorType::ForwardOnly);
        // A background fetch size of 3000 lets the engine take long steps after the first rows.
        dataSet.SetBackgroundFetchSize(3000);
        dataSet.SetCommandText("SELECT id, note FROM " + table + " ORDER BY id");
        dataSet.Open();
        qint64 expected = 1;
        // expected counts the rows read; ASSERT stops at the first missing, repeated or misordered
        // row.
        for (; !dataSet.Eof(); dataSet.Next(), ++expected) {
            ASSERT_EQ(dataSet.Fields(0)->AsLargeInt(), expected);
            const QString note = dataSet.Fields(1)->AsString();
            // Rows 700, 1400 and so on up to 4900, seven in all, hold the long text.
            if (expected % 700 == 0)
                ASSERT_EQ(note, QString::number(expected) + QString(300, QChar(u'長')));
            else
                ASSERT_EQ(note, "n" + QString::number(expected));
        }
        // expected ends one past the last id, so 5001 means all 5000 rows were read.
        EXPECT_EQ(expected, 5001);
    }
}

TEST_P(AdoStatements, TransactionsCommitAndRollBack)
{
    auto connection = Connect();
    const QString table = Table("tx");
    connection->Execute("CREATE TABLE " + table + " (id INTEGER)");
    EXPECT_FALSE(connection->InTransaction());
    // BeginTrans returns 1 when no transaction was open.
    EXPECT_EQ(connection->BeginTrans(), 1);
    EXPECT_TRUE(connection->InTransaction());
    connection->Execute("INSERT INTO " + table + " VALUES (1)");
    connection->RollbackTrans();
    EXPECT_FALSE(connection->InTransaction());
    // The rollback removed the inserted row.
    EXPECT_EQ(Scalar(*connection, "SELECT count(*) FROM " + table), "0");

    connection->BeginTrans();
    connection->Execute("INSERT INTO " + table + " VALUES (2)");
    connection->CommitTrans();
    EXPECT_FALSE(connection->InTransaction());
    // Seen from a second connection, so it really was committed.
    auto other = Connect();
    EXPECT_EQ(Scalar(*other, "SELECT count(*) FROM " + table), "1");
    // A commit with no transaction open raises.
    EXPECT_THROW(connection->CommitTrans(), EAdoError);
}

TEST_P(AdoStatements, FieldDefinitionsWithoutRunningTheStatement)
{
    auto connection = Connect();
    const QString table = Table("defs");
    connection->Execute("CREATE TABLE " + table + " (id INTEGER, name VARCHAR(30))");
    connection->Execute("INSERT INTO " + table + " VALUES (1, 'x')");
    TAdoDataSet probe;
    probe.SetConnection(connection.get());
    probe.SetCommandText("SELECT id, name FROM " + table);
    // UpdateFieldDefs describes the columns without opening the dataset.
    probe.UpdateFieldDefs();
    ASSERT_EQ(probe.FieldDefs().size(), 2u);
    EXPECT_EQ(probe.FieldDefs()[1].Name, "name");
    EXPECT_FALSE(probe.Active());
    // With a DELETE as the text, UpdateFieldDefs must not run it, and the count below shows the
    // row is still there.
    probe.SetCommandText("DELETE FROM " + table);
    probe.UpdateFieldDefs();
    EXPECT_EQ(Scalar(*connection, "SELECT count(*) FROM " + table), "1");
}

TEST_P(AdoStatements, AsynchronousOpenReportsCompletionThenFetchProgress)
{
    auto connection = Connect();
    const QString table = Table("async");
    connection->Execute("CREATE TABLE " + table + " (id INTEGER, name VARCHAR(20))");
    // 2000 rows, enough for several progress reports.
    connection->Execute("INSERT INTO " + table + " (id, name) "
                        + (IsSqlite() ? "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000) SELECT x, 'n' || x FROM c"
                                      : "SELECT g, 'n' || g FROM generate_series(1, 2000) g"));
    CompletionLog log(*connection);
    TAdoDataSet dataSet;
    dataSet.SetConnection(connection.get());
    dataSet.SetCommandText("SELECT id, name FROM " + table + " ORDER BY id");
    // Execution and fetching both run asynchronously, so Open returns before the rows arrive.
    dataSet.SetExecuteOptions(eoAsyncExecute | eoAsyncFetch);
    std::vector<int> progress;
    bool complete = false;
    bool openedBeforeCompletion = false;
    // FetchProgress reports the rows fetched so far; the last report must equal the total.
    QObject::connect(&dataSet, &TAdoDataSet::FetchProgress, [&](int rows, int) { progress.push_back(rows); });
    QObject::connect(&dataSet, &TAdoDataSet::FetchComplete, [&](TAdoEventStatus status, const TAdoErrorInfo&) {
        EXPECT_EQ(status, TAdoEventStatus::OK);
        complete = true;
    });
    // Records whether the dataset was already active when ExecuteComplete fired.
    QObject::connect(connection.get(), &TAdoConnection::ExecuteComplete,
                     [&](const TAdoExecuteCompleteEvent& event) { openedBeforeCompletion = dataSet.Active(); });
    dataSet.Open();
    ASSERT_TRUE(WaitUntil([&] { return complete; }));
    // Exactly one completion event belongs to the open.
    ASSERT_EQ(log.Events.size(), 1u);
    EXPECT_TRUE(openedBeforeCompletion);
    // A rowset counts as -1, and the event ties it to this dataset.
    EXPECT_EQ(log.Events[0].RecordsAffected, -1);
    EXPECT_TRUE(log.Events[0].RecordsetOpen);
    EXPECT_EQ(log.Events[0].DataSet, &dataSet);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 2000);
    // Once fetching is complete, neither flag stays set.
    EXPECT_FALSE(dataSet.IsExecuting());
    EXPECT_FALSE(dataSet.IsFetching());
    EXPECT_EQ(dataSet.RecordCount(), 2000);
    dataSet.Last();
    EXPECT_EQ(dataSet.Fields(1)->AsString(), "n2000");

    // An error of an asynchronous open arrives through the event only.
    TAdoDataSet failing;
    failing.SetConnection(connection.get());
    failing.SetCommandText("SELECT * FROM no_such_table_here");
    failing.SetExecuteOptions(eoAsyncExecute | eoAsyncFetch);
    // The failing open returns without throwing; its error arrives as the second event.
    EXPECT_NO_THROW(failing.Open());
    ASSERT_TRUE(WaitUntil([&] { return log.Events.size() == 2; }));
    EXPECT_EQ(log.Events[1].Status, TAdoEventStatus::ErrorsOccurred);
    EXPECT_FALSE(failing.Active());
}

TEST_P(AdoStatements, CancelStopsALongStatement)
{
    auto connection = Connect();
    CompletionLog log(*connection);
    TAdoDataSet dataSet;
    dataSet.SetConnection(connection.get());
    // LongStatement runs long enough to be cancelled mid-run.
    dataSet.SetCommandText(LongStatement());
    dataSet.SetExecuteOptions(eoAsyncExecute | eoAsyncFetch);
    dataSet.Open();
    ASSERT_TRUE(WaitUntil([&] { return dataSet.IsExecuting(); }));
    // Waits a little, then checks that the statement is still running, so the cancel hits a run
    // already under way.
    QThread::msleep(300);
    EXPECT_TRUE(dataSet.IsExecuting());
    dataSet.Cancel();
    // Run to its end, the statement would report success, not a cancel.
    ASSERT_TRUE(WaitUntil([&] { return !log.Events.empty(); }));
    // The one event reports Cancelled.
    EXPECT_EQ(log.Events[0].Status, TAdoEventStatus::Cancelled);
    EXPECT_FALSE(dataSet.Active());
    EXPECT_FALSE(dataSet.IsExecuting());
    // The connection goes on working.
    EXPECT_EQ(Scalar(*connection, "SELECT 7"), "7");

    // A command is cancelled the same way.
    TAdoCommand command;
    command.SetConnection(connection.get());
    command.SetCommandText(LongCommand());
    command.SetExecuteOptions(eoAsyncExecute);
    command.Execute();
    // A command's run shows through the connection's IsExecuting.
    ASSERT_TRUE(WaitUntil([&] { return connection->IsExecuting(); }));
    QThread::msleep(200);
    command.Cancel();
    ASSERT_TRUE(WaitUntil([&] { return log.Events.size() == 3; })); // the SELECT 7 made one
    EXPECT_EQ(log.Events[2].Status, TAdoEventStatus::Cancelled);
    EXPECT_EQ(Scalar(*connection, "SELECT 8"), "8");
}

// The engines' own interrupts are lost when they come before the statement has started. A
// cancel that reaches the statement first still stops it, whether the text runs directly or
// prepared; a new run on the statement is not stopped by it.
TEST_P(AdoStatements, ACancelBeforeTheStatementStartsStopsIt)
{
    auto connection = Connect();
    // Works below the command layer, on the session's driver directly, holding its lock so nothing
    // else uses the driver meanwhile.
    const auto session = connection->Session();
    std::lock_guard lock(session->DriverLock);
    auto statement = session->Driver->CreateStatement();
    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "prepared" : "direct");
        // ForgetCancel clears any earlier cancel, so each pass starts clean.
        statement->ForgetCancel();
        if (prepared)
            statement->PrepareToRun(LongCommand());
        // The cancel comes before the run starts, the moment an engine's own interrupt would be
        // lost.
        statement->Cancel();
        try {
            if (prepared)
                statement->ExecutePrepared({});
            else
                statement->Execute(LongCommand(), {});
            // Reaching this line means the run was not stopped.
            ADD_FAILURE() << "ran to its end after its cancel";
        } catch (const EAdoError&) {
        }

        statement->ForgetCancel();
        // With the cancel cleared, a new run on the same statement completes.
        EXPECT_TRUE(statement->Execute("SELECT 5", {}));
        TAdoRowStore store(1);
        // A store of one column; a fetch of up to 10 rows returns the single row.
        EXPECT_EQ(statement->Fetch(store, 10), 1);
        // Closed so that the next pass reuses the statement.
        statement->Close();
    }
}

// A cancel that comes at any moment of a statement's start, up to the engine's own execution,
// ends the run promptly as cancelled: the cancels are swept over the first few hundred
// microseconds after the connection reports the run. Each leaves the connection working (a
// repeated cancel can also stop what the driver itself sends after the failed statement).
TEST_P(AdoStatements, ACancelAroundTheStatementsStartEndsItPromptly)
{
    auto connection = Connect();
    CompletionLog log(*connection);
    TAdoCommand command;
    command.SetConnection(connection.get());
    command.SetCommandText(LongCommand());
    command.SetExecuteOptions(eoAsyncExecute);
    // Delays from 0 to 400 microseconds in steps of 10, so 41 runs.
    for (int delayUs = 0; delayUs <= 400; delayUs += 10) {
        SCOPED_TRACE(delayUs);
        const size_t before = log.Events.size();
        command.Execute();
        // A run can end before this thread sees it executing: waiting for the executing state
        // alone would wait for good.
        while (!connection->IsExecuting() && log.Events.size() == before)
            QCoreApplication::processEvents();
        // Busy-waits, since a sleep overshoots by far more than 10 microseconds.
        QElapsedTimer timer;
        timer.start();
        while (timer.nsecsElapsed() < delayUs * 1000) {
        }
        command.Cancel();
        // Waits only for this run's event, counted from before it.
        ASSERT_TRUE(WaitUntil([&] { return log.Events.size() > before; }));
        // Every delay must end as Cancelled, never as completed; the driver's description is
        // printed on failure.
        EXPECT_EQ(log.Events.back().Status, TAdoEventStatus::Cancelled) << log.Events.back().Error.Description.toStdString();
        // ASSERT, because a broken connection would make every later delay fail as well.
        ASSERT_EQ(Scalar(*connection, "SELECT 6"), "6");
    }
}

// A cancel that comes as a statement starts, held at the moment the statement is attached to its
// run: the cancel reaches the statement, the run ends as cancelled, and the statement leaves the
// control before it is freed (or kept prepared), so that no later cancel can reach it.
TEST_P(AdoStatements, ACancelAsTheStatementIsAttachedLeavesTheControlNamingNoStatement)
{
    auto connection = Connect();
    const auto session = connection->Session();
    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "prepared" : "direct");
        // A run built by hand: a control, a prepared statement to keep, and an event for the
        // outcome.
        TAdoRunControl control;
        TAdoPreparedStatement kept;
        TAdoExecuteCompleteEvent event;
        // The hold stops the worker at the hand-off where the statement is attached to the
        // control.
        TAdoHandOffHold hold(TAdoHandOff::StatementAttached, &control);
        control.Start();
        // Posted to the session's worker; the lambda takes its own copy of the SQL text.
        session->Worker().Post([&, sql = LongCommand()] {
            if (prepared)
                AdoRunPrepared(*session, control, kept, sql, {}, 0, event);
            else
                AdoRunNoRecords(*session, control, sql, {}, 0, event);
            // MarkDone is what lets WaitDone below return.
            control.MarkDone();
        });
        // The worker is now paused at the attach point.
        EXPECT_TRUE(hold.WaitUntilHeld());
        control.Cancel();
        // The cancel lands while the worker is paused, then the worker is released.
        hold.Release();
        control.WaitDone();
        EXPECT_EQ(event.Status, TAdoEventStatus::Cancelled);
        {
            // Statement is read under the mutex that guards it.
            std::lock_guard lock(control.StatementMutex);
            EXPECT_EQ(control.Statement, nullptr) << "the control still names the statement its run let go";
        }
        // The connection still runs statements after the cancelled run.
        EXPECT_EQ(Scalar(*connection, "SELECT 6"), "6");
    }
}

TEST_P(AdoStatements, CommandTimeoutIsEnforced)
{
    auto connection = Connect();
    TAdoDataSet dataSet;
    dataSet.SetConnection(connection.get());
    dataSet.SetCommandText(LongStatement());
    // The shortest timeout, so the long statement exceeds it.
    dataSet.SetCommandTimeout(1);
    try {
        dataSet.Open();
        FAIL() << "no timeout";
    } catch (const EAdoError& error) {
        // HYT00 is the ODBC timeout state, expected from the native SQLite engine too.
        EXPECT_EQ(error.SqlState(), "HYT00");
    }
    EXPECT_FALSE(dataSet.Active());
    // After the timeout the connection is still usable.
    EXPECT_EQ(Scalar(*connection, "SELECT 9"), "9");
}

TEST_P(AdoStatements, ClosingTheConnectionStopsWhatRuns)
{
    auto connection = Connect();
    TAdoDataSet dataSet;
    dataSet.SetConnection(connection.get());
    dataSet.SetCommandText(LongStatement());
    dataSet.SetExecuteOptions(eoAsyncExecute | eoAsyncFetch);
    dataSet.Open();
    ASSERT_TRUE(WaitUntil([&] { return dataSet.IsExecuting(); }));
    connection->Close();  // a close that waited for the statement would wait for good
    EXPECT_FALSE(connection->Connected());
    EXPECT_FALSE(dataSet.Active());
    // Close also closed the dataset and stopped its run.
    EXPECT_FALSE(dataSet.IsExecuting());
    // It opens again and works (given the password again: the stored string no longer has it).
    connection->SetConnectionString(ConnectionString());
    connection->Open();
    EXPECT_EQ(Scalar(*connection, "SELECT 5"), "5");
}

TEST_P(AdoStatements, BooleansShowAsTrueAndFalse)
{
    auto connection = Connect();
    const QString table = Table("flags");
    connection->Execute("CREATE TABLE " + table + " (id INTEGER, flag BOOLEAN)");
    // SQLite gets 1 and 0, PostgreSQL gets TRUE and FALSE.
    connection->Execute("INSERT INTO " + table + " VALUES (1, " + (IsSqlite() ? "1" : "TRUE") + "), (2, "
                        + (IsSqlite() ? "0" : "FALSE") + ")");
    TAdoDataSet dataSet;
    dataSet.SetConnection(connection.get());
    dataSet.SetCommandText("SELECT flag FROM " + table + " ORDER BY id");
    dataSet.Open();
    // A BOOLEAN column is classed Boolean on every engine, and it shows True or False rather than
    // 1 or 0.
    EXPECT_EQ(dataSet.Fields(0)->TypeClass(), TAdoFieldClass::Boolean);
    EXPECT_EQ(dataSet.Fields(0)->DisplayText(), "True");
    EXPECT_TRUE(dataSet.Fields(0)->AsBoolean());
    dataSet.Next();
    EXPECT_EQ(dataSet.Fields(0)->DisplayText(), "False");
}

TEST_P(AdoStatements, AsynchronousServerCursorFetchesAsItMoves)
{
    auto connection = Connect();
    CompletionLog log(*connection);
    TAdoDataSet dataSet;
    dataSet.SetConnection(connection.get());
    dataSet.SetCursorLocation(TAdoCursorLocation::Server);
    dataSet.SetExecuteOptions(eoAsyncExecute | eoAsyncFetch);
    dataSet.SetCommandText(IsSqlite() ? "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 300) SELECT x FROM c"
                                      : "SELECT generate_series(1, 300) AS x");
    dataSet.Open();
    // Waits for the open's completion event.
    ASSERT_TRUE(WaitUntil([&] { return !log.Events.empty(); }));
    ASSERT_TRUE(dataSet.Active());
    EXPECT_FALSE(dataSet.IsFetching()); // a server cursor fetches only as the cursor moves
    EXPECT_EQ(dataSet.RecordCount(), -1);
    EXPECT_EQ(dataSet.Fields(0)->AsLargeInt(), 1);
    dataSet.Last();
    EXPECT_EQ(dataSet.Fields(0)->AsLargeInt(), 300);
    // Moving to the end fetched the rest, so the count is now known.
    EXPECT_EQ(dataSet.RecordCount(), 300);
    // The executor's closing step: back to the first record and re-synchronised.
    dataSet.MoveFirst();
    // MoveFirst then Resync must leave the cursor on record 1 with Bof set.
    dataSet.Resync();
    EXPECT_TRUE(dataSet.Bof());
    EXPECT_EQ(dataSet.RecNo(), 1);
}

TEST(AdoWatchdog, DisarmWaitsForAnExpiryAlreadyRunning)
{
    TAdoWatchdog watchdog;
    std::atomic<bool> started{false};
    std::atomic<bool> disarming{false};
    std::atomic<bool> finished{false};
    // The expiry callback signals that it has started, then spins until the test is inside Disarm.
    watchdog.Arm(1, [&] {
        started = true;
        while (!disarming)
            QThread::yieldCurrentThread();
        QThread::msleep(300); // a Disarm that did not wait would be back long before this ends
        finished = true;
    });
    // Disarm must start only once the expiry is already running.
    ASSERT_TRUE(WaitUntil([&] { return started.load(); }));
    // Lets the callback go on, into its 300 ms sleep, while Disarm runs.
    disarming = true;
    watchdog.Disarm();
    EXPECT_TRUE(finished); // the run's control, which it reaches, may go right after Disarm
}

// Armed for an hour, nothing but the deadline passed on purpose can fire it, however long the
// thread is held between the steps.
TEST(AdoWatchdog, FiresOnceItsDeadlineHasPassedUnlessDisarmedBefore)
{
    using namespace std::chrono;
    TAdoWatchdog watchdog;
    int fired = 0;
    watchdog.Arm(3600, [&] { ++fired; });
    // FireIfDue takes the time to compare against, so the test passes times instead of waiting
    // hours.
    watchdog.FireIfDue(steady_clock::now());
    EXPECT_EQ(fired, 0);
    // Two hours on is past the deadline, so it fires.
    watchdog.FireIfDue(steady_clock::now() + hours(2));
    EXPECT_EQ(fired, 1);
    watchdog.FireIfDue(steady_clock::now() + hours(3));
    EXPECT_EQ(fired, 1) << "fired once, it is no longer armed";

    // Armed again and disarmed at once: a passed deadline no longer fires.
    watchdog.Arm(3600, [&] { ++fired; });
    watchdog.Disarm();
    watchdog.FireIfDue(steady_clock::now() + hours(2));
    EXPECT_EQ(fired, 1) << "disarmed in time, it does not fire at all";
}

#if defined(__x86_64__)
namespace {

// Whether the upper halves of the 256-bit registers count as in use on this thread (XGETBV 1
// tells), or nullopt when the processor cannot say.
std::optional<bool> UpperVectorHalvesInUse()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // CPUID is asked first; if the query fails or the bit it reports is clear, XGETBV is not
    // issued and the answer is unknown.
    if (!__get_cpuid_count(0xd, 1, &eax, &ebx, &ecx, &edx) || !(eax & (1u << 2)))
        return std::nullopt;
    unsigned low = 0, high = 0;
    // XGETBV returns its result in EDX:EAX; only bit 2 of the low half is read.
    asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
    return (low & (1u << 2)) != 0;
}

} // namespace

// Library code on the UI thread (Qt's string hashing) leaves the upper halves in use; a worker
// started then inherited that and ran every fetch about half again as slow.
TEST(AdoWorker, JobsRunWithTheUpperVectorHalvesClearWhateverTheStarterLeft)
{
    // Skipped without AVX or when the state cannot be read.
    if (!__builtin_cpu_supports("avx") || !UpperVectorHalvesInUse())
        GTEST_SKIP() << "the processor does not report its vector state";
    std::optional<bool> inJob;
    {
        TAdoWorker worker;
        // vpcmpeqd sets every bit of ymm1, so this thread's upper halves count as in use; the
        // clobber tells the compiler that xmm1 is overwritten.
        asm volatile("vpcmpeqd %%ymm1, %%ymm1, %%ymm1" ::: "xmm1");
        // Some processors report no change here, and then the check proves nothing.
        if (!*UpperVectorHalvesInUse())
            GTEST_SKIP() << "the processor does not track the upper halves";
        // The job samples the state on the worker's own thread.
        worker.Post([&] { inJob = UpperVectorHalvesInUse(); });
        // WaitIdle returns after the job, and the end of the block destroys the worker before
        // inJob is read.
        worker.WaitIdle();
    }
    ASSERT_TRUE(inJob.has_value());
    EXPECT_FALSE(*inJob);
}
#endif

TEST_P(AdoStatements, AStatementEndingInALineCommentRunsWithEitherCursorAndAfterAFailure)
{
    auto connection = Connect();
    for (const TAdoCursorLocation location : {TAdoCursorLocation::Client, TAdoCursorLocation::Server}) {
        SCOPED_TRACE(location == TAdoCursorLocation::Client ? "client" : "server");
        TAdoDataSet dataSet;
        dataSet.SetConnection(connection.get());
        dataSet.SetCursorLocation(location);
        // The text ends inside a line comment and must run with both client and server cursors.
        dataSet.SetCommandText("SELECT 1 AS n -- note");
        EXPECT_NO_THROW(dataSet.Open());
        EXPECT_EQ(dataSet.Fields(0)->AsString(), "1");
        dataSet.Close();

        dataSet.SetCommandText("SELECT * FROM no_such_table_here");
        // A failing open comes between two good ones on the same dataset.
        EXPECT_THROW(dataSet.Open(), EAdoError);
        // The next statement reports its own outcome, not the previous one's error.
        dataSet.SetCommandText("SELECT 2 AS n\n-- first\n-- second");
        EXPECT_NO_THROW(dataSet.Open());
        EXPECT_EQ(dataSet.Fields(0)->AsString(), "2");
        dataSet.Close();
        // The temporary table name includes the cursor location's number, so the two passes do not
        // collide; this text ends in a comment too.
        EXPECT_NO_THROW(connection->Execute("CREATE TEMP TABLE line_comment_" + QString::number(int(location))
                                            + " (id INTEGER) -- note"));
    }
}

