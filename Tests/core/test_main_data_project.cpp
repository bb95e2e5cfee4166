// The data module's start (the settings file, the system database's first copy) and the project
// database: new, open, save-as and close with the temporary file, the PROJECT_INFO row, the
// PROJECT_FILE table and the history trim.
#include "MainDataTestKit.h"
#include "ScriptedPrompter.h"
#include "TestFifo.h"

#include "Common/VgError.h"
#include "platform/ado/AdoCommand.h"
#include "platform/storage/AppStorage.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

using namespace MainDataTestKit;

namespace {

// Runs SQL on a SQLite file directly (beside the data module) and returns the first column of
// the first row as an integer, or -1 when there is none.
qint64 SqliteValue(const QString& path, const QString& sql)
{
    // Without SQLITE_OPEN_CREATE a missing path fails here instead of being made, so a probe never
    // creates a database. The handle sqlite3 hands back even on failure is still closed.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    sqlite3_stmt* statement = nullptr;
    qint64 value = -1;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK) {
        int rc;
        // Every row is stepped so a statement runs to completion, for example an INSERT with
        // RETURNING, while only the first row's first column is kept. A statement that yields no
        // row, such as DROP or CREATE, leaves -1.
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            if (value == -1)
                value = sqlite3_column_int64(statement, 0);
    }
    // Also reached when prepare failed; finalizing a null statement does nothing in sqlite3.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

// Each call copies into a fresh temporary folder, so two tests using the same name never share a
// file. The copy is given owner-only read and write so that the data module can open it writable
// whatever mode the template has.
QString CopyOfTemplate(const QString& name)
{
    const QString path = TestEnv::NewTempDir() + "/" + name;
    QFile::copy(GetProjectTemplatePath(), path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

// fixture is declared before data on purpose: members are built in order, so the reference binds
// to a module that already exists.
class Project : public testing::Test {
protected:
    DataModuleFixture fixture;
    TMainData& data = *fixture.data;
};

// A settings file that is a FIFO would block the start for good (ctest's timeout fails this test
// then): it is refused with a message, the run starts from defaults and the end of the run
// writes nothing there.
TEST(SettingsFile, OneThatIsAFifoIsRefusedAndTheRunStartsFromDefaults)
{
    const QString file = TAppStorage().FileName();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    // mkfifo fails on a path that already exists, so a settings file from an earlier run is
    // removed first.
    QFile::remove(file);
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    ScriptedPrompter prompter;
    // The global options are saved here and restored after the block, so the values forced in this
    // test do not reach later tests.
    const TApplicationOption saved = ApplicationOption;
    // Set away from its default so that 180 afterwards proves the start ignored the FIFO and took
    // defaults.
    ApplicationOption.QueryTimeout = 30;
    {
        TMainData data;
        // Exactly one message: the refusal, shown once during the start.
        ASSERT_EQ(prompter.MessageTexts().size(), 1);
        EXPECT_EQ(prompter.MessageTexts().first(),
                  QStringLiteral("設定ファイル %1 は通常のファイルではないため、読み込みも保存もしません。"
                                 "既定の設定で起動します。")
                      .arg(file));
        EXPECT_EQ(prompter.Messages().first().icon, QMessageBox::Warning);
        EXPECT_EQ(ApplicationOption.QueryTimeout, 180);
        // Changed before the module is destroyed: had the end of the run written settings, the
        // FIFO would be replaced or written to, and the stat below checks it is still a FIFO.
        ApplicationOption.QueryTimeout = 60;
    }
    ApplicationOption = saved;
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    QFile::remove(file);
}

TEST(SystemDatabase, TheFirstStartCopiesTheSeedAndLaterStartsKeepIt)
{
    const QString path = TMainData::SystemDatabasePath();
    // The whole folder goes, so this start finds no system database and must copy the seed.
    QDir(QFileInfo(path).absolutePath()).removeRecursively();
    {
        DataModuleFixture fixture;
        EXPECT_EQ(ReadBytes(path), ReadBytes(GetResourceDirectory() + "Quillet.mst"));
        EXPECT_EQ(AccessOf(path), OwnerOnly());
        EXPECT_TRUE(fixture.data->SysConn()->Connected());
        TAdoDataSet* keywords = fixture.data->KeywordQuery();
        keywords->Open();
        EXPECT_GT(keywords->RecordCount(), 100);
        // The first row after Open must be ABORT, which checks the rows come in keyword order as
        // well as being present.
        EXPECT_EQ(keywords->FieldByName("Keyword")->AsString(), "ABORT");
        keywords->Close();
        fixture.data->TemplateQuery()->Open();
        EXPECT_GT(fixture.data->TemplateQuery()->RecordCount(), 0);
        fixture.data->TemplateQuery()->Close();
    }
    // Written directly with no data module alive; RETURNING makes the helper return 1 only if the
    // row was really inserted. The second start below must keep this row rather than copying the
    // seed over it.
    ASSERT_EQ(SqliteValue(path, "INSERT INTO SQL_LIB_CONNECTION VALUES ('mine', 'DSN=x') RETURNING 1"), 1);
    {
        DataModuleFixture fixture;
        EXPECT_EQ(SqliteValue(path, "SELECT COUNT(*) FROM SQL_LIB_CONNECTION WHERE ConnectionName = 'mine'"), 1);
    }
}

TEST(SystemDatabase, WithoutTheSeedTheDataModuleCannotBeMade)
{
    const QString path = TMainData::SystemDatabasePath();
    QFile::remove(path);
    const QByteArray saved = qgetenv("QUILLET_RESOURCE_DIR");
    // Points the resource folder at an empty directory, so the seed the first start copies cannot
    // be found.
    qputenv("QUILLET_RESOURCE_DIR", TestEnv::NewTempDir().toUtf8());
    EXPECT_THROW(TMainData data, EVgError);
    // A failed construction leaves the global module pointer unset and no half-made system
    // database behind.
    EXPECT_EQ(MainData, nullptr);
    EXPECT_FALSE(QFileInfo::exists(path));
    qputenv("QUILLET_RESOURCE_DIR", saved);
}

TEST_F(Project, ANewProjectIsAPrivateTemporaryCopyThatClosingDeletes)
{
    // Preset so the close below can show that an untitled project does not replace the last
    // project to start with.
    ApplicationOption.StartLastProjectName = "/earlier/project.vqp";
    data.NewProject();
    const QString temp = data.TempProjectFileName();
    // Temporary name form: the prefix vqs, six characters, then .tmp.
    EXPECT_TRUE(QFileInfo(temp).fileName().contains(QRegularExpression("^vqs.{6}\\.tmp$"))) << temp.toStdString();
    EXPECT_EQ(QFileInfo(temp).absolutePath(), QDir::tempPath());
    EXPECT_EQ(AccessOf(temp), OwnerOnly());
    EXPECT_EQ(data.ProjectFileName(), temp);
    EXPECT_TRUE(data.IsProjectOpen());
    EXPECT_TRUE(data.IsUntitledProject());
    EXPECT_TRUE(data.DBExpQuery()->Active());
    EXPECT_TRUE(data.FileQuery()->Active());
    EXPECT_FALSE(data.PrjQuery()->Active());
    EXPECT_EQ(SqliteValue(temp, "SELECT COUNT(*) FROM PROJECT_INFO WHERE ProjectID = 1"), 1);
    EXPECT_EQ(data.GetProjectConnectionString(), "");
    EXPECT_FALSE(data.IsConnected());

    data.CloseProject();
    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_FALSE(data.IsProjectOpen());
    EXPECT_EQ(data.ProjectFileName(), "");
    EXPECT_EQ(data.TempProjectFileName(), "");
    EXPECT_EQ(ApplicationOption.StartLastProjectName, "/earlier/project.vqp");
    const QStringList log = RunLogTexts();
    EXPECT_TRUE(log.contains("ライブラリが作成されました。 " + temp));
    EXPECT_TRUE(log.contains("ライブラリが開かれました。 " + temp));
    EXPECT_EQ(log.last(), "ライブラリが閉じられました。 " + temp);
}

TEST_F(Project, SavingAnUntitledProjectKeepsItsRowsAndClosingRemembersTheNewName)
{
    data.NewProject();
    const QString temp = data.TempProjectFileName();
    // A row written before saving must arrive in the saved copy, checked below with a count of 1.
    data.PrjConn()->Execute("INSERT INTO HTEXP_HSTRY (SQL, ExecuteTime) VALUES ('SELECT 1', '2026-01-01T10:00:00')");
    const QString saved = TestEnv::NewTempDir() + "/saved.vqp";
    data.SaveProjectAs(saved);

    EXPECT_EQ(data.ProjectFileName(), saved);
    // The temporary name is still remembered after the save, which is how the close below can
    // delete the temporary file.
    EXPECT_EQ(data.TempProjectFileName(), temp);
    EXPECT_FALSE(data.IsUntitledProject());
    EXPECT_TRUE(data.DBExpQuery()->Active());
    EXPECT_EQ(AccessOf(saved), OwnerOnly());
    EXPECT_EQ(SqliteValue(saved, "SELECT COUNT(*) FROM HTEXP_HSTRY"), 1);
    EXPECT_TRUE(RunLogTexts().contains("ライブラリが保存されました。 " + saved));

    data.CloseProject();
    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_TRUE(QFileInfo::exists(saved));
    EXPECT_EQ(ApplicationOption.StartLastProjectName, saved);
}

TEST_F(Project, SavingOntoTheOpenProjectsOwnFileDoesNothing)
{
    const QString path = CopyOfTemplate("own.vqp");
    data.OpenProject(path);
    // Set before the save so that an unchanged value afterwards shows the save neither reopened
    // nor replaced the open file.
    data.SetProjectDirectory("/queries");
    data.SaveProjectAs(path);
    EXPECT_EQ(data.ProjectFileName(), path);
    EXPECT_TRUE(data.IsProjectOpen());
    EXPECT_EQ(data.GetProjectDirectory(), "/queries");
    EXPECT_FALSE(RunLogTexts().contains("ライブラリが保存されました。 " + path));
}

TEST_F(Project, AFailedCopyKeepsTheOriginalProjectOpen)
{
    const QString path = CopyOfTemplate("kept.vqp");
    data.OpenProject(path);
    EXPECT_THROW(data.SaveProjectAs(TestEnv::NewTempDir() + "/no/such/folder/x.vqp"), EVgError);
    EXPECT_TRUE(data.IsProjectOpen());
    EXPECT_EQ(data.ProjectFileName(), path);
    EXPECT_TRUE(data.DBExpQuery()->Active());
    EXPECT_TRUE(data.FileQuery()->Active());
    // Writing still works after the failed save, so the original connection was kept and not just
    // reported as open.
    data.SetProjectDirectory("/still/writable");
    EXPECT_EQ(data.GetProjectDirectory(), "/still/writable");
}

TEST_F(Project, AProjectNamedLikeATemporaryFileIsRememberedLikeAnyOther)
{
    // The name ends in .tmp but lacks the temporary form, so it is treated as a saved project:
    // kept on close and remembered.
    const QString path = CopyOfTemplate("mine.tmp");
    data.OpenProject(path);
    EXPECT_FALSE(data.IsUntitledProject());
    data.CloseProject();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(ApplicationOption.StartLastProjectName, path);
}

TEST_F(Project, OpeningAddsTheMissingInfoRowAndFileTable)
{
    const QString path = CopyOfTemplate("old.vqp");
    SqliteValue(path, "DROP TABLE PROJECT_FILE");
    // The template holds no PROJECT_INFO row, so the row checked after opening was added by the
    // open.
    ASSERT_EQ(SqliteValue(path, "SELECT COUNT(*) FROM PROJECT_INFO"), 0);

    data.OpenProject(path);
    EXPECT_EQ(SqliteValue(path, "SELECT ProjectID FROM PROJECT_INFO"), 1);
    EXPECT_EQ(SqliteValue(path, "SELECT COUNT(*) FROM PROJECT_INFO"), 1);
    EXPECT_EQ(SqliteValue(path, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'PROJECT_FILE'"), 1);
    EXPECT_TRUE(data.FileQuery()->Active());

    // Two rows are written so that clearing has something to remove; the query must stay open and
    // show the now empty table.
    data.PrjConn()->Execute("INSERT INTO PROJECT_FILE VALUES (1, '/q/a.sql'), (2, '/q/b.sql')");
    data.ClearProjectFiles();
    EXPECT_EQ(SqliteValue(path, "SELECT COUNT(*) FROM PROJECT_FILE"), 0);
    EXPECT_TRUE(data.FileQuery()->Active());
    EXPECT_TRUE(data.FileQuery()->IsEmpty());
}

TEST_F(Project, AFileTableThatCanBeNeitherReadNorMadeStopsTheOpen)
{
    const QString path = CopyOfTemplate("broken.vqp");
    SqliteValue(path, "DROP TABLE PROJECT_FILE");
    // A view over a table that does not exist takes the name PROJECT_FILE: the table cannot be
    // created and reading the view fails, so both ways of getting the table are closed.
    SqliteValue(path, "CREATE VIEW PROJECT_FILE AS SELECT * FROM gone");
    try {
        data.OpenProject(path);
        FAIL() << "opened";
    } catch (const EVgError& error) {
        EXPECT_EQ(error.message(), "システムテーブルの作成に失敗しました。");
    }
    EXPECT_FALSE(data.IsProjectOpen());
    EXPECT_EQ(data.ProjectFileName(), "");
    // The failed open leaves no connection string behind as well as no open project.
    EXPECT_EQ(data.PrjConn()->ConnectionString(), "");
}

TEST_F(Project, APathThatIsNoFileIsRefusedForWhatItIsAndCreatesNothing)
{
    const QString dir = TestEnv::NewTempDir();
    const TestFifo fifo; // opening it would wait for a writer for good
    const struct {
        QString Path;
        QString Says;
    } cases[] = {
        {dir + "/absent.vqp", "が見つかりません。"},
        {dir, "フォルダーです。"},
        {fifo.Path(), "通常のファイルではありません。"},
    };
    // For every case the message must hold the path followed by a space and then the case's
    // wording. The module must stay without a project, file name or query folder.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        try {
            data.OpenProject(c.Path);
            ADD_FAILURE() << "opened";
        } catch (const EVgError& error) {
            EXPECT_TRUE(error.message().contains(c.Path + " ")) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(c.Says)) << error.message().toStdString();
        }
        EXPECT_FALSE(data.IsProjectOpen());
        EXPECT_EQ(data.ProjectFileName(), "");
        EXPECT_EQ(data.GetProjectDirectory(), "");
    }
    // Refusing a missing path does not create it.
    EXPECT_FALSE(QFileInfo::exists(cases[0].Path));
    // The FIFO was refused without being opened for reading.
    EXPECT_FALSE(fifo.ReaderWasStuck());
}

TEST_F(Project, AFileThatIsNotAProjectIsRefusedAndLeftByteForByte)
{
    const QString dir = TestEnv::NewTempDir();
    struct Case {
        QString name;
        std::function<void(const QString&)> make;
    };
    // Builds a maker that creates an empty SQLite file and runs each statement on it through the
    // probe helper.
    auto sqlite = [](const QStringList& statements) {
        return [statements](const QString& path) {
            CreateEmptySqliteFile(path);
            for (const QString& sql : statements)
                SqliteValue(path, sql);
        };
    };
    auto bytes = [](const QByteArray& content) {
        return [content](const QString& path) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        };
    };
    // Four kinds of non-project: a foreign database, an empty file, plain text, and a database
    // whose project table names carry columns unlike a project's.
    const Case cases[] = {
        {"foreign.sqlite", sqlite({"CREATE TABLE customers (id INTEGER, name TEXT)", "INSERT INTO customers VALUES (1, 'a')"})},
        {"empty.vqp", bytes({})},
        {"text.vqp", bytes("not a database at all\n")},
        {"columns.vqp", sqlite({"CREATE TABLE PROJECT_INFO (ProjectID INTEGER PRIMARY KEY)",
                                "CREATE TABLE DBEXP_FVRT (ObjectName TEXT, ObjectType TEXT, SchemaName TEXT)",
                                "CREATE TABLE HTEXP_HSTRY (HistoryID INTEGER PRIMARY KEY, SQL TEXT, ExecuteTime TEXT)"})},
    };
    const QString open = CopyOfTemplate("open.vqp");
    // A valid project is opened first so that every refusal below can be shown to leave it open.
    data.OpenProject(open);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = dir + "/" + c.name;
        c.make(path);
        const QByteArray before = ReadBytes(path);
        try {
            data.OpenProject(path);
            FAIL() << "opened";
        } catch (const EVgError& error) {
            EXPECT_EQ(error.message(), path + " はプロジェクトファイルではありません。");
        }
        EXPECT_EQ(ReadBytes(path), before);
        // The filter counts every file whose name contains the case name, so a journal such as
        // empty.vqp-journal would make it 2; exactly 1 means the check left nothing beside the
        // file.
        EXPECT_EQ(QDir(dir).entryList(QDir::Files).filter(c.name).size(), 1); // no journal left beside it
        // The project that was open stays open.
        EXPECT_TRUE(data.IsProjectOpen());
        EXPECT_EQ(data.ProjectFileName(), open);
    }
}

TEST_F(Project, ClosingKeepsTheNewestHistoryRows)
{
    struct Case {
        int maxRecords;
        qint64 rowsLeft;
        QString logLine;
    };
    for (const Case& c : {Case{100, 100, "履歴が削除されました。50件"}, Case{0, 150, ""}, Case{200, 150, "履歴が削除されました。0件"}}) {
        SCOPED_TRACE(c.maxRecords);
        const QString path = CopyOfTemplate("history.vqp");
        data.OpenProject(path);
        // Inserted out of time order, so that the trim must go by ExecuteTime, and stored as the
        // program stores an execution time: a date-time parameter, some with milliseconds.
        TAdoCommand insert;
        insert.SetConnection(data.PrjConn());
        insert.SetCommandText("INSERT INTO HTEXP_HSTRY (SQL, ExecuteTime) VALUES (?, ?)");
        for (int i = 0; i < 150; ++i) {
            // 7 and 150 share no factor, so i from 0 to 149 gives every minute from 0 to 149
            // exactly once, out of order: i = 1 gives 7, i = 22 gives 4.
            const int minute = (i * 7) % 150;
            insert.SetParameters({QStringLiteral("SELECT %1").arg(minute),
                                  QDateTime(QDate(2026, 1, 1), QTime(9 + minute / 60, minute % 60, 0, i % 2 ? 250 : 0))});
            insert.Execute();
        }
        ApplicationOption.HstryExpMaxRecord = c.maxRecords;
        // Cleared so the log holds only what the close writes.
        RunLog.Clear();
        data.CloseProject();

        EXPECT_EQ(SqliteValue(path, "SELECT COUNT(*) FROM HTEXP_HSTRY"), c.rowsLeft);
        // substr from position 8 strips the seven characters of "SELECT " and leaves the minute.
        // Keeping the newest 100 of minutes 0 to 149 leaves 50 as the smallest.
        if (c.rowsLeft == 100)
            EXPECT_EQ(SqliteValue(path, "SELECT MIN(CAST(substr(SQL, 8) AS INTEGER)) FROM HTEXP_HSTRY"), 50);
        const QStringList log = RunLogTexts();
        // A maximum of 0 trims nothing and writes no trim line. A maximum of 200 trims nothing
        // either but still logs a count of 0.
        if (c.logLine.isEmpty())
            EXPECT_EQ(log, QStringList{"ライブラリが閉じられました。 " + path});
        else
            EXPECT_EQ(log, (QStringList{c.logLine, "ライブラリが閉じられました。 " + path}));
    }
}

TEST_F(Project, ClosingTwiceOnlyLogsTheSecondTime)
{
    data.NewProject();
    data.CloseProject();
    // Only what the second close logs is kept; with nothing open, the close line ends with an
    // empty file name.
    RunLog.Clear();
    data.CloseProject();
    EXPECT_EQ(RunLogTexts(), QStringList{"ライブラリが閉じられました。 "});
}

TEST_F(Project, OpeningPresetsTheStoredConnectionWithoutConnecting)
{
    const QString path = CopyOfTemplate("preset.vqp");
    // The third column holds the stored connection string; with it present, opening must preset it
    // but not connect.
    SqliteValue(path, "INSERT INTO PROJECT_INFO VALUES (1, NULL, 'DSN=Stored;UID=me')");
    data.OpenProject(path);
    EXPECT_FALSE(data.IsConnected());
    EXPECT_EQ(data.ResultConn()->ConnectionString(), "DSN=Stored;UID=me");
    EXPECT_EQ(data.GetProjectConnectionString(), "DSN=Stored;UID=me");
}

TEST_F(Project, TheQueryFolderMustExistUnlessEmpty)
{
    EXPECT_EQ(data.GetProjectDirectory(), "");
    // With no project open the call is ignored, so the folder is still empty when the project is
    // opened.
    data.SetProjectDirectory("/nowhere"); // no project: nothing happens
    data.OpenProject(CopyOfTemplate("folder.vqp"));
    const QString folder = TestEnv::NewTempDir();

    data.ChangeProjectDirectory(folder);
    EXPECT_EQ(data.GetProjectDirectory(), folder);
    // An empty folder is accepted without a check and clears the setting.
    data.ChangeProjectDirectory("");
    EXPECT_EQ(data.GetProjectDirectory(), "");
    try {
        data.ChangeProjectDirectory(folder + "/missing");
        FAIL() << "accepted";
    } catch (const EVgError& error) {
        EXPECT_EQ(error.message(), "ディレクトリ " + folder + "/missing は存在しません。");
    }
    // The refused change leaves the folder as it was.
    EXPECT_EQ(data.GetProjectDirectory(), "");
}

} // namespace
