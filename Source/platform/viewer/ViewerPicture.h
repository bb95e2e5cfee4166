#pragma once
// A picture scaled down to fit its widget, keeping its proportions.
#include <QImage>
#include <QWidget>

class TViewerPicture : public QWidget {
    Q_OBJECT
public:
    explicit TViewerPicture(QWidget* parent = nullptr) : QWidget(parent) {}
    void SetImage(const QImage& image);
    const QImage& Image() const { return m_image; }
    // The rectangle the picture takes in an area of that size.
    static QRect FittedRect(const QSize& picture, const QRect& area);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};
