/*
 * Draws the database explorer's node icons in code, each on a 16 by 16 transparent pixmap, so no
 * image files are needed. Small helpers each draw one shape and take a colour or letter where
 * several icons share that shape. CreateImages lists the icons in the fixed index order callers
 * use, and DBExplorerImageList builds that list once and returns the same instance afterwards.
 */
#include "explorers/DBExplorerImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <cmath>

namespace {

constexpr int kSize = 16;

QPixmap NewPixmap()
{
    QPixmap pixmap(kSize, kSize);
    // A new QPixmap's contents are undefined, so it is cleared to transparent before anything is
    // drawn.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QIcon Star()
{
    QPixmap pixmap = NewPixmap();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF star;
    // Ten vertices alternate between an outer radius of 7.5 and an inner one of 3.2. Starting at
    // -π/2 puts the first point at the top, and steps of π/5 (36°) give five points. The centre
    // sits at (8, 8.5) to balance the shape vertically.
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? 7.5 : 3.2;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        star << QPointF(8 + radius * std::cos(angle), 8.5 + radius * std::sin(angle));
    }
    p.setPen(QColor(0xb0, 0x80, 0x00));
    p.setBrush(QColor(0xff, 0xd0, 0x30));
    p.drawPolygon(star);
    return QIcon(pixmap);
}

QIcon Cylinder()
{
    QPixmap pixmap = NewPixmap();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x30, 0x50, 0x90));
    p.setBrush(QColor(0x80, 0xa8, 0xe0));
    p.drawRect(QRectF(2.5, 3.5, 11, 9));
    p.drawEllipse(QRectF(2.5, 10, 11, 4));
    p.setPen(Qt::NoPen);
    // Drawn without a pen over the inside of the body, this covers the part of the bottom
    // ellipse's outline that crosses the body, leaving only the cylinder's silhouette before the
    // lid is drawn.
    p.drawRect(QRectF(3, 4, 10, 8));
    p.setPen(QColor(0x30, 0x50, 0x90));
    p.setBrush(QColor(0xc0, 0xd8, 0xff));
    p.drawEllipse(QRectF(2.5, 1.5, 11, 4));
    return QIcon(pixmap);
}

// A person's head and shoulders: a schema (the user's own one highlighted).
QIcon Schema(const QColor& fill)
{
    QPixmap pixmap = NewPixmap();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(fill.darker(180));
    p.setBrush(fill);
    p.drawEllipse(QRectF(5, 1.5, 6, 6));
    QPainterPath body;
    body.moveTo(2, 15);
    // The curve from (2, 15) to (14, 15) bulges up towards y 8 to form the shoulders, and
    // closeSubpath adds the straight bottom edge.
    body.cubicTo(2, 8, 14, 8, 14, 15);
    body.closeSubpath();
    p.drawPath(body);
    return QIcon(pixmap);
}

// A folder with the first letter of what it holds.
QIcon Folder(const QColor& tab, const QString& letter)
{
    QPixmap pixmap = NewPixmap();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x90, 0x70, 0x20));
    p.setBrush(QColor(0xf0, 0xd0, 0x70));
    QPolygonF shape;
    shape << QPointF(1.5, 3.5) << QPointF(6, 3.5) << QPointF(7.5, 5) << QPointF(14.5, 5) << QPointF(14.5, 13.5)
          << QPointF(1.5, 13.5);
    p.drawPolygon(shape);
    QFont font = p.font();
    font.setPixelSize(8);
    font.setBold(true);
    p.setFont(font);
    p.setPen(tab);
    // The letter is drawn 8 px bold in the tab colour, centred in the folder body below the tab.
    p.drawText(QRectF(2, 5, 12, 9), Qt::AlignCenter, letter);
    return QIcon(pixmap);
}

// A small grid; the marks tell tables, views, synonyms and procedures apart.
QIcon Sheet(const QColor& header, const QString& mark)
{
    QPixmap pixmap = NewPixmap();
    QPainter p(&pixmap);
    p.setPen(QColor(0x50, 0x50, 0x50));
    p.setBrush(Qt::white);
    // No antialiasing is used here, so the grid's integer lines stay sharp at this size.
    p.drawRect(1, 2, 13, 11);
    p.fillRect(2, 3, 12, 3, header);
    // One row line and one column line split the sheet into cells below the coloured header band.
    p.drawLine(1, 9, 14, 9);
    p.drawLine(7, 6, 7, 13);
    if (!mark.isEmpty()) {
        QFont font = p.font();
        font.setPixelSize(9);
        font.setBold(true);
        p.setFont(font);
        p.setPen(header.darker(160));
        // The mark sits over the lower right cells; the empty mark used for tables draws nothing.
        p.drawText(QRectF(6, 6, 10, 10), Qt::AlignCenter, mark);
    }
    return QIcon(pixmap);
}

QIcon Gear()
{
    QPixmap pixmap = NewPixmap();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x40, 0x60, 0x40));
    p.setBrush(QColor(0x70, 0xb0, 0x70));
    QPolygonF gear;
    for (int i = 0; i < 16; ++i) {
        // (i / 2) % 2 keeps two neighbouring vertices on the outer radius and the next two on the
        // inner one: 16 vertices at π/8 steps give four teeth.
        const double radius = (i / 2) % 2 == 0 ? 7.2 : 5.2;
        const double angle = i * M_PI / 8;
        gear << QPointF(8 + radius * std::cos(angle), 8 + radius * std::sin(angle));
    }
    p.drawPolygon(gear);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(5.5, 5.5, 5, 5));
    return QIcon(pixmap);
}

QList<QIcon> CreateImages()
{
    // The list order is the image index order; the four leaf images sit at the same numbers as
    // ntTable to ntProcedure.
    return {
        Star(),                                            // 0 favourites
        Cylinder(),                                        // 1 database
        Schema(QColor(0xf0, 0x90, 0x40)),                  // 2 the connected user's schema
        Schema(QColor(0xa0, 0xa0, 0xa0)),                  // 3 another schema
        Folder(QColor(0x20, 0x40, 0xa0), QStringLiteral("T")), // 4 tables
        Folder(QColor(0x20, 0x80, 0x40), QStringLiteral("V")), // 5 views
        Folder(QColor(0x80, 0x30, 0x80), QStringLiteral("S")), // 6 synonyms
        Folder(QColor(0xa0, 0x30, 0x20), QStringLiteral("P")), // 7 procedures
        Sheet(QColor(0x60, 0x90, 0xd0), QString()),        // 8 table
        Sheet(QColor(0x60, 0xb0, 0x70), QStringLiteral("V")), // 9 view
        Sheet(QColor(0xa0, 0x70, 0xb0), QStringLiteral("S")), // 10 synonym
        Gear(),                                            // 11 procedure
    };
}

} // namespace

const QList<QIcon>& DBExplorerImageList()
{
    // Built on the first call as a function-local static, whose initialisation C++ makes
    // thread-safe; QPixmap needs a GUI application, so the first call must come after one exists.
    static const QList<QIcon> images = CreateImages();
    return images;
}
