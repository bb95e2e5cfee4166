#pragma once
#include <QTabBar>
#include <QTabWidget>
#include <functional>

class QPainter;

// The tab row of the workspace: it reports its mouse events and lets its owner paint over the
// drawn tabs (the drop marker while a tab is dragged). Its own tab moving is off: the owner
// moves tabs itself.
class TWorkSpaceTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit TWorkSpaceTabBar(QWidget* parent = nullptr);

    std::function<void(const QPoint&, Qt::MouseButton)> OnMouseDown;
    std::function<void(const QPoint&, Qt::MouseButtons)> OnMouseMove;
    std::function<void(const QPoint&, Qt::MouseButton)> OnMouseUp;
    std::function<void(QPainter&)> OnAfterDrawTabs;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// The workspace page control: one tab per document, with the tab row above.
class TWorkSpacePageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TWorkSpacePageControl(QWidget* parent = nullptr);
    TWorkSpaceTabBar* TabBar() const { return m_tabBar; }
    // Activates the next (or, backwards, the previous) page, wrapping around at the ends.
    void SelectNextPage(bool forward);

private:
    TWorkSpaceTabBar* m_tabBar;
};
