// Keyboard settings of the editor: soft tabs, indenting a selection, automatic indent; and the
// undo history the layout settings leave.
#include <QKeyEvent>
#include <gtest/gtest.h>

#include "EditorFixture.h"

namespace {

// Sends the key press synchronously, so the editor has handled the key before Press returns; text
// is what the key would type, and the cases pass "\t" or "\r".
void Press(TVgEditor &e, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = QString()) {
  QKeyEvent ev(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(&e, &ev);
}

// The anchor goes at from and the caret at to, so the selection covers the characters from..to-1;
// equal values leave a bare caret.
void Select(TVgEditor &e, int from, int to) {
  QTextCursor c = e.textCursor();
  c.setPosition(from);
  c.setPosition(to, QTextCursor::KeepAnchor);
  e.setTextCursor(c);
}

}  // namespace

TEST(EditorInput, TabSettingsTable) {
  struct Case {
    const char *name;
    bool softTab;
    QString text;
    int selFrom, selTo;
    int key;
    QString expected;
  };
  // With four blanks per stop, "ab" puts the caret at column 2, so a soft tab adds two blanks to
  // reach column 4. Selection 0..3 covers rows "a" and "b" only, so "c" keeps no indent, and 0..6
  // reaches into "  b", so both its blanks and the tab go.
  const Case cases[] = {
      {"soft tab to the next stop", true, "ab", 2, 2, Qt::Key_Tab, "ab  "},
      {"hard tab", false, "ab", 2, 2, Qt::Key_Tab, "ab\t"},
      {"indent lines with a tab", false, "a\nb\nc", 0, 3, Qt::Key_Tab, "\ta\n\tb\nc"},
      {"indent lines with blanks", true, "a\nb", 0, 3, Qt::Key_Tab, "    a\n    b"},
      {"unindent lines", false, "\ta\n  b\nc", 0, 6, Qt::Key_Backtab, "a\nb\nc"},
  };
  for (const Case &c : cases) {
    auto e = MakeEditor(c.text);
    TEditorSettings s = e->Settings();
    s.SoftTab = c.softTab;
    // Every case turns TabIndent on and fixes four blanks per stop, so the cases differ only in
    // SoftTab, text, selection and key.
    s.TabIndent = true;
    s.TabSpaceCount = 4;
    e->SetSettings(s);
    Select(*e, c.selFrom, c.selTo);
    // Backtab carries Shift, as a keyboard sends it.
    Press(*e, c.key, c.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier, "\t");
    EXPECT_EQ(e->toPlainText(), c.expected) << c.name;
  }
}

TEST(EditorInput, AutoIndentKeepsTheLeadingBlanks) {
  auto e = MakeEditor("  \tselect");
  QTextCursor c = e->textCursor();
  c.movePosition(QTextCursor::End);
  e->setTextCursor(c);
  // The new row copies the "  \t" that leads the caret's row, mixed blanks and tab unchanged.
  Press(*e, Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(e->toPlainText(), QStringLiteral("  \tselect\n  \t"));
  TEditorSettings s = e->Settings();
  s.AutoIndent = false;
  e->SetSettings(s);
  // With AutoIndent off, the same key adds only the line break, even after an indented row.
  Press(*e, Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(e->toPlainText(), QStringLiteral("  \tselect\n  \t\n"));
}

TEST(EditorInput, InsertedTextAndLinesReplaceTheSelectionAndKeepTheIndent) {
  struct Case {
    const char *name;
    bool autoIndent;
    bool lines;        // InsertLines, else InsertText
    bool lineBreak;    // InsertText only
    QString expected;  // "  x = " with "old" selected before the insertion
  };
  const Case cases[] = {
      {"text replaces the selection", true, false, false, "  x = ID, "},
      {"text with a line break indents the new line", true, false, true, "  x = ID, \n  "},
      {"without auto-indent the new line starts bare", false, false, true, "  x = ID, \n"},
      {"lines, each with a break and the indent", true, true, false, "  x = SELECT *\n  FROM t\n  "},
      {"lines without auto-indent", false, true, false, "  x = SELECT *\nFROM t\n"},
  };
  for (const Case &c : cases) {
    auto e = MakeEditor("  x = old");
    TEditorSettings s = e->Settings();
    s.AutoIndent = c.autoIndent;
    e->SetSettings(s);
    // In "  x = old", 6..9 selects exactly "old".
    Select(*e, 6, 9);
    if (c.lines)
      e->InsertLines({QStringLiteral("SELECT *"), QStringLiteral("FROM t")});
    else
      e->InsertText(QStringLiteral("ID, "), c.lineBreak);
    EXPECT_EQ(e->toPlainText(), c.expected) << c.name;
    // The caret ends after the inserted text, here the document's end, so its position is the
    // expected length: "  x = ID, " gives 10.
    EXPECT_EQ(e->textCursor().position(), c.expected.size()) << c.name;
    // One undo step brings the selected text back.
    e->undo();
    EXPECT_EQ(e->toPlainText(), QStringLiteral("  x = old")) << c.name;
  }
  // A read-only editor takes neither insertion, so its text stays as it was.
  auto readOnly = MakeEditor("abc");
  readOnly->setReadOnly(true);
  readOnly->InsertText(QStringLiteral("x"), true);
  readOnly->InsertLines({QStringLiteral("y")});
  EXPECT_EQ(readOnly->toPlainText(), QStringLiteral("abc"));
}

// The margin is a document format, which Qt records as an undo step: a new editor and a text the
// program set offer nothing to undo, whatever margin the settings give.
TEST(EditorInput, MarginSettingsLeaveNothingToUndo) {
  TVgEditor bare;
  EXPECT_FALSE(bare.document()->isUndoAvailable());
  auto e = MakeEditor("select");
  TEditorSettings s = e->Settings();
  s.MarginLeft += 7;
  e->SetSettings(s);
  EXPECT_EQ(e->document()->documentMargin(), s.MarginLeft);
  EXPECT_FALSE(e->document()->isUndoAvailable());
}
