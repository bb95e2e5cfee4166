/*
 * Implements the editor's pop-up pick list: a frameless, always-on-top list that never takes
 * focus, sizes its rows from the font, selects rows by a type-ahead search timed with Clock, and
 * reports left-button releases to OnMouseUp.
 */
#include "documents/VgPopupListbox.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {
// Milliseconds since the first call, from one function-local static timer shared by every list.
qint64 MonotonicMilliseconds()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}
} // namespace

TVgPopupListbox::TVgPopupListbox(QWidget* owner)
    : QListWidget(owner), Clock(MonotonicMilliseconds)
{
    // A tool window that neither accepts focus nor activates when shown, so the editor keeps the
    // keyboard.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(2);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The list never has the focus but draws its selection as if it had.
    QPalette colours = palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    setPalette(colours);
    hide();
}

int TVgPopupListbox::ItemHeight() const
{
    return fontMetrics().height();
}

void TVgPopupListbox::SetItems(const QStringList& items)
{
    // Replaces all rows; each gets the font's line height and its text width plus 6 pixels.
    clear();
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, this);
        item->setSizeHint(QSize(fontMetrics().horizontalAdvance(text) + 6, ItemHeight()));
    }
}

QStringList TVgPopupListbox::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << item(i)->text();
    return items;
}

int TVgPopupListbox::WidestItemWidth() const
{
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, fontMetrics().horizontalAdvance(item(i)->text()) + 6);
    return widest;
}

void TVgPopupListbox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Escape) {
        m_searchText.clear();
    } else if (!event->text().isEmpty() && event->text().at(0).unicode() >= 0x20
               && !(event->modifiers() & Qt::ControlModifier)) {
        const qint64 now = Clock();
        // A pause longer than kSearchTimeoutMs restarts the search: "c", "a" within 2 s looks for
        // "ca", a later "d" for "d" alone. Characters beyond kMaxSearchLength are dropped.
        if (now - m_lastKeyTime > kSearchTimeoutMs)
            m_searchText.clear();
        m_lastKeyTime = now;
        if (m_searchText.size() < kMaxSearchLength)
            m_searchText += event->text().at(0);
        for (int i = 0; i < count(); ++i) {
            if (item(i)->text().startsWith(m_searchText, Qt::CaseInsensitive)) {
                setCurrentRow(i);
                break;
            }
        }
        // Printable keys end here, so QListWidget's own keyboard search never sees them.
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TVgPopupListbox::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    if (QWidget::mouseGrabber() == viewport() || QWidget::mouseGrabber() == this)
        QWidget::mouseGrabber()->releaseMouse();
    // accept is whether the release point, mapped from global coordinates, lies within the list's
    // rectangle.
    if (event->button() == Qt::LeftButton && OnMouseUp)
        OnMouseUp(rect().contains(mapFromGlobal(event->globalPosition().toPoint())));
}
