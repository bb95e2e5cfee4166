#pragma once
// The editor control of the editor pack, over QPlainTextEdit.
//
// Row model: a QTextBlock is a logical line; a line of its QTextLayout is a row. Without word
// wrap, row n is block n. Positions inside a row are UTF-16 indexes; columns are display
// columns (tabs expanded, East-Asian-wide characters two columns).
#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/editorpack/EditorMarks.h"
#include "platform/editorpack/EditorSettings.h"
#include "platform/editorpack/FountainHighlighter.h"

class TEditorLeftbar;
class TEditorRuler;

enum TRowAttribute { raCrlf, raWrapped, raEof };

// Mark flags of a row: digit marks 0..9 in bits 0..9, image marks 0..5 in bits 10..15.
constexpr int kDigitMarkMask = 0x3FF;
constexpr int kImageMarkMask = 0xFC00;

// Where a row lies in the buffer.
struct TRowPos {
  QTextBlock Block;
  int Line = 0;    // line of the block's layout
  int Start = 0;   // UTF-16 offset of the row in its block
  int Length = 0;  // UTF-16 length of the row
  bool IsValid() const { return Block.isValid(); }
};

// What the per-row drawing hooks get (viewport coordinates).
struct TRowPaint {
  QPainter *Canvas = nullptr;
  QRect Rect;        // the row's rectangle across the text area
  int X = 0;         // x of the row's column 0 (text left minus the horizontal offset)
  int Y = 0;         // top of the row
  int Row = 0;
  int TabWidth = 8;  // columns from one tab stop to the next
  bool Selected = false;  // the selection touches the row
  TRowPos Pos;
  // The row's text with tabs expanded to blanks; made only when asked for, since a row of
  // hundreds of thousands of characters is painted on every blink of the caret beside it.
  QString Text() const;
};

// The piece of a row of a long line that the view shows, laid out once per paint: the text is
// drawn from it and the marks placed by it, so that neither walks the whole line again.
struct TShownPiece {
  QString LineText;   // the block's text
  int ViewFirst = 0;  // block index at the view's left edge
  int ViewEnd = 0;    // block index at the view's right edge
  int From = 0;       // the piece: block indexes [From, To)
  int To = 0;
  qreal OriginX = 0;  // x where the row starts, in the block layout's coordinates
  qreal FromX = 0;    // x of From, likewise
  std::shared_ptr<QTextLayout> Layout;  // the piece, laid out where the row draws it
  QList<QTextLayout::FormatRange> Formats;  // the block's formats within the piece
  QTextLine Line() const { return Layout->lineAt(0); }
};

// x positions of the characters of a painted row that the text area shows, computed once per
// row: marks on a row of hundreds of thousands of characters then cost only what is visible.
struct TShownRowPositions {
  int First = 0;         // the first row index with a visible part (0-based in the row)
  int End = 0;           // one past the last
  std::vector<int> Xs;   // x of the indexes First .. End
  QString LineText;      // the text of the row's block (shared with the paint's own copy)
  // x of an index, clamped into First .. End.
  int X(int index) const { return Xs.empty() ? 0 : Xs[size_t(std::clamp(index, First, End) - First)]; }
};

class TOleddEditor : public QPlainTextEdit, public ITextView {
  Q_OBJECT
 public:
  // A row of more characters than this is drawn only where the view shows it, and keeps its
  // shaped glyphs between paints.
  static constexpr int kLongLineLength = 2000;

  explicit TOleddEditor(QWidget *parent = nullptr);
  ~TOleddEditor() override;

  // --- rows
  int RowCount() const;
  TRowPos RowPosition(int row) const;
  QString RowText(int row) const;  // empty outside the text
  TRowAttribute RowAttribute(int row) const;
  int RowOfPosition(int documentPosition) const;
  int FirstRowOfBlock(const QTextBlock &block) const;
  // Display columns of a piece of row text.
  int ColumnWidth(QStringView text) const;
  int RowMarks(int row) const;
  void SetRowMarks(int row, int flags);

  // --- caret and scrolling
  int CaretRow() const;
  int CaretCol() const;
  void SetCaretPos(int row, int col);
  int TopRow() const;
  void SetTopRow(int row);
  int VisibleRowCount() const;
  int CharWidth() const;
  qreal CharWidthF() const;  // exact advance, for positions far to the right
  int RowHeight() const;
  int TextLeft() const { return FTextLeft; }  // viewport x of column 0 before scrolling
  int TextTop() const { return 0; }
  int HorzOffset() const;                     // pixels scrolled to the left
  void ScrollRows(int delta);
  // x of UTF-16 index i of a row, from the text layout (viewport coordinates).
  int XOfIndex(int row, int index) const;
  int YOfRow(int row) const;  // top of a shown row, or -1
  // The positions of the characters of a painted row between x = left and x = right.
  TShownRowPositions ShownPositions(const TRowPaint &row, int left, int right) const;
  // x of index of a painted row as XOfIndex gives it, found in the row's shown piece when it
  // has one; none when the index lies beyond the view's right edge.
  std::optional<int> ShownXOfIndex(const TRowPaint &row, int index) const;

  // --- repaint
  void InvalidateRow(int row);
  void InvalidateRows(int first, int last);
  void InvalidateAll() { viewport()->update(); }

  // --- settings, marks and colours
  const TEditorSettings &Settings() const { return FSettings; }
  void SetSettings(const TEditorSettings &settings);
  bool WordWrap() const { return FSettings.WordWrap; }
  void SetWordWrap(bool on);
  TEditorMarks *Marks() { return &FMarks; }
  const TEditorMarks *Marks() const { return &FMarks; }
  QColor FontColor() const;
  void SetFontColor(const QColor &c);
  QColor BackgroundColor() const;
  void SetBackgroundColor(const QColor &c);
  void SetEditorFont(const QFont &font);

  // --- colouring
  TFountain *Fountain() const;
  void SetFountain(TFountain *fountain);
  TFountainHighlighter *Highlighter() const { return FHighlighter; }
  // A parser of the active scheme on row's logical line, in the state that line starts with;
  // token positions count from the start of the logical line.
  std::unique_ptr<TFountainParser> NewParser(int row) const;
  // Selects the scheme's token under the caret (the double-click selection).
  void SelectTokenFromCaret();
  // Selects the token that holds the character just before the caret (the word just typed);
  // nothing at the start of a line.
  void SelectTokenBeforeCaret();

  // --- commands on the lines the selection covers (a selection ending at column 0 leaves that
  // line out); each is one undo step
  void IndentLines(bool withTab);    // TabSpaceCount blanks, or a tab
  void UnindentLines();              // removes a leading tab or up to TabSpaceCount blanks
  void CommentLines();               // LineComment at column 0
  void UncommentLines();             // removes LineComment from column 0 where it stands
  // The caret to the start of a logical line (0-based), kept inside the text.
  void SetCaretLine(int line);

  // --- insertion at the caret (names and statements from the tool windows, the pop-ups'
  // choices); each is one undo step and does nothing in a read-only editor
  // Replaces the selection with the text; with a line break, a new line follows, indented as
  // auto-indent indents it.
  void InsertText(const QString &text, bool lineBreak = false);
  // Replaces the selection with the lines, each followed by a line break and the caret line's
  // indentation (when auto-indent is on).
  void InsertLines(const QStringList &lines);

  // --- text buffer
  // Shows master's buffer in this editor too; caret, selection, scroll position and the
  // modified flag stay this editor's own.
  void AttachTo(TOleddEditor *master);
  bool Modified() const { return FModified; }
  // Counts the changes of the shown text (edits, another buffer): what was worked out from a
  // block's text holds while the count stays.
  quint64 TextChanges() const { return FTextChanges; }
  void SetModified(bool on);

  std::pair<int, int> VisibleBlockRange() const override;
  void BlocksRecoloured(int first, int last) override;

 signals:
  void Change();           // the text changed (edits from any view of the buffer)
  void CaretMoved();
  void TopColChange();
  void TopRowChange();
  void DblClick();
  void DropFiles(const QStringList &files);
  // A row was painted; handlers draw over it.
  void DrawLine(const TRowPaint &row);

 protected:
  // Hooks for subclasses (the pack's overridable steps).
  virtual void DrawRowUnderText(const TRowPaint &row) {}
  virtual void DrawTextRow(const TRowPaint &row);
  virtual void DrawUnderline(const TRowPaint &row);
  virtual void DrawEof(QPainter &p, int x, int y);
  virtual void DrawOverlay(QPainter &p) {}
  virtual void DoCaretMoved() { emit CaretMoved(); }
  virtual void DoChange() { emit Change(); }
  virtual void DoTopColChange() { emit TopColChange(); }
  virtual void DoDropFiles(const QStringList &files) { emit DropFiles(files); }

  void paintEvent(QPaintEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void mouseDoubleClickEvent(QMouseEvent *e) override;
  void dragEnterEvent(QDragEnterEvent *e) override;
  void dropEvent(QDropEvent *e) override;
  void changeEvent(QEvent *e) override;

 private:
  friend class TEditorLeftbar;
  friend class TEditorRuler;
  void ApplyLayoutSettings();
  void SetDocumentMargin(int margin);
  void UpdateMargins();
  void UpdateWrapWidth();
  void EnsureRowsLaidOut() const;
  void ConnectBuffer();
  // Gives this view a buffer of its own again (its shared buffer is going away).
  void DetachFromBuffer();
  void OnContentsChange(int position, int removed, int added);
  bool OtherViewHasFocus() const;
  bool InsertTabOrIndent(bool backwards);
  void ForEachCoveredLine(const std::function<void(QTextCursor &, const QTextBlock &)> &change);
  // The token of row's scheme that holds index (0-based in its logical line); false outside any.
  bool TokenAt(const QTextBlock &block, int index, int &start, int &end) const;
  void InsertNewLineWithIndent();
  // What follows a line break inserted at the cursor: the leading blanks of its line up to the
  // cursor when auto-indent is on, else nothing.
  QString IndentAfterBreak(const QTextCursor &at) const;
  // Calls f for every row that the viewport shows, top to bottom; with an area, only for the
  // rows that reach into it (a partial update such as the caret's blink repaints one row).
  void ForEachShownRow(const std::function<void(TRowPaint &)> &f, const QRect &area = QRect()) const;
  using PaintContext = QAbstractTextDocumentLayout::PaintContext;
  // --- text drawing (OleddEditorText.cpp): the text, selections and caret of the rows that
  // reach into the area, as QPlainTextEdit draws them.
  void DrawTextArea(QPainter &painter, const QRect &area);
  // A long line as the piece of it that the view shows.
  void DrawShownPartOfLine(QPainter &painter, const QTextBlock &block, const TShownPiece &piece, const QTextLine &line,
                           const QPointF &offset, const QList<QTextLayout::FormatRange> &selections,
                           const QRect &clip);
  static bool HasLongLine(const QTextBlock &block);
  // The shown piece of a line of a block; null when the block is drawn whole. Within a paint
  // each piece is made once.
  std::shared_ptr<const TShownPiece> ShownPiece(const QTextBlock &block, int lineIndex) const;
  // The block's text; a long block's is made once per paint for all its rows.
  QString TextOfPaintedBlock(const QTextBlock &block) const;
  std::shared_ptr<const TShownPiece> MakeShownPiece(const QTextBlock &block, const QString &text,
                                                    const QTextLine &line) const;
  QList<QTextLayout::FormatRange> SelectionsOfBlock(const QTextBlock &block, const PaintContext &context) const;
  bool CaretIn(const QTextBlock &block, const PaintContext &context) const;
  bool CaretDrawnAsLine(const QTextBlock &block, const PaintContext &context) const;

  // What the paint in progress has made of the long blocks it shows (OleddEditorText.cpp).
  struct TPaintedBlock {
    int Number = -1;
    QString Text;
    bool InPieces = false;  // its rows are drawn as the pieces the view shows
    std::vector<std::shared_ptr<const TShownPiece>> Pieces;  // by line
  };
  TPaintedBlock MakePaintedBlock(const QTextBlock &block) const;
  TPaintedBlock &PaintedBlock(const QTextBlock &block) const;
  mutable std::deque<TPaintedBlock> FPaintedBlocks;  // references stay valid as it grows
  mutable int FPaintRowHeight = 0;  // RowHeight, once asked during the paint
  bool FPainting = false;
  int MeasuredRowHeight() const;

  TEditorSettings FSettings;
  TEditorMarks FMarks;
  QPointer<TFountainHighlighter> FHighlighter;
  TEditorLeftbar *FLeftbar = nullptr;
  TEditorRuler *FRuler = nullptr;
  QPointer<TOleddEditor> FMaster;
  QMetaObject::Connection FBufferConnection;
  int FTextLeft = 4;
  int FUnderlinedRow = -1;
  int FWrapMargin = 0;  // right viewport margin that narrows wrapping to WrapByte columns
  bool FModified = false;
  quint64 FTextChanges = 0;
  mutable bool FRowsLaidOut = false;
};
