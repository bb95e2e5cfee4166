/*
 * Paints the extended marks into rows the base editor draws: row backgrounds under the text,
 * find-hit highlights and character marks (wide spaces, spaces, tabs, the bracket pair) over it,
 * and the vertical guide lines last over everything. Every step runs through WithCanvas, which
 * sets FCanvas and the row height that the virtual Draw methods read; called outside a paint,
 * those methods draw nothing. Hits for painting come from HitsForPainting, which searches a short
 * line on every paint and keeps the hits of up to eight long lines, keyed by block and the
 * editor's count of text changes.
 */
#include "editor/EditorEx.h"

#include <QPainter>

#include <algorithm>

#include "editor/EditorExSearch.h"

void TEditorEx::WithCanvas(QPainter *p, const std::function<void()> &step) {
  // The previous canvas is put back afterwards, so a nested call returns to the outer painter;
  // save/restore keeps the step's pen, font and clip from reaching later painting.
  QPainter *saved = FCanvas;
  FCanvas = p;
  FRowHeightForDrawing = RowHeight();
  p->save();
  step();
  p->restore();
  FCanvas = saved;
}

// The first matching rule wins: current line, digit mark, Img0 to Img5 in order, image mark, then
// even line; an invalid colour means no background. A caret row with CurrentLine visible takes
// that colour whatever marks it has.
QColor TEditorEx::RowBackground(const TRowPaint &row) const {
  const TEditorExMarks *m = FExMarks;
  if (m->CurrentLine()->Visible() && row.Row == CaretRow()) return m->CurrentLine()->Color();
  const int flags = RowMarks(row.Row);
  if (m->DigitLine()->Visible() && (flags & kDigitMarkMask)) return m->DigitLine()->Color();
  for (int n = 0; n < 6; ++n)
    if (m->ImgLine(n)->Visible() && (flags & (0x400 << n))) return m->ImgLine(n)->Color();
  if (m->ImageLine()->Visible() && (flags & kImageMarkMask)) return m->ImageLine()->Color();
  // With LeftbarZeroBase, row 0 counts as even; otherwise rows 1, 3, … count, which the bar
  // numbers 2, 4, ….
  if (m->EvenLine()->Visible()) {
    // "Even" as the left bar numbers the row.
    const bool even = Settings().LeftbarZeroBase ? row.Row % 2 == 0 : row.Row % 2 == 1;
    if (even) return m->EvenLine()->Color();
  }
  return QColor();
}

void TEditorEx::DrawRowUnderText(const TRowPaint &row) {
  // Row backgrounds go under the text: Qt draws the text, selection and caret over them.
  if (!FExMarks->Indicated() || row.Selected) return;
  // Reached only for unselected rows while some mark shows; an invalid colour leaves the base
  // background untouched.
  const QColor color = RowBackground(row);
  if (!color.isValid()) return;
  WithCanvas(row.Canvas, [&] { DrawLineBackground(row.Rect, row.X, color, row.Row, row.Y); });
}

void TEditorEx::DrawTextRow(const TRowPaint &row) {
  // Marks go over the text the base class has just drawn; nothing more is done while no mark is
  // visible.
  TOleddEditor::DrawTextRow(row);
  if (!FExMarks->Indicated()) return;
  // The shown positions are worked out once over the row rectangle's width and shared by both
  // steps.
  const TShownRowPositions shown = ShownPositions(row, row.Rect.left(), row.Rect.right() + 1);
  WithCanvas(row.Canvas, [&] {
    DrawFindHits(row, shown);
    DrawCharacterMarks(row, shown);
  });
}

void TEditorEx::DrawOverlay(QPainter &p) {
  // Last of all, so the guide lines stay on top of text and marks.
  WithCanvas(&p, [&] { DrawVerticalLines(); });
}

QList<TFindHit> TEditorEx::SearchLineForPainting(const QString &line) const {
  if (!FOnigLoaded || FFindText.isEmpty() || IsMultiLineFind()) return {};
  const TOnigRegex &pattern = EditorSearch::CachedFindPattern(FFindText, FExSearchOptions, false);
  return EditorSearch::FindHitsInLine(pattern, line, EditorSearch::Has(FExSearchOptions, soWholeWord),
                                      [this](const QString &text, int index) { return CharClass(text, index); });
}

const QList<TFindHit> &TEditorEx::HitsForPainting(const TRowPaint &row, const QString &line) {
  // Every paint of a row searches its whole logical line; a long line is searched again only
  // when its text or the find changed, and its text is compared only after an edit.
  if (FPaintHitsFindText != FFindText || FPaintHitsOptions != FExSearchOptions) {
    // A change of find text or options drops every kept entry, since their hits belong to the old
    // find.
    FPaintHits.clear();
    FPaintHitsFindText = FFindText;
    FPaintHitsOptions = FExSearchOptions;
  }
  // The result is held in FShortLineHits so the returned reference stays valid until the next
  // short line is painted.
  if (line.size() <= kLongLineLength) {
    FShortLineHits = SearchLineForPainting(line);
    return FShortLineHits;
  }
  // With no edit since an entry was made, its block number alone identifies the line and no text
  // is compared.
  const int block = row.Pos.Block.blockNumber();
  for (TPaintHits &kept : FPaintHits) {
    if (kept.TextChanges == TextChanges() && kept.Block == block) return kept.Hits;
  }
  // After an edit, an entry with the same text is reused and rebound to this block and the current
  // change count.
  for (TPaintHits &kept : FPaintHits) {
    if (kept.Line != line) continue;
    kept.Block = block;
    kept.TextChanges = TextChanges();
    return kept.Hits;
  }
  // The oldest entry goes first, so at most kLongLinesWithHitsKept (8) long lines are kept.
  if (FPaintHits.size() >= kLongLinesWithHitsKept) FPaintHits.removeFirst();
  FPaintHits.append({line, SearchLineForPainting(line), block, TextChanges()});
  return FPaintHits.last().Hits;
}

void TEditorEx::DrawFindHits(const TRowPaint &row, const TShownRowPositions &shown) {
  if (!FExMarks->FindMark()->Visible()) return;
  try {
    const QList<TFindHit> &hits = HitsForPainting(row, shown.LineText);
    // Hit starts are 1-based in the logical line; only the shown part of the row is drawn.
    const int s = row.Pos.Start + 1 + shown.First;
    // For a row starting at logical offset 80 with shown First 2 and End 10, s is 83 and e is 91:
    // 1-based positions 83 to 90.
    const int e = row.Pos.Start + 1 + shown.End;
    const int left = row.Rect.left();
    const int limit = row.Rect.right() + 1;
    // Skips the hits that end at or before s; this binary search assumes the hits come in order of
    // position.
    auto hit = std::lower_bound(hits.begin(), hits.end(), s,
                                [](const TFindHit &h, int from) { return h.Start + h.Length <= from; });
    for (; hit != hits.end() && hit->Start < e; ++hit) {
      // A hit is cut to the shown part, so one that runs over a row break is drawn piece by piece
      // in each row: Start 88, Length 6 with e 91 gives 88 to 91.
      const int from = std::max(hit->Start, s);
      const int to = std::min(hit->Start + hit->Length, e);
      if (from >= to) continue;
      const int rowFrom = from - row.Pos.Start - 1;
      const int rowTo = to - row.Pos.Start - 1;
      int x1 = shown.X(rowFrom);
      int x2 = shown.X(rowTo);
      // A hit crossing an edge of the row rectangle is trimmed to it; one still outside afterwards
      // is skipped.
      if (x1 < left && left <= x2) x1 = left;
      if (x1 <= limit && limit < x2) x2 = limit;
      if (x1 < left || x2 > limit) continue;
      // On a selected row only the underline is drawn, so the selection colour stays visible.
      if (!row.Selected)
        DrawHit(QRect(x1, row.Y, x2 - x1, row.Rect.height()), x1, shown.LineText.mid(from - 1, to - from));
      DrawFindMark(x1, x2, row.Y);
    }
  } catch (...) {
    // A failing search must not stop the painting.
  }
}

void TEditorEx::DrawCharacterMarks(const TRowPaint &row, const TShownRowPositions &shown) {
  const TEditorExMarks *m = FExMarks;
  // The row's part of the logical line; i counts within the row, while bracket columns are
  // 1-based, hence i + 1 below.
  const QStringView text = QStringView(shown.LineText).mid(row.Pos.Start, row.Pos.Length);
  const int left = row.Rect.left();
  const int limit = row.Rect.right() + 1;
  const int cw = CharWidth();
  const bool parens = m->ParenMark()->Visible() && FParenFound;
  for (int i = shown.First; i < shown.End; ++i) {
    const QChar c = text[i];
    const bool isOpen = parens && FParenOpen.Row == row.Row && FParenOpen.Col == i + 1;
    const bool isClose = parens && FParenClose.Row == row.Row && FParenClose.Col == i + 1;
    const bool candidate = (c == QChar(0x3000) && m->DBSpaceMark()->Visible()) ||
                           (c == u' ' && m->SpaceMark()->Visible()) || (c == u'\t' && m->TabMark()->Visible()) ||
                           isOpen || isClose;
    if (!candidate) continue;
    const int x = shown.X(i);
    const int width = shown.X(i + 1) - x;
    // A wide space is drawn whole when its left edge lies inside the rectangle, else only as its
    // right half when x + CharWidth lies inside.
    if (c == QChar(0x3000) && m->DBSpaceMark()->Visible()) {
      if (x >= left && x < limit) DrawDBSpaceMark(x, row.Y, true, width);
      else if (x + cw >= left && x + cw < limit) DrawDBSpaceMark(x, row.Y, false, width);
      continue;
    }
    // Every other mark is drawn only when its left edge lies inside the rectangle.
    if (x < left || x >= limit) continue;
    if (c == u' ' && m->SpaceMark()->Visible()) DrawSpaceMark(x, row.Y);
    else if (c == u'\t' && m->TabMark()->Visible()) DrawTabMark(x, row.Y);
    else if (isOpen) DrawParenMark(x, row.Y, FParenOpen.Text, width);
    else if (isClose) DrawParenMark(x, row.Y, FParenClose.Text, width);
  }
}

void TEditorEx::DrawDBSpaceMark(int x, int y, bool whole, int width) {
  if (!FCanvas) return;
  const int rh = FRowHeightForDrawing;
  const int half = width / 2;
  FCanvas->setPen(QPen(FExMarks->DBSpaceMark()->Color(), 1));
  FCanvas->setBrush(Qt::NoBrush);
  if (whole) {
    FCanvas->drawRect(QRect(QPoint(x, y + 1), QPoint(x + width - 2, y + rh - 3)));
  } else {
    // The partial shape runs from the middle of the cell to its right edge and back, leaving the
    // cut-off left side open.
    const QPoint points[] = {{x + half, y + 1}, {x + width - 2, y + 1}, {x + width - 2, y + rh - 3},
                             {x + half - 1, y + rh - 3}};
    FCanvas->drawPolyline(points, 4);
  }
}

void TEditorEx::DrawSpaceMark(int x, int y) {
  if (!FCanvas) return;
  FCanvas->setPen(QPen(FExMarks->SpaceMark()->Color(), 1));
  FCanvas->setBrush(Qt::NoBrush);
  FCanvas->drawRect(QRect(QPoint(x, y + 1), QPoint(x + CharWidth() - 2, y + FRowHeightForDrawing - 3)));
}

void TEditorEx::DrawTabMark(int x, int y) {
  if (!FCanvas) return;
  const int rh = FRowHeightForDrawing;
  const int ym = y + rh / 2;
  const int a = x + CharWidth() - 1;
  // The arrowhead grows with the row height but is never under 3 pixels: a 16-pixel row gives 3, a
  // 40-pixel row 5.
  const int d = std::max(3, rh / 8);
  FCanvas->setPen(QPen(FExMarks->TabMark()->Color(), 1));
  FCanvas->drawLine(x + 1, ym, a, ym);
  FCanvas->drawLine(a, ym, a - d, ym - d);
  FCanvas->drawLine(a, ym, a - d, ym + d);
}

void TEditorEx::DrawFindMark(int x1, int x2, int y) {
  if (!FCanvas) return;
  // The underline lies on the row's bottom pixel line and ends at x2 - 1, inside [x1, x2).
  const int yy = y + FRowHeightForDrawing - 1;
  FCanvas->setPen(QPen(FExMarks->FindMark()->Color(), 1));
  FCanvas->drawLine(x1, yy, x2 - 1, yy);
}

void TEditorEx::DrawHit(const QRect &rect, int x, const QString &text) {
  if (!FCanvas) return;
  const TFountainColor *hit = FExMarks->Hit();
  QFont f = font();
  f.setBold(hit->Style() & fsBold);
  f.setItalic(hit->Style() & fsItalic);
  f.setUnderline(hit->Style() & fsUnderline);
  f.setStrikeOut(hit->Style() & fsStrikeOut);
  FCanvas->setFont(f);
  // An invalid hit colour falls back to the editor's own background or font colour.
  FCanvas->fillRect(rect, hit->BkColor().isValid() ? hit->BkColor() : BackgroundColor());
  FCanvas->setPen(hit->Color().isValid() ? hit->Color() : FontColor());
  FCanvas->setClipRect(rect);
  // The text rectangle is one character wider than rect, while the clip set above keeps the
  // drawing inside rect.
  FCanvas->drawText(QRect(x, rect.top(), rect.width() + CharWidth(), rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    text);
  FCanvas->setClipping(false);
}

void TEditorEx::DrawParenMark(int x, int y, const QString &text, int width) {
  if (!FCanvas) return;
  const QColor color = FExMarks->ParenMark()->Color();
  const QRect rect(x, y, width, FRowHeightForDrawing);
  QFont f = font();
  f.setBold(true);
  FCanvas->setFont(f);
  FCanvas->fillRect(rect, color);
  // The text uses the inverse RGB of the fill, so a yellow FFFF00 fill gives blue 0000FF text.
  FCanvas->setPen(QColor::fromRgb(color.rgb() ^ 0xFFFFFF));
  FCanvas->setClipRect(rect);
  FCanvas->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text);
  FCanvas->setClipping(false);
}

void TEditorEx::DrawLineBackground(const QRect &rect, int x, const QColor &color, int row, int y) {
  if (!FCanvas) return;
  FCanvas->fillRect(rect, color);
}

void TEditorEx::DrawVerticalLine(int index) {
  if (!FCanvas || index < 0 || index >= FVerticalLines->Count()) return;
  const TVerticalLine *line = FVerticalLines->Items(index);
  if (!line->Visible()) return;
  // Columns become pixels with the fractional character width, minus the horizontal scroll:
  // position 80, width 7.5 and offset 100 put the line at TextLeft + 500; lines scrolled left of
  // the text area are skipped.
  const int x = TextLeft() + qRound(line->Position() * CharWidthF()) - HorzOffset();
  if (x < TextLeft()) return;
  FCanvas->setPen(QPen(line->Color(), 1));
  // The line runs from the top of the text area to the bottom of the viewport.
  FCanvas->drawLine(x, TextTop(), x, viewport()->height());
}

void TEditorEx::DrawVerticalLines() {
  // Drawn in collection order, so a later line at the same column covers an earlier one.
  for (int i = 0; i < FVerticalLines->Count(); ++i) DrawVerticalLine(i);
}
