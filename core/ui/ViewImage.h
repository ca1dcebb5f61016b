#pragma once

#include <functional>

#include <QImage>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class TView;

// The picture of a diagram view inside its scroll area.  Releasing the
// right mouse button opens the view's popup at that screen point; wheel
// turns are offered to the handlers (with the modifier keys and a Handled
// flag) before the scroll area scrolls.
class TViewImage : public QWidget
{
    Q_OBJECT
public:
    using WheelHandler = std::function<void(Qt::KeyboardModifiers modifiers, bool& handled)>;

    // Becomes the scroll area's widget; View may be nullptr.
    TViewImage(QScrollArea* scrollBox, TView* view);

    // The picture drawn (the widget takes its size).
    const QImage& Picture() const { return m_picture; }
    void SetPicture(const QImage& picture);
    TView* View() const { return m_view.data(); }

    WheelHandler OnMouseWheelUp;
    WheelHandler OnMouseWheelDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QPointer<TView> m_view;
    QImage m_picture;
};
