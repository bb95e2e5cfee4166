#pragma once
#include <QColor>
#include <QPalette>
#include <QString>
#include <cstdint>
#include <span>

// A colour as settings and painting code keep it: either an RGB value $00BBGGRR (red in the
// lowest byte) or a system colour constant ($FF000000 + a system colour index) that stands for a
// colour of the current widget palette. clNone ("paint nothing") and clDefault ("what the
// control would use anyway") are markers, not colours. Stored settings use these numbers, so
// they must not change.
enum TColor : std::int32_t {
    // Basic colours.
    clBlack = 0x000000,
    clMaroon = 0x000080,
    clGreen = 0x008000,
    clOlive = 0x008080,
    clNavy = 0x800000,
    clPurple = 0x800080,
    clTeal = 0x808000,
    clGray = 0x808080,
    clSilver = 0xC0C0C0,
    clRed = 0x0000FF,
    clLime = 0x00FF00,
    clYellow = 0x00FFFF,
    clBlue = 0xFF0000,
    clFuchsia = 0xFF00FF,
    clAqua = 0xFFFF00,
    clWhite = 0xFFFFFF,
    // Extended colours.
    clMoneyGreen = 0xC0DCC0,
    clSkyBlue = 0xF0CAA6,
    clCream = 0xF0FBFF,
    clMedGray = 0xA4A0A0,
    // System colours.
    clScrollBar = static_cast<std::int32_t>(0xFF000000u),
    clBackground = static_cast<std::int32_t>(0xFF000001u),
    clActiveCaption = static_cast<std::int32_t>(0xFF000002u),
    clInactiveCaption = static_cast<std::int32_t>(0xFF000003u),
    clMenu = static_cast<std::int32_t>(0xFF000004u),
    clWindow = static_cast<std::int32_t>(0xFF000005u),
    clWindowFrame = static_cast<std::int32_t>(0xFF000006u),
    clMenuText = static_cast<std::int32_t>(0xFF000007u),
    clWindowText = static_cast<std::int32_t>(0xFF000008u),
    clCaptionText = static_cast<std::int32_t>(0xFF000009u),
    clActiveBorder = static_cast<std::int32_t>(0xFF00000Au),
    clInactiveBorder = static_cast<std::int32_t>(0xFF00000Bu),
    clAppWorkSpace = static_cast<std::int32_t>(0xFF00000Cu),
    clHighlight = static_cast<std::int32_t>(0xFF00000Du),
    clHighlightText = static_cast<std::int32_t>(0xFF00000Eu),
    clBtnFace = static_cast<std::int32_t>(0xFF00000Fu),
    clBtnShadow = static_cast<std::int32_t>(0xFF000010u),
    clGrayText = static_cast<std::int32_t>(0xFF000011u),
    clBtnText = static_cast<std::int32_t>(0xFF000012u),
    clInactiveCaptionText = static_cast<std::int32_t>(0xFF000013u),
    clBtnHighlight = static_cast<std::int32_t>(0xFF000014u),
    cl3DDkShadow = static_cast<std::int32_t>(0xFF000015u),
    cl3DLight = static_cast<std::int32_t>(0xFF000016u),
    clInfoText = static_cast<std::int32_t>(0xFF000017u),
    clInfoBk = static_cast<std::int32_t>(0xFF000018u),
    clHotLight = static_cast<std::int32_t>(0xFF00001Au),
    clGradientActiveCaption = static_cast<std::int32_t>(0xFF00001Bu),
    clGradientInactiveCaption = static_cast<std::int32_t>(0xFF00001Cu),
    clMenuHighlight = static_cast<std::int32_t>(0xFF00001Du),
    clMenuBar = static_cast<std::int32_t>(0xFF00001Eu),
    // Markers.
    clNone = 0x1FFFFFFF,
    clDefault = 0x20000000,
};

struct TColorIdent {
    TColor value;
    const char* name;
};

// The standard colour table: basic, extended and system colours, clNone and clDefault, in the
// order colour pickers list them.
std::span<const TColorIdent> StandardColors();

// The colour's name in the standard table, or "$" and 8 upper-case hexadecimal digits.
QString ColorToString(TColor color);
// A colour name of the standard table (letter case ignored) or an integer text (decimal, "$"
// or "0x" hexadecimal of at most 8 digits). False for any other text.
bool TryStringToColor(const QString& text, TColor& color);

bool IsSystemColor(TColor color);
// What a widget paints for the colour: RGB values as they are, system colours from the palette
// role that stands for them. clNone and clDefault give an invalid QColor: the caller keeps what
// it would paint anyway.
QColor ColorToQColor(TColor color, const QPalette& palette);
QColor ColorToQColor(TColor color);   // against the application palette
// An RGB value for a colour a picker returned (alpha dropped).
TColor QColorToColor(const QColor& color);
