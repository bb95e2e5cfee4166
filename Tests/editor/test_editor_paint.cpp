// What the editor draws, checked at known pixels of an offscreen grab.
#include <QImage>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "EditorFixture.h"

namespace {

QImage Grab(TVgEditor &e) {
  e.viewport()->repaint();
  return e.viewport()->grab().toImage();
}

// True when some pixel of the rectangle has exactly this colour.
bool HasColor(const QImage &img, const QRect &r, const QColor &c) {
  for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
    for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x)
      if (img.pixelColor(x, y).rgb() == c.rgb()) return true;
  return false;
}

// Text colours are anti-aliased: look for a pixel close to the colour.
bool HasNearColor(const QImage &img, const QRect &r, const QColor &c) {
  for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
    for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x) {
      const QColor p = img.pixelColor(x, y);
      if (std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) + std::abs(p.blue() - c.blue()) < 60)
        return true;
    }
  return false;
}

QRect RowCells(TVgEditor &e, int row, int fromIndex, int toIndex) {
  const int y = e.YOfRow(row);
  return QRect(QPoint(e.XOfIndex(row, fromIndex), y), QPoint(e.XOfIndex(row, toIndex) - 1, y + e.RowHeight() - 1));
}

}  // namespace

TEST(EditorPaint, EofMarkBracketPairAndColoursAreDrawn) {
  TSQLFountain fountain;
  fountain.Reserve()->SetColor(QColor(0, 0, 255));
  fountain.Str()->SetColor(QColor(255, 0, 0));
  auto e = MakeEditor("select (a)\nfrom t where s = 'x'");
  e->SetFountain(&fountain);
  e->Marks()->EofMark()->SetVisible(true);
  e->Marks()->EofMark()->SetColor(QColor(0, 160, 0));
  e->ExMarks()->ParenMark()->SetVisible(true);
  e->ExMarks()->ParenMark()->SetColor(QColor(135, 206, 235));
  e->SetCaretPos(0, 7);  // before "(": the pair (a) is highlighted
  ASSERT_TRUE(e->ParenFound());
  const QImage img = Grab(*e);

  // Bracket pair: sky-blue cells at the "(" and the ")".
  EXPECT_TRUE(HasColor(img, RowCells(*e, 0, 7, 8), QColor(135, 206, 235)));
  EXPECT_TRUE(HasColor(img, RowCells(*e, 0, 9, 10), QColor(135, 206, 235)));
  EXPECT_FALSE(HasColor(img, RowCells(*e, 0, 8, 9), QColor(135, 206, 235)));
  // Colours: "select" blue, the string red.
  EXPECT_TRUE(HasNearColor(img, RowCells(*e, 0, 0, 6), QColor(0, 0, 255)));
  EXPECT_TRUE(HasNearColor(img, RowCells(*e, 1, 17, 20), QColor(255, 0, 0)));
  EXPECT_FALSE(HasNearColor(img, RowCells(*e, 1, 0, 4), QColor(255, 0, 0)));
  // "[EOF]" in its colour right after the last character, and nowhere on the first row.
  const int endX = e->XOfIndex(1, 20);
  const int y = e->YOfRow(1);
  EXPECT_TRUE(HasNearColor(img, QRect(endX, y, 6 * e->CharWidth(), e->RowHeight()), QColor(0, 160, 0)));
  EXPECT_FALSE(HasNearColor(img, QRect(0, e->YOfRow(0), img.width(), e->RowHeight()), QColor(0, 160, 0)));
}

TEST(EditorPaint, RowBackgroundsFollowTheMarkOrder) {
  auto e = MakeEditor("r0\nr1\nr2\nr3\nr4\nr5\nr6");
  TEditorExMarks *m = e->ExMarks();
  const QColor current(250, 240, 200), digit(200, 250, 200), img0(200, 200, 250), image(240, 200, 240),
      even(230, 230, 230);
  m->CurrentLine()->SetColor(current);
  m->DigitLine()->SetColor(digit);
  m->Img0Line()->SetColor(img0);
  m->ImageLine()->SetColor(image);
  m->EvenLine()->SetColor(even);
  for (TEditorMark *mark : {m->CurrentLine(), m->DigitLine(), m->Img0Line(), m->ImageLine(), m->EvenLine()})
    mark->SetVisible(true);
  e->SetRowMarks(0, 1 << 3);            // digit mark 3, and the caret row
  e->SetRowMarks(2, 0x400 | 0x8000);    // image marks 0 and 5
  e->SetRowMarks(4, 0x8000);            // image mark 5 only
  e->SetCaretPos(0, 0);
  auto colourOfRow = [&](const QImage &img, int row) {
    return img.pixelColor(img.width() - 10, e->YOfRow(row) + e->RowHeight() / 2);
  };
  QImage img = Grab(*e);
  EXPECT_EQ(colourOfRow(img, 0), current);
  EXPECT_EQ(colourOfRow(img, 2), img0);
  EXPECT_EQ(colourOfRow(img, 4), image);
  EXPECT_EQ(colourOfRow(img, 1), even);  // numbered 2 by the left bar
  EXPECT_EQ(colourOfRow(img, 3), even);
  EXPECT_EQ(colourOfRow(img, 5), even);
  EXPECT_EQ(colourOfRow(img, 6), e->BackgroundColor());

  m->Img0Line()->SetVisible(false);
  img = Grab(*e);
  EXPECT_EQ(colourOfRow(img, 2), image);
  TEditorSettings s = e->Settings();
  s.LeftbarZeroBase = true;
  e->SetSettings(s);
  img = Grab(*e);
  EXPECT_EQ(colourOfRow(img, 5), e->BackgroundColor());
  EXPECT_EQ(colourOfRow(img, 3), e->BackgroundColor());
  EXPECT_EQ(colourOfRow(img, 6), even);
}

TEST(EditorPaint, MarksAndVerticalLinesBeyondColumnThousand) {
  const QString text = QString(1200, u'x') + " \t";
  auto e = MakeEditor(text);
  e->ExMarks()->SpaceMark()->SetVisible(true);
  e->ExMarks()->SpaceMark()->SetColor(QColor(255, 0, 255));
  TVerticalLine *line = e->VerticalLines()->Add();
  line->SetColor(QColor(0, 200, 200));
  line->SetPosition(3);
  e->horizontalScrollBar()->setValue(e->XOfIndex(0, 1195) - e->TextLeft() + e->HorzOffset());
  const QImage img = Grab(*e);
  // The blank at column 1200 still gets its mark.
  EXPECT_TRUE(HasColor(img, RowCells(*e, 0, 1200, 1201), QColor(255, 0, 255)));
  // The guide line at column 3 is scrolled out of view.
  EXPECT_FALSE(HasColor(img, img.rect(), QColor(0, 200, 200)));
  e->horizontalScrollBar()->setValue(0);
  const QImage img2 = Grab(*e);
  const int x = e->TextLeft() + qRound(3 * e->CharWidthF());
  EXPECT_TRUE(HasColor(img2, QRect(x, e->height() / 2, 1, 1), QColor(0, 200, 200)));
}

TEST(EditorPaint, CaretRowUnderlineFollowsTheCaret) {
  auto e = MakeEditor("one\ntwo\nthree");
  e->Marks()->Underline()->SetVisible(true);
  e->Marks()->Underline()->SetColor(QColor(255, 0, 0));
  auto underlined = [&](const QImage &img, int row) {
    const int y = e->YOfRow(row) + e->RowHeight() - 1;
    return img.pixelColor(img.width() - 20, y) == QColor(255, 0, 0);
  };
  e->SetCaretPos(1, 1);
  QImage img = Grab(*e);
  EXPECT_TRUE(underlined(img, 1));
  EXPECT_FALSE(underlined(img, 0));
  e->SetCaretPos(2, 0);
  img = Grab(*e);
  EXPECT_TRUE(underlined(img, 2));
  EXPECT_FALSE(underlined(img, 1));
}

// Marks of a long row are placed from positions added up over the shown part only: they must
// land on the same cells as the layout's own positions, tabs and wide characters included.
TEST(EditorPaint, MarksOnALongRowScrolledToItsMiddle) {
  QString line;
  while (line.size() < 60000) line += QStringLiteral("値\tx old ");
  auto e = MakeEditor(line + "\nnext");
  e->ExMarks()->TabMark()->SetVisible(true);
  e->ExMarks()->TabMark()->SetColor(QColor(255, 0, 255));
  e->ExMarks()->FindMark()->SetVisible(true);
  e->ExMarks()->FindMark()->SetColor(QColor(0, 200, 0));
  e->SetFindText("old");
  e->horizontalScrollBar()->setValue(e->horizontalScrollBar()->maximum() / 2);
  const QImage img = Grab(*e);

  // A unit "値<TAB>x old " that lies wholly in the middle of the view.
  int low = 0, high = int(line.size() / 8);
  while (low < high) {
    const int middle = (low + high) / 2;
    if (e->XOfIndex(0, middle * 8) < e->viewport()->width() / 2) low = middle + 1;
    else high = middle;
  }
  const int unit = low * 8;
  const int y = e->YOfRow(0);
  const QRect tabCell(QPoint(e->XOfIndex(0, unit + 1), y), QPoint(e->XOfIndex(0, unit + 2) - 1, y + e->RowHeight() - 1));
  EXPECT_TRUE(HasColor(img, tabCell, QColor(255, 0, 255)));
  const QRect hitLine(QPoint(e->XOfIndex(0, unit + 4), y + e->RowHeight() - 1),
                      QPoint(e->XOfIndex(0, unit + 7) - 2, y + e->RowHeight() - 1));
  for (int x = hitLine.left(); x <= hitLine.right(); ++x)
    EXPECT_EQ(img.pixelColor(x, hitLine.top()), QColor(0, 200, 0)) << "x " << x;
  // Nothing of the hit mark under "x", the character before the hit.
  const int xBefore = e->XOfIndex(0, unit + 2) + 1;
  EXPECT_NE(img.pixelColor(xBefore, hitLine.top()), QColor(0, 200, 0));
}

TEST(EditorPaint, APartialUpdateDrawsOnlyTheRowsItReaches) {
  auto e = MakeEditor("r0\nr1\nr2\nr3\nr4");
  e->ExMarks()->TabMark()->SetVisible(true);
  QList<int> drawn;
  QObject::connect(e.get(), &TOleddEditor::DrawLine, [&](const TRowPaint &row) { drawn << row.Row; });
  QApplication::processEvents();
  drawn.clear();
  e->viewport()->repaint(QRect(0, e->YOfRow(2) + 1, e->viewport()->width(), 2));
  EXPECT_EQ(drawn, QList<int>({2}));
  drawn.clear();
  e->viewport()->repaint();
  EXPECT_EQ(drawn, QList<int>({0, 1, 2, 3, 4}));
}
