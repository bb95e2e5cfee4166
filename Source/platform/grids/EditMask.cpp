/*
 * Converts a masked-edit pattern into a QLineEdit input mask by splitting off the trailing
 * save-literals and blank fields, then mapping each mask character to its input-mask counterpart.
 * For example, "!(999) 000-0000;1;_" becomes "(000) 999-9999;_": '!' is dropped, '9' (optional
 * digit) becomes '0', '0' (required digit) becomes '9', and the blank character is added after
 * ';'.
 */
#include "platform/grids/EditMask.h"

#include <QStringList>

QString EditMaskToInputMask(const QString& editMask)
{
    if (editMask.isEmpty())
        return {};
    QString mask = editMask;
    QChar blank = u'_';
    // The last two fields, when present, are the save-literals flag and the blank character.
    const QStringList fields = editMask.split(u';');
    // Three or more fields whose last two are at most one character are read as mask;save;blank,
    // and any ';' inside the mask is joined back; "00;1" takes the two-field branch and keeps the
    // default '_' blank.
    if (fields.size() >= 3 && fields.at(fields.size() - 2).size() <= 1 && fields.last().size() <= 1) {
        mask = fields.mid(0, fields.size() - 2).join(u';');
        if (!fields.last().isEmpty())
            blank = fields.last().at(0);
    } else if (fields.size() == 2 && fields.last().size() <= 1) {
        mask = fields.first();
    }
    static const QString inputMaskSpecials = QStringLiteral("AaNnXx90Dd#HhBb><!\\;[]{}");
    QString result;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        switch (c.unicode()) {
        case u'0': result += u'9'; break;
        case u'9': result += u'0'; break;
        case u'#': result += u'#'; break;
        case u'L': result += u'A'; break;
        case u'l': result += u'a'; break;
        case u'A': result += u'N'; break;
        case u'a': result += u'n'; break;
        case u'C': result += u'X'; break;
        case u'c': result += u'x'; break;
        case u'!': break; // blank suppression has no counterpart
        // An underscore in the mask stands for a literal space in the result.
        case u'_': result += u' '; break;
        case u'>': result += u'>'; break;
        case u'<':
            // "<>" turns case conversion off, which the input mask writes as '!'; both characters
            // are consumed.
            if (i + 1 < mask.size() && mask.at(i + 1) == u'>') {
                result += u'!';
                ++i;
            } else {
                result += u'<';
            }
            break;
        case u'\\':
            // An escaped character is copied as a literal, escaped again only if it is special in
            // the input mask; a trailing backslash is dropped.
            if (i + 1 < mask.size()) {
                ++i;
                const QChar literal = mask.at(i);
                if (inputMaskSpecials.contains(literal))
                    result += u'\\';
                result += literal;
            }
            break;
        default:
            // Plain characters that the input mask would read as codes, such as 'H' or '[', are
            // escaped so that they stay literals; ':' '/' '(' ')' pass through unchanged.
            if (inputMaskSpecials.contains(c))
                result += u'\\';
            result += c;
            break;
        }
    }
    return result + u';' + blank;
}
