#pragma once
// The extended editor under every SQL editor: extra marks (blanks, tabs, find hits, bracket
// pairs, row backgrounds), vertical guide lines, bracket matching and the "[EOF]" mark.
#include <QList>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>
#include <utility>

#include "platform/editorpack/EditorMarks.h"
#include "platform/editorpack/Fountain.h"
#include "editor/ParenScanner.h"
#include "platform/editorpack/OleddEditor.h"

enum TExSearchOption { soMatchCase = 0, soRegexp = 1, soEscSeq = 2, soWholeWord = 3 };
// A set of TExSearchOption in one byte, bit n for value n.
using TExSearchOptions = quint8;
constexpr TExSearchOptions ExSearchOptionBit(TExSearchOption o) { return TExSearchOptions(1u << o); }

// A hit of the find text in a logical line: 1-based start, length, the captured texts.
struct TFindHit {
  int Start = 0;
  int Length = 0;
  QStringList Groups;
};

// A match as a range [Start, End) of the document, with its capture groups (the whole match
// first).
struct TTextHit {
  int Start = 0;
  int End = 0;
  QStringList Groups;
};

class TEditorExMarks : public QObject {
  Q_OBJECT
 public:
  explicit TEditorExMarks(QObject *parent = nullptr);

  TEditorMark *DBSpaceMark() const { return FMarks[0]; }
  TEditorMark *SpaceMark() const { return FMarks[1]; }
  TEditorMark *TabMark() const { return FMarks[2]; }
  TEditorMark *FindMark() const { return FMarks[3]; }
  TFountainColor *Hit() const { return FHit; }
  TEditorMark *ParenMark() const { return FMarks[4]; }
  TEditorMark *CurrentLine() const { return FMarks[5]; }
  TEditorMark *DigitLine() const { return FMarks[6]; }
  TEditorMark *ImageLine() const { return FMarks[7]; }
  TEditorMark *Img0Line() const { return FMarks[8]; }
  TEditorMark *Img1Line() const { return FMarks[9]; }
  TEditorMark *Img2Line() const { return FMarks[10]; }
  TEditorMark *Img3Line() const { return FMarks[11]; }
  TEditorMark *Img4Line() const { return FMarks[12]; }
  TEditorMark *Img5Line() const { return FMarks[13]; }
  TEditorMark *EvenLine() const { return FMarks[14]; }
  // Img0Line .. Img5Line by number.
  TEditorMark *ImgLine(int n) const { return FMarks[8 + n]; }

  // Any of the fifteen marks is visible (Hit does not count).
  bool Indicated() const;
  // Copies all sixteen members; one notification follows.
  void Assign(const TEditorExMarks &other);

 signals:
  void Changed();

 private:
  void MemberChanged();
  TEditorMark *FMarks[15];
  TFountainColor *FHit;
  int FUpdating = 0;
  bool FPending = false;
};

class TVerticalLines;

class TVerticalLine {
 public:
  int Position() const { return FPosition; }
  // The 0-based column at whose left edge the line stands; values outside 0..1000 are ignored.
  void SetPosition(int position);
  QColor Color() const { return FColor; }
  void SetColor(const QColor &c);
  bool Visible() const { return FVisible; }
  void SetVisible(bool v);
  void Assign(const TVerticalLine &other);

 private:
  friend class TVerticalLines;
  explicit TVerticalLine(TVerticalLines *collection) : FCollection(collection) {}
  TVerticalLines *FCollection;
  int FPosition = 0;
  QColor FColor = Qt::black;
  bool FVisible = true;
};

class TVerticalLines : public QObject {
  Q_OBJECT
 public:
  // owner: the editor or the settings holder the lines belong to.
  explicit TVerticalLines(QObject *owner);
  ~TVerticalLines() override;
  QObject *Owner() const { return parent(); }
  int Count() const { return int(FItems.size()); }
  TVerticalLine *Items(int index) const { return FItems.at(index); }
  TVerticalLine *Add();
  void Clear();
  void Assign(const TVerticalLines &other);

 signals:
  void Changed();

 private:
  friend class TVerticalLine;
  void ItemChanged();
  QList<TVerticalLine *> FItems;
};

class TEditorEx : public TOleddEditor {
  Q_OBJECT
 public:
  explicit TEditorEx(QWidget *parent = nullptr);
  ~TEditorEx() override;

  TEditorExMarks *ExMarks() const { return FExMarks; }
  void SetExMarks(const TEditorExMarks &marks) { FExMarks->Assign(marks); }
  TVerticalLines *VerticalLines() const { return FVerticalLines; }
  void SetVerticalLines(const TVerticalLines &lines) { FVerticalLines->Assign(lines); }

  // Find state shared with the search engine.
  QString FindText() const { return FFindText; }
  void SetFindText(const QString &text);
  TExSearchOptions ExSearchOptions() const { return FExSearchOptions; }
  void SetExSearchOptions(TExSearchOptions options);
  int FindLineFeedCount() const { return FFindLineFeedCount; }
  void SetFindLineFeedCount(int count);
  int HitStart() const { return FHitStart; }
  int HitLength() const { return FHitLength; }
  QStringList HitGroups() const { return FHitGroups; }
  // Searches the logical line that holds row and fills the hit list; the number of hits.
  int FindInRow(int row);
  const QList<TFindHit> &Hits() const { return FHits; }

  bool ParenFound() const { return FParenFound; }
  TParenInfo ParenOpen() const { return FParenOpen; }
  TParenInfo ParenClose() const { return FParenClose; }
  int LastCaretRow() const { return FLastCaretRow; }

  // 0-based UTF-16 index in the row text of the character at display column col; -1 for a
  // row or column out of range.
  virtual int ColToCharIndex(int row, int col) const;
  virtual int LogicalLineStart(int row) const;
  virtual int LogicalLineEnd(int row) const;
  QString GetLogicalLine(int row) const;
  QString GetLogicalLines(int row, int count) const;
  // Character class of text[index] (1-based): '0' delimiter or symbol, '1' word character,
  // '2' half-width katakana, '3' full-width digit or Latin letter, '4' katakana,
  // '5' hiragana, '6' kanji.
  virtual QChar CharClass(const QString &text, int index) const;
  // Pairs the bracket at (row, 1-based index) with its partner into ParenOpen/ParenClose.
  bool FindParenPair(int row, int index);

  // --- find and replace (EditorExFind.cpp) ------------------------------------------------
  // Select the next hit at or after the caret / the previous one before it; no wrap-around.
  bool FindNext();
  bool FindPrev();
  // Replaces the selection (normally the hit just found); false when nothing is selected.
  bool ReplaceHit(const QString &text);
  // Every hit from the caret to the end of the text (forward) or back to its start, in the
  // order the finds select them, taken from the text as it stands now and none overlapping the
  // one before it: replacing them all replaces each match once, whatever the replacements make
  // of the text around the next one (EditorExFindAll.cpp).
  QList<TTextHit> FindAll(bool forward);
  // Selects a hit as the finds do: the caret at its end, or at its start when hits are shown
  // as a widened caret.
  void SelectHit(int start, int end);
  // What replaces a match with these groups: text with escapes and group references expanded
  // when the options ask for them.
  QString ReplacementFor(const QString &text, const QStringList &groups) const;
  // The capture groups of the match of the find text that is exactly the document range
  // [start, end), found again where it stands; empty when the range is no such match.
  QStringList GroupsOfSelectedMatch(int start, int end);
  void ClearHits() { FHits.clear(); }
  // The hit of row's logical line that begins at or after offset (0-based) / before it
  // becomes the current hit.
  virtual bool FindNextInRow(int row, int offset);
  virtual bool FindPrevInRow(int row, int offset);
  bool FindNextMultiLine();
  bool FindPrevMultiLine();
  // The document range of the multi-line match after (before) the selection or caret of from.
  std::optional<std::pair<int, int>> MultiLineMatch(const QTextCursor &from, bool forward);
  virtual bool IsMultiLineFind() const;
  QString ExpandEscapes(const QString &text) const;
  // Group references of a regular-expression replacement (with soRegexp and soEscSeq).
  virtual QString ExpandGroupRefs(const QString &text, const TFindHit &hit) const;
  bool IsWholeWord(const QString &lineText, int start, int length) const;
  // The text of row's logical line with every hit replaced; the number of hits. The editor
  // is not changed.
  virtual int ReplaceAllInRow(int row, const QString &replacement, QString &newText);
  bool OnigLoaded() const { return FOnigLoaded; }
  virtual QString OnigVersion() const;
  virtual QString OnigNotice() const;

 protected:
  bool FOnigLoaded = OnigBindingLoaded();

 private:
  static bool OnigBindingLoaded();
  // --- end of find and replace -------------------------------------------------------------

 protected:
  virtual void DrawDBSpaceMark(int x, int y, bool whole, int width);
  virtual void DrawSpaceMark(int x, int y);
  virtual void DrawTabMark(int x, int y);
  virtual void DrawFindMark(int x1, int x2, int y);
  virtual void DrawHit(const QRect &rect, int x, const QString &text);
  virtual void DrawParenMark(int x, int y, const QString &text, int width);
  // The row's text is drawn over the background afterwards: the background needs none of it
  // (a long row's text would be made on every paint beside it).
  virtual void DrawLineBackground(const QRect &rect, int x, const QColor &color, int row, int y);
  virtual void DrawVerticalLine(int index);
  virtual void DrawVerticalLines();
  virtual TEditorExMarks *CreateExMarks();

  void DrawRowUnderText(const TRowPaint &row) override;
  void DrawTextRow(const TRowPaint &row) override;
  void DrawOverlay(QPainter &p) override;
  void DoCaretMoved() override;
  void DoChange() override;
  void DoTopColChange() override;

  QList<TFindHit> FHits;
  QString FFindText;
  TExSearchOptions FExSearchOptions = 0;
  int FFindLineFeedCount = 5;
  int FHitStart = 0;
  int FHitLength = 0;
  QStringList FHitGroups;

 private:
  // The hits of the long lines painted last, kept while their text and the find stay the same
  // (a short line is searched again on every paint; several long lines on screen would push
  // one another out of a single entry).
  struct TPaintHits {
    QString Line;
    QList<TFindHit> Hits;
    int Block = -1;             // the block that had this text
    quint64 TextChanges = 0;    // the editor's count of text changes when it had it
  };
  static constexpr int kLongLinesWithHitsKept = 8;
  QList<TFindHit> SearchLineForPainting(const QString &line) const;
  QColor RowBackground(const TRowPaint &row) const;
  const QList<TFindHit> &HitsForPainting(const TRowPaint &row, const QString &line);
  void DrawFindHits(const TRowPaint &row, const TShownRowPositions &shown);
  void DrawCharacterMarks(const TRowPaint &row, const TShownRowPositions &shown);
  void RepaintParenRows();
  void ContinueParenSearch();
  void RepaintVisibleRows();
  // Runs a drawing step with the canvas of the paint in progress.
  void WithCanvas(QPainter *p, const std::function<void()> &step);

  TEditorExMarks *FExMarks;
  TVerticalLines *FVerticalLines;
  bool FParenFound = false;
  TParenInfo FParenOpen;
  TParenInfo FParenClose;
  TParenScanner FParenScan;     // the search the caret started, when it needs more time
  QList<int> FParenCandidates;  // indexes still to try on FParenRow
  int FParenRow = 0;
  QTimer FParenTimer;
  int FLastCaretRow = -1;
  bool FRepaintArmed = false;
  int FCaretMoveCount = 0;
  QPainter *FCanvas = nullptr;
  int FRowHeightForDrawing = 0;
  QList<TPaintHits> FPaintHits;
  QString FPaintHitsFindText;
  TExSearchOptions FPaintHitsOptions = 0;
  QList<TFindHit> FShortLineHits;
};
