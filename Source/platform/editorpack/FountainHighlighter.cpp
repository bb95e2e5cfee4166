#include "platform/editorpack/FountainHighlighter.h"

#include <QAbstractTextDocumentLayout>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>

namespace {

// A block's user state: -1 while not coloured, else the start and end states of the scheme
// and whether the start state was only assumed (the block above was not coloured yet).
constexpr int kProvisional = 1 << 30;
constexpr int kStateMask = 0x7FFF;

int Pack(int start, int end, bool provisional) {
  return (provisional ? kProvisional : 0) | ((start & kStateMask) << 15) | (end & kStateMask);
}
int StartOf(int packed) { return (packed >> 15) & kStateMask; }
int EndOf(int packed) { return packed & kStateMask; }
bool IsProvisional(int packed) { return (packed & kProvisional) != 0; }

// What a block must start with, given the block above.
void ExpectedStart(const QTextBlock &block, int *start, bool *provisional) {
  if (block.blockNumber() == 0) {
    *start = 0;
    *provisional = false;
    return;
  }
  const int above = block.previous().userState();
  if (above < 0) {
    *start = 0;
    *provisional = true;
  } else {
    *start = EndOf(above);
    *provisional = IsProvisional(above);
  }
}

struct ApplyingScope {
  int &depth;
  explicit ApplyingScope(int &d) : depth(d) { ++depth; }
  ~ApplyingScope() { --depth; }
};

}  // namespace

TFountainHighlighter *TFountainHighlighter::ForDocument(QTextDocument *doc) {
  if (auto *h = doc->findChild<TFountainHighlighter *>(QString(), Qt::FindDirectChildrenOnly)) return h;
  return new TFountainHighlighter(doc);
}

TFountainHighlighter::TFountainHighlighter(QTextDocument *doc) : QSyntaxHighlighter(doc) {
  // The stock handler recolours every changed block at once, all 400,000 after loading a
  // large script; this class decides itself what to colour now and what later.
  disconnect(doc, SIGNAL(contentsChange(int, int, int)), this, SLOT(_q_reformatBlocks(int, int, int)));
  connect(doc, &QTextDocument::contentsChange, this, &TFountainHighlighter::OnContentsChange);
  FSliceTimer.setSingleShot(true);
  connect(&FSliceTimer, &QTimer::timeout, this, &TFountainHighlighter::RunSlice);
  if (!doc->isEmpty()) InvalidateAll();
}

int TFountainHighlighter::StartStateOf(const QTextBlock &block) {
  const int s = block.userState();
  return s < 0 ? 0 : StartOf(s);
}

int TFountainHighlighter::EndStateOf(const QTextBlock &block) {
  const int s = block.userState();
  return s < 0 ? 0 : EndOf(s);
}

void TFountainHighlighter::SetFountain(TFountain *fountain) {
  if (fountain == FFountain) return;
  disconnect(FFountainConnection);
  FFountain = fountain;
  disconnect(FFountainGone);
  if (fountain) {
    FFountainConnection = connect(fountain, &TFountain::Changed, this, &TFountainHighlighter::OnFountainChanged);
    // The parser and the format cache point into the scheme: drop them with it.
    FFountainGone = connect(fountain, &QObject::destroyed, this, [this] {
      FParser.reset();
      FFormats.clear();
      FScanFrom = INT_MAX;
    });
  }
  OnFountainChanged();
}

void TFountainHighlighter::AddView(ITextView *view) {
  if (!FViews.contains(view)) FViews.append(view);
}

void TFountainHighlighter::RemoveView(ITextView *view) { FViews.removeAll(view); }

void TFountainHighlighter::OnFountainChanged() {
  FFormats.clear();
  FParser = FFountain ? FFountain->CreateParser() : nullptr;
  if (!FParser) {
    // Taking the scheme away drops every colour at once (a rare, deliberate step).
    ApplyingScope scope(FApplying);
    FScanFrom = INT_MAX;
    rehighlight();
    return;
  }
  InvalidateAll();
}

void TFountainHighlighter::InvalidateAll() {
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) b.setUserState(-1);
  FScanFrom = 0;
  ScheduleSlice();
  // Views repaint, and colour what they show first.
  for (ITextView *v : FViews) {
    if (auto *w = dynamic_cast<QWidget *>(v)) w->update();
  }
}

QTextCharFormat TFountainHighlighter::FormatFor(TFountainColor *color) {
  auto it = FFormats.find(color);
  if (it != FFormats.end()) return *it;
  QTextCharFormat f;
  if (color->Color().isValid()) f.setForeground(color->Color());
  if (color->BkColor().isValid()) f.setBackground(color->BkColor());
  const int style = color->Style();
  if (style & fsBold) f.setFontWeight(QFont::Bold);
  if (style & fsItalic) f.setFontItalic(true);
  if (style & fsUnderline) f.setFontUnderline(true);
  if (style & fsStrikeOut) f.setFontStrikeOut(true);
  FFormats.insert(color, f);
  return f;
}

bool TFountainHighlighter::Allowed(int blockNumber) const {
  if (FGate == TGate::Budget) return FBudget.elapsed() < FSliceMs;
  for (const auto &r : FWindow)
    if (blockNumber >= r.first && blockNumber <= r.second) return true;
  return false;
}

bool TFountainHighlighter::NeedsWork(const QTextBlock &block) const {
  const int s = block.userState();
  if (s < 0) return true;
  int start = 0;
  bool provisional = false;
  ExpectedStart(block, &start, &provisional);
  return StartOf(s) != start || IsProvisional(s) != provisional;
}

void TFountainHighlighter::highlightBlock(const QString &text) {
  if (!FParser) return;  // no scheme: plain text
  const QTextBlock block = currentBlock();
  const int number = block.blockNumber();
  if (!Allowed(number)) {
    // Not now: keep what the block shows and its state, so the recolouring chain stops here,
    // and come back to it in the background.
    for (const QTextLayout::FormatRange &r : block.layout()->formats())
      setFormat(r.start, r.length, r.format);
    if (NeedsWork(block)) {
      FScanFrom = std::min(FScanFrom, number);
      ScheduleSlice();
    }
    return;
  }
  int start = 0;
  bool provisional = false;
  ExpectedStart(block, &start, &provisional);
  FParser->NewLine(text, start);
  while (FParser->NextToken() != tkEof) {
    TFountainColor *color = FParser->TokenColor();
    if (color && !color->IsPlain()) setFormat(FParser->SourcePos(), FParser->TokenLength(), FormatFor(color));
  }
  setCurrentBlockState(Pack(start, FParser->EndState(), provisional));
  FTouchedFirst = std::min(FTouchedFirst, number);
  FTouchedLast = std::max(FTouchedLast, number);
  if (provisional) {
    FScanFrom = std::min(FScanFrom, number);
    ScheduleSlice();
  }
}

void TFountainHighlighter::ColourRange(int first, int last) {
  QTextBlock b = document()->findBlockByNumber(std::max(0, first));
  while (b.isValid() && b.blockNumber() <= last) {
    if (NeedsWork(b)) rehighlightBlock(b);
    b = b.next();
  }
}

void TFountainHighlighter::ColourVisible() {
  if (!FParser) return;
  ApplyingScope scope(FApplying);
  FGate = TGate::Window;
  FWindow.clear();
  for (ITextView *v : FViews) FWindow.append(v->VisibleBlockRange());
  for (const auto &r : FWindow) ColourRange(r.first, r.second);
  FWindow.clear();
}

void TFountainHighlighter::OnContentsChange(int position, int removed, int added) {
  if (FApplying > 0 || !FParser) return;
  QTextDocument *doc = document();
  QTextBlock first = doc->findBlock(position);
  QTextBlock last = doc->findBlock(position + added);
  if (!last.isValid()) last = doc->lastBlock();
  if (!first.isValid()) return;
  // Every block the edit touched has new text: whatever colour state it carried is stale, however
  // many lines one undo step (an indent of a selection, a replace-all) spans. Only small edits are
  // coloured at once; the background pass reaches the rest.
  const int from = first.blockNumber();
  const int to = last.blockNumber();
  for (QTextBlock b = first; b.isValid() && b.blockNumber() <= to; b = b.next()) b.setUserState(-1);
  FScanFrom = std::min(FScanFrom, from);
  if (to - from <= 200) {
    ApplyingScope scope(FApplying);
    FGate = TGate::Window;
    FWindow.clear();
    FWindow.append({from, to});
    for (ITextView *v : FViews) FWindow.append(v->VisibleBlockRange());
    ColourRange(from, to);
    FWindow.clear();
  }
  if (FScanFrom != INT_MAX) FSliceTimer.start(FPauseAfterEditMs);
}

void TFountainHighlighter::ScheduleSlice() {
  if (FScanFrom != INT_MAX && !FSliceTimer.isActive()) FSliceTimer.start(0);
}

void TFountainHighlighter::RunSlice() {
  if (!FParser || FScanFrom == INT_MAX) return;
  ApplyingScope scope(FApplying);
  FGate = TGate::Budget;
  FBudget.start();
  FTouchedFirst = INT_MAX;
  FTouchedLast = -1;
  ColourUntilBudgetEnds();
  FGate = TGate::Window;
  if (FTouchedLast >= 0)
    for (ITextView *v : FViews) v->BlocksRecoloured(FTouchedFirst, FTouchedLast);
  if (FScanFrom != INT_MAX)
    FSliceTimer.start(0);
  else
    emit ColouringComplete();
}

void TFountainHighlighter::ColourUntilBudgetEnds() {
  // The layout would ask every view for a full repaint after each slice, mostly for blocks
  // nobody sees; RunSlice tells the views which blocks changed instead.
  const QSignalBlocker quietLayout(document()->documentLayout());
  QTextBlock b = document()->findBlockByNumber(FScanFrom);
  FScanFrom = INT_MAX;
  while (b.isValid()) {
    if (FBudget.elapsed() >= FSliceMs) {
      FScanFrom = std::min(FScanFrom, b.blockNumber());
      return;
    }
    if (NeedsWork(b)) rehighlightBlock(b);
    b = b.next();
  }
}
