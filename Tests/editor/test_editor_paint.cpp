// What the editor draws, checked at known pixels of an offscreen grab.
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <functional>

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

namespace {

// A long row of tabs, wide characters, blanks, brackets and find hits, with short rows below,
// scrolled to its middle.
std::unique_ptr<TVgEditor> EditorBesideALongRow() {
  QString line;
  while (line.size() < 30000) line += QStringLiteral("値\tx (old)　y ");
  auto e = MakeEditor(line + "\nshort row\n\tlast");
  e->horizontalScrollBar()->setValue(e->horizontalScrollBar()->maximum() / 2);
  QApplication::processEvents();
  return e;
}

// The viewport drawn into an image, only inside area when one is given (elsewhere the image
// keeps a colour no drawing uses).
QImage Render(TVgEditor &e, const QRect &area = QRect()) {
  QImage img(e.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  img.fill(QColor(1, 2, 3));
  if (area.isValid()) e.viewport()->render(&img, area.topLeft(), QRegion(area));
  else e.viewport()->render(&img);
  return img;
}

// The first pixel of area where two images differ, as text; empty when none does.
QString FirstDifference(const QImage &a, const QImage &b, const QRect &area) {
  const QRect r = area.intersected(a.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y))
        return QStringLiteral("(%1, %2): %3 against %4").arg(x).arg(y).arg(a.pixel(x, y), 8, 16).arg(b.pixel(x, y), 8, 16);
  return QString();
}

}  // namespace

// A partial update beside a long row (the caret's blink reaches a pixel into it) draws the
// same pixels as the whole view's paint, marks, selection and caret included.
TEST(EditorPaint, APartialRepaintBesideALongRowMatchesTheWholePaint) {
  auto e = EditorBesideALongRow();
  TEditorExMarks *m = e->ExMarks();
  const QList<std::pair<TEditorMark *, QColor>> marks = {
      {m->TabMark(), QColor(255, 0, 255)},   {m->SpaceMark(), QColor(0, 0, 255)},
      {m->DBSpaceMark(), QColor(0, 160, 160)}, {m->FindMark(), QColor(0, 200, 0)},
      {m->ParenMark(), QColor(135, 206, 235)}, {m->CurrentLine(), QColor(250, 240, 200)}};
  for (const auto &[mark, color] : marks) {
    mark->SetColor(color);
    mark->SetVisible(true);
  }
  e->Marks()->EofMark()->SetVisible(true);
  e->SetFindText("old");
  e->VerticalLines()->Add()->SetPosition(1);
  e->horizontalScrollBar()->setValue(e->horizontalScrollBar()->maximum() / 2);

  struct Case {
    const char *name;
    std::function<void()> setUp;
    std::function<QRect()> area;
  };
  const int width = e->viewport()->width();
  const Case cases[] = {
      {"caret blink on the row below", [&] { e->SetCaretPos(1, 3); },
       [&] { return e->cursorRect().adjusted(-5, -1, 5, 1); }},
      {"lower edge of the long row", [&] { e->SetCaretPos(1, 3); },
       [&] { return QRect(0, e->YOfRow(1) - 3, width, 6); }},
      {"middle of the long row, caret in it", [&] { e->SetCaretPos(0, e->ColToCharIndex(0, 15000)); },
       [&] { return QRect(width / 3, e->YOfRow(0), width / 4, e->RowHeight()); }},
      {"selection across the long row", [&] {
         QTextCursor c = e->textCursor();
         c.setPosition(10);
         c.setPosition(e->document()->firstBlock().next().position() + 4, QTextCursor::KeepAnchor);
         e->setTextCursor(c);
         e->horizontalScrollBar()->setValue(e->XOfIndex(0, 28000) - e->TextLeft() + e->HorzOffset());
       },
       [&] { return QRect(0, e->YOfRow(0) + 2, width, e->RowHeight()); }},
      {"caret blink below the selected long row", [&] { e->horizontalScrollBar()->setValue(0); },
       [&] { return e->cursorRect().adjusted(-5, -1, 5, 1); }},
  };
  for (const Case &c : cases) {
    c.setUp();
    QApplication::processEvents();
    const QRect area = c.area();
    ASSERT_TRUE(area.intersects(QRect(0, e->YOfRow(0), width, e->RowHeight()))) << c.name;
    const QImage whole = Render(*e);
    const QImage part = Render(*e, area);
    EXPECT_EQ(FirstDifference(whole, part, area).toStdString(), "") << c.name;
  }
}

// The long row is drawn from the piece of it that the view shows: that piece must look exactly
// as the row's own layout draws it (tabs, wide characters and the baseline included), wherever
// the view cuts the row (a piece starting between two tab stops still keeps the row's stops).
TEST(EditorPaint, TheShownPieceOfALongRowLooksAsTheWholeRow) {
  for (const QString &unit : {QStringLiteral("値\tx (old)　y "), QStringLiteral("abc\t12\t")}) {
    QString line;
    while (line.size() < 30000) line += unit;
    auto e = MakeEditor(line + "\nshort row");
    e->SetCaretPos(1, 0);
    QScrollBar *bar = e->horizontalScrollBar();
    for (int step = 0; step < 12; ++step) {
      bar->setValue(bar->maximum() / 2 + step * 13);
      QApplication::processEvents();
      const QImage mine = Render(*e);
      QImage reference(e->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
      reference.fill(e->viewport()->palette().color(QPalette::Base));
      {
        QPainter p(&reference);
        p.setPen(e->viewport()->palette().color(QPalette::Text));
        // Where the view puts the first block: scrolled left by the scroll bar, its top row at the top.
        const QPointF offset(-bar->value(), e->YOfRow(0));
        e->document()->firstBlock().layout()->draw(&p, offset);
      }
      const QRect row(0, e->YOfRow(0), e->viewport()->width(), e->RowHeight());
      EXPECT_EQ(FirstDifference(mine, reference, row).toStdString(), "") << unit.toStdString() << ", step " << step;
    }
  }
}

// Text and marks of a long row are placed from the piece the view shows: they must land on the
// very pixels that the same characters get in a short row, which the layout draws whole.
TEST(EditorPaint, MarksOfALongRowMatchTheSameTextInAShortRow) {
  auto showMarks = [](TVgEditor &e) {
    TEditorExMarks *m = e.ExMarks();
    const QList<std::pair<TEditorMark *, QColor>> marks = {{m->TabMark(), QColor(255, 0, 255)},
                                                           {m->SpaceMark(), QColor(0, 0, 255)},
                                                           {m->DBSpaceMark(), QColor(0, 160, 160)},
                                                           {m->FindMark(), QColor(0, 200, 0)},
                                                           {m->DigitLine(), QColor(250, 240, 200)},
                                                           {e.Marks()->RetMark(), QColor(200, 0, 0)}};
    for (const auto &[mark, color] : marks) {
      mark->SetColor(color);
      mark->SetVisible(true);
    }
    e.SetRowMarks(0, 1 << 3);
    e.SetFindText("old");
    e.SetCaretPos(1, 0);
  };
  for (const QString &unit : {QStringLiteral("値\tx (old)　y "), QStringLiteral("abc\t12\told ")}) {
    QString line;
    while (line.size() < 30000) line += unit;
    auto longRow = MakeEditor(line + "\nshort row");
    showMarks(*longRow);
    QScrollBar *longBar = longRow->horizontalScrollBar();
    // The middle of the row, and its end (with the line break's mark) in view.
    for (int step = 0; step < 6; ++step) {
      longBar->setValue(step < 5 ? longBar->maximum() / 2 + step * 29 : longBar->maximum());
      QApplication::processEvents();
      // The short row starts just after a tab some way left of the view: on a tab stop, so its
      // own stops fall where the long row's do.
      int shown = 0, past = int(line.size());
      while (shown < past) {
        const int middle = (shown + past) / 2;
        if (longRow->XOfIndex(0, middle) < 0) shown = middle + 1;
        else past = middle;
      }
      const int start = int(line.lastIndexOf(u'\t', shown - 300)) + 1;
      const QString piece = line.mid(start, 1500);
      const int shift = longRow->XOfIndex(0, start) - longRow->XOfIndex(0, 0);
      auto shortRow = MakeEditor(piece + "\nshort row");
      showMarks(*shortRow);
      shortRow->horizontalScrollBar()->setValue(longBar->value() - shift);
      ASSERT_EQ(shortRow->horizontalScrollBar()->value(), longBar->value() - shift);
      QApplication::processEvents();
      ASSERT_EQ(shortRow->XOfIndex(0, 0), longRow->XOfIndex(0, start));
      const QRect row(0, longRow->YOfRow(0), longRow->viewport()->width(), longRow->RowHeight());
      EXPECT_EQ(FirstDifference(Render(*longRow), Render(*shortRow), row).toStdString(), "")
          << unit.toStdString() << ", step " << step;
    }
  }
}

// Wrapped rows that end in a tab, which the layout squeezes into the row's width: positions
// added up along such a row still put every tab's mark where the layout put the tab.
TEST(EditorPaint, TabMarksOfWrappedRowsLandOnTheirTabs) {
  QString line;
  while (line.size() < 3000) line += QStringLiteral("abc\t12\t");
  auto e = MakeEditor(line);
  e->SetWordWrap(true);
  e->ExMarks()->TabMark()->SetVisible(true);
  e->ExMarks()->TabMark()->SetColor(QColor(255, 0, 255));
  const QImage img = Grab(*e);
  int trailingTabs = 0;
  for (int row = 0; row < 4; ++row) {
    const QString text = e->RowText(row);
    ASSERT_FALSE(text.isEmpty());
    if (text.endsWith(u'\t')) ++trailingTabs;
    const int ym = e->YOfRow(row) + e->RowHeight() / 2;
    for (int i = 0; i < text.size(); ++i)
      if (text[i] == u'\t')
        EXPECT_EQ(img.pixelColor(e->XOfIndex(row, i) + e->CharWidth() / 2, ym), QColor(255, 0, 255))
            << "row " << row << ", index " << i;
  }
  EXPECT_GT(trailingTabs, 0);
}
