/*
 * Finds the bracket that matches the one at a position, scanning forward from an opening bracket
 * or backward from a closing one and counting nesting. Start checks the position and sets up the
 * scan. Run can be called again while it returns Pending. Open and Close hold the two bracket
 * positions found. Rows are display rows under word wrap and document blocks otherwise.
 */
#include "editor/ParenScanner.h"

#include <QElapsedTimer>

#include "editor/EditorEx.h"

namespace {
// Bracket pairs, matched by position.
const QString kOpenings = QStringLiteral("(<[{\u2018\u201C\uFF08\u300C\u300E\u3010\uFF1C\u226A");
// Each closing bracket is at the same position as its opening bracket in kOpenings; for example
// "(" at 0 pairs with ")" at 0.
const QString kClosings = QStringLiteral(")>]}\u2019\u201D\uFF09\u300D\u300F\u3011\uFF1E\u226B");
}  // namespace

QString TParenScanner::RowText() const {
  // Without word wrap a row is a block; following the block list keeps a scan over a whole
  // large script cheap.
  return FEditor->WordWrap() ? FEditor->RowText(FRow) : FBlock.text();
}

bool TParenScanner::NextRow() {
  FRow += FForward ? 1 : -1;
  FIndex = -1;
  if (FEditor->WordWrap()) return FRow >= 0 && FRow < FEditor->RowCount();
  FBlock = FForward ? FBlock.next() : FBlock.previous();
  return FBlock.isValid();
}

bool TParenScanner::Start(const TEditorEx &editor, int row, int index) {
  *this = TParenScanner();
  if (index < 1) index = 1;
  if (row < 0 || row >= editor.RowCount()) return false;
  FEditor = &editor;
  FRow = row;
  if (!editor.WordWrap()) FBlock = editor.document()->findBlockByNumber(row);
  const QString text = RowText();
  // An index past the end of the row gives a null character, and Start returns false.
  const QChar c = index <= text.size() ? text[index - 1] : QChar();
  const int open = kOpenings.indexOf(c);
  const int close = kClosings.indexOf(c);
  if (c.isNull() || (open < 0 && close < 0)) {
    FEditor = nullptr;
    return false;
  }
  FBracket = c;
  FForward = open >= 0;
  FPartner = FForward ? kClosings[open] : kOpenings[close];
  (FForward ? Open : Close) = {row, index, QString(c)};
  // The scan starts on the bracket itself, so the first step raises the depth to 1.
  FIndex = index - 1;
  return true;
}

TParenScanner::TResult TParenScanner::Run(qint64 budgetNs) {
  if (!FEditor) return NotFound;
  QElapsedTimer clock;
  clock.start();
  do {
    const QString t = RowText();
    // After NextRow, FIndex is -1, so the scan starts at the row's first character going forward
    // or its last going backward.
    int i = FIndex >= 0 ? FIndex : (FForward ? 0 : int(t.size()) - 1);
    for (; i >= 0 && i < t.size(); i += FForward ? 1 : -1) {
      if (t[i] == FBracket) {
        // Example "(a(b)c)" scanning from index 0: the depth goes 1, 2, then 1 at the first ")",
        // and 0 at the last one, which is recorded with 1-based index 7.
        ++FDepth;
      } else if (t[i] == FPartner && --FDepth == 0) {
        (FForward ? Close : Open) = {FRow, i + 1, QString(FPartner)};
        // Clearing the editor makes any later Run return NotFound until Start is called again.
        FEditor = nullptr;
        return Found;
      }
    }
    if (!NextRow()) {
      FEditor = nullptr;
      return NotFound;
    }
  } while (budgetNs < 0 || clock.nsecsElapsed() < budgetNs);
  return Pending;
}
