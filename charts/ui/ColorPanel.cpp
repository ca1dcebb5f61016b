/*
 * Shows one colour as the widget's own background and lets the user pick another by left click,
 * Space or Return. The held m_color is what counts: ShowColor derives the palette from it, and
 * Choose uses the palette to pass the colour to the dialog and back.
 */
#include "charts/ui/ColorPanel.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "core/base/Guard.h"
#include "core/ui/WidgetHelpers.h"

TColorPanel::TColorPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setMinimumSize(40, 20);
    ShowColor();
}

void TColorPanel::SetColor(TColor color)
{
    m_color = color;
    ShowColor();
}

void TColorPanel::ShowColor()
{
    QPalette palette = this->palette();
    // A disabled panel shows the button colour: no colour is chosen there.
    palette.setColor(QPalette::Window, isEnabled() ? ToQColor(m_color) : ToQColor(clButton));
    setPalette(palette);
}

bool TColorPanel::Choose()
{
    // The held colour goes into the palette first, because a disabled panel has clButton there
    // instead.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(m_color));
    setPalette(palette);
    if (!ChoosePanelColor(this)) {
        ShowColor();
        return false;
    }
    // Only an accepted choice gets here, so a cancelled dialog leaves m_color, a system colour
    // included, as it was.
    m_color = FromQColor(this->palette().color(QPalette::Window));
    ShowColor();
    emit colorChosen();
    return true;
}

void TColorPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Guarded([this] { Choose(); });
    QFrame::mouseReleaseEvent(event);
}

void TColorPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) {
        Guarded([this] { Choose(); });
        return;
    }
    QFrame::keyPressEvent(event);
}

void TColorPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        ShowColor();
    QFrame::changeEvent(event);
}
