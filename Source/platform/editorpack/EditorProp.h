#pragma once
// The editor pack's settings holder: carries an editor's settings and marks so that they can
// be kept apart from any editor and copied onto several.
#include <QObject>

#include "platform/editorpack/EditorSettings.h"

class TOleddEditor;

class TEditorProp : public QObject {
  Q_OBJECT
 public:
  explicit TEditorProp(QObject *parent = nullptr) : QObject(parent) {}

  TEditorSettings Settings;
  TEditorMarkValue EofMark;
  TEditorMarkValue RetMark;
  TEditorMarkValue Underline;

  // Copies from an editor or another holder; other sources are ignored.
  virtual void Assign(const QObject *source);
  // Copies onto an editor or another holder.
  virtual void AssignTo(QObject *dest) const;
};
