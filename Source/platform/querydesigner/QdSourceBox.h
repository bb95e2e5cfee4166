#pragma once
#include <QGraphicsItem>
#include <QString>

class TQdSurface;
class QGraphicsLineItem;

// One data source of the diagram: its name (and alias) in the header, one row per field with
// the box that ticks it for output. The header moves the box; a field dragged onto a field of
// another box links the two. A box is never taller than MaxHeight: the wheel scrolls its fields.
class TQdSourceBox : public QGraphicsItem {
public:
    static constexpr qreal Width = 120;
    static constexpr qreal MaxHeight = 200;
    static constexpr qreal HeaderHeight = 20;
    static constexpr qreal RowHeight = 18;
    static constexpr int ShownRows = int((MaxHeight - HeaderHeight - 2) / RowHeight);

    TQdSourceBox(TQdSurface* surface, int sourceId);

    int SourceId() const { return m_sourceId; }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // Where a link to the field meets the box: its left or right side, whichever faces `towardsX`;
    // for a field scrolled out of sight, the top or bottom of the field list.
    QPointF FieldAnchor(const QString& field, qreal towardsX) const;
    // The field whose row holds the scene point, empty when none does.
    QString FieldAt(const QPointF& scenePoint) const;
    // The check box of the field shown in the row'th place.
    QRectF CheckRect(int row) const;
    // Scrolls the field list by `rows` (down when positive), within its length.
    void ScrollFields(int rows);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void wheelEvent(QGraphicsSceneWheelEvent* event) override;

private:
    QStringList Fields() const;
    QString Title() const;
    int FirstShown() const;
    int ShownCount() const;
    // The field shown at the item point, its place among the shown rows in `row`.
    QString FieldAtItemPoint(const QPointF& at, int* row = nullptr) const;

    TQdSurface* m_surface;
    int m_sourceId;
    QString m_dragField;
    QGraphicsLineItem* m_dragLine = nullptr;
};
