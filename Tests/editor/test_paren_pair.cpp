// Bracket pairs and character classes of the extended editor.
#include <gtest/gtest.h>

#include "EditorFixture.h"

namespace {

struct Pair {
  int openRow, openCol, closeRow, closeCol;
};

Pair PairOf(const TVgEditor &e) {
  return {e.ParenOpen().Row, e.ParenOpen().Col, e.ParenClose().Row, e.ParenClose().Col};
}

}  // namespace

TEST(ParenPair, PairsAcrossRowsStringsAndComments) {
  // Brackets count wherever they stand, inside strings and comments too.
  auto e = MakeEditor(
      "select (a,\n"          // row 0: ( at 8
      "  '(' || x /* ) */\n"  // row 1: ( in a string at 4, ) in a comment at 15
      "  ) from t\n"          // row 2: ) at 3
      "where f(g(1)) > 0");   // row 3
  struct Case {
    int row, index;
    bool found;
    Pair pair;
  };
  const Case cases[] = {
      {0, 8, true, {0, 8, 2, 3}},    // outer pair skips the string ( and the comment ) as a pair
      {2, 3, true, {0, 8, 2, 3}},    // from the closing side
      {1, 4, true, {1, 4, 1, 15}},   // the string's ( pairs with the comment's )
      {3, 8, true, {3, 8, 3, 13}},
      {3, 10, true, {3, 10, 3, 12}},
      {3, 15, false, {}},            // ">" with no "<" before it
      {0, 1, false, {}},             // not a bracket
  };
  for (const Case &c : cases) {
    EXPECT_EQ(e->FindParenPair(c.row, c.index), c.found) << c.row << "," << c.index;
    if (c.found) {
      const Pair p = PairOf(*e);
      EXPECT_EQ(p.openRow, c.pair.openRow);
      EXPECT_EQ(p.openCol, c.pair.openCol);
      EXPECT_EQ(p.closeRow, c.pair.closeRow);
      EXPECT_EQ(p.closeCol, c.pair.closeCol);
    }
  }
}

TEST(ParenPair, WideBracketsPairOnlyWithTheirOwnKind) {
  auto e = MakeEditor("（a)b）「c」≪d≫");
  ASSERT_TRUE(e->FindParenPair(0, 1));
  EXPECT_EQ(e->ParenClose().Col, 5);
  EXPECT_EQ(e->ParenClose().Text, QStringLiteral("）"));
  ASSERT_TRUE(e->FindParenPair(0, 8));
  EXPECT_EQ(e->ParenOpen().Col, 6);
  ASSERT_TRUE(e->FindParenPair(0, 9));
  EXPECT_EQ(e->ParenClose().Text, QStringLiteral("≫"));
}

TEST(ParenPair, BracketBeyondColumnThousandIsFound) {
  const QString text = QString(1500, u'x') + "(" + QString(10, u'y') + ")";
  auto e = MakeEditor(text);
  ASSERT_TRUE(e->FindParenPair(0, 1501));
  EXPECT_EQ(e->ParenClose().Col, 1512);
}

TEST(ParenPair, CaretPicksTheBracketRightThenLeftOfIt) {
  auto e = MakeEditor("(a(b)c) a < b");
  e->ExMarks()->ParenMark()->SetVisible(true);
  e->SetCaretPos(0, 1);  // right after the first "("
  EXPECT_TRUE(e->ParenFound());
  EXPECT_EQ(e->ParenOpen().Col, 1);
  EXPECT_EQ(e->ParenClose().Col, 7);
  e->SetCaretPos(0, 7);  // right after the last ")"
  EXPECT_TRUE(e->ParenFound());
  EXPECT_EQ(e->ParenOpen().Col, 1);
  EXPECT_EQ(e->ParenClose().Col, 7);
  e->SetCaretPos(0, 2);  // before "(b": the right-hand bracket wins
  EXPECT_EQ(e->ParenOpen().Col, 3);
  EXPECT_EQ(e->ParenClose().Col, 5);
  e->SetCaretPos(0, 11);  // after "<" of "a < b"
  EXPECT_FALSE(e->ParenFound());
}

TEST(CharClass, UnicodeTable) {
  TVgEditor e;
  struct Case {
    QString text;
    int index;
    char cls;
  };
  const Case cases[] = {
      {"a", 1, '1'},  {"9", 1, '1'},  {"-", 1, '1'},  {"_", 1, '0'},  {" ", 1, '0'},  {"\t", 1, '0'},
      {"(", 1, '0'},  {"\\", 1, '0'}, {"a", 0, '0'},  {"a", 2, '0'},
      {"ｱ", 1, '2'},  {"ﾞ", 1, '2'},  {"｡", 1, '0'},  {"､", 1, '0'},  {"･", 1, '0'},  {"｢", 1, '2'},
      {"　", 1, '0'}, {"、", 1, '0'}, {"ー", 1, '0'}, {"○", 1, '0'},  {"▽", 1, '0'},
      {"々", 1, '0'}, {"ゝ", 1, '0'},  // iteration marks: neither symbols nor kana in the table
      {"０", 1, '3'}, {"Ｚ", 1, '3'}, {"ｚ", 1, '3'},
      {"ァ", 1, '4'}, {"ヶ", 1, '4'}, {"ぁ", 1, '5'}, {"ん", 1, '5'},
      {"漢", 1, '6'}, {"\U00020BB7", 1, '6'}, {"\U00020BB7", 2, '6'},  // both halves of 𠮷
      {"α", 1, '0'},  {"─", 1, '0'},  {"é", 1, '1'},
  };
  for (const Case &c : cases)
    EXPECT_EQ(e.CharClass(c.text, c.index), QChar(c.cls)) << c.text.toStdString() << " @" << c.index;
}

TEST(ParenPair, FarPartnerIsFoundWithoutHoldingTheCaret) {
  QString text = "select count(\n";
  for (int i = 0; i < 200000; ++i) text += QStringLiteral("  x%1 + \n").arg(i);
  text += ")";
  auto e = MakeEditor(text);
  e->ExMarks()->ParenMark()->SetVisible(true);
  e->SetCaretPos(0, 13);  // right after "("
  EXPECT_FALSE(e->ParenFound()) << "the far partner was searched for while the caret moved";
  ASSERT_TRUE(WaitFor([&] { return e->ParenFound(); }));
  EXPECT_EQ(e->ParenOpen().Row, 0);
  EXPECT_EQ(e->ParenOpen().Col, 13);
  EXPECT_EQ(e->ParenClose().Row, 200001);
  EXPECT_EQ(e->ParenClose().Col, 1);
  // Moving on drops the pair and a bracket without partner finds nothing.
  e->SetCaretPos(1, 0);
  EXPECT_FALSE(e->ParenFound());
}
