#pragma once
// A shown SQL editor with a fixed monospace font, for the editor suites.
#include "WaitUntil.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QTextBlock>

#include <memory>

#include "editor/SQLFountain.h"
#include "editor/VgEditor.h"

inline std::unique_ptr<TVgEditor> MakeEditor(const QString &text, int width = 600, int height = 300) {
  auto editor = std::make_unique<TVgEditor>();
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPixelSize(14);
  editor->SetEditorFont(font);
  editor->resize(width, height);
  editor->setPlainText(text);
  editor->show();
  QApplication::processEvents();
  return editor;
}

// Runs the event loop until cond holds; the limit only guards against a hang.
template <typename C>
bool WaitFor(C cond, int ms = kHangGuardMs) {
  QElapsedTimer t;
  t.start();
  while (!cond() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return cond();
}

// The colour a character of a block is drawn in by the colouring (invalid: the editor's own).
inline QColor ForegroundAt(const QTextBlock &block, int index) {
  for (const auto &r : block.layout()->formats())
    if (index >= r.start && index < r.start + r.length && r.format.hasProperty(QTextFormat::ForegroundBrush))
      return r.format.foreground().color();
  return QColor();
}
