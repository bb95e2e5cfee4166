/*
 * Paints the held image centred in the widget, scaled down to fit when it is larger than the
 * widget and never scaled up.
 */
#include "platform/viewer/ViewerPicture.h"

#include <QPainter>

void TViewerPicture::SetImage(const QImage& image)
{
    m_image = image;
    update();
}

QRect TViewerPicture::FittedRect(const QSize& picture, const QRect& area)
{
    QSize size = picture;
    // Only a larger picture is scaled: 400x200 in a 200x200 area becomes 200x100, placed at offset
    // (0, 50).
    if (size.width() > area.width() || size.height() > area.height())
        size = size.scaled(area.size(), Qt::KeepAspectRatio);
    return QRect(area.topLeft() + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
}

void TViewerPicture::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(FittedRect(m_image.size(), rect()), m_image);
}
