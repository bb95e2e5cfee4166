#include "editor/EditorEx.h"

#include <QScrollBar>

#include "platform/editorpack/DisplayColumns.h"

namespace {

// Full-width symbols that end a word like a blank does (the long vowel mark among them, the
// iteration marks not).
const QString kWideDelimiters = QStringLiteral(
    "\u3000\u3001\u3002\uFF0C\uFF0E\u30FB\uFF1A\uFF1B\uFF1F\uFF01\u309B\u309C\u00B4\uFF40\u00A8\uFF3E\uFFE3"
    "\uFF3F\u3007\u30FC\u2015\u2010\uFF0F\uFF3C\uFF5E\u2225\uFF5C\u2026\u2025\u2018\u2019\u201C\u201D"
    "\uFF08\uFF09\u3014\u3015\uFF3B\uFF3D\uFF5B\uFF5D\u3008\u3009\u300A\u300B\u300C\u300D\u300E\u300F"
    "\u3010\u3011\uFF0B\uFF0D\u00B1\u00D7\u00F7\uFF1D\u2260\uFF1C\uFF1E\u2266\u2267\u221E\u2234\u2642"
    "\u2640\u00B0\u2032\u2033\u2103\uFFE5\uFF04\uFFE0\uFFE1\uFF05\uFF03\uFF06\uFF0A\uFF20\u00A7\u2606"
    "\u2605\u25CB\u25CF\u25CE\u25C7\u25C6\u25A1\u25A0\u25B3\u25B2\u25BD");

// ASCII characters that delimit words (the underscore does, the minus sign does not).
bool IsAsciiDelimiter(char16_t c) {
  static const QString delimiters = QStringLiteral("\t\n\r \"`!#$%&'()=~^\\|{}[]@;+:*,<.>/?_");
  return c == 0 || delimiters.contains(QChar(c));
}

}  // namespace

TEditorEx::TEditorEx(QWidget *parent) : TOleddEditor(parent) {
  FParenTimer.setSingleShot(true);
  FParenTimer.setInterval(0);
  connect(&FParenTimer, &QTimer::timeout, this, &TEditorEx::ContinueParenSearch);
  FExMarks = CreateExMarks();
  FVerticalLines = new TVerticalLines(this);
  connect(FVerticalLines, &TVerticalLines::Changed, viewport(), qOverload<>(&QWidget::update));
}

TEditorEx::~TEditorEx() = default;

TEditorExMarks *TEditorEx::CreateExMarks() {
  auto *marks = new TEditorExMarks(this);
  connect(marks, &TEditorExMarks::Changed, viewport(), qOverload<>(&QWidget::update));
  return marks;
}

void TEditorEx::SetFindText(const QString &text) {
  if (text == FFindText) return;
  FFindText = text;
  if (FExMarks->FindMark()->Visible()) InvalidateAll();
}

void TEditorEx::SetExSearchOptions(TExSearchOptions options) {
  if (options == FExSearchOptions) return;
  FExSearchOptions = options;
  if (FExMarks->FindMark()->Visible()) InvalidateAll();
}

void TEditorEx::SetFindLineFeedCount(int count) {
  if (count > 0) FFindLineFeedCount = count;
}

// --- rows and logical lines ---------------------------------------------------------------

int TEditorEx::ColToCharIndex(int row, int col) const {
  if (row < 0 || row >= RowCount() || col < 0) return -1;
  return DisplayColumns::IndexAtColumn(RowText(row), col, Settings().TabSpaceCount);
}

int TEditorEx::LogicalLineStart(int row) const {
  if (row < 0 || row >= RowCount()) return row;
  return row - RowPosition(row).Line;
}

int TEditorEx::LogicalLineEnd(int row) const {
  if (row < 0 || row >= RowCount()) return row;
  const TRowPos p = RowPosition(row);
  const int lines = WordWrap() ? std::max(1, p.Block.layout()->lineCount()) : 1;
  return row - p.Line + lines - 1;
}

QString TEditorEx::GetLogicalLine(int row) const {
  const TRowPos p = RowPosition(row);
  return p.IsValid() ? p.Block.text() : QString();
}

QString TEditorEx::GetLogicalLines(int row, int count) const {
  const TRowPos p = RowPosition(row);
  if (!p.IsValid()) return QString();
  QTextBlock first = p.Block;
  int blocks = count;
  if (count < 0) {
    for (int i = 0; i < -count && first.previous().isValid(); ++i) first = first.previous();
    blocks = p.Block.blockNumber() - first.blockNumber();
  }
  QString out;
  QTextBlock b = first;
  for (int i = 0; i <= blocks && b.isValid(); ++i, b = b.next()) {
    out += b.text();
    if (b.next().isValid()) out += QStringLiteral("\r\n");
  }
  return out;
}

// --- character classes --------------------------------------------------------------------

QChar TEditorEx::CharClass(const QString &text, int index) const {
  if (index < 1 || index > text.size()) return u'0';
  int i = index - 1;
  // Like the second byte of a double-byte character, a low surrogate belongs to the
  // character before it.
  if (text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()) --i;
  char32_t ch = text[i].unicode();
  if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
    ch = QChar::surrogateToUcs4(text[i], text[i + 1]);
  if (ch < 0x80) return IsAsciiDelimiter(char16_t(ch)) ? u'0' : u'1';
  if (ch >= 0xFF61 && ch <= 0xFF9F) {  // half-width katakana
    return (ch == 0xFF61 || ch == 0xFF64 || ch == 0xFF65) ? u'0' : u'2';
  }
  if (ch <= 0xFFFF && kWideDelimiters.contains(QChar(char16_t(ch)))) return u'0';
  if ((ch >= 0xFF10 && ch <= 0xFF19) || (ch >= 0xFF21 && ch <= 0xFF3A) || (ch >= 0xFF41 && ch <= 0xFF5A))
    return u'3';
  if (ch >= 0x30A1 && ch <= 0x30F6) return u'4';
  if (ch >= 0x3041 && ch <= 0x3093) return u'5';
  if ((ch >= 0x4E00 && ch <= 0x9FFF) || (ch >= 0x3400 && ch <= 0x4DBF) || (ch >= 0xF900 && ch <= 0xFAFF) ||
      (ch >= 0x20000 && ch <= 0x3FFFD))
    return u'6';
  // Other characters that are double-byte in Japanese text (Greek, Cyrillic, box drawing,
  // the remaining symbols) are delimiters there; letters of other scripts make words.
  if (DisplayColumns::IsWide(ch)) return u'0';
  return QChar::isLetterOrNumber(ch) ? u'1' : u'0';
}

// --- bracket pairs ------------------------------------------------------------------------

bool TEditorEx::FindParenPair(int row, int index) {
  TParenScanner scan;
  const bool started = scan.Start(*this, row, index);
  const bool found = started && scan.Run(-1) == TParenScanner::Found;
  FParenOpen = scan.Open;
  FParenClose = scan.Close;
  return found;
}

// --- caret, change and scroll hooks ---------------------------------------------------------

void TEditorEx::RepaintParenRows() {
  InvalidateRow(FParenOpen.Row);
  InvalidateRow(FParenClose.Row);
}

void TEditorEx::RepaintVisibleRows() { InvalidateRows(TopRow(), TopRow() + VisibleRowCount()); }

void TEditorEx::DoCaretMoved() {
  TOleddEditor::DoCaretMoved();
  const int caretRow = CaretRow();
  if (FExMarks->CurrentLine()->Visible() && caretRow != FLastCaretRow) {
    InvalidateRow(FLastCaretRow);
    InvalidateRow(caretRow);
    FLastCaretRow = caretRow;
  }
  if (!FExMarks->ParenMark()->Visible()) return;
  if (FParenFound) RepaintParenRows();
  FParenFound = false;
  const int at = ColToCharIndex(caretRow, CaretCol());
  FParenRow = caretRow;
  FParenCandidates = {at + 1, at};  // the character right of the caret first, then the left one
  FParenScan = TParenScanner();
  ContinueParenSearch();
  if (FRepaintArmed && ++FCaretMoveCount >= 2) {
    RepaintVisibleRows();
    FRepaintArmed = false;
  }
}

void TEditorEx::ContinueParenSearch() {
  // A partner far away in a large text is looked for a few milliseconds at a time, so moving
  // the caret or typing never waits for the whole text to be scanned.
  constexpr qint64 kBudgetNs = 2'000'000;
  for (;;) {
    if (!FParenScan.Active()) {
      if (FParenCandidates.isEmpty()) return;
      const int index = FParenCandidates.takeFirst();
      if (!FParenScan.Start(*this, FParenRow, index)) continue;
    }
    const TParenScanner::TResult result = FParenScan.Run(kBudgetNs);
    if (result == TParenScanner::Pending) {
      FParenTimer.start();
      return;
    }
    if (result == TParenScanner::Found) {
      FParenOpen = FParenScan.Open;
      FParenClose = FParenScan.Close;
      FParenFound = true;
      FParenCandidates.clear();
      FParenScan = TParenScanner();
      RepaintParenRows();
      return;
    }
    FParenScan = TParenScanner();
  }
}

void TEditorEx::DoChange() {
  TOleddEditor::DoChange();
  // Rows may have moved under a search still running; the caret move that follows starts anew.
  FParenScan = TParenScanner();
  FParenCandidates.clear();
  FParenTimer.stop();
  FRepaintArmed = true;
  FCaretMoveCount = 0;
}

void TEditorEx::DoTopColChange() {
  RepaintVisibleRows();
  TOleddEditor::DoTopColChange();
}
