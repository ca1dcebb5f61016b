#pragma once

#include <QFrame>

#include "core/drawing/Colors.h"

// A panel that shows one colour and asks for another when clicked (the
// colour dialog runs through the message service's dialog hook).  It keeps
// the colour as the project stores it, so a system colour (-7, -10) stays
// one until the user picks another.
class TColorPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TColorPanel(QWidget* parent = nullptr);

    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    // The colour dialog starting at the panel's colour; on OK the panel
    // takes the chosen colour and tells `colorChosen`.
    bool Choose();

signals:
    void colorChosen();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ShowColor();

    TColor m_color = 0;
};
