// The find engine without an editor: escapes, group references, whole words, the hits of one
// line through the Oniguruma library, and a library that is not there.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "editor/EditorExSearch.h"
#include "editor/VgEditor.h"

using namespace EditorSearch;

namespace {

constexpr TExSearchOptions kRegexp = 1u << soRegexp;
constexpr TExSearchOptions kEscSeq = 1u << soEscSeq;
constexpr TExSearchOptions kMatchCase = 1u << soMatchCase;

TCharClassFunc EditorCharClass() {
  // Left alive to the end: a widget must not outlive the application object's destruction.
  static TVgEditor *editor = new TVgEditor;
  return [](const QString &text, int index) { return editor->CharClass(text, index); };
}

QList<TFindHit> Hits(const QString &findText, TExSearchOptions options, const QString &line,
                     bool wholeWord = false) {
  const auto pattern = CompileFindPattern(OnigLibrary(), findText, options, false);
  return FindHitsInLine(*pattern, line, wholeWord, EditorCharClass());
}

QList<int> Starts(const QList<TFindHit> &hits) {
  QList<int> starts;
  for (const TFindHit &h : hits) starts << h.Start;
  return starts;
}

}  // namespace

TEST(SearchEngine, ExpandEscapes) {
  const struct {
    QString typed, expanded;
  } cases[] = {
      {"x\\ty", "x\ty"},
      {"a\\r\\nb", "a\r\nb"},
      {"a\\\\d", "a\\d"},        // a doubled backslash is one backslash
      {"\\d+\\w", "\\d+\\w"},    // any other escape is kept for the regular expression
      {"end\\", "end\\"},        // a backslash at the very end stays
      {"\\\\\\n", "\\\n"},
      {"漢\\字\\t", "漢\\字\t"},  // a backslash before a wide character is kept in front of it
      {"", ""},
  };
  for (const auto &c : cases) EXPECT_EQ(ExpandEscapes(c.typed), c.expanded) << c.typed.toStdString();
}

TEST(SearchEngine, GroupReferencesExpandInOnePassByTheGroupsNumber) {
  const QStringList groups = {"abc", "a", "", "c"};  // group 2 matched nothing
  const struct {
    QString replacement, expanded;
  } cases[] = {
      {"\\1-\\0", "a-abc"},
      {"\\2|\\3", "|c"},        // an unmatched group is empty, the next keeps its number
      {"\\9", "\\9"},           // no group 9: left as typed
      {"\\10", "a0"},           // no group 10: group 1 and a zero
      {"\\01", "abc1"},         // a leading zero is the whole match
      {"x\\", "x\\"},
      {"\\\\1", "\\a"},         // only the backslash right before the digits counts
      {"no refs", "no refs"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ExpandGroupRefs(c.replacement, groups), c.expanded) << c.replacement.toStdString();

  // An inserted text that itself looks like a reference is not expanded again.
  EXPECT_EQ(ExpandGroupRefs("\\1\\2", {"whole", "\\2", "two"}), "\\2two");

  QStringList twelve;
  for (int i = 0; i < 12; ++i) twelve << QString("g%1").arg(i);
  EXPECT_EQ(ExpandGroupRefs("\\10\\11\\12", twelve), "g10g11g12");
}

TEST(SearchEngine, WholeWordsChangeCharacterClassAtBothEnds) {
  const struct {
    QString find, line;
    QList<int> starts;
  } cases[] = {
      {"abc", "abc_x", {1}},       // the underscore is a delimiter
      {"abc", "abc漢字", {1}},
      {"abc", "abcd", {}},
      {"abc", "xabc", {}},
      {"abc", "x-abc", {}},        // the minus sign is not a delimiter
      {"テスト", "テストです", {1}},  // katakana, then hiragana
      {"abc", "abc abc", {1, 5}},
      {"abc", "😀abc", {3}},        // after a surrogate pair
  };
  for (const auto &c : cases)
    EXPECT_EQ(Starts(Hits(c.find, 0, c.line, true)), c.starts) << c.line.toStdString();
}

TEST(SearchEngine, HitsOfOneLine) {
  // Letter case is ignored without soMatchCase.
  EXPECT_EQ(Starts(Hits("Select", 0, "SELECT a; select b")), (QList<int>{1, 11}));
  EXPECT_EQ(Starts(Hits("Select", kMatchCase, "SELECT a; select b")), QList<int>{});
  // Plain text is matched literally.
  EXPECT_EQ(Starts(Hits("a.b", 0, "axb a.b")), QList<int>{5});
  EXPECT_EQ(Starts(Hits("a.b", kRegexp, "axb a.b")), (QList<int>{1, 5}));
  // Offsets count UTF-16 units, so a hit after an emoji starts right after its pair.
  const auto afterEmoji = Hits("b+", kRegexp, "😀😀bb");
  ASSERT_EQ(afterEmoji.size(), 1);
  EXPECT_EQ(afterEmoji[0].Start, 5);
  EXPECT_EQ(afterEmoji[0].Length, 2);
  // A plain find whose text expands to a line break never matches within a line.
  EXPECT_TRUE(Hits("a\\nb", kEscSeq, "a b anb").isEmpty());
  // With soEscSeq, a typed doubled backslash gives the regular expression's own escape.
  EXPECT_EQ(Starts(Hits("a\\\\d", kRegexp | kEscSeq, "ab a1")), QList<int>{4});
}

TEST(SearchEngine, HitsCarryEveryGroupByItsNumber) {
  const auto hits = Hits("(x)?(y)(z)", kRegexp, "yz xyz");
  ASSERT_EQ(hits.size(), 2);
  EXPECT_EQ(hits[0].Groups, (QStringList{"yz", "", "y", "z"}));
  EXPECT_EQ(hits[1].Groups, (QStringList{"xyz", "x", "y", "z"}));
  EXPECT_EQ(hits[1].Start, 4);
}

TEST(SearchEngine, ABadPatternFindsNothing) {
  const auto pattern = CompileFindPattern(OnigLibrary(), "(abc", kRegexp, false);
  EXPECT_FALSE(pattern->IsValid());
  EXPECT_EQ(pattern->ErrorCode(), -117);
  EXPECT_FALSE(OnigLibrary().ErrorText(pattern->ErrorCode()).isEmpty());
  EXPECT_TRUE(FindHitsInLine(*pattern, "(abc", false, EditorCharClass()).isEmpty());
  // The same text as plain text is fine.
  EXPECT_EQ(Starts(Hits("(abc", 0, "x(abc")), QList<int>{2});
}

TEST(SearchEngine, MultiLineFindsNeedARegexpWithAnEscapedLineBreak) {
  EXPECT_TRUE(IsMultiLineFind("a\\r\\nb", kRegexp));
  EXPECT_FALSE(IsMultiLineFind("a\\r\\nb", kEscSeq));
  EXPECT_FALSE(IsMultiLineFind("a\\nb", kRegexp));
}

TEST(SearchEngine, SearchesForwardAndBackwardFindMatchesThatRunOnPastTheStart) {
  TOnigRegex pattern(OnigLibrary(), "a\\r\\nb", kOnigOptionFindNotEmpty, TOnigSyntax::Ruby);
  const QString window = "by a\r\nb a\r\nb";  // matches at 3 and 8
  const struct {
    int start, range, begin;
  } cases[] = {
      {0, 14, 3}, {4, 14, 8}, {9, 14, -1}, {0, 2, -1},  // forward
      {5, 0, 3}, {3, 0, 3}, {2, 0, -1}, {13, 0, 8}, {13, 9, -1},  // backward
  };
  for (const auto &c : cases) {
    TOnigMatch match;
    const bool found = pattern.Search(window, c.start, c.range, &match);
    EXPECT_EQ(found ? match.Begin() : -1, c.begin) << c.start << ".." << c.range;
    if (found) EXPECT_EQ(match.End(), c.begin + 4);
  }
}

TEST(SearchEngine, LibraryTextsForTheAboutBox) {
  ASSERT_TRUE(OnigLibrary().Loaded());
  EXPECT_TRUE(OnigLibrary().Version().contains('.'));
  EXPECT_FALSE(OnigLibrary().Notice().isEmpty());
}

TEST(SearchEngine, AMissingLibraryFindsNothing) {
  TOnigLibrary missing("libonig-missing.so.5");
  EXPECT_FALSE(missing.Loaded());
  EXPECT_TRUE(missing.Version().isEmpty());
  EXPECT_TRUE(missing.Notice().isEmpty());
  for (TExSearchOptions options : {TExSearchOptions(0), kRegexp}) {
    const auto pattern = CompileFindPattern(missing, "abc", options, false);
    EXPECT_FALSE(pattern->IsValid());
    EXPECT_TRUE(FindHitsInLine(*pattern, "abc", false, EditorCharClass()).isEmpty());
  }
}

TEST(SearchEngine, ThreadsSearchAtTheSameTime) {
  // The library stays initialised while several threads compile and search.
  std::vector<std::thread> threads;
  std::atomic<int> found{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&found] {
      for (int i = 0; i < 300; ++i) {
        TOnigRegex pattern(OnigLibrary(), "b(\\d+)", kOnigOptionFindNotEmpty | kOnigOptionIgnoreCase,
                           TOnigSyntax::Ruby);
        TOnigMatch match;
        if (pattern.Search("a B42 c", 0, 7, &match) && match.Groups.at(1).Begin == 3) ++found;
      }
    });
  for (auto &t : threads) t.join();
  EXPECT_EQ(found, 4 * 300);
}
