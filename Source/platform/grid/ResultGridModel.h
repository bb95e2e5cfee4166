#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <functional>
#include <vector>

#include "platform/ado/AdoRecordView.h"

// How a column shows and edits its field (the grid pack's column renderers): plain editable
// text, a check box ("True"/"False"), or read-only text that the owner draws.
enum class TGridColumnVision { Lite, CheckBox, OwnerDraw };

// The result grid's model: one row per record of the record view and one column per field,
// read on demand from the view (nothing is copied). Texts, colours and check states are
// computed when a cell is shown; an owner-draw hook may change a cell's text and colour. A
// binary field's cell starts without text: its bytes are not read to paint it.
// Edits go to the view's edit buffer; the view posts them when the current record changes.
class TResultGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Before a cell is shown: text and colour as the renderer set them, for the hook to change.
    using TDrawCell = std::function<void(qint64 row, int column, QString& text, QColor& color)>;

    explicit TResultGridModel(TAdoRecordView* view, QObject* parent = nullptr);

    TAdoRecordView* View() const { return m_view; }
    // Rebuilds the columns from the view's fields (all of them Lite).
    void RebuildColumns();
    void SetVision(int column, TGridColumnVision vision);
    // A column's title in place of its field name (until the columns are rebuilt).
    void SetTitle(int column, const QString& title);
    TGridColumnVision Vision(int column) const;
    // A read-only grid lets nothing be edited, whatever the result allows.
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return m_readOnly; }
    void SetDrawCell(TDrawCell drawCell) { m_drawCell = std::move(drawCell); }
    // The cell text as shown (what copying takes).
    QString CellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The model's own role for the editor: whether the field is NULL.
    static constexpr int IsNullRole = Qt::UserRole + 1;

private:
    void Cell(int row, int column, QString& text, QColor& color) const;

    QPointer<TAdoRecordView> m_view;
    std::vector<TGridColumnVision> m_visions;
    std::vector<QString> m_titles;
    int m_rows = 0;
    bool m_readOnly = false;
    TDrawCell m_drawCell;
};
