// The plots the chart objects make for each drawing.  The chart, the
// diagram and what a diagram shows declare their factories; the bodies
// live here, with the drawing, because a plot is made of the drawing's
// classes (coordinate systems, drawn axes) while the chart objects below
// know them only by name.  Subclasses in the analyses and the selectivity
// program override the factories to draw their own way.

#include <memory>

#include "charts/axes/ChartAxis.h"
#include "charts/diagrams/Chart.h"
#include "charts/base/Diagram.h"
#include "charts/diagrams/DiagramNode.h"
#include "charts/drawing/ChartPlot.h"
#include "charts/drawing/CoordSystem.h"
#include "charts/drawing/DiagramPlot.h"
#include "charts/drawing/DiagramTargetPlot.h"
#include "charts/drawing/IntervalAxis.h"

std::unique_ptr<MxDiagramTargetPlot> IDiagramTarget::CreatePlot(QObject*)
{
    return nullptr;
}

std::unique_ptr<MxDiagramTargetPlot> MxDiagram::CreatePlot(QObject*)
{
    return std::make_unique<MxDiagramPlot>(this);
}

std::unique_ptr<MxDiagramTargetPlot> MxChart::CreatePlot(QObject*)
{
    return std::make_unique<MxChartPlot>(this);
}

std::unique_ptr<MxCoordSystem> MxChart::CreateCoordSystem(IMxCoordSystemPlot* plot, int xAxisIndex, int yAxisIndex,
                                                          MxSeries* series, double extraValue)
{
    return std::make_unique<MxCoordSystem>(plot, xAxisIndex, yAxisIndex, series, extraValue);
}

std::unique_ptr<MxIntervalAxis> MxChart::CreateIntervalAxis(MxChartPlot* plot, MxChartAxis* chartAxis)
{
    return std::make_unique<MxIntervalAxis>(chartAxis, plot ? plot->Scale() : 1.0);
}
