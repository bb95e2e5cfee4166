/*
 * Converts the stored TColor form to and from names, "$" hexadecimal text and QColor. One name
 * table serves both directions, and each lookup takes its first match. System colours resolve
 * through SlotOfSystemColor against a palette, so the same value paints differently under another
 * desktop theme.
 */
#include "Common/VgColor.h"

#include <QGuiApplication>
#include <array>

namespace {

// The names equal the enumerator names. ColorToString searches this table by value and
// TryStringToColor by name, so one entry serves both, and the order here is the order
// StandardColors hands to pickers.
constexpr std::array<TColorIdent, 52> kStandardColors{{
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
}};

// All eight top bits must be set, so clNone (0x1FFFFFFF) and clDefault (0x20000000) are not system
// colours to IsSystemColor.
constexpr std::uint32_t kSystemColorFlag = 0xFF000000u;

struct TPaletteSlot {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The palette entry that plays the part of each system colour index on this desktop.
TPaletteSlot SlotOfSystemColor(std::uint32_t index)
{
    constexpr auto A = QPalette::Active;
    constexpr auto I = QPalette::Inactive;
    // Index 0x19 and any index above 0x1E fall to the default, the active window colour.
    switch (index) {
    case 0x00: return {A, QPalette::Button};            // scroll bar
    case 0x01: return {A, QPalette::Window};            // desktop
    case 0x02: return {A, QPalette::Highlight};         // active caption
    case 0x03: return {I, QPalette::Highlight};         // inactive caption
    case 0x04: return {A, QPalette::Window};            // menu
    case 0x05: return {A, QPalette::Base};              // window
    case 0x06: return {A, QPalette::Shadow};            // window frame
    case 0x07: return {A, QPalette::WindowText};        // menu text
    case 0x08: return {A, QPalette::Text};              // window text
    case 0x09: return {A, QPalette::HighlightedText};   // caption text
    case 0x0A: return {A, QPalette::Window};            // active border
    case 0x0B: return {I, QPalette::Window};            // inactive border
    case 0x0C: return {A, QPalette::Dark};              // application work space
    case 0x0D: return {A, QPalette::Highlight};
    case 0x0E: return {A, QPalette::HighlightedText};
    case 0x0F: return {A, QPalette::Button};            // button face
    case 0x10: return {A, QPalette::Dark};              // button shadow
    case 0x11: return {QPalette::Disabled, QPalette::Text};   // grey text
    case 0x12: return {A, QPalette::ButtonText};
    case 0x13: return {I, QPalette::HighlightedText};   // inactive caption text
    case 0x14: return {A, QPalette::Light};             // button highlight
    case 0x15: return {A, QPalette::Shadow};            // 3D dark shadow
    case 0x16: return {A, QPalette::Midlight};          // 3D light
    case 0x17: return {A, QPalette::ToolTipText};       // info text
    case 0x18: return {A, QPalette::ToolTipBase};       // info background
    case 0x1A: return {A, QPalette::Link};              // hot-tracked item
    case 0x1B: return {A, QPalette::Highlight};         // gradient of the active caption
    case 0x1C: return {I, QPalette::Highlight};         // gradient of the inactive caption
    case 0x1D: return {A, QPalette::Highlight};         // menu highlight
    case 0x1E: return {A, QPalette::Window};            // menu bar
    default: return {A, QPalette::Window};
    }
}

// Accepts surrounding whitespace, signed decimal, or "$"/"0x" hexadecimal. Hex text is read
// unsigned and reinterpreted, so "$FF000008" becomes the negative clWindowText. Decimal must fit a
// signed 32-bit int, so the same colour has to be written "-16777208" there.
bool TryParseInteger(const QString& text, std::int32_t& value)
{
    QString digits = text.trimmed();
    if (digits.isEmpty())
        return false;
    int base = 10;
    if (digits.startsWith('$')) {
        base = 16;
        digits.remove(0, 1);
    } else if (digits.startsWith("0x", Qt::CaseInsensitive)) {
        base = 16;
        digits.remove(0, 2);
    }
    bool ok = false;
    if (base == 16) {
        // Eight hexadecimal digits are a bit pattern: "$FF000008" is a system colour.
        if (digits.isEmpty() || digits.size() > 8 || digits.startsWith('-') || digits.startsWith('+'))
            return false;
        const std::uint32_t bits = digits.toUInt(&ok, 16);
        value = static_cast<std::int32_t>(bits);
        return ok;
    }
    // Decimal text outside the signed 32-bit range fails rather than wrapping.
    value = digits.toInt(&ok, 10);
    return ok;
}

} // namespace

// The span views the static table, so it stays valid for the whole run of the program.
std::span<const TColorIdent> StandardColors() { return kStandardColors; }

QString ColorToString(TColor color)
{
    for (const TColorIdent& ident : kStandardColors) {
        if (ident.value == color)
            return QString::fromLatin1(ident.name);
    }
    // Unnamed values print as eight digits of their unsigned bits: 0x123456 gives "$00123456",
    // which TryStringToColor reads back to the same value.
    return QStringLiteral("$%1")
        .arg(static_cast<std::uint32_t>(color), 8, 16, QLatin1Char('0'))
        .toUpper();
}

bool TryStringToColor(const QString& text, TColor& color)
{
    // Names are tried before numbers and letter case is ignored, so "CLRED" yields clRed.
    for (const TColorIdent& ident : kStandardColors) {
        if (text.compare(QLatin1String(ident.name), Qt::CaseInsensitive) == 0) {
            color = ident.value;
            return true;
        }
    }
    std::int32_t value = 0;
    if (!TryParseInteger(text, value))
        return false;
    color = static_cast<TColor>(value);
    return true;
}

bool IsSystemColor(TColor color)
{
    return (static_cast<std::uint32_t>(color) & kSystemColorFlag) == kSystemColorFlag;
}

QColor ColorToQColor(TColor color, const QPalette& palette)
{
    // The markers are checked first because neither carries the system flag; past this point they
    // would be split into RGB bytes.
    if (color == clNone || color == clDefault)
        return QColor();
    const auto bits = static_cast<std::uint32_t>(color);
    if (IsSystemColor(color)) {
        // Only the low byte picks the palette slot, so the middle bytes of a system value are
        // ignored: $FF001208 reads like $FF000008.
        const TPaletteSlot slot = SlotOfSystemColor(bits & 0xFFu);
        return palette.color(slot.group, slot.role);
    }
    // Red is the lowest byte, so clRed (0x0000FF) gives 255, 0, 0; the top byte of a non-system
    // value is dropped.
    return QColor(bits & 0xFFu, (bits >> 8) & 0xFFu, (bits >> 16) & 0xFFu);
}

QColor ColorToQColor(TColor color) { return ColorToQColor(color, QGuiApplication::palette()); }

TColor QColorToColor(const QColor& color)
{
    // toRgb comes first so that HSV or CMYK colours also yield RGB components. The result has a
    // zero top byte, so it is never a system colour or a marker.
    const QColor rgb = color.toRgb();
    return static_cast<TColor>(rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16));
}
