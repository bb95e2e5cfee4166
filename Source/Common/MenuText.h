#pragma once
#include <QString>

// A name shown as it is in a tab or a menu entry, where Qt would take "&" for the mark of a
// keyboard shortcut ("R&D.sql" would show as "RD.sql" with the D underlined).
inline QString LiteralMenuText(const QString& text)
{
    QString result = text;
    return result.replace(u'&', QStringLiteral("&&"));
}
