/*
 * Draws a picture unscaled from the top left corner and passes right-button releases to the view
 * and wheel turns to a handler. SetPicture also resizes the widget, which is what gives the
 * surrounding scroll area its range.
 */
#include "core/ui/ViewImage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QWheelEvent>

#include "core/base/Guard.h"
#include "core/nodes/View.h"

TViewImage::TViewImage(QScrollArea* scrollBox, TView* view) : QWidget(nullptr), m_view(view)
{
    setObjectName(QStringLiteral("ViewImage"));
    if (scrollBox)
        scrollBox->setWidget(this);
}

void TViewImage::SetPicture(const QImage& picture)
{
    m_picture = picture;
    resize(picture.size());
    update();
}

void TViewImage::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}

void TViewImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton && m_view) {
        const QPoint point = event->globalPosition().toPoint();
        Guarded([&] { m_view->ShowPopup(point); });
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TViewImage::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    const WheelHandler& handler = delta > 0 ? OnMouseWheelUp : OnMouseWheelDown;
    // Stays false when the delta is 0 (a purely sideways turn) or no handler is set for that
    // direction, so the turn goes on to the scroll area.
    bool handled = false;
    if (delta != 0 && handler)
        Guarded([&] { handler(event->modifiers(), handled); });
    if (handled)
        event->accept();
    else
        QWidget::wheelEvent(event);  // ignored: the scroll area scrolls
}
