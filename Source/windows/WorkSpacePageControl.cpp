/*
 * The tab bar lets Qt handle each mouse press, move and release, then passes the point and button
 * to the matching callback if one is set, and lets a callback paint over the tabs; the page
 * control installs this bar and cycles pages.
 */
#include "windows/WorkSpacePageControl.h"

#include <QMouseEvent>
#include <QPainter>

TWorkSpaceTabBar::TWorkSpaceTabBar(QWidget* parent) : QTabBar(parent)
{
    setMovable(false);
    setExpanding(false);
    setDocumentMode(true);
    setElideMode(Qt::ElideNone);
    setUsesScrollButtons(true);
}

void TWorkSpaceTabBar::mousePressEvent(QMouseEvent* event)
{
    QTabBar::mousePressEvent(event);
    if (OnMouseDown)
        OnMouseDown(event->position().toPoint(), event->button());
}

void TWorkSpaceTabBar::mouseMoveEvent(QMouseEvent* event)
{
    QTabBar::mouseMoveEvent(event);
    if (OnMouseMove)
        OnMouseMove(event->position().toPoint(), event->buttons());
}

void TWorkSpaceTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    QTabBar::mouseReleaseEvent(event);
    if (OnMouseUp)
        OnMouseUp(event->position().toPoint(), event->button());
}

void TWorkSpaceTabBar::paintEvent(QPaintEvent* event)
{
    QTabBar::paintEvent(event);
    if (OnAfterDrawTabs) {
        // Opened after the base painting, so whatever the callback draws lies over the tabs.
        QPainter painter(this);
        OnAfterDrawTabs(painter);
    }
}

TWorkSpacePageControl::TWorkSpacePageControl(QWidget* parent)
    : QTabWidget(parent), m_tabBar(new TWorkSpaceTabBar(this))
{
    setTabBar(m_tabBar);
    setDocumentMode(true);
}

void TWorkSpacePageControl::SelectNextPage(bool forward)
{
    const int pages = count();
    if (pages == 0)
        return;
    const int step = forward ? 1 : -1;
    // Adding pages keeps the sum non-negative before the modulo: backward from page 0 of 3 gives
    // (0 - 1 + 3) % 3 = 2.
    setCurrentIndex((currentIndex() + step + pages) % pages);
}
