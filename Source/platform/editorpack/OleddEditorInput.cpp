// Keyboard and mouse handling of the pack editor: tabs, indent, double click, file drops; text
// inserted at the caret by other windows.
#include "platform/editorpack/OleddEditor.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QDropEvent>
#include <QMimeData>

#include <algorithm>

// --- input --------------------------------------------------------------------------------

bool TOleddEditor::InsertTabOrIndent(bool backwards) {
  // Returns true when it handled the key and false when the base handler should take it. If a
  // selection spans more than one line and TabIndent is on, every covered line is indented or
  // unindented. A soft tab pads to the next multiple of TabSpaceCount. For example, with
  // TabSpaceCount 4 and the caret at column 6, it inserts 4 - 6 % 4 = 2 spaces and the caret lands
  // on column 8. A selection within one line is replaced.
  QTextCursor c = textCursor();
  const QTextDocument *doc = document();
  const bool multiLine = c.hasSelection() &&
                         doc->findBlock(c.selectionStart()) != doc->findBlock(c.selectionEnd());
  if (multiLine && FSettings.TabIndent) {
    if (backwards) UnindentLines();
    else IndentLines(!FSettings.SoftTab);
    return true;
  }
  if (backwards || !FSettings.SoftTab) return false;
  const int col = CaretCol();
  // std::max keeps the modulo off zero. With TabSpaceCount 0 the count is 0 and nothing is
  // inserted.
  c.insertText(QString(FSettings.TabSpaceCount - col % std::max(1, FSettings.TabSpaceCount), u' '));
  setTextCursor(c);
  return true;
}

// Copies the blanks that open the caret's line (space, tab, U+3000), but never more than the
// caret's offset in the block. For example, "    foo" with the caret at offset 2 gives two spaces,
// so a break inside the indent does not double it.
QString TOleddEditor::IndentAfterBreak(const QTextCursor &at) const {
  if (!FSettings.AutoIndent) return QString();
  const QString line = at.block().text();
  int n = 0;
  while (n < line.size() && (line[n] == u' ' || line[n] == u'\t' || line[n] == QChar(0x3000))) ++n;
  return line.left(std::min(n, at.positionInBlock()));
}

void TOleddEditor::InsertNewLineWithIndent() {
  QTextCursor c = textCursor();
  c.insertText(QStringLiteral("\n") + IndentAfterBreak(c));
  setTextCursor(c);
  ensureCursorVisible();
}

// Text and the optional break form one undo step, and the break copies the indent of the line the
// text went into.
void TOleddEditor::InsertText(const QString &text, bool lineBreak) {
  if (isReadOnly()) return;
  QTextCursor c = textCursor();
  c.beginEditBlock();
  c.insertText(text);
  if (lineBreak) c.insertText(QStringLiteral("\n") + IndentAfterBreak(c));
  c.endEditBlock();
  setTextCursor(c);
  ensureCursorVisible();
}

void TOleddEditor::InsertLines(const QStringList &lines) {
  if (isReadOnly() || lines.isEmpty()) return;
  QTextCursor c = textCursor();
  c.beginEditBlock();
  // The selection goes first, so the indent comes from the line where it began.
  c.removeSelectedText();
  const QString breakAndIndent = QStringLiteral("\n") + IndentAfterBreak(c);
  // One insertion: the document lays out and colours the block once, not once per line.
  QString block;
  // Every line, the last included, is followed by a break and the indent. For example, {"a", "b"}
  // with indent "  " gives "a\n  b\n  ".
  for (const QString &line : lines) block += line + breakAndIndent;
  c.insertText(block);
  c.endEditBlock();
  setTextCursor(c);
  ensureCursorVisible();
}

void TOleddEditor::keyPressEvent(QKeyEvent *e) {
  // The keypad flag is dropped so that keypad Enter and Tab count as unmodified.
  const auto mods = e->modifiers() & ~Qt::KeypadModifier;
  if ((e->key() == Qt::Key_Tab && mods == Qt::NoModifier) || e->key() == Qt::Key_Backtab) {
    // When InsertTabOrIndent declines, the key falls through to the base handler.
    if (!isReadOnly() && InsertTabOrIndent(e->key() == Qt::Key_Backtab)) return;
  }
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && mods == Qt::NoModifier &&
      FSettings.AutoIndent && !isReadOnly()) {
    InsertNewLineWithIndent();
    return;
  }
  // Qt's Shift+Return would insert a line separator (U+2028): shown as a break, yet not one in
  // the text the editor hands out or saves. The editor knows one line break only.
  if (e->matches(QKeySequence::InsertLineSeparator) && !isReadOnly()) {
    if (FSettings.AutoIndent) {
      InsertNewLineWithIndent();
    } else {
      QTextCursor c = textCursor();
      c.insertBlock();
      setTextCursor(c);
      ensureCursorVisible();
    }
    return;
  }
  QPlainTextEdit::keyPressEvent(e);
}

// The base handler runs first, so DblClick receivers see the state it leaves, such as a word
// selection.
void TOleddEditor::mouseDoubleClickEvent(QMouseEvent *e) {
  QPlainTextEdit::mouseDoubleClickEvent(e);
  emit DblClick();
}

// Accepting URL drags here is what lets dropEvent receive files.
void TOleddEditor::dragEnterEvent(QDragEnterEvent *e) {
  if (e->mimeData()->hasUrls()) {
    e->acceptProposedAction();
    return;
  }
  QPlainTextEdit::dragEnterEvent(e);
}

void TOleddEditor::dropEvent(QDropEvent *e) {
  if (e->mimeData()->hasUrls()) {
    QStringList files;
    for (const QUrl &url : e->mimeData()->urls())
      if (url.isLocalFile()) files.append(url.toLocalFile());
    // Only local files are passed on; a drop without any falls back to the base handling.
    if (!files.isEmpty()) {
      e->acceptProposedAction();
      DoDropFiles(files);
      return;
    }
  }
  QPlainTextEdit::dropEvent(e);
}

