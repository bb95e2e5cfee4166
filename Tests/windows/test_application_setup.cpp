#include "core/AppUtils.h"
#include "windows/QuilletApplication.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QMessageBox>
#include <gtest/gtest.h>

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
