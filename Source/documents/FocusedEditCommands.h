#pragma once
// Cut, copy, paste, select-all, undo and redo on the control that has the focus: the main
// window's edit commands pass them to it as a message would. Each kind of control offers them
// under names of its own, so they are answered here in one place:
// - an edit box (a line edit, also the edit of an editable combo box or of a spin box) and the
//   text editors, the SQL editor among them: their own slots, offered as their own context menu
//   offers them (a cut or copy needs a selection, a cut or paste a control that is not
//   read-only) and undo and redo while their own history holds a step;
// - the result grid: a copy of its selected rows or current cell, as its Ctrl+C;
// - the data grid (the table window's condition grid, the parameter grid): its clipboard
//   commands on the current cell (no paste into a read-only column);
// - any other item view (the explorers' trees, the query file list): a copy of the current
//   item's text, as Qt's Ctrl+C does there;
// - a grid cell being edited: its cell editor, an edit box like any other (it has the focus).
// Everything else offers none of them.
class QWidget;

enum class TEditCommand { Cut, Copy, Paste, SelectAll, Undo, Redo };

// Whether the command would act on the control now; false for no control.
bool EditCommandOffered(QWidget* focused, TEditCommand command);
// Runs the command on the control when it is offered there; does nothing otherwise.
void RunEditCommand(QWidget* focused, TEditCommand command);
