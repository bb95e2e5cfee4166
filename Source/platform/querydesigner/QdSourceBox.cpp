#include "platform/querydesigner/QdSourceBox.h"

#include "platform/querydesigner/QdLanguage.h"
#include "platform/querydesigner/QdSurface.h"

#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionButton>

#include <memory>

TQdSourceBox::TQdSourceBox(TQdSurface* surface, int sourceId) : m_surface(surface), m_sourceId(sourceId)
{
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

QRectF TQdSourceBox::boundingRect() const
{
    return QRectF(0, 0, Width, HeaderHeight + RowHeight * Fields().size() + 2);
}

QRectF TQdSourceBox::CheckRect(int row) const
{
    return QRectF(4, HeaderHeight + RowHeight * row + 3, 12, 12);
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
    for (int row = 0; row < fields.size(); ++row) {
        const QRectF check = CheckRect(row);
        painter->setPen(Qt::darkGray);
        painter->setBrush(Qt::white);
        painter->drawRect(check);
        if (m_surface->IsFieldOutput(m_sourceId, fields[row])) {
            painter->setPen(QPen(Qt::black, 2));
            painter->drawLine(check.topLeft() + QPointF(2, 6), check.topLeft() + QPointF(5, 10));
            painter->drawLine(check.topLeft() + QPointF(5, 10), check.topLeft() + QPointF(10, 2));
        }
        painter->setPen(Qt::black);
        painter->drawText(QRectF(22, HeaderHeight + RowHeight * row, Width - 26, RowHeight),
                          Qt::AlignVCenter | Qt::AlignLeft,
                          metrics.elidedText(fields[row], Qt::ElideRight, int(Width - 26)));
    }
}

QPointF TQdSourceBox::FieldAnchor(const QString& field, qreal towardsX) const
{
    const int row = int(Fields().indexOf(field));
    const qreal y = row < 0 ? HeaderHeight / 2 : HeaderHeight + RowHeight * row + RowHeight / 2;
    const qreal x = towardsX < sceneBoundingRect().center().x() ? 0 : Width;
    return mapToScene(QPointF(x, y));
}

QString TQdSourceBox::FieldAt(const QPointF& scenePoint) const
{
    const QPointF at = mapFromScene(scenePoint);
    if (at.x() < 0 || at.x() > Width || at.y() < HeaderHeight)
        return QString();
    return Fields().value(int((at.y() - HeaderHeight) / RowHeight));
}

QVariant TQdSourceBox::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionHasChanged) {
        if (TQdDataSource* source = const_cast<TQdQuery&>(m_surface->Query()).Source(m_sourceId))
            source->Position = pos();
        m_surface->UpdateLinkLines();
    }
    return QGraphicsItem::itemChange(change, value);
}

void TQdSourceBox::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    const QPointF at = event->pos();
    if (event->button() != Qt::LeftButton || at.y() < HeaderHeight) {
        QGraphicsItem::mousePressEvent(event);
        return;
    }
    const int row = int((at.y() - HeaderHeight) / RowHeight);
    const QString field = Fields().value(row);
    if (field.isEmpty())
        return;
    if (CheckRect(row).adjusted(-3, -3, 3, 3).contains(at)) {
        m_surface->SetFieldOutput(m_sourceId, field, !m_surface->IsFieldOutput(m_sourceId, field));
        return;
    }
    m_dragField = field;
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
    delete m_dragLine;
    m_dragLine = nullptr;
    const QString from = m_dragField;
    m_dragField.clear();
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

void TQdSourceBox::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    // The surface may delete this box from the menu: the menu outlives it, nothing here is touched after.
    std::unique_ptr<QMenu> menu(m_surface->CreateSourceMenu(m_sourceId, nullptr));
    menu->exec(event->screenPos());
}
