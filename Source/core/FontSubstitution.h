#pragma once
#include <QFont>
#include <QString>
#include <QStringList>

// The font settings and the windows name Windows faces ("FixedSys", "ＭＳ ゴシック", "MS UI Gothic",
// "ＭＳ Ｐゴシック", "Tahoma"). Each is drawn with an installed face that holds half-width Latin
// and full-width Japanese in one design: a missing face would leave Qt to pick a fallback per
// script, and a line would change font after its first kana. The settings keep the names they
// were given.

// The Windows face names the settings may hold that are drawn with a substitute, as font lists
// offer them beside the installed families.
QStringList SubstitutedFontNames();
// The installed family to draw `family` with; names without a substitute come back unchanged.
QString InstalledFontFamily(const QString& family);
// `base` with the family and point size of a font setting; a size of 0 or less keeps base's.
QFont SettingFont(const QFont& base, const QString& family, int pointSize);
// `base` in the installed face of `family` with a pixel size, for the windows' fixed fonts.
QFont FixedFont(const QString& family, int pixelSize);
// The desktop's font (its size) in the face of the Windows user interface: the application's
// default, for the menus, context menus and whatever sets no font of its own. The desktop's own
// face would draw Japanese in a fallback of another design.
QFont SystemUIFont(const QFont& desktopFont);
