#include "editor/VgEditor.h"

#include <QWheelEvent>

void TVgEditor::wheelEvent(QWheelEvent *e) {
  // Only the vertical turn counts: a sideways tilt or an event without a vertical turn
  // scrolls nothing.
  const int dy = e->angleDelta().y();
  if (dy > 0) ScrollRows(-1);
  else if (dy < 0) ScrollRows(1);
  e->accept();
}
