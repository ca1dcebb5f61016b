#include "charts/drawing/DiagramTargetPlot.h"

#include <QImage>
#include <QPainter>

#include "charts/base/Diagram.h"
#include "charts/drawing/GraphCanvas.h"

MxDiagramTargetPlot::MxDiagramTargetPlot(IGraphLayout* layout)
    : MxDirectedGraphObject(1.0, 0, false, QPointF(0, 0), layout)
{
}

void MxDiagramTargetPlot::AddDrawingNotice(const QString& text)
{
    if (!m_notices.contains(text))
        m_notices << text;
}

QSizeF MxDiagramTargetPlot::ReadableSize(QPainter& canvas, const QRectF& rect, double scale)
{
    (void)canvas;
    (void)scale;
    return rect.size();
}

bool MxDiagramTargetPlot::ReadableAt(QPainter& canvas, const QRectF& rect, double scale)
{
    (void)canvas;
    (void)rect;
    (void)scale;
    return true;
}

QStringList MxDiagramTargetPlot::TakeNotices()
{
    QStringList notices;
    notices.swap(m_notices);
    return notices;
}

QStringList RenderDiagramTarget(IDiagramTarget* target, QImage& image, const QRectF& rect, double scale)
{
    if (!target || image.isNull())
        return {};
    std::unique_ptr<MxDiagramTargetPlot> plot = target->CreatePlot(nullptr);
    if (!plot)
        return {};
    {
        QPainter painter(&image);
        PainterCanvas canvas(painter);
        plot->Draw(painter, rect, scale);
    }
    return plot->TakeNotices();
}
