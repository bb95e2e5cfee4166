/*
 * Keeps a status-bar label's whole text apart from what it shows. Every change of the text, of the
 * size or of the font runs ShowFitting, which elides the whole text to the room QLabel draws in
 * and puts the whole text in the tool tip only when it was shortened.
 */
#include "windows/StatusPanel.h"

#include <QEvent>

#include <algorithm>

TStatusPanel::TStatusPanel(int width, const QStringList& longestTexts, const QString& narrowestText, QWidget* parent)
    : QLabel(parent), m_width(width), m_longestTexts(longestTexts), m_narrowestText(narrowestText)
{
}

void TStatusPanel::SetWholeText(const QString& text)
{
    if (text == m_wholeText)
        return;
    m_wholeText = text;
    ShowFitting();
}

QSize TStatusPanel::sizeHint() const
{
    // The frame and margins come from QLabel's own hint less the width of the text it currently
    // shows. With a design width of 100, 20 of decoration and a longest text of 90, the hint is
    // max(100, 110) = 110.
    const int decoration = Decoration();
    int width = m_width;
    for (const QString& text : m_longestTexts)
        width = std::max(width, decoration + TextWidth(text));
    return {width, QLabel::sizeHint().height()};
}

QSize TStatusPanel::minimumSizeHint() const
{
    // With no narrowest text the panel may shrink to nothing, and the minimum never exceeds the
    // preferred width.
    const int width = m_narrowestText.isEmpty() ? 0 : Decoration() + TextWidth(m_narrowestText);
    return {std::min(width, sizeHint().width()), QLabel::minimumSizeHint().height()};
}

void TStatusPanel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    ShowFitting();
}

void TStatusPanel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        ShowFitting();
}

int TStatusPanel::TextWidth(const QString& text) const
{
    // Measured as QLabel measures its text for its own size hint.
    return text.isEmpty() ? 0 : fontMetrics().boundingRect(QRect(0, 0, 2000, 2000), int(alignment()), text).width();
}

int TStatusPanel::Decoration() const
{
    return QLabel::sizeHint().width() - TextWidth(text());
}

// As QLabel draws: inside the contents, less the margins and the indent, which a framed label
// without one of its own takes as half an "x".
int TStatusPanel::TextRoom() const
{
    int indent = this->indent();
    if (indent < 0 && frameWidth() > 0)
        indent = fontMetrics().horizontalAdvance(u'x') / 2 - margin();
    return contentsRect().width() - 2 * margin() - std::max(indent, 0);
}

void TStatusPanel::ShowFitting()
{
    // A room that is negative while the label is squeezed is passed as zero.
    const QString shown = fontMetrics().elidedText(m_wholeText, Qt::ElideMiddle, std::max(TextRoom(), 0));
    // The text and the tool tip are set only when they change, so repeated resizes cause no extra
    // relayout or repaint.
    if (shown != text())
        setText(shown);
    const QString tip = shown == m_wholeText ? QString() : m_wholeText;
    if (tip != toolTip())
        setToolTip(tip);
}
