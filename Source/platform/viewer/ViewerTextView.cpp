/*
 * Paints, scrolls and prints the lines of a TViewerLines source, asking it only for the lines it
 * needs. The vertical scroll bar's value is the index of the top line, and its range ends at
 * LastTopLine, which is found by laying out lines back from the end. The horizontal range is a
 * fixed width. SetLines, SetWrap and resizes recompute both ranges, and tabs are expanded before
 * each line is laid out or painted.
 */
#include "platform/viewer/ViewerTextView.h"

#include "platform/viewer/ViewerLines.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTextLayout>

#include <climits>

TViewerTextView::TViewerTextView(QWidget* parent) : QAbstractScrollArea(parent)
{
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // Any scroll repaints, because paintEvent reads the top line and the x offset straight from
    // the bars.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

void TViewerTextView::SetLines(std::shared_ptr<TViewerLines> lines)
{
    m_lines = std::move(lines);
    // Returns to the first line of the new source before its ranges are recomputed.
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    UpdateScrollBars();
    viewport()->update();
}

void TViewerTextView::SetWrap(bool wrap)
{
    m_wrap = wrap;
    UpdateScrollBars();
    viewport()->update();
}

void TViewerTextView::SetTabSize(int size)
{
    // A size below 1 becomes 1, so the modulo in Expanded never divides by zero.
    m_tabSize = qMax(1, size);
    viewport()->update();
}

qint64 TViewerTextView::TopLine() const { return verticalScrollBar()->value(); }

qint64 TViewerTextView::LastTopLine() const
{
    // Back from the end while the lines still fit: the last one then shows at the bottom.
    const qint64 count = m_lines ? m_lines->Count() : 0;
    const QFontMetrics metrics(font());
    int room = viewport()->height();
    qint64 top = count;
    while (top > 0) {
        QTextLayout layout(Expanded(m_lines->Line(top - 1)), font());
        const int height = LayOutLine(layout, metrics, TextWidth());
        if (height > room)
            break;
        room -= height;
        --top;
    }
    // An empty source gives 0; if even the last line is taller than the view, the last line itself
    // becomes the top.
    return qMax(qint64(0), qMin(top, count - 1));
}

void TViewerTextView::UpdateScrollBars()
{
    const int lineHeight = qMax(1, fontMetrics().lineSpacing());
    const int page = qMax(1, viewport()->height() / lineHeight);
    // Clamped to the largest value an int scroll bar can hold.
    verticalScrollBar()->setRange(0, int(qMin(LastTopLine(), qint64(INT_MAX))));
    verticalScrollBar()->setPageStep(page);
    // Without wrapping, the width of a generous line decides the horizontal range: measuring
    // every line would read the whole value.
    horizontalScrollBar()->setRange(0, m_wrap ? 0 : fontMetrics().horizontalAdvance(QLatin1Char('M')) * 200);
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void TViewerTextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

QString TViewerTextView::Expanded(const QString& line) const
{
    if (!line.contains(QLatin1Char('\t')))
        return line;
    QString out;
    out.reserve(line.size() + 16);
    for (QChar c : line) {
        if (c == u'\t')
            out += QString(m_tabSize - int(out.size() % m_tabSize), QLatin1Char(' '));
        else
            out += c;
    }
    return out;
}

int TViewerTextView::LayOutLine(QTextLayout& layout, const QFontMetrics& metrics, int width) const
{
    // Unwrapped and empty lines get no layout and take one line spacing, so an empty line still
    // takes a line's height.
    if (!m_wrap || layout.text().isEmpty())
        return metrics.lineSpacing();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int height = 0;
    // Each wrapped piece is placed below the one before it, one line spacing apart; their sum is
    // the line's height.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += metrics.lineSpacing();
    }
    layout.endLayout();
    return height;
}

int TViewerTextView::PaintLine(QPainter& painter, const QString& text, int x, int y, int width) const
{
    const QFontMetrics metrics(painter.font());
    QTextLayout layout(text, painter.font());
    const int height = LayOutLine(layout, metrics, width);
    if (!m_wrap || text.isEmpty())
        painter.drawText(x, y + metrics.ascent(), text);
    else
        layout.draw(&painter, QPointF(x, y));
    return height;
}

void TViewerTextView::keyPressEvent(QKeyEvent* event)
{
    // The scroll area moves by lines and pages only; the ends of the value are a key away too.
    if (event->matches(QKeySequence::MoveToStartOfDocument)) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        return;
    }
    if (event->matches(QKeySequence::MoveToEndOfDocument)) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TViewerTextView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    // Counted afresh on each paint, including a line only partly in sight at the bottom.
    m_paintedLines = 0;
    if (!m_lines)
        return;
    const int width = TextWidth();
    // Leaves a 2-pixel left margin and moves left with the horizontal scroll; TextWidth leaves 2
    // pixels on each side.
    const int x = 2 - horizontalScrollBar()->value();
    int y = 0;
    // Stops after the source's last line, or once y reaches the bottom of the viewport.
    for (qint64 line = TopLine(); line < m_lines->Count() && y < viewport()->height(); ++line) {
        y += PaintLine(painter, Expanded(m_lines->Line(line)), x, y, width);
        ++m_paintedLines;
    }
}

bool TViewerTextView::Print(QPrinter& printer) const
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QFont font = this->font();
    painter.setFont(font);
    // Black on paper, whatever the widget's palette is.
    painter.setPen(Qt::black);
    const QRect page = painter.viewport();
    const int lineHeight = QFontMetrics(painter.font()).lineSpacing();
    int y = 0;
    const qint64 count = m_lines ? m_lines->Count() : 0;
    for (qint64 line = 0; line < count; ++line) {
        const QString text = Expanded(m_lines->Line(line));
        // A page break comes before any line when one more line spacing would pass the bottom of
        // the page.
        if (y + lineHeight > page.height()) {
            printer.newPage();
            y = 0;
        }
        y += PaintLine(painter, text, 0, y, page.width());
    }
    // The result of end() tells whether the printing finished.
    return painter.end();
}
