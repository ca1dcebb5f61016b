#pragma once

#include <memory>

#include <QList>
#include <QPointF>

#include "charts/ChartAxis.h"
#include "charts/ChartInterfaces.h"

class AMxMetaSeries;
class IGraphLayout;
class MxTrend;

// The chart types (plot types).
namespace PlotType {
enum : int {
    CategorySingleY = 0,
    CategoryDoubleY = 1,
    CategoryMultipleY = 2,
    ScatterSingleY = 3,
    ScatterDoubleY = 4,
    ScatterMultipleY = 5,
};
}

// A chart as its axes, meta-series, pages, layouts and the control pane
// see it.  The chart node owns three chart axes (0 Y, 1 X, 2 second Y).
// Legend positions are (x, y) fractions of the chart.
class IChart : public IMxChartScale
{
public:
    // Chart axis 0, 1 or 2; none for another number.
    AMxChartAxis* GetAxis(int index) const override = 0;
    // 0..5, see PlotType.
    virtual int GetPlotType() const = 0;
    // Plot types 2 and 5.
    virtual bool IsMultipleY() const = 0;
    // Plot types 0 and 3.
    virtual bool IsSingleY() const = 0;
    // The charts linked to this one: option changes of a meta-series, the
    // trend page's Apply and the layout page's Apply reach the object at
    // the same place in each of them.
    virtual QList<IChart*> GetLinkedDiagrams() const = 0;
    // The other chart this one stands for; none.
    virtual IChart* GetPlotObject() const = 0;
    // A new trend owned by the meta-series (analysis charts make the
    // subclass that offers the default trend filter).
    virtual std::unique_ptr<MxTrend> CreateTrend(AMxMetaSeries* metaSeries) = 0;
    // The layout the chart's own layout inherits from; none for a plain
    // chart.
    virtual IGraphLayout* GetParentLayout() const = 0;
    // Rebuilds the data series of the meta-series and their trends.
    virtual void UpdateSeries() = 0;
    // Redraws the chart's views.
    virtual void Refresh() = 0;

    virtual bool GetShowSeriesLegend() const = 0;
    virtual QPointF GetSeriesLegendPos() const = 0;
    virtual bool GetDefaultSeriesLegendPos() const = 0;
    virtual void SetSeriesLegendPos(const QPointF& pos) = 0;
    virtual bool GetShowMeanLegend() const = 0;
    virtual QPointF GetMeanLegendPos() const = 0;
    virtual bool GetDefaultMeanLegendPos() const = 0;
    virtual void SetMeanLegendPos(const QPointF& pos) = 0;
};
