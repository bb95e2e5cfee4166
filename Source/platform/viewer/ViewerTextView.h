#pragma once
// A read-only view that paints only the lines in sight, asking its line source for each, with
// wrapping and tab stops; it prints every line over as many pages as they take.
#include <QAbstractScrollArea>

#include <memory>

class QFontMetrics;
class QPainter;
class QPrinter;
class QTextLayout;
class TViewerLines;

class TViewerTextView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TViewerTextView(QWidget* parent = nullptr);

    void SetLines(std::shared_ptr<TViewerLines> lines);
    const TViewerLines* Lines() const { return m_lines.get(); }
    void SetWrap(bool wrap);
    void SetTabSize(int size);
    qint64 TopLine() const;
    // The lines painted by the last paint (tests and the benchmark look at what is shown).
    qint64 PaintedLines() const { return m_paintedLines; }
    // Prints every line; false when the printer could not start.
    bool Print(QPrinter& printer) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString Expanded(const QString& line) const;
    // Lays out a line within width, wrapped when wrapping is on; returns the height it takes.
    int LayOutLine(QTextLayout& layout, const QFontMetrics& metrics, int width) const;
    // Paints one line from y within width; returns the height it took.
    int PaintLine(QPainter& painter, const QString& text, int x, int y, int width) const;
    int TextWidth() const { return viewport()->width() - 4; }
    // The top line that shows the last line at the bottom of the view.
    qint64 LastTopLine() const;
    void UpdateScrollBars();

    std::shared_ptr<TViewerLines> m_lines;
    bool m_wrap = true;
    int m_tabSize = 4;
    qint64 m_paintedLines = 0;
};
