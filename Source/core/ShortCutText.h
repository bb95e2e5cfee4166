#pragma once
#include <QKeySequence>
#include <QString>

// Shortcut text in the form the shortcut settings store and the options dialog shows: the
// modifiers "Shift+", "Ctrl+", "Alt+" in this order, then the key's name ("N", "F3", "Enter",
// "Space", "Tab", "BkSp", "PgDn", "Ins" ...). Qt's own text differs ("Ctrl+Shift+N",
// "Backspace", "PgDown", "Return"), so both directions are ours.

// The modifiers' part of that text ("Shift+Ctrl+"), for a combination still being typed.
QString ModifiersToText(Qt::KeyboardModifiers modifiers);
// The text of the first key combination; empty for none.
QString ShortCutToText(const QKeySequence& shortCut);
// The shortcut of a text; empty when the text names no key (unknown name, modifiers only).
// Modifier names and key names are read without regard to letter case.
QKeySequence TextToShortCut(const QString& text);
