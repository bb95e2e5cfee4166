#include "platform/viewer/ViewerTextView.h"

#include "platform/viewer/ViewerLines.h"

#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTextLayout>

#include <climits>

TViewerTextView::TViewerTextView(QWidget* parent) : QAbstractScrollArea(parent)
{
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

void TViewerTextView::SetLines(std::shared_ptr<TViewerLines> lines)
{
    m_lines = std::move(lines);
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
    m_tabSize = qMax(1, size);
    viewport()->update();
}

qint64 TViewerTextView::TopLine() const { return verticalScrollBar()->value(); }

void TViewerTextView::UpdateScrollBars()
{
    const qint64 count = m_lines ? m_lines->Count() : 0;
    const int lineHeight = qMax(1, fontMetrics().lineSpacing());
    const int page = qMax(1, viewport()->height() / lineHeight);
    verticalScrollBar()->setRange(0, int(qBound(qint64(0), count - 1, qint64(INT_MAX))));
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

int TViewerTextView::PaintLine(QPainter& painter, const QString& text, int x, int y, int width) const
{
    const QFontMetrics metrics(painter.font());
    if (!m_wrap || text.isEmpty()) {
        painter.drawText(x, y + metrics.ascent(), text);
        return metrics.lineSpacing();
    }
    QTextLayout layout(text, painter.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += metrics.lineSpacing();
    }
    layout.endLayout();
    layout.draw(&painter, QPointF(x, y));
    return height;
}

void TViewerTextView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    m_paintedLines = 0;
    if (!m_lines)
        return;
    const int width = viewport()->width() - 4;
    const int x = 2 - horizontalScrollBar()->value();
    int y = 0;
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
    painter.setPen(Qt::black);
    const QRect page = painter.viewport();
    const int lineHeight = QFontMetrics(painter.font()).lineSpacing();
    int y = 0;
    const qint64 count = m_lines ? m_lines->Count() : 0;
    for (qint64 line = 0; line < count; ++line) {
        const QString text = Expanded(m_lines->Line(line));
        if (y + lineHeight > page.height()) {
            printer.newPage();
            y = 0;
        }
        y += PaintLine(painter, text, 0, y, page.width());
    }
    return painter.end();
}
