/*
 * Holds one TColor, redraws its swatch icon from it and emits ColorChanged only on a real change;
 * both menu entries go through SetColor.
 */
#include "core/ColorButton.h"

#include <QColorDialog>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

TColorButton::TColorButton(QWidget* parent) : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(28, 14));
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("色の選択..."), this, &TColorButton::ChooseColor);
    menu->addAction(QStringLiteral("なし"), this, [this] { SetColor(clNone); });
    setMenu(menu);
    UpdateSwatch();
}

void TColorButton::SetColor(TColor color)
{
    // An equal colour returns early, so nothing is repainted and no signal is sent.
    if (color == m_color)
        return;
    m_color = color;
    UpdateSwatch();
    emit ColorChanged(color);
}

void TColorButton::ChooseColor()
{
    const QColor current = ColorToQColor(m_color, palette());
    // A colour with no valid QColor opens the dialog on white; a cancelled dialog returns an
    // invalid colour and leaves the button unchanged.
    const QColor chosen = QColorDialog::getColor(current.isValid() ? current : Qt::white, this);
    if (chosen.isValid())
        SetColor(QColorToColor(chosen));
}

void TColorButton::UpdateSwatch()
{
    QPixmap swatch(iconSize());
    const QColor color = ColorToQColor(m_color, palette());
    swatch.fill(color.isValid() ? color : Qt::transparent);
    QPainter painter(&swatch);
    painter.setPen(Qt::darkGray);
    // The rectangle is shrunk by one pixel so its right and bottom edges fall inside the pixmap; a
    // diagonal then marks no colour.
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    if (!color.isValid())
        painter.drawLine(swatch.rect().bottomLeft(), swatch.rect().topRight());
    painter.end();
    setIcon(QIcon(swatch));
    setText(color.isValid() ? QString() : QStringLiteral("なし"));
}
