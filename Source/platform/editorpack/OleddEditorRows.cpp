// Rows, caret, scrolling and repaint requests of the pack editor.
#include "platform/editorpack/OleddEditor.h"

#include <QScrollBar>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

#include "platform/editorpack/DisplayColumns.h"
#include "platform/editorpack/EditorGutters.h"

namespace {

// Row mark flags live with the logical line, so every view of a buffer shows them.
class TRowMarkData : public QTextBlockUserData {
 public:
  // Only the low 16 bits are kept, since SetRowMarks masks them.
  int Flags = 0;
};

}  // namespace

// --- rows ---------------------------------------------------------------------------------

void TOleddEditor::EnsureRowsLaidOut() const {
  // With word wrap, row numbers come from lineCount and firstLineNumber, which count only laid-out
  // blocks. blockBoundingRect lays out each block still without lines. The walk runs once until
  // FRowsLaidOut is cleared; without wrap, rows are blocks and nothing is needed.
  if (!FSettings.WordWrap || FRowsLaidOut) return;
  QAbstractTextDocumentLayout *layout = document()->documentLayout();
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
    if (b.layout()->lineCount() == 0) layout->blockBoundingRect(b);
  FRowsLaidOut = true;
}

int TOleddEditor::RowCount() const {
  if (!FSettings.WordWrap) return document()->blockCount();
  EnsureRowsLaidOut();
  return document()->lineCount();
}

// Maps a row to its block, line in the block, start and length without the break. Negative or
// past-the-end rows give a default, invalid position. For example, "abcdef" wrapped every 4
// characters: its second row has Start 4 and Length min(2, 6 - 4) = 2.
TRowPos TOleddEditor::RowPosition(int row) const {
  TRowPos pos;
  if (row < 0) return pos;
  if (!FSettings.WordWrap) {
    pos.Block = document()->findBlockByNumber(row);
    if (pos.Block.isValid()) pos.Length = pos.Block.length() - 1;
    return pos;
  }
  if (row >= RowCount()) return pos;
  const QTextBlock b = document()->findBlockByLineNumber(row);
  if (!b.isValid()) return pos;
  pos.Block = b;
  pos.Line = row - b.firstLineNumber();
  const QTextLine line = b.layout()->lineAt(pos.Line);
  if (line.isValid()) {
    pos.Start = line.textStart();
    pos.Length = std::min(line.textLength(), b.length() - 1 - pos.Start);
  } else {
    // A block without layout lines is treated as one row holding the whole block.
    pos.Line = 0;
    pos.Length = b.length() - 1;
  }
  return pos;
}

QString TOleddEditor::RowText(int row) const {
  const TRowPos p = RowPosition(row);
  return p.IsValid() ? p.Block.text().mid(p.Start, p.Length) : QString();
}

// Every row of a wrapped block except its last is raWrapped. The last is raCrlf when another block
// follows, else raEof, as is an invalid row.
TRowAttribute TOleddEditor::RowAttribute(int row) const {
  const TRowPos p = RowPosition(row);
  if (!p.IsValid()) return raEof;
  const int lines = FSettings.WordWrap ? p.Block.layout()->lineCount() : 1;
  if (p.Line < lines - 1) return raWrapped;
  return p.Block.next().isValid() ? raCrlf : raEof;
}

int TOleddEditor::FirstRowOfBlock(const QTextBlock &block) const {
  if (!FSettings.WordWrap) return block.blockNumber();
  EnsureRowsLaidOut();
  return block.firstLineNumber();
}

int TOleddEditor::RowOfPosition(int documentPosition) const {
  const QTextBlock b = document()->findBlock(documentPosition);
  // Returns -1 for a position outside the document.
  if (!b.isValid()) return -1;
  if (!FSettings.WordWrap) return b.blockNumber();
  EnsureRowsLaidOut();
  const QTextLine line = b.layout()->lineForTextPosition(documentPosition - b.position());
  return b.firstLineNumber() + (line.isValid() ? line.lineNumber() : 0);
}

int TOleddEditor::ColumnWidth(QStringView text) const {
  return DisplayColumns::Width(text, FSettings.TabSpaceCount);
}

int TOleddEditor::RowMarks(int row) const {
  const TRowPos p = RowPosition(row);
  if (!p.IsValid()) return 0;
  // Assumes any user data on a block is a TRowMarkData.
  auto *data = static_cast<TRowMarkData *>(p.Block.userData());
  return data ? data->Flags : 0;
}

void TOleddEditor::SetRowMarks(int row, int flags) {
  TRowPos p = RowPosition(row);
  if (!p.IsValid()) return;
  auto *data = static_cast<TRowMarkData *>(p.Block.userData());
  if (!data) {
    // Clearing marks on a block that has none allocates nothing.
    if (flags == 0) return;
    data = new TRowMarkData;
    p.Block.setUserData(data);
  }
  data->Flags = flags & 0xFFFF;
  // Repaints the row and the left bar, which also shows the marks.
  InvalidateRow(row);
  FLeftbar->update();
}

// --- caret and scrolling ------------------------------------------------------------------

int TOleddEditor::CaretRow() const { return RowOfPosition(textCursor().position()); }

int TOleddEditor::CaretCol() const {
  const QTextCursor c = textCursor();
  const TRowPos p = RowPosition(CaretRow());
  if (!p.IsValid()) return 0;
  const int inBlock = c.position() - p.Block.position();
  // Display width from the row's start to the caret, with tabs expanded by DisplayColumns, not a
  // character count.
  return ColumnWidth(QStringView(p.Block.text()).mid(p.Start, std::max(0, inBlock - p.Start)));
}

void TOleddEditor::SetCaretPos(int row, int col) {
  // The row is clamped into range, and the column is turned back into an index of the row's text.
  row = std::clamp(row, 0, std::max(0, RowCount() - 1));
  const TRowPos p = RowPosition(row);
  if (!p.IsValid()) return;
  const QString text = p.Block.text().mid(p.Start, p.Length);
  const int index = DisplayColumns::IndexAtColumn(text, std::max(0, col), FSettings.TabSpaceCount);
  QTextCursor c = textCursor();
  c.setPosition(p.Block.position() + p.Start + index);
  setTextCursor(c);
}

// Treats the vertical scroll bar's value as the top row.
int TOleddEditor::TopRow() const { return verticalScrollBar()->value(); }

void TOleddEditor::SetTopRow(int row) { verticalScrollBar()->setValue(row); }

void TOleddEditor::ScrollRows(int delta) { verticalScrollBar()->setValue(verticalScrollBar()->value() + delta); }

// Integer division leaves out a partly shown last row; std::max keeps it off zero.
int TOleddEditor::VisibleRowCount() const { return viewport()->height() / std::max(1, RowHeight()); }

// Width of the digit '0', at least 1. XOfIndex uses it for text that is not laid out.
int TOleddEditor::CharWidth() const { return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('0'))); }

qreal TOleddEditor::CharWidthF() const {
  return std::max<qreal>(1.0, QFontMetricsF(font()).horizontalAdvance(QLatin1Char('0')));
}

int TOleddEditor::RowHeight() const {
  // The first block's height is the sum over all its rows: with word wrap a long line has
  // thousands, and the marks of every painted row ask.
  if (FPainting && FPaintRowHeight > 0) return FPaintRowHeight;
  const int height = MeasuredRowHeight();
  if (FPainting) FPaintRowHeight = height;
  return height;
}

// Average row height of the first block. For example, 3 rows in 54 px give 18. Before layout the
// height is 0 and the font's line spacing is used.
int TOleddEditor::MeasuredRowHeight() const {
  const QTextBlock b = document()->firstBlock();
  const QRectF r = blockBoundingRect(b);
  const int lines = std::max(1, b.layout()->lineCount());
  if (r.height() > 0) return std::max(1, qRound(r.height() / lines));
  return fontMetrics().lineSpacing();
}

int TOleddEditor::HorzOffset() const { return horizontalScrollBar()->value(); }

// The index is clamped to the row. Text that is not laid out is measured as columns times the
// digit width.
int TOleddEditor::XOfIndex(int row, int index) const {
  const TRowPos p = RowPosition(row);
  if (!p.IsValid()) return FTextLeft - HorzOffset();
  const QTextLine line = p.Block.layout()->lineAt(p.Line);
  if (!line.isValid()) {
    const QString text = p.Block.text().mid(p.Start, std::clamp(index, 0, p.Length));
    return FTextLeft - HorzOffset() + qRound(CharWidthF() * ColumnWidth(text));
  }
  return qRound(contentOffset().x() + line.cursorToX(p.Start + std::clamp(index, 0, p.Length)));
}

int TOleddEditor::YOfRow(int row) const {
  const TRowPos p = RowPosition(row);
  // Returns -1 for an invalid row.
  if (!p.IsValid()) return -1;
  const QTextLine line = p.Block.layout()->lineAt(p.Line);
  const qreal top = blockBoundingGeometry(p.Block).translated(contentOffset()).top();
  return qRound(top + (line.isValid() ? line.y() : 0));
}

// --- repaint ------------------------------------------------------------------------------

void TOleddEditor::InvalidateRow(int row) { InvalidateRows(row, row); }

// Rows outside the shown window are skipped; bottom counts one extra row for a partly shown one.
// The height assumes uniform rows. For example, first 10, last 12 and top 11 repaint two rows from
// row 11's y. If that y is unknown, the whole viewport is repainted.
void TOleddEditor::InvalidateRows(int first, int last) {
  const int top = TopRow();
  const int bottom = top + VisibleRowCount() + 1;
  if (last < top || first > bottom) return;
  const int y1 = YOfRow(std::max(first, top));
  if (y1 < 0) {
    viewport()->update();
    return;
  }
  const int h = RowHeight() * (std::min(last, bottom) - std::max(first, top) + 1);
  viewport()->update(QRect(0, y1, viewport()->width(), h));
}

