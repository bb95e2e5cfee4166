// The query document's completion and template drivers: which statement and word the pop-ups
// get, where they open, and how the editor's keys steer them while they show.
#include "documents/QueryContentFormM.h"

#include "Common/SQLUtils.h"
#include "core/AppOption.h"
#include "documents/QueryCaretText.h"
#include "editor/CompleteProposalFormM.h"
#include "editor/TemplateProposalFormM.h"
#include "editor/VgEditor.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace {

// Characters that are no part of a word being typed: accepting after one of them inserts at
// the caret instead of replacing a word.
bool IsWordDelimiter(QChar c)
{
    static const QString delimiters = QStringLiteral("()[]{};:,.+-*/=<>\"' \r\n\t");
    return delimiters.contains(c) || c == QChar::ParagraphSeparator;
}

// The logical line that holds a position and the position's index in it. The words before the
// caret end at a line break, so the line is all they need, however long the whole text is.
struct TCaretLine {
    QString Text;
    int Index = 0;

    bool IsDotBefore() const { return IsDotBeforeIndex(Text, Index); }
    QString WordBefore() const { return WordBeforeIndex(Text, Index); }
};

TCaretLine CaretLineOf(const TVgEditor* editor, int position)
{
    const QTextBlock block = editor->document()->findBlock(position);
    return {block.text(), position - block.position()};
}

TCaretLine SelectionStartLine(const TVgEditor* editor)
{
    return CaretLineOf(editor, editor->textCursor().selectionStart());
}

// Runs one step of the completion; a failing step only leaves its lists short.
template <class TStep>
void Guarded(bool& waiting, TStep step)
{
    try {
        step();
    } catch (const ECatalogPending&) {
        waiting = true;
    } catch (...) {
    }
}

} // namespace

void TQueryContentForm::CreateProposalTimers()
{
    m_proposalShowTimer = new QTimer(this);
    m_proposalShowTimer->setObjectName(QStringLiteral("ProposalShowTimer"));
    m_proposalShowTimer->setSingleShot(true);
    m_proposalShowTimer->setInterval(300);
    connect(m_proposalShowTimer, &QTimer::timeout, this, &TQueryContentForm::ProposalShowTimerTimer);
    m_proposalFilterTimer = new QTimer(this);
    m_proposalFilterTimer->setObjectName(QStringLiteral("ProposalFilterTimer"));
    m_proposalFilterTimer->setSingleShot(true);
    m_proposalFilterTimer->setInterval(300);
    connect(m_proposalFilterTimer, &QTimer::timeout, this, &TQueryContentForm::ProposalFilterTimerTimer);
}

bool TQueryContentForm::FillCompletion(TCompleteProposalForm& form)
{
    form.ClearAliases();
    form.ClearSchemaObjects();
    form.ClearColumns();
    form.ClearKeywords();
    TVgEditor* editor = ActiveEditor();
    // The split of an unchanged text is kept: a long script is not cut again at every fill.
    if (m_statementsStale || m_splitEditor != editor) {
        m_statementList.Split(m_textMirror.Text(editor->document()));
        m_statementsStale = false;
        m_splitEditor = editor;
    }
    const int offset = CaretCharIndex();
    QString statement;
    int pos = 0;
    for (int i = 0; i < m_statementList.Count(); ++i) {
        const TStatementItem& item = m_statementList.Items(i);
        if (item.StartPos <= offset && offset <= item.EndPos) {
            statement = item.SQL.toString();
            pos = offset - item.StartPos + 1;
            break;
        }
    }
    bool waiting = false;
    if (!statement.isEmpty()) {
        // The aliases of every sub-query around the caret, innermost first.
        int start = pos;
        int stop = pos + 1;
        for (;;) {
            QString inner;
            try {
                inner = GetEnclosingParentheses(statement, start, stop);
            } catch (...) {
                break;
            }
            if (inner.isEmpty())
                break;
            Guarded(waiting, [&] { form.CollectAliases(inner); });
        }
        Guarded(waiting, [&] { form.CollectAliases(statement); });
    }
    Guarded(waiting, [&] { form.LoadSchemaObjects(QString()); });
    QString word;
    Guarded(waiting, [&] {
        const TCaretLine line = SelectionStartLine(editor);
        word = RemoveTrailingDot(QualifiedWordBeforeIndex(line.Text, line.IsDotBefore() ? line.Index - 1 : line.Index));
        if (form.IsSchema(word))
            form.LoadSchemaObjects(word);
    });
    Guarded(waiting, [&] { form.LoadColumns(word); });
    Guarded(waiting, [&] { form.LoadKeywords(); });
    return waiting;
}

void TQueryContentForm::ShowCompletion()
{
    if (ApplicationOption.EditDisableInputSupport || !CompleteProposalForm)
        return;
    HideProposal();
    TCompleteProposalForm& form = *CompleteProposalForm;
    connect(&form, &TCompleteProposalForm::CatalogArrived, this, &TQueryContentForm::CompletionCatalogArrived,
            Qt::UniqueConnection);
    const bool waiting = FillCompletion(form);
    m_currentProposal = &form;
    PlaceProposal(form);
    TVgEditor* editor = ActiveEditor();
    const TCaretLine line = SelectionStartLine(editor);
    form.Execute(editor, line.IsDotBefore() ? QString() : line.WordBefore());
    m_completionWaitingCaret = waiting ? CaretCharIndex() : -1;
    editor->setFocus();
}

void TQueryContentForm::CompletionCatalogArrived()
{
    TCompleteProposalForm* form = CompleteProposalForm;
    if (!form || m_currentProposal != form || ApplicationOption.EditDisableInputSupport)
        return;
    TVgEditor* editor = ActiveEditor();
    if (form->isVisible() && form->TargetEditor() == editor) {
        // Shown: filled again in place, for the word typed so far.
        const bool waiting = FillCompletion(*form);
        form->RefreshList(SelectionStartLine(editor).WordBefore());
        m_completionWaitingCaret = waiting ? CaretCharIndex() : -1;
    } else if (m_completionWaitingCaret >= 0 && m_completionWaitingCaret == CaretCharIndex() && isVisible()) {
        // Nothing was there to show yet and the caret has stayed: the pop-up opens now.
        ShowCompletion();
    }
}

void TQueryContentForm::ShowTemplateProposal()
{
    if (ApplicationOption.EditDisableInputSupport || !TemplateProposalForm)
        return;
    HideProposal();
    m_currentProposal = TemplateProposalForm;
    PlaceProposal(*TemplateProposalForm);
    TVgEditor* editor = ActiveEditor();
    TemplateProposalForm->Execute(editor, QString());
    editor->setFocus();
}

void TQueryContentForm::HideProposal()
{
    m_completionWaitingCaret = -1;
    if (m_currentProposal && m_currentProposal->isVisible())
        m_currentProposal->hide();
}

void TQueryContentForm::PlaceProposal(TProposalForm& form)
{
    TVgEditor* editor = ActiveEditor();
    const QPoint caretTop = editor->viewport()->mapToGlobal(editor->cursorRect().topLeft());
    // The screen that holds the caret, which need not be the primary one.
    QScreen* screen = QGuiApplication::screenAt(caretTop);
    if (!screen)
        screen = editor->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 20, 1 << 20);
    form.move(ProposalPosition(caretTop, editor->RowHeight(), form.size(), area));
}

void TQueryContentForm::ProposalShowTimerTimer()
{
    m_proposalShowTimer->stop();
    if (SelectionStartLine(ActiveEditor()).IsDotBefore())
        ShowCompletion();
}

void TQueryContentForm::ProposalFilterTimerTimer()
{
    m_proposalFilterTimer->stop();
    if (m_currentProposal && m_currentProposal->isVisible())
        m_currentProposal->RefreshList(SelectionStartLine(ActiveEditor()).WordBefore());
}

bool TQueryContentForm::SQLEditorKeyDown(QKeyEvent* event)
{
    TProposalForm* proposal = m_currentProposal;
    if (!proposal || !proposal->isVisible())
        return false;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        QKeyEvent copy(QEvent::KeyPress, event->key(), event->modifiers());
        QCoreApplication::sendEvent(proposal->ProposalListView(), &copy);
        return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
        return true;
    case Qt::Key_Escape:
        proposal->hide();
        return true;
    default:
        return false;
    }
}

bool TQueryContentForm::SQLEditorKeyPress(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QString typed = event->text();
    bool usedUp = false;
    TProposalForm* proposal = m_currentProposal;
    if (proposal && proposal->isVisible()
        && (enter || typed == QLatin1String(".") || typed == QLatin1String(",") || typed == QLatin1String(" "))) {
        TVgEditor* editor = ActiveEditor();
        QTextCursor cursor = editor->textCursor();
        const QString line = cursor.block().text();
        const int at = cursor.positionInBlock();
        // The word being typed is replaced; after a delimiter the text goes in at the caret.
        if (at > 0 && !IsWordDelimiter(line[at - 1]))
            editor->SelectTokenBeforeCaret();
        proposal->Accept();
        usedUp = enter;
    }
    if (typed == QLatin1String(".") && !ApplicationOption.EditDisableInputSupport && !m_proposalShowTimer->isActive())
        m_proposalShowTimer->start();
    return usedUp;
}
