// The query document's editing and search commands on its active editor: find and replace with
// their dialogs and the replace question, go to line, splitting at commas, conversions, line
// commands, formatting, keyword expansion, and undo on the focused control.
#include "../core/MainDataTestKit.h"
#include "Common/StrCnv.h"
#include "Common/VgError.h"
#include "ScriptedPrompter.h"
#include "core/AppOption.h"
#include "documents/FocusedEditCommands.h"
#include "documents/QueryContentFormM.h"
#include "documents/VgDataGrid.h"
#include "documents/VgDataGridInplaceEdit.h"
#include "editor/EditorReplaceFormM.h"
#include "core/HistoryComboBox.h"
#include "editor/EditorSearchFormM.h"
#include "editor/VgEditor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTimer>
#include <functional>

// Lets googletest print a QString in a failed expectation as its text rather than as raw bytes.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

using namespace MainDataTestKit;

namespace {

// The values a test enters into the search or replace dialog. The defaults give a forward,
// plain-text search that ignores letter case and asks nothing, so each case names only what
// differs.
struct SearchAnswer {
    QString Search;
    QString Replacement;
    bool EscSeq = false;
    bool Regexp = false;
    bool Forward = true;
    bool Confirm = false;
    bool MatchCase = false;
    bool WholeWord = false;
};

// Each test gets a fresh query tab inside a shown tab widget, with the global dialog pointers
// aimed at this fixture's own search and replace dialogs.
class QueryEditorCommands : public testing::Test {
protected:
    void SetUp() override
    {
        // The option is global, so it is reset here; a test that turns it on cannot leave find
        // marks on for the tests after it.
        ApplicationOption.SearchHighlight = false;
        // The form's Find and Replace open the dialogs these pointers name, which are the ones
        // that RunFind and RunReplace fill.
        EditorSearchForm = &searchForm;
        EditorReplaceForm = &replaceForm;
        // The window is shown and made active so that focus checks work. processEvents lets the
        // show and the activation take effect before the test starts.
        pages.resize(900, 700);
        // The tab sheet is parented to the tab widget, which owns it; form is that sheet's content
        // form, cast to the query type.
        tab = TContentTabSheet::Create<TQueryContentTabSheet>(&pages);
        pages.addTab(tab, QStringLiteral("Untitled1"));
        form = static_cast<TQueryContentForm*>(tab->Form());
        pages.show();
        QApplication::setActiveWindow(&pages);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // Cleared so the globals never point at dialogs that are destroyed with the fixture.
        EditorSearchForm = nullptr;
        EditorReplaceForm = nullptr;
    }

    // Every helper asks the form for its active editor on each call instead of keeping a pointer
    // to one editor.
    TVgEditor* Editor() const { return form->ActiveEditor(); }
    QString Text() const { return Editor()->toPlainText(); }
    // Replaces the whole SQL text and collapses the selection to the caret. The default caret is
    // the start of the text.
    void SetText(const QString& text, int caret = 0)
    {
        form->SetSQLText(text);
        Select(caret, caret);
    }
    // The anchor is set first, then the position with KeepAnchor. A position before the anchor
    // gives a backward selection.
    void Select(int anchor, int position)
    {
        QTextCursor cursor = Editor()->textCursor();
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        Editor()->setTextCursor(cursor);
    }
    // QTextCursor reports line breaks in a selection as U+2029. They are turned into '\n' so the
    // result can be compared with plain literals.
    QString Selected() const { return Editor()->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n'); }

    // Fills the dialog and presses its button once it runs modally.
    static void Fill(TEditorSearchForm& dialog, const SearchAnswer& answer)
    {
        dialog.SearchStringCombo->setEditText(answer.Search);
        dialog.EscSeqCheck->setChecked(answer.EscSeq);
        dialog.RegexpCheck->setChecked(answer.Regexp);
        dialog.MatchCaseCheck->setChecked(answer.MatchCase);
        dialog.WholeWordCheck->setChecked(answer.WholeWord);
        // In the direction group, button 0 is forward and button 1 is backward.
        dialog.DirectionButtons->button(answer.Forward ? 0 : 1)->setChecked(true);
    }
    void RunFind(const SearchAnswer& answer)
    {
        // The zero timer fires only once the modal dialog's event loop spins inside form->Find().
        // The reference to answer is therefore still valid when the lambda runs. searchForm is the
        // timer's context object.
        QTimer::singleShot(0, &searchForm, [&] {
            Fill(searchForm, answer);
            searchForm.DefaultButton->click();
        });
        form->Find();
    }
    void RunReplace(const SearchAnswer& answer, bool all)
    {
        // all is captured by value. It chooses Replace All or the default button, which replaces a
        // single hit.
        QTimer::singleShot(0, &replaceForm, [&, all] {
            Fill(replaceForm, answer);
            replaceForm.ReplaceStringCombo->setEditText(answer.Replacement);
            replaceForm.ConfirmReplaceCheck->setChecked(answer.Confirm);
            (all ? replaceForm.ReplaceAllButton : replaceForm.DefaultButton)->click();
        });
        form->Replace();
    }

    // Gives scripted answers to message boxes and input prompts, and records each message with the
    // point where it was shown. Members are destroyed in reverse order, so the tab widget and its
    // tab go before the dialogs, the data module and the prompter.
    ScriptedPrompter prompter;
    DataModuleFixture data; // the seed keywords of the system database
    TEditorSearchForm searchForm;
    TEditorReplaceForm replaceForm;
    QTabWidget pages;
    // Neither pointer owns anything; the tab belongs to pages.
    TContentTabSheet* tab = nullptr;
    TQueryContentForm* form = nullptr;
};

} // namespace

// --- find -----------------------------------------------------------------------------------------

TEST_F(QueryEditorCommands, AnEscapedLineBreakMatchesAcrossLinesWithRegularExpressionsOnly)
{
    // The C++ literal "a\\nb" is the typed text a, backslash, n, b.
    SetText("xa\nby");
    RunFind({.Search = "a\\nb", .EscSeq = true, .Regexp = true});
    EXPECT_EQ(Selected(), "a\nb");
    // The editor keeps an escaped line break as CR LF in the find text it stores for later
    // searches.
    EXPECT_EQ(Editor()->FindText(), "a\\r\\nb");
    // Without regular expressions a line break is never matched.
    Select(0, 0);
    RunFind({.Search = "a\\nb", .EscSeq = true});
    EXPECT_EQ(Selected(), "");
    // An escaped backslash before "n" is a backslash and an "n", not a line break.
    SetText("one\nx\\ny");
    // The typed text is x, two backslashes, n, y. With escapes on, the two backslashes make one
    // literal backslash, so the match is the four characters x\ny.
    RunFind({.Search = "x\\\\ny", .EscSeq = true});
    EXPECT_EQ(Selected(), "x\\ny");
    EXPECT_EQ(Editor()->FindText(), "x\\\\ny");
    EXPECT_EQ(pages.focusWidget(), Editor()); // the focus of its window, once the dialog is gone
}

TEST_F(QueryEditorCommands, FindMarksFollowTheSettingAndTheToggleFlipsIt)
{
    // Both hits start at a multiple of 4 (positions 0 and 4), which the later selectionStart
    // checks rely on.
    SetText("abc abc");
    ApplicationOption.SearchHighlight = true;
    RunFind({.Search = "abc"});
    EXPECT_TRUE(Editor()->ExMarks()->FindMark()->Visible());
    form->ToggleFindHighlight();
    EXPECT_FALSE(ApplicationOption.SearchHighlight);
    EXPECT_FALSE(Editor()->ExMarks()->FindMark()->Visible());
    // The first find selected 0 to 3, so the next hit starts at 4.
    form->FindNext();
    EXPECT_EQ(Editor()->textCursor().selectionStart(), 4);
    // From the end of the text, FindPrevious steps back to 4 and then to 0.
    Select(7, 7);
    form->FindPrevious();
    EXPECT_EQ(Editor()->textCursor().selectionStart(), 4);
    form->FindPrevious();
    EXPECT_EQ(Editor()->textCursor().selectionStart(), 0);
    // A pattern that does not compile finds nothing and says nothing.
    RunFind({.Search = "(", .Regexp = true});
    EXPECT_TRUE(prompter.Messages().isEmpty());
}

// --- replace --------------------------------------------------------------------------------------

TEST_F(QueryEditorCommands, ReplaceAllAsksAtTheCaretAndFollowsTheAnswers)
{
    // Each case queues its answers in order. "No, YesToAll" leaves the first a and replaces the
    // other three after only two questions. "Yes, Cancel" replaces the first a and stops at the
    // second.
    const struct {
        const char* Name;
        QList<QMessageBox::StandardButton> Answers;
        QString Result;
    } cases[] = {
        {"no to every hit", {QMessageBox::No, QMessageBox::No, QMessageBox::No, QMessageBox::No}, "a a a a"},
        {"all at the second", {QMessageBox::No, QMessageBox::YesToAll}, "a b b b"},
        {"cancel after one yes", {QMessageBox::Yes, QMessageBox::Cancel}, "b a a a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetText("a a a a");
        // The prompter keeps its messages across cases, so the count is measured from this
        // baseline.
        const int asked = int(prompter.Messages().size());
        for (QMessageBox::StandardButton answer : c.Answers)
            prompter.AnswerMessage(answer);
        RunReplace({.Search = "a", .Replacement = "b", .Confirm = true}, true);
        EXPECT_EQ(Text(), c.Result);
        // Exactly one question per queued answer: none is asked after YesToAll or Cancel.
        EXPECT_EQ(prompter.Messages().size() - asked, c.Answers.size());
        EXPECT_EQ(prompter.Messages().last().text, QStringLiteral("置換しますか？"));
        EXPECT_TRUE(prompter.AllAnswersUsed());
    }
    // The question stands one row below the caret of the hit it asks about.
    SetText("a\na");
    prompter.AnswerMessage(QMessageBox::No);
    prompter.AnswerMessage(QMessageBox::No);
    RunReplace({.Search = "a", .Replacement = "b", .Confirm = true}, true);
    const QList<QPoint>& points = prompter.MessagePoints();
    ASSERT_GE(points.size(), 2);
    const QPoint secondRow = Editor()->viewport()->mapToGlobal(Editor()->cursorRect().topLeft());
    // The last question is one row below the top of the caret's row. The two questions are one row
    // apart, because their hits are on consecutive rows.
    EXPECT_EQ(points.last().y(), secondRow.y() + Editor()->RowHeight());
    EXPECT_EQ(points.last().y() - points[points.size() - 2].y(), Editor()->RowHeight());
}

TEST_F(QueryEditorCommands, ReplaceAllReplacesEveryHitOnceInBothDirections)
{
    const struct {
        const char* Name;
        const char* Text;
        SearchAnswer Answer;
        const char* Result;
    } cases[] = {
        {"forward, replacement holds the text", "a a a", {.Search = "a", .Replacement = "aa"}, "aa aa aa"},
        {"backward, replacement holds the text", "a a a", {.Search = "a", .Replacement = "aa", .Forward = false},
         "aa aa aa"},
        {"backward, escape sequence", "x x x", {.Search = "x", .Replacement = "\\t", .EscSeq = true, .Forward = false},
         "\t \t \t"},
        {"backward, group references", "xy xy",
         {.Search = "x", .Replacement = "\\0\\0", .EscSeq = true, .Regexp = true, .Forward = false}, "xxy xxy"},
        {"backward, shorter", "abc abc abc", {.Search = "abc", .Replacement = "", .Forward = false}, "  "},
        {"no hit", "abc", {.Search = "zz", .Replacement = "y"}, "abc"},
        {"forward over lines, whole words", "a ab\na a", {.Search = "a", .Replacement = "b", .EscSeq = true}, "b bb\nb b"},
        {"empty search text", "abc", {.Search = "", .Replacement = "y"}, "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The caret starts at the start of the text for a forward run and at its end for a
        // backward run, so every hit lies in the searched range.
        SetText(c.Text, c.Answer.Forward ? 0 : int(QString(c.Text).size()));
        RunReplace(c.Answer, true);
        EXPECT_EQ(Text(), QString(c.Result));
    }
    // From the caret on, or before it; the caret ends behind the last replacement, or at the
    // start of the first.
    SetText("a a a a", 3);
    RunReplace({.Search = "a", .Replacement = "bb"}, true);
    EXPECT_EQ(Text(), "a a bb bb");
    EXPECT_EQ(Editor()->textCursor().position(), 9);
    SetText("a a a a", 3);
    RunReplace({.Search = "a", .Replacement = "bb", .Forward = false}, true);
    EXPECT_EQ(Text(), "bb bb a a");
    EXPECT_EQ(Editor()->textCursor().position(), 0);
    // A find across lines goes hit by hit.
    SetText("a\nb a\nb");
    RunReplace({.Search = "a\\nb", .Replacement = "-", .EscSeq = true, .Regexp = true}, true);
    EXPECT_EQ(Text(), "- -");
    // Escaped line breaks become one line break of the document, no CR left.
    SetText("a;b");
    RunReplace({.Search = ";", .Replacement = ";\\n", .EscSeq = true}, true);
    EXPECT_EQ(Text(), "a;\nb");
    // Two blocks show that the escaped line break became one document line break.
    EXPECT_EQ(Editor()->document()->blockCount(), 2);
}

TEST_F(QueryEditorCommands, ReplaceAllReplacesTheMatchesOfTheTextAsItStoodWithAndWithoutQuestions)
{
    // Each match of the text before the first replacement is replaced once, whatever the
    // replacements make of the text around the next one: asked hit by hit, answered "yes to
    // all" at once, or not asked at all.
    const struct {
        const char* Name;
        const char* Text;
        SearchAnswer Answer;
        int Hits;
        const char* Result;
    } cases[] = {
        {"start of line", "aaa\naaa", {.Search = "^a", .Regexp = true}, 2, "aa\naa"},
        {"end of line, backward", "aaa\naaa", {.Search = "a$", .Regexp = true, .Forward = false}, 2, "aa\naa"},
        {"end of line", "aaa\naaa", {.Search = "a$", .Regexp = true}, 2, "aa\naa"},
        {"word start", "aa ab", {.Search = "\\ba", .Regexp = true}, 2, "a b"},
        {"look-behind", "abbb", {.Search = "(?<=a)b", .Regexp = true}, 1, "abb"},
        {"look-ahead, backward", "aab", {.Search = "a(?=b)", .Regexp = true, .Forward = false}, 1, "ab"},
        {"empty matches are no hits", "axxbc", {.Search = "x*", .Replacement = "y", .Regexp = true}, 1, "aybc"},
        {"replacement joins a new match", "aabb", {.Search = "ab"}, 1, "ab"},
        {"replacement holds the text", "a a", {.Search = "a", .Replacement = "aa"}, 2, "aa aa"},
        {"letter case ignored", "aAa", {.Search = "A", .Replacement = "x"}, 3, "xxx"},
        {"letter case counts", "aAa", {.Search = "A", .Replacement = "x", .MatchCase = true}, 1, "axa"},
        {"whole words", "ab a ba a", {.Search = "a", .Replacement = "a a", .WholeWord = true}, 2, "ab a a ba a a"},
        {"group references", "ab ab", {.Search = "(a)(b)", .Replacement = "\\2\\1", .EscSeq = true, .Regexp = true}, 2,
         "ba ba"},
        {"across lines", "a\nb\nb", {.Search = "\\nb", .Replacement = "", .EscSeq = true, .Regexp = true}, 2, "a"},
    };
    // The three ways a Replace All can be answered, as described above.
    enum { kEachYes, kYesToAll, kNoQuestion };
    for (const auto& c : cases) {
        for (const int way : {kEachYes, kYesToAll, kNoQuestion}) {
            SCOPED_TRACE(std::string(c.Name) + (way == kEachYes ? ", each yes" : way == kYesToAll ? ", yes to all" : ", unasked"));
            SetText(c.Text, c.Answer.Forward ? 0 : int(QString(c.Text).size()));
            const qsizetype asked = prompter.Messages().size();
            // Each-yes needs one answer per hit, yes-to-all needs one answer, and unasked needs
            // none.
            const int answers = way == kEachYes ? c.Hits : way == kYesToAll ? 1 : 0;
            for (int i = 0; i < answers; ++i)
                prompter.AnswerMessage(way == kEachYes ? QMessageBox::Yes : QMessageBox::YesToAll);
            SearchAnswer answer = c.Answer;
            // The confirmation box is ticked only when questions are expected.
            answer.Confirm = way != kNoQuestion;
            RunReplace(answer, true);
            EXPECT_EQ(Text(), QString(c.Result));
            // Together with AllAnswersUsed, this shows that exactly the queued number of questions
            // was asked.
            EXPECT_EQ(prompter.Messages().size() - asked, answers);
            EXPECT_TRUE(prompter.AllAnswersUsed());
        }
    }
}

TEST_F(QueryEditorCommands, ReplacingOneHitTakesTheNextAndLeavesASelectionWhenThereIsNone)
{
    // The caret at 1 is inside the first abc, so the next hit begins at 4 and becomes X.
    SetText("abc abc", 1);
    RunReplace({.Search = "abc", .Replacement = "X"}, false);
    EXPECT_EQ(Text(), "abc X");
    // The selection "c X" is no match and no abc follows it, so both the text and the selection
    // stay as they were.
    Select(2, 5);
    RunReplace({.Search = "abc", .Replacement = "X"}, false);
    EXPECT_EQ(Text(), "abc X");
    EXPECT_EQ(Selected(), "c X");
}

// --- go to line, split, format, expand ----------------------------------------------------------

TEST_F(QueryEditorCommands, GoToLineTakesLogicalLinesAndIgnoresWhatIsNotANumber)
{
    // "line one\n" is 9 characters, so position 13 is column 4 of line two.
    SetText("line one\nline two\nline three", 4);
    const struct {
        const char* Answer; // nullptr: cancelled
        int Line;           // -1: the caret stays where it was
    } cases[] = {
        {"2", 1}, {"abc", -1}, {"", -1}, {"1.5", -1}, {"99999999999", -1}, {nullptr, -1},
        {"0", 0}, {"-3", 0}, {"99", 2}, {"3", 2}, {"1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer ? c.Answer : "(cancel)");
        Select(13, 13); // inside line two
        // One scripted answer, or a cancel, is queued for the prompt that GoToLine shows.
        if (c.Answer)
            prompter.AnswerInput(QString::fromUtf8(c.Answer));
        else
            prompter.CancelInput();
        form->GoToLine();
        const QTextCursor cursor = Editor()->textCursor();
        if (c.Line < 0) {
            EXPECT_EQ(cursor.position(), 13);
        } else {
            EXPECT_EQ(cursor.blockNumber(), c.Line);
            EXPECT_EQ(cursor.positionInBlock(), 0);
        }
    }
    // Under word wrap line N is still the N-th logical line, whatever rows the first one takes.
    TEditorSettings settings = Editor()->Settings();
    settings.WordWrap = true;
    settings.WrapByte = 20;
    Editor()->SetSettings(settings);
    SetText(QString(200, u'w') + "\nsecond\nthird");
    ASSERT_GT(Editor()->RowCount(), 3);
    prompter.AnswerInput("3");
    form->GoToLine();
    EXPECT_EQ(Editor()->textCursor().block().text(), "third");
}

TEST_F(QueryEditorCommands, SplittingAtCommasBreaksAfterEveryCommaAndSavesCrLf)
{
    // The comma inside the quotes gets a break too.
    SetText("a,b,'c,d'", 5);
    form->SplitCommasToLines();
    EXPECT_EQ(Text(), "a,\nb,\n'c,\nd'");
    EXPECT_FALSE(Text().contains(u'\r'));
    // After the split the editor's find text is "," with only the escape-sequence option set.
    EXPECT_EQ(Editor()->FindText(), ",");
    EXPECT_EQ(Editor()->ExSearchOptions(), ExSearchOptionBit(soEscSeq));
    const QString path = TestEnv::NewTempDir() + "/split.sql";
    ASSERT_TRUE(form->SaveFile(path, teUTF8));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The editor holds bare line breaks, and saving as UTF-8 writes each one as CR LF.
    EXPECT_EQ(file.readAll(), QByteArray("a,\r\nb,\r\n'c,\r\nd'"));
}

TEST_F(QueryEditorCommands, FormattingReplacesTheSelectionOrLeavesEverythingOnFailure)
{
    SetText("select a,b from t");
    // The whole text is selected, which is the selection that FormatSelection works on.
    Select(0, int(Text().size()));
    form->FormatSelection();
    EXPECT_NE(Text(), "select a,b from t");
    // Only the fact of a change is checked, and a keyword in either letter case.
    EXPECT_TRUE(Text().contains("FROM") || Text().contains("from"));

    // Two literals with only a blank between them: the formatter refuses them.
    SetText("'a' 'b'");
    Select(0, int(Text().size()));
    // The undo count is taken before the failing call to show that the call adds no undo step.
    const int undoSteps = Editor()->document()->availableUndoSteps();
    try {
        form->FormatSelection();
        FAIL() << "no error";
    } catch (const EVgError& error) {
        // The formatter's failure reaches the caller as an EVgError carrying this message.
        EXPECT_EQ(error.message(), QStringLiteral("SQLの解析に失敗しました"));
    }
    EXPECT_EQ(Text(), "'a' 'b'");
    EXPECT_EQ(Editor()->document()->availableUndoSteps(), undoSteps);
}

TEST_F(QueryEditorCommands, KeywordExpansionReplacesTheWordJustTyped)
{
    const struct {
        const char* Text;
        const char* Result;
    } cases[] = {
        {"sel", "SELECT "},        // the seed shortcut, typed in lower case
        {"x = sel", "x = SELECT "},
        {"selec", "SELECT "},      // a keyword that starts with the word
        {"zzzq", "zzzq"},          // none: unchanged
        {"x ", "x "},              // nothing before the caret
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // The caret goes after the typed text, which is where expansion looks for the word.
        SetText(QString::fromUtf8(c.Text), int(QString::fromUtf8(c.Text).size()));
        form->ExpandShortcutAtCaret();
        EXPECT_EQ(Text(), QString::fromUtf8(c.Result));
    }
}

// --- conversions and line commands -------------------------------------------------------------

TEST_F(QueryEditorCommands, ConversionsWorkOnTheSelectionOnly)
{
    const QString text = QStringLiteral("ｶﾞabc");
    const struct {
        void (TQueryContentForm::*Command)();
        quint32 Flags;
    } cases[] = {
        {&TQueryContentForm::ConvertToUpper, 0x200},     {&TQueryContentForm::ConvertToLower, 0x100},
        {&TQueryContentForm::ConvertToHalfWidth, 0x400000}, {&TQueryContentForm::ConvertToFullWidth, 0x800000},
        {&TQueryContentForm::ConvertToHiragana, 0x100000},  {&TQueryContentForm::ConvertToKatakana, 0x200000},
    };
    // Commands are called through std::invoke: GCC 12's undefined-behaviour sanitizer takes the
    // member-pointer call (form->*c.Command)() in this loop for a member access through null.
    for (const auto& c : cases) {
        // The whole text selected: the command must give exactly what StrConv gives for its flag.
        SetText(text);
        Select(0, int(text.size()));
        std::invoke(c.Command, form);
        EXPECT_EQ(Text(), StrConv(text, c.Flags)) << c.Flags;
        // A caret at 2 with no selection: the command leaves the text unchanged.
        SetText(text, 2);
        std::invoke(c.Command, form);
        EXPECT_EQ(Text(), text) << c.Flags;
    }
    SetText(text);
    Select(0, int(text.size()));
    form->ConvertToFullWidth();
    // The two half-width characters become one full-width kana, and abc becomes full-width
    // letters.
    EXPECT_EQ(Text(), QStringLiteral("ガａｂｃ"));
}

TEST_F(QueryEditorCommands, LineCommandsLeaveALineSelectedOnlyAtColumnZeroAloneAndUndoInOneStep)
{
    TEditorSettings settings = Editor()->Settings();
    // Four spaces per indent, which the SpaceIndent case expects.
    settings.TabSpaceCount = 4;
    Editor()->SetSettings(settings);
    const struct {
        void (TQueryContentForm::*Do)();
        void (TQueryContentForm::*Undo)();
        const char* Done;
    } cases[] = {
        {&TQueryContentForm::CommentSelection, &TQueryContentForm::UncommentSelection, "--a\n--b\nc"},
        {&TQueryContentForm::TabIndent, &TQueryContentForm::TabUnindent, "\ta\n\tb\nc"},
        {&TQueryContentForm::SpaceIndent, &TQueryContentForm::SpaceUnindent, "    a\n    b\nc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Done);
        SetText("a\nb\nc");
        // "a\nb\nc": position 4 is column 0 of the third line, so only the first two lines change.
        Select(0, 4); // up to column 0 of the third line
        std::invoke(c.Do, form);
        EXPECT_EQ(Text(), QString(c.Done));
        // One undo must restore the text, which shows the command was a single undo step.
        Editor()->undo();
        EXPECT_EQ(Text(), "a\nb\nc");
        Editor()->redo();
        // After redo, the selection again runs up to column 0 of the line holding c, and the
        // inverse command restores the text.
        Select(0, int(Text().indexOf(u'c')));
        std::invoke(c.Undo, form);
        EXPECT_EQ(Text(), "a\nb\nc");
    }
    // Uncommenting a line without the prefix leaves it alone.
    SetText("--a\nb");
    // "--a\n" is 4 characters, so position 5 takes in both lines.
    Select(0, 5);
    form->UncommentSelection();
    EXPECT_EQ(Text(), "a\nb");
}

TEST_F(QueryEditorCommands, UndoRedoAndSelectAllFollowTheFocusedControl)
{
    SetText("select {p}");
    form->SetParamGridVisible(true);
    // Detecting parameters fills the parameter grid from the {p} in the text.
    form->DetectParameters();
    TVgDataGrid* grid = form->ParamGrid();
    grid->MoveCurrent(2, 1);
    grid->ShowEditor();
    TVgDataGridInplaceEdit* cell = grid->CellEditor();
    ASSERT_NE(cell, nullptr);
    // The window is activated again and events are processed so that the cell really holds the
    // focus before any keys are sent.
    QApplication::setActiveWindow(&pages);
    cell->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), cell);
    for (const QChar c : QStringLiteral("42")) {
        // Qt::Key_0 plus the digit gives the key code, and the text argument gives the character
        // the cell inserts.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (c.unicode() - u'0'), Qt::NoModifier, QString(c));
        QApplication::sendEvent(cell, &press);
    }
    ASSERT_EQ(cell->text(), "42");
    // Commands go to whatever widget has focus. Here that is the cell, so Undo changes the cell
    // and not the SQL text.
    RunEditCommand(QApplication::focusWidget(), TEditCommand::SelectAll);
    EXPECT_EQ(cell->selectedText(), "42");
    RunEditCommand(QApplication::focusWidget(), TEditCommand::Undo);
    EXPECT_NE(cell->text(), "42");
    EXPECT_EQ(Text(), "select {p}");
    RunEditCommand(QApplication::focusWidget(), TEditCommand::Redo);
    EXPECT_EQ(cell->text(), "42");

    // Focus moves back to the SQL editor. The same three commands now act on its document.
    Editor()->setFocus();
    QApplication::processEvents();
    Editor()->insertPlainText("x");
    RunEditCommand(QApplication::focusWidget(), TEditCommand::SelectAll);
    EXPECT_EQ(Selected(), Text());
    RunEditCommand(QApplication::focusWidget(), TEditCommand::Undo);
    EXPECT_EQ(Text(), "select {p}");
    RunEditCommand(QApplication::focusWidget(), TEditCommand::Redo);
    EXPECT_EQ(Text(), "xselect {p}");
}
