/*
 * A QPainter on the device draws through the device's one engine, which stores text and lines
 * mapped to device coordinates and drops pixmaps, rectangles and polygons. Entries add up over
 * successive painters until Clear.
 */
#pragma once

// A paint device that keeps what is drawn on it as boxes instead of pixels:
// each text with the box it covers, its font and the clip it was drawn in,
// and each line.  Tests of cells read what a cell shows from it.

#include <vector>

#include <QFont>
#include <QFontMetricsF>
#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QTextItem>

struct TDrawnText
{
    QString Text;
    QRectF Box;   // the text's advance by its ascent + descent, in device units
    QFont Font;
    QRectF Clip;  // the painter's clip then (empty: none)
};

class TextRecordingEngine : public QPaintEngine
{
public:
    // Claiming all features leaves transforms to the engine: coordinates arrive as the caller gave
    // them, and the draw methods map them.
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Nothing is tracked here, since the draw methods ask the painter for its transform, clip and
    // pen at the moment of drawing.
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        const QTransform transform = painter()->combinedTransform();
        // The point lies on the baseline, so the box starts one ascent above it: baseline 20,
        // ascent 12 and descent 3 give a top of 8 and a height of 15.
        const QRectF box(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        QRectF clip;
        // The clip's bounding rectangle is in logical coordinates and needs the same mapping as
        // the box to be comparable with it. A clip of another shape is kept as its bounds.
        if (painter()->hasClipping())
            clip = transform.mapRect(painter()->clipBoundingRect());
        texts.push_back({item.text(), transform.mapRect(box), item.font(), clip});
    }
    void drawLines(const QLineF* drawn, int count) override
    {
        const QTransform transform = painter()->combinedTransform();
        for (int i = 0; i < count; ++i)
            lines.push_back({transform.map(drawn[i]), painter()->pen()});
    }
    void drawLines(const QLine* drawn, int count) override
    {
        // Passed on one by one to the overload above, so integer lines are mapped and stored in
        // the same form.
        for (int i = 0; i < count; ++i) {
            const QLineF line(drawn[i]);
            drawLines(&line, 1);
        }
    }
    // Borders drawn as rectangles therefore do not appear among the lines.
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }

    struct TDrawnLine
    {
        QLineF Line;
        QPen Pen;
    };
    std::vector<TDrawnText> texts;
    std::vector<TDrawnLine> lines;
};

class TextRecordingDevice : public QPaintDevice
{
public:
    TextRecordingDevice(int width, int height, int dpi = 96) : m_width(width), m_height(height), m_dpi(dpi) {}
    ~TextRecordingDevice() override = default;
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const std::vector<TDrawnText>& Texts() const { return m_engine.texts; }
    const std::vector<TextRecordingEngine::TDrawnLine>& Lines() const { return m_engine.lines; }
    void Clear()
    {
        m_engine.texts.clear();
        m_engine.lines.clear();
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_width;
        case PdmHeight: return m_height;
        // Pixels times 25.4 over dpi in whole numbers, rounded down: 960 pixels at 96 dpi are
        // 243840 / 960 = 254 mm. The dpi must not be zero.
        case PdmWidthMM: return m_width * 254 / (10 * m_dpi);
        case PdmHeightMM: return m_height * 254 / (10 * m_dpi);
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return m_dpi;
        case PdmDevicePixelRatio: return 1;
        // The ratio of 1 in Qt's scaled integer form.
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return QPaintDevice::metric(metric);
        }
    }

private:
    int m_width;
    int m_height;
    int m_dpi;
    // Mutable because paintEngine() is const in QPaintDevice yet hands out a pointer through which
    // the painter changes the engine.
    mutable TextRecordingEngine m_engine;
};
