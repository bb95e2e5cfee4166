/*
 * A two-column table of key and value items in which only value items can be edited. A delegate
 * forwards every keystroke in a value's line editor to its item, so Value returns the typed text
 * before editing ends. Key items are made non-editable and shaded with the palette's button
 * colour, and SetValueReadOnly switches a value's editability and text colour.
 */
#include "platform/grids/ValueListEditor.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

// Every keystroke reaches the value at once, as in a grid cell: a command that reads the values
// while the cell is still being edited sees what is typed.
class TWriteThroughDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The default editor for text items is a QLineEdit; any other editor type is returned
        // unchanged.
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // createEditor is const, but the connection needs a non-const receiver to emit
            // commitData from.
            auto* self = const_cast<TWriteThroughDelegate*>(this);
            // commitData makes the view write the editor's text into the item, so each edit
            // reaches the table immediately.
            connect(line, &QLineEdit::textEdited, self, [self, line] { emit self->commitData(line); });
        }
        return editor;
    }
};

} // namespace

TValueListEditor::TValueListEditor(QWidget* parent) : QTableWidget(0, 2, parent)
{
    // The base constructor gives zero rows and two columns. The row numbers are hidden and the
    // value column stretches to fill the width.
    setItemDelegate(new TWriteThroughDelegate(this));
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    setShowGrid(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // AllEditTriggers lets a click, a double-click or typing start editing a value at once.
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The view follows the scroll bar's thumb while it is dragged.
    verticalScrollBar()->setTracking(true);
    horizontalScrollBar()->setTracking(true);
}

void TValueListEditor::SetTitleCaptions(const QString& key, const QString& value)
{
    setHorizontalHeaderLabels({key, value});
}

void TValueListEditor::Clear()
{
    setRowCount(0);
}

int TValueListEditor::InsertRow(const QString& key, const QString& value)
{
    // The row is appended after the last one, so the returned index equals the previous Count.
    const int index = rowCount();
    insertRow(index);
    auto* keyItem = new QTableWidgetItem(key);
    // No ItemIsEditable flag, so keys are never edited. Value items keep QTableWidgetItem's
    // default flags, which include editable.
    keyItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    keyItem->setBackground(palette().button());
    setItem(index, 0, keyItem);
    setItem(index, 1, new QTableWidgetItem(value));
    return index;
}

QString TValueListEditor::Key(int index) const
{
    const QTableWidgetItem* cell = item(index, 0);
    // An out-of-range index has no item and yields an empty string.
    return cell ? cell->text() : QString();
}

QString TValueListEditor::Value(int index) const
{
    const QTableWidgetItem* cell = item(index, 1);
    return cell ? cell->text() : QString();
}

void TValueListEditor::SetValue(int index, const QString& value)
{
    if (QTableWidgetItem* cell = item(index, 1))
        cell->setText(value);
}

void TValueListEditor::SetValueReadOnly(int index, bool readOnly)
{
    QTableWidgetItem* cell = item(index, 1);
    if (!cell)
        return;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!readOnly)
        flags |= Qt::ItemIsEditable;
    cell->setFlags(flags);
    // The read-only state is shown with the palette's placeholder-text colour.
    cell->setForeground(readOnly ? palette().placeholderText() : palette().text());
}

bool TValueListEditor::ValueReadOnly(int index) const
{
    const QTableWidgetItem* cell = item(index, 1);
    // A missing row counts as not read-only.
    return cell && !(cell->flags() & Qt::ItemIsEditable);
}
