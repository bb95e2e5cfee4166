#pragma once
#include <QColor>
#include <QStyledItemDelegate>
#include <functional>

// Paints and edits the result grid's cells in the grid's look: the selected rows filled with
// the row colour and normal text, the current cell in the highlight colour, texts in the
// colour the model gives. The editor of a NULL field shows "(NULL)"; leaving it unchanged
// keeps the NULL. A text the editor cannot hold whole is shown read-only and never posted (a
// cut-off value would replace the stored one). Errors of a change (a post that fails when a check box moves to another
// row) go to the error handler instead of through Qt.
class TResultGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr const char* NullText = "(NULL)";

    explicit TResultGridDelegate(QObject* parent = nullptr);

    void SetSelectedRowColor(const QColor& color) { m_selectedRowColor = color; }
    void SetErrorHandler(std::function<void(const QString&)> handler) { m_errorHandler = std::move(handler); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    void Report(const QString& message) const;

    QColor m_selectedRowColor;
    std::function<void(const QString&)> m_errorHandler;
};
