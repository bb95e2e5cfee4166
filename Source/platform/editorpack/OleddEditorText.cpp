// The text, selections and caret of the editor's viewport.
//
// QPlainTextEdit's own drawing also draws a row that only touches the update's edge, and always
// lays out and draws a row whole: beside a row of hundreds of thousands of characters every
// blink of the caret then costs a tenth of a second. Here a row is drawn only where the update
// reaches it, and a long row only as the piece of it that the view shows.
#include "platform/editorpack/OleddEditor.h"

#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

using TFormatRanges = QList<QTextLayout::FormatRange>;

// Characters drawn beyond each edge of the view: what a character at the edge looks like may
// depend on its neighbours, and the piece's own ends then lie out of view.
constexpr int kSliceMargin = 8;

// The ranges that reach [from, to), clipped to it and counted from from.
TFormatRanges RangesWithin(const TFormatRanges &ranges, int from, int to) {
  TFormatRanges within;
  for (const QTextLayout::FormatRange &r : ranges) {
    const int start = std::max(r.start, from);
    const int end = std::min(r.start + r.length, to);
    if (start >= end) continue;
    QTextLayout::FormatRange piece = r;
    piece.start = start - from;
    piece.length = end - start;
    within.append(piece);
  }
  return within;
}

bool AnyBackground(const TFormatRanges &ranges) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [](const QTextLayout::FormatRange &r) { return r.format.background().style() != Qt::NoBrush; });
}

// How far below its top a line draws its text.
qreal BaselineOffset(const QTextLine &line) {
  return line.ascent() + (line.leadingIncluded() ? std::max<qreal>(0, line.leading()) : 0);
}

bool SameHeight(const QTextLine &a, const QTextLine &b) {
  return a.ascent() == b.ascent() && a.descent() == b.descent() && a.leading() == b.leading();
}

// Right-to-left text reorders what a row shows: a piece of it in text order is then no piece of
// the view.
bool HasRightToLeft(QStringView text) {
  for (const QChar c : text) {
    if (c.unicode() < 0x0590) continue;
    switch (c.direction()) {
      case QChar::DirR: case QChar::DirAL: case QChar::DirRLE: case QChar::DirRLO: case QChar::DirRLI:
        return true;
      default:
        break;
    }
  }
  return false;
}

// x where a line starts, in its layout's coordinates. Asking the layout walks the whole line;
// left-aligned left-to-right text starts where the line was placed.
qreal LineStartX(const QTextLayout &layout, const QTextLine &line) {
  const QTextOption &option = layout.textOption();
  const bool placedAsIs = option.textDirection() != Qt::RightToLeft &&
                          !(option.alignment() & (Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify));
  return placedAsIs ? line.x() : line.cursorToX(line.textStart());
}

// Tab stops that carry on the row's grid (every distance from the row's start) in a piece that
// starts phase beyond a stop of it: the default stops would count from the piece's own start.
QList<QTextOption::Tab> RowGridStops(qreal phase, qreal distance, int count) {
  QList<QTextOption::Tab> stops;
  stops.reserve(count);
  for (int k = 1; k <= count; ++k) stops.append(QTextOption::Tab(k * distance - phase, QTextOption::LeftTab));
  return stops;
}

}  // namespace

bool TOleddEditor::HasLongLine(const QTextBlock &block) {
  if (block.length() <= kLongLineLength) return false;
  const QTextLayout *layout = block.layout();
  for (int i = 0; i < layout->lineCount(); ++i)
    if (layout->lineAt(i).textLength() > kLongLineLength) return true;
  return false;
}

TFormatRanges TOleddEditor::SelectionsOfBlock(const QTextBlock &block, const PaintContext &context) const {
  // As Qt's own drawing: each selection's part in the block, a full-width selection without
  // selected text marking its cursor's row, and the overwrite caret as a selected character.
  TFormatRanges selections;
  const int blpos = block.position();
  const int bllen = block.length();
  for (const QAbstractTextDocumentLayout::Selection &range : context.selections) {
    const int selStart = range.cursor.selectionStart() - blpos;
    const int selEnd = range.cursor.selectionEnd() - blpos;
    if (selStart < bllen && selEnd > 0 && selEnd > selStart) {
      selections.append({selStart, selEnd - selStart, range.format});
    } else if (!range.cursor.hasSelection() && range.format.hasProperty(QTextFormat::FullWidthSelection) &&
               block.contains(range.cursor.position())) {
      const QTextLine l = block.layout()->lineForTextPosition(range.cursor.position() - blpos);
      QTextLayout::FormatRange o{l.textStart(), l.textLength(), range.format};
      if (o.start + o.length == bllen - 1) ++o.length;  // with the line break
      selections.append(o);
    }
  }
  if (CaretIn(block, context) && overwriteMode() && context.cursorPosition != blpos + bllen - 1) {
    QTextCharFormat f;
    f.setForeground(palette().base());
    f.setBackground(palette().text());
    selections.append({context.cursorPosition - blpos, 1, f});
  }
  return selections;
}

bool TOleddEditor::CaretIn(const QTextBlock &block, const PaintContext &context) const {
  return (!isReadOnly() || (textInteractionFlags() & Qt::TextSelectableByKeyboard)) &&
         context.cursorPosition >= block.position() && context.cursorPosition < block.position() + block.length();
}

bool TOleddEditor::CaretDrawnAsLine(const QTextBlock &block, const PaintContext &context) const {
  // In overwrite mode the caret is a selected character, except at the end of the line.
  if (CaretIn(block, context))
    return !overwriteMode() || context.cursorPosition == block.position() + block.length() - 1;
  return !isReadOnly() && context.cursorPosition < -1 && !block.layout()->preeditAreaText().isEmpty();
}

void TOleddEditor::DrawTextArea(QPainter &painter, const QRect &area) {
  QPointF offset = contentOffset();
  const QRect viewportRect = viewport()->rect();
  const qreal maximumWidth = document()->documentLayout()->documentSize().width();
  QRect er = area;
  painter.setBrushOrigin(offset);
  // Keeps the right margin clean of full-width selections.
  const int maxX = int(offset.x() + std::max<qreal>(viewportRect.width(), maximumWidth) -
                       document()->documentMargin() + cursorWidth());
  er.setRight(std::min(er.right(), maxX));
  painter.setClipRect(er);
  const PaintContext context = getPaintContext();
  painter.setPen(context.palette.text().color());

  QTextBlock block = firstVisibleBlock();
  while (block.isValid()) {
    const QRectF r = blockBoundingRect(block).translated(offset);
    QTextLayout *layout = block.layout();
    // A block whose bottom edge is the area's top edge shows nothing in it.
    if (block.isVisible() && r.bottom() > er.top() && r.top() <= er.bottom()) {
      const QBrush bg = block.blockFormat().background();
      if (bg != Qt::NoBrush) {
        QRectF contentsRect = r;
        contentsRect.setWidth(std::max(r.width(), maximumWidth));
        painter.save();
        painter.setBrushOrigin(contentsRect.topLeft());
        painter.fillRect(contentsRect, bg);
        painter.restore();
      }
      const TFormatRanges selections = SelectionsOfBlock(block, context);
      bool drawWhole = block.length() <= kLongLineLength;
      for (int i = 0; !drawWhole && i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const qreal top = offset.y() + line.y();
        if (top + line.height() <= er.top() || top > er.bottom()) continue;
        const std::shared_ptr<const TShownPiece> piece = ShownPiece(block, i);
        if (piece) DrawShownPartOfLine(painter, block, *piece, line, offset, selections, er);
        else drawWhole = true;
      }
      if (drawWhole) layout->draw(&painter, offset, selections, er);
      if (CaretDrawnAsLine(block, context)) {
        int cpos = context.cursorPosition;
        if (cpos < -1) cpos = layout->preeditAreaPosition() - (cpos + 2);
        else cpos -= block.position();
        layout->drawCursor(&painter, offset, cpos, cursorWidth());
      }
    }
    offset.ry() += r.height();
    if (offset.y() > viewportRect.height()) break;
    block = block.next();
  }
  if (backgroundVisible() && !block.isValid() && offset.y() <= er.bottom() &&
      (centerOnScroll() || verticalScrollBar()->maximum() == verticalScrollBar()->minimum()))
    painter.fillRect(QRect(QPoint(er.left(), int(offset.y())), er.bottomRight()), palette().window());
}

TOleddEditor::TPaintedBlock TOleddEditor::MakePaintedBlock(const QTextBlock &block) const {
  TPaintedBlock b;
  b.Number = block.blockNumber();
  b.Text = block.text();
  QTextLayout *layout = block.layout();
  // Right-to-left text reorders what a row shows, and text being composed is drawn by the
  // layout: such a block is drawn whole.
  b.InPieces = HasLongLine(block) && layout->preeditAreaText().isEmpty() && !HasRightToLeft(b.Text);
  if (b.InPieces) {
    b.Pieces.resize(size_t(layout->lineCount()));
    // Keeps the shaped glyphs: positions in the row are then found without shaping it again on
    // every paint.
    layout->setCacheEnabled(true);
  }
  return b;
}

TOleddEditor::TPaintedBlock &TOleddEditor::PaintedBlock(const QTextBlock &block) const {
  const int number = block.blockNumber();
  for (TPaintedBlock &b : FPaintedBlocks)
    if (b.Number == number) return b;
  FPaintedBlocks.push_back(MakePaintedBlock(block));
  return FPaintedBlocks.back();
}

QString TOleddEditor::TextOfPaintedBlock(const QTextBlock &block) const {
  return FPainting && block.length() > kLongLineLength ? PaintedBlock(block).Text : block.text();
}

std::shared_ptr<const TShownPiece> TOleddEditor::ShownPiece(const QTextBlock &block, int lineIndex) const {
  // Wrapped, a long block has many short lines: whether one is long is asked once per paint.
  if (block.length() <= kLongLineLength || lineIndex < 0 || lineIndex >= block.layout()->lineCount()) return nullptr;
  const QTextLine line = block.layout()->lineAt(lineIndex);
  if (!FPainting) {
    const TPaintedBlock b = MakePaintedBlock(block);
    return b.InPieces ? MakeShownPiece(block, b.Text, line) : nullptr;
  }
  TPaintedBlock &painted = PaintedBlock(block);
  if (!painted.InPieces) return nullptr;
  std::shared_ptr<const TShownPiece> &piece = painted.Pieces[size_t(lineIndex)];
  if (!piece) piece = MakeShownPiece(block, painted.Text, line);
  return piece;
}

std::shared_ptr<const TShownPiece> TOleddEditor::MakeShownPiece(const QTextBlock &block, const QString &text,
                                                                const QTextLine &line) const {
  // The piece is chosen by the view, not by the update: a partial update draws exactly what
  // the whole view's paint draws there.
  auto piece = std::make_shared<TShownPiece>();
  piece->LineText = text;
  const qreal offsetX = contentOffset().x();
  const int lineStart = line.textStart();
  const int lineEnd = lineStart + line.textLength();
  piece->ViewFirst = line.xToCursor(-offsetX, QTextLine::CursorBetweenCharacters);
  piece->ViewEnd = line.xToCursor(viewport()->width() - offsetX, QTextLine::CursorBetweenCharacters);
  int from = std::clamp(piece->ViewFirst - kSliceMargin, lineStart, lineEnd);
  int to = std::clamp(piece->ViewEnd + kSliceMargin, from, lineEnd);
  if (from > lineStart && text[from].isLowSurrogate()) --from;
  if (to < lineEnd && to > from && text[to].isLowSurrogate()) ++to;
  piece->From = from;
  piece->To = to;
  piece->OriginX = LineStartX(*block.layout(), line);
  piece->FromX = line.cursorToX(from);

  const QStringView shown = QStringView(text).mid(from, to - from);
  QTextOption option = document()->defaultTextOption();
  option.setWrapMode(QTextOption::NoWrap);
  const qreal tabDistance = option.tabStopDistance() > 0 ? option.tabStopDistance() : 80;
  const bool ownStops = option.tabs().isEmpty() && shown.contains(u'\t');
  const qreal phase = std::fmod(piece->FromX - piece->OriginX, tabDistance);
  // Enough stops for the view's width and the characters beyond its edges; should the piece
  // reach beyond them after all, it is laid out again with more.
  int stops = int(std::ceil((viewport()->width() + 2 * (2 * kSliceMargin + 2) * std::max(tabDistance, 2 * CharWidthF())) /
                            tabDistance)) + 1;
  piece->Formats = RangesWithin(block.layout()->formats(), from, to);
  for (;;) {
    if (ownStops) option.setTabs(RowGridStops(phase, tabDistance, stops));
    piece->Layout = std::make_shared<QTextLayout>(shown.toString(), document()->defaultFont(), viewport());
    QTextLayout &layout = *piece->Layout;
    layout.setTextOption(option);
    layout.setFormats(piece->Formats);
    layout.beginLayout();
    QTextLine pieceLine = layout.createLine();
    pieceLine.setLeadingIncluded(line.leadingIncluded());
    pieceLine.setNumColumns(to - from);
    // The row's own glyph positions and baseline, so the piece lands where the row would draw it.
    pieceLine.setPosition(QPointF(piece->FromX, line.y() + BaselineOffset(line) - BaselineOffset(pieceLine)));
    layout.endLayout();
    if (!ownStops || pieceLine.naturalTextWidth() < stops * tabDistance - phase) break;
    stops *= 2;
  }
  return piece;
}

void TOleddEditor::DrawShownPartOfLine(QPainter &painter, const QTextBlock &block, const TShownPiece &piece,
                                       const QTextLine &line, const QPointF &offset, const TFormatRanges &selections,
                                       const QRect &clip) {
  const QTextLine pieceLine = piece.Line();
  // A selection or a background colour fills the row's height; a piece whose characters make
  // the row no taller or shorter than the row fills it alike. Otherwise the row is drawn whole.
  // The block's line break counts with its last line: a selection running over it is drawn on.
  const bool lineBreakShown =
      piece.To == line.textStart() + line.textLength() && line.lineNumber() == block.layout()->lineCount() - 1;
  const TFormatRanges shownSelections = RangesWithin(selections, piece.From, lineBreakShown ? piece.To + 1 : piece.To);
  if (!SameHeight(line, pieceLine) && (!shownSelections.isEmpty() || AnyBackground(piece.Formats))) {
    block.layout()->draw(&painter, offset, selections, clip);
    return;
  }
  piece.Layout->draw(&painter, offset, shownSelections, clip);
}
