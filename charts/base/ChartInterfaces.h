#pragma once

#include <memory>

#include <QString>

#include "charts/base/ChartOptions.h"

// What trends and series regions need of the chart objects around them.
// The data series, chart axes, charts and meta-series implement these
// narrow views; nothing here owns the objects it hands out.  The full
// objects are declared beside them: the data series (AMxSeries,
// Series.h), the chart axis (AMxChartAxis, ChartAxis.h), the chart (IChart,
// Chart.h), the diagram (IDiagram, Diagram.h), the picture window
// (IMxDiagramTargetView, DiagramTargetView.h) and the meta-series
// (AMxMetaSeries, MetaSeries.h).

class IGraphLayout;
class MxSeriesRegion;
class IMxChartScale;

// Value kinds of a data series point that bound its category interval.
inline constexpr int kSeriesValueLowerBound = 1;
inline constexpr int kSeriesValueUpperBound = 2;

// The data series that supplies the categories of a category axis.
class IMxCategorySeries
{
public:
    virtual ~IMxCategorySeries() = default;
    // The value of the given kind at the category index (0 for the first
    // category); kinds 1 and 2 are the lower and upper bound of the
    // category's x interval.  NaN for an index without a category.
    virtual double GetValue(int index, int valueKind) const = 0;
};

// A chart axis as trends and regions see it.
class IMxAxisScale
{
public:
    virtual ~IMxAxisScale() = default;
    // The chart that owns the axis; may be none.
    virtual IMxChartScale* GetChart() const = 0;
    // The axis range; category axes count in category positions.
    virtual double GetMin() const = 0;
    virtual double GetMax() const = 0;
    // False for a category axis without the option "Continuous".
    virtual bool IsContinuous() const = 0;
    // The data series that supplies the categories; may be none.
    virtual IMxCategorySeries* GetCategorySeries() const = 0;
    // The option "Log transformation".
    virtual bool GetLogTransform() const = 0;
};

// A chart as trends see it.
class IMxChartScale
{
public:
    virtual ~IMxChartScale() = default;
    // Chart axis 0 (Y), 1 (X) or 2 (second Y); may be none.
    virtual IMxAxisScale* GetAxis(int index) const = 0;
    // Logarithms of the chart are base 10 (else natural).
    virtual bool GetLog10() const = 0;
};

// A meta-series as its trend and its regions see it: the plane of its
// points, and the owner of the regions created for its trend.
class IMxMetaSeriesPlane
{
public:
    virtual ~IMxMetaSeriesPlane() = default;
    // The axis that holds the meta-series (its y axis); may be none.
    virtual IMxAxisScale* GetAxis() const = 0;
    // False when the series has its own scale (the second Y axis of a
    // multiple-Y chart); the series' x axis is then chart axis 0.
    virtual bool UsesAxisScale() const = 0;
    // Takes ownership of a region made for the trend's filter list and
    // returns it; the region lives until the meta-series frees it.
    virtual MxSeriesRegion* AdoptRegion(std::unique_ptr<MxSeriesRegion> region) = 0;
};

// The chart of a meta-series, through its y axis; none when unknown.
IMxChartScale* SeriesChart(const IMxMetaSeriesPlane* series);
// The x axis of a meta-series: chart axis 1 when it uses the axis scale,
// else chart axis 0; none when unknown.
IMxAxisScale* SeriesXAxis(const IMxMetaSeriesPlane* series);
// The y axis of a meta-series: the axis that holds it; none when unknown.
IMxAxisScale* SeriesYAxis(const IMxMetaSeriesPlane* series);

// The chart-option protocol of every object of a chart picture (diagram,
// chart, chart axis, meta-series): the control pane and the options menus
// offer, read and switch its options through it, and the graph layout page
// and the layouts' walks reach each object's look through GetLayout.
class IMxChartSelection
{
public:
    virtual ~IMxChartSelection() = default;
    // The caption of any option number (MxChartOption).
    virtual QString GetOptionCaption(int option) const = 0;
    // The options the object offers now.
    virtual MxChartOptionSet GetAvailableOptions() const = 0;
    virtual void SetOption(int option, bool value) = 0;
    // False for an option the object does not keep.
    virtual bool GetOption(int option) const = 0;
    // The object's own graph layout (owned by the object).
    virtual IGraphLayout* GetLayout() const = 0;
};
