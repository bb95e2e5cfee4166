#pragma once
#include <QLabel>
#include <QStringList>

// One panel of the main window's status bar. It is as wide as designed, or as its longest text
// needs in the window's font when that is wider; a text that does not fit the width the bar
// gives it is shortened in the middle with "…" (the start and end of a connection say the most)
// and kept whole in the tool tip. Its narrowest width still shows `narrowestText` whole, so the
// panel never vanishes, whatever the font size.
class TStatusPanel : public QLabel {
public:
    TStatusPanel(int width, const QStringList& longestTexts, const QString& narrowestText, QWidget* parent);

    void SetWholeText(const QString& text);
    QString WholeText() const { return m_wholeText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int TextWidth(const QString& text) const;
    // The label's frame, margins and indent: what it needs beside its text.
    int Decoration() const;
    // The width its text is drawn in.
    int TextRoom() const;
    void ShowFitting();

    int m_width;
    QStringList m_longestTexts;
    QString m_narrowestText;
    QString m_wholeText;
};
