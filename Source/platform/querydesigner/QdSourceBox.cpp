/*
 * Draws one data source of the diagram and turns mouse input on it into edits made through the
 * surface. A box keeps only its source id: the fields, title, scroll offset and position are read
 * from, or written to, that source in the surface's query each time. Clicking a check box toggles
 * the field's output. Dragging from a field draws a dotted line, and releasing it over another
 * box's field asks the surface to link the two. Moving or scrolling a box asks the surface to
 * redraw the link lines, because their anchors depend on both.
 */
#include "platform/querydesigner/QdSourceBox.h"

#include "platform/querydesigner/QdLanguage.h"
#include "platform/querydesigner/QdSurface.h"

#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionButton>

#include <algorithm>
#include <memory>

TQdSourceBox::TQdSourceBox(TQdSurface* surface, int sourceId) : m_surface(surface), m_sourceId(sourceId)
{
    // ItemSendsGeometryChanges is what makes itemChange receive ItemPositionHasChanged, which
    // stores the position and moves the lines.
    setFlags(ItemIsMovable | ItemSendsGeometryChanges);
    setToolTip(Title());
}

QStringList TQdSourceBox::Fields() const
{
    const TQdDataSource* source = m_surface->Query().Source(m_sourceId);
    return source ? source->Fields : QStringList();
}

QString TQdSourceBox::Title() const
{
    const TQdDataSource* source = m_surface->Query().Source(m_sourceId);
    return source ? QdSourceTitle(*source) : QString();
}

int TQdSourceBox::FirstShown() const
{
    const TQdDataSource* source = m_surface->Query().Source(m_sourceId);
    return source ? source->FirstShownField : 0;
}

int TQdSourceBox::ShownCount() const
{
    // This is the number of rows from the first shown field to the end, capped at ShownRows.
    // ShownRows is int((200 - 20 - 2) / 18) = 9.
    return std::min(int(Fields().size()) - FirstShown(), ShownRows);
}

QRectF TQdSourceBox::boundingRect() const
{
    // The height follows the field count, not the scroll offset. Three fields give 20 + 54 + 2 =
    // 76; thirty fields give 20 + 162 + 2 = 184.
    return QRectF(0, 0, Width, HeaderHeight + RowHeight * std::min(int(Fields().size()), ShownRows) + 2);
}

QRectF TQdSourceBox::CheckRect(int row) const
{
    return QRectF(4, HeaderHeight + RowHeight * row + 3, 12, 12);
}

void TQdSourceBox::ScrollFields(int rows)
{
    // The offset is stored in the source, not the box, so it survives RebuildDiagram deleting and
    // recreating every box.
    auto* source = const_cast<TQdQuery&>(m_surface->Query()).Source(m_sourceId);
    if (!source)
        return;
    // The offset is clamped so that the last page stays full. With 12 fields, last = 3, so
    // scrolling down by 5 from 2 stops at 3. Lists that fit never scroll.
    const int last = std::max(0, int(source->Fields.size()) - ShownRows);
    const int first = std::clamp(source->FirstShownField + rows, 0, last);
    if (first == source->FirstShownField)
        return;
    source->FirstShownField = first;
    update();
    // Link anchors depend on which rows are visible, so the lines are moved along with the scroll.
    m_surface->UpdateLinkLines();
}

void TQdSourceBox::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF whole = boundingRect();
    painter->setPen(QPen(Qt::gray));
    painter->setBrush(Qt::white);
    painter->drawRect(whole.adjusted(0.5, 0.5, -0.5, -0.5));
    painter->fillRect(QRectF(1, 1, Width - 2, HeaderHeight - 1), QColor(0xD8, 0xE4, 0xF8));
    painter->setPen(Qt::black);
    const QFontMetrics metrics(painter->font());
    painter->drawText(QRectF(4, 0, Width - 8, HeaderHeight), Qt::AlignVCenter | Qt::AlignLeft,
                      metrics.elidedText(Title(), Qt::ElideRight, int(Width - 8)));
    const QStringList fields = Fields();
    const int first = FirstShown();
    for (int row = 0; row < ShownCount(); ++row) {
        const QString& field = fields[first + row];
        const QRectF check = CheckRect(row);
        painter->setPen(Qt::darkGray);
        painter->setBrush(Qt::white);
        painter->drawRect(check);
        // The tick shows whether an output grid row has exactly the expression that the surface
        // builds for this field.
        if (m_surface->IsFieldOutput(m_sourceId, field)) {
            painter->setPen(QPen(Qt::black, 2));
            painter->drawLine(check.topLeft() + QPointF(2, 6), check.topLeft() + QPointF(5, 10));
            painter->drawLine(check.topLeft() + QPointF(5, 10), check.topLeft() + QPointF(10, 2));
        }
        painter->setPen(Qt::black);
        painter->drawText(QRectF(22, HeaderHeight + RowHeight * row, Width - 30, RowHeight),
                          Qt::AlignVCenter | Qt::AlignLeft, metrics.elidedText(field, Qt::ElideRight, int(Width - 30)));
    }
    // Where the shown rows stand in the whole list, when not all of them fit.
    if (fields.size() > ShownRows) {
        // The thumb's position and length are in proportion to the list. With 18 fields and first
        // = 9, track = 184 - 22 = 162, top = 21 + 81 = 102, and length = 162 * 9 / 18 = 81.
        const qreal track = whole.height() - HeaderHeight - 2;
        const qreal top = HeaderHeight + 1 + track * first / fields.size();
        painter->fillRect(QRectF(Width - 5, top, 3, track * ShownRows / fields.size()), Qt::gray);
    }
}

QPointF TQdSourceBox::FieldAnchor(const QString& field, qreal towardsX) const
{
    // indexOf gives -1 for an unknown field. A field below the visible rows meets the bottom edge.
    // A visible field meets the middle of its row (row 2 gives 20 + 36 + 9 = 65). A field above
    // the visible rows meets the lower edge of the header. An unknown field meets the middle of
    // the header.
    const int row = int(Fields().indexOf(field)) - FirstShown();
    qreal y = HeaderHeight / 2;
    if (row >= ShownCount())
        y = boundingRect().bottom();
    else if (row >= 0)
        y = HeaderHeight + RowHeight * row + RowHeight / 2;
    else if (Fields().contains(field))
        y = HeaderHeight;
    // The side is chosen by comparing towardsX with this box's own centre.
    const qreal x = towardsX < sceneBoundingRect().center().x() ? 0 : Width;
    return mapToScene(QPointF(x, y));
}

QString TQdSourceBox::FieldAtItemPoint(const QPointF& at, int* row) const
{
    if (at.x() < 0 || at.x() > Width || at.y() < HeaderHeight)
        return QString();
    // For example, y = 47 gives int(27 / 18) = 1, the second shown row, which holds field
    // FirstShown() + 1.
    const int shown = int((at.y() - HeaderHeight) / RowHeight);
    if (shown >= ShownCount())
        return QString();
    if (row)
        *row = shown;
    return Fields().value(FirstShown() + shown);
}

QString TQdSourceBox::FieldAt(const QPointF& scenePoint) const
{
    return FieldAtItemPoint(mapFromScene(scenePoint));
}

QVariant TQdSourceBox::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionHasChanged) {
        // The dragged position is written back into the source, so the next rebuild places the box
        // where it was left.
        if (TQdDataSource* source = const_cast<TQdQuery&>(m_surface->Query()).Source(m_sourceId))
            source->Position = pos();
        m_surface->UpdateLinkLines();
    }
    return QGraphicsItem::itemChange(change, value);
}

void TQdSourceBox::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    const QPointF at = event->pos();
    // Presses on the header, and presses with other buttons, go to the base class, which handles
    // the move that ItemIsMovable allows.
    if (event->button() != Qt::LeftButton || at.y() < HeaderHeight) {
        QGraphicsItem::mousePressEvent(event);
        return;
    }
    int row = 0;
    const QString field = FieldAtItemPoint(at, &row);
    if (field.isEmpty())
        return;
    // The hit area is the check box grown by 3 pixels on each side. A press there toggles output
    // instead of starting a link drag.
    if (CheckRect(row).adjusted(-3, -3, 3, 3).contains(at)) {
        m_surface->SetFieldOutput(m_sourceId, field, !m_surface->IsFieldOutput(m_sourceId, field));
        return;
    }
    m_dragField = field;
    // The dotted line belongs to the scene until the release deletes it. Its start stays at the
    // press point.
    m_dragLine = scene()->addLine(QLineF(event->scenePos(), event->scenePos()), QPen(Qt::darkBlue, 1, Qt::DotLine));
}

void TQdSourceBox::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_dragLine) {
        QGraphicsItem::mouseMoveEvent(event);
        return;
    }
    m_dragLine->setLine(QLineF(m_dragLine->line().p1(), event->scenePos()));
}

void TQdSourceBox::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_dragLine) {
        QGraphicsItem::mouseReleaseEvent(event);
        return;
    }
    // The line is deleted before the hit test so that it is not found among the items under the
    // pointer.
    delete m_dragLine;
    m_dragLine = nullptr;
    const QString from = m_dragField;
    m_dragField.clear();
    // The first other box under the release point that has a field row there receives the link,
    // with this box's source as the left side. Releasing on empty space adds nothing.
    for (QGraphicsItem* item : scene()->items(event->scenePos())) {
        auto* target = dynamic_cast<TQdSourceBox*>(item);
        if (!target || target == this)
            continue;
        const QString field = target->FieldAt(event->scenePos());
        if (!field.isEmpty()) {
            // The surface rebuilds the diagram, this box included: nothing of it is touched after.
            m_surface->LinkFields(m_sourceId, from, target->SourceId(), field);
            return;
        }
    }
}

void TQdSourceBox::wheelEvent(QGraphicsSceneWheelEvent* event)
{
    // A box that shows every field ignores the wheel, which leaves the event to the view.
    // Otherwise each wheel step moves one row, and scrolling up moves toward the first field.
    if (Fields().size() <= ShownRows || event->delta() == 0) {
        event->ignore();
        return;
    }
    ScrollFields(event->delta() > 0 ? -1 : 1);
    event->accept();
}

void TQdSourceBox::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    // The surface may delete this box from the menu: the menu outlives it, nothing here is touched after.
    std::unique_ptr<QMenu> menu(m_surface->CreateSourceMenu(m_sourceId, nullptr));
    // The menu has no parent, so the unique_ptr deletes it once exec returns.
    menu->exec(event->screenPos());
}
