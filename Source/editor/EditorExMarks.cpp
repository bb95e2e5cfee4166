/*
 * Keeps the editor's fifteen marks and the hit colour, and the vertical guide lines, as owned
 * members whose changes end in one Changed signal per container. TEditorExMarks routes every
 * member notification through MemberChanged; during Assign a counter holds them back and a pending
 * flag turns them into a single signal afterwards. Each TVerticalLine reports its changes to the
 * collection that created it, which emits Changed and deletes its items.
 */
#include "editor/EditorEx.h"

TEditorExMarks::TEditorExMarks(QObject *parent) : QObject(parent) {
  for (TEditorMark *&m : FMarks) {
    m = new TEditorMark(this);
    connect(m, &TEditorMark::Changed, this, &TEditorExMarks::MemberChanged);
  }
  FHit = new TFountainColor(this);
  connect(FHit, &TFountainColor::Changed, this, &TEditorExMarks::MemberChanged);
}

bool TEditorExMarks::Indicated() const {
  for (const TEditorMark *m : FMarks)
    if (m->Visible()) return true;
  return false;
}

void TEditorExMarks::MemberChanged() {
  // While Assign runs, a change only sets the flag, so the whole copy ends in at most one Changed.
  if (FUpdating > 0) {
    FPending = true;
    return;
  }
  emit Changed();
}

void TEditorExMarks::Assign(const TEditorExMarks &other) {
  if (&other == this) return;
  ++FUpdating;
  // Any Changed a member emits while copying comes back through MemberChanged and is only
  // recorded, because FUpdating is above zero here.
  for (int i = 0; i < 15; ++i) FMarks[i]->Assign(*other.FMarks[i]);
  FHit->Assign(*other.FHit);
  --FUpdating;
  // If no member reported a change during the copy, no signal is sent at all.
  if (FPending) {
    FPending = false;
    emit Changed();
  }
}

// ---------------------------------------------------------------------------------------

void TVerticalLine::SetPosition(int position) {
  // Only 0..1000 is accepted; an out-of-range or unchanged value leaves the line as it is and
  // sends no signal.
  if (position < 0 || position > 1000 || position == FPosition) return;
  FPosition = position;
  FCollection->ItemChanged();
}

void TVerticalLine::SetColor(const QColor &c) {
  if (c == FColor) return;
  FColor = c;
  FCollection->ItemChanged();
}

void TVerticalLine::SetVisible(bool v) {
  if (v == FVisible) return;
  FVisible = v;
  FCollection->ItemChanged();
}

void TVerticalLine::Assign(const TVerticalLine &other) {
  FPosition = other.FPosition;
  FColor = other.FColor;
  FVisible = other.FVisible;
  // Unlike the setters, this always signals, even when other already holds the same values.
  FCollection->ItemChanged();
}

TVerticalLines::TVerticalLines(QObject *owner) : QObject(owner) {}

// The collection owns its items: pointers from Items or Add must not be used after Clear, Assign
// or destruction.
TVerticalLines::~TVerticalLines() { qDeleteAll(FItems); }

TVerticalLine *TVerticalLines::Add() {
  auto *item = new TVerticalLine(this);
  FItems.append(item);
  ItemChanged();
  return item;
}

void TVerticalLines::Clear() {
  qDeleteAll(FItems);
  FItems.clear();
  ItemChanged();
}

void TVerticalLines::Assign(const TVerticalLines &other) {
  if (&other == this) return;
  qDeleteAll(FItems);
  FItems.clear();
  for (const TVerticalLine *src : other.FItems) {
    auto *item = new TVerticalLine(this);
    // Fields are set directly rather than through the setters, so the copy sends no per-item
    // signal, only the one below.
    item->FPosition = src->FPosition;
    item->FColor = src->FColor;
    item->FVisible = src->FVisible;
    FItems.append(item);
  }
  emit Changed();  // once for the whole copy
}

void TVerticalLines::ItemChanged() { emit Changed(); }
