// The editor's find and replace: single-line finds over logical lines, multi-line finds over a
// window of FindLineFeedCount logical lines joined by CR LF, and replacing the hit.
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "editor/EditorEx.h"
#include "editor/EditorExSearch.h"

using EditorSearch::Has;

namespace {

// Characters of the text at index: 2 for a surrogate pair, else 1.
int CharLengthAt(const QString &text, int index) {
  return index + 1 < text.size() && text[index].isHighSurrogate() && text[index + 1].isLowSurrogate() ? 2 : 1;
}

// Characters before index that make one character: 2 for a surrogate pair, else 1.
int CharLengthBefore(const QString &text, int index) {
  return index >= 2 && text[index - 1].isLowSurrogate() && text[index - 2].isHighSurrogate() ? 2 : 1;
}

// The document position of offset in a window of logical lines that starts with block, each
// line but the text's last followed by CR LF. An offset between the CR and the LF counts
// before the line break for a start and after it for an end, so the break is selected whole.
int DocumentPositionInWindow(QTextBlock block, int offset, bool isEnd) {
  while (block.isValid()) {
    const int length = block.length() - 1;
    if (offset <= length || !block.next().isValid()) return block.position() + std::min(offset, length);
    offset -= length;
    if (offset == 1) return block.position() + length + (isEnd ? 1 : 0);
    offset -= 2;
    block = block.next();
  }
  return 0;
}

// Selects [start, end) of the document; the caret at the start or at the end.
void SelectRange(QPlainTextEdit &editor, int start, int end, bool caretAtStart) {
  QTextCursor cursor = editor.textCursor();
  cursor.setPosition(caretAtStart ? end : start);
  cursor.setPosition(caretAtStart ? start : end, QTextCursor::KeepAnchor);
  editor.setTextCursor(cursor);
}

}  // namespace

bool TEditorEx::OnigBindingLoaded() { return OnigLibrary().Loaded(); }

QString TEditorEx::OnigVersion() const { return FOnigLoaded ? OnigLibrary().Version() : QString(); }

QString TEditorEx::OnigNotice() const { return FOnigLoaded ? OnigLibrary().Notice() : QString(); }

bool TEditorEx::IsMultiLineFind() const { return EditorSearch::IsMultiLineFind(FFindText, FExSearchOptions); }

QString TEditorEx::ExpandEscapes(const QString &text) const { return EditorSearch::ExpandEscapes(text); }

QString TEditorEx::ExpandGroupRefs(const QString &text, const TFindHit &hit) const {
  if (!Has(FExSearchOptions, soRegexp) || !Has(FExSearchOptions, soEscSeq)) return text;
  return EditorSearch::ExpandGroupRefs(text, hit.Groups);
}

bool TEditorEx::IsWholeWord(const QString &lineText, int start, int length) const {
  return EditorSearch::IsWholeWord(lineText, start, length,
                                   [this](const QString &text, int index) { return CharClass(text, index); });
}

bool TEditorEx::FindNextInRow(int row, int offset) {
  FindInRow(row);
  for (const TFindHit &hit : std::as_const(FHits)) {
    if (hit.Start > offset) {
      FHitStart = hit.Start;
      FHitLength = hit.Length;
      FHitGroups = hit.Groups;
      return true;
    }
  }
  return false;
}

bool TEditorEx::FindPrevInRow(int row, int offset) {
  FindInRow(row);
  for (auto hit = FHits.crbegin(); hit != FHits.crend(); ++hit) {
    if (hit->Start <= offset) {
      FHitStart = hit->Start;
      FHitLength = hit->Length;
      FHitGroups = hit->Groups;
      return true;
    }
  }
  return false;
}

bool TEditorEx::FindNext() {
  if (IsMultiLineFind()) return FindNextMultiLine();
  const QTextCursor cursor = textCursor();
  int row = CaretRow();
  int offset = cursor.positionInBlock();
  // Shown as a widened caret, the hit found last has the caret at its start: search behind it.
  if (Settings().HitStyle == hsCaret && cursor.hasSelection() && cursor.position() == cursor.selectionStart())
    offset += cursor.selectionEnd() - cursor.selectionStart();
  bool found = FindNextInRow(row, offset);
  while (!found && row < RowCount()) {
    row = LogicalLineEnd(row) + 1;
    if (row >= RowCount()) break;
    found = FindNextInRow(row, 0);
  }
  if (!found) return false;
  const int start = RowPosition(LogicalLineStart(row)).Block.position() + FHitStart - 1;
  SelectHit(start, start + FHitLength);
  return true;
}

void TEditorEx::SelectHit(int start, int end) { SelectRange(*this, start, end, Settings().HitStyle == hsCaret); }

bool TEditorEx::FindPrev() {
  if (IsMultiLineFind()) return FindPrevMultiLine();
  int row = CaretRow();
  bool found = FindPrevInRow(row, textCursor().positionInBlock());
  while (!found) {
    row = LogicalLineStart(row) - 1;
    if (row < 0) break;
    found = FindPrevInRow(row, int(GetLogicalLine(row).size()) + 2);
  }
  if (!found) return false;
  // The caret goes back to the hit's start, so that the next FindPrev searches before it.
  const int start = RowPosition(LogicalLineStart(row)).Block.position() + FHitStart - 1;
  SelectRange(*this, start, start + FHitLength, true);
  return true;
}

bool TEditorEx::FindNextMultiLine() {
  FHits.clear();
  const std::optional<std::pair<int, int>> match = MultiLineMatch(textCursor(), true);
  if (!match) return false;
  SelectHit(match->first, match->second);
  return true;
}

bool TEditorEx::FindPrevMultiLine() {
  FHits.clear();
  const std::optional<std::pair<int, int>> match = MultiLineMatch(textCursor(), false);
  if (!match) return false;
  SelectHit(match->first, match->second);
  return true;
}

std::optional<std::pair<int, int>> TEditorEx::MultiLineMatch(const QTextCursor &from, bool forward) {
  if (!IsMultiLineFind() || !FOnigLoaded) return std::nullopt;
  const TOnigRegex &pattern = EditorSearch::CachedFindPattern(FFindText, FExSearchOptions, true);
  if (!pattern.IsValid()) return std::nullopt;
  const int position = from.hasSelection() ? from.selectionStart() : from.position();
  const QTextBlock block = document()->findBlock(position);
  int row = RowOfPosition(position);
  int offset = position - block.position();
  // The last character of the previous logical line including its line break.
  const auto lastOfLineBefore = [this](int row) { return int(GetLogicalLines(row, 0).size()) - 1; };
  if (forward) {
    // Start one character into the selection, so the hit selected now is not found again.
    if (from.hasSelection()) offset += CharLengthAt(block.text(), offset);
  } else if (offset == 0) {
    row = LogicalLineStart(row) - 1;
    if (row >= 0) offset = lastOfLineBefore(row);
  } else {
    offset -= CharLengthBefore(block.text(), offset);
  }
  TOnigMatch match;
  while (forward ? row < RowCount() : row >= 0) {
    const QString window = GetLogicalLines(row, FFindLineFeedCount - 1);
    // Backward, the match begins in the window's first logical line at or before offset and
    // may run on into the following lines.
    if (pattern.Search(window, offset, forward ? int(window.size()) : 0, &match)) {
      const QTextBlock first = RowPosition(row).Block;
      return std::make_pair(DocumentPositionInWindow(first, match.Begin(), false),
                            DocumentPositionInWindow(first, match.End(), true));
    }
    // Each window starts one logical line further on (or back), so the windows overlap.
    if (forward) {
      row = LogicalLineEnd(row) + 1;
      offset = 0;
    } else {
      row = LogicalLineStart(row) - 1;
      if (row >= 0) offset = lastOfLineBefore(row);
    }
  }
  return std::nullopt;
}

QStringList TEditorEx::GroupsOfSelectedMatch(int start, int end) {
  if (!FOnigLoaded || FFindText.isEmpty()) return {};
  const QTextBlock block = document()->findBlock(start);
  const int offset = start - block.position();
  if (!IsMultiLineFind()) {
    if (end > block.position() + block.length() - 1) return {};
    const TOnigRegex &pattern = EditorSearch::CachedFindPattern(FFindText, FExSearchOptions, false);
    const QList<TFindHit> hits =
        EditorSearch::FindHitsInLine(pattern, block.text(), Has(FExSearchOptions, soWholeWord),
                                     [this](const QString &text, int index) { return CharClass(text, index); });
    for (const TFindHit &hit : hits)
      if (hit.Start - 1 == offset && hit.Length == end - start) return hit.Groups;
    return {};
  }
  const TOnigRegex &pattern = EditorSearch::CachedFindPattern(FFindText, FExSearchOptions, true);
  if (!pattern.IsValid()) return {};
  // The find that selected the match searched a window that began on its first line or up to
  // FindLineFeedCount - 1 lines before it.
  QTextBlock first = block;
  int offsetInWindow = offset;
  TOnigMatch match;
  for (int back = 0; back < std::max(1, FFindLineFeedCount) && first.isValid(); ++back) {
    const QString window = GetLogicalLines(FirstRowOfBlock(first), FFindLineFeedCount - 1);
    if (pattern.Search(window, offsetInWindow, int(window.size()), &match) && match.Begin() == offsetInWindow &&
        DocumentPositionInWindow(first, match.End(), true) == end) {
      QStringList groups;
      for (const TOnigMatch::TRange &g : std::as_const(match.Groups))
        groups.append(g.Begin >= 0 ? window.mid(g.Begin, g.Length()) : QString());
      return groups;
    }
    first = first.previous();
    if (first.isValid()) offsetInWindow += first.length() - 1 + 2;  // the line and its CR LF
  }
  return {};
}

bool TEditorEx::ReplaceHit(const QString &text) {
  QTextCursor cursor = textCursor();
  if (!cursor.hasSelection()) return false;
  // The groups are those of the match being replaced, found again where it stands: the hit
  // found last may belong to another find, and a multi-line find keeps no hit at all.
  QStringList groups;
  if (Has(FExSearchOptions, soEscSeq) && Has(FExSearchOptions, soRegexp))
    groups = GroupsOfSelectedMatch(cursor.selectionStart(), cursor.selectionEnd());
  cursor.insertText(ReplacementFor(text, groups));
  // The caret ends behind the inserted text, where a following FindNext goes on.
  setTextCursor(cursor);
  return true;
}

QString TEditorEx::ReplacementFor(const QString &text, const QStringList &groups) const {
  if (!Has(FExSearchOptions, soEscSeq)) return text;
  // Escapes first, so that a doubled backslash before a digit still forms a group reference.
  TFindHit hit;
  hit.Groups = groups;
  return ExpandGroupRefs(ExpandEscapes(text), hit);
}

int TEditorEx::ReplaceAllInRow(int row, const QString &replacement, QString &newText) {
  const QString line = GetLogicalLine(row);
  const int count = FindInRow(row);
  newText.clear();
  int copied = 0;
  for (const TFindHit &hit : std::as_const(FHits)) {
    newText += QStringView(line).mid(copied, hit.Start - 1 - copied);
    newText += ExpandGroupRefs(replacement, hit);
    copied = hit.Start - 1 + hit.Length;
  }
  newText += QStringView(line).mid(copied);
  return count;
}
