// Every hit of the find from the caret on, taken at once from the text as it stands, so that a
// replace-all replaces the matches of that text and never a match its own replacements made.
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

#include "editor/EditorEx.h"
#include "editor/EditorExSearch.h"

QList<TTextHit> TEditorEx::FindAll(bool forward) {
  QList<TTextHit> found;
  const QTextCursor cursor = textCursor();
  if (IsMultiLineFind()) {
    // The multi-line finds step one character into the hit found last, so they also report
    // matches that overlap it: those are gone once it is replaced.
    QTextCursor from = cursor;
    while (const std::optional<std::pair<int, int>> match = MultiLineMatch(from, forward)) {
      const auto [start, end] = *match;
      if (found.isEmpty() || (forward ? start >= found.last().End : end <= found.last().Start))
        found.append({start, end, GroupsOfSelectedMatch(start, end)});
      from.setPosition(start);
      from.setPosition(end, QTextCursor::KeepAnchor);
    }
    return found;
  }
  // Where FindNext / FindPrev would start: forward, a hit shown as a widened caret is behind us.
  int caret = cursor.position();
  if (forward && Settings().HitStyle == hsCaret && cursor.hasSelection() && caret == cursor.selectionStart())
    caret = cursor.selectionEnd();
  for (QTextBlock block = document()->findBlock(caret); block.isValid();
       block = forward ? block.next() : block.previous()) {
    FindInRow(FirstRowOfBlock(block));
    QList<TTextHit> inLine;
    for (const TFindHit &hit : std::as_const(FHits)) {
      const int start = block.position() + hit.Start - 1;
      if (forward ? start >= caret : start < caret) inLine.append({start, start + hit.Length, hit.Groups});
    }
    if (!forward) std::reverse(inLine.begin(), inLine.end());
    found += inLine;
  }
  return found;
}
