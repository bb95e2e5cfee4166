// The main window's workspace tabs and document commands: opening, closing with the save
// question, dragging, saving with backups and encodings, reopening, executing with history.
#include "MainFormTestKit.h"
#include "core/HistoryWriter.h"
#include "WaitUntil.h"

#include "core/AppUtils.h"
#include "core/OpenFileHistories.h"
#include "documents/DataSetExportDataM.h"
#include "windows/WorkSpacePageControl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <QDropEvent>
#include <QTextCursor>
#include <QPlainTextEdit>
#include <QTimer>
#include <QDir>
#include <QMenu>
#include "platform/ado/AdoField.h"

using namespace MainFormTestKit;

namespace {

// A document without a file, standing for the table and procedure windows.
class TPlainDocument : public TContentForm {
public:
    using TContentForm::TContentForm;
    // Reports that it can neither load nor save, so closing all tabs asks nothing about it and
    // records no file name for it.
    bool CanLoadFromFile() override { return false; }
    bool CanSaveToFile() override { return false; }
    void LoadFromFile(const QString&) override {}
    void SaveToFile(const QString&) override {}
};

class TPlainTabSheet : public TContentTabSheet {
public:
    using TContentTabSheet::TContentTabSheet;
    // Makes the tab build a TPlainDocument as its document.
    TContentFormClass FormClass() const override { return ContentFormClassOf<TPlainDocument>; }
};

// A document whose result grid holds an edit that cannot be posted.
class TStubbornDocument : public TBaseQueryForm {
public:
    using TBaseQueryForm::TBaseQueryForm;
    bool CanLoadFromFile() override { return false; }
    bool CanSaveToFile() override { return false; }
    void LoadFromFile(const QString&) override {}
    void SaveToFile(const QString&) override {}
    // Throws while Refuse is set; the main window is expected to show this error with the critical
    // icon and stay on the tab instead of leaving it.
    void PostPendingEdits() override
    {
        if (Refuse)
            throw EVgError(QStringLiteral("編集中のレコードを保存できません。"));
    }
    // Cleared by the test to let the tab be left again.
    bool Refuse = true;
};

class TStubbornTabSheet : public TContentTabSheet {
public:
    using TContentTabSheet::TContentTabSheet;
    TContentFormClass FormClass() const override { return ContentFormClassOf<TStubbornDocument>; }
};

// Maps the widget position to global coordinates and sends the event synchronously, so the tab
// bar's drag state is already updated when the call returns.
void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& position, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

class MainFormTabs : public MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        // Every tab test starts inside a new untitled project.
        data->NewProject();
    }
    QString WriteQuery(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder + u'/' + name;
        WriteFile(path, bytes);
        return path;
    }
    // Texts of the recent query menu entries, used to check whether an open added an entry.
    QStringList RecentQueries() const
    {
        QStringList names;
        for (QAction* item : form->RecentQueryMenuItem()->actions())
            names << item->text();
        return names;
    }
};

TEST_F(MainFormTabs, AnOpenFileOnlyActivatesItsTabAndAddsNoRecentEntry)
{
    const QString a = WriteQuery(QStringLiteral("a.sql"), "SELECT 1");
    const QString b = WriteQuery(QStringLiteral("b.sql"), "SELECT 2");
    // Opening two files adds one recent entry each.
    form->OpenQueryFiles({a, b});
    ASSERT_EQ(TabTitles(), QStringList({QStringLiteral("a.sql"), QStringLiteral("b.sql")}));
    const QStringList recentBefore = RecentQueries();
    EXPECT_EQ(recentBefore.size(), 2);

    // Opening a file that is already open only activates its tab: no second tab, no new recent
    // entry, and its text and unmodified state stay as they were.
    form->OpenQueryFile(a);
    EXPECT_EQ(TabTitles().size(), 2);
    EXPECT_EQ(form->WorkSpacePageControl()->currentIndex(), 0);
    EXPECT_EQ(RecentQueries(), recentBefore);
    EXPECT_EQ(QueryFormAt(0)->ActiveEditor()->toPlainText(), QStringLiteral("SELECT 1"));
    EXPECT_FALSE(QueryFormAt(0)->IsModified());
}

TEST_F(MainFormTabs, AFailedLoadKeepsTheEmptyTabAndStaysOffTheRecentList)
{
    const QString missing = folder + QStringLiteral("/missing.sql");
    // The failed load throws EVgError but the tab already made for it stays, titled with the file
    // name, and no recent entry holds the path.
    EXPECT_THROW(form->OpenQueryFile(missing), EVgError);
    EXPECT_EQ(TabTitles(), QStringList({QStringLiteral("missing.sql")}));
    for (const QString& entry : RecentQueries())
        EXPECT_FALSE(entry.contains(missing)) << entry.toStdString();
}

TEST_F(MainFormTabs, OpenAndFindSelectsTheFirstHitAndHistoryWithoutAnEntryOpensNothing)
{
    const QString path = WriteQuery(QStringLiteral("f.sql"), "SELECT a\nFROM t WHERE b = 1");
    // The editor selection is expected to be the first "WHERE" in the file.
    form->OpenQueryFileAndFind(path, QStringLiteral("WHERE"));
    EXPECT_EQ(QueryFormAt(0)->ActiveEditor()->textCursor().selectedText(), QStringLiteral("WHERE"));
    // With no history entry to choose, opening from history adds no tab.
    form->OpenQueryFromHistory();
    EXPECT_EQ(form->ContentTabs().size(), 1);
}

TEST_F(MainFormTabs, FilesDroppedOnTheWorkAreaOpenInOrder)
{
    const QString a = WriteQuery(QStringLiteral("a.sql"), "A");
    const QString b = WriteQuery(QStringLiteral("b.sql"), "B");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->WorkSpacePanel(), &enter);
    // The work area must accept the drag enter before it gets the drop; the dropped URLs open in
    // their listed order.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->WorkSpacePanel(), &drop);
    EXPECT_EQ(TabTitles(), QStringList({QStringLiteral("a.sql"), QStringLiteral("b.sql")}));

    // The windows below the main window open files through its interface.
    ASSERT_EQ(MainFormIntf, static_cast<IMainForm*>(form.get()));
    const QString c = WriteQuery(QStringLiteral("c.sql"), "C");
    // c.sql is new and is appended, a.sql is already open and is only activated, so the order
    // stays a, b, c and the last file in the list ends up active.
    MainFormIntf->OpenQueryFiles({c, a});
    EXPECT_EQ(TabTitles(), QStringList({QStringLiteral("a.sql"), QStringLiteral("b.sql"), QStringLiteral("c.sql")}));
    EXPECT_EQ(form->GetActiveContentTab()->Title(), QStringLiteral("a.sql"));
}

TEST_F(MainFormTabs, ClosingAskOnlyForModifiedQueriesAndRecordsEveryQueryFile)
{
    ScriptedPrompter prompter;
    const QString a = WriteQuery(QStringLiteral("a.sql"), "SELECT 1");
    form->OpenQueryFile(a);
    form->NewUntitledQuery();
    form->AddContentTab(TContentTabSheet::Create<TPlainTabSheet>(form->WorkSpacePageControl()),
                        QStringLiteral("items"));
    // Cleared so the list holds only what this close records.
    form->ClosedFiles.clear();

    // Starts as true so the check below proves CloseAllTabs resets it.
    bool cancelled = true;
    form->CloseAllTabs(cancelled);
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(prompter.Messages().isEmpty());
    // Right to left: the table tab adds nothing, the untitled query an empty name.
    EXPECT_EQ(form->ClosedFiles, QStringList({QString(), a}));
    EXPECT_TRUE(form->ContentTabs().isEmpty());
}

TEST_F(MainFormTabs, UntitledSaveWithTheDialogCancelledOrTheOverwriteDeclinedKeepsTheTab)
{
    ScriptedPrompter prompter;
    const QString existing = WriteQuery(QStringLiteral("taken.sql"), "old");
    form->NewUntitledQuery();
    TypeInto(QueryFormAt(0), QStringLiteral("SELECT 1"));

    prompter.AnswerMessage(QMessageBox::Yes); // save the changes
    // An empty path stands for a cancelled dialog; the close stops and the tab stays.
    prompter.AnswerFile(QString());          // the dialog cancelled
    form->CloseActiveTab();
    EXPECT_EQ(form->ContentTabs().size(), 1);

    prompter.AnswerMessage(QMessageBox::Yes);
    prompter.AnswerFile(existing);
    // Choosing an existing file asks before overwriting; No stops the close, and the file keeps
    // its old text.
    prompter.AnswerMessage(QMessageBox::No); // do not overwrite
    form->CloseActiveTab();
    EXPECT_EQ(form->ContentTabs().size(), 1);
    EXPECT_EQ(ReadFile(existing), QByteArray("old"));
    EXPECT_TRUE(prompter.MessageTexts().contains(QStringLiteral("すでにファイルが存在します。上書きしますか？")));
    EXPECT_TRUE(prompter.AllAnswersUsed());
}

TEST_F(MainFormTabs, ACloseButtonSavesItsOwnTabNotTheActiveOne)
{
    ScriptedPrompter prompter;
    const QString a = WriteQuery(QStringLiteral("a.sql"), "A");
    const QString b = WriteQuery(QStringLiteral("b.sql"), "B");
    form->OpenQueryFiles({a, b});
    TypeInto(QueryFormAt(0), QStringLiteral("A changed"));
    TypeInto(QueryFormAt(1), QStringLiteral("B changed"));
    ASSERT_EQ(form->WorkSpacePageControl()->currentIndex(), 1);

    prompter.AnswerMessage(QMessageBox::Yes);
    // Emitting the signal for tab 0 acts like its close button while tab 1 is active; the question
    // and the save must concern a.sql, and b.sql is left untouched.
    emit form->WorkSpacePageControl()->tabCloseRequested(0);
    EXPECT_EQ(prompter.MessageTexts(), QStringList({QStringLiteral("a.sql の変更を保存しますか？")}));
    EXPECT_EQ(ReadFile(a), QByteArray("A changed"));
    EXPECT_EQ(ReadFile(b), QByteArray("B"));
    EXPECT_EQ(TabTitles(), QStringList({QStringLiteral("b.sql")}));
}

TEST_F(MainFormTabs, LeavingATabWhoseEditCannotBePostedIsRefusedWhicheverWayItIsLeft)
{
    ScriptedPrompter prompter;
    form->NewUntitledQuery();
    TContentTabSheet* stubborn =
        form->AddContentTab(TContentTabSheet::Create<TStubbornTabSheet>(form->WorkSpacePageControl()), QStringLiteral("items"));
    TContentTabSheet* query = form->ContentTabs().first();

    // AddContentTab made the stubborn tab active, so asking for index 0 is the first refused
    // attempt to leave it, before the menu item and the next-tab action.
    form->WorkSpacePageControl()->setCurrentIndex(0);
    EXPECT_EQ(form->GetActiveContentTab(), stubborn);
    query->MenuItem()->trigger();
    EXPECT_EQ(form->GetActiveContentTab(), stubborn);
    form->ActionListUpdate();
    form->Action("ViewNextTabAction")->trigger();
    EXPECT_EQ(form->GetActiveContentTab(), stubborn);
    // Each of the three attempts shows the error thrown by PostPendingEdits once.
    EXPECT_EQ(prompter.MessageTexts(), QStringList(3, QStringLiteral("編集中のレコードを保存できません。")));
    EXPECT_EQ(prompter.Messages().first().icon, QMessageBox::Critical);

    // With the refusal lifted, the same menu item now switches to the query tab.
    static_cast<TStubbornDocument*>(stubborn->Form())->Refuse = false;
    query->MenuItem()->trigger();
    EXPECT_EQ(form->GetActiveContentTab(), query);
}

TEST_F(MainFormTabs, DraggingMoreThanTenPixelsStartsATabDragAndDropMovesTheTab)
{
    for (int i = 0; i < 3; ++i)
        form->NewUntitledQuery();
    // The window is sized and shown so that the tabs have real rectangles and the tab bar can be
    // grabbed as a painted image.
    form->resize(800, 600);
    form->show();
    QTabBar* bar = form->WorkSpacePageControl()->tabBar();
    form->WorkSpacePageControl()->setCurrentIndex(0);
    const QPoint start = bar->tabRect(0).center();

    SendMouse(bar, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    SendMouse(bar, QEvent::MouseMove, start + QPoint(10, 0), Qt::NoButton, Qt::LeftButton);
    // Moves of exactly 10 pixels, sideways or upward, do not start a drag; the 11-pixel move below
    // does.
    SendMouse(bar, QEvent::MouseMove, start + QPoint(0, -10), Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(form->IsTabDragging());
    SendMouse(bar, QEvent::MouseMove, start + QPoint(11, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(form->IsTabDragging());

    const QPoint target = bar->tabRect(2).center();
    SendMouse(bar, QEvent::MouseMove, target, Qt::NoButton, Qt::LeftButton);
    // DropTabIndex follows the tab under the cursor while dragging.
    EXPECT_EQ(form->DropTabIndex, 2);
    // Dragging right: the marker fills the last 5 pixels inside the target's right edge.
    const QImage painted = bar->grab().toImage();
    const QRect targetRect = bar->tabRect(2);
    const int y = targetRect.center().y();
    // Checks a pixel 2 inside the target's right edge, within the gray marker, and one 7 inside,
    // outside it.
    EXPECT_EQ(QColor(painted.pixel(targetRect.right() - 2, y)), QColor(128, 128, 128));
    EXPECT_NE(QColor(painted.pixel(targetRect.right() - 7, y)), QColor(128, 128, 128));
    SendMouse(bar, QEvent::MouseButtonRelease, target, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(form->IsTabDragging());
    EXPECT_EQ(form->DropTabIndex, -1);
    // Tab 0 dropped on tab 2 moves Untitled1 to the end, stays active, and the drag state resets
    // with DropTabIndex back to -1.
    EXPECT_EQ(TabTitles(), QStringList({QStringLiteral("Untitled2"), QStringLiteral("Untitled3"),
                                        QStringLiteral("Untitled1")}));
    EXPECT_EQ(form->GetActiveContentTab()->Title(), QStringLiteral("Untitled1"));

    // Dropped outside the tab row: nothing moves.
    const QPoint again = bar->tabRect(2).center();
    SendMouse(bar, QEvent::MouseButtonPress, again, Qt::LeftButton, Qt::LeftButton);
    // Releasing 300 pixels below the tab row ends the drag without moving Untitled1 from the end.
    SendMouse(bar, QEvent::MouseMove, again + QPoint(0, 300), Qt::NoButton, Qt::LeftButton);
    SendMouse(bar, QEvent::MouseButtonRelease, again + QPoint(0, 300), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(TabTitles().last(), QStringLiteral("Untitled1"));
}

TEST_F(MainFormTabs, SaveAsWithUtf8BomDefaultPreselectsNothingAndWritesTheBom)
{
    ScriptedPrompter scripted;
    // ComboPrompter wraps the scripted prompter and records the encoding index preselected in the
    // save dialog and the path it proposed.
    ComboPrompter prompter(scripted);
    ApplicationOption.DefaultEncoding = QStringLiteral("Unicode UTF-8(BOM)");
    form->NewUntitledQuery();
    TypeInto(QueryFormAt(0), QStringLiteral("SELECT '日本'"));
    const QString path = folder + QStringLiteral("/bom.sql");
    scripted.AnswerFile(path);

    bool cancelled = false;
    form->SaveActiveQueryAs(cancelled);
    EXPECT_FALSE(cancelled);
    // The BOM default has no place in the save combo (SaveEncodingIndexOf gives -1 for it), so
    // nothing is preselected, yet the file still starts with the UTF-8 byte order mark.
    EXPECT_EQ(prompter.Preselected, QList<int>({-1}));
    // An untitled query proposes its title, with no folder, as the file name.
    EXPECT_EQ(prompter.ProposedPaths, QStringList({QStringLiteral("Untitled1")}));
    EXPECT_EQ(ReadFile(path), QByteArray("\xEF\xBB\xBF") + QStringLiteral("SELECT '日本'").toUtf8());
    EXPECT_EQ(TabTitles(), QStringList({QStringLiteral("bom.sql")}));
    EXPECT_FALSE(QueryFormAt(0)->IsModified());
}

TEST(MainFormEncodings, TheSaveComboStandsForTheEncodingsItNames)
{
    EXPECT_EQ(TMainForm::SaveEncodingIndexOf(QStringLiteral("日本語 Shift-JIS")), 1);
    // Names match without regard to case: "unicode utf-8" gives index 6.
    EXPECT_EQ(TMainForm::SaveEncodingIndexOf(QStringLiteral("unicode utf-8")), 6);
    EXPECT_EQ(TMainForm::SaveEncodingIndexOf(QStringLiteral("Unicode UTF-8(BOM)")), -1);
    // The default is set to EUC so that the out-of-range indexes -1 and 8 can be seen to fall back
    // to it.
    ApplicationOption.DefaultEncoding = QStringLiteral("日本語 EUC");
    const std::pair<int, TTextEncoding> cases[] = {
        {0, teEUC}, {1, teShiftJIS}, {2, teJIS}, {5, teUTF16BE}, {6, teUTF8}, {7, teUTF7}, {-1, teEUC}, {8, teEUC}};
    for (const auto& [index, encoding] : cases)
        EXPECT_EQ(TMainForm::SaveEncodingOfIndex(index), encoding) << index;
}

TEST(MainFormBackup, TheBackupNameReplacesTheLastExtension)
{
    // Only the last dot in the file name counts: a.b.sql becomes a.b.bak, a .bak file keeps its
    // own name, a name with no dot gets .bak appended, and neither a dot in a folder name nor a
    // leading dot counts as an extension.
    EXPECT_EQ(TMainForm::BackupFileName(QStringLiteral("/q/a.b.sql")), QStringLiteral("/q/a.b.bak"));
    EXPECT_EQ(TMainForm::BackupFileName(QStringLiteral("/q/x.bak")), QStringLiteral("/q/x.bak"));
    EXPECT_EQ(TMainForm::BackupFileName(QStringLiteral("/q/noext")), QStringLiteral("/q/noext.bak"));
    EXPECT_EQ(TMainForm::BackupFileName(QStringLiteral("/q.d/.hidden")), QStringLiteral("/q.d/.hidden.bak"));
}

TEST_F(MainFormTabs, SaveKeepsTheOldContentInTheBackupAndABakFileSavesWithoutOne)
{
    ApplicationOption.EditCreateBackup = true;
    const QString path = WriteQuery(QStringLiteral("a.b.sql"), "old text");
    WriteFile(folder + QStringLiteral("/a.b.bak"), "older backup");
    form->OpenQueryFile(path);
    TypeInto(QueryFormAt(0), QStringLiteral("new text"));
    bool cancelled = false;
    form->SaveActiveQuery(cancelled);
    EXPECT_EQ(ReadFile(path), QByteArray("new text"));
    // The previous backup is replaced by the file's text from before this save.
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/a.b.bak")), QByteArray("old text"));

    // A .bak file's backup name is its own name, so saving it simply writes the new text and the
    // save is not cancelled.
    const QString bak = WriteQuery(QStringLiteral("x.bak"), "one");
    form->OpenQueryFile(bak);
    TypeInto(QueryFormAt(1), QStringLiteral("two"));
    form->SaveActiveQuery(cancelled);
    EXPECT_EQ(ReadFile(bak), QByteArray("two"));
    EXPECT_FALSE(cancelled);
}

TEST_F(MainFormTabs, AFailedSaveLeavesTheFileAndTheTab)
{
    ScriptedPrompter prompter;
    const QString sub = folder + QStringLiteral("/queries");
    QDir().mkpath(sub);
    const QString path = sub + QStringLiteral("/q.sql");
    WriteFile(path, "kept");
    form->OpenQueryFile(path);
    TypeInto(QueryFormAt(0), QStringLiteral("lost?"));
    // The folder is moved away and a file takes its name: the file cannot be written now.
    ASSERT_TRUE(QDir().rename(sub, sub + QStringLiteral(".away")));
    // A file now stands where the folder was, so writing q.sql must fail.
    WriteFile(sub, "in the way");

    prompter.AnswerMessage(QMessageBox::Yes);
    // The save error is thrown out of the close; the tab stays open and modified, and the original
    // file is unharmed in the moved folder.
    EXPECT_THROW(form->CloseActiveTab(), EVgError);
    EXPECT_EQ(form->ContentTabs().size(), 1);
    EXPECT_TRUE(QueryFormAt(0)->IsModified());
    EXPECT_EQ(ReadFile(sub + QStringLiteral(".away/q.sql")), QByteArray("kept"));
}

TEST_F(MainFormTabs, SaveAllAsksForEachUntitledTabRightmostFirstAndBeforeOverwriting)
{
    ScriptedPrompter scripted;
    ComboPrompter prompter(scripted);
    const QString named = WriteQuery(QStringLiteral("named.sql"), "x");
    form->OpenQueryFile(named);
    form->NewUntitledQuery();
    form->NewUntitledQuery();
    TypeInto(QueryFormAt(0), QStringLiteral("named"));
    TypeInto(QueryFormAt(1), QStringLiteral("first"));
    TypeInto(QueryFormAt(2), QStringLiteral("second"));
    const QString taken = WriteQuery(QStringLiteral("taken.sql"), "keep");

    // Untitled tabs are asked for rightmost first, so the first file answer goes to Untitled2; an
    // empty answer skips that tab.
    scripted.AnswerFile(QString());           // Untitled2: cancelled, skipped
    scripted.AnswerFile(taken);               // Untitled1: onto an existing file ...
    scripted.AnswerMessage(QMessageBox::No);  // ... declined
    // The named file is saved without a dialog, and the declined overwrite leaves taken.sql as it
    // was.
    form->SaveAllQueries();
    EXPECT_EQ(prompter.ProposedPaths, QStringList({QStringLiteral("Untitled2"), QStringLiteral("Untitled1")}));
    EXPECT_EQ(scripted.MessageTexts(), QStringList({QStringLiteral("すでにファイルが存在します。上書きしますか？")}));
    EXPECT_EQ(ReadFile(taken), QByteArray("keep"));
    EXPECT_EQ(ReadFile(named), QByteArray("named"));
    EXPECT_TRUE(scripted.AllAnswersUsed());
}

TEST_F(MainFormTabs, ReopeningInAnotherEncodingAsksFirstWhenModified)
{
    ScriptedPrompter prompter;
    const QString path = WriteQuery(QStringLiteral("u.sql"), QStringLiteral("SELECT 'あ'").toUtf8());
    form->OpenQueryFile(path);
    QList<QAction*> items = form->QueryReOpenMenuItem()->actions();
    items.removeIf([](QAction* item) { return item->isSeparator(); });
    // The reopen menu has eight encoding items apart from separators; the test takes index 6 as
    // UTF-8 and the last item as UTF-7, matching SaveEncodingOfIndex.
    ASSERT_EQ(items.size(), 8);
    QAction* utf7 = items.last();
    QAction* utf8 = items[6];

    TypeInto(QueryFormAt(0), QStringLiteral("changed"));
    // The tab is modified, so reopening asks first; No keeps the edited text.
    prompter.AnswerMessage(QMessageBox::No);
    form->QueryReOpenCODEMenuItemClick(utf8);
    EXPECT_EQ(QueryFormAt(0)->ActiveEditor()->toPlainText(), QStringLiteral("changed"));

    prompter.AnswerMessage(QMessageBox::Yes);
    // Yes discards the edit and reloads the file from disk with the chosen encoding.
    form->QueryReOpenCODEMenuItemClick(utf8);
    EXPECT_EQ(QueryFormAt(0)->ActiveEditor()->toPlainText(), QStringLiteral("SELECT 'あ'"));
    EXPECT_EQ(QueryFormAt(0)->FileEncoding(), teUTF8);

    form->QueryReOpenCODEMenuItemClick(utf7); // not modified: no question
    EXPECT_EQ(QueryFormAt(0)->FileEncoding(), teUTF7);
    EXPECT_TRUE(prompter.AllAnswersUsed());
}

// Fixture that makes a target database in the folder and stores its connection string in the
// project without connecting.
class MainFormExecute : public MainFormTabs {
protected:
    void SetUp() override
    {
        MainFormTabs::SetUp();
        target = MakeTargetDatabase(folder);
        data->SetProjectConnectionString(NativeConnectionString(target));
    }
    QStringList History() const
    {
        // History rows go through the history writer, which is flushed before the project file is
        // read; rows come back in HistoryID order.
        data->HistoryWriter()->Flush();
        return QuerySqlite(data->ProjectFileName(), QStringLiteral("SELECT SQL FROM HTEXP_HSTRY ORDER BY HistoryID"));
    }
    QString target;
};

TEST_F(MainFormExecute, ExecutingOffersToConnectAndRecordsOneHistoryRow)
{
    ScriptedPrompter prompter;
    form->NewUntitledQuery();
    QueryFormAt(0)->SetSQLText(QStringLiteral("SELECT name FROM items ORDER BY id"));
    // Running while disconnected asks to connect; Ok connects and the run goes on, returning three
    // rows and adding one history row.
    prompter.AnswerMessage(QMessageBox::Ok); // connect?
    form->ExecuteActiveQuery();
    EXPECT_TRUE(data->IsConnected());
    EXPECT_EQ(prompter.MessageTexts(), QStringList({QStringLiteral("データベースに接続されていません。接続しますか？")}));
    EXPECT_EQ(QueryFormAt(0)->ResultDataSet()->RecordCount(), 3);
    EXPECT_EQ(History(), QStringList({QStringLiteral("SELECT name FROM items ORDER BY id")}));
}

TEST_F(MainFormExecute, ARunThatReturnsRecordsHistoryEvenWithFailedStatementsAndOneThatRaisesDoesNot)
{
    form->ConnectProjectDatabase();
    form->NewUntitledQuery();
    // The database's errors go to the messages and the run returns, except a command that fails
    // when run synchronously: that one raises.
    const struct {
        bool Async;
        const char* Sql;
        bool Raises;
    } cases[] = {
        {true, "SELECT * FROM no_such_table", false},
        {true, "UPDATE no_such_table SET x = 1; SELECT 1", false},
        {false, "SELECT * FROM no_such_table", false},
        {false, "UPDATE no_such_table SET x = 1; SELECT 1", true},
        {false, "UPDATE items SET name = name", false},
    };
    QStringList expected;
    // History is compared after each case against the statements collected so far, so any extra or
    // missing row shows up at the case that caused it.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Sql) + (c.Async ? " async" : " sync"));
        data->SetAsyncExecute(c.Async);
        QueryFormAt(0)->SetSQLText(QString::fromLatin1(c.Sql));
        // Only the synchronous run whose failing command raises EVgError leaves no history row;
        // every other run records its text even when the database reported errors.
        if (c.Raises) {
            EXPECT_THROW(form->ExecuteActiveQuery(), EVgError);
        } else {
            EXPECT_NO_THROW(form->ExecuteActiveQuery());
            expected << QString::fromLatin1(c.Sql);
        }
        EXPECT_EQ(History(), expected);
    }
}

TEST_F(MainFormExecute, ExecuteAllRunsTheWholeTextWhateverIsSelected)
{
    form->ConnectProjectDatabase();
    form->NewUntitledQuery();
    TQueryContentForm* query = QueryFormAt(0);
    query->SetSQLText(QStringLiteral("SELECT 1;\nSELECT name FROM items"));
    QTextCursor cursor = query->ActiveEditor()->textCursor();
    cursor.setPosition(0);
    // Selects the first 8 characters, "SELECT 1": plain execute runs only the selection, execute
    // all runs the whole text, and the three rows of the result come from the last statement.
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    query->ActiveEditor()->setTextCursor(cursor);
    form->ExecuteActiveQuery();
    form->ExecuteAllActiveQuery();
    EXPECT_EQ(History(), QStringList({QStringLiteral("SELECT 1"), QStringLiteral("SELECT 1;\nSELECT name FROM items")}));
    EXPECT_EQ(query->ResultDataSet()->RecordCount(), 3);
}

TEST_F(MainFormExecute, CtrlEReachesTheExecuteActionFromTheEditor)
{
    form->ConnectProjectDatabase();
    form->NewUntitledQuery();
    TQueryContentForm* query = QueryFormAt(0);
    query->SetSQLText(QStringLiteral("SELECT COUNT(*) FROM items"));
    EXPECT_EQ(form->Action("QueryExecuteAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    EXPECT_EQ(form->Action("QueryExecuteAction")->shortcutContext(), Qt::WindowShortcut);
    // The editor leaves the key to the window's shortcut.
    QKeyEvent shortcutOverride(QEvent::ShortcutOverride, Qt::Key_E, Qt::ControlModifier);
    QApplication::sendEvent(query->ActiveEditor(), &shortcutOverride);
    // The editor does not claim Ctrl+E, so the key reaches the window shortcut of the execute
    // action.
    EXPECT_FALSE(shortcutOverride.isAccepted());
    // The action is enabled only after its state has been updated for the new editor text.
    form->ActionListUpdate();
    ASSERT_TRUE(form->Action("QueryExecuteAction")->isEnabled());
    form->Action("QueryExecuteAction")->trigger();
    EXPECT_EQ(History(), QStringList({QStringLiteral("SELECT COUNT(*) FROM items")}));
}

TEST_F(MainFormExecute, TheRecordCountQuotesNamesThatNeedIt)
{
    form->ConnectProjectDatabase();
    ExecSqlite(target, QStringLiteral("CREATE TABLE \"order list\" (x INTEGER); INSERT INTO \"order list\" VALUES (1), (2);"));
    // A table name with a space is put in double quotes in the count query; the tab title is the
    // name with a suffix, the count reads 2, and this query adds no history row.
    form->OpenRecordCount(QString(), QStringLiteral("order list"));
    TQueryContentForm* query = QueryFormAt(0);
    EXPECT_EQ(form->GetActiveContentTab()->Title(), QStringLiteral("order listのカウント"));
    EXPECT_EQ(query->ActiveEditor()->toPlainText(), QStringLiteral("SELECT COUNT(*) AS REC_CNT FROM \"order list\""));
    EXPECT_EQ(query->ResultDataSet()->FieldByName(QStringLiteral("REC_CNT"))->AsString(), QStringLiteral("2"));
    EXPECT_TRUE(History().isEmpty());
}

// The export file is named after the document, not after its tab text with the unsaved mark.
TEST_F(MainFormExecute, TheExcelFileOfAnUnsavedQueryIsNamedAfterItsTitle)
{
    ScriptedPrompter prompter;
    TDataSetExportData exporter;
    // The global exporter points at a local object and is reset to null before the test ends,
    // while that object still exists.
    DataSetExportData = &exporter;
    form->ConnectProjectDatabase();
    form->NewUntitledQuery();
    TQueryContentForm* query = QueryFormAt(0);
    TypeInto(query, QStringLiteral("SELECT name FROM items"));
    form->ExecuteActiveQuery();
    // The export waits until the run has finished and the result is in place.
    WaitUntil([&] { return data->Idle(); });
    ASSERT_EQ(form->GetActiveContentTab()->Caption(), QStringLiteral("Untitled1*"));
    QDir().mkpath(GetMyDocumentsDirectory());
    const QString path = QDir(GetMyDocumentsDirectory()).filePath(QStringLiteral("Untitled1.xlsx"));
    // Any old export is removed first, so finding the file afterwards proves this export wrote it
    // and opened it.
    QFile::remove(path);
    query->ActionListUpdate();
    query->ExportToExcelActionExecute();
    DataSetExportData = nullptr;
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(prompter.OpenedUrls(), QList<QUrl>{QUrl::fromLocalFile(path)});
}

TEST_F(MainFormExecute, ClosingCommandsWaitWhileAQueryRuns)
{
    form->ConnectProjectDatabase();
    form->NewUntitledQuery();
    // A statement that runs until the test cancels it, so the window is looked at meanwhile.
    QueryFormAt(0)->SetSQLText(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000000000) SELECT COUNT(*) FROM n"));
    data->SetAsyncExecute(true);
    ScriptedPrompter prompter;
    bool sawRunning = false;
    // ExecuteActiveQuery keeps the event loop running while the asynchronous query works, so this
    // timer fires during that call, while the query is still busy.
    QTimer::singleShot(100, [&] {
        form->ActionListUpdate();
        sawRunning = !data->Idle();
        EXPECT_FALSE(form->Action("ViewCloseSelectedTabAction")->isEnabled());
        EXPECT_FALSE(form->Action("FileClosePrjAction")->isEnabled());
        EXPECT_FALSE(form->Action("DBDisconnectAction")->isEnabled());
        EXPECT_FALSE(form->Action("FileNewPrjAction")->isEnabled());
        EXPECT_TRUE(form->Action("QueryCancelAction")->isEnabled());
        // Closing the tab is refused while the query runs; the tab count stays at one.
        form->CloseActiveTab(); // refused
        EXPECT_EQ(form->ContentTabs().size(), 1);
        // Cancelling asks for a confirmation first; Ok cancels the running query.
        prompter.AnswerMessage(QMessageBox::Ok);
        form->CancelQuery();
    });
    // The cancelled run may end with EVgError, so it is caught here and only the later checks
    // count.
    try {
        form->ExecuteActiveQuery();
    } catch (const EVgError&) {
    }
    EXPECT_TRUE(sawRunning);
    EXPECT_TRUE(data->Cancelled());
    EXPECT_EQ(prompter.MessageTexts(), QStringList({QStringLiteral("キャンセルします。よろしいですか？")}));
    form->ActionListUpdate();
    // Once the run has ended, closing the tab is allowed again.
    EXPECT_TRUE(form->Action("ViewCloseSelectedTabAction")->isEnabled());
}

} // namespace
