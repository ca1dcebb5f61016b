#pragma once

#include <cmath>

#include <QImage>
#include <QPainter>

#include "charts/drawing/GraphCanvas.h"

// A canvas that logs every figure and measures every text as 0.6 x the
// font size per character and the font size high, so geometry tests do
// not depend on the fonts installed.  It paints on an image of its own.
class RecordingCanvas
{
public:
    explicit RecordingCanvas(int width = 800, int height = 600)
        : m_image(width, height, QImage::Format_ARGB32), m_painter(&m_image), m_canvas(m_painter, m_log)
    {
        m_image.fill(Qt::white);
    }

    QPainter& Painter() { return m_painter; }
    const QList<DrawnPrimitive>& Log() const { return m_log; }
    void Clear() { m_log.clear(); }
    QList<DrawnPrimitive> Of(int element) const
    {
        QList<DrawnPrimitive> found;
        for (const DrawnPrimitive& p : m_log)
            if (p.element == element)
                found << p;
        return found;
    }

private:
    class Logging : public MxGraphCanvas
    {
    public:
        Logging(QPainter& painter, QList<DrawnPrimitive>& log) : MxGraphCanvas(painter), m_log(log) {}
        QSize TextSize(const QFont& font, const QString& text) override
        {
            const double size = Size(font);
            return QSize(static_cast<int>(std::lround(0.6 * size * text.size())), static_cast<int>(size));
        }
        int Ascent(const QFont& font) override { return static_cast<int>(0.8 * Size(font)); }
        bool Records() const override { return true; }
        void Record(const DrawnPrimitive& primitive) override { m_log << primitive; }

    private:
        static double Size(const QFont& font)
        {
            return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
        }
        QList<DrawnPrimitive>& m_log;
    };

    QList<DrawnPrimitive> m_log;
    QImage m_image;
    QPainter m_painter;
    Logging m_canvas;
};
