/*
 * Two pieces for the SQL editor that forms place. SetDesignMarks first gives every mark its
 * colour, then hides all of them but the hit mark. The editor's wheel handling moves a fixed
 * single row for each event.
 */
#include "editor/VgEditor.h"

#include <QWheelEvent>

#include "Common/VgColor.h"

void SetDesignMarks(TEditorExMarks &marks) {
  const QColor gray = ColorToQColor(clGray);
  for (TEditorMark *mark : {marks.DBSpaceMark(), marks.SpaceMark(), marks.TabMark(), marks.CurrentLine(),
                            marks.DigitLine(), marks.ImageLine(), marks.EvenLine()})
    mark->SetColor(gray);
  for (int n = 0; n < 6; ++n) marks.ImgLine(n)->SetColor(gray);
  marks.FindMark()->SetColor(ColorToQColor(clYellow));
  marks.Hit()->SetBkColor(ColorToQColor(clYellow));
  marks.Hit()->SetColor(QColor());
  marks.Hit()->SetStyle(fsBold);
  marks.ParenMark()->SetColor(ColorToQColor(clSkyBlue));
  // The hit mark is left out of this list, so it stays as it was.
  for (TEditorMark *mark : {marks.DBSpaceMark(), marks.SpaceMark(), marks.TabMark(), marks.FindMark(),
                            marks.ParenMark(), marks.CurrentLine(), marks.DigitLine(), marks.ImageLine(),
                            marks.EvenLine()})
    mark->SetVisible(false);
  for (int n = 0; n < 6; ++n) marks.ImgLine(n)->SetVisible(false);
}

void TVgEditor::wheelEvent(QWheelEvent *e) {
  // Only the vertical turn counts: a sideways tilt or an event without a vertical turn
  // scrolls nothing.
  const int dy = e->angleDelta().y();
  // The size of the turn is ignored: a delta of 240 scrolls one row, the same as 120.
  if (dy > 0) ScrollRows(-1);
  else if (dy < 0) ScrollRows(1);
  // Accepted even when nothing scrolled, so Qt does not pass the event on to the parent widget.
  e->accept();
}
