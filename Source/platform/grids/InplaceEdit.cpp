#include "platform/grids/InplaceEdit.h"

#include "platform/grids/EditMask.h"
#include "platform/grids/StringGrid.h"
#include "platform/grids/TypedCharacter.h"

#include <QKeyEvent>

TInplaceEdit::TInplaceEdit(TStringGrid* grid) : QLineEdit(grid->viewport()), m_grid(grid)
{
    setFrame(false);
    hide();
    connect(this, &QLineEdit::textChanged, this, &TInplaceEdit::TextEdited);
}

void TInplaceEdit::UpdateContents()
{
    m_loading = true;
    const int col = m_grid->Col();
    const int row = m_grid->Row();
    setInputMask(EditMaskToInputMask(m_grid->GetEditMask(col, row)));
    setText(m_grid->GetEditText(col, row));
    setModified(false);
    selectAll();
    m_loading = false;
}

void TInplaceEdit::TextEdited(const QString& text)
{
    // The cell follows the editor at every change, so the grid's cell always holds what is typed.
    if (!m_loading && m_grid->EditorMode())
        m_grid->SetEditText(m_grid->Col(), m_grid->Row(), text);
}

void TInplaceEdit::SendToGrid(int& key, Qt::KeyboardModifiers shift)
{
    m_grid->KeyDown(key, shift);
    key = 0;
}

void TInplaceEdit::KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    const bool ctrl = shift & Qt::ControlModifier;
    // With the editor always shown, the arrow keys leave the cell at the text's ends.
    const bool forwardMovement = m_grid->Options() & goAlwaysShowEditor;
    const bool leftSide = cursorPosition() == 0 && (!hasSelectedText() || selectedText() == text());
    const bool rightSide = cursorPosition() == text().size() && (!hasSelectedText() || selectedText() == text());
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Escape:
        SendToGrid(key, shift);
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!(shift & Qt::AltModifier))
            SendToGrid(key, shift);
        break;
    case Qt::Key_Insert:
        // Ctrl+Insert copies and Shift+Insert pastes inside the editor.
        if (shift == Qt::NoModifier)
            SendToGrid(key, shift);
        else if (shift == Qt::ShiftModifier && !m_grid->CanEditModify())
            key = 0;
        break;
    case Qt::Key_Left:
    case Qt::Key_Home:
        if (forwardMovement && (ctrl || leftSide))
            SendToGrid(key, shift);
        break;
    case Qt::Key_Right:
    case Qt::Key_End:
        if (forwardMovement && (ctrl || rightSide))
            SendToGrid(key, shift);
        break;
    case Qt::Key_Delete:
        if (ctrl)
            SendToGrid(key, shift);
        else if (!m_grid->CanEditModify())
            key = 0;
        break;
    default:
        break;
    }
}

void TInplaceEdit::KeyPress(QChar& key)
{
    m_grid->KeyPress(key);
    if (key.isNull())
        return;
    const char16_t code = key.unicode();
    if (code == u'\r') {
        // Enter flips between the whole text selected and none.
        if (hasSelectedText())
            deselect();
        else
            selectAll();
        key = QChar();
    } else if (code == u'\t' || code == 0x1B) {
        key = QChar();
    } else if ((code >= 0x20 || code == 0x08) && !m_grid->CanEditModify()) {
        key = QChar();
    }
}

void TInplaceEdit::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    KeyDown(key, event->modifiers());
    if (key == 0) {
        event->accept();
        return;
    }
    // The editor's KeyPress also sees Esc and Backspace, as the control characters they type.
    QChar ch = TypedCharacter(event);
    if (event->key() == Qt::Key_Escape)
        ch = QChar(0x1B);
    else if (event->key() == Qt::Key_Backspace)
        ch = QChar(0x08);
    if (!ch.isNull()) {
        KeyPress(ch);
        if (ch.isNull()) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
    // What the editor leaves alone must not travel up to the grid, which would hand it back.
    event->accept();
}
