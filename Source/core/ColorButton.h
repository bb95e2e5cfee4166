#pragma once
#include "Common/VgColor.h"

#include <QToolButton>

// A button that holds one colour of the settings' kind: an RGB value, a system colour or clNone
// ("なし", paint nothing). It shows the colour as a swatch; its menu picks another colour or none.
class TColorButton : public QToolButton {
    Q_OBJECT
public:
    explicit TColorButton(QWidget* parent = nullptr);

    TColor Color() const { return m_color; }
    void SetColor(TColor color);

signals:
    void ColorChanged(TColor color);

private:
    void ChooseColor();
    void UpdateSwatch();

    TColor m_color = clNone;
};
