#pragma once
// Marks of the editor pack: a colour that is shown or not, and the pack's own set of them.
#include <QColor>
#include <QObject>

class TEditorMark : public QObject {
  Q_OBJECT
 public:
  explicit TEditorMark(QObject *parent = nullptr) : QObject(parent) {}
  QColor Color() const { return FColor; }
  bool Visible() const { return FVisible; }
  void SetColor(const QColor &c) {
    if (c == FColor) return;
    FColor = c;
    emit Changed();
  }
  void SetVisible(bool v) {
    if (v == FVisible) return;
    FVisible = v;
    emit Changed();
  }
  void Assign(const TEditorMark &other) {
    if (other.FColor == FColor && other.FVisible == FVisible) return;
    FColor = other.FColor;
    FVisible = other.FVisible;
    emit Changed();
  }

 signals:
  void Changed();

 private:
  QColor FColor;
  bool FVisible = false;
};

// The pack's marks: line ends, the end-of-text mark and the caret row's underline.
class TEditorMarks : public QObject {
  Q_OBJECT
 public:
  explicit TEditorMarks(QObject *parent = nullptr) : QObject(parent) {
    for (TEditorMark *m : {&FEofMark, &FRetMark, &FUnderline})
      connect(m, &TEditorMark::Changed, this, &TEditorMarks::Changed);
  }
  TEditorMark *EofMark() { return &FEofMark; }
  TEditorMark *RetMark() { return &FRetMark; }
  TEditorMark *Underline() { return &FUnderline; }
  const TEditorMark *EofMark() const { return &FEofMark; }
  const TEditorMark *RetMark() const { return &FRetMark; }
  const TEditorMark *Underline() const { return &FUnderline; }

 signals:
  void Changed();

 private:
  TEditorMark FEofMark;
  TEditorMark FRetMark;
  TEditorMark FUnderline;
};
