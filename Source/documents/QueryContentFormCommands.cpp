// The editing and search commands of the query document, on its active editor: indent and
// comments, case and width conversion, find, replace, go to line, splitting at commas,
// formatting and keyword expansion.
#include "documents/QueryContentFormM.h"

#include "Common/StrCnv.h"
#include "core/AppOption.h"
#include "core/MainDataM.h"
#include "core/Prompter.h"
#include "documents/QueryCaretText.h"
#include "editor/EditorExSearch.h"
#include "editor/EditorReplaceFormM.h"
#include "editor/EditorSearchFormM.h"
#include "editor/VgSQLFmt.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The flags of the locale string mapping that StrConv takes.
constexpr quint32 kMapUpperCase = 0x200;
constexpr quint32 kMapLowerCase = 0x100;
constexpr quint32 kMapHalfWidth = 0x400000;
constexpr quint32 kMapFullWidth = 0x800000;
constexpr quint32 kMapHiragana = 0x100000;
constexpr quint32 kMapKatakana = 0x200000;

TExSearchOptions EscSeqOnly() { return ExSearchOptionBit(soEscSeq); }

} // namespace

// --- lines of the selection -----------------------------------------------------------------------

void TQueryContentForm::SpaceIndent() { ActiveEditor()->IndentLines(false); }
void TQueryContentForm::SpaceUnindent() { ActiveEditor()->UnindentLines(); }
void TQueryContentForm::TabIndent() { ActiveEditor()->IndentLines(true); }
void TQueryContentForm::TabUnindent() { ActiveEditor()->UnindentLines(); }
void TQueryContentForm::CommentSelection() { ActiveEditor()->CommentLines(); }
void TQueryContentForm::UncommentSelection() { ActiveEditor()->UncommentLines(); }

// --- conversions ----------------------------------------------------------------------------------

void TQueryContentForm::ReplaceSelection(const QString& text)
{
    TVgEditor* editor = ActiveEditor();
    QTextCursor cursor = editor->textCursor();
    if (!cursor.hasSelection() && text.isEmpty())
        return;
    cursor.insertText(text);
    editor->setTextCursor(cursor);
}

void TQueryContentForm::ConvertSelection(quint32 flags)
{
    const QString selected = SelectedText(ActiveEditor());
    if (selected.isEmpty())
        return;
    ReplaceSelection(StrConv(selected, flags));
}

void TQueryContentForm::ConvertToUpper() { ConvertSelection(kMapUpperCase); }
void TQueryContentForm::ConvertToLower() { ConvertSelection(kMapLowerCase); }
void TQueryContentForm::ConvertToHalfWidth() { ConvertSelection(kMapHalfWidth); }
void TQueryContentForm::ConvertToFullWidth() { ConvertSelection(kMapFullWidth); }
void TQueryContentForm::ConvertToHiragana() { ConvertSelection(kMapHiragana); }
void TQueryContentForm::ConvertToKatakana() { ConvertSelection(kMapKatakana); }

// --- find and replace -----------------------------------------------------------------------------

void TQueryContentForm::ShowFindMarks(TVgEditor* editor)
{
    editor->ExMarks()->FindMark()->SetVisible(ApplicationOption.SearchHighlight);
}

void TQueryContentForm::Find()
{
    if (!EditorSearchForm || EditorSearchForm->exec() != mrOk)
        return;
    TVgEditor* editor = ActiveEditor();
    ShowFindMarks(editor);
    const TExSearchOptions options = EditorSearchForm->GetSearchOptions();
    QString findText = EditorSearchForm->GetSearchText();
    if (EditorSearch::Has(options, soEscSeq))
        findText = EditorSearch::EscapedLineFeedsAsCrLf(findText);
    editor->SetFindText(findText);
    editor->SetExSearchOptions(options);
    if (EditorSearchForm->IsForward())
        editor->FindNext();
    else
        editor->FindPrev();
    editor->setFocus();
}

void TQueryContentForm::FindNext()
{
    TVgEditor* editor = ActiveEditor();
    ShowFindMarks(editor);
    editor->FindNext();
}

void TQueryContentForm::FindPrevious()
{
    TVgEditor* editor = ActiveEditor();
    ShowFindMarks(editor);
    editor->FindPrev();
}

void TQueryContentForm::Replace()
{
    if (!EditorReplaceForm)
        return;
    const int result = EditorReplaceForm->exec();
    if (result != mrOk && result != mrAll)
        return;
    TVgEditor* editor = ActiveEditor();
    ShowFindMarks(editor);
    const TExSearchOptions options = EditorReplaceForm->GetSearchOptions();
    editor->SetExSearchOptions(options);
    QString findText = EditorReplaceForm->GetSearchText();
    QString replacement = EditorReplaceForm->GetReplaceText();
    if (EditorSearch::Has(options, soEscSeq)) {
        findText = EditorSearch::EscapedLineFeedsAsCrLf(findText);
        replacement = EditorSearch::EscapedLineFeedsAsCrLf(replacement);
    }
    editor->SetFindText(findText);
    const bool forward = EditorReplaceForm->IsForward();
    if (result == mrOk) {
        if (forward ? editor->FindNext() : editor->FindPrev())
            editor->ReplaceHit(replacement);
        return;
    }
    ReplaceAll(editor, replacement, forward, EditorReplaceForm->GetConfirmReplace());
}

void TQueryContentForm::ReplaceAll(TVgEditor* editor, const QString& replacement, bool forward, bool confirm)
{
    // The hits are those of the text as it stands now, asked about or not: a replacement never
    // makes a hit of its own (an anchored pattern would otherwise match its own output).
    const QList<TTextHit> hits = editor->FindAll(forward);
    QTextCursor edit(editor->document());
    int shift = 0;        // what the replacements so far added before the next hit (forward)
    int caretAfter = -1;  // where the caret goes once done; -1 leaves the hit asked about last
    bool ask = confirm;
    bool inOneStep = false;
    for (const TTextHit& hit : hits) {
        const int start = hit.Start + shift;
        const int end = hit.End + shift;
        if (ask) {
            editor->SelectHit(start, end);
            caretAfter = -1;
            const QMessageBox::StandardButton answer = AskReplace(editor);
            if (answer == QMessageBox::Cancel)
                break;
            if (answer == QMessageBox::No)
                continue;
            ask = answer != QMessageBox::YesToAll;
        }
        // What is not asked about goes in as one edit step; moving the view's caret to every hit
        // would lay out its line each time.
        if (!ask && !inOneStep) {
            edit.beginEditBlock();
            inOneStep = true;
        }
        edit.setPosition(start);
        edit.setPosition(end, QTextCursor::KeepAnchor);
        edit.insertText(editor->ReplacementFor(replacement, hit.Groups));
        if (forward)
            shift += edit.position() - end;
        caretAfter = forward ? edit.position() : start;
    }
    if (inOneStep)
        edit.endEditBlock();
    if (caretAfter >= 0) {
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(caretAfter);
        editor->setTextCursor(cursor);
    }
}

QMessageBox::StandardButton TQueryContentForm::AskReplace(TVgEditor* editor)
{
    // Just below the hit, so that the question does not hide it.
    editor->ensureCursorVisible();
    const QRect caret = editor->cursorRect();
    const QPoint below = editor->viewport()->mapToGlobal(caret.topLeft() + QPoint(0, editor->RowHeight()));
    return Prompter().MessageAt(QStringLiteral("置換しますか？"), QMessageBox::Question,
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::YesToAll,
                                QMessageBox::Yes, below);
}

void TQueryContentForm::GoToLine()
{
    QString answer;
    if (!Prompter().InputText(QStringLiteral("指定行に移動"), QStringLiteral("行番号を入力してください"), answer, false))
        return;
    bool ok = false;
    const int line = answer.trimmed().toInt(&ok);
    if (!ok)
        return;
    TVgEditor* editor = ActiveEditor();
    editor->setFocus();
    // Lines as the left bar numbers them: logical lines, also under word wrap.
    editor->SetCaretLine(line - 1);
}

void TQueryContentForm::ToggleFindHighlight()
{
    ApplicationOption.SearchHighlight = !ApplicationOption.SearchHighlight;
    ActiveEditor()->ExMarks()->FindMark()->SetVisible(ApplicationOption.SearchHighlight);
}

void TQueryContentForm::SplitCommasToLines()
{
    TVgEditor* editor = ActiveEditor();
    editor->SetCaretPos(0, 0);
    editor->ExMarks()->FindMark()->SetVisible(false);
    editor->SetExSearchOptions(EscSeqOnly());
    editor->SetFindText(QStringLiteral(","));
    while (editor->FindNext())
        editor->ReplaceHit(QStringLiteral(",\\r\\n"));
}

// --- formatter and keywords -----------------------------------------------------------------------

void TQueryContentForm::FormatSelection()
{
    // FormatSQL raises before anything changes: the text and its undo steps stay as they were.
    const QString formatted = FormatSQL(SelectedText(ActiveEditor()));
    ReplaceSelection(formatted);
}

void TQueryContentForm::ExpandShortcutAtCaret()
{
    TVgEditor* editor = ActiveEditor();
    const QString word = WordBeforeCaret(editor->textCursor().selectionStart());
    if (word.isEmpty() || word == u" " || word == u"\r" || word == u"\n" || word == u"\t")
        return;
    const QString keyword = MainData ? MainData->FindKeyword(word) : QString();
    if (keyword.isEmpty())
        return;
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(cursor.selectionStart());
    editor->setTextCursor(cursor);
    editor->SelectTokenBeforeCaret();
    cursor = editor->textCursor();
    cursor.insertText(keyword + u' ');
    editor->setTextCursor(cursor);
}
