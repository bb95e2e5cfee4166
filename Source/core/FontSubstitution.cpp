#include "core/FontSubstitution.h"

namespace {

struct TFontSubstitute {
    const char16_t* windowsFace;
    const char16_t* installed;   // from fonts-ipafont-gothic
};

// Fixed-pitch faces to IPAGothic (half-width Latin, full-width kana and kanji, as the Windows
// face draws them); proportional ones to IPAPGothic.
constexpr TFontSubstitute kFontSubstitutes[] = {
    {u"FixedSys", u"IPAGothic"},
    {u"ＭＳ ゴシック", u"IPAGothic"},
    {u"MS UI Gothic", u"IPAPGothic"},
    {u"ＭＳ Ｐゴシック", u"IPAPGothic"},
    {u"Tahoma", u"IPAPGothic"},
};

// The face Windows draws its menus, tab rows and dialogs in.
constexpr char16_t kSystemUIFace[] = u"MS UI Gothic";

} // namespace

QStringList SubstitutedFontNames()
{
    QStringList names;
    for (const TFontSubstitute& substitute : kFontSubstitutes)
        names << QString::fromUtf16(substitute.windowsFace);
    return names;
}

QString InstalledFontFamily(const QString& family)
{
    const QString trimmed = family.trimmed();
    for (const TFontSubstitute& substitute : kFontSubstitutes) {
        // Windows compares face names without letter case.
        if (trimmed.compare(QString::fromUtf16(substitute.windowsFace), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(substitute.installed);
    }
    return family;
}

QFont SettingFont(const QFont& base, const QString& family, int pointSize)
{
    QFont font = base;
    font.setFamily(InstalledFontFamily(family));
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}

QFont FixedFont(const QString& family, int pixelSize)
{
    QFont font(InstalledFontFamily(family));
    font.setPixelSize(pixelSize);
    return font;
}

QFont SystemUIFont(const QFont& desktopFont)
{
    return SettingFont(desktopFont, QString::fromUtf16(kSystemUIFace), 0);
}
