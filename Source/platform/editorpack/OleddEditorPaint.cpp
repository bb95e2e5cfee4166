// Painting of the pack editor: the per-row hooks around Qt's own text drawing.
#include "platform/editorpack/OleddEditor.h"

#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "platform/editorpack/DisplayColumns.h"

// --- painting -----------------------------------------------------------------------------

QString TRowPaint::Text() const {
  return DisplayColumns::ExpandTabs(QStringView(Pos.Block.text()).mid(Pos.Start, Pos.Length), TabWidth);
}

void TOleddEditor::ForEachShownRow(const std::function<void(TRowPaint &)> &f, const QRect &area) const {
  QTextBlock block = firstVisibleBlock();
  if (!block.isValid()) return;
  const QPointF offset = contentOffset();
  qreal top = blockBoundingGeometry(block).translated(offset).top();
  const int height = viewport()->height();
  const int width = viewport()->width();
  const QTextCursor cursor = textCursor();
  const int selStart = cursor.selectionStart();
  const int selEnd = cursor.selectionEnd();
  int row = FirstRowOfBlock(block);
  while (block.isValid() && top < height) {
    const qreal blockHeight = blockBoundingRect(block).height();
    QTextLayout *layout = block.layout();
    const int lines = std::max(1, layout->lineCount());
    const int blockLength = block.length() - 1;  // without the line break
    for (int i = 0; i < lines; ++i, ++row) {
      const QTextLine line = layout->lineAt(i);
      TRowPaint r;
      r.Row = row;
      r.Pos.Block = block;
      r.Pos.Line = i;
      r.Pos.Start = line.isValid() ? line.textStart() : 0;
      r.Pos.Length = line.isValid() ? std::min(line.textLength(), blockLength - r.Pos.Start) : blockLength;
      const int y = qRound(top + (line.isValid() ? line.y() : 0));
      const int h = line.isValid() ? qRound(line.height()) : qRound(blockHeight);
      if (y >= height || (area.isValid() && y > area.bottom())) break;
      if (area.isValid() && y + h <= area.top()) continue;
      r.Y = y;
      r.Rect = QRect(0, y, width, h);
      r.X = FTextLeft - HorzOffset();
      r.TabWidth = FSettings.TabSpaceCount;
      const int rowStart = block.position() + r.Pos.Start;
      r.Selected = selStart != selEnd && selStart <= rowStart + r.Pos.Length && selEnd > rowStart;
      f(r);
    }
    top += blockHeight;
    block = block.next();
  }
}

void TOleddEditor::paintEvent(QPaintEvent *e) {
  // Colour what is about to be shown, so the first paint of a large file is already coloured.
  if (FHighlighter) FHighlighter->ColourVisible();
  // The pieces of long rows are made once for the text and the marks of this paint.
  FPaintedBlocks.clear();
  FPaintRowHeight = 0;
  FPainting = true;
  const auto paintEnds = qScopeGuard([this] {
    FPainting = false;
    FPaintedBlocks.clear();
  });
  {
    QPainter p(viewport());
    ForEachShownRow(
        [&](TRowPaint &r) {
          r.Canvas = &p;
          DrawRowUnderText(r);
        },
        e->rect());
  }
  if (document()->isEmpty() && !placeholderText().isEmpty()) {
    QPlainTextEdit::paintEvent(e);
  } else {
    QPainter p(viewport());
    DrawTextArea(p, e->rect());
  }
  QPainter p(viewport());
  ForEachShownRow(
      [&](TRowPaint &r) {
        r.Canvas = &p;
        DrawTextRow(r);
      },
      e->rect());
  DrawOverlay(p);
}

TShownRowPositions TOleddEditor::ShownPositions(const TRowPaint &row, int left, int right) const {
  TShownRowPositions shown;
  const int length = row.Pos.Length;
  const QTextLine line = row.Pos.Block.isValid() ? row.Pos.Block.layout()->lineAt(row.Pos.Line) : QTextLine();
  if (!line.isValid()) {
    // Not laid out yet: columns of the font's digit width, as XOfIndex measures them.
    shown.LineText = TextOfPaintedBlock(row.Pos.Block);
    const QStringView text = QStringView(shown.LineText).mid(row.Pos.Start, length);
    shown.First = 0;
    shown.End = length;
    int column = 0;
    shown.Xs.push_back(row.X);
    for (int i = 0; i < length; ++i) {
      column += DisplayColumns::Width(text.mid(i, 1), FSettings.TabSpaceCount, column);
      shown.Xs.push_back(row.X + qRound(CharWidthF() * column));
    }
    return shown;
  }
  // A character partly shown at either edge counts, so one index of margin on each side. The
  // paint's piece of a long row knows the view's edges and where it starts: the whole line is
  // then not walked again.
  const std::shared_ptr<const TShownPiece> piece = ShownPiece(row.Pos.Block, row.Pos.Line);
  const bool wholeView = piece && left == 0 && right == viewport()->width();
  const qreal offset = contentOffset().x();
  const int leftIndex = wholeView ? piece->ViewFirst : line.xToCursor(left - offset, QTextLine::CursorBetweenCharacters);
  const int rightIndex = wholeView ? piece->ViewEnd : line.xToCursor(right - offset, QTextLine::CursorBetweenCharacters);
  shown.First = std::clamp(leftIndex - row.Pos.Start - 1, 0, length);
  shown.End = std::clamp(rightIndex - row.Pos.Start + 1, shown.First, length);
  shown.LineText = piece ? piece->LineText : TextOfPaintedBlock(row.Pos.Block);
  shown.Xs.reserve(size_t(shown.End - shown.First + 1));
  // Positions asked of the layout walk the whole line, so they are added up from the
  // characters' advances and tab stops, from the start of the piece when there is one, and
  // checked against the layout's own position at the end; the layout is asked for every
  // position only when they disagree.
  const bool fromPiece = piece && piece->From <= row.Pos.Start + shown.First && row.Pos.Start + shown.End <= piece->To;
  auto layoutX = [&](int index) {
    return fromPiece ? piece->Line().cursorToX(row.Pos.Start + index - piece->From) : line.cursorToX(row.Pos.Start + index);
  };
  const QStringView text = QStringView(shown.LineText).mid(row.Pos.Start, length);
  const qreal origin = fromPiece ? piece->OriginX : line.cursorToX(row.Pos.Start);
  const qreal tabStop = tabStopDistance();
  const QFontMetricsF metrics(font());
  // The layout squeezes the blanks and tabs that end a wrapped row into the row's width: the
  // sum is checked before them, and their positions are the layout's.
  int checked = shown.End;
  while (shown.End == length && checked > shown.First && (text[checked - 1] == u' ' || text[checked - 1] == u'\t'))
    --checked;
  qreal xChecked = 0;
  const int begin = fromPiece ? piece->From - row.Pos.Start : shown.First;
  qreal x = fromPiece ? piece->FromX : line.cursorToX(row.Pos.Start + shown.First);
  for (int i = begin; i <= shown.End; ++i) {
    if (i == checked) xChecked = x;
    if (i >= shown.First) shown.Xs.push_back(qRound(offset + x));
    if (i == shown.End) break;
    const QChar c = text[i];
    if (c == u'\t' && tabStop > 0) {
      x = origin + (std::floor((x - origin) / tabStop + 1e-6) + 1) * tabStop;
    } else if (c.isHighSurrogate() && i + 1 < length && text[i + 1].isLowSurrogate()) {
      x += metrics.horizontalAdvance(text.mid(i, 2).toString());
    } else if (!c.isLowSurrogate()) {
      x += metrics.horizontalAdvance(c);
    }
  }
  // Kerning and the layout's fixed-point rounding leave a pixel or two over a screen's width.
  const bool sumHolds = std::abs(xChecked - layoutX(checked)) <= CharWidthF() / 2;
  for (int i = sumHolds ? checked + 1 : shown.First; i <= shown.End; ++i)
    shown.Xs[size_t(i - shown.First)] = qRound(offset + layoutX(i));
  return shown;
}

std::optional<int> TOleddEditor::ShownXOfIndex(const TRowPaint &row, int index) const {
  const std::shared_ptr<const TShownPiece> piece = ShownPiece(row.Pos.Block, row.Pos.Line);
  if (!piece) return XOfIndex(row.Row, index);
  const qreal offset = contentOffset().x();
  const int inBlock = row.Pos.Start + std::clamp(index, 0, row.Pos.Length);
  if (inBlock >= piece->From && inBlock <= piece->To)
    return qRound(offset + piece->Line().cursorToX(inBlock - piece->From));
  // Positions grow to the right: beyond a piece that reaches past the view's right edge, the
  // index is out of view.
  if (inBlock > piece->To && offset + piece->Line().cursorToX(piece->To - piece->From) >= viewport()->width())
    return std::nullopt;
  return XOfIndex(row.Row, index);
}

void TOleddEditor::DrawTextRow(const TRowPaint &row) {
  emit DrawLine(row);
  QPainter &p = *row.Canvas;
  const bool retMark = FMarks.RetMark()->Visible(), eofMark = FMarks.EofMark()->Visible();
  const TRowAttribute attribute = RowAttribute(row.Row);
  // The end of a long row is far out of view: its x is asked for only when a mark needs it,
  // and the marks are left out when it lies beyond the view's right edge.
  const bool endMarked = (retMark && attribute == raCrlf) || (eofMark && attribute == raEof);
  const std::optional<int> endX = endMarked ? ShownXOfIndex(row, row.Pos.Length) : std::nullopt;
  if (endX && retMark && attribute == raCrlf) {
    p.setPen(FMarks.RetMark()->Color().isValid() ? FMarks.RetMark()->Color() : FontColor());
    p.setFont(font());
    p.drawText(QRect(*endX, row.Y, CharWidth() * 2, row.Rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("\u21B5"));
  }
  if (FMarks.Underline()->Visible() && row.Row == CaretRow()) DrawUnderline(row);
  if (endX && eofMark && attribute == raEof) DrawEof(p, *endX, row.Y);
}

void TOleddEditor::DrawUnderline(const TRowPaint &row) {
  QPainter &p = *row.Canvas;
  p.setPen(FMarks.Underline()->Color().isValid() ? FMarks.Underline()->Color() : FontColor());
  const int y = row.Y + row.Rect.height() - 1;
  p.drawLine(row.Rect.left(), y, row.Rect.right(), y);
}

void TOleddEditor::DrawEof(QPainter &p, int x, int y) {
  const int cw = CharWidth();
  const int rh = RowHeight();
  const QRect clip(QPoint(std::max(TextLeft(), x), std::max(TextTop(), y)),
                   QPoint(std::min(x + 6 * cw, viewport()->width()) - 1, std::min(y + rh, viewport()->height()) - 1));
  p.save();
  p.setClipRect(clip);
  p.setFont(font());
  p.setPen(FMarks.EofMark()->Color().isValid() ? FMarks.EofMark()->Color() : FontColor());
  p.drawText(QRect(x, y, 6 * cw, rh), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("[EOF]"));
  p.restore();
}
