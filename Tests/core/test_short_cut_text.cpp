// Shortcut text in the stored form, both ways.
#include "core/ShortCutText.h"

#include <gtest/gtest.h>

namespace {

// Each case must convert both ways. Stored names use short forms such as BkSp, PgDn, Ins and Esc,
// and the modifiers are written in the order Shift, Ctrl, Alt.
TEST(ShortCutText, StoredFormsRoundTrip)
{
    const struct {
        const char* text;
        QKeyCombination key;
    } cases[] = {
        {"Shift+Ctrl+N", Qt::SHIFT | Qt::CTRL | Qt::Key_N},
        {"F3", QKeyCombination(Qt::Key_F3)},
        {"Ctrl+Enter", Qt::CTRL | Qt::Key_Return},
        {"Shift+Tab", Qt::SHIFT | Qt::Key_Tab},
        {"Ctrl+BkSp", Qt::CTRL | Qt::Key_Backspace},
        {"Alt+PgDn", Qt::ALT | Qt::Key_PageDown},
        {"Shift+Ctrl+0", Qt::SHIFT | Qt::CTRL | Qt::Key_0},
        {"Ctrl+Space", Qt::CTRL | Qt::Key_Space},
        {"Shift+Alt+I", Qt::SHIFT | Qt::ALT | Qt::Key_I},
        {"Ctrl+Alt+C", Qt::CTRL | Qt::ALT | Qt::Key_C},
        {"Shift+Ctrl+Tab", Qt::SHIFT | Qt::CTRL | Qt::Key_Tab},
        {"Ins", QKeyCombination(Qt::Key_Insert)},
        {"Esc", QKeyCombination(Qt::Key_Escape)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextToShortCut(QString::fromLatin1(c.text)), QKeySequence(c.key)) << c.text;
        EXPECT_EQ(ShortCutToText(QKeySequence(c.key)), QLatin1String(c.text)) << c.text;
    }
    // Modifiers in any order and letter case are read; keypad Enter and Backtab are written as
    // the keys a user names.
    EXPECT_EQ(TextToShortCut(QStringLiteral("ctrl+shift+n")), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(ShortCutToText(QKeySequence(Qt::CTRL | Qt::Key_Enter)), QStringLiteral("Ctrl+Enter"));
    EXPECT_EQ(ShortCutToText(QKeySequence(Qt::SHIFT | Qt::Key_Backtab)), QStringLiteral("Shift+Tab"));
    // An empty sequence gives an empty string rather than any key name.
    EXPECT_EQ(ShortCutToText(QKeySequence()), QString());
}

TEST(ShortCutText, TextNamingNoKeyGivesNone)
{
    // An unknown key, a modifier with no key, empty text, a two-chord sequence and an unknown
    // modifier name each give an empty sequence.
    for (const char* text : {"Ctrl+Foo", "Ctrl+", "Shift+Ctrl+", "", "Ctrl+A, Ctrl+B", "Hyper+X"})
        EXPECT_TRUE(TextToShortCut(QString::fromLatin1(text)).isEmpty()) << text;
}

} // namespace
