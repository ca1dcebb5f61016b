/*
 * Keeps a registry from painter to living canvas, so that code holding only a QPainter can find
 * the canvas to measure with. The constructor enters a canvas there and the destructor takes it
 * out. TextSize, Ascent and the base WidestText share one list of font metrics per canvas, while
 * PainterCanvas hands WidestText to a measurement by device.
 */
#include "charts/drawing/GraphCanvas.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>

#include "charts/drawing/TextWidthMemo.h"

namespace {

// The canvases alive, by painter (drawing happens on the GUI thread only).
QHash<const QPainter*, MxGraphCanvas*>& AttachedCanvases()
{
    static QHash<const QPainter*, MxGraphCanvas*> canvases;
    return canvases;
}

}  // namespace

MxGraphCanvas::MxGraphCanvas(QPainter& painter) : m_painter(painter)
{
    m_previous = AttachedCanvases().value(&painter, nullptr);
    AttachedCanvases().insert(&painter, this);
}

MxGraphCanvas::~MxGraphCanvas()
{
    // Canvases on one painter nest: the one attached before takes over again, so they must be
    // destroyed in reverse order of creation.
    if (m_previous)
        AttachedCanvases().insert(&m_painter, m_previous);
    else
        AttachedCanvases().remove(&m_painter);
}

MxGraphCanvas* MxGraphCanvas::Of(const QPainter& painter)
{
    return AttachedCanvases().value(&painter, nullptr);
}

const QFontMetrics& MxGraphCanvas::Metrics(const QFont& font)
{
    for (const auto& known : m_metrics)
        if (known.first == font)
            return known.second;
    // The returned reference points into the list, and a later append may move its items: finish
    // with it before asking for another font.
    m_metrics.append({font, QFontMetrics(font, m_painter.device())});
    return m_metrics.last().second;
}

QSize MxGraphCanvas::TextSize(const QFont& font, const QString& text)
{
    const QFontMetrics& metrics = Metrics(font);
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

int MxGraphCanvas::Ascent(const QFont& font)
{
    return Metrics(font).ascent();
}

int MxGraphCanvas::WidestText(const QFont& font, int count, const std::function<QString(int)>& text)
{
    int widest = 0;
    for (int i = 0; i < count; ++i)
        if (const QString t = text(i); !t.isNull())
            widest = std::max(widest, TextSize(font, t).width());
    return widest;
}

int PainterCanvas::WidestText(const QFont& font, int count, const std::function<QString(int)>& text)
{
    return WidestTextOnDevice(font, Painter().device(), count, text);
}
