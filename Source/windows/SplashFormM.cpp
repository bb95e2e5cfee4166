/*
 * Shows the start-up picture centred on the primary screen and fades it out. ShowFading shows it
 * at full opacity and starts a repeating timer, and each tick lowers the alpha by AlphaStep, sets
 * the window opacity from it and emits Faded. After TickCount ticks the window closes and
 * WA_DeleteOnClose deletes it.
 */
#include "windows/SplashFormM.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <cmath>

QPointer<TSplashForm> SplashForm;

TSplashForm::TSplashForm(const QImage& picture, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_picture(picture)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(500, 200);
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &TSplashForm::TimerTimer);
}

void TSplashForm::ShowFading(int durationMs)
{
    m_alpha = 255;
    setWindowOpacity(1.0);
    show();
    update();
    // Lets the picture paint before the timer starts.
    QApplication::processEvents();
    // The duration is split over the ticks: 1500 ms gives 1500 / 30 = 50 ms a tick, and the last
    // tick leaves alpha at 255 - 30 × 8 = 15.
    m_timer.setInterval(static_cast<int>(std::lround(durationMs / double(TickCount))));
    m_ticks = 0;
    m_timer.start();
}

void TSplashForm::TimerTimer()
{
    ++m_ticks;
    m_alpha -= AlphaStep;
    setWindowOpacity(m_alpha / 255.0);
    update();
    emit Faded(m_ticks, m_alpha);
    if (m_ticks >= TickCount) {
        m_timer.stop();
        close();
    }
}

void TSplashForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_picture.isNull())
        painter.fillRect(rect(), palette().window());
    else
        painter.drawImage(rect(), m_picture);
}
