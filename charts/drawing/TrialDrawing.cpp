/*
 * Lets a plot draw onto a device whose engine does nothing while a canvas logs each primitive it
 * is given, then judges from the log whether a reader could make out the texts. The trial builds
 * device, painter and recorder in that order and enters the painter in a static set, by which
 * IsTrial knows it. Readable passes the log on to DrawnFiguresReadable, which first gathers texts
 * and legend boxes and then tests them against each other, ending at the first clash. The log
 * keeps the order of drawing, so a place in it tells what was painted over what.
 */
#include "charts/drawing/TrialDrawing.h"

#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygon>
#include <QSet>

#include "charts/base/IGraphLayout.h"

namespace {

// The painters trials draw on now (drawing happens on the GUI thread only).
QSet<const QPainter*>& TrialPainters()
{
    static QSet<const QPainter*> painters;
    return painters;
}

// Boxes of text lines include the font's leading: two that share a pixel
// row or column still read apart.
bool Cover(const QRect& a, const QRect& b)
{
    // QRect counts pixels inclusively: columns 0 to 10 and 10 to 20 share one column, a width of
    // 1, and pass; 0 to 10 and 9 to 20 share two and cover. Both directions must overlap.
    const QRect common = a & b;
    return common.width() > 1 && common.height() > 1;
}

struct Figure
{
    // The index in the log: a lower one was drawn earlier.
    int order;
    int element;
    QRect box;
    QString text;
};

}  // namespace

class MxTrialDrawing::Device : public QPaintDevice
{
    // Paints nothing: the canvas records what the plot draws before it
    // reaches the engine.
    class NullEngine : public QPaintEngine
    {
    public:
        // Claiming every feature keeps QPainter from emulating some of them for this engine.
        NullEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF&, const QTextItem&) override {}
        void drawLines(const QLineF*, int) override {}
        void drawLines(const QLine*, int) override {}
        void drawRects(const QRectF*, int) override {}
        void drawRects(const QRect*, int) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawEllipse(const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        Type type() const override { return QPaintEngine::User; }
    };

public:
    Device(int dpiX, int dpiY) : m_dpiX(dpiX), m_dpiY(dpiY) {}
    ~Device() override = default;
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        // As large as drawings get: nothing is cut at the device's edge.
        constexpr int kExtent = 1 << 15;
        switch (metric) {
        case PdmWidth:
        case PdmHeight: return kExtent;
        // Pixels times 25.4 over the resolution, kept in integers: at 96 dpi 32768 * 254 / 960
        // gives 8669 mm.
        case PdmWidthMM: return kExtent * 254 / (10 * m_dpiX);
        case PdmHeightMM: return kExtent * 254 / (10 * m_dpiY);
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmPhysicalDpiX: return m_dpiX;
        case PdmDpiY:
        case PdmPhysicalDpiY: return m_dpiY;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return QPaintDevice::metric(metric);
        }
    }

private:
    // Both resolutions are divisors in metric, so neither may be 0.
    int m_dpiX;
    int m_dpiY;
    // Mutable because paintEngine is const but must hand out a pointer that can be changed.
    mutable NullEngine m_engine;
};

class MxTrialDrawing::Recorder : public MxGraphCanvas
{
public:
    Recorder(QPainter& painter, QList<DrawnPrimitive>& log) : MxGraphCanvas(painter), m_log(log) {}
    bool Records() const override { return true; }
    void Record(const DrawnPrimitive& primitive) override { m_log << primitive; }

private:
    // The log belongs to the trial, so the recorder must not outlive it.
    QList<DrawnPrimitive>& m_log;
};

MxTrialDrawing::MxTrialDrawing(const QPainter& like)
{
    const QPaintDevice* device = like.device();
    m_device = std::make_unique<Device>(device ? device->logicalDpiX() : 96, device ? device->logicalDpiY() : 96);
    m_painter = std::make_unique<QPainter>(m_device.get());
    m_canvas = std::make_unique<Recorder>(*m_painter, m_log);
    TrialPainters().insert(m_painter.get());
}

MxTrialDrawing::~MxTrialDrawing()
{
    // The address is taken out before the painter is freed; otherwise a later painter at the same
    // address would pass for a trial.
    TrialPainters().remove(m_painter.get());
    // The canvas refers to the painter and to the log, so it goes while both still exist; the
    // painter is then ended while its device is alive.
    m_canvas.reset();
    m_painter->end();
}

QPainter& MxTrialDrawing::Painter()
{
    return *m_painter;
}

bool MxTrialDrawing::IsTrial(const QPainter& painter)
{
    return TrialPainters().contains(&painter);
}

bool MxTrialDrawing::Readable(const QRect& room, const QList<int>& placed) const
{
    return DrawnFiguresReadable(m_log, room, placed);
}

bool DrawnFiguresReadable(const QList<DrawnPrimitive>& log, const QRect& room, const QList<int>& placed)
{
    QList<Figure> texts;
    QList<Figure> legends;
    for (int i = 0; i < log.size(); ++i) {
        const DrawnPrimitive& p = log.at(i);
        // Leaves out the texts as well as the box of a legend the user placed, so neither can fail
        // the layout.
        if (placed.contains(p.element))
            continue;
        if (p.kind == QLatin1String("text") && p.points.size() >= 3 && !p.text.trimmed().isEmpty()) {
            // Points 1 and 2 of a text are the opposite corners of its box.
            const QRect box(p.points.at(1), p.points.at(2));
            if (box.width() <= 1 || box.height() <= 1)
                continue;
            if (!room.contains(box))
                return false;
            texts << Figure{i, p.element, box, p.text};
        } else if (p.kind == QLatin1String("box") && IsLegendBoxElement(p.element) && p.points.size() == 4) {
            legends << Figure{i, p.element, QPolygon(p.points).boundingRect(), QString()};
        }
    }
    // A fill drawn round an inner rectangle paints over the texts drawn
    // before it between the two.
    for (int i = 0; i < log.size(); ++i) {
        const DrawnPrimitive& p = log.at(i);
        if (p.kind != QLatin1String("fill-between") || p.points.size() != 8)
            continue;
        // The first four points are the outer rectangle and the last four the inner one. The inner
        // is grown by a pixel so that a text touching its edge still counts as inside.
        const QRect outer = QPolygon(p.points.mid(0, 4)).boundingRect();
        const QRect inner = QPolygon(p.points.mid(4, 4)).boundingRect().adjusted(-1, -1, 1, 1);
        for (const Figure& text : texts)
            if (text.order < i && Cover(text.box, outer) && !inner.contains(text.box))
                return false;
    }
    for (qsizetype a = 0; a < texts.size(); ++a)
        for (qsizetype b = a + 1; b < texts.size(); ++b) {
            const Figure& one = texts.at(a);
            const Figure& other = texts.at(b);
            // The same text on the same box (two axes sharing their zero)
            // reads as one.
            if (Cover(one.box, other.box) && !(one.box == other.box && one.text == other.text))
                return false;
        }
    for (const Figure& text : texts) {
        // The first legend of the same element that holds the whole text is its own. A text that
        // sticks out of its legend finds none, so overlapping that box then counts as a clash.
        const Figure* own = nullptr;
        for (const Figure& legend : legends)
            if (!own && legend.element == text.element && legend.box.contains(text.box))
                own = &legend;
        for (const Figure& legend : legends)
            if (&legend != own && Cover(legend.box, text.box))
                return false;
    }
    for (qsizetype a = 0; a < legends.size(); ++a) {
        for (qsizetype b = a + 1; b < legends.size(); ++b)
            if (Cover(legends.at(a).box, legends.at(b).box))
                return false;
        const Figure& legend = legends.at(a);
        // Stops at the legend's own place in the log: curves drawn later lie on top of the box and
        // are not hidden by it.
        for (int i = 0; i < legend.order; ++i) {
            const DrawnPrimitive& p = log.at(i);
            if (!IsCurveElement(p.element))
                continue;
            // A marker is judged by its first point alone, one pixel inside the border, so one
            // that merely touches the edge passes.
            if (p.kind == QLatin1String("marker") && !p.points.isEmpty()
                && legend.box.adjusted(1, 1, -1, -1).contains(p.points.first()))
                return false;
            if (p.kind == QLatin1String("line"))
                for (qsizetype k = 1; k < p.points.size(); ++k)
                    if (SegmentMeetsBox(p.points.at(k - 1), p.points.at(k), legend.box))
                        return false;
        }
    }
    return true;
}

bool IsLegendBoxElement(int element)
{
    return element == kGeChartTitle || element == kGeSeriesLegend || element == kGeTrendLegend
        || element == kGeMeanLegend || element == kGeCategoryLegend || element == kGeZScaleLegend;
}

bool IsCurveElement(int element)
{
    return element == kGeMarkerLine || element == kGeTrendLine || element == kGeMarker
        || element == kGeMarkerOutlier || element == kGeSumOfCurves;
}

bool SegmentMeetsBox(QPoint a, QPoint b, const QRect& box)
{
    const QRect inner = box.adjusted(1, 1, -1, -1);
    // A box two pixels wide or high, or less, has no inside to cross.
    if (inner.isEmpty())
        return false;
    if (inner.contains(a) || inner.contains(b))
        return true;
    const QLineF line(a, b);
    const QPointF corners[] = {inner.topLeft(), inner.topRight(), inner.bottomRight(), inner.bottomLeft()};
    // With both ends outside, the segment can reach the inside only through an edge. For an inside
    // of 1 to 9 both ways, (-5, 5) to (15, 5) meets the left edge at x = 1. The modulo joins the
    // last corner to the first.
    for (int i = 0; i < 4; ++i)
        if (line.intersects(QLineF(corners[i], corners[(i + 1) % 4]), nullptr) == QLineF::BoundedIntersection)
            return true;
    return false;
}
