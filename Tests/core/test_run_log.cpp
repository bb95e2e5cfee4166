/*
 * Tests the run log from several sides. TLogFile keeps records in memory under an optional size
 * limit, and saves and loads them as "[time]title>text" lines ending in CR LF. The global RunLog
 * is fed by WriteLog and WriteLogFmt under the LogRecord option. The tests also cover the viewer
 * dialog, the default log path, and how the data module reports a log file it cannot read at start
 * or cannot write at exit. RunLog and ApplicationOption are shared by the whole process, so tests
 * that touch them save and restore them. LoggingDataModule stores the settings before it builds
 * TMainData and deletes them after destroying it.
 */
#include "core/AppOption.h"
#include "core/AppUtils.h"
#include "core/LogFile.h"
#include "core/LogViewDialog.h"
#include "core/MainDataM.h"
#include "platform/storage/AppStorage.h"
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "TestFifo.h"

#include <QFileInfo>
#include <memory>

#include <QFile>
#include <QRegularExpression>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file fails the comparison
// instead of stopping the test.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns only from this helper, so the calling test carries on after
// a failed open.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A limit of 0 means no limit: the size-limit cases keep all five records with it. SetActive(true)
// is required because a fresh TLogFile ignores Add.
TLogFile ActiveLog(qint64 sizeLimit = 0)
{
    TLogFile log;
    log.SetSizeLimit(sizeLimit);
    log.SetActive(true);
    return log;
}

} // namespace

TEST(RunLog, LinesDoubleTheTitlesGreaterThanAndReadBackWhole)
{
    TLogFile log = ActiveLog();
    log.Add("2026/01/02 03:04:05", "Velgrano Quillet", "SELECT * FROM t WHERE a > 1");
    log.Add("2026/01/02 03:04:06", "a>b>", "データベースに接続されました。 DSN=x");
    // An empty title and text still make a record, saved as the bracketed time followed by a lone
    // '>' and CR LF.
    log.Add("2026/01/02 03:04:07", "", "");
    const QString path = TestEnv::NewTempDir() + "/trace.log";
    log.SaveToFile(path);

    const QByteArray bytes = ReadBytes(path);
    // Only the title has its '>' doubled: "a>b>" is written "a>>b>>" and the field separator
    // follows, giving three in a row. The text "a > 1" is written as it is, so loading splits at
    // the first single '>'.
    EXPECT_TRUE(bytes.startsWith("[2026/01/02 03:04:05]Velgrano Quillet>SELECT * FROM t WHERE a > 1\r\n"
                                 "[2026/01/02 03:04:06]a>>b>>>"));
    // The system's ANSI code page: "デ" is 0x83 0x66 in CP932.
    EXPECT_TRUE(bytes.contains("\x83\x66"));
    EXPECT_TRUE(bytes.endsWith("[2026/01/02 03:04:07]>\r\n"));

    // A character the code page lacks is written as "?", as Windows writes it.
    TLogFile wide = ActiveLog();
    // 𠮷 lies outside the BMP and is a surrogate pair in QString, yet it becomes a single '?' in
    // the file.
    wide.Add("t", "Q", "𠮷野家");
    wide.Add("t", "Q", QString(QChar(0xD800)) + "ABC");   // a lone surrogate costs only itself
    const QString widePath = TestEnv::NewTempDir() + "/wide.log";
    wide.SaveToFile(widePath);
    TLogFile wideLoaded;
    wideLoaded.LoadFromFile(widePath);
    ASSERT_EQ(wideLoaded.Records().size(), 2);
    EXPECT_EQ(wideLoaded.Records()[0].Text, "?野家");
    EXPECT_EQ(wideLoaded.Records()[1].Text, "?ABC");

    // Each of the three records must come back with time, title and text unchanged, including the
    // doubled-'>' title and the empty record.
    TLogFile loaded;
    loaded.LoadFromFile(path);
    ASSERT_EQ(loaded.Records().size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(loaded.Records()[i].Time, log.Records()[i].Time);
        EXPECT_EQ(loaded.Records()[i].Title, log.Records()[i].Title);
        EXPECT_EQ(loaded.Records()[i].Text, log.Records()[i].Text);
    }
}

TEST(RunLog, LineBreaksInARecordBecomeBlanks)
{
    TLogFile log = ActiveLog();
    // CR LF counts as one break and gives one blank, while a lone LF or lone CR each give one. Add
    // does the conversion, so the stored record already differs from the input.
    log.Add("t", "Q", "ステートメント実行中にエラーが発生しました。\r\n[x] bad\nnext\rlast");
    EXPECT_EQ(log.Records()[0].Text, "ステートメント実行中にエラーが発生しました。 [x] bad next last");
    const QString path = TestEnv::NewTempDir() + "/trace.log";
    log.SaveToFile(path);
    TLogFile loaded;
    loaded.LoadFromFile(path);
    ASSERT_EQ(loaded.Records().size(), 1);
    EXPECT_EQ(loaded.Records()[0].Text, log.Records()[0].Text);
}

TEST(RunLog, LoadingSkipsLinesThatAreNoRecords)
{
    const QString path = TestEnv::NewTempDir() + "/trace.log";
    // Lines with no '[', no ']' or no text are skipped, as is the empty line. "x[t2]..." still
    // loads with time t2. A line with no '>' after the ']' gives a record whose rest is the title
    // and whose text is empty.
    WriteBytes(path, "garbage\r\n[t1]Q>one\r\nclosing ] only\r\n[no close\r\n\r\n"
                     "x[t2]Title without text\r\n[t3]Q>two > three\n");
    TLogFile log = ActiveLog();
    // Loading replaces what was there, so the result has three records, not four.
    log.Add("old", "Q", "dropped by the load");
    log.LoadFromFile(path);
    ASSERT_EQ(log.Records().size(), 3);
    EXPECT_EQ(log.Records()[0].Text, "one");
    EXPECT_EQ(log.Records()[1].Time, "t2");
    EXPECT_EQ(log.Records()[1].Title, "Title without text");
    EXPECT_EQ(log.Records()[1].Text, "");
    EXPECT_EQ(log.Records()[2].Text, "two > three");
}

TEST(RunLog, SizeLimitKeepsTheNewestLinesThatReachIt)
{
    // "[T]Q>" + 93 characters + CR LF: 100 characters a line.
    const QString text(93, 'x');
    const struct {
        qint64 limit;
        int kept;
    } cases[] = {{0, 5}, {250, 3}, {300, 3}, {301, 4}, {100, 1}, {1, 1}, {10000, 5}};
    for (const auto& c : cases) {
        TLogFile log = ActiveLog(c.limit);
        for (int i = 0; i < 5; ++i)
            log.Add("T", "Q", text.left(92) + QString::number(i));
        ASSERT_EQ(log.Records().size(), c.kept) << "limit " << c.limit;
        EXPECT_TRUE(log.Records().last().Text.endsWith('4'));
        EXPECT_TRUE(log.Records().first().Text.endsWith(QString::number(5 - c.kept)));
    }
}

TEST(RunLog, DefaultLimitKeepsTwoMegabytesOfLines)
{
    TLogFile log = ActiveLog(2048 * 1024);
    const QString text(1024 - 7, 'x');   // 1024 characters a line
    for (int i = 0; i < 2100; ++i)
        log.Add("T", "Q", text);
    // 2048 lines of 1024 characters make exactly 2048 * 1024, so of the 2100 added the oldest 52
    // are dropped.
    EXPECT_EQ(log.Records().size(), 2048);
}

TEST(RunLog, InactiveLogIgnoresRecords)
{
    TLogFile log;
    log.Add("T", "Q", "x");
    EXPECT_TRUE(log.Records().isEmpty());
}

TEST(RunLog, WriteLogFollowsTheLogRecordSetting)
{
    // ApplicationOption is copied here and restored at the end, and RunLog is cleared on both
    // sides, so later tests see the shared state as it was.
    const TApplicationOption saved = ApplicationOption;
    RunLog.Clear();
    RunLog.SetActive(true);

    ApplicationOption.LogRecord = false;
    WriteLog("off");
    WriteLogFmt("off %d", 1);
    EXPECT_TRUE(RunLog.Records().isEmpty());

    ApplicationOption.LogRecord = true;
    WriteLog("ライブラリが開かれました。 /tmp/a.vqp");
    // %.0n prints the number with thousands separators and no decimals, as the expected
    // "1,234,567" shows.
    WriteLogFmt("%.0n件のレコードが変更されました。", 1234567);
    WriteLogFmt("ステートメント(%d) 正常終了", 3);
    WriteLogFmt("ライブラリが作成されました。 %s", "/tmp/vqs.tmp");
    ASSERT_EQ(RunLog.Records().size(), 4);
    EXPECT_EQ(RunLog.Records()[3].Text, "ライブラリが作成されました。 /tmp/vqs.tmp");
    EXPECT_EQ(RunLog.Records()[0].Title, "Velgrano Quillet");
    EXPECT_EQ(RunLog.Records()[1].Text, "1,234,567件のレコードが変更されました。");
    EXPECT_EQ(RunLog.Records()[2].Text, "ステートメント(3) 正常終了");
    // WriteLog fills in the time itself, as four-digit year, month and day with slashes, then
    // hours, minutes and seconds.
    EXPECT_TRUE(QRegularExpression("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                    .match(RunLog.Records()[0].Time).hasMatch());

    // An inactive log drops records even while LogRecord is on.
    RunLog.SetActive(false);
    WriteLog("inactive");
    EXPECT_EQ(RunLog.Records().size(), 4);
    RunLog.Clear();
    ApplicationOption = saved;
}

TEST(RunLog, ViewerListsEveryRecordInThreeColumns)
{
    TLogFile log = ActiveLog();
    log.Add("t1", "Velgrano Quillet", "one");
    log.Add("t2", "Velgrano Quillet", "二");
    // The dialog lists the records in time, title and text columns, one row each, in the order
    // given.
    TLogViewDialog dialog(log.Records());
    EXPECT_EQ(dialog.windowTitle(), "Velgrano Quillet");
    QTreeWidget* list = dialog.RecordList();
    EXPECT_EQ(list->columnCount(), 3);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(0), "t2");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "Velgrano Quillet");
    EXPECT_EQ(list->topLevelItem(1)->text(2), "二");
}

TEST(RunLog, SavingCreatesAMissingFolder)
{
    TLogFile log = ActiveLog();
    log.Add("t", "Q", "one");
    // Neither folder below the temp directory exists, so SaveToFile must create both levels.
    const QString path = TestEnv::NewTempDir() + "/Documents/deeper/trace.log";
    log.SaveToFile(path);
    EXPECT_EQ(ReadBytes(path), "[t]Q>one\r\n");
}

TEST(RunLog, TheDefaultFileLiesInTheDesktopsDocumentsFolder)
{
    // The folder the desktop names (xdg-user-dirs), not a fixed ~/Documents.
    const QString documents = TestEnv::NewTempDir() + "/書類";
    // The user-dirs file goes where XDG_CONFIG_HOME points. It is removed right after
    // LoadFromRegistry reads it, so no later test reads it.
    const QString userDirs = qEnvironmentVariable("XDG_CONFIG_HOME") + "/user-dirs.dirs";
    WriteBytes(userDirs, "XDG_DOCUMENTS_DIR=\"" + documents.toUtf8() + "\"\n");
    TApplicationOption option;
    option.LoadFromRegistry(TApplicationOption::ProductKey);
    QFile::remove(userDirs);
    EXPECT_EQ(option.LogFileName, documents + "/trace.log");
}

namespace {

// A data module started with the run log on and the given log file, as the settings name it.
class LoggingDataModule {
public:
    // The settings are flushed before TMainData is built because the module's start is what reads
    // them. RunLog is cleared and switched off so that only the module can turn it on.
    explicit LoggingDataModule(const QString& logFile) : m_saved(ApplicationOption)
    {
        TAppStorage storage;
        storage.WriteString("Options\\LogRecord", "1");
        storage.WriteString("Options\\LogFileName", logFile);
        storage.Flush();
        RunLog.Clear();
        RunLog.SetActive(false);
        data = std::make_unique<TMainData>();
    }
    ~LoggingDataModule()
    {
        // The module is destroyed first because its teardown is where the log gets written, which
        // the exit tests check. Only after that are the settings and the shared state put back.
        data.reset();
        TAppStorage().DeleteSubTree("Options");
        RunLog.Clear();
        RunLog.SetActive(false);
        ApplicationOption = m_saved;
    }
    std::unique_ptr<TMainData> data;

private:
    TApplicationOption m_saved;
};

} // namespace

TEST(RunLog, ALogFileThatCannotBeReadLeavesTheLogOffForTheRunAndSaysWhy)
{
    // A FIFO would block the start for good, a folder is no file; neither stops the program.
    TestFifo fifo;
    const QString folder = TestEnv::NewTempDir();
    // A FIFO and a directory are both not regular files. Each must leave the log off for the run
    // and give exactly one warning.
    for (const QString& logFile : {fifo.Path(), folder}) {
        ScriptedPrompter prompter;
        {
            LoggingDataModule module(logFile);
            EXPECT_FALSE(RunLog.Active());
            WriteLog("not recorded");
            EXPECT_TRUE(RunLog.Records().isEmpty());
        }
        // The count is checked after the module is gone, so it also covers the exit: a log left
        // off must add no second message there.
        ASSERT_EQ(prompter.Messages().size(), 1) << logFile.toStdString();
        EXPECT_EQ(prompter.Messages()[0].icon, QMessageBox::Warning);
        EXPECT_EQ(prompter.Messages()[0].text,
                  "ログファイル " + logFile + " を読み込めません。通常のファイルではありません。\n"
                                              "この実行中はログを記録しません。");
    }
    EXPECT_FALSE(fifo.ReaderWasStuck());
    EXPECT_FALSE(QFileInfo(fifo.Path()).isFile());   // still the FIFO: nothing was written over it
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(RunLog, ALogThatCannotBeWrittenAtExitIsReportedOnce)
{
    // A plain file sits where the log's folder would be, so the folder cannot be made and the save
    // at exit fails.
    const QString blocker = TestEnv::NewTempDir() + "/not-a-folder";
    WriteBytes(blocker, "x");
    const QString logFile = blocker + "/trace.log";
    ScriptedPrompter prompter;
    {
        LoggingDataModule module(logFile);
        ASSERT_TRUE(RunLog.Active());
        WriteLog("one");
        WriteLog("two");
    }
    // Two records but a single save attempt at exit, so there is one Critical message, not one for
    // each record.
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(prompter.Messages()[0].text.startsWith("ログファイル " + logFile + " に書き込めません。"))
        << prompter.Messages()[0].text.toStdString();
}

TEST(RunLog, ALogInAMissingDocumentsFolderIsWrittenAtExit)
{
    // The Documents folder does not exist yet. The save at exit must create it and end the file
    // with the last WriteLog record.
    const QString logFile = TestEnv::NewTempDir() + "/Documents/trace.log";
    {
        LoggingDataModule module(logFile);
        WriteLog("kept");
    }
    EXPECT_TRUE(ReadBytes(logFile).endsWith("Velgrano Quillet>kept\r\n"));
}
