#pragma once
// Keys pressed in a shown window as a user presses them: the window made active, the widget
// given the focus, the key sent with the text it types.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace FocusKeys {

// Presses Tab in widget, which gets the focus of its shown window first; the widget that has the
// window's focus afterwards.
inline QWidget* TabFrom(QWidget* widget)
{
    QWidget* window = widget->window();
    window->show();
    QApplication::setActiveWindow(window);
    widget->setFocus();
    if (window->focusWidget() != widget)
        return nullptr;
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(widget, &tab);
    return window->focusWidget();
}

} // namespace FocusKeys
