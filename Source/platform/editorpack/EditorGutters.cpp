/*
 * Paints the two strips beside the editor's text from the editor's own state. The left bar reads
 * the settings, the shown rows and each row's marks; the ruler reads the character width, the
 * text's left edge, the horizontal offset and the caret column. Each widget keeps only a pointer
 * to its editor, which is also its Qt parent, and reads that state again on every paint.
 * PreferredWidth and PreferredHeight give the size each strip needs from the same settings and
 * font.
 */
#include "platform/editorpack/EditorGutters.h"

#include <QPainter>
#include <QScrollBar>

#include "platform/editorpack/OleddEditor.h"

namespace {
constexpr int kImageBarWidth = 16;
// One colour for each of the mark bits 10 to 15, in bit order.
constexpr int kImageMarkColors[6] = {0xE04040, 0x40A040, 0x4060E0, 0xE0A000, 0xA040C0, 0x40A0C0};
}  // namespace

TEditorLeftbar::TEditorLeftbar(TOleddEditor *editor) : QWidget(editor), FEditor(editor) {}

int TEditorLeftbar::PreferredWidth() const {
  const TEditorSettings &s = FEditor->Settings();
  int width = 0;
  if (s.ImageBarVisible) width += kImageBarWidth;
  if (s.LeftbarVisible && s.LeftbarShowNumber) {
    // The number column is at least four digits wide and grows with the block count. For example,
    // 12345 blocks give 5 digits: five widths of '0' plus 8 pixels.
    const int digits = std::max(4, int(QString::number(FEditor->document()->blockCount()).size()));
    width += FEditor->fontMetrics().horizontalAdvance(QLatin1Char('0')) * digits + 8;
  }
  return width;
}

void TEditorLeftbar::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  p.setFont(FEditor->font());
  const TEditorSettings &s = FEditor->Settings();
  const int imageWidth = s.ImageBarVisible ? kImageBarWidth : 0;
  // The bar lies beside the viewport, top to top.
  FEditor->ForEachShownRow([&](TRowPaint &row) {
    const int y = row.Y;
    const QRect r(0, y, width(), row.Rect.height());
    // Bits 0 to 9 of the marks are digit marks and bits 10 to 15 are coloured marks; within each
    // group, only the lowest set bit is drawn.
    const int marks = FEditor->RowMarks(row.Row);
    if (imageWidth > 0 && marks != 0) {
      // The coloured circle is drawn first, so a digit mark on the same row is drawn over it.
      for (int bit = 10; bit < 16; ++bit)
        if (marks & (1 << bit)) {
          p.setBrush(QColor(kImageMarkColors[bit - 10]));
          p.setPen(Qt::NoPen);
          p.drawEllipse(QRect(3, y + (r.height() - 10) / 2, 10, 10));
          break;
        }
      for (int digit = 0; digit < 10; ++digit)
        if (marks & (1 << digit)) {
          p.setPen(palette().color(QPalette::WindowText));
          p.drawText(QRect(0, y, imageWidth, r.height()), Qt::AlignCenter, QString::number(digit));
          break;
        }
    }
    // Only a row whose Pos.Line is 0 gets a number, taken from its block.
    if (s.LeftbarVisible && s.LeftbarShowNumber && row.Pos.Line == 0) {
      // With LeftbarZeroBase, the first block shows 0 instead of 1.
      const int number = row.Pos.Block.blockNumber() + (s.LeftbarZeroBase ? 0 : 1);
      p.setPen(palette().color(QPalette::WindowText));
      p.drawText(QRect(imageWidth, y, width() - imageWidth - 4, r.height()), Qt::AlignRight | Qt::AlignVCenter,
                 QString::number(number));
    }
  });
}

TEditorRuler::TEditorRuler(TOleddEditor *editor) : QWidget(editor), FEditor(editor) {}

int TEditorRuler::PreferredHeight() const { return FEditor->fontMetrics().height() + 4; }

void TEditorRuler::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  p.setPen(palette().color(QPalette::WindowText));
  QFont f = FEditor->font();
  f.setPointSizeF(std::max(6.0, f.pointSizeF() * 0.8));
  p.setFont(f);
  const qreal cw = FEditor->CharWidthF();
  // The x of column 0 in the ruler's own coordinates: the viewport's x in the editor, minus the
  // ruler's x in the editor, plus the text's left edge, minus the horizontal scroll.
  const int origin = FEditor->viewport()->x() - x() + FEditor->TextLeft() - FEditor->HorzOffset();
  // Columns left of the ruler are skipped. For example, an origin of -35 with a width of 7 starts
  // the loop at column 5.
  const int firstCol = std::max(0, int(-origin / cw));
  for (int col = firstCol; origin + col * cw < width(); ++col) {
    const int x = origin + qRound(col * cw);
    // Ticks are half the height every 10 columns, a third every 5 and a fifth elsewhere; column 0
    // gets a long tick but no number.
    const int tick = col % 10 == 0 ? height() / 2 : (col % 5 == 0 ? height() / 3 : height() / 5);
    p.drawLine(x, height() - tick, x, height() - 1);
    if (col % 10 == 0 && col > 0) p.drawText(x + 2, height() / 2 + 2, QString::number(col));
  }
  const int caretX = origin + qRound(FEditor->CaretCol() * cw);
  // The caret marker is at least 2 pixels wide, so it stays visible with a narrow font.
  p.fillRect(QRect(caretX, 0, std::max(2, qRound(cw)), 3), palette().color(QPalette::Highlight));
  p.drawLine(0, height() - 1, width(), height() - 1);
}
