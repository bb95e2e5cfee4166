/*
 * Converts between key sequences and the shortcut text used by the settings. Keys whose names
 * differ from Qt's are looked up in a table first; every other key uses Qt's portable text.
 * ShortCutToText writes the modifiers in kModifiers order and then the key's name. TextToShortCut
 * strips modifier prefixes in any order and letter case, then looks the rest up in the same table
 * before asking Qt.
 */
#include "core/ShortCutText.h"

#include <iterator>

namespace {

// Keys whose stored names are not what Qt calls them.
struct TKeyName {
    Qt::Key Key;
    const char* Name;
};
// Key_Return and Key_Enter share the name "Enter", and the text-to-key lookup meets Key_Return
// first, so a keypad Enter comes back as Return.
constexpr TKeyName kKeyNames[] = {
    {Qt::Key_Backspace, "BkSp"}, {Qt::Key_Tab, "Tab"},     {Qt::Key_Escape, "Esc"},   {Qt::Key_Return, "Enter"},
    {Qt::Key_Enter, "Enter"},    {Qt::Key_Space, "Space"}, {Qt::Key_PageUp, "PgUp"},  {Qt::Key_PageDown, "PgDn"},
    {Qt::Key_End, "End"},        {Qt::Key_Home, "Home"},   {Qt::Key_Left, "Left"},    {Qt::Key_Up, "Up"},
    {Qt::Key_Right, "Right"},    {Qt::Key_Down, "Down"},   {Qt::Key_Insert, "Ins"},   {Qt::Key_Delete, "Del"},
};

// This order is the order ModifiersToText writes, so Ctrl+Shift+N comes out as "Shift+Ctrl+N".
constexpr struct {
    Qt::KeyboardModifier Modifier;
    const char* Name;
} kModifiers[] = {{Qt::ShiftModifier, "Shift+"}, {Qt::ControlModifier, "Ctrl+"}, {Qt::AltModifier, "Alt+"}};

QString KeyName(Qt::Key key)
{
    // Qt reports Shift+Tab as Backtab; it is stored as Tab with Shift.
    if (key == Qt::Key_Backtab)
        key = Qt::Key_Tab;
    for (const TKeyName& entry : kKeyNames)
        if (entry.Key == key)
            return QString::fromLatin1(entry.Name);
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

} // namespace

QString ModifiersToText(Qt::KeyboardModifiers modifiers)
{
    QString text;
    for (const auto& modifier : kModifiers)
        if (modifiers & modifier.Modifier)
            text += QLatin1String(modifier.Name);
    return text;
}

QString ShortCutToText(const QKeySequence& shortCut)
{
    if (shortCut.isEmpty())
        return QString();
    const QKeyCombination combination = shortCut[0];
    const Qt::Key key = combination.key();
    // A combination whose key is Key_unknown or 0 counts as no key and gives empty text.
    if (key == Qt::Key_unknown || key == 0)
        return QString();
    QString text = ModifiersToText(combination.keyboardModifiers());
    // Shift is added only when the modifiers lack it; ModifiersToText has already written it when
    // present, so Shift+Backtab is not written as "Shift+Shift+Tab".
    if (key == Qt::Key_Backtab && !(combination.keyboardModifiers() & Qt::ShiftModifier))
        text += QLatin1String("Shift+");
    return text + KeyName(key);
}

QKeySequence TextToShortCut(const QString& text)
{
    QString rest = text.trimmed();
    Qt::KeyboardModifiers modifiers;
    // Passes repeat until one strips nothing, so any order works. "Alt+Shift+X" loses Alt in the
    // first pass and Shift in the second, leaving "X"; a repeated name just sets the same flag
    // again.
    for (bool found = true; found;) {
        found = false;
        for (const auto& modifier : kModifiers) {
            const QLatin1String name(modifier.Name);
            // The size test keeps a name that is the whole rest as key text: "Shift++" strips
            // "Shift+" and leaves "+" for the key.
            if (rest.startsWith(name, Qt::CaseInsensitive) && rest.size() > name.size()) {
                modifiers |= modifier.Modifier;
                rest = rest.mid(name.size());
                found = true;
            }
        }
    }
    if (rest.isEmpty())
        return QKeySequence();
    for (const TKeyName& entry : kKeyNames)
        if (rest.compare(QLatin1String(entry.Name), Qt::CaseInsensitive) == 0)
            return QKeySequence(QKeyCombination(modifiers, entry.Key));
    // Letters, digits, function keys and punctuation by Qt's own names; one key only.
    const QKeySequence parsed = QKeySequence::fromString(rest, QKeySequence::PortableText);
    // Text naming two keys, an unknown key, or a modifier that Qt reads but the loop above did not
    // strip gives an empty sequence.
    if (parsed.count() != 1 || parsed[0].key() == Qt::Key_unknown || parsed[0].keyboardModifiers() != Qt::NoModifier)
        return QKeySequence();
    return QKeySequence(QKeyCombination(modifiers, parsed[0].key()));
}
