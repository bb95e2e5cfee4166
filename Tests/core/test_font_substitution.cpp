#include "core/FontSubstitution.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <gtest/gtest.h>

TEST(FontSubstitution, WindowsFacesAreDrawnWithOneInstalledJapaneseFace)
{
    const struct {
        const char* windowsFace;
        const char* installed;
    } cases[] = {
        {"FixedSys", "IPAGothic"},
        {"fixedsys", "IPAGothic"},   // face names ignore letter case
        {"ＭＳ ゴシック", "IPAGothic"},
        {"MS UI Gothic", "IPAPGothic"},
        {"ＭＳ Ｐゴシック", "IPAPGothic"},
        {"Tahoma", "IPAPGothic"},   // the tab rows
        {"DejaVu Sans Mono", "DejaVu Sans Mono"},   // an installed face is used as named
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windowsFace);
        EXPECT_EQ(InstalledFontFamily(QString::fromUtf8(c.windowsFace)), QString::fromUtf8(c.installed));
        const QFont font = SettingFont(QFont(), QString::fromUtf8(c.windowsFace), 11);
        EXPECT_EQ(font.pointSize(), 11);
        if (QString::fromUtf8(c.installed).startsWith("IPA"))
            EXPECT_EQ(QFontInfo(font).family(), QString::fromUtf8(c.installed));   // installed, not a fallback
    }
    EXPECT_EQ(SettingFont(QFont("Sans", 13), "FixedSys", 0).pointSize(), 13);   // no size: keeps the base's
    EXPECT_EQ(FixedFont("ＭＳ Ｐゴシック", 12).pixelSize(), 12);
}

TEST(FontSubstitution, TheEditorFaceKeepsBlanksAndDigitsAfterKanaAtHalfWidth)
{
    // After katakana the editor drew blanks and digits in a proportional fallback; in one
    // fixed-pitch face they are half as wide as the kana, wherever they stand.
    const QFontMetrics metrics(FixedFont("FixedSys", 16));
    const int half = metrics.horizontalAdvance("0");
    EXPECT_EQ(metrics.horizontalAdvance(" "), half);
    EXPECT_EQ(metrics.horizontalAdvance("テ"), 2 * half);
    EXPECT_EQ(metrics.horizontalAdvance("'日本語テキスト'as 見出し, 2;"),
              metrics.horizontalAdvance(QString(29, '0')));
}
