/*
 * Holds the extended editor's settings and moves them between an editor and another holder. The
 * find-text and search-option setters call their callback only when the value changes.
 * SetVerticalLines calls its callback on every call. Assign reads from a TEditorEx or another
 * TEditorExProp and writes the fields directly, so no callback fires. AssignTo pushes the values
 * through the target's setters, so the target's own change handling runs. In both directions the
 * base-class part is copied first.
 */
#include "editor/EditorExProp.h"

TEditorExProp::TEditorExProp(QObject *parent) : TEditorProp(parent) {
  FExMarks = CreateExMarks();
  FVerticalLines = new TVerticalLines(this);
}

TEditorExMarks *TEditorExProp::CreateExMarks() { return new TEditorExMarks(this); }

void TEditorExProp::SetFindText(const QString &text) {
  if (text == FFindText) return;
  FFindText = text;
  if (OnFindTextChange) OnFindTextChange();
}

void TEditorExProp::SetExSearchOptions(TExSearchOptions options) {
  if (options == FExSearchOptions) return;
  FExSearchOptions = options;
  if (OnExSearchOptionsChange) OnExSearchOptionsChange();
}

void TEditorExProp::SetVerticalLines(const TVerticalLines &lines) {
  // The copy is not compared with the old lines first, so OnVerticalLinesChange fires even when
  // nothing changed.
  FVerticalLines->Assign(lines);
  if (OnVerticalLinesChange) OnVerticalLinesChange();
}

// Copying settings is best effort: a failure leaves the rest as it was.
void TEditorExProp::Assign(const QObject *source) {
  // The base settings are copied outside the try block, so they are kept even when copying the
  // extended part throws.
  TEditorProp::Assign(source);
  try {
    if (auto *editor = qobject_cast<const TEditorEx *>(source)) {
      FExMarks->Assign(*editor->ExMarks());
      // The fields are written directly rather than through the setters, so OnFindTextChange and
      // the other callbacks do not fire when assigning.
      FFindText = editor->FindText();
      FExSearchOptions = editor->ExSearchOptions();
      FVerticalLines->Assign(*editor->VerticalLines());
    } else if (auto *prop = qobject_cast<const TEditorExProp *>(source)) {
      FExMarks->Assign(*prop->ExMarks());
      FFindText = prop->FindText();
      FExSearchOptions = prop->ExSearchOptions();
      FVerticalLines->Assign(*prop->VerticalLines());
    }
  } catch (...) {
  }
}

void TEditorExProp::AssignTo(QObject *dest) const {
  TEditorProp::AssignTo(dest);
  try {
    if (auto *editor = qobject_cast<TEditorEx *>(dest)) {
      // Going through the target's setters lets the target react to each value as it would to a
      // user change.
      editor->SetExMarks(*FExMarks);
      editor->SetFindText(FFindText);
      editor->SetExSearchOptions(FExSearchOptions);
      editor->SetVerticalLines(*FVerticalLines);
    } else if (auto *prop = qobject_cast<TEditorExProp *>(dest)) {
      prop->SetExMarks(*FExMarks);
      prop->SetFindText(FFindText);
      prop->SetExSearchOptions(FExSearchOptions);
      prop->SetVerticalLines(*FVerticalLines);
    }
  } catch (...) {
  }
}
