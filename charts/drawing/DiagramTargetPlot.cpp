/*
 * Collects what a drawing has to tell the user and hands it over after painting: a plot keeps a
 * list while it draws, RenderDiagramTarget empties that list once its painter is gone, and
 * ShowDrawingNotices turns the result into message boxes.
 */
#include "charts/drawing/DiagramTargetPlot.h"

#include <QImage>
#include <QPainter>

#include "charts/base/Diagram.h"
#include "charts/drawing/GraphCanvas.h"

MxDiagramTargetPlot::MxDiagramTargetPlot(IGraphLayout* layout)
    : MxDirectedGraphObject(1.0, 0, false, QPointF(0, 0), layout)
{
}

QStringList NoticeTexts(const MxDrawingNotices& notices)
{
    QStringList texts;
    for (const MxDrawingNotice& notice : notices)
        texts << notice.Text;
    return texts;
}

void MxDiagramTargetPlot::AddDrawingNotice(const QString& text, MsgKind kind)
{
    // Only the text is compared, so a repeat with another kind is dropped and the kind given first
    // stays.
    for (const MxDrawingNotice& notice : m_notices)
        if (notice.Text == text)
            return;
    m_notices << MxDrawingNotice{kind, text};
}

MxDrawingNotices MxDiagramTargetPlot::TakeNotices()
{
    MxDrawingNotices notices;
    notices.swap(m_notices);
    return notices;
}

void ShowDrawingNotices(const MxDrawingNotices& notices)
{
    for (const MxDrawingNotice& notice : notices)
        MessageService::instance().ask(notice.Kind, notice.Text, MsgButtons::Ok);
}

MxDrawingNotices RenderDiagramTarget(IDiagramTarget* target, QImage& image, const QRectF& rect, double scale)
{
    if (!target || image.isNull())
        return {};
    std::unique_ptr<MxDiagramTargetPlot> plot = target->CreatePlot(nullptr);
    if (!plot)
        return {};
    {
        // Declared in this order the canvas is destroyed before the painter it was made from, and
        // both before the notices are taken.
        QPainter painter(&image);
        PainterCanvas canvas(painter);
        plot->Draw(painter, rect, scale);
    }
    return plot->TakeNotices();
}
