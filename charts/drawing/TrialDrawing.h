#pragma once

// A drawing that paints nothing and keeps what would be drawn: every text
// with the box it covers and every legend box, measured as the real
// drawing on the painter it stands in for measures them.  A chart too
// small for its texts draws first on one and takes a plainer layout when a
// reader could not read it:
//
//   MxTrialDrawing trial(painter);
//   plot.DrawLaidOut(trial.Painter(), r, scale);
//   if (!trial.Readable(r.toAlignedRect()))
//       ...                                   // the next, plainer layout

#include <memory>

#include <QList>
#include <QPoint>
#include <QRect>

#include "charts/drawing/GraphCanvas.h"

class QPainter;

class MxTrialDrawing
{
public:
    // Texts are measured at the resolution of Like's device.
    explicit MxTrialDrawing(const QPainter& like);
    ~MxTrialDrawing();
    MxTrialDrawing(const MxTrialDrawing&) = delete;
    MxTrialDrawing& operator=(const MxTrialDrawing&) = delete;

    QPainter& Painter();
    // Whether Painter draws for a trial: a plot drawn inside one does not
    // try its own layouts again.
    static bool IsTrial(const QPainter& painter);

    // No text runs out of Room, covers another or a legend box not its
    // own; no legend box covers another or a curve drawn before it.  The
    // legends of the elements in Placed stand where the user put them:
    // what they cover is the user's choice, not a fault of the layout.
    bool Readable(const QRect& room, const QList<int>& placed = {}) const;

private:
    class Device;
    class Recorder;

    std::unique_ptr<Device> m_device;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<Recorder> m_canvas;
    QList<DrawnPrimitive> m_log;
};

// The rule of Readable over figures as the canvas records them.
bool DrawnFiguresReadable(const QList<DrawnPrimitive>& log, const QRect& room, const QList<int>& placed = {});

// The elements drawn with a box round them (the chart title's and the
// legends'): the texts of the same element inside one belong to it.
bool IsLegendBoxElement(int element);
// The figures of the data a legend box must leave free.
bool IsCurveElement(int element);
// Whether the segment from A to B crosses the inside of Box.
bool SegmentMeetsBox(QPoint a, QPoint b, const QRect& box);
