#pragma once

#include <QRectF>
#include <QStringList>

#include "charts/drawing/DirectedGraphObject.h"

class IDiagramTarget;
class QImage;

// The plot of a chart or diagram: a drawing object made for one drawing,
// drawn once and freed.  What the drawing has to tell the user (a missing
// growth parameter, say) is collected as notices: nothing opens a box while
// a picture is painted, the caller shows them once the painter has ended.
//
//   std::unique_ptr<MxDiagramTargetPlot> plot = chart->CreatePlot(nullptr);
//   plot->Draw(painter, QRectF(0, 0, 799, 599), 1.0);
//   QStringList notices = plot->TakeNotices();
class MxDiagramTargetPlot : public MxDirectedGraphObject
{
public:
    explicit MxDiagramTargetPlot(IGraphLayout* layout);

    virtual void Draw(QPainter& canvas, const QRectF& rect, double scale) = 0;

    // The least size, not smaller than Rect's, at which the target draws
    // all it must to be read (a chart its plot, its key and the tick
    // labels its axes keep), measured without drawing.  A target that
    // draws alike at every size answers Rect's.
    virtual QSizeF ReadableSize(QPainter& canvas, const QRectF& rect, double scale);
    // Whether the target drawn in Rect can be read so.
    virtual bool ReadableAt(QPainter& canvas, const QRectF& rect, double scale);

    // A notice for the user, kept once per text.
    void AddDrawingNotice(const QString& text);
    // The notices of the drawings so far, emptied.
    QStringList TakeNotices();

private:
    QStringList m_notices;
};

// Draws a chart or diagram into Rect of the image at the object scale,
// outside any paint event: makes the target's plot, paints it with a
// painter of its own, frees the plot and hands back the drawing's notices.
// The caller shows them (through the message service) after this returns,
// when the painter has ended.  A target without a plot draws nothing.
QStringList RenderDiagramTarget(IDiagramTarget* target, QImage& image, const QRectF& rect, double scale);
