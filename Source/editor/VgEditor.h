#pragma once
// The SQL editor placed on forms.
#include "editor/EditorEx.h"

// The marks every form that places the editor starts from (the editor itself sets no colours):
// blanks and tabs gray, find hits yellow with bold hit text on yellow, the bracket pair sky
// blue, the row backgrounds gray; all of them hidden.
void SetDesignMarks(TEditorExMarks &marks);

class TVgEditor : public TEditorEx {
  Q_OBJECT
 public:
  explicit TVgEditor(QWidget *parent = nullptr) : TEditorEx(parent) {}

 protected:
  // One line per wheel event, up or down by the sign of the vertical turn.
  void wheelEvent(QWheelEvent *e) override;
};
