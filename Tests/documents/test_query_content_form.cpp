// The query document: its file in every encoding, its two editor views, the SQL it prepares,
// the settings it applies and its parameter grid.
#include "WaitUntil.h"
#include "../core/MainDataTestKit.h"
#include "Common/VgColor.h"
#include "Common/VgError.h"
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "core/AppOption.h"
#include "core/MainFormIntf.h"
#include "documents/QueryContentFormM.h"
#include "documents/VgDataGrid.h"
#include "platform/grid/ResultGrid.h"
#include "editor/SQLFountain.h"
#include "editor/VgEditor.h"

#include <QImage>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QPlainTextEdit>
#include <QUrl>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlock>
#include <gtest/gtest.h>
#include <memory>

#include "TestFifo.h"

#include <QDir>
#include <QProcess>
#include <csignal>
#include <sys/resource.h>

// Lets gtest print QString values as text in failure messages instead of as raw bytes.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    // An unreadable file gives an empty array, so a byte comparison fails with a readable
    // difference instead of the test stopping.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // ASSERT_TRUE inside a void helper returns only from the helper; the calling test still goes
    // on, with the failure recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void Type(QWidget* target, const QString& text)
{
    for (const QChar c : text) {
        // Key code 0 with the character as the event text: the editor inserts the text, and no key
        // binding can match.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }
}

void Focus(QWidget* widget)
{
    widget->window()->activateWindow();
    QApplication::setActiveWindow(widget->window());
    widget->setFocus(Qt::OtherFocusReason);
    // Activation and focus changes arrive as queued events; processing them here lets the form see
    // which view took the focus before the test goes on.
    QApplication::processEvents();
}

// A query document in a tab of a shown page control, with the stored settings' defaults.
class QueryDocument : public testing::Test {
protected:
    void SetUp() override
    {
        // The global options are copied first and restored in TearDown, so options a test changes
        // never reach the next test.
        m_saved = ApplicationOption;
        ApplicationOption.LoadFromRegistry(TApplicationOption::ProductKey);
        // The document is built after the options are loaded, so it starts from the stored
        // settings.
        NewDocument();
        dir = TestEnv::NewTempDir();
    }
    void NewDocument()
    {
        // Assigning a new page control destroys the previous one and the document in it, so a test
        // can call this again for a fresh untitled document.
        pages = std::make_unique<QTabWidget>();
        pages->resize(900, 700);
        tab = TContentTabSheet::Create<TQueryContentTabSheet>(pages.get());
        pages->addTab(tab, QString());
        tab->SetTitle(QStringLiteral("Untitled1"));
        // The form belongs to the tab; deleting the tab also frees it.
        form = static_cast<TQueryContentForm*>(tab->Form());
        pages->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The page control, and the document with it, is destroyed before the options are swapped
        // back.
        pages.reset();
        ApplicationOption = m_saved;
    }

    // The tab text is the caption the user sees; unlike Title() it carries the trailing '*' of a
    // modified document.
    QString Caption() const { return pages->tabText(pages->indexOf(tab)); }
    QString Path(const QString& name) const { return dir + u'/' + name; }

    std::unique_ptr<QTabWidget> pages;
    TContentTabSheet* tab = nullptr;
    TQueryContentForm* form = nullptr;
    QString dir;

private:
    TApplicationOption m_saved;
};

} // namespace

// --- files ------------------------------------------------------------------------------------

TEST_F(QueryDocument, LoadsAndSavesEveryEncodingByteForByte)
{
    const QString japanese = QStringLiteral("select '日本語テキスト', 'ｶﾀｶﾅ'\r\nfrom 表\r\n");
    const QString unicode = QStringLiteral("select '日本語テキスト', '\u00A0𠮷'\r\nfrom 表\r\n");
    const QString western = QStringLiteral("select 'café', '€\u00A0' from t\r\n");
    // Walks every encoding from teShiftJIS to teASCII inclusive, which relies on their order in
    // the enumeration.
    for (int e = teShiftJIS; e <= teASCII; ++e) {
        const auto encoding = TTextEncoding(e);
        SCOPED_TRACE(EncodingName(encoding).toStdString());
        const QString original = Path(QStringLiteral("in%1.sql").arg(e));
        const QString copy = Path(QStringLiteral("out%1.sql").arg(e));
        // The encodings from teUTF16 through teUTF7 get the Unicode text, teASCII gets the western
        // text and the others get the Japanese text.
        const bool wide = encoding >= teUTF16 && encoding <= teUTF7;
        // The source file is written by SaveTextFile, apart from the form, so the round trip
        // through LoadFile and SaveToFile is checked against bytes the form did not produce.
        ASSERT_TRUE(SaveTextFile(original, encoding == teASCII ? western : wide ? unicode : japanese, encoding));

        form->LoadFile(original, encoding);
        EXPECT_EQ(form->FileEncoding(), encoding);
        EXPECT_EQ(form->FileName(), original);
        EXPECT_EQ(form->FileTitle(), QStringLiteral("in%1.sql").arg(e));
        EXPECT_EQ(tab->Title(), form->FileTitle());
        EXPECT_FALSE(form->IsModified());
        form->SaveToFile(copy);
        // The copy must match the source byte for byte, so a byte-order mark, the line breaks and
        // every encoded character all survive the round trip.
        EXPECT_EQ(ReadBytes(copy), ReadBytes(original));
        EXPECT_EQ(form->FileName(), copy);
    }
}

TEST_F(QueryDocument, ADetectedEncodingIsTheOneWrittenBack)
{
    const QByteArray utf8 = QStringLiteral("select 'ユーティーエフ' from t\r\n").toUtf8();
    // Written without an encoding hint, so LoadFromFile must detect UTF-8 by itself.
    WriteBytes(Path("u.sql"), utf8);
    form->LoadFromFile(Path("u.sql"));
    EXPECT_EQ(form->FileEncoding(), teUTF8);
    form->SetSQLText(form->SQLEditor()->toPlainText() + QStringLiteral("where 1 = 1\n"));
    form->SaveToFile(Path("u.sql"));
    // The appended line was typed with '\n' yet is saved as "\r\n", because the detected file's
    // own line breaks are CRLF.
    EXPECT_EQ(ReadBytes(Path("u.sql")), utf8 + QByteArray("where 1 = 1\r\n"));
}

TEST_F(QueryDocument, AnUntitledDocumentIsSavedInTheDefaultEncoding)
{
    const struct {
        const char* setting;
        TTextEncoding written;
        QByteArray bytes;
    } cases[] = {
        {"Unicode UTF-8(BOM)", teUTF8BOM, QByteArray("\xEF\xBB\xBF" "a\xE3\x81\x82\r\nb")},
        {"unicode utf-16", teUTF16, QByteArray("\xFF\xFE" "a\0\x42\x30\r\0\n\0b\0", 12)},
        {"no such encoding", teAutoDetect, QByteArray("a\x82\xA0\r\nb")},
        {"", teAutoDetect, QByteArray("a\x82\xA0\r\nb")},
    };
    // Each case saves under its own numbered name, so the caption check shows the rename for that
    // case alone.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        // A fresh untitled document for each case, so no encoding from the previous case carries
        // over.
        NewDocument();
        // The setting is matched without regard to case, going by the second entry; the last two
        // cases, an unknown name and an empty one, expect the same bytes and teAutoDetect.
        ApplicationOption.DefaultEncoding = QString::fromUtf8(c.setting);
        form->SetSQLText(QStringLiteral("aあ\nb"));
        const QString path = Path(QStringLiteral("new%1.sql").arg(++n));
        form->SaveToFile(path);
        // The text has a bare '\n' and each expected value has "\r\n": an untitled document is
        // saved with CRLF breaks.
        EXPECT_EQ(ReadBytes(path), c.bytes);
        EXPECT_EQ(form->FileEncoding(), c.written);
        EXPECT_EQ(Caption(), QStringLiteral("new%1.sql").arg(n));
    }
}

TEST_F(QueryDocument, TheFilesLineBreaksAreKept)
{
    for (const QByteArray& bytes : {QByteArray("a\nb\n"), QByteArray("a\r\nb\r\n"), QByteArray("a\rb")}) {
        SCOPED_TRACE(bytes.toStdString());
        WriteBytes(Path("lines.sql"), bytes);
        form->LoadFile(Path("lines.sql"), teUTF8);
        // One block per break plus one, with "\r\n" counted once: "a\nb\n" gives 2+0-0+1 = 3,
        // "a\r\nb\r\n" gives 2+2-2+1 = 3 and "a\rb" gives 0+1-0+1 = 2.
        EXPECT_EQ(form->SQLEditor()->document()->blockCount(), bytes.count('\n') + bytes.count('\r') - bytes.count("\r\n") + 1);
        form->SaveToFile(Path("lines.sql"));
        EXPECT_EQ(ReadBytes(Path("lines.sql")), bytes);
    }
}

TEST_F(QueryDocument, ShiftReturnBreaksTheLineInTheSQLAndTheFile)
{
    // Shift+Return is the same line break as Return: in the SQL and in the saved file.
    for (const bool autoIndent : {false, true}) {
        // Auto indent goes through the same key path, so the break must come out the same with it
        // on and off.
        SCOPED_TRACE(autoIndent ? "auto indent" : "plain");
        TEditorSettings settings = form->SQLEditor()->Settings();
        settings.AutoIndent = autoIndent;
        form->SQLEditor()->SetSettings(settings);
        WriteBytes(Path("shift.sql"), "select 1\nwhere 1 = 1");
        form->LoadFile(Path("shift.sql"), teUTF8);
        Focus(form->SQLEditor());
        QTextCursor cursor = form->SQLEditor()->textCursor();
        // Position 8 is the end of "select 1", so the break and the typed "from t" go between the
        // two lines.
        cursor.setPosition(8);
        form->SQLEditor()->setTextCursor(cursor);
        // The event carries both the key code and the "\r" text, as a real Shift+Return does.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"));
        QApplication::sendEvent(form->SQLEditor(), &press);
        Type(form->SQLEditor(), "from t");
        EXPECT_EQ(form->SQLEditor()->blockCount(), 3);
        // PrepareSQL must turn the editor's line break into a plain '\n', and saving must write
        // '\n' too, matching the file's own breaks.
        form->PrepareSQL();
        EXPECT_EQ(form->SQL(), "select 1\nfrom t\nwhere 1 = 1");
        form->SaveToFile(Path("shift.sql"));
        EXPECT_EQ(ReadBytes(Path("shift.sql")), QByteArray("select 1\nfrom t\nwhere 1 = 1"));
    }
    // A separator a file already holds is the file's own character: kept byte for byte.
    const QByteArray separator("a\xe2\x80\xa8" "b");
    // The bytes are a UTF-8 line separator character between "a" and "b"; the save must not turn
    // it into any other break.
    WriteBytes(Path("ls.sql"), separator);
    form->LoadFile(Path("ls.sql"), teUTF8);
    form->SaveToFile(Path("ls.sql"));
    EXPECT_EQ(ReadBytes(Path("ls.sql")), separator);
}

TEST_F(QueryDocument, NulCharactersLoadAsBlanks)
{
    // The length is given explicitly because the literal holds NUL bytes, which would otherwise
    // end it at the first one.
    WriteBytes(Path("nul.sql"), QByteArray("select\0 1 from t\0", 17));
    form->LoadFile(Path("nul.sql"), teShiftJIS);
    // Each NUL becomes a space, so the text keeps its length and nothing after a NUL is lost.
    EXPECT_EQ(form->SQLEditor()->toPlainText(), "select  1 from t ");
}

TEST_F(QueryDocument, AFileThatCannotBeReadRaisesAndLeavesTheDocumentAlone)
{
    // SetSQLText marks the document modified, which is why the caption below keeps its '*'.
    form->SetSQLText("select 1");
    const QString missing = Path("missing.sql");
    try {
        form->LoadFromFile(missing);
        // Reaching this line means no exception was thrown.
        FAIL() << "no error";
    } catch (const EVgError& error) {
        // The error message must name the path so the user knows which file failed.
        EXPECT_TRUE(error.message().contains(missing)) << error.message().toStdString();
    }
    EXPECT_EQ(form->SQLEditor()->toPlainText(), "select 1");
    EXPECT_TRUE(form->FileName().isEmpty());
    EXPECT_EQ(form->FileEncoding(), teAutoDetect);
    EXPECT_EQ(tab->Title(), "Untitled1");
    // The tab keeps its title and its modified mark: a failed load changes none of the document's
    // state.
    EXPECT_EQ(Caption(), "Untitled1*");
}

TEST_F(QueryDocument, AFifoOpensWithTheErrorAtOnce)
{
    // Ctrl+O, a drop or a recent file naming a FIFO: the read must not wait for a writer.
    TestFifo fifo;
    form->SetSQLText("select 1");
    // The FIFO has no writer; the test expects an EVgError thrown at once, with no blocking open
    // or read.
    EXPECT_THROW(form->LoadFromFile(fifo.Path()), EVgError);
    EXPECT_FALSE(fifo.ReaderWasStuck());
    EXPECT_EQ(form->SQLEditor()->toPlainText(), "select 1");
}

TEST_F(QueryDocument, AFailedSaveIsReportedAndKeepsTheDocumentModified)
{
    WriteBytes(Path("old.sql"), "old");
    // Loaded first so the document has a name and an encoding that a failed save must keep.
    form->LoadFile(Path("old.sql"), teUTF8);
    form->SetSQLText("new");
    // The folder does not exist, so opening the target for writing fails.
    const QString unwritable = Path("no-such-folder/x.sql");
    try {
        form->SaveToFile(unwritable);
        FAIL() << "no error";
    } catch (const EVgError& error) {
        EXPECT_TRUE(error.message().contains(unwritable)) << error.message().toStdString();
    }
    EXPECT_TRUE(form->IsModified());
    // The document still names the old file and stays modified, so the user can retry the save
    // elsewhere.
    EXPECT_EQ(form->FileName(), Path("old.sql"));
    EXPECT_EQ(Caption(), "old.sql*");
    EXPECT_EQ(ReadBytes(Path("old.sql")), "old");
}

// A write that fails part-way (a full disk, a quota) must leave the old file as it was. Tests run
// as root, where no permission makes a write fail: this test runs itself again in a child with a
// file-size limit (and SIGXFSZ ignored, so the write fails instead of killing the child).
TEST_F(QueryDocument, ASaveWhoseWriteFailsPartWayKeepsTheOldFile)
{
    const QString childFile = qEnvironmentVariable("QUILLET_PARTIAL_WRITE_FILE");
    // A path in the environment means this run is the child started below; the child does the save
    // under the size limit and exits with the test's result.
    if (!childFile.isEmpty()) {
        form->LoadFile(childFile, teUTF8);
        // 256 KiB of text cannot fit under the child's 64 KiB file-size limit, so the write fails
        // part-way.
        form->SetSQLText(QString(256 * 1024, u'x'));
        EXPECT_THROW(form->SaveToFile(childFile), EVgError);
        EXPECT_TRUE(form->IsModified());
        return;
    }
    const QString path = Path("big.sql");
    WriteBytes(path, "old contents\r\n");
    QProcess child;
    // The child inherits the parent's environment and gets the one extra variable naming the file.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QUILLET_PARTIAL_WRITE_FILE", path);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child after fork and before exec, so the limit and the ignored signal apply only
    // to the child.
    child.setChildProcessModifier([] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    // Starts this same test binary, filtered to this one test, so it takes the branch above.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=QueryDocument.ASaveWhoseWriteFailsPartWayKeepsTheOldFile"});
    // kHangGuardMs bounds the wait, so a child that hangs fails the test instead of stalling the
    // run.
    ASSERT_TRUE(child.waitForFinished(kHangGuardMs));
    // The merged output is printed on failure, showing the child's own gtest report.
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    EXPECT_EQ(ReadBytes(path), "old contents\r\n");
    // Only the original file may remain in the folder; no partly written file may be left behind.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"big.sql"});   // no half-written leftover
}

TEST_F(QueryDocument, CharactersTheEncodingCannotHoldAreWrittenOnlyWhenTheUserAgrees)
{
    // Scripted answers stand in for the message boxes the save raises.
    ScriptedPrompter prompter;
    form->SetSQLText(QStringLiteral("select '한' -- あ"));
    const QString path = Path("k.sql");

    // The Korean character has no Shift_JIS form; declining the prompt must cancel the save
    // entirely.
    prompter.AnswerMessage(QMessageBox::No);
    EXPECT_FALSE(form->SaveFile(path, teShiftJIS));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(form->IsModified());
    EXPECT_TRUE(form->FileName().isEmpty());
    ASSERT_EQ(prompter.Messages().size(), 1);
    // Exactly one message, naming the character the encoding cannot hold.
    EXPECT_TRUE(prompter.Messages()[0].text.contains(QStringLiteral("한")));

    // Through the document operation a declined save stops the caller.
    prompter.AnswerMessage(QMessageBox::No);
    EXPECT_THROW(form->SaveToFile(path), EVgError);
    EXPECT_FALSE(QFile::exists(path));

    prompter.AnswerMessage(QMessageBox::Yes);
    EXPECT_TRUE(form->SaveFile(path, teShiftJIS));
    // With consent the unencodable character is written as '?' and the rest is encoded normally.
    EXPECT_EQ(ReadBytes(path), QByteArray("select '?' -- \x82\xA0"));
    EXPECT_FALSE(form->IsModified());
    // Every scripted answer was used, one per save attempt that reached the prompt.
    EXPECT_TRUE(prompter.AllAnswersUsed());
}

// --- editor views -----------------------------------------------------------------------------

TEST_F(QueryDocument, StartsUnsplitUnmodifiedWithBothPanesHidden)
{
    EXPECT_FALSE(form->IsEditorSplit());
    EXPECT_FALSE(form->IsModified());
    EXPECT_FALSE(form->IsResultPaneVisible());
    EXPECT_FALSE(form->IsParamGridVisible());
    // With one view, the active editor is the main editor.
    EXPECT_EQ(form->ActiveEditor(), form->SQLEditor());
    EXPECT_EQ(Caption(), "Untitled1");
}

TEST_F(QueryDocument, TheSecondViewEditsTheSameTextAndCommandsFollowTheViewFocusedLast)
{
    form->SetSQLText("select 1;\nselect 2;\n");
    // Clears the modified flag the text set, so the caption is back to the bare title before the
    // second view is used.
    form->SetModified(false);
    EXPECT_EQ(Caption(), "Untitled1");

    form->SplitEditor();
    ASSERT_TRUE(form->IsEditorSplit());
    // The split gives the second view half of the editor panel's height.
    EXPECT_EQ(form->SecondEditor()->height(), form->EditorMainPanel()->height() / 2);
    // Both views share one QTextDocument, which is how an edit in either shows in the other.
    EXPECT_EQ(form->SecondEditor()->document(), form->SQLEditor()->document());
    EXPECT_EQ(form->ActiveEditor(), form->SQLEditor()); // no view had the focus yet

    Focus(form->SecondEditor());
    // Focus(), not a command, makes the second view the last-focused one; ASSERT stops the test if
    // focus tracking failed.
    ASSERT_EQ(form->LastEditor(), form->SecondEditor());
    EXPECT_EQ(form->ActiveEditor(), form->SecondEditor());
    QTextCursor cursor = form->SecondEditor()->textCursor();
    cursor.movePosition(QTextCursor::End);
    form->SecondEditor()->setTextCursor(cursor);
    // Typing into the second view marks the shared document, the second view and the form as
    // modified.
    Type(form->SecondEditor(), "x");
    EXPECT_EQ(form->SQLEditor()->toPlainText(), "select 1;\nselect 2;\nx");
    EXPECT_TRUE(form->SecondEditor()->Modified());
    EXPECT_TRUE(form->IsModified());
    EXPECT_EQ(Caption(), "Untitled1*");

    // The selection of the view focused last is what runs.
    cursor.setPosition(10);
    cursor.setPosition(19, QTextCursor::KeepAnchor);
    form->SecondEditor()->setTextCursor(cursor);
    form->PrepareSQL();
    EXPECT_EQ(form->SQL(), "select 2;");

    // Unsplitting returns the active editor to the main editor and leaves the modified state
    // alone.
    form->UnsplitEditor();
    EXPECT_FALSE(form->IsEditorSplit());
    EXPECT_EQ(form->ActiveEditor(), form->SQLEditor());
    EXPECT_EQ(Caption(), "Untitled1*");
    form->SplitEditor(); // again: still one text
    EXPECT_EQ(form->SecondEditor()->toPlainText(), form->SQLEditor()->toPlainText());
}

TEST_F(QueryDocument, FocusEditorGoesToTheActiveView)
{
    // Focus goes to the second view, back to the main editor, then, by direct setFocus, to the
    // second view again; FocusEditor must follow the last change.
    form->SplitEditor();
    Focus(form->SecondEditor());
    Focus(form->SQLEditor());
    form->SecondEditor()->setFocus(); // to the view that is active after all
    QApplication::processEvents();
    form->FocusEditor();
    EXPECT_TRUE(form->SecondEditor()->hasFocus());
    // After the unsplit there is one view left, and FocusEditor must give it the focus.
    form->UnsplitEditor();
    form->FocusEditor();
    QApplication::processEvents();
    EXPECT_TRUE(form->SQLEditor()->hasFocus());
}

TEST_F(QueryDocument, TheSQLIsTheSelectionWithPlainLineBreaksOrTheWholeText)
{
    form->SetSQLText("select a,\n  b\nfrom t");
    // With no selection the whole text is the SQL.
    form->PrepareSQL();
    EXPECT_EQ(form->SQL(), "select a,\n  b\nfrom t");

    QTextCursor cursor = form->SQLEditor()->textCursor();
    cursor.setPosition(0);
    // Positions 0 to 13 span "select a,\n  b": "select a," is 0 to 8, the break is 9 and "  b" is
    // 10 to 12.
    cursor.setPosition(13, QTextCursor::KeepAnchor);
    form->SQLEditor()->setTextCursor(cursor);
    form->PrepareSQL();
    EXPECT_EQ(form->SQL(), "select a,\n  b");
    // A multi-line selection read from the editor holds paragraph separators; the prepared SQL
    // must have plain '\n' in their place.
    EXPECT_FALSE(form->SQL().contains(QChar::ParagraphSeparator));

    // PrepareWholeSQL ignores the selection.
    form->PrepareWholeSQL();
    EXPECT_EQ(form->SQL(), "select a,\n  b\nfrom t");
}

TEST_F(QueryDocument, CaretTextReadsTheActiveViewAcrossLines)
{
    form->SetSQLText(QStringLiteral("select *\nfrom 社員 e\nwhere e.氏"));
    QTextCursor cursor = form->SQLEditor()->textCursor();
    cursor.movePosition(QTextCursor::End);
    form->SQLEditor()->setTextCursor(cursor);
    // The caret index counts characters across lines: "select *" is 8, its break makes 9, "from 社員
    // e" brings 18, its break 19 and "where e.氏" 28.
    const int index = form->CaretCharIndex();
    EXPECT_EQ(index, 28);
    EXPECT_EQ(form->WordBeforeCaret(index), QStringLiteral("氏"));
    EXPECT_EQ(form->QualifiedWordBeforeCaret(index), QStringLiteral("e.氏"));
    // Before index 28 stands "氏"; before index 27 stands the '.' at 26.
    EXPECT_FALSE(form->IsDotBeforeCaret(index));
    EXPECT_TRUE(form->IsDotBeforeCaret(index - 1));
}

TEST_F(QueryDocument, EditsHideTheResultPaneWhenTheSettingAsks)
{
    form->SetResultPaneVisible(true);
    // With the setting off, an edit leaves the result pane as it is; with it on, the next edit
    // hides the pane.
    ApplicationOption.QueryCloseResultBoforeEdit = false;
    form->SetSQLText("a");
    EXPECT_TRUE(form->IsResultPaneVisible());
    ApplicationOption.QueryCloseResultBoforeEdit = true;
    form->SetSQLText("b");
    EXPECT_FALSE(form->IsResultPaneVisible());
}

TEST_F(QueryDocument, SettingsReachBothViewsAndTheColouring)
{
    TApplicationOption& o = ApplicationOption;
    o.ViewEditorFont = QStringLiteral("DejaVu Sans Mono");
    o.ViewEditorFontSize = 13;
    o.EditLineSpace = 3;
    o.EditCharSpace = 1;
    o.EditShowRowNo = true;
    o.EditShowRuler = true;
    o.EditAutoIndent = false;
    o.EditSoftTab = true;
    o.EditFreeCaret = true;
    o.EditTabCharCount = 2;
    o.EditWordWrap = true;
    o.EditWrapCharCount = 60;
    o.EditShowEditMark = true;
    o.EditShowUnderLine = true;
    o.EditSelectFGColor = clWhite;
    o.EditSelectBGColor = clNavy;
    o.EditFindFGColor = clRed;
    o.EditFindBGColor = clYellow;
    o.EditDefaultFGColor = clBlack;
    o.EditDefaultBGColor = clCream;
    o.EditReserveFGColor = clBlue;
    o.EditReserveBGColor = clNone;
    o.EditCommentFGColor = clGreen;
    o.EditCommentBGColor = clSilver;
    o.EditStrFGColor = clMaroon;
    o.EditStrBGColor = clNone;
    o.EditParamFGColor = clPurple;
    o.EditParamBGColor = clAqua;
    o.QueryParamStartChar = QStringLiteral("[");
    o.QueryParamEndChar = QStringLiteral("]");
    // ApplyOptions pushes the options into both editor views and the shared colouring.
    form->ApplyOptions();

    // The second view gets the settings too, even though the editor was never split here.
    for (TVgEditor* editor : {form->SQLEditor(), form->SecondEditor()}) {
        SCOPED_TRACE(editor->objectName().toStdString());
        const TEditorSettings& s = editor->Settings();
        EXPECT_EQ(editor->font().family(), o.ViewEditorFont);
        EXPECT_EQ(editor->font().pointSize(), 13);
        EXPECT_EQ(s.MarginLine, 3);
        EXPECT_EQ(s.MarginCharacter, 1);
        EXPECT_TRUE(s.LeftbarVisible && s.LeftbarShowNumber);
        // The test expects a left margin of 5 with row numbers shown, and a top margin of 0 with
        // the ruler shown.
        EXPECT_EQ(s.MarginLeft, 5);
        EXPECT_TRUE(s.RulerVisible);
        EXPECT_EQ(s.MarginTop, 0);
        EXPECT_FALSE(s.AutoIndent);
        EXPECT_TRUE(s.SoftTab);
        EXPECT_FALSE(s.TabIndent);
        EXPECT_TRUE(s.FreeCaret);
        EXPECT_EQ(s.TabSpaceCount, 2);
        EXPECT_TRUE(s.WordWrap);
        EXPECT_EQ(s.WrapByte, 60);
        // The undo limit of 64 and the "--" line comment are not among the options set above.
        EXPECT_EQ(s.UndoListMax, 64);
        EXPECT_EQ(s.LineComment, "--");
        EXPECT_EQ(s.SelectColor, ColorToQColor(clWhite));
        EXPECT_EQ(s.SelectBkColor, ColorToQColor(clNavy));
        for (const TEditorMark* mark : {editor->Marks()->RetMark(), editor->Marks()->EofMark(), editor->Marks()->Underline()})
            EXPECT_TRUE(mark->Visible());
        for (const TEditorMark* mark : {editor->ExMarks()->TabMark(), editor->ExMarks()->DBSpaceMark(),
                                        editor->ExMarks()->DigitLine(), editor->ExMarks()->ParenMark()})
            EXPECT_TRUE(mark->Visible());
        EXPECT_EQ(editor->ExMarks()->FindMark()->Color(), ColorToQColor(clYellow));
        EXPECT_EQ(editor->ExMarks()->Hit()->BkColor(), ColorToQColor(clYellow));
        EXPECT_EQ(editor->ExMarks()->Hit()->Color(), ColorToQColor(clRed));
        // The find-hit mark takes the find colours and is drawn bold.
        EXPECT_EQ(editor->ExMarks()->Hit()->Style(), fsBold);
        EXPECT_EQ(editor->FontColor(), ColorToQColor(clBlack));
        EXPECT_EQ(editor->BackgroundColor(), ColorToQColor(clCream));
        // Both views use the form's one SQL colouring object, so colour changes reach both.
        EXPECT_EQ(editor->Fountain(), form->SQLFountain());
    }

    TSQLFountain* fountain = form->SQLFountain();
    EXPECT_EQ(fountain->Ank()->Color(), ColorToQColor(clBlack));
    EXPECT_EQ(fountain->Symbol()->BkColor(), ColorToQColor(clCream));
    EXPECT_EQ(fountain->Reserve()->Color(), ColorToQColor(clBlue));
    // clNone gives an invalid QColor, meaning no background is painted for reserved words.
    EXPECT_FALSE(fountain->Reserve()->BkColor().isValid());
    EXPECT_EQ(fountain->Comment()->BkColor(), ColorToQColor(clSilver));
    EXPECT_EQ(fountain->Str()->Color(), ColorToQColor(clMaroon));
    // Two bracket rules: block comments, then parameters framed by the configured start and end
    // characters.
    ASSERT_EQ(fountain->Brackets().size(), 2);
    EXPECT_EQ(fountain->Brackets()[0].LeftBracket, "/*");
    EXPECT_EQ(fountain->Brackets()[0].RightBracket, "*/");
    EXPECT_EQ(fountain->Brackets()[0].ItemColor->Color(), ColorToQColor(clGreen));
    EXPECT_EQ(fountain->Brackets()[1].LeftBracket, "[");
    EXPECT_EQ(fountain->Brackets()[1].RightBracket, "]");
    EXPECT_EQ(fountain->Brackets()[1].ItemColor->Color(), ColorToQColor(clPurple));
    EXPECT_EQ(fountain->Brackets()[1].ItemColor->BkColor(), ColorToQColor(clAqua));
    EXPECT_EQ(fountain->Brackets()[1].ItemColor->Style(), fsBold);

    o.EditShowRuler = false;
    o.EditShowEditMark = false;
    form->ApplyOptions();
    // With the ruler hidden, the top margin goes from 0 to 5.
    EXPECT_EQ(form->SecondEditor()->Settings().MarginTop, 5);
    EXPECT_FALSE(form->SecondEditor()->Marks()->RetMark()->Visible());
    EXPECT_FALSE(form->SecondEditor()->ExMarks()->ParenMark()->Visible());
}

TEST_F(QueryDocument, TheEditorsDrawTheirMarksInTheDesignColours)
{
    // The mark colours are fixed: the options can show the marks but do not colour them.
    ApplicationOption.EditShowEditMark = true;
    form->ApplyOptions();
    TVgEditor* editor = form->SQLEditor();
    for (TVgEditor* view : {form->SQLEditor(), form->SecondEditor()}) {
        EXPECT_EQ(view->ExMarks()->ParenMark()->Color(), ColorToQColor(clSkyBlue));
        for (const TEditorMark* mark : {view->ExMarks()->TabMark(), view->ExMarks()->DBSpaceMark(),
                                        view->ExMarks()->SpaceMark(), view->ExMarks()->DigitLine(),
                                        view->ExMarks()->ImageLine(), view->ExMarks()->Img5Line()})
            EXPECT_EQ(mark->Color(), ColorToQColor(clGray));
    }
    editor->setPlainText(QStringLiteral("select (a)\nfrom t"));
    editor->SetRowMarks(1, 1); // digit mark 0: a bookmarked row
    // Row 0, index 7 is the '(' of "select (a)", so the matching ')' at index 9 is found too.
    editor->SetCaretPos(0, 7);
    ASSERT_TRUE(editor->ParenFound());
    // repaint() draws at once, so grab() below sees the marks.
    editor->viewport()->repaint();
    const QImage image = editor->viewport()->grab().toImage();
    const auto colourAt = [&](int row, int index) {
        // Samples a pixel just inside the character cell's top-left corner, where the paren mark
        // is drawn.
        return image.pixelColor(editor->XOfIndex(row, index) + 1, editor->YOfRow(row) + 2).rgb();
    };
    EXPECT_EQ(colourAt(0, 7), ColorToQColor(clSkyBlue).rgb());
    EXPECT_EQ(colourAt(0, 9), ColorToQColor(clSkyBlue).rgb());
    // A pixel near the right edge of the bookmarked row is expected in the gray of the mark lines.
    EXPECT_EQ(image.pixelColor(image.width() - 30, editor->YOfRow(1) + 2).rgb(), ColorToQColor(clGray).rgb());
}

// Drags two files onto the editor and drops them; true when the drag was accepted.
static bool DropTwoFiles(QWidget* viewport, const QString& a, const QString& b)
{
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    // The enter event decides whether the drop is accepted; the drop then delivers the URLs.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    // Acceptance of the enter event is the result, because a refused drag never reaches a drop.
    return enter.isAccepted();
}

TEST_F(QueryDocument, DroppedFilesOpenThroughTheMainWindowAndNeverBecomeText)
{
    // A stub main window that only records the paths it is asked to open.
    struct Opener : IMainForm {
        QStringList opened;
        void OpenQueryFile(const QString& path) override { opened << path; }
        void OpenQueryFiles(const QStringList& paths) override { opened << paths; }
        void OpenQueryFileAndFind(const QString&, const QString&) override {}
        void OpenRecordCount(const QString&, const QString&) override {}
        void OpenQueryFromHistory() override {}
    } opener;
    // The global points at the stack stub only while the drop runs and is cleared before the stub
    // goes out of scope.
    MainFormIntf = &opener;
    form->SetSQLText("select 1");
    const bool accepted = DropTwoFiles(form->SQLEditor()->viewport(), Path("a.sql"), Path("b.sql"));
    MainFormIntf = nullptr;
    EXPECT_TRUE(accepted);
    // Both files reach the main window in drop order, and the editor text stays as it was.
    EXPECT_EQ(opener.opened, QStringList({Path("a.sql"), Path("b.sql")}));
    EXPECT_EQ(form->SQLEditor()->toPlainText(), "select 1");
}

TEST_F(QueryDocument, WithoutAMainWindowDroppedFilesAreRefused)
{
    form->SetSQLText("select 1");
    // With no main window the drag is refused and the text stays as it was.
    EXPECT_FALSE(DropTwoFiles(form->SQLEditor()->viewport(), Path("a.sql"), Path("b.sql")));
    EXPECT_EQ(form->SQLEditor()->toPlainText(), "select 1");
}

// --- parameter grid ---------------------------------------------------------------------------

TEST_F(QueryDocument, TheParameterGridListsTheActiveViewsMarkers)
{
    // Braces frame parameters; "{a}" and "{A}" count as one, and "{b}" in quotes is still a
    // parameter.
    ApplicationOption.QueryParamStartChar = "{";
    ApplicationOption.QueryParamEndChar = "}";
    form->SetSQLText("select {a}, {A}, '{b}'");
    form->SetParamGridVisible(true);
    EXPECT_TRUE(form->IsParamGridVisible());
    // The shown grid gets a height of 100.
    EXPECT_EQ(form->ParamGrid()->height(), 100);
    form->DetectParameters();
    TVgDataGrid* grid = form->ParamGrid();
    // Three rows: the heading row, then a and b. Cells and CellDisplayText take the column first:
    // column 1 holds names, column 2 holds values.
    ASSERT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->CellDisplayText(1, 0), QStringLiteral("パラメータ名"));
    EXPECT_EQ(grid->CellDisplayText(2, 0), QStringLiteral("値"));
    EXPECT_EQ(grid->Cells(1, 1), "a");
    EXPECT_EQ(grid->Cells(1, 2), "b");
    EXPECT_EQ(grid->Col(), 2); // the names cannot be selected

    // Typing into the value cells.
    grid->MoveCurrent(2, 1);
    grid->ShowEditor();
    grid->SetEditText(2, 1, "1");
    grid->MoveCurrent(2, 2);
    grid->SetEditText(2, 2, "x");
    form->PrepareSQL();
    // Both spellings of a get the value 1, and the quoted marker is replaced as well.
    EXPECT_EQ(form->SQL(), "select 1, 1, 'x'");
    form->SetParamGridVisible(false);
    EXPECT_FALSE(form->IsParamGridVisible());
}

TEST_F(QueryDocument, AnEmptyValueStopsThePreparationOnItsRow)
{
    ApplicationOption.QueryParamStartChar = "{";
    ApplicationOption.QueryParamEndChar = "}";
    form->SetSQLText("select {a}, {b}");
    form->DetectParameters();
    // Only a gets a value, so b's empty value must stop the preparation.
    form->ParamGrid()->SetEditText(2, 1, "1");
    try {
        form->PrepareSQL();
        FAIL() << "no error";
    } catch (const EVgError& error) {
        // The message names the marker with its delimiters.
        EXPECT_EQ(error.message(), QStringLiteral("パラメータ: {b} を指定してください。"));
    }
    // The current row moves to b's row, so the user lands on the value to fill in.
    EXPECT_EQ(form->ParamGrid()->Row(), 2);
    // A stopped preparation remembers no values.
    EXPECT_TRUE(form->ParamValues().isEmpty());
}

TEST_F(QueryDocument, EnteringTheGridKeepsTypedAndRememberedValues)
{
    ApplicationOption.QueryParamStartChar = "{";
    ApplicationOption.QueryParamEndChar = "}";
    // Prepared values are remembered while this setting is on.
    ApplicationOption.QueryStorePamamValues = true;
    form->SetParamGridVisible(true);
    form->SetSQLText("select {a}, {b}");
    form->DetectParameters();
    form->ParamGrid()->SetEditText(2, 1, "'x, \"y\"'");
    form->ParamGrid()->SetEditText(2, 2, "2");
    form->PrepareSQL();
    // Values go into the SQL verbatim, quotes and commas included.
    EXPECT_EQ(form->SQL(), "select 'x, \"y\"', 2");
    EXPECT_FALSE(form->ParamValues().isEmpty());

    // A new marker, a value typed since the run, then the grid gets the focus.
    form->SetSQLText("select {a}, {b}, {c}");
    form->ParamGrid()->SetEditText(2, 2, "typed");
    Focus(form->SQLEditor());
    Focus(form->ParamGrid());
    TVgDataGrid* grid = form->ParamGrid();
    // Entering the grid detected again: heading, a, b and c.
    ASSERT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->Cells(2, 1), "'x, \"y\"'");
    // The value typed since the run wins over the remembered "2".
    EXPECT_EQ(grid->Cells(2, 2), "typed");
    EXPECT_EQ(grid->Cells(2, 3), "");

    // Update-parameters: detection and the remembered values only.
    form->DetectParameters();
    // RestoreParamValues puts the remembered values back, overwriting the typed "typed" with "2".
    form->RestoreParamValues();
    EXPECT_EQ(grid->Cells(2, 1), "'x, \"y\"'");
    EXPECT_EQ(grid->Cells(2, 2), "2");

    // With the setting off the next run forgets the values.
    ApplicationOption.QueryStorePamamValues = false;
    form->ParamGrid()->SetEditText(2, 3, "3");
    // A run with the setting off clears the remembered values.
    form->PrepareSQL();
    EXPECT_TRUE(form->ParamValues().isEmpty());
    form->DetectParameters();
    form->RestoreParamValues();
    // Nothing is remembered any more, so restoring leaves a's value empty.
    EXPECT_EQ(grid->Cells(2, 1), "");
}

TEST_F(QueryDocument, ClosingWithTheFocusInTheResultPaneOrParameterGridTouchesNothingFreed)
{
    // Freeing the focused child moves the focus while the document is half destroyed: neither
    // the deactivation watch (which would post the result's pending edit from members being
    // freed) nor the grid's enter watch may run then. Closing posts nothing: the main window
    // posts before it leaves a tab.
    using namespace MainDataTestKit;
    TargetDatabase target(Engine::NativeSqlite);
    DataModuleFixture fixture;
    // The native SQLite target gets a table that the query below reads.
    target.CreateTable(2);
    fixture.data->Connect(target.connectionString());
    // Editing data must be allowed, so the result grid accepts the change below as a pending edit.
    ApplicationOption.QueryCanEditData = true;
    const struct {
        const char* Name;
        std::function<QWidget*(TQueryContentForm*)> Focused;
    } cases[] = {
        {"result memo", [](TQueryContentForm* f) -> QWidget* { return f->ResultMemo(); }},
        {"parameter grid", [](TQueryContentForm* f) -> QWidget* { return f->ParamGrid(); }},
        {"editor", [](TQueryContentForm* f) -> QWidget* { return f->SQLEditor(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        form->SetParamGridVisible(true);
        form->SetSQLText(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(target.table()));
        form->ExecuteQuery();
        QAbstractItemModel* model = form->ResultGrid()->model();
        // A pending edit tagged with the case name; finding it committed would mean the close
        // posted it.
        ASSERT_TRUE(model->setData(model->index(0, 1), QString::fromLatin1(c.Name)));
        // The result memo lives on the text page, which must be current before the memo can take
        // the focus.
        if (c.Focused(form) == form->ResultMemo())
            form->ResultPageControl()->setCurrentWidget(form->TextTabSheet());
        QWidget* focused = c.Focused(form);
        Focus(focused);
        // The focus may rest on a child of the widget, such as a cell editor, rather than on the
        // widget itself.
        ASSERT_TRUE(focused->hasFocus() || focused->isAncestorOf(QApplication::focusWidget()));
        // QPointer turns null once the form is destroyed, showing that deleting the tab freed it.
        QPointer<TQueryContentForm> watched(form);
        delete tab;
        // Handles any deferred deletes and the focus moves caused by freeing the focused child.
        QApplication::processEvents();
        EXPECT_TRUE(watched.isNull());
        EXPECT_EQ(target.CommittedRowsWhere(QStringLiteral("name = '%1'").arg(c.Name)), 0);
        // The focus rests on nothing or on the page control, never on something freed.
        QWidget* now = QApplication::focusWidget();
        EXPECT_TRUE(!now || now == pages.get() || pages->isAncestorOf(now));
        // A fresh document, since the previous tab and form were freed.
        NewDocument();
    }
}

TEST_F(QueryDocument, EnteringTheGridAfterADetectionWithoutRestoreBringsBackTheRememberedValue)
{
    ApplicationOption.QueryParamStartChar = "{";
    ApplicationOption.QueryParamEndChar = "}";
    ApplicationOption.QueryStorePamamValues = true;
    form->SetParamGridVisible(true);
    form->SetSQLText("select {a}");
    form->DetectParameters();
    form->ParamGrid()->SetEditText(2, 1, "5");
    form->PrepareSQL();
    // Remembered values read as name=value pairs.
    EXPECT_EQ(form->ParamValues(), "a=5");
    // The parameter-panel command: hide, show and detect, which empties the cells.
    form->SetParamGridVisible(false);
    form->SetParamGridVisible(true);
    form->DetectParameters();
    // Detection alone leaves the value cell empty.
    EXPECT_EQ(form->ParamGrid()->Cells(2, 1), "");
    Focus(form->SQLEditor());
    Focus(form->ParamGrid());
    // Entering the grid brings back the remembered 5 without an explicit restore.
    EXPECT_EQ(form->ParamGrid()->Cells(2, 1), "5");
    form->PrepareSQL();
    // The restored value is the one the next preparation uses.
    EXPECT_EQ(form->SQL(), "select 5");
}
