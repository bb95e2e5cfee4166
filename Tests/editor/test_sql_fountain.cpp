// SQL colouring: tokens of a line, states carried between lines, and colouring in the editor.
#include <gtest/gtest.h>

#include "EditorFixture.h"

namespace {

// One expected token: its kind, its text and a one-letter code for the colour the parser gave it.
struct Tok {
  TTokenKind kind;
  QString text;
  char color;  // R reserve, A ank, C comment, S str, I int, Y symbol, B bracket, - none
};

// Matches the colour pointer against the fountain's items by identity, not by colour value. A null
// pointer gives '-', and any other pointer, such as a bracket's ItemColor, gives 'B'.
char ColorCode(const TSQLFountain &f, TFountainColor *c) {
  if (!c) return '-';
  if (c == f.Reserve()) return 'R';
  if (c == f.Ank()) return 'A';
  if (c == f.Comment()) return 'C';
  if (c == f.Str()) return 'S';
  if (c == f.Int()) return 'I';
  if (c == f.Symbol()) return 'Y';
  return 'B';
}

// Tokens of one line, blanks left out.
std::vector<Tok> Tokens(const TSQLFountain &f, const QString &line, int state = 0, int *endState = nullptr) {
  // Each call makes a fresh parser. The state argument is the value carried from the previous
  // line, with 0 for a line with nothing open above it.
  auto parser = f.CreateParser();
  parser->NewLine(line, state);
  std::vector<Tok> out;
  while (parser->NextToken() != tkEof) {
    // Only a token whose text is exactly one space is dropped.
    if (parser->TokenString() == u" ") continue;
    out.push_back({parser->TokenKind(), parser->TokenString().toString(), ColorCode(f, parser->TokenColor())});
  }
  // EndState is read after the parser reached tkEof, so it is the state at the line's end and can
  // be passed to the next line's NewLine.
  if (endState) *endState = parser->EndState();
  return out;
}

// Writes each token as [text:code], so a whole line is compared as one string.
std::string Show(const std::vector<Tok> &tokens) {
  std::string s;
  for (const Tok &t : tokens) s += "[" + t.text.toStdString() + ":" + t.color + "]";
  return s;
}

}  // namespace

TEST(SQLFountain, SchemeHoldsTheReservedWordsAndOneBlockComment) {
  TSQLFountain f;
  // 420 built-in reserved words, running from ABORT to ZONE.
  EXPECT_EQ(f.ReserveWordList().size(), 420);
  EXPECT_EQ(f.ReserveWordList().first(), QStringLiteral("ABORT"));
  EXPECT_EQ(f.ReserveWordList().last(), QStringLiteral("ZONE"));
  EXPECT_EQ(f.ReserveWordList(), TSQLFountain::DefaultReserveWords());  // stored order is sorted
  // Only one bracket pair, the block comment, is built in; TokenTable adds a second one.
  ASSERT_EQ(f.Brackets().size(), 1);
  EXPECT_EQ(f.Brackets()[0].LeftBracket, QStringLiteral("/*"));
  EXPECT_EQ(f.FileExtList(), QStringList({".sql", ".txt"}));
}

TEST(SQLFountain, TokenTable) {
  TSQLFountain f;
  // Adds a second bracket pair, so {id} is coloured as a bracket just like a block comment.
  f.AddBracket("{", "}", TFountainColor());
  struct Case {
    QString line;
    std::string tokens;
  };
  // Reserved words match in any letter case, but not with a digit or $ attached. A doubled quote
  // stays inside its string, and -- comments out the rest of the line even when it directly
  // follows a word. # on its own is a symbol but is part of a word inside one. Full-width spaces
  // and half-width katakana stay inside words, "1." splits into a number and a dot, a comment
  // start inside a string does nothing, and a hyphen splits end-exec into two reserved words.
  const Case cases[] = {
      {"select Select SELECT", "[select:R][Select:R][SELECT:R]"},
      {"SELECT1 SELECT$", "[SELECT1:A][SELECT$:A]"},
      {"'It''s' x", "['It''s':S][x:A]"},
      {"a-b", "[a:A][-:Y][b:A]"},
      {"a--b 'c'", "[a:A][--b 'c':C]"},
      {"#temp t#1", "[#:Y][temp:A][t#1:A]"},
      {"日本語のテーブル名", "[日本語のテーブル名:A]"},
      {"表　名,x", "[表　名:A][,:Y][x:A]"},
      {"1.5E+3 1. 42", "[1.5E+3:I][1:I][.:Y][42:I]"},
      {"x /* c */ y", "[x:A][/* c */:B][y:A]"},
      {"'/* no' -- '", "['/* no':S][-- ':C]"},
      {"where id = {id}", "[where:R][id:A][=:Y][{id}:B]"},
      {"end-exec", "[end:R][-:Y][exec:R]"},
      {"ｱｲｳ x", "[ｱｲｳ:A][x:A]"},
  };
  for (const Case &c : cases) EXPECT_EQ(Show(Tokens(f, c.line)), c.tokens) << c.line.toStdString();
}

TEST(SQLFountain, StringsAndCommentsCarryOverLines) {
  TSQLFountain f;
  int state = 0;
  EXPECT_EQ(Show(Tokens(f, "x = 'abc", 0, &state)), "[x:A][=:Y]['abc:S]");
  // An unclosed quote leaves a non-zero end state. The next line, started in that state, is all
  // string up to a closing quote, and any comment start inside it counts for nothing.
  ASSERT_NE(state, 0);
  EXPECT_EQ(Show(Tokens(f, "select -- /*", state, &state)), "[select -- /*:S]");
  // The closing quote ends the string token and brings the state back to 0, so from is a reserved
  // word again.
  EXPECT_EQ(Show(Tokens(f, "12 end' from", state, &state)), "[12 end':S][from:R]");
  EXPECT_EQ(state, 0);
  // A block comment carries over lines the same way; a quoted text inside it is part of the
  // comment and gets the bracket's colour.
  EXPECT_EQ(Show(Tokens(f, "a /* one", 0, &state)), "[a:A][/* one:B]");
  EXPECT_EQ(Show(Tokens(f, "'two'", state, &state)), "['two':B]");
  EXPECT_EQ(Show(Tokens(f, "three */ b", state, &state)), "[three */:B][b:A]");
  EXPECT_EQ(state, 0);
}

class ColouredEditor : public ::testing::Test {
 protected:
  // Strings, reserved words and plain words get distinct colours, so ForegroundAt can tell them
  // apart; comments and the block comment share dark green.
  void SetUp() override {
    fountain.Reserve()->SetColor(Qt::blue);
    fountain.Str()->SetColor(Qt::red);
    fountain.Comment()->SetColor(Qt::darkGreen);
    fountain.Ank()->SetColor(Qt::black);
    fountain.Brackets()[0].ItemColor->SetColor(Qt::darkGreen);
  }
  // The fixture owns the fountain and hands it to each editor by pointer, so the fountain outlives
  // every test's editor.
  TSQLFountain fountain;
};

TEST_F(ColouredEditor, StringOpenedOnOneRowAndClosedRowsLaterThenEdited) {
  // The string opens on row 0 and closes on row 2, so rows 1 and 2 start in the string state
  // carried from above.
  auto e = MakeEditor("select 'a\nfrom b\nwhere c' and d\nselect x");
  e->SetFountain(&fountain);
  // Colouring runs in the background, so the test waits until the highlighter reports that it has
  // finished.
  ASSERT_TRUE(WaitFor([&] { return e->Highlighter()->IsComplete(); }));
  QTextDocument *doc = e->document();
  EXPECT_EQ(ForegroundAt(doc->findBlockByNumber(0), 0), QColor(Qt::blue));
  EXPECT_EQ(ForegroundAt(doc->findBlockByNumber(1), 0), QColor(Qt::red));   // "from" inside the string
  EXPECT_EQ(ForegroundAt(doc->findBlockByNumber(2), 0), QColor(Qt::red));
  EXPECT_EQ(ForegroundAt(doc->findBlockByNumber(2), 9), QColor(Qt::blue));  // "and" after it closed
  EXPECT_EQ(ForegroundAt(doc->findBlockByNumber(3), 0), QColor(Qt::blue));

  // Closing the string on the first row recolours the rows below at once (they are shown).
  QTextCursor c(doc->findBlockByNumber(0));
  c.movePosition(QTextCursor::EndOfBlock);
  c.insertText("'");
  // These are read without waiting, so they check the immediate recolouring. With the new quote,
  // the old closing quote on row 2 now opens a string that runs into row 3.
  EXPECT_EQ(ForegroundAt(doc->findBlockByNumber(1), 0), QColor(Qt::blue));
  EXPECT_EQ(ForegroundAt(doc->findBlockByNumber(2), 0), QColor(Qt::blue));   // where
  EXPECT_EQ(ForegroundAt(doc->findBlockByNumber(2), 9), QColor(Qt::red));    // ' and d now opens a string
  EXPECT_EQ(ForegroundAt(doc->findBlockByNumber(3), 0), QColor(Qt::red));
}

TEST_F(ColouredEditor, OneEditStepAcrossHundredsOfRowsRecoloursEveryRow) {
  QStringList lines;
  // 300 rows that each hold a closed string, all edited inside one edit block so the document
  // takes the change as one step.
  for (int i = 0; i < 300; ++i) lines << "x 'abc' y";
  auto e = MakeEditor(lines.join('\n'));
  e->SetFountain(&fountain);
  ASSERT_TRUE(WaitFor([&] { return e->Highlighter()->IsComplete(); }));
  QTextDocument *doc = e->document();
  QTextCursor c(doc);
  c.beginEditBlock();
  for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) {
    QTextCursor at(b);
    // Inserts Z at column 2, right before the opening quote; Z must stay outside the string, and
    // the quote must still open it.
    at.setPosition(b.position() + 2);
    at.insertText("Z");
  }
  c.endEditBlock();
  ASSERT_TRUE(WaitFor([&] { return e->Highlighter()->IsComplete(); }));
  // Samples the first, a middle and the last row, so a recolouring that stopped partway would show
  // up.
  for (int row : {0, 150, 299}) {
    const QTextBlock b = doc->findBlockByNumber(row);
    ASSERT_EQ(b.text(), "x Z'abc' y");
    EXPECT_NE(ForegroundAt(b, 2), QColor(Qt::red)) << "row " << row << ": Z is no string";
    EXPECT_EQ(ForegroundAt(b, 3), QColor(Qt::red)) << "row " << row << ": the quote opens it";
  }
}

TEST_F(ColouredEditor, LargeTextColoursShownRowsFirstAndTheRestInTheBackground) {
  QString text = "/* open\n";
  // A block comment opens on row 0 and closes only on the last row, 60,000 rows later, so each
  // row's colour depends on the state carried down from the top.
  for (int i = 0; i < 60000; ++i) text += QStringLiteral("select %1 from t where x = 'v';\n").arg(i);
  text += "*/ select tail";
  auto e = MakeEditor(QString());
  e->SetFountain(&fountain);
  e->setPlainText(text);
  // repaint paints at once, before control returns to the event loop, so the shown rows are
  // coloured while the background has barely started.
  e->viewport()->repaint();
  QTextDocument *doc = e->document();
  // What is shown is coloured before the background is done.
  EXPECT_EQ(ForegroundAt(doc->findBlockByNumber(1), 0), QColor(Qt::darkGreen));
  EXPECT_FALSE(e->Highlighter()->IsComplete());
  // A row far below, shown before the background reaches it, is coloured at once on a guess
  // and put right when the background gets there.
  e->SetTopRow(30000);
  e->viewport()->repaint();
  // Row 30001 is checked only for having formats, because its guessed colour need not be right
  // yet.
  EXPECT_FALSE(doc->findBlockByNumber(30001).layout()->formats().isEmpty());
  int done = 0;
  // Counts ColouringComplete signals; the connection is made after the jump, so at least one
  // signal must come when the background finishes.
  QObject::connect(e->Highlighter(), &TFountainHighlighter::ColouringComplete, [&] { ++done; });
  ASSERT_TRUE(WaitFor([&] { return e->Highlighter()->IsComplete(); }));
  EXPECT_GE(done, 1);
  e->viewport()->repaint();
  // Once colouring is complete, row 30001 lies inside the comment and is dark green.
  EXPECT_EQ(ForegroundAt(doc->findBlockByNumber(30001), 0), QColor(Qt::darkGreen));
  const QTextBlock last = doc->lastBlock();
  EXPECT_EQ(ForegroundAt(last, 3), QColor(Qt::blue));  // "select" after the comment closed
  EXPECT_EQ(ForegroundAt(last.previous(), 0), QColor(Qt::darkGreen));
}

TEST_F(ColouredEditor, AnEditIsPaintedBeforeTheBackgroundTakesItsNextSlice) {
  QString text;
  for (int i = 0; i < 60000; ++i) text += QStringLiteral("select %1 from t where x = 'v';\n").arg(i);
  auto e = MakeEditor(QString());
  e->SetFountain(&fountain);
  e->setPlainText(text);
  QTextDocument *doc = e->document();
  // The first row the background has not coloured yet (it colours from the top down).
  const auto frontier = [doc] {
    int coloured = 0, count = doc->blockCount();
    while (coloured < count) {
      const int middle = (coloured + count) / 2;
      if (doc->findBlockByNumber(middle).userState() >= 0)
        coloured = middle + 1;
      else
        count = middle;
    }
    return coloured;
  };
  // Waits until the background is well under way but not finished, so the edit lands in the middle
  // of its work.
  ASSERT_TRUE(WaitFor([&] { return frontier() > 1000; }));
  ASSERT_FALSE(e->Highlighter()->IsComplete());
  // A pause longer than any machine takes from the edit to its repaint: a slice that still
  // comes between them did not wait for the pause at all.
  e->Highlighter()->SetPauseAfterEditMs(kHangGuardMs);
  // The edit on row 0 is followed by event processing and a repaint; the frontier must not move
  // while the long pause holds the background back.
  QTextCursor(doc->firstBlock()).insertText("x");
  const int before = frontier();
  QCoreApplication::processEvents();
  e->viewport()->repaint();
  QCoreApplication::processEvents();
  EXPECT_EQ(frontier(), before) << "a slice ran between the edit and its repaint";
  // After the pause that follows an edit, the background goes on to the end.
  e->Highlighter()->SetPauseAfterEditMs(1);
  QTextCursor(doc->firstBlock()).insertText("y");
  ASSERT_TRUE(WaitFor([&] { return frontier() > before; }));
  ASSERT_TRUE(WaitFor([&] { return e->Highlighter()->IsComplete(); }));
}

TEST_F(ColouredEditor, ChangingTheSchemeRecolours) {
  auto e = MakeEditor("select 1");
  e->SetFountain(&fountain);
  ASSERT_TRUE(WaitFor([&] { return e->Highlighter()->IsComplete(); }));
  EXPECT_EQ(ForegroundAt(e->document()->firstBlock(), 0), QColor(Qt::blue));
  // Changing a colour item of the fountain is enough: the editor recolours without SetFountain
  // being called again.
  fountain.Reserve()->SetColor(Qt::magenta);
  ASSERT_TRUE(WaitFor([&] { return e->Highlighter()->IsComplete(); }));
  e->viewport()->repaint();
  EXPECT_EQ(ForegroundAt(e->document()->firstBlock(), 0), QColor(Qt::magenta));
}

TEST_F(ColouredEditor, DoubleClickSelectionTakesTheWholeToken) {
  auto e = MakeEditor("select 'a b c' from t_1");
  e->SetFountain(&fountain);
  QTextCursor c = e->textCursor();
  // Position 10 lies inside the literal that opens at 7, so the selection grows to the whole
  // quoted token, blanks included.
  c.setPosition(10);
  e->setTextCursor(c);
  e->SelectTokenFromCaret();
  EXPECT_EQ(e->textCursor().selectedText(), QStringLiteral("'a b c'"));
  // Position 21 lies inside t_1, which starts at 20; the underscore does not split the word.
  c.setPosition(21);
  e->setTextCursor(c);
  e->SelectTokenFromCaret();
  EXPECT_EQ(e->textCursor().selectedText(), QStringLiteral("t_1"));
}

TEST_F(ColouredEditor, RemovingTheSchemeDropsTheColours) {
  auto e = MakeEditor("select 'a'");
  e->SetFountain(&fountain);
  ASSERT_TRUE(WaitFor([&] { return e->Highlighter()->IsComplete(); }));
  EXPECT_EQ(ForegroundAt(e->document()->firstBlock(), 0), QColor(Qt::blue));
  e->SetFountain(nullptr);
  // Without a fountain the row's formats are cleared at once, and NewParser then returns null.
  EXPECT_TRUE(e->document()->firstBlock().layout()->formats().isEmpty());
  auto parser = e->NewParser(0);
  EXPECT_EQ(parser, nullptr);
  // Setting the fountain again gives a working parser, whose first token on row 0 is select with
  // kind tkAnk.
  e->SetFountain(&fountain);
  parser = e->NewParser(0);
  ASSERT_NE(parser, nullptr);
  ASSERT_EQ(parser->NextToken(), tkAnk);
  EXPECT_EQ(parser->TokenString(), u"select");
}
