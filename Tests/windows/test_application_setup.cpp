#include "core/AppUtils.h"
#include "windows/QuilletApplication.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <gtest/gtest.h>
#include <memory>

TEST(ApplicationSetup, StandardButtonsSpeakJapaneseAndWindowsCarryTheIcon)
{
    ASSERT_TRUE(ConfigureApplication());
    QMessageBox box(QMessageBox::Question, ApplicationTitle(), "?", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), "はい(&Y)");
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "キャンセル");

    EXPECT_TRUE(QFileInfo(ApplicationIconPath()).isFile());
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_FALSE(box.windowIcon().isNull());
    // A display name would be appended by Qt to every caption after the caption's own title.
    EXPECT_NE(QGuiApplication::applicationDisplayName(), ApplicationTitle());
}

// Menus and context menus are windows of their own and take the application's font: the
// desktop's size in the proportional Japanese face, not the desktop's face with a fallback.
TEST(ApplicationSetup, MenusAreDrawnInTheInterfaceFaceAtTheDesktopsSize)
{
    const QFont desktop = QApplication::font();
    ConfigureApplication();
    EXPECT_EQ(QApplication::font().pointSizeF(), desktop.pointSizeF());
    QWidget window;
    window.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 20));
    QMenu menu(&window);
    QLineEdit edit(&window);
    const std::unique_ptr<QMenu> contextMenu(edit.createStandardContextMenu());
    for (const QMenu* shown : {&menu, contextMenu.get()}) {
        EXPECT_EQ(QFontInfo(shown->font()).family(), QStringLiteral("IPAPGothic"));
        EXPECT_EQ(shown->font().pointSizeF(), desktop.pointSizeF());
    }
}
