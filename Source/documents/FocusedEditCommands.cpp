#include "documents/FocusedEditCommands.h"

#include "documents/VgDataGrid.h"
#include "platform/grids/InplaceEdit.h"
#include "platform/grid/ResultGrid.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// --- edit boxes and text editors --------------------------------------------------------------

// What a text control's commands depend on.
struct TTextState {
    bool ReadOnly = false;
    bool Copyable = false; // something is selected that may leave the control
    bool UndoAvailable = false;
    bool RedoAvailable = false;
};

TTextState LineEditState(const QLineEdit* edit)
{
    // A password box gives nothing away; its own cut and copy refuse too.
    return {edit->isReadOnly(), edit->hasSelectedText() && edit->echoMode() == QLineEdit::Normal,
            edit->isUndoAvailable(), edit->isRedoAvailable()};
}

// A read-only text editor keeps the steps of the text the program wrote (the message lines):
// there the user has nothing to take back.
template <class TextEditor>
TTextState TextEditorState(const TextEditor* editor)
{
    const bool readOnly = editor->isReadOnly();
    const QTextDocument* document = editor->document();
    return {readOnly, editor->textCursor().hasSelection(), !readOnly && document->isUndoAvailable(),
            !readOnly && document->isRedoAvailable()};
}

bool OffersText(const TTextState& state, TEditCommand command)
{
    switch (command) {
    case TEditCommand::Cut: return state.Copyable && !state.ReadOnly;
    case TEditCommand::Copy: return state.Copyable;
    case TEditCommand::Paste: return !state.ReadOnly;
    case TEditCommand::SelectAll: return true;
    case TEditCommand::Undo: return state.UndoAvailable;
    case TEditCommand::Redo: return state.RedoAvailable;
    }
    return false;
}

// The line edit and both text editors name their slots alike.
template <class TextControl>
void PerformText(TextControl* control, TEditCommand command)
{
    switch (command) {
    case TEditCommand::Cut: control->cut(); break;
    case TEditCommand::Copy: control->copy(); break;
    case TEditCommand::Paste: control->paste(); break;
    case TEditCommand::SelectAll: control->selectAll(); break;
    case TEditCommand::Undo: control->undo(); break;
    case TEditCommand::Redo: control->redo(); break;
    }
}

bool Offers(const QLineEdit* edit, TEditCommand command) { return OffersText(LineEditState(edit), command); }
bool Offers(const QPlainTextEdit* editor, TEditCommand command) { return OffersText(TextEditorState(editor), command); }
bool Offers(const QTextEdit* editor, TEditCommand command) { return OffersText(TextEditorState(editor), command); }
void Perform(QLineEdit* edit, TEditCommand command) { PerformText(edit, command); }
void Perform(QPlainTextEdit* editor, TEditCommand command) { PerformText(editor, command); }
void Perform(QTextEdit* editor, TEditCommand command) { PerformText(editor, command); }

// --- grids --------------------------------------------------------------------------------------

bool Offers(const TResultGrid* grid, TEditCommand command)
{
    return command == TEditCommand::Copy && grid->HasSelectionToCopy();
}

void Perform(TResultGrid* grid, TEditCommand)
{
    grid->CopySelection();
}

bool Offers(const TVgDataGrid* grid, TEditCommand command)
{
    switch (command) {
    case TEditCommand::Cut: // in a read-only column it copies and leaves the cell
    case TEditCommand::Copy: return grid->HasCurrentCell();
    case TEditCommand::Paste: return grid->HasCurrentCell() && !grid->CurrentColumnReadOnly();
    default: return false;
    }
}

void Perform(TVgDataGrid* grid, TEditCommand command)
{
    switch (command) {
    case TEditCommand::Cut: grid->CutToClipboard(); break;
    case TEditCommand::Copy: grid->CopyToClipboard(); break;
    case TEditCommand::Paste: grid->PasteFromClipboard(); break;
    default: break;
    }
}

// Qt's item views copy their current item's text on Ctrl+C.
bool Offers(const QAbstractItemView* view, TEditCommand command)
{
    return command == TEditCommand::Copy && view->currentIndex().data().canConvert<QString>();
}

void Perform(QAbstractItemView* view, TEditCommand)
{
    QApplication::clipboard()->setText(view->currentIndex().data().toString());
}

// --- the control ----------------------------------------------------------------------------------

// The control that edits for the focused one: the edit inside an editable combo box or a spin
// box, the cell editor of a data grid whose cell is being edited. Null for a combo box that is
// not editable.
QWidget* EditingControl(QWidget* focused)
{
    if (auto* grid = qobject_cast<TVgDataGrid*>(focused); grid && grid->EditorMode())
        return grid->InplaceEditor();
    if (auto* combo = qobject_cast<QComboBox*>(focused))
        return combo->lineEdit();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(focused))
        return spin->findChild<QLineEdit*>();
    return focused;
}

// Calls act with the editing control as its kind; none for a control without these commands.
template <class Act>
bool WithEditingControl(QWidget* focused, Act act)
{
    QWidget* control = EditingControl(focused);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return act(edit);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        return act(plain);
    if (auto* rich = qobject_cast<QTextEdit*>(control))
        return act(rich);
    if (auto* grid = qobject_cast<TResultGrid*>(control))
        return act(grid);
    if (auto* grid = qobject_cast<TVgDataGrid*>(control))
        return act(grid);
    if (auto* view = qobject_cast<QAbstractItemView*>(control))
        return act(view);
    return false;
}

} // namespace

bool EditCommandOffered(QWidget* focused, TEditCommand command)
{
    return WithEditingControl(focused, [command](auto* control) { return Offers(control, command); });
}

void RunEditCommand(QWidget* focused, TEditCommand command)
{
    WithEditingControl(focused, [command](auto* control) {
        if (!Offers(control, command))
            return false;
        Perform(control, command);
        return true;
    });
}
