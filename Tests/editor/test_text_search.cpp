// The text search in files on folders of the test's own: the walk's tests, the content test in
// each encoding, the list and its sorting, stopping, special files and opening a hit.
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "TestFifo.h"
#include "WaitUntil.h"

#include "Common/Cp932Codec.h"
#include "Common/TextFileEncoding.h"
#include "Common/Utf7Codec.h"
#include "Common/codeconv.h"
#include "core/AppOption.h"
#include "core/MainFormIntf.h"
#include "editor/TextSearchContent.h"
#include "editor/TextSearchFormM.h"
#include "editor/TextSearchWorkers.h"
#include "platform/findfile/FindFile.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QRadioButton>
#include <QButtonGroup>
#include <QDateEdit>
#include <QTimeEdit>
#include <QThread>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>

#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utime.h>

namespace {

// Makes the parent folders first, so callers can name nested paths such as "sub/d.sql" directly.
// Truncate makes a second write to the same path replace the old bytes. A failed ASSERT here
// returns only from this helper, and the calling test goes on.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Writes the text through SaveTextFile in the given encoding, so the content tests see exactly the
// bytes that encoding produces, with folders made as in WriteBytes.
void WriteText(const QString& path, const QString& text, TTextEncoding encoding)
{
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(SaveTextFile(path, text, encoding));
}

// Stands in for the main window: records what a double click asked for.
class OpenedFiles : public IMainForm {
public:
    // The constructor installs this object as the global MainFormIntf and the destructor puts the
    // previous one back, so a test that makes one on its stack leaves the global as it found it.
    OpenedFiles() : m_previous(MainFormIntf) { MainFormIntf = this; }
    ~OpenedFiles() override { MainFormIntf = m_previous; }
    void OpenQueryFile(const QString& path) override { opened << path; }
    void OpenQueryFiles(const QStringList& paths) override { opened << paths; }
    // Path and phrase are joined with '|' so one string comparison checks both, e.g.
    // "/tmp/x/hit.sql|phrase".
    void OpenQueryFileAndFind(const QString& path, const QString& phrase) override { found << path + u'|' + phrase; }
    void OpenRecordCount(const QString&, const QString&) override {}
    void OpenQueryFromHistory() override {}
    // Counted so a test can check that opening a hit asked the main window to refresh its status
    // bar exactly once.
    void UpdateStatusBar() override { ++statusUpdates; }
    QStringList opened, found;
    int statusUpdates = 0;

private:
    IMainForm* m_previous;
};

class TextSearch : public testing::Test {
protected:
    // The whole option set is copied before the mask list is changed; TearDown restores it, so no
    // test leaks options into the next.
    void SetUp() override
    {
        m_saved = ApplicationOption;
        // The tests below expect these two masks as the form's default file names: c.md is left
        // out and b.TXT is matched.
        ApplicationOption.QueryExpFileExt = QStringLiteral("*.sql;*.txt");
        folder = TestEnv::NewTempDir();
        // The form is created after the mask list is set, so whatever it takes from the options at
        // creation already has the test's masks.
        form = std::make_unique<TTextSearchForm>();
        form->Location->setText(folder);
    }
    // The form is destroyed before the options are restored, so no part of a search still runs
    // while the global options change back.
    void TearDown() override
    {
        form.reset();
        ApplicationOption = m_saved;
    }

    // Runs the search to its end; the names found, in list order, relative to `folder`.
    QStringList Search(const QString& phrase)
    {
        // An empty phrase makes the search list files by name only, which several tests use to
        // test the walk's filters alone.
        form->Phrase->setText(phrase);
        form->FindButton->click();
        // EXPECT rather than ASSERT: on a timeout the test still goes on with whatever rows are
        // listed by then.
        EXPECT_TRUE(WaitUntil([this] { return !form->Searching(); }));
        return Listed();
    }
    QStringList Listed() const
    {
        QStringList names;
        for (int i = 0; i < form->FoundFiles->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = form->FoundFiles->topLevelItem(i);
            // Column 1 holds the folder and column 0 the name; for folder "/tmp/x", a row
            // ("/tmp/x/sub", "d.sql") gives "sub/d.sql", while a row from another folder stays a
            // full path.
            QString path = item->text(1) + u'/' + item->text(0);
            names << (path.startsWith(folder + u'/') ? path.mid(folder.size() + 1) : path);
        }
        return names;
    }
    QString Status() const { return form->StatusBar->currentMessage(); }

    QString folder;
    std::unique_ptr<TTextSearchForm> form;
    // Answers are queued on the prompter before the action that opens a dialog, and it records the
    // messages and folder starts it was shown.
    ScriptedPrompter prompter;

private:
    TApplicationOption m_saved;
};

TEST(FindFileRules, ListsAreSplitTrimmedAndDeduplicated)
{
    // Items are trimmed, empty items between ";;" are dropped, and the second "*.sql" is dropped
    // while the first order is kept.
    EXPECT_EQ(SplitFindList(QStringLiteral(" *.sql ; *.txt;;*.sql ")), (QStringList{"*.sql", "*.txt"}));
    EXPECT_TRUE(SplitFindList(QStringLiteral(" ; ")).isEmpty());
}

TEST(FindFileRules, AttributesPassTheChosenSet)
{
    // The attribute set the form's check boxes give when all four are on.
    const unsigned defaults = ffaArchive | ffaReadOnly | ffaHidden | ffaSystem;
    struct Case {
        unsigned attributes, chosen;
        bool exact, passes;
    } cases[] = {
        {ffaArchive, defaults, false, true},
        {ffaArchive | ffaHidden, ffaArchive, false, false},  // hidden not chosen
        {ffaSystem, defaults, false, true},
        {ffaArchive, defaults, true, false},                   // exact: read-only etc. missing
        {ffaArchive | ffaHidden, ffaArchive | ffaHidden, true, true},
        {ffaDirectory, defaults, false, false},
    };
    // By these cases, a non-exact test passes when every attribute the file has is in the chosen
    // set, and an exact test needs the two sets to be equal; a directory fails even against the
    // defaults because its attribute is not among them.
    for (const Case& c : cases)
        EXPECT_EQ(FindFileAttributesPass(c.attributes, c.chosen, c.exact), c.passes) << c.attributes << " " << c.chosen;
}

TEST(TextSearchDecoding, PlainSevenBitTextReadsAsTheDetectionWouldReadIt)
{
    // Inputs include an empty array and one with an embedded NUL, which is why that literal is
    // given its length of 8.
    for (const QByteArray& bytes : {QByteArray("SELECT '\\' || '~' FROM t;\r\n\tx"), QByteArray("a+AGEA-b"),
                                    QByteArray("\x1B$B$\"\x1B(B"), QByteArray("NUL\0here", 8), QByteArray()}) {
        TTextEncoding encoding = teAutoDetect;
        // SearchText must give exactly the text auto-detection would give for every input, so a
        // content hit means the same as finding the phrase in the detected text.
        EXPECT_EQ(TTextSearchContent::SearchText(bytes), DecodeTextBytes(bytes, encoding, true)) << bytes.toStdString();
    }
}

TEST_F(TextSearch, DefaultMasksAndTwoFoldersAreSearchedAndBrowseThenStartsNowhere)
{
    const QString second = TestEnv::NewTempDir();
    WriteBytes(folder + "/a.sql", "x");
    WriteBytes(folder + "/b.TXT", "x");
    WriteBytes(folder + "/c.md", "x");
    WriteBytes(folder + "/sub/d.sql", "x");
    WriteBytes(second + "/e.txt", "x");
    // Three entries with blanks and a repeat of `folder`; the repeat is walked once, so the status
    // counts 3 folders: folder, folder/sub and second, and each file is listed once.
    form->Location->setText(folder + " ; " + second + ";" + folder);
    QStringList found = Search(QString());
    found.sort();
    // Files from `second` keep their full path in Listed, since only `folder` is stripped.
    QStringList expected{"a.sql", "b.TXT", second + "/e.txt", "sub/d.sql"};
    expected.sort();
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(Status().startsWith(QStringLiteral("3 フォルダを検索 4 個のファイルが見つかりました - "))) << Status().toStdString();

    // The first browse starts from an empty Location and is answered with an empty path, which
    // leaves Location as it was.
    prompter.AnswerFile(QString());
    form->BrowseButton->click();
    prompter.AnswerFile(second);
    form->Location->setText(folder);
    form->BrowseButton->click();
    // The dialog starts at the Location text of each click: empty first, then `folder`; only the
    // second, non-empty answer replaces the text.
    EXPECT_EQ(prompter.FolderStarts(), (QStringList{QString(), folder}));
    EXPECT_EQ(form->Location->text(), second);

    // With subfolders off, sub/d.sql drops out, and the two top-level files come back in that list
    // order.
    form->Subfolders->setChecked(false);
    form->Location->setText(folder);
    EXPECT_EQ(Search(QString()), (QStringList{"a.sql", "b.TXT"}));
}

TEST_F(TextSearch, PhraseCaseAndRegularExpressions)
{
    WriteBytes(folder + "/q.sql", "select * from orders where id = 10;\n");
    struct Case {
        const char* phrase;
        bool ignoreCase, regExp, found;
    } cases[] = {
        {"select", true, false, true},   {"SELECT", true, false, true},  {"SELECT", false, false, false},
        {"orders", false, false, true},  {"id\\s*=\\s*\\d+", false, true, true}, {"ID = \\d", true, true, true},
        {"ID = \\d", false, true, false}, {"x*", false, true, false},  // the empty matches do not count
    };
    for (const Case& c : cases) {
        form->IgnoreCase->setChecked(c.ignoreCase);
        form->WithRegExp->setChecked(c.regExp);
        EXPECT_EQ(Search(QString::fromUtf8(c.phrase)).size(), c.found ? 1 : 0) << c.phrase;
    }
}

TEST_F(TextSearch, TextIsFoundInEveryEncodingAndOutsideTheOldCodePage)
{
    const QString text = QStringLiteral("-- 日本語のコメント\nSELECT 1;\n");
    WriteText(folder + "/sjis.sql", text, teShiftJIS);
    WriteText(folder + "/euc.sql", text, teEUC);
    WriteText(folder + "/utf16.sql", text, teUTF16);
    WriteText(folder + "/utf8.sql", text, teUTF8);
    // 𠮷 lies outside the Basic Multilingual Plane and outside the Shift_JIS code page, so only a
    // Unicode encoding can hold it.
    WriteText(folder + "/yoshi.sql", QStringLiteral("-- 𠮷野家\n"), teUTF8);
    // The binary and the empty file carry the masks but hold no phrase, so neither may be listed.
    WriteBytes(folder + "/binary.sql", QByteArray("\x00\x01\x02\xff", 4));
    WriteBytes(folder + "/empty.sql", QByteArray());
    QStringList found = Search(QStringLiteral("日本語"));
    found.sort();
    EXPECT_EQ(found, (QStringList{"euc.sql", "sjis.sql", "utf16.sql", "utf8.sql"}));
    EXPECT_EQ(Search(QStringLiteral("𠮷")), QStringList{"yoshi.sql"});
    form->WithRegExp->setChecked(true);
    // The dot stands for the one character between 𠮷 and 家.
    EXPECT_EQ(Search(QStringLiteral("𠮷.家")), QStringList{"yoshi.sql"});

    // An ASCII phrase found with its case, in the encodings whose bytes do not show it as such.
    form->WithRegExp->setChecked(false);
    form->IgnoreCase->setChecked(false);
    // Sixteen bytes: eight little-endian 16-bit units with no byte order mark, the last outside
    // ASCII.
    WriteBytes(folder + "/utf16-no-mark.sql", QByteArray("S\0E\0L\0E\0C\0T\0 \0\x42\x30", 16));
    WriteBytes(folder + "/utf7.sql", "+AFMARQBMAEUAQwBU-");  // SELECT, every letter encoded
    WriteBytes(folder + "/nul.sql", QByteArray("SEL\0ECT", 7));  // NUL reads as a blank
    QStringList ascii = Search(QStringLiteral("SELECT"));
    ascii.sort();
    // nul.sql is absent because its NUL splits the phrase, and yoshi.sql because it holds no
    // SELECT.
    EXPECT_EQ(ascii, (QStringList{"euc.sql", "sjis.sql", "utf16-no-mark.sql", "utf16.sql", "utf7.sql", "utf8.sql"}));
    EXPECT_EQ(Search(QStringLiteral("SEL ECT")), QStringList{"nul.sql"});
}

TEST_F(TextSearch, AbadPatternIsReportedBeforeAnyWalk)
{
    WriteBytes(folder + "/q.sql", "x");
    form->WithRegExp->setChecked(true);
    // The Ok answer is queued for the error message box the bad pattern brings up.
    prompter.AnswerMessage(QMessageBox::Ok);
    EXPECT_TRUE(Search(QStringLiteral("(unclosed")).isEmpty());
    ASSERT_EQ(prompter.MessageTexts().size(), 1);
    EXPECT_TRUE(prompter.MessageTexts()[0].startsWith(QStringLiteral("正規表現が正しくありません: ")));
    // An empty status shows no search was started at all.
    EXPECT_TRUE(Status().isEmpty());
}

TEST_F(TextSearch, SizeCellsSortAsTextAndTwiceDescending)
{
    // 1025 bytes is one byte over 1 KB, and its cell shows "2KB", so the cell rounds a partial
    // kilobyte up; the empty file shows "0KB".
    WriteBytes(folder + "/a.sql", QByteArray(1025, 'a'));
    WriteBytes(folder + "/b.sql", QByteArray(9 * 1024, 'a'));
    WriteBytes(folder + "/c.sql", QByteArray(10 * 1024, 'a'));
    WriteBytes(folder + "/d.sql", QByteArray());
    EXPECT_EQ(Search(QString()), (QStringList{"a.sql", "b.sql", "c.sql", "d.sql"}));
    const auto sizes = [this] {
        QStringList cells;
        for (int i = 0; i < form->FoundFiles->topLevelItemCount(); ++i)
            cells << form->FoundFiles->topLevelItem(i)->text(2);
        return cells;
    };
    // Rows first come in walk order, before any sort.
    EXPECT_EQ(sizes(), (QStringList{"2KB", "9KB", "10KB", "0KB"}));
    form->FoundFilesColumnClick(2);
    // The cells sort as text, not as numbers: "0KB" < "10KB" < "2KB" < "9KB", because '1' sorts
    // before '2'.
    EXPECT_EQ(sizes(), (QStringList{"0KB", "10KB", "2KB", "9KB"}));
    form->FoundFilesColumnClick(2);
    // A second click on the same column reverses the order.
    EXPECT_EQ(sizes(), (QStringList{"9KB", "2KB", "10KB", "0KB"}));

    // Bounds are in kilobytes: 1 to 9 keeps a.sql and b.sql (1025 and 9216 bytes), and drops the
    // empty file and the 10 KB one.
    form->SizeAtLeast->setValue(1);
    form->SizeAtMost->setValue(9);
    EXPECT_EQ(Search(QString()), (QStringList{"a.sql", "b.sql"}));
    form->SizeAtLeast->setValue(2);
    // The bound compares the real size, 1025 bytes against 2048, not the rounded "2KB" shown in
    // the cell.
    EXPECT_EQ(Search(QString()), QStringList{"b.sql"}) << "1025 bytes lie below 2 KB";
    form->SizeAtLeast->setValue(10);
    form->SizeAtMost->setValue(9);
    EXPECT_TRUE(Search(QString()).isEmpty()) << "inverted bounds";
}

TEST_F(TextSearch, ModifiedDateBoundsAndHiddenFiles)
{
    WriteBytes(folder + "/old.sql", "x");
    WriteBytes(folder + "/new.sql", "x");
    WriteBytes(folder + "/.hidden.sql", "x");
    const QDateTime old(QDate(2001, 2, 3), QTime(12, 0));
    // Access and modification times are both set to noon of the date, local time, one day before
    // the bounds used below.
    utimbuf times{old.toSecsSinceEpoch(), old.toSecsSinceEpoch()};
    ASSERT_EQ(::utime(QFile::encodeName(folder + "/old.sql").constData(), &times), 0);
    // Button 1 of the group selects the date-range mode; BD and AD switch on the before and after
    // bounds, and each date field is checked to be enabled by its box.
    form->DateRangeButtons->button(1)->click();
    form->BD->click();
    form->BeforeDate->setDate(QDate(2001, 2, 4));
    EXPECT_TRUE(form->BeforeDate->isEnabled());
    EXPECT_EQ(Search(QString()), QStringList{"old.sql"});
    form->BD->click();
    form->AD->click();
    form->AfterDate->setDate(QDate(2001, 2, 4));
    QStringList found = Search(QString());
    found.sort();
    // The hidden file is listed while Hidden stays checked; the leading dot of its name is what
    // makes it hidden here.
    EXPECT_EQ(found, (QStringList{".hidden.sql", "new.sql"}));
    form->Hidden->setChecked(false);
    EXPECT_EQ(Search(QString()), QStringList{"new.sql"});
}

TEST_F(TextSearch, FifosSocketsAndLinkLoopsNeitherBlockNorRepeat)
{
    TestFifo fifo;
    WriteBytes(folder + "/real.sql", "phrase");
    // A link inside `folder` pointing back to `folder` itself; following it would walk the same
    // files again without end, so real.sql must be listed once and never as "loop/real.sql".
    ASSERT_EQ(::symlink(QFile::encodeName(folder).constData(), QFile::encodeName(folder + "/loop").constData()), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(folder + "/sock.sql");
    // The address is zero-filled and at most one byte short of the buffer is copied, so sun_path
    // always ends in a NUL.
    std::strncpy(address.sun_path, socketPath.constData(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // The FIFO lives in a folder of its own, searched as a second location, which is why it is
    // listed by its full path.
    form->Location->setText(folder + ";" + QFileInfo(fifo.Path()).path());

    // With a phrase, files are read; opening the FIFO for reading would block with no writer, so
    // the FIFO reports whether a reader ever got stuck on it.
    EXPECT_EQ(Search(QStringLiteral("phrase")), QStringList{"real.sql"});
    EXPECT_FALSE(fifo.ReaderWasStuck());
    // With no phrase nothing is read: the FIFO and the socket are listed by name.
    EXPECT_EQ(Search(QString()), (QStringList{"real.sql", "sock.sql", fifo.Path()}));
    EXPECT_FALSE(fifo.ReaderWasStuck());
    // Clearing System drops the FIFO and the socket, so both count as system files here.
    form->System->setChecked(false);
    EXPECT_EQ(Search(QString()), QStringList{"real.sql"});
    ::close(sock);
}

TEST_F(TextSearch, ThreadedAndUnthreadedListTheSameRowsInWalkOrder)
{
    // Five folders of twenty files; every third file, i = 0, 3, …, 18, holds the needle: 7 per
    // folder, 35 in all.
    for (int f = 0; f < 5; ++f)
        for (int i = 0; i < 20; ++i)
            WriteBytes(folder + QStringLiteral("/d%1/f%2.sql").arg(f).arg(i, 2, 10, QChar('0')),
                       i % 3 == 0 ? "has needle" : "nothing");
    const QStringList threaded = Search(QStringLiteral("needle"));
    EXPECT_EQ(threaded.size(), 35);
    form->Threaded->setChecked(false);
    // The unthreaded search must give the same rows in the same order, not merely the same set.
    EXPECT_EQ(Search(QStringLiteral("needle")), threaded);
    // Six folders: `folder` itself and d0 to d4.
    EXPECT_TRUE(Status().startsWith(QStringLiteral("6 フォルダを検索 35 個のファイルが見つかりました")));
}

TEST_F(TextSearch, StopEndsTheSearchAndNoRowComesAfterIt)
{
    // Rows at once, then a long file that keeps the walk busy for a while.
    for (int i = 0; i < 200; ++i)
        WriteBytes(folder + QStringLiteral("/a%1.sql").arg(i, 3, 10, QChar('0')), "row");
    // A 60 MiB file keeps the search busy long after the small files' rows are listed.
    WriteBytes(folder + "/z/big.sql", QByteArray(60 * 1024 * 1024, 'q'));
    for (const bool threaded : {true, false}) {
        form->Threaded->setChecked(threaded);
        form->Phrase->setText(QStringLiteral("row"));
        int rowsAtStop = -1;
        const auto stop = [&] {
            rowsAtStop = form->FoundFiles->topLevelItemCount();
            form->StopButton->click();
        };
        // Unthreaded, the stop lands at the walk's first look at the window's events.
        if (!threaded)
            QTimer::singleShot(0, form.get(), stop);
        form->FindButton->click();
        if (threaded) {
            // Threaded, the stop waits for a first row so that it lands in the middle of a running
            // search.
            ASSERT_TRUE(WaitUntil([this] { return form->FoundFiles->topLevelItemCount() > 0; }));
            stop();
            // Searching() is already false when the click returns, so the stop is synchronous.
            EXPECT_FALSE(form->Searching());
        }
        ASSERT_TRUE(WaitUntil([this] { return !form->Searching(); }));
        const int rowsAfter = form->FoundFiles->topLevelItemCount();
        // No thread of the search is left to bring a row, and what they posted is delivered.
        EXPECT_EQ(TFindFile::RunningWalks(), 0);
        EXPECT_EQ(TTextSearchWorkers::RunningThreads(), 0);
        // Delivers anything still queued from the search; the row count must not change, so rows
        // posted before the stop are discarded, not added late.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(form->FoundFiles->topLevelItemCount(), rowsAfter);
        EXPECT_EQ(rowsAfter, rowsAtStop) << "rows on their way at the stop are dropped";
        EXPECT_TRUE(Status().startsWith(QStringLiteral("検索は中止されました - "))) << Status().toStdString();
        EXPECT_TRUE(form->FindButton->isEnabled());
        EXPECT_FALSE(form->StopButton->isEnabled());
    }
}

// A walk busy in a file's event when the stop comes: the stop waits for that event, and no
// event comes after it.
TEST(FindFileStop, AStopWaitsForTheWalkAndNoEventComesAfterIt)
{
    const QString folder = TestEnv::NewTempDir();
    for (int i = 0; i < 3; ++i)
        WriteBytes(folder + QStringLiteral("/f%1.sql").arg(i), "x");
    // Shared pointers captured by value, so each handler holds its own reference to the counters.
    auto matches = std::make_shared<std::atomic<int>>(0);
    auto release = std::make_shared<std::atomic<bool>>(false);
    int finishes = 0;
    TFindFile findFile;
    findFile.Criteria.Filename = QStringLiteral("*.sql");
    findFile.Criteria.Location = folder;
    // The handler counts the match, then holds the walk inside this first event until release is
    // set.
    findFile.OnFileMatch = [matches, release](const TFindFileEntry&) {
        ++*matches;
        while (!*release)
            QThread::msleep(1);
    };
    // OnSearchAbort is what lets the held event end; Abort then waits for it, and the two later
    // files never get a match event.
    findFile.OnSearchAbort = [release] { *release = true; };
    findFile.OnSearchFinish = [&] { ++finishes; };
    findFile.Execute();
    ASSERT_TRUE(WaitUntil([&] { return *matches == 1; }));
    findFile.Abort();
    EXPECT_EQ(TFindFile::RunningWalks(), 0);
    EXPECT_FALSE(findFile.Busy());
    EXPECT_TRUE(findFile.Aborted());
    // The finish is reported during Abort itself, not on a later event.
    EXPECT_EQ(finishes, 1);
    // Delivers anything the walk posted before it ended; neither count may change.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(*matches, 1) << "no match event after the stop";
    EXPECT_EQ(finishes, 1);
}

// A walk that ended but was stopped before its end was heard: that late end must not finish
// the walk started next, which would then run on unowned past its owner.
TEST(FindFileStop, TheLateEndOfAStoppedWalkLeavesTheNextWalkRunning)
{
    const QString folder = TestEnv::NewTempDir();
    WriteBytes(folder + QStringLiteral("/f.sql"), "x");
    auto walkEnded = std::make_shared<std::atomic<bool>>(false);
    int finishes = 0;
    TFindFile findFile;
    findFile.Criteria.Filename = QStringLiteral("*.sql");
    findFile.Criteria.Location = folder;
    findFile.OnWalkEnd = [walkEnded] { *walkEnded = true; };
    findFile.OnSearchFinish = [&] { ++finishes; };
    findFile.Execute();
    // Polled with sleeps rather than events, so the end the walk posted stays undelivered.
    while (!*walkEnded)
        QThread::msleep(1);
    findFile.Abort();  // joins the walk: its end is posted, not yet delivered
    EXPECT_EQ(finishes, 1);

    auto release = std::make_shared<std::atomic<bool>>(false);
    // Cleared so the second walk does not touch the first walk's flag.
    findFile.OnWalkEnd = nullptr;
    // The second walk is held in its match event, so it is still running when the old end arrives.
    findFile.OnFileMatch = [release](const TFindFileEntry&) {
        while (!*release)
            QThread::msleep(1);
    };
    findFile.Execute();
    // This delivers the first walk's late end while the second walk runs; it must be told apart
    // from the second walk's own end.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(findFile.Busy()) << "the stopped walk's end finished the next walk";
    EXPECT_EQ(finishes, 1);
    *release = true;
    EXPECT_TRUE(WaitUntil([&] { return !findFile.Busy(); }));
    // The second walk's own end still finishes it once released.
    EXPECT_EQ(finishes, 2);
}

// The threads of a search, walking and testing, end with the search or the window whether it
// still runs, was stopped or the window was closed: none is left to run on past the program's
// end, even while reading a large file.
TEST_F(TextSearch, NoThreadOfASearchOutlivesItsWindow)
{
    for (int i = 0; i < 200; ++i)
        WriteBytes(folder + QStringLiteral("/a%1.sql").arg(i, 3, 10, QChar('0')), "row");
    for (int i = 0; i < 3; ++i)
        WriteBytes(folder + QStringLiteral("/z/big%1.sql").arg(i), QByteArray(16 * 1024 * 1024, 'q'));
    // Counts every thread of a search, walks and content testers together; zero means none is
    // left.
    const auto searchThreads = [] { return TFindFile::RunningWalks() + TTextSearchWorkers::RunningThreads(); };
    enum class TEnd { WhileRunning, AfterStop, AfterClose };
    for (int round = 0; round < 3; ++round)
        for (const TEnd end : {TEnd::WhileRunning, TEnd::AfterStop, TEnd::AfterClose}) {
            // Each round gets a new form, so each end is tried on a search of its own.
            form = std::make_unique<TTextSearchForm>();
            form->Location->setText(folder);
            form->Phrase->setText(QStringLiteral("row"));
            form->FindButton->click();
            ASSERT_TRUE(WaitUntil([this] { return form->FoundFiles->topLevelItemCount() > 0; }));
            ASSERT_TRUE(form->Searching());
            if (end == TEnd::AfterStop) {
                form->StopButton->click();
                // Stop alone, without destroying the form, already leaves no thread running.
                EXPECT_EQ(searchThreads(), 0) << "round " << round << ", after the stop";
            } else if (end == TEnd::AfterClose) {
                form->close();
            }
            // In WhileRunning the form is destroyed with its search still going, so destruction
            // itself must end and join every thread.
            form.reset();
            EXPECT_EQ(searchThreads(), 0) << "round " << round << ", end " << int(end);
        }
}

TEST_F(TextSearch, ALargeFileIsTestedInBlocksAcrossTheirEdges)
{
    // 1024 bytes over the whole-file limit, so the file is tested in blocks; the needle's six
    // bytes start 3 before the first block's edge and end 3 after it.
    QByteArray data(TTextSearchContent::kWholeFileLimit + 1024, 'a');
    data.replace(TTextSearchContent::kBlockSize - 3, 6, "needle");
    WriteBytes(folder + "/big.txt", data);
    data.clear();
    form->IgnoreCase->setChecked(false);
    EXPECT_EQ(Search(QStringLiteral("needle")), QStringList{"big.txt"});
    // The byte after the needle is 'a', so "needles" is nowhere in the file.
    EXPECT_TRUE(Search(QStringLiteral("needles")).isEmpty());
}

// A regular file of the folder holding the bytes, as the walk reports it.
TFindFileEntry FileEntry(const QString& folder, const QString& name, const QByteArray& bytes)
{
    // Size is taken from the bytes and Regular is set, as for a plain file found by the walk; the
    // file is written at entry.Path().
    TFindFileEntry entry;
    entry.Folder = folder;
    entry.Name = name;
    entry.Size = bytes.size();
    entry.Regular = true;
    WriteBytes(entry.Path(), bytes);
    return entry;
}

// A stopped test reads no further, in a whole file or in a large one's blocks.
TEST(TextSearchContentStop, AStoppedTestEndsBeforeItsNextPiece)
{
    const QString folder = TestEnv::NewTempDir();
    // One size tested as a whole file and one just over the whole-file limit, tested in blocks.
    const qint64 sizes[] = {TTextSearchContent::kReadPiece * 2, TTextSearchContent::kWholeFileLimit + 1024};
    TTextSearchContent content;
    QString error;
    // One prepared phrase serves every Test call below, with and without a stop flag.
    ASSERT_TRUE(content.Prepare(QStringLiteral("needle"), false, false, error));
    for (const qint64 size : sizes) {
        QByteArray data(size, 'a');
        data.replace(0, 6, "needle");
        const TFindFileEntry entry = FileEntry(folder, QStringLiteral("f%1.txt").arg(size), data);
        // The stop is raised before the call, and the needle sits in the first six bytes, so
        // Stopped shows the flag is checked before even the first piece is read.
        std::atomic<bool> stop{true};
        EXPECT_EQ(content.Test(entry, &stop), TTextSearchContent::TResult::Stopped) << size;
        stop = false;
        EXPECT_EQ(content.Test(entry, &stop), TTextSearchContent::TResult::Match) << size;
    }
}


using TResult = TTextSearchContent::TResult;

// Prepare is expected to succeed for every phrase given; Test is called without a stop flag.
TResult TestPhrase(const TFindFileEntry& entry, const QString& phrase, bool ignoreCase, bool regExp = false)
{
    TTextSearchContent content;
    QString error;
    EXPECT_TRUE(content.Prepare(phrase, ignoreCase, regExp, error));
    return content.Test(entry);
}

// A plain phrase is looked for in the bytes; the answer is the one the decoded text gives.
TEST(TextSearchContentBytes, AHitCountsOnlyWhereTheDecodedTextHoldsThePhrase)
{
    const QByteArray sjisKana = EncodeCp932(QStringLiteral("メア"));  // 83 81 83 41
    // The bytes 81 83 between the two characters are a character of their own.
    const QString misaligned = DecodeCp932(sjisKana.mid(1, 2));
    ASSERT_EQ(misaligned.size(), 1);
    const QByteArray sjis = EncodeCp932(QStringLiteral("漢字のメアとソ\r\nSELECT 1;\r\n"));
    const QByteArray utf8 = QStringLiteral("-- 集計\nselect x; -- \u212A and \u017F\n").toUtf8();
    QByteArray euc;
    WideToEucJp(QStringLiteral("受注明細 AND\n"), euc, nullptr);
    QString eucMisaligned;
    // As with Shift_JIS, the two bytes straddling two EUC-JP characters must form one character
    // for the case to mean anything.
    EucJpToWide(euc.mid(1, 2), eucMisaligned);
    ASSERT_EQ(eucMisaligned.size(), 1);
    // Units A, NUL, B; the bytes 00 42 across two of them would be U+4200.
    const QByteArray utf16("\xFF\xFE\x41\x00\x00\x00\x42\x00", 8);
    struct Case {
        const char* what;
        QByteArray bytes;
        QString phrase;
        bool ignoreCase, found;
    } cases[] = {
        {"Shift_JIS trail byte as a letter", sjis, QStringLiteral("A"), false, false},
        {"... with case ignored", sjis, QStringLiteral("a"), true, false},
        {"a letter right after a trail byte like it", EncodeCp932(QStringLiteral("漢字のアA\r\n")), QStringLiteral("A"), false, true},
        {"Shift_JIS trail byte as a backslash", sjis, QStringLiteral("\\"), false, false},
        {"Shift_JIS character across two", sjis, misaligned, false, false},
        {"Shift_JIS letters of their own", sjis, QStringLiteral("select"), true, true},
        {"Shift_JIS Japanese", sjis, QStringLiteral("メア"), false, true},
        {"... whose second byte is a capital, case ignored", sjis, QStringLiteral("メアと"), true, true},
        {"Shift_JIS full-width letter, case ignored", EncodeCp932(QStringLiteral("漢字Ａ")), QStringLiteral("ａ"), true, true},
        {"a character Shift_JIS lacks", sjis, QStringLiteral("ä"), false, false},
        {"UTF-8 with case", utf8, QStringLiteral("SELECT"), false, false},
        {"UTF-8 case ignored", utf8, QStringLiteral("SELECT"), true, true},
        {"UTF-8 Kelvin sign is a k", utf8, QStringLiteral("k and s"), true, true},
        {"... but not with case", utf8, QStringLiteral("k and s"), false, false},
        {"UTF-8 Japanese", utf8, QStringLiteral("集計"), false, true},
        {"EUC-JP", euc, QStringLiteral("明細 and"), true, true},
        {"EUC-JP bytes across two characters", euc, eucMisaligned, false, false},
        {"NUL reads as a blank", QByteArray("ab\0cd", 5), QStringLiteral("b c"), false, true},
        {"UTF-16 bytes across two units", utf16, QStringLiteral("\u4200"), false, false},
        {"UTF-16 NUL reads as a blank", utf16, QStringLiteral("A B"), false, true},
        {"JIS bytes of a kanji are no letters", QByteArray("\x1B$B4A;z\x1B(B\n"), QStringLiteral("A;"), false, false},
        {"a code Shift_JIS leaves empty", EncodeCp932(QStringLiteral("漢字")) + "\x85\x40", QStringLiteral("字\uFFFD"), false, true},
    };
    const QString folder = TestEnv::NewTempDir();
    int n = 0;
    // Each case's expectation is first checked against the decoded text with an ASSERT, so the
    // table agrees with DecodeTextBytes before the byte search is judged against it; n gives each
    // case a file of its own.
    for (const Case& c : cases) {
        const TFindFileEntry entry = FileEntry(folder, QStringLiteral("f%1.txt").arg(n++), c.bytes);
        TTextEncoding encoding = teAutoDetect;
        const QString text = DecodeTextBytes(c.bytes, encoding, true);
        ASSERT_EQ(text.contains(c.phrase, c.ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive), c.found) << c.what;
        EXPECT_EQ(TestPhrase(entry, c.phrase, c.ignoreCase), c.found ? TResult::Match : TResult::NoMatch) << c.what;
    }
}

// A large file is read on in pieces: a phrase is found whichever edge of a piece it lies across
// or near, and a Shift_JIS character's second byte never counts as a letter, wherever a piece
// or a decoded block starts.
TEST(TextSearchContentBytes, ALargeFileIsSearchedAcrossEveryPieceEdge)
{
    QByteArray data;
    data.reserve(TTextSearchContent::kWholeFileLimit + TTextSearchContent::kReadPiece);
    const QByteArray line = EncodeCp932(QStringLiteral("漢字\r\n"));
    // Whole lines are appended until the data is at least the whole-file limit plus one piece, so
    // it is tested in blocks and read in more than one piece.
    while (data.size() < TTextSearchContent::kWholeFileLimit + TTextSearchContent::kReadPiece)
        data += line;
    // Puts a newline before and after the word, so the word starts exactly at `at`: put(100,
    // "echo") writes '\n' at 99, "echo" at 100–103 and '\n' at 104.
    const auto put = [&data](qint64 at, const QByteArray& word) { data.replace(at - 1, word.size() + 2, '\n' + word + '\n'); };
    const qint64 block = TTextSearchContent::kBlockSize, piece = TTextSearchContent::kReadPiece,
                 context = TTextSearchContent::kHitContext;
    // The blocks an earlier reading decoded started with the last 20 bytes of the one before.
    put(block - 21, EncodeCp932(QStringLiteral("ア")));
    const struct {
        qint64 at;
        const char* word;
    } words[] = {
        // the last hit of what is read, and the first one left for the next piece
        {block - context - 1, "alpha"}, {block + piece - context, "bravo"},
        {block + 2 * piece - context - 1, "charlie"}, {block + 3 * piece - context, "delta"},
        // across the edge of the first block and of a piece, and at the file's end
        {block - 3, "echo"}, {block + piece - 2, "foxtrot"}, {data.size() - 6, "golf"},
    };
    for (const auto& w : words)
        put(w.at, w.word);
    const QString folder = TestEnv::NewTempDir();
    const TFindFileEntry entry = FileEntry(folder, QStringLiteral("large.txt"), data);
    data.clear();
    for (const auto& w : words) {
        // Each word is found as it is with case kept, and upper-cased with case ignored.
        EXPECT_EQ(TestPhrase(entry, QString::fromLatin1(w.word), false), TResult::Match) << w.word;
        EXPECT_EQ(TestPhrase(entry, QString::fromLatin1(w.word).toUpper(), true), TResult::Match) << w.word;
    }
    // Second bytes that look like a capital A are never read as letters, in a plain phrase nor in
    // a regular expression.
    EXPECT_EQ(TestPhrase(entry, QStringLiteral("A"), false), TResult::NoMatch);
    EXPECT_EQ(TestPhrase(entry, QStringLiteral("A"), false, true), TResult::NoMatch) << "regular expression";
    EXPECT_EQ(TestPhrase(entry, QStringLiteral("ア"), false), TResult::Match);
    // A word placed nowhere, so the file does not simply match everything.
    EXPECT_EQ(TestPhrase(entry, QStringLiteral("hotel"), true), TResult::NoMatch);
}

TEST_F(TextSearch, UnreadableFilesAreCountedOnTheFinishLine)
{
    // A regular file whose read fails, and one gone by the time it is read.
    WriteBytes(folder + "/fine.sql", "x");
    // The link has the mask's name, and reading through it fails; with a phrase it is counted as
    // unreadable rather than listed.
    ASSERT_EQ(::symlink("/proc/self/mem", QFile::encodeName(folder + "/mem.sql").constData()), 0);
    EXPECT_EQ(Search(QStringLiteral("x")), QStringList{"fine.sql"});
    EXPECT_TRUE(Status().endsWith(QStringLiteral(" 秒 - 読み取れないファイル 1 個"))) << Status().toStdString();
    // With no phrase nothing is read, so the link is listed by name and no unreadable count is
    // shown.
    EXPECT_EQ(Search(QString()), (QStringList{"fine.sql", "mem.sql"}));
    EXPECT_FALSE(Status().contains(QStringLiteral("読み取れない")));

    TTextSearchContent content;
    QString error;
    ASSERT_TRUE(content.Prepare(QStringLiteral("x"), true, false, error));
    // An entry for a file never written: Test reports Unreadable instead of NoMatch.
    TFindFileEntry gone;
    gone.Folder = folder;
    gone.Name = QStringLiteral("gone.sql");
    gone.Regular = true;
    EXPECT_EQ(content.Test(gone), TTextSearchContent::TResult::Unreadable);
}

TEST_F(TextSearch, SortingWhileSearchingIsRefused)
{
    // Two thousand folders keep a threaded search busy long enough for the click below.
    for (int i = 0; i < 2000; ++i)
        WriteBytes(folder + QStringLiteral("/d%1/f.sql").arg(i), "x");
    form->Threaded->setChecked(true);
    form->FindButton->click();
    // The answer is queued for the refusal message before the header click.
    prompter.AnswerMessage(QMessageBox::Ok);
    form->FoundFilesColumnClick(0);
    EXPECT_EQ(prompter.MessageTexts(), QStringList{QStringLiteral("検索中にソートはできません。")});
    // Stopped and waited for, so the test ends with the search over.
    form->StopButton->click();
    ASSERT_TRUE(WaitUntil([this] { return !form->Searching(); }));
}

TEST_F(TextSearch, DoubleClickOpensTheHitAndFindsThePhrase)
{
    // Lives on the test's stack and takes the place of the main window until the test ends.
    OpenedFiles mainForm;
    WriteBytes(folder + "/hit.sql", "select phrase");
    EXPECT_EQ(Search(QStringLiteral("phrase")), QStringList{"hit.sql"});
    QTreeWidgetItem* item = form->FoundFiles->topLevelItem(0);
    form->FoundFiles->setCurrentItem(item);
    // With a phrase in the box, a double click opens the file and searches it for that phrase,
    // using the row's full path.
    form->FoundFilesDblClick();
    EXPECT_EQ(mainForm.found, QStringList{folder + "/hit.sql|phrase"});
    EXPECT_EQ(mainForm.statusUpdates, 1);
    form->Phrase->clear();
    // With the phrase cleared, the same double click only opens the file.
    form->FoundFilesDblClick();
    EXPECT_EQ(mainForm.opened, QStringList{folder + "/hit.sql"});
}

} // namespace

// ISO-2022-JP and UTF-7 are read with a state an earlier byte set: a large file's block goes on
// in the shift or base64 run the block before ended in, so its text is the whole file's text,
// whether a phrase lies across a block's edge or further on in text whose escape came before.
TEST(TextSearchContentBlocks, StatefulEncodingsReadOnFromTheBlockBefore)
{
    const qint64 block = TTextSearchContent::kBlockSize, fileSize = TTextSearchContent::kWholeFileLimit + 1024;
    const QByteArray filler = "filler line\n";
    // Encodes the text as ISO-2022-JP bytes, escapes included.
    const auto jisOf = [](const QString& text) {
        QByteArray bytes;
        WideToJis(text, bytes);
        return bytes;
    };
    // Drops three bytes at each end, the escapes a run of its own opens and closes with, leaving
    // the bare two-byte pairs to place inside the long run below.
    const auto kanjiPairs = [&](const QString& text) { return jisOf(text).chopped(3).mid(3); };

    // One double-byte run from the start into the second half of the second block; its pairs
    // stand at odd offsets, so a block's edge falls between the two bytes of one.
    QByteArray jis = "JIS\n\x1B$B";
    while (jis.size() < 2 * block - 1000)
        jis += "0!";
    jis += "\x1B(B";
    while (jis.size() < fileSize)
        jis += filler;
    // block+1 MiB+1 is odd, keeping the pairs aligned; their escape is back at the file's start,
    // in the block before.
    jis.replace(block + 1024 * 1024 + 1, 4, kanjiPairs(QStringLiteral("漢字")));
    // For an even block size, block−3 is odd: the pairs take bytes block−3, block−1 and block+1,
    // so the middle pair is split by the edge.
    jis.replace(block - 3, 6, kanjiPairs(QStringLiteral("文字列")));
    // Placed in the filler after the run has shifted back, across the second block's edge.
    jis.replace(2 * block - 3, 6, "needle");
    // A phrase whose every other character brings its escape sequences: over four bytes each.
    const QString alternating = QStringLiteral("漢a").repeated(40);
    const QByteArray alternatingBytes = jisOf(alternating);
    // Placed to end two bytes past the third block's edge, so the phrase with all its escapes
    // crosses it.
    jis.replace(3 * block - alternatingBytes.size() + 2, alternatingBytes.size(), alternatingBytes);

    // One base64 run from before the first block's edge to after the second's.
    QByteArray utf7 = EncodeUtf7(QStringLiteral("UTF-7 日本語\n"));
    while (utf7.size() < block - 30000)
        utf7 += filler;
    const qint64 runAt = utf7.size();
    // Each 16-bit unit takes 16/6 base64 bytes, so about (block+40000)·6/16 characters cover
    // block+40000 bytes; rounding down to a multiple of 3 keeps whole groups, 3 characters being 8
    // bytes.
    QString run = QStringLiteral("亜").repeated((block + 40000) * 6 / 16 / 3 * 3);
    // The character whose base64 begins a few bytes before `offset`.
    const auto charNear = [runAt](qint64 offset) { return (offset - 4 - runAt - 1) * 6 / 16; };
    // Each replacement has as many characters as it removes, so the run's length and the offsets
    // of what follows stay the same.
    run.replace(charNear(block), 3, QStringLiteral("文字列"));
    run.replace(charNear(block + 8000), 2, QStringLiteral("漢字"));
    run.replace(charNear(2 * block), 4, QStringLiteral("終端記号"));
    utf7 += EncodeUtf7(run);
    run.clear();
    // The run must reach past the second block's edge for the "longer than a block" case to hold.
    ASSERT_GT(utf7.size(), 2 * block + 1000);
    while (utf7.size() < fileSize)
        utf7 += filler;
    // In the filler after the run ends, across the third block's edge.
    utf7.replace(3 * block - 3, 6, "needle");
    // Eight base64 bytes from inside the run, past the first edge; as letters they must not be
    // found, since they are read as encoded text.
    const QString base64AfterTheEdge = QString::fromLatin1(utf7.mid(block + 20000, 8));

    const QString folder = TestEnv::NewTempDir();
    const TFindFileEntry jisFile = FileEntry(folder, QStringLiteral("jis.txt"), jis);
    const TFindFileEntry utf7File = FileEntry(folder, QStringLiteral("utf7.txt"), utf7);
    jis.clear();
    utf7.clear();
    const struct {
        const char* what;
        const TFindFileEntry& file;
        QString phrase;
        bool found;
    } cases[] = {
        {"JIS kanji whose escape is in the block before", jisFile, QStringLiteral("漢字"), true},
        {"... their bytes are no letters", jisFile, QStringLiteral("4A;z"), false},
        {"JIS kanji across a block's edge", jisFile, QStringLiteral("文字列"), true},
        {"JIS letters after the shift back", jisFile, QStringLiteral("needle"), true},
        {"JIS phrase with an escape at every character", jisFile, alternating, true},
        {"UTF-7 run across a block's edge", utf7File, QStringLiteral("文字列"), true},
        {"UTF-7 run going on in the next block", utf7File, QStringLiteral("漢字"), true},
        {"... its base64 is no letters", utf7File, base64AfterTheEdge, false},
        {"UTF-7 run longer than a block", utf7File, QStringLiteral("終端記号"), true},
        {"UTF-7 letters after the run", utf7File, QStringLiteral("needle"), true},
    };
    // Each file is searched with case kept, and the outcome must match the case's expectation.
    for (const auto& c : cases)
        EXPECT_EQ(TestPhrase(c.file, c.phrase, false), c.found ? TResult::Match : TResult::NoMatch) << c.what;
}
