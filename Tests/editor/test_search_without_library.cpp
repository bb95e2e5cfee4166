// The editor where the Oniguruma library cannot be loaded: every search finds nothing, quietly.
#include <gtest/gtest.h>

#include <QTextCursor>

#include "EditorFixture.h"
#include "platform/oniguruma/OnigLibrary.h"

namespace {

// Before the process's first use of the library, so the loader looks for a file that is not
// there.
void UseAMissingLibrary() {
  SetOnigLibraryFileName("libonig-missing.so.5");
  ASSERT_FALSE(OnigLibrary().Loaded());
}

}  // namespace

TEST(SearchWithoutLibrary, EveryFindFormFindsNothing) {
  UseAMissingLibrary();
  auto editor = MakeEditor("abc\nabc\r\nabc");
  EXPECT_FALSE(editor->OnigLoaded());
  EXPECT_TRUE(editor->OnigVersion().isEmpty());
  EXPECT_TRUE(editor->OnigNotice().isEmpty());
  editor->ExMarks()->FindMark()->SetVisible(true);
  const struct {
    const char *text;
    TExSearchOptions options;
  } finds[] = {{"abc", 0}, {"a.c", 1u << soRegexp}, {"c\\r\\na", 1u << soRegexp}};
  for (const auto &f : finds) {
    editor->SetFindText(f.text);
    editor->SetExSearchOptions(f.options);
    editor->repaint();
    EXPECT_EQ(editor->FindInRow(0), 0) << f.text;
    QTextCursor c = editor->textCursor();
    c.setPosition(0);
    editor->setTextCursor(c);
    EXPECT_FALSE(editor->FindNext()) << f.text;
    c.movePosition(QTextCursor::End);
    editor->setTextCursor(c);
    EXPECT_FALSE(editor->FindPrev()) << f.text;
    EXPECT_FALSE(editor->textCursor().hasSelection());
  }
  // Too late to choose another file once the library is in use.
  EXPECT_FALSE(SetOnigLibraryFileName(TOnigLibrary::kDefaultFileName));
}
