#include "selectivity/CatchProbDiagramPlot.h"

#include "charts/MetaSeries.h"
#include "selectivity/SelPlotApp.h"

double LengthToClassPosition(const MxSelPlotApp& app, bool continuous, double length)
{
    if (continuous)
        return length;
    const int count = app.GetLengthClassCount();
    if (count < 2)
        return 0;
    const double first = app.LengthClasses.At(1);
    const double last = app.LengthClasses.At(count);
    return (length - first) * (count - 1) / (last - first);
}

ExcludedStyle ExcludedStyleOf(const AMxMetaSeries*)
{
    return {};
}

void CatchProbDiagramPlot::DrawBackground(QPainter& canvas, const QRectF& outer, const QRectF& inner)
{
    MxDiagramPlot::DrawBackground(canvas, outer, inner);
}

void CatchProbCoordSystem::DrawPass(QPainter& canvas, int pass, int index)
{
    MxCoordSystem::DrawPass(canvas, pass, index);
}

void CatchProbCoordSystem::DrawMarkerLine(QPainter& canvas, int index, double xValue, double yValue, double fromX,
                                          double fromY, double toX, double toY)
{
    MxCoordSystem::DrawMarkerLine(canvas, index, xValue, yValue, fromX, fromY, toX, toY);
}

bool CatchProbCoordSystem::IsCombinedCurve() const
{
    return MetaSeriesPosition() == 0;
}

int CatchProbCoordSystem::MetaSeriesPosition() const
{
    return -1;
}

void CatchProbXAxis::DrawAxis(QPainter& canvas, bool xAxisUp, bool xAxisLeft)
{
    MxIntervalAxis::DrawAxis(canvas, xAxisUp, xAxisLeft);
}
