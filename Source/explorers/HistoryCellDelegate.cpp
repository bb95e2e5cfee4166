#include "explorers/HistoryCellDelegate.h"

#include <QFontMetrics>

namespace {

// Characters kept past the estimated width, for kerning and ligatures that make the shaped text
// a little narrower than the sum of its characters' advances.
constexpr qsizetype kSpareCharacters = 8;

} // namespace

void THistoryCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QString& text = option->text;
    const int room = option->rect.width();
    if (room <= 0)
        return;
    // The advances of single characters estimate where the text leaves the cell; surrogate
    // halves and marks, which take their width only with their neighbours, count nothing.
    int width = 0;
    qsizetype shown = 0;
    while (shown < text.size() && width <= room) {
        const QChar c = text[shown++];
        if (!c.isSurrogate() && !c.isMark())
            width += option->fontMetrics.horizontalAdvance(c);
    }
    qsizetype cut = shown + kSpareCharacters;
    if (cut >= text.size())
        return;
    if (text[cut - 1].isHighSurrogate())
        ++cut;
    // Only a start that itself overflows the cell elides to what the whole text would show.
    const QString start = text.first(cut);
    if (option->fontMetrics.horizontalAdvance(start) > room)
        option->text = start;
}
