#pragma once
// The SQL editor placed on forms.
#include "editor/EditorEx.h"

class TVgEditor : public TEditorEx {
  Q_OBJECT
 public:
  explicit TVgEditor(QWidget *parent = nullptr) : TEditorEx(parent) {}

 protected:
  // One line per wheel event, up or down by the sign of the vertical turn.
  void wheelEvent(QWheelEvent *e) override;
};
