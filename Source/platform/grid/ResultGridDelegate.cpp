/*
 * An item delegate that paints cells in the grid's colours and handles cell editors: its line
 * edits take text of any length, a NULL cell edits as NullText, and values that did not change are
 * not written. Failures the model raises while writing a value or handling an editor event
 * (EVgError) go to Report, which uses the owner's handler or else qWarning. The grid uses two
 * instances, one per view.
 */
#include "platform/grid/ResultGridDelegate.h"

#include "Common/VgError.h"
#include "platform/grid/ResultGridModel.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPainter>
#include <limits>

TResultGridDelegate::TResultGridDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void TResultGridDelegate::Report(const QString& message) const
{
    if (m_errorHandler)
        m_errorHandler(message);
    else
        qWarning("%s", qPrintable(message));
}

void TResultGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A selected cell that is not current is filled with m_selectedRowColor; the current cell,
    // selected or not, takes the palette highlight with highlighted text.
    QStyleOptionViewItem cell = option;
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const bool current = view && view->currentIndex() == index;
    if (cell.state & QStyle::State_Selected) {
        // Clearing the selected state stops the style from painting its own selection over the
        // fill.
        cell.state &= ~QStyle::State_Selected;
        if (current) {
            painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
            cell.palette.setColor(QPalette::Text, option.palette.color(QPalette::HighlightedText));
        } else {
            painter->fillRect(option.rect, m_selectedRowColor);
        }
    } else if (current) {
        painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
        cell.palette.setColor(QPalette::Text, option.palette.color(QPalette::HighlightedText));
    }
    // The focus frame is never drawn; the current cell is shown by its fill alone.
    cell.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, cell, index);
}

QWidget* TResultGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // A line edit keeps 32767 characters by default; text columns hold far more.
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setMaxLength(std::numeric_limits<int>::max());
    return editor;
}

void TResultGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    // A NULL cell's editor shows NullText fully selected, so typing replaces it.
    if (edit && index.data(TResultGridModel::IsNullRole).toBool()) {
        edit->setText(QLatin1String(NullText));
        edit->selectAll();
        return;
    }
    if (edit && index.data(Qt::EditRole).toString().size() > edit->maxLength()) {
        edit->setReadOnly(true);
        return; // shown cut off it would be posted cut off
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void TResultGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    // A read-only editor writes nothing back.
    if (edit && edit->isReadOnly())
        return;
    if (edit && edit->text() == QLatin1String(NullText) && index.data(TResultGridModel::IsNullRole).toBool())
        return; // the NULL shown, not a value typed
    // The comparison uses the edit text; a NULL cell skips it, so any typed value other than
    // NullText is written.
    if (edit && edit->text() == index.data(Qt::EditRole).toString() && !index.data(TResultGridModel::IsNullRole).toBool())
        return; // unchanged: the record does not enter its edit state
    // The model's write can throw EVgError; it is reported instead of leaving the delegate.
    try {
        QStyledItemDelegate::setModelData(editor, model, index);
    } catch (const EVgError& error) {
        Report(error.message());
    }
}

bool TResultGridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    try {
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    } catch (const EVgError& error) {
        Report(error.message());
        // After a failure the event counts as handled.
        return true;
    }
}
