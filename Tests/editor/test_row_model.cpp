// Rows, logical lines and display columns of the editor.
#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "platform/editorpack/DisplayColumns.h"

TEST(DisplayColumns, WidthAndIndexTable) {
  struct Case {
    QString text;
    int width;       // columns with tab width 4
    int column;      // a column to look up
    int index;       // the UTF-16 index at that column
  };
  const Case cases[] = {
      {"abc", 3, 1, 1},
      {"\tx", 5, 2, 0},             // inside the tab: the tab itself
      {"a\tb", 5, 4, 2},            // the tab runs to column 4
      {"日本語", 6, 3, 1},           // second half of 本 maps to 本
      {"ｱｲ", 2, 1, 1},              // half-width katakana are one column
      {"a\U00020BB7b", 4, 2, 1},    // 𠮷 is wide and two UTF-16 units
      {"a\U00020BB7b", 4, 3, 3},
      {"", 0, 5, 0},
      {"ab", 2, 9, 2},              // beyond the end: the length
      {"①α─", 6, 2, 1},             // double-byte symbols of Japanese text are wide
  };
  for (const Case &c : cases) {
    EXPECT_EQ(DisplayColumns::Width(c.text, 4), c.width) << c.text.toStdString();
    EXPECT_EQ(DisplayColumns::IndexAtColumn(c.text, c.column, 4), c.index) << c.text.toStdString();
  }
  EXPECT_EQ(DisplayColumns::ExpandTabs(u"a\tb", 4), QStringLiteral("a   b"));
}

TEST(RowModel, UnwrappedRowsAreLogicalLines) {
  auto e = MakeEditor("select\n\n\tx 日本\nlast");
  TEditorSettings s = e->Settings();
  s.TabSpaceCount = 4;
  e->SetSettings(s);
  EXPECT_EQ(e->RowCount(), 4);
  EXPECT_EQ(e->RowText(1), QString());
  EXPECT_EQ(e->RowText(2), QStringLiteral("\tx 日本"));
  EXPECT_EQ(e->RowText(9), QString());
  EXPECT_EQ(e->RowAttribute(0), raCrlf);
  EXPECT_EQ(e->RowAttribute(3), raEof);
  // Column -> index: tab covers 0..3, x at 4, blank 5, 日 6-7, 本 8-9.
  const int expected[][2] = {{0, 0}, {3, 0}, {4, 1}, {5, 2}, {6, 3}, {7, 3}, {8, 4}, {9, 4}, {10, 5}, {40, 5}};
  for (const auto &c : expected) EXPECT_EQ(e->ColToCharIndex(2, c[0]), c[1]) << "col " << c[0];
  EXPECT_EQ(e->ColToCharIndex(-1, 0), -1);
  EXPECT_EQ(e->ColToCharIndex(4, 0), -1);
  EXPECT_EQ(e->ColToCharIndex(0, -1), -1);
  EXPECT_EQ(e->ColToCharIndex(1, 3), 0);  // empty row
  e->SetCaretPos(2, 8);
  EXPECT_EQ(e->CaretRow(), 2);
  EXPECT_EQ(e->CaretCol(), 8);
  EXPECT_EQ(e->LogicalLineStart(2), 2);
  EXPECT_EQ(e->LogicalLineEnd(2), 2);
  EXPECT_EQ(e->LogicalLineStart(7), 7);
}

TEST(RowModel, WrappedRowsBelongToOneLogicalLine) {
  auto e = MakeEditor("");
  TEditorSettings s = e->Settings();
  s.WordWrap = true;
  s.WrapByte = 10;
  e->SetSettings(s);
  e->setPlainText("0123456789abcdefghijKLMNO\n\nshort");
  QApplication::processEvents();
  ASSERT_EQ(e->RowCount(), 5);
  EXPECT_EQ(e->RowText(0), QStringLiteral("0123456789"));
  EXPECT_EQ(e->RowText(1), QStringLiteral("abcdefghij"));
  EXPECT_EQ(e->RowText(2), QStringLiteral("KLMNO"));
  EXPECT_EQ(e->RowText(3), QString());
  EXPECT_EQ(e->RowAttribute(0), raWrapped);
  EXPECT_EQ(e->RowAttribute(1), raWrapped);
  EXPECT_EQ(e->RowAttribute(2), raCrlf);
  EXPECT_EQ(e->RowAttribute(4), raEof);
  for (int row : {0, 1, 2}) {
    EXPECT_EQ(e->LogicalLineStart(row), 0);
    EXPECT_EQ(e->LogicalLineEnd(row), 2);
    EXPECT_EQ(e->GetLogicalLine(row), QStringLiteral("0123456789abcdefghijKLMNO"));
  }
  EXPECT_EQ(e->LogicalLineStart(4), 4);
  EXPECT_EQ(e->ColToCharIndex(1, 3), 3);  // within the row's own text
  EXPECT_EQ(e->GetLogicalLines(1, 1), QStringLiteral("0123456789abcdefghijKLMNO\r\n\r\n"));
  EXPECT_EQ(e->GetLogicalLines(4, -1), QStringLiteral("\r\nshort"));
  EXPECT_EQ(e->GetLogicalLines(4, -2), QStringLiteral("0123456789abcdefghijKLMNO\r\n\r\nshort"));
  EXPECT_EQ(e->GetLogicalLines(4, 0), QStringLiteral("short"));
  EXPECT_EQ(e->GetLogicalLine(9), QString());
}

TEST(RowModel, RowMarksFollowTheLine) {
  auto e = MakeEditor("a\nb\nc");
  e->SetRowMarks(1, 0x8 | 0x400);
  EXPECT_EQ(e->RowMarks(1), 0x408);
  EXPECT_EQ(e->RowMarks(0), 0);
  QTextCursor c(e->document());
  c.insertText("new first line\n");
  EXPECT_EQ(e->RowMarks(2), 0x408);
  EXPECT_EQ(e->RowMarks(1), 0);
}

TEST(RowModel, SecondViewHasItsOwnCaretScrollAndModifiedFlag) {
  QString text;
  for (int i = 0; i < 200; ++i) text += QStringLiteral("line %1\n").arg(i);
  auto main = MakeEditor(text);
  auto second = MakeEditor("");
  second->AttachTo(main.get());
  main->SetModified(false);
  second->SetModified(false);
  EXPECT_EQ(second->document(), main->document());
  EXPECT_EQ(second->RowCount(), main->RowCount());
  main->SetCaretPos(3, 2);
  second->SetCaretPos(150, 1);
  second->SetTopRow(140);
  EXPECT_EQ(main->CaretRow(), 3);
  EXPECT_EQ(main->TopRow(), 0);
  EXPECT_EQ(second->TopRow(), 140);
  second->setFocus();
  second->activateWindow();
  QApplication::processEvents();
  ASSERT_TRUE(WaitFor([&] { return second->hasFocus(); }));
  second->textCursor().insertText("x");
  EXPECT_TRUE(second->Modified());
  EXPECT_FALSE(main->Modified());
  EXPECT_TRUE(main->document()->findBlockByNumber(150).text().contains("x"));

  // The main view going away leaves the second one working on a buffer of its own.
  main.reset();
  second->textCursor().insertText("y");
  second->viewport()->repaint();
  EXPECT_EQ(second->toPlainText(), QStringLiteral("y"));
}
