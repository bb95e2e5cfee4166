#pragma once
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

// The start-up picture: shown at full opacity, then faded out in 30 timer ticks that run
// between the start-up steps; it deletes itself after the last tick.
class TSplashForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int TickCount = 30;
    static constexpr int AlphaStep = 8;

    explicit TSplashForm(const QImage& picture, QWidget* parent = nullptr);

    void ShowFading(int durationMs);

    int Ticks() const { return m_ticks; }
    int Alpha() const { return m_alpha; }
    int TimerInterval() const { return m_timer.interval(); }

signals:
    // Each tick with its alpha (tests follow the timeline through it).
    void Faded(int tick, int alpha);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void TimerTimer();

    QImage m_picture;
    QTimer m_timer;
    int m_ticks = 0;
    int m_alpha = 255;
};

// The splash of this start, while it is shown (it frees itself after the fade).
extern QPointer<TSplashForm> SplashForm;
