// Find and replace in the editor: next and previous over logical lines, selection of the hit,
// multi-line finds across CR LF joins, replacing with escapes and group references.
#include <gtest/gtest.h>

#include <QTextCursor>

#include "EditorFixture.h"

namespace {

constexpr TExSearchOptions kMatchCase = 1u << soMatchCase;
constexpr TExSearchOptions kRegexp = 1u << soRegexp;
constexpr TExSearchOptions kEscSeq = 1u << soEscSeq;
constexpr TExSearchOptions kWholeWord = 1u << soWholeWord;

void PutCaret(TVgEditor &editor, int position) {
  QTextCursor c = editor.textCursor();
  c.setPosition(position);
  editor.setTextCursor(c);
}

void SetHitStyle(TVgEditor &editor, THitStyle style) {
  TEditorSettings settings = editor.Settings();
  settings.HitStyle = style;
  editor.SetSettings(settings);
}

void Find(TVgEditor &editor, const QString &text, TExSearchOptions options = 0) {
  editor.SetFindText(text);
  editor.SetExSearchOptions(options);
}

// [start, end) of the selection and where the caret stands.
struct Selection {
  int Start, End, Caret;
  bool operator==(const Selection &) const = default;
};
std::ostream &operator<<(std::ostream &os, const Selection &s) {
  return os << "[" << s.Start << "," << s.End << ") caret " << s.Caret;
}
Selection SelectionOf(const TVgEditor &editor) {
  const QTextCursor c = editor.textCursor();
  return {c.selectionStart(), c.selectionEnd(), c.position()};
}

QString SelectedText(const TVgEditor &editor) {
  return editor.textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

// What the replace-all command does: find and replace until nothing is found.
int ReplaceAll(TVgEditor &editor, const QString &replacement) {
  int count = 0;
  while (editor.FindNext() && count < 1000) {
    editor.ReplaceHit(replacement);
    ++count;
  }
  return count;
}

}  // namespace

TEST(EditorFind, NextAndPreviousOnOneLine) {
  auto editor = MakeEditor("abc abc");
  Find(*editor, "abc");
  const struct {
    int caret;
    bool forward;
    bool found;
    Selection selection;
  } cases[] = {
      {4, true, true, {4, 7, 7}},
      {0, true, true, {0, 3, 3}},
      {5, true, false, {5, 5, 5}},  // no wrap-around
      {4, false, true, {0, 3, 0}},  // the caret goes back to the hit's start
      {7, false, true, {4, 7, 4}},
      {0, false, false, {0, 0, 0}},
  };
  for (const auto &c : cases) {
    PutCaret(*editor, c.caret);
    EXPECT_EQ(c.forward ? editor->FindNext() : editor->FindPrev(), c.found) << c.caret;
    EXPECT_EQ(SelectionOf(*editor), c.selection) << c.caret << (c.forward ? " next" : " prev");
  }
}

TEST(EditorFind, NextAfterPreviousDependsOnTheHitStyle) {
  auto editor = MakeEditor("abc abc abc");
  Find(*editor, "abc");
  PutCaret(*editor, 11);
  ASSERT_TRUE(editor->FindPrev());
  ASSERT_TRUE(editor->FindNext());
  // hsSelect: the caret stood at the hit's start, so the same hit is found again.
  EXPECT_EQ(SelectionOf(*editor), (Selection{8, 11, 11}));

  SetHitStyle(*editor, hsCaret);
  PutCaret(*editor, 0);
  ASSERT_TRUE(editor->FindNext());
  EXPECT_EQ(SelectionOf(*editor), (Selection{0, 3, 0}));  // the caret stays at the hit's start
  ASSERT_TRUE(editor->FindNext());
  EXPECT_EQ(SelectionOf(*editor), (Selection{4, 7, 4}));
  ASSERT_TRUE(editor->FindPrev());
  EXPECT_EQ(SelectionOf(*editor), (Selection{0, 3, 0}));
  ASSERT_TRUE(editor->ReplaceHit("X"));
  EXPECT_EQ(editor->toPlainText(), "X abc abc");
}

TEST(EditorFind, HitsOnLaterLinesSelectExactlyTheMatch) {
  auto editor = MakeEditor("first\n\n😀 SELECT x\nselect\n");
  Find(*editor, "Select");
  PutCaret(*editor, 0);
  ASSERT_TRUE(editor->FindNext());
  EXPECT_EQ(SelectionOf(*editor), (Selection{10, 16, 16}));  // line 3, after the emoji's pair
  EXPECT_EQ(SelectedText(*editor), "SELECT");
  ASSERT_TRUE(editor->FindNext());
  EXPECT_EQ(SelectedText(*editor), "select");
  EXPECT_EQ(editor->textCursor().block().blockNumber(), 3);
  EXPECT_FALSE(editor->FindNext());
  // Backward from the end of the text over the empty last line and back to line 3.
  PutCaret(*editor, int(editor->toPlainText().size()));
  ASSERT_TRUE(editor->FindPrev());
  ASSERT_TRUE(editor->FindPrev());
  EXPECT_EQ(SelectionOf(*editor), (Selection{10, 16, 10}));
  EXPECT_FALSE(editor->FindPrev());

  Find(*editor, "Select", kMatchCase);
  PutCaret(*editor, 0);
  EXPECT_FALSE(editor->FindNext());
}

TEST(EditorFind, WholeWordsAndLongLines) {
  auto editor = MakeEditor("abcd xabc abc_x");
  Find(*editor, "abc", kWholeWord);
  PutCaret(*editor, 0);
  ASSERT_TRUE(editor->FindNext());
  EXPECT_EQ(SelectionOf(*editor), (Selection{10, 13, 13}));

  // Hits far to the right are found with and without word wrap.
  const QString longLine = QString(1500, u'x') + "needle";
  for (bool wrap : {false, true}) {
    auto wide = MakeEditor(longLine + "\nend");
    wide->SetWordWrap(wrap);
    Find(*wide, "needle");
    PutCaret(*wide, 0);
    ASSERT_TRUE(wide->FindNext()) << wrap;
    EXPECT_EQ(SelectionOf(*wide), (Selection{1500, 1506, 1506})) << wrap;
    PutCaret(*wide, int(wide->toPlainText().size()));
    ASSERT_TRUE(wide->FindPrev()) << wrap;
    EXPECT_EQ(SelectionOf(*wide), (Selection{1500, 1506, 1500})) << wrap;
  }
}

TEST(EditorFind, WordWrapSearchesWholeLogicalLines) {
  auto editor = MakeEditor(QString(300, u'a') + " key " + QString(300, u'b') + " key", 200);
  editor->SetWordWrap(true);
  QApplication::processEvents();
  ASSERT_GT(editor->RowCount(), 2);
  Find(*editor, "key");
  PutCaret(*editor, 0);
  ASSERT_TRUE(editor->FindNext());
  EXPECT_EQ(SelectionOf(*editor), (Selection{301, 304, 304}));
  ASSERT_TRUE(editor->FindNext());
  EXPECT_EQ(SelectionOf(*editor), (Selection{606, 609, 609}));
  EXPECT_FALSE(editor->FindNext());
}

TEST(EditorFind, ReplaceExpandsEscapesAndGroupReferences) {
  const struct {
    const char *text, *find;
    TExSearchOptions options;
    const char *replacement, *result;
  } cases[] = {
      {"key=value", "(\\w+)=(\\w+)", kRegexp | kEscSeq, "\\2=\\1", "value=key"},
      {"key=value", "(\\w+)=(\\w+)", kRegexp | kEscSeq, "\\1-\\0", "key-key=value"},
      {"ab", "(x)?(b)", kRegexp | kEscSeq, "[\\1|\\2]", "a[|b]"},  // group 1 matched nothing
      {"ab", "b", kEscSeq, "x\\ty", "ax\ty"},
      {"ab", "b", 0, "x\\ty", "ax\\ty"},
      {"ab", "(b)", kRegexp, "\\1", "a\\1"},         // references need soEscSeq
      {"ab", "(b)", kRegexp | kEscSeq, "\\\\1", "ab"},  // escapes first: still a reference
      {"ab", "b", kEscSeq, "1\\r\\n2", "a1\n2"},
  };
  for (const auto &c : cases) {
    auto editor = MakeEditor(c.text);
    Find(*editor, c.find, c.options);
    PutCaret(*editor, 0);
    ASSERT_TRUE(editor->FindNext()) << c.replacement;
    EXPECT_TRUE(editor->ReplaceHit(c.replacement));
    EXPECT_EQ(editor->toPlainText(), c.result) << c.replacement;
  }
}

// The groups come from the match being replaced: not from an earlier find, also when the find
// runs over several lines or the selection was moved onto another match.
TEST(EditorFind, ReplaceUsesTheGroupsOfTheMatchItReplaces) {
  auto editor = MakeEditor("old\nx\nname,\nvalue\nkey,\nid");
  Find(*editor, "(o)(l)d", kRegexp | kEscSeq);
  PutCaret(*editor, 0);
  ASSERT_TRUE(editor->FindNext());
  Find(*editor, "(\\w+),\\r\\n(\\w+)", kRegexp | kEscSeq);
  ASSERT_TRUE(editor->FindNext());
  ASSERT_EQ(SelectedText(*editor), "name,\nvalue");
  ASSERT_TRUE(editor->ReplaceHit("\\2 AS \\1"));
  EXPECT_EQ(editor->toPlainText(), "old\nx\nvalue AS name\nkey,\nid");
  // Backward: the window begins on the match's own line.
  Find(*editor, "^(\\w+),\\r\\n(\\w+)", kRegexp | kEscSeq);
  PutCaret(*editor, int(editor->toPlainText().size()));
  ASSERT_TRUE(editor->FindPrev());
  ASSERT_TRUE(editor->ReplaceHit("\\2=\\1"));
  EXPECT_EQ(editor->toPlainText(), "old\nx\nvalue AS name\nid=key");

  auto single = MakeEditor("a=1 b=2");
  Find(*single, "(\\w)=(\\d)", kRegexp | kEscSeq);
  PutCaret(*single, 0);
  ASSERT_TRUE(single->FindNext());
  QTextCursor c = single->textCursor();
  c.setPosition(4);
  c.setPosition(7, QTextCursor::KeepAnchor);
  single->setTextCursor(c);
  ASSERT_TRUE(single->ReplaceHit("\\2\\1"));
  EXPECT_EQ(single->toPlainText(), "a=1 2b");
}

TEST(EditorFind, ReplaceNeedsASelectionAndReplaceAllEnds) {
  auto editor = MakeEditor("a a\na");
  PutCaret(*editor, 1);
  EXPECT_FALSE(editor->ReplaceHit("x"));
  EXPECT_EQ(editor->toPlainText(), "a a\na");

  // The replacement contains the find text: every replaced text is passed over.
  Find(*editor, "a");
  PutCaret(*editor, 0);
  EXPECT_EQ(ReplaceAll(*editor, "aa"), 3);
  EXPECT_EQ(editor->toPlainText(), "aa aa\naa");

  QString newText;
  EXPECT_EQ(editor->ReplaceAllInRow(1, "<\\0>", newText), 2);
  EXPECT_EQ(newText, "<\\0><\\0>");  // neither regular expression nor escapes: no reference
  Find(*editor, "(a)a", kRegexp | kEscSeq);
  EXPECT_EQ(editor->ReplaceAllInRow(0, "<\\1>", newText), 2);
  EXPECT_EQ(newText, "<a> <a>");
  EXPECT_EQ(editor->toPlainText(), "aa aa\naa");
}

TEST(EditorFind, MultiLineFindsAcrossLineBreaks) {
  auto editor = MakeEditor("xa\nby a\nb\na\nm\nb");
  Find(*editor, "a\\r\\nb", kRegexp);
  PutCaret(*editor, 0);
  ASSERT_TRUE(editor->FindNext());
  EXPECT_EQ(SelectionOf(*editor), (Selection{1, 4, 4}));
  EXPECT_EQ(SelectedText(*editor), "a\nb");
  // From the selection the next match, not the same one again.
  ASSERT_TRUE(editor->FindNext());
  EXPECT_EQ(SelectionOf(*editor), (Selection{6, 9, 9}));
  EXPECT_FALSE(editor->FindNext());
  // Backward from the end: the last match first.
  PutCaret(*editor, int(editor->toPlainText().size()));
  ASSERT_TRUE(editor->FindPrev());
  EXPECT_EQ(SelectionOf(*editor), (Selection{6, 9, 9}));
  ASSERT_TRUE(editor->FindPrev());
  EXPECT_EQ(SelectionOf(*editor), (Selection{1, 4, 4}));
  EXPECT_FALSE(editor->FindPrev());

  // A match over three lines needs a window of three.
  Find(*editor, "a\\r\\nm\\r\\nb", kRegexp);
  editor->SetFindLineFeedCount(2);
  PutCaret(*editor, 0);
  EXPECT_FALSE(editor->FindNext());
  editor->SetFindLineFeedCount(3);
  ASSERT_TRUE(editor->FindNext());
  EXPECT_EQ(SelectedText(*editor), "a\nm\nb");

  // The single-line search and so the hit marks decline multi-line patterns; whole words do
  // not apply to them.
  EXPECT_EQ(editor->FindInRow(0), 0);
  Find(*editor, "a\\r\\nb", kRegexp | kWholeWord);
  PutCaret(*editor, 0);
  ASSERT_TRUE(editor->FindNext());
  EXPECT_EQ(SelectionOf(*editor), (Selection{1, 4, 4}));
}

TEST(EditorFind, ABadPatternOrEmptyTextFindsNothing) {
  auto editor = MakeEditor("(abc\nx\r\ny");
  for (const auto &[text, options] : {std::pair{QString("(abc"), kRegexp}, {QString("(a\\r\\nb"), kRegexp},
                                      {QString(), TExSearchOptions(0)}}) {
    Find(*editor, text, options);
    PutCaret(*editor, 0);
    EXPECT_FALSE(editor->FindNext()) << text.toStdString();
    PutCaret(*editor, 5);
    EXPECT_FALSE(editor->FindPrev()) << text.toStdString();
  }
}

TEST(EditorFind, HitListOfAPaintedRow) {
  auto editor = MakeEditor("SELECT a, b FROM t; select 1");
  Find(*editor, "select");
  ASSERT_EQ(editor->FindInRow(0), 2);
  EXPECT_EQ(editor->Hits()[1].Start, 21);
  EXPECT_EQ(editor->Hits()[1].Length, 6);
  // Painting with the hit marks searches each painted row and underlines the hits.
  editor->ExMarks()->FindMark()->SetColor(Qt::red);
  editor->ExMarks()->FindMark()->SetVisible(true);
  const QImage img = editor->viewport()->grab().toImage();
  const int y = editor->YOfRow(0) + editor->RowHeight() - 1;
  const auto redAt = [&](int index) { return img.pixelColor(editor->XOfIndex(0, index) + 2, y) == QColor(Qt::red); };
  EXPECT_TRUE(redAt(0));
  EXPECT_TRUE(redAt(22));
  EXPECT_FALSE(redAt(8));
  EXPECT_TRUE(editor->OnigLoaded());
  EXPECT_FALSE(editor->OnigVersion().isEmpty());
  EXPECT_FALSE(editor->OnigNotice().isEmpty());
}

// The hits of a long row are kept from one paint to the next: after an edit of the row, or a
// line added above it, the marks still show the hits of the text as it stands.
TEST(EditorFind, HitMarksOfLongRowsFollowEdits) {
  QString line;
  while (line.size() < 5000) line += QStringLiteral("abc old ");
  auto editor = MakeEditor(line + "\n" + line);
  Find(*editor, "old");
  editor->ExMarks()->FindMark()->SetColor(Qt::red);
  editor->ExMarks()->FindMark()->SetVisible(true);
  const auto markedRows = [&] {
    const QImage img = editor->viewport()->grab().toImage();
    QList<int> rows;
    for (int row = 0; row < 3; ++row)
      if (img.pixelColor(editor->XOfIndex(row, 4) + 2, editor->YOfRow(row) + editor->RowHeight() - 1) == QColor(Qt::red))
        rows << row;
    return rows;
  };
  EXPECT_EQ(markedRows(), QList<int>({0, 1}));
  QTextCursor c(editor->document());
  c.setPosition(4);
  c.setPosition(7, QTextCursor::KeepAnchor);
  c.insertText("new");
  EXPECT_EQ(markedRows(), QList<int>({1}));
  c.setPosition(0);
  c.insertText("top\n");
  EXPECT_EQ(markedRows(), QList<int>({2}));
}
