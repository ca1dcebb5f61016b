#pragma once

#include <QRectF>
#include <QStringList>

#include "charts/drawing/DirectedGraphObject.h"
#include "core/base/MessageService.h"

class IDiagramTarget;
class QImage;

// What a drawing has to tell the user, in a box of its kind: a notice (a
// growth parameter missing) or a warning (a fit the drawing made failed).
struct MxDrawingNotice
{
    MsgKind Kind = MsgKind::Information;
    QString Text;

    bool operator==(const MxDrawingNotice&) const = default;
};
using MxDrawingNotices = QList<MxDrawingNotice>;

// The texts of Notices, in their order.
QStringList NoticeTexts(const MxDrawingNotices& notices);

// The plot of a chart or diagram: a drawing object made for one drawing,
// drawn once and freed.  What the drawing has to tell the user (a missing
// growth parameter, say) is collected as notices: nothing opens a box while
// a picture is painted, the caller shows them once the painter has ended.
//
//   std::unique_ptr<MxDiagramTargetPlot> plot = chart->CreatePlot(nullptr);
//   plot->Draw(painter, QRectF(0, 0, 799, 599), 1.0);
//   MxDrawingNotices notices = plot->TakeNotices();
class MxDiagramTargetPlot : public MxDirectedGraphObject
{
public:
    explicit MxDiagramTargetPlot(IGraphLayout* layout);

    virtual void Draw(QPainter& canvas, const QRectF& rect, double scale) = 0;

    // A notice for the user, kept once per text.
    void AddDrawingNotice(const QString& text, MsgKind kind = MsgKind::Information);
    // The notices of the drawings so far, emptied.
    MxDrawingNotices TakeNotices();

private:
    MxDrawingNotices m_notices;
};

// Draws a chart or diagram into Rect of the image at the object scale,
// outside any paint event: makes the target's plot, paints it with a
// painter of its own, frees the plot and hands back the drawing's notices.
// The caller shows them (ShowDrawingNotices) after this returns, when the
// painter has ended.  A target without a plot draws nothing.
MxDrawingNotices RenderDiagramTarget(IDiagramTarget* target, QImage& image, const QRectF& rect, double scale);

// Shows each notice through the message service, in a box of its kind.
void ShowDrawingNotices(const MxDrawingNotices& notices);
