#pragma once
// Drives a colouring scheme over a text buffer. What the views show is coloured before they
// paint; the rest is coloured in short slices between user input, so a large script opens as
// fast as plain text and typing never waits for the whole text.
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTimer>

#include <climits>
#include <memory>
#include <utility>

#include "platform/editorpack/Fountain.h"

// A view of the buffer that the highlighter colours first.
class ITextView {
 public:
  virtual ~ITextView() = default;
  // First and last block number shown.
  virtual std::pair<int, int> VisibleBlockRange() const = 0;
  // Blocks first..last got new colours in the background; repaint those that are shown.
  virtual void BlocksRecoloured(int first, int last) = 0;
};

class TFountainHighlighter : public QSyntaxHighlighter {
  Q_OBJECT
 public:
  // The one highlighter of a buffer (made on first use, owned by the buffer).
  static TFountainHighlighter *ForDocument(QTextDocument *doc);

  void SetFountain(TFountain *fountain);
  TFountain *Fountain() const { return FFountain; }

  void AddView(ITextView *view);
  void RemoveView(ITextView *view);
  const QList<ITextView *> &Views() const { return FViews; }

  // Colours the shown blocks that are not yet right; views call it before painting.
  void ColourVisible();
  // True while the highlighter itself changes formats (not an edit of the text).
  bool IsApplying() const { return FApplying > 0; }
  // Every block carries its final colours.
  bool IsComplete() const { return FScanFrom == INT_MAX && !FSliceTimer.isActive(); }
  // Longest uninterrupted piece of background work, in milliseconds.
  void SetSliceMs(int ms) { FSliceMs = ms; }
  // How long the background waits after an edit before its next slice, in milliseconds.
  void SetPauseAfterEditMs(int ms) { FPauseAfterEditMs = ms; }

  // The scheme state a block starts with and ends with (0 when not coloured).
  static int StartStateOf(const QTextBlock &block);
  static int EndStateOf(const QTextBlock &block);

 signals:
  void ColouringComplete();

 protected:
  void highlightBlock(const QString &text) override;

 private:
  explicit TFountainHighlighter(QTextDocument *doc);
  enum class TGate { Window, Budget };
  bool Allowed(int blockNumber) const;
  bool NeedsWork(const QTextBlock &block) const;
  void ColourRange(int first, int last);
  void OnContentsChange(int position, int removed, int added);
  void OnFountainChanged();
  void RunSlice();
  void ColourUntilBudgetEnds();
  void ScheduleSlice();
  void InvalidateAll();
  QTextCharFormat FormatFor(TFountainColor *color);

  QPointer<TFountain> FFountain;
  std::unique_ptr<TFountainParser> FParser;
  QHash<TFountainColor *, QTextCharFormat> FFormats;
  QList<ITextView *> FViews;
  QList<std::pair<int, int>> FWindow;
  TGate FGate = TGate::Window;
  QElapsedTimer FBudget;
  // A slice holds back whatever else the window has to do (rows a worker hands over, a key):
  // one millisecond keeps that wait short, and colours a long text no slower than longer ones.
  int FSliceMs = 1;
  // After an edit the background waits this long before its next slice: the edit is painted
  // first, and keys typed in a row are not held up by slices between them.
  int FPauseAfterEditMs = 16;
  int FScanFrom = INT_MAX;
  int FApplying = 0;
  int FTouchedFirst = INT_MAX;  // blocks coloured in the current background slice
  int FTouchedLast = -1;
  QTimer FSliceTimer;
  QMetaObject::Connection FFountainConnection;
  QMetaObject::Connection FFountainGone;
};
