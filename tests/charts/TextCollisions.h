#pragma once

// What a reader of a drawn chart or diagram cannot read: texts over other
// texts, texts under or across a legend box that is not their own, legend
// boxes over each other or over a drawn curve, and texts cut by the
// picture's edge or painted over by a later fill (a diagram's area cut
// round its members, a chart's area round its plot box).
//
// The boxes are the ones the drawing itself reported, measured with the
// fonts the picture is drawn with:
//
//   TextBoxCanvas canvas(QSize(800, 600));
//   plot->Draw(canvas.Painter(), QRectF(0, 0, 797, 597), 1.0);
//   EXPECT_EQ(TextCollisions(canvas.Log(), canvas.Picture()), QStringList());

#include <algorithm>

#include <QImage>
#include <QLineF>
#include <QList>
#include <QPainter>
#include <QPoint>
#include <QPointF>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "charts/drawing/GraphCanvas.h"
#include "charts/base/IGraphLayout.h"

// A canvas that measures texts as a real drawing does (the painter's
// device) and logs every figure.
class TextBoxCanvas
{
public:
    explicit TextBoxCanvas(QSize size)
        : m_image(size, QImage::Format_RGB32), m_painter(&m_image), m_canvas(m_painter, m_log)
    {
        m_image.fill(Qt::white);
    }

    QPainter& Painter() { return m_painter; }
    const QList<DrawnPrimitive>& Log() const { return m_log; }
    QRect Picture() const { return m_image.rect(); }
    // The picture as drawn so far (the painter stays open).
    const QImage& Image() const { return m_image; }

private:
    class Logging : public MxGraphCanvas
    {
    public:
        Logging(QPainter& painter, QList<DrawnPrimitive>& log) : MxGraphCanvas(painter), m_log(log) {}
        bool Records() const override { return true; }
        void Record(const DrawnPrimitive& primitive) override { m_log << primitive; }

    private:
        QList<DrawnPrimitive>& m_log;
    };

    QList<DrawnPrimitive> m_log;
    QImage m_image;
    QPainter m_painter;
    Logging m_canvas;
};

// The elements drawn with a box round them (the chart title's and the
// legends'): the texts of the same element inside one belong to it.
inline bool IsLegendBoxElement(int element)
{
    return element == kGeChartTitle || element == kGeSeriesLegend || element == kGeTrendLegend
        || element == kGeMeanLegend || element == kGeCategoryLegend || element == kGeZScaleLegend;
}

// The figures of the data a legend box must leave free.
inline bool IsCurveElement(int element)
{
    return element == kGeMarkerLine || element == kGeTrendLine || element == kGeMarker
        || element == kGeMarkerOutlier || element == kGeSumOfCurves;
}

// Whether the segment from A to B crosses the inside of Box.
inline bool SegmentMeetsBox(QPoint a, QPoint b, const QRect& box)
{
    const QRect inner = box.adjusted(1, 1, -1, -1);
    if (inner.isEmpty())
        return false;
    if (inner.contains(a) || inner.contains(b))
        return true;
    const QLineF line(a, b);
    const QPointF corners[] = {inner.topLeft(), inner.topRight(), inner.bottomRight(), inner.bottomLeft()};
    for (int i = 0; i < 4; ++i)
        if (line.intersects(QLineF(corners[i], corners[(i + 1) % 4]), nullptr) == QLineF::BoundedIntersection)
            return true;
    return false;
}

namespace text_collisions {

struct Item
{
    int order;
    int element;
    QRect box;
    QString text;  // empty for a legend box
};

inline QString Describe(const Item& item)
{
    if (!item.text.isEmpty())
        return QStringLiteral("'%1'").arg(item.text);
    return QStringLiteral("the legend box of element %1").arg(item.element);
}

// Boxes of text lines include the font's leading: one laid under another
// with a coordinate rounded the other way touches it by a pixel, which
// nobody sees.  Boxes overlap when they share more than that.
inline bool Overlap(const QRect& a, const QRect& b)
{
    const QRect common = a & b;
    return common.width() > 1 && common.height() > 1;
}

inline QString Where(const QRect& r)
{
    return QStringLiteral("(%1,%2)-(%3,%4)").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
}

}  // namespace text_collisions

// One line per fault, in drawing order; empty when every text can be read.
inline QStringList TextCollisions(const QList<DrawnPrimitive>& log, const QRect& picture)
{
    using namespace text_collisions;
    QList<Item> texts;
    QList<Item> legends;
    for (int i = 0; i < log.size(); ++i) {
        const DrawnPrimitive& p = log.at(i);
        if (p.kind == QStringLiteral("text") && p.points.size() >= 3 && !p.text.trimmed().isEmpty()) {
            const QRect box(p.points.at(1), p.points.at(2));
            if (box.width() > 1 && box.height() > 1)
                texts << Item{i, p.element, box, p.text};
        } else if (p.kind == QStringLiteral("box") && IsLegendBoxElement(p.element) && p.points.size() == 4) {
            legends << Item{i, p.element, QPolygon(p.points).boundingRect(), QString()};
        }
    }
    // A text belongs to the legend box of its element that holds it.
    auto owner = [&legends](const Item& text) -> const Item* {
        for (const Item& legend : legends)
            if (legend.element == text.element && legend.box.contains(text.box))
                return &legend;
        return nullptr;
    };

    QStringList faults;
    for (const Item& t : texts)
        if (!picture.contains(t.box))
            faults << QStringLiteral("%1 %2 is cut by the picture's edge").arg(Describe(t), Where(t.box));

    // Fills drawn round an inner rectangle paint over what lies between.
    for (int i = 0; i < log.size(); ++i) {
        const DrawnPrimitive& p = log.at(i);
        if (p.kind != QStringLiteral("fill-between") || p.points.size() != 8)
            continue;
        const QRect outer = QPolygon(p.points.mid(0, 4)).boundingRect();
        const QRect inner = QPolygon(p.points.mid(4, 4)).boundingRect();
        for (const Item& t : texts)
            if (t.order < i && Overlap(t.box, outer) && !inner.adjusted(-1, -1, 1, 1).contains(t.box))
                faults << QStringLiteral("%1 %2 is painted over outside %3").arg(Describe(t), Where(t.box),
                                                                              Where(inner));
    }

    // The same text drawn twice on the same box (two axes sharing their
    // zero) reads as one.
    for (int a = 0; a < texts.size(); ++a)
        for (int b = a + 1; b < texts.size(); ++b)
            if (Overlap(texts.at(a).box, texts.at(b).box)
                && !(texts.at(a).box == texts.at(b).box && texts.at(a).text == texts.at(b).text))
                faults << QStringLiteral("%1 %2 and %3 %4 overlap")
                              .arg(Describe(texts.at(a)), Where(texts.at(a).box), Describe(texts.at(b)),
                                   Where(texts.at(b).box));

    for (const Item& t : texts) {
        const Item* own = owner(t);
        for (const Item& legend : legends)
            if (&legend != own && Overlap(legend.box, t.box))
                faults << QStringLiteral("%1 %2 and %3 %4 overlap")
                              .arg(Describe(t), Where(t.box), Describe(legend), Where(legend.box));
    }

    for (int a = 0; a < legends.size(); ++a)
        for (int b = a + 1; b < legends.size(); ++b)
            if (Overlap(legends.at(a).box, legends.at(b).box))
                faults << QStringLiteral("%1 %2 and %3 %4 overlap")
                              .arg(Describe(legends.at(a)), Where(legends.at(a).box), Describe(legends.at(b)),
                                   Where(legends.at(b).box));

    // A curve drawn before a legend box and running under it.
    for (const Item& legend : legends)
        for (int i = 0; i < legend.order; ++i) {
            const DrawnPrimitive& p = log.at(i);
            if (!IsCurveElement(p.element) || (p.kind != QStringLiteral("line") && p.kind != QStringLiteral("marker")))
                continue;
            bool meets = false;
            if (p.kind == QStringLiteral("marker"))  // its centre and radius
                meets = !p.points.isEmpty() && legend.box.adjusted(1, 1, -1, -1).contains(p.points.first());
            else
                for (int k = 1; k < p.points.size() && !meets; ++k)
                    meets = SegmentMeetsBox(p.points.at(k - 1), p.points.at(k), legend.box);
            if (meets) {
                faults << QStringLiteral("%1 %2 lies over a curve of element %3")
                              .arg(Describe(legend), Where(legend.box))
                              .arg(p.element);
                break;
            }
        }
    return faults;
}
