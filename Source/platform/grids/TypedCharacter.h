#pragma once
// The character a key press types, as the grid and its cell editor hand it to KeyPress: CR for
// Return and Enter, otherwise the first character of a printable text typed without Ctrl; a
// null character when the key types nothing.
#include <QKeyEvent>

inline QChar TypedCharacter(const QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return QChar(u'\r');
    if (!event->text().isEmpty() && event->text().at(0).unicode() >= 0x20
        && !(event->modifiers() & Qt::ControlModifier))
        return event->text().at(0);
    return QChar();
}
