// Marks, vertical lines and the settings holder of the extended editor.
#include <QWheelEvent>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "editor/EditorExProp.h"

// Only visibility counts for Indicated: a background colour on Hit leaves it false, a visible
// EvenLine makes it true.
TEST(ExMarks, IndicatedIgnoresHitAndAssignNotifiesOnce) {
  TEditorExMarks a, b;
  EXPECT_FALSE(a.Indicated());
  a.Hit()->SetBkColor(Qt::yellow);
  EXPECT_FALSE(a.Indicated());
  a.EvenLine()->SetVisible(true);
  EXPECT_TRUE(a.Indicated());
  a.ParenMark()->SetColor(Qt::cyan);
  a.Img3Line()->SetColor(Qt::red);
  int notifications = 0;
  // Counts Changed signals to prove that Assign sends one, however many marks it alters.
  QObject::connect(&b, &TEditorExMarks::Changed, [&] { ++notifications; });
  b.Assign(a);
  EXPECT_EQ(notifications, 1);
  EXPECT_TRUE(b.EvenLine()->Visible());
  EXPECT_EQ(b.ParenMark()->Color(), QColor(Qt::cyan));
  EXPECT_EQ(b.Img3Line()->Color(), QColor(Qt::red));
  EXPECT_EQ(b.Hit()->BkColor(), QColor(Qt::yellow));
}

// A new line sits at position 0, black and visible; SetPosition takes only 0..1000, so 1001 and -1
// leave the last good value, 80.
TEST(VerticalLines, PositionOutsideRangeIsIgnored) {
  TVgEditor e;
  TVerticalLine *line = e.VerticalLines()->Add();
  EXPECT_EQ(line->Position(), 0);
  EXPECT_EQ(line->Color(), QColor(Qt::black));
  EXPECT_TRUE(line->Visible());
  line->SetPosition(80);
  line->SetPosition(1001);
  EXPECT_EQ(line->Position(), 80);
  line->SetPosition(-1);
  EXPECT_EQ(line->Position(), 80);
  line->SetPosition(1000);
  EXPECT_EQ(line->Position(), 1000);

  TVgEditor other;
  other.SetVerticalLines(*e.VerticalLines());
  ASSERT_EQ(other.VerticalLines()->Count(), 1);
  EXPECT_EQ(other.VerticalLines()->Items(0)->Position(), 1000);
  // The copied list belongs to the editor that received it, not to the source.
  EXPECT_EQ(other.VerticalLines()->Owner(), &other);
}

TEST(EditorExProp, CopiesMarksFindStateAndLinesButNotLineFeedCount) {
  TVgEditor editor;
  editor.ExMarks()->TabMark()->SetVisible(true);
  editor.SetFindText("abc");
  editor.SetExSearchOptions(ExSearchOptionBit(soRegexp) | ExSearchOptionBit(soWholeWord));
  editor.VerticalLines()->Add()->SetPosition(40);
  editor.SetFindLineFeedCount(7);

  TEditorExProp prop;
  int findTextChanges = 0;
  prop.OnFindTextChange = [&] { ++findTextChanges; };
  prop.Assign(&editor);
  EXPECT_TRUE(prop.ExMarks()->TabMark()->Visible());
  EXPECT_EQ(prop.FindText(), QStringLiteral("abc"));
  EXPECT_EQ(prop.ExSearchOptions(), 2 | 8);
  EXPECT_EQ(prop.VerticalLines()->Count(), 1);
  // The holder reports 5, not the editor's 7, because Assign does not copy the count.
  EXPECT_EQ(prop.FindLineFeedCount(), 5);

  prop.SetFindLineFeedCount(0);  // the holder stores any value
  EXPECT_EQ(prop.FindLineFeedCount(), 0);
  prop.SetFindText("xyz");
  // The counter is 1 after Assign and SetFindText, so Assign did not call OnFindTextChange;
  // SetFindText did, once.
  EXPECT_EQ(findTextChanges, 1);

  TVgEditor target;
  target.SetFindLineFeedCount(3);
  prop.AssignTo(&target);
  EXPECT_EQ(target.FindText(), QStringLiteral("xyz"));
  EXPECT_EQ(target.FindLineFeedCount(), 3);  // never copied
  EXPECT_EQ(target.VerticalLines()->Items(0)->Position(), 40);
  EXPECT_TRUE(target.ExMarks()->TabMark()->Visible());

  target.SetFindLineFeedCount(0);  // the editor ignores values below 1
  EXPECT_EQ(target.FindLineFeedCount(), 3);
}

// Every event with a non-zero vertical angle moves one row, down for negative and up for positive,
// whatever its size; a horizontal or zero angle moves nothing.
TEST(VgEditorWheel, OneLinePerEventAndOnlyByTheVerticalTurn) {
  QString text;
  for (int i = 0; i < 300; ++i) text += QStringLiteral("row %1\n").arg(i);
  auto e = MakeEditor(text);
  // Starting at row 50 leaves room to move both ways.
  e->SetTopRow(50);
  auto wheel = [&](QPoint angle) {
    QWheelEvent ev(QPointF(10, 10), QPointF(10, 10), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(e->viewport(), &ev);
  };
  struct Case {
    QPoint angle;
    int top;
  };
  const Case cases[] = {
      {{0, -120}, 51},  // one notch towards the user: one line down
      {{0, -15}, 52},   // a high-resolution step: also one line
      {{0, 120}, 51},
      {{0, 480}, 50},   // a fast turn still moves one line per event
      {{120, 0}, 50},   // sideways: nothing
      {{0, 0}, 50},
  };
  // The cases build on each other: 50 goes to 51, then -15 gives 52, and so on.
  for (const Case &c : cases) {
    wheel(c.angle);
    EXPECT_EQ(e->TopRow(), c.top) << c.angle.x() << "," << c.angle.y();
  }
}
