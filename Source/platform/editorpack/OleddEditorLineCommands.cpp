// Commands on the lines a selection covers (indent, unindent, line comments), the token before
// the caret and the caret by logical line. Each change is one undo step.
#include "platform/editorpack/OleddEditor.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// The logical lines the selection (or the caret) covers. A selection ending at column 0 of a
// line leaves that line out: the user selected the lines above it.
std::pair<QTextBlock, QTextBlock> CoveredLines(const QTextCursor &c) {
  const QTextDocument *doc = c.document();
  const QTextBlock first = doc->findBlock(c.selectionStart());
  QTextBlock last = doc->findBlock(c.selectionEnd());
  if (c.hasSelection() && c.selectionEnd() == last.position() && last != first) last = last.previous();
  return {first, last};
}

}  // namespace

void TOleddEditor::ForEachCoveredLine(const std::function<void(QTextCursor &, const QTextBlock &)> &change) {
  const auto [first, last] = CoveredLines(textCursor());
  QTextCursor edit(document());
  edit.beginEditBlock();
  for (QTextBlock b = first; b.isValid(); b = b.next()) {
    edit.setPosition(b.position());
    change(edit, b);
    if (b == last) break;
  }
  edit.endEditBlock();
}

void TOleddEditor::IndentLines(bool withTab) {
  const QString unit = withTab ? QStringLiteral("\t") : QString(FSettings.TabSpaceCount, u' ');
  ForEachCoveredLine([&](QTextCursor &edit, const QTextBlock &) { edit.insertText(unit); });
}

void TOleddEditor::UnindentLines() {
  ForEachCoveredLine([&](QTextCursor &edit, const QTextBlock &b) {
    const QString t = b.text();
    int n = 0;
    if (t.startsWith(u'\t')) {
      n = 1;
    } else {
      while (n < t.size() && n < FSettings.TabSpaceCount && t[n] == u' ') ++n;
    }
    edit.setPosition(b.position() + n, QTextCursor::KeepAnchor);
    edit.removeSelectedText();
  });
}

void TOleddEditor::CommentLines() {
  const QString prefix = FSettings.LineComment;
  if (prefix.isEmpty()) return;
  ForEachCoveredLine([&](QTextCursor &edit, const QTextBlock &) { edit.insertText(prefix); });
}

void TOleddEditor::UncommentLines() {
  const QString prefix = FSettings.LineComment;
  if (prefix.isEmpty()) return;
  ForEachCoveredLine([&](QTextCursor &edit, const QTextBlock &b) {
    if (!b.text().startsWith(prefix)) return;
    edit.setPosition(b.position() + int(prefix.size()), QTextCursor::KeepAnchor);
    edit.removeSelectedText();
  });
}

void TOleddEditor::SetCaretLine(int line) {
  const int last = std::max(0, document()->blockCount() - 1);
  const QTextBlock block = document()->findBlockByNumber(std::clamp(line, 0, last));
  QTextCursor c = textCursor();
  c.setPosition(block.position());
  setTextCursor(c);
}
