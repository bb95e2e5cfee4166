/*
 * Copies the settings and the three mark values between an editor and a TEditorProp, or between
 * two holders, and chooses the path from the runtime type that qobject_cast finds. Marks travel as
 * plain colour-and-visibility values, so a holder needs no live marks of its own.
 */
#include "platform/editorpack/EditorProp.h"

#include "platform/editorpack/OleddEditor.h"

namespace {
TEditorMarkValue ValueOf(const TEditorMark *m) { return {m->Color(), m->Visible()}; }
// Each setter emits Changed only when its value differs, so applying equal values emits nothing,
// and a mark whose colour and visibility both change emits twice.
void Apply(TEditorMark *m, const TEditorMarkValue &v) {
  m->SetColor(v.Color);
  m->SetVisible(v.Visible);
}
}  // namespace

void TEditorProp::Assign(const QObject *source) {
  if (auto *editor = qobject_cast<const TOleddEditor *>(source)) {
    Settings = editor->Settings();
    EofMark = ValueOf(editor->Marks()->EofMark());
    RetMark = ValueOf(editor->Marks()->RetMark());
    Underline = ValueOf(editor->Marks()->Underline());
  } else if (auto *prop = qobject_cast<const TEditorProp *>(source)) {
    Settings = prop->Settings;
    EofMark = prop->EofMark;
    RetMark = prop->RetMark;
    Underline = prop->Underline;
  }
}

void TEditorProp::AssignTo(QObject *dest) const {
  if (auto *editor = qobject_cast<TOleddEditor *>(dest)) {
    editor->SetSettings(Settings);
    Apply(editor->Marks()->EofMark(), EofMark);
    Apply(editor->Marks()->RetMark(), RetMark);
    Apply(editor->Marks()->Underline(), Underline);
  } else if (auto *prop = qobject_cast<TEditorProp *>(dest)) {
    // A copy from holder to holder goes through the destination's virtual Assign, so a subclass
    // that overrides Assign also takes part here.
    prop->Assign(this);
  }
}
