#pragma once
#include <QStyledItemDelegate>

// Paints the history list's cells. A cell holds up to 256 characters of a statement but its
// column shows a few dozen: the text beyond what can show is cut before the style lays it out
// and elides it, so a repaint of the list (every new entry moves all rows) costs the visible
// characters, not whole cell texts.
class THistoryCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
