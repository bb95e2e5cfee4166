/*
 * Centres a window over another and keeps it inside the available area of the other window's
 * screen.
 */
#include "core/WindowPlacement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

void CentreWindowOver(QWidget* window, const QWidget* over)
{
    // Equal rectangles mean the window has no frame yet, so the frame size of `over` is added.
    const bool framed = window->frameGeometry() != window->geometry();
    const QSize frame = framed ? QSize(0, 0) : over->frameGeometry().size() - over->geometry().size();
    QRect placed(QPoint(), window->frameGeometry().size() + frame);
    placed.moveCenter(over->frameGeometry().center());
    if (const QScreen* screen = over->screen()) {
        const QRect available = screen->availableGeometry();
        // Right and bottom are clamped before left and top, so a window too big for the screen
        // keeps its top-left corner on it.
        placed.moveRight(std::min(placed.right(), available.right()));
        placed.moveBottom(std::min(placed.bottom(), available.bottom()));
        placed.moveLeft(std::max(placed.left(), available.left()));
        placed.moveTop(std::max(placed.top(), available.top()));
    }
    window->move(placed.topLeft());
}
