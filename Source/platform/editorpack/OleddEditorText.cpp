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
      const QString text = HasLongLine(block) ? block.text() : QString();
      if (!text.isEmpty() && layout->preeditAreaText().isEmpty() && !HasRightToLeft(text)) {
        // Keeps the shaped glyphs: positions in the row are then found without shaping it
        // again on every paint.
        layout->setCacheEnabled(true);
        for (int i = 0; i < layout->lineCount(); ++i) {
          const QTextLine line = layout->lineAt(i);
          const qreal top = offset.y() + line.y();
          if (top + line.height() > er.top() && top <= er.bottom())
            DrawShownPartOfLine(painter, block, text, line, offset, selections, er);
        }
      } else {
        layout->draw(&painter, offset, selections, er);
      }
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

void TOleddEditor::DrawShownPartOfLine(QPainter &painter, const QTextBlock &block, const QString &text,
                                       const QTextLine &line, const QPointF &offset, const TFormatRanges &selections,
                                       const QRect &clip) {
  // The piece is chosen by the view, not by the update: a partial update draws exactly what
  // the whole view's paint draws there.
  const int lineStart = line.textStart();
  const int lineEnd = lineStart + line.textLength();
  int from = line.xToCursor(-offset.x(), QTextLine::CursorBetweenCharacters) - kSliceMargin;
  int to = line.xToCursor(viewport()->width() - offset.x(), QTextLine::CursorBetweenCharacters) + kSliceMargin;
  from = std::clamp(from, lineStart, lineEnd);
  to = std::clamp(to, from, lineEnd);
  if (from > lineStart && text[from].isLowSurrogate()) --from;
  if (to < lineEnd && to > from && text[to].isLowSurrogate()) ++to;

  QTextLayout piece(text.mid(from, to - from), document()->defaultFont(), viewport());
  QTextOption option = document()->defaultTextOption();
  option.setWrapMode(QTextOption::NoWrap);
  piece.setTextOption(option);
  const TFormatRanges formats = RangesWithin(block.layout()->formats(), from, to);
  piece.setFormats(formats);
  piece.beginLayout();
  QTextLine pieceLine = piece.createLine();
  pieceLine.setLeadingIncluded(line.leadingIncluded());
  pieceLine.setNumColumns(to - from);
  // The row's own glyph positions and baseline, so the piece lands where the row would draw it.
  pieceLine.setPosition(QPointF(line.cursorToX(from), line.y() + BaselineOffset(line) - BaselineOffset(pieceLine)));
  piece.endLayout();

  // A selection or a background colour fills the row's height; a piece whose characters make
  // the row no taller or shorter than the row fills it alike. Otherwise the row is drawn whole.
  // The block's line break counts with its last line: a selection running over it is drawn on.
  const bool lineBreakShown = to == lineEnd && line.lineNumber() == block.layout()->lineCount() - 1;
  const TFormatRanges shownSelections = RangesWithin(selections, from, lineBreakShown ? to + 1 : to);
  if (!SameHeight(line, pieceLine) && (!shownSelections.isEmpty() || AnyBackground(formats))) {
    block.layout()->draw(&painter, offset, selections, clip);
    return;
  }
  piece.draw(&painter, offset, shownSelections, clip);
}
