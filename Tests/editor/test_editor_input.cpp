// Keyboard settings of the editor: soft tabs, indenting a selection, automatic indent.
#include <QKeyEvent>
#include <gtest/gtest.h>

#include "EditorFixture.h"

namespace {

void Press(TVgEditor &e, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = QString()) {
  QKeyEvent ev(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(&e, &ev);
}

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
    s.TabIndent = true;
    s.TabSpaceCount = 4;
    e->SetSettings(s);
    Select(*e, c.selFrom, c.selTo);
    Press(*e, c.key, c.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier, "\t");
    EXPECT_EQ(e->toPlainText(), c.expected) << c.name;
  }
}

TEST(EditorInput, AutoIndentKeepsTheLeadingBlanks) {
  auto e = MakeEditor("  \tselect");
  QTextCursor c = e->textCursor();
  c.movePosition(QTextCursor::End);
  e->setTextCursor(c);
  Press(*e, Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(e->toPlainText(), QStringLiteral("  \tselect\n  \t"));
  TEditorSettings s = e->Settings();
  s.AutoIndent = false;
  e->SetSettings(s);
  Press(*e, Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(e->toPlainText(), QStringLiteral("  \tselect\n  \t\n"));
}
