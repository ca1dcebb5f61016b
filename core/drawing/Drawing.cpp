/*
 * Draws cell and label text with a QPainter and offers small helpers for rectangles, compass
 * directions and float points. TextOutRotated and TextRectAligned change the painter only under a
 * guard that restores it. DrawFramedText draws its sides first and then leaves the text to
 * TextRectAligned.
 */
#include "core/drawing/Drawing.h"

#include <QFontMetrics>
#include <QPainter>

#include "core/numerics/Round.h"

namespace {

class PainterStateGuard
{
public:
    explicit PainterStateGuard(QPainter& painter) : m_painter(painter) { m_painter.save(); }
    ~PainterStateGuard() { m_painter.restore(); }
    PainterStateGuard(const PainterStateGuard&) = delete;
    PainterStateGuard& operator=(const PainterStateGuard&) = delete;

private:
    QPainter& m_painter;
};

}  // namespace

void TextOutRotated(QPainter& canvas, int x, int y, int offsetX, int offsetY, double angle,
                    const QString& text)
{
    PainterStateGuard guard(canvas);
    // The move comes before the turn, so the offset follows the unturned axes while x and y run
    // along the turned ones.
    canvas.translate(offsetX, offsetY);
    canvas.rotate(angle);
    // drawText takes the baseline, so the ascent is added to bring the top of the text to y.
    canvas.drawText(QPoint(x, y + canvas.fontMetrics().ascent()), text);
}

void TextRectAligned(QPainter& canvas, const QRect& rect, const QString& text, int alignment)
{
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (alignment == 1)
        horizontal = Qt::AlignRight;
    else if (alignment == 2)
        horizontal = Qt::AlignHCenter;
    PainterStateGuard guard(canvas);
    // Intersecting keeps a clip the caller has already set in force.
    canvas.setClipRect(rect, Qt::IntersectClip);
    canvas.drawText(rect, int(horizontal | Qt::AlignTop | Qt::TextSingleLine), text);
}

QString FitCellText(const QFontMetrics& metrics, const QString& text, int width, bool numeric)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    if (!numeric)
        return metrics.elidedText(text, Qt::ElideRight, width);
    QString marks = QStringLiteral("###");
    // With marks 7 pixels wide and a width of 15, "###" (21) drops to "##" (14); a width below one
    // mark ends in an empty text.
    while (!marks.isEmpty() && metrics.horizontalAdvance(marks) > width)
        marks.chop(1);
    return marks;
}

void DrawFramedText(QPainter& canvas, const QRect& rect, int margin, int sides, int alignment,
                    const QString& text)
{
    const int left = rect.x();
    const int top = rect.y();
    // QRect::right() is x() + width() - 1, so the edge is computed here: x 10 and width 20 give
    // 30, where the next cell starts.
    const int right = rect.x() + rect.width();
    const int bottom = rect.y() + rect.height();
    if (sides & 1)
        canvas.drawLine(left, top, left, bottom);
    if (sides & 2)
        canvas.drawLine(left, top, right, top);
    if (sides & 8)
        canvas.drawLine(left, bottom, right, bottom);
    if (sides & 4)
        canvas.drawLine(right, top, right, bottom);
    TextRectAligned(canvas, rect.adjusted(margin, margin, -margin, -margin), text, alignment);
}

QRect InflateRectBy(const QRect& rect, int dx, int dy)
{
    return rect.adjusted(-dx, -dy, dx, dy);
}

QString CompassName(int direction)
{
    switch (direction) {
    case 0: return QStringLiteral("East");
    case 1: return QStringLiteral("North");
    case 2: return QStringLiteral("West");
    case 3: return QStringLiteral("South");
    default: return QString();
    }
}

int OppositeDirection(int direction)
{
    // The remainder lies in -3..3, and adding 6, a half turn and a full one, keeps the sum
    // positive: 3 gives 9 % 4 = 1, and -1 gives 5 % 4 = 1.
    return (direction % 4 + 6) % 4;
}

QPointF FloatPoint(double x, double y)
{
    return QPointF(x, y);
}

QPoint RoundFloatPoint(const QPointF& p)
{
    return QPoint(RoundInt(p.x()), RoundInt(p.y()));
}

QRectF FloatRect(double left, double top, double right, double bottom)
{
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QRect RoundFloatRect(const QRectF& r)
{
    const int left = RoundInt(r.left());
    const int top = RoundInt(r.top());
    // The width comes from the rounded sides: 0.4 to 2.6 gives 0 to 3 and width 3, where rounding
    // the width 2.2 itself would give 2.
    return QRect(left, top, RoundInt(r.right()) - left, RoundInt(r.bottom()) - top);
}
