/*
 * Marks and vertical lines are objects owned by the holder and created in its constructor. They
 * are changed in place through Assign, so the pointers returned by ExMarks and VerticalLines stay
 * valid for the holder's whole life. The find text and search options are plain values.
 */
#pragma once
// Settings holder for the extended editor: the pack's settings plus marks, find state and
// vertical lines.
#include <functional>

#include "editor/EditorEx.h"
#include "platform/editorpack/EditorProp.h"

class TEditorExProp : public TEditorProp {
  Q_OBJECT
 public:
  explicit TEditorExProp(QObject *parent = nullptr);

  TEditorExMarks *ExMarks() const { return FExMarks; }
  // The marks are copied into the existing object, and no callback fires.
  void SetExMarks(const TEditorExMarks &marks) { FExMarks->Assign(marks); }
  QString FindText() const { return FFindText; }
  void SetFindText(const QString &text);
  int FindLineFeedCount() const { return FFindLineFeedCount; }
  // Stored as given, with no change check and no callback.
  void SetFindLineFeedCount(int count) { FFindLineFeedCount = count; }
  TExSearchOptions ExSearchOptions() const { return FExSearchOptions; }
  void SetExSearchOptions(TExSearchOptions options);
  TVerticalLines *VerticalLines() const { return FVerticalLines; }
  void SetVerticalLines(const TVerticalLines &lines);

  // Each callback may be left empty; the setters check it before calling.
  std::function<void()> OnFindTextChange;
  std::function<void()> OnExSearchOptionsChange;
  std::function<void()> OnVerticalLinesChange;

  void Assign(const QObject *source) override;
  void AssignTo(QObject *dest) const override;

 protected:
  // Called from the constructor, where a subclass override is not yet in effect.
  virtual TEditorExMarks *CreateExMarks();

 private:
  TEditorExMarks *FExMarks;
  QString FFindText;
  int FFindLineFeedCount = 5;
  // Zero means no option bit is set.
  TExSearchOptions FExSearchOptions = 0;
  TVerticalLines *FVerticalLines;
};
