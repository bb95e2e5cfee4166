#pragma once

class QWidget;

// Moves `window` so that it stands on the middle of `over`, wholly on that window's screen. A
// window not shown yet knows no frame: it is placed as if it had one like `over`'s.
void CentreWindowOver(QWidget* window, const QWidget* over);
