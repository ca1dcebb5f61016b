#pragma once

// The chart objects as they see each other: the chart, its three axes,
// the meta-series on an axis and the data series a meta-series shows.
// Each names the others in what it answers (a chart its axes, an axis its
// meta-series and category series, a meta-series its axis), so they are
// declared together, below the folders that implement them: the
// meta-series (series/), the chart axis and its data series (axes/) and
// the chart (diagrams/).  Trends and regions see less of them
// (ChartInterfaces.h).

#include <memory>

#include <QList>
#include <QObject>
#include <QPointF>
#include <QStringList>

#include "charts/base/ChartInterfaces.h"
#include "charts/base/IGraphLayout.h"
#include "core/nodes/DynamicCollection.h"
#include "core/nodes/VisibleNode.h"

class AMxMetaSeries;
class IChart;
class MxSeriesRegion;
class MxTrend;
class XmlElement;

// The axis numbers of a chart.
namespace ChartAxisIndex {
enum : int {
    Y = 0,        // the first Y axis
    X = 1,
    SecondY = 2,  // the second Y axis; the Z scale of a multiple-Y chart
};
}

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

// A data series of a chart: the points one meta-series shows on one page
// (owned by the meta-series), or the categories of a category axis (owned
// by the chart, then without a meta-series).  The chart builds them from
// its meta-series; trends, regions, the meta-series and the control pane
// ask them what is declared here.
class AMxSeries : public QObject, public IMxCategorySeries
{
public:
    using QObject::QObject;

    // The number of visible points (0 for an empty category series).
    virtual int GetCount() const = 0;
    // The label of category Index (what lists of categories show).
    virtual QString GetCategoryLabel(int index) const = 0;
    // Some point took a missing (or zero) x from the X meta-series, as the
    // last totals and range calculation found.
    virtual bool HasMissingX() const = 0;
    // Some point has no plotted value (set together with HasMissingX).
    virtual bool HasUnplottedX() const = 0;
    // Refills the series' trend instances from its usable points, one per
    // weight power of the meta-series' trend (three for the 95 % band),
    // and fits them when Fit is set.
    virtual void CalculateTrends(bool fit) = 0;
    // One line per category of the axis: the number (a leading blank
    // below 10), ": ", the page label and " - " when there is one, and the
    // category label.
    virtual void GetLegendText(QStringList& lines) const = 0;
};

// One of the three axes of a chart: a collection node that creates and owns
// the meta-series drawn against it (the "series" children, in list order).
// The concrete axis keeps the scale settings and answers the queries
// below; the meta-series, its pages and the control pane use only these.
//
// A chart makes its axes with itself and the axis number:
//   auto* axis = CreateNode<MxChartAxis>({.Owner = chartNode, ...}, chart, ChartAxisIndex::X);
class AMxChartAxis : public MxDynamicCollectionImpl,
                     public IMxAxisScale,
                     public IMxChartSelection,
                     public IGraphLayoutOwner
{
    Q_OBJECT
public:
    AMxChartAxis(IChart* chart, int axisIndex) : m_chart(chart), m_axisIndex(axisIndex) {}

    // 0 Y, 1 X, 2 second Y.
    int GetAxisIndex() const { return m_axisIndex; }
    // The chart that owns the axis (the scale view trends and regions
    // use); GetOwnerChart gives it with all its operations.
    IMxChartScale* GetChart() const override;
    IChart* GetOwnerChart() const { return m_chart; }
    // The meta-series of the axis in list order (the palette index of the
    // one at position k is k).
    virtual QList<AMxMetaSeries*> GetSeriesList() const;

    // The data series that supplies the categories; may be none.
    AMxSeries* GetCategorySeries() const override = 0;
    // The values are day numbers.
    virtual bool IsDateAxis() const = 0;
    // A Y axis, or axis 2 of a double-Y chart.
    virtual bool IsScaleAxis() const = 0;
    // The number of categories; 0 when the axis is not bound to data.
    virtual int GetCategoryCount() const = 0;
    // The option "Split series".
    virtual bool GetSplitSeries() const = 0;
    // 0 East, 1 North, 2 West, 3 South.
    virtual int GetDirection() const = 0;
    // Recomputes the default limits from the series of the axis and of the
    // linked charts.
    virtual void AutoScale() = 0;
    // The length factor of the axis (a value above 10 becomes 1).
    virtual double GetZoom() const = 0;
    virtual void SetZoom(double factor) = 0;
    // A category axis with a fixed interval step, and the number of
    // categories between its minimum and maximum.
    virtual bool HasFixedIntervals() const = 0;
    virtual int GetRangeCategoryCount() const = 0;

    // The "series" children are meta-series; other elements are skipped.
    AVisibleNodeComponentImpl* CreateChild(const XmlElement& element) override;

    // IGraphLayoutOwner: the layouts below the axis' layout are those of
    // its meta-series, recoloured by their position; it stands for the
    // same-numbered axis of every linked chart.
    int GetLayoutSubObjectCount() const override;
    IGraphLayout* GetLayoutSubObject(int index) const override;
    int GetLayoutSubObjectPalette(int index) const override { return index; }
    QList<IGraphLayout*> GetLinkedLayouts() const override;

private:
    IChart* m_chart;
    int m_axisIndex;
};

// Whether an axis seen through its scale view holds day numbers (a chart
// axis that is a date axis); false for none.
bool IsDateScale(const IMxAxisScale* axis);

// One series of a chart as the user sees and configures it: it hangs on a
// chart axis and carries the display options of the series, its graph
// layout, its trend and a selection region.  The points it shows are held
// by its data series (AMxSeries), which the chart builds from it.
class AMxMetaSeries : public AVisibleNodeComponentImpl, public IMxMetaSeriesPlane
{
    Q_OBJECT
public:
    virtual bool GetShowSeries() const = 0;
    virtual bool GetShowLegend() const = 0;
    virtual bool GetShowSEInterval() const = 0;
    virtual bool GetShowSDInterval() const = 0;
    virtual bool GetShowCI() const = 0;
    virtual bool GetShowCIBand() const = 0;
    virtual bool GetIntervalCrossBars() const = 0;
    virtual bool GetUpperLimitOnly() const = 0;
    virtual bool GetBarPlot() const = 0;
    virtual bool GetSmoothedAreaBars() const = 0;
    virtual bool GetInterpolateAreaBars() const = 0;
    virtual bool GetRestructured() const = 0;
    virtual bool GetPlotVBGF() const = 0;
    virtual bool GetLinePlot() const = 0;
    virtual bool GetScatterPlot() const = 0;
    virtual bool GetBubblePlot() const = 0;
    virtual bool GetInterpolateLines() const = 0;
    virtual bool GetShowSampleSize() const = 0;
    virtual bool GetVerticalText() const = 0;
    virtual bool GetShowXY() const = 0;
    virtual bool GetShowTrend() const = 0;
    virtual bool GetShowYDeviation() const = 0;
    virtual bool GetShowTrendLegend() const = 0;
    virtual bool GetFixedTrendLegendPos() const = 0;
    // (x, y) as fractions of the chart.
    virtual QPointF GetTrendLegendPos() const = 0;
    virtual bool GetShowTrendCI() const = 0;
    virtual bool GetLineBetweenExcluded() const = 0;
    virtual bool GetShowExcludedPoints() const = 0;
    virtual bool GetShowExcludedRegions() const = 0;
    virtual bool GetShowOutliers() const = 0;
    virtual bool GetShowTotals() const = 0;
    virtual bool GetUseSelectionRegion() const = 0;
    virtual MxSeriesRegion* GetSelectionRegion() const = 0;
    // The gap between interval bars, percent.
    virtual int GetGapWidth() const = 0;
    virtual bool GetApplyScale() const = 0;
    virtual double GetScaleFactor() const = 0;
    virtual bool GetApplyInvert() const = 0;
    virtual double GetInvertLimit() const = 0;

    // The owning chart axis (the series' y axis).
    AMxChartAxis* GetAxis() const override = 0;
    // The data series, one per page, as the chart built them.
    virtual QList<AMxSeries*> GetSeriesList() const = 0;
    virtual MxTrend* GetTrend() const = 0;
    // False only on axis 2 of a multiple-Y chart (plot types 2 and 5): the
    // x axis of the series is then chart axis 0, else axis 1.
    bool UsesAxisScale() const override = 0;
    // The values are means (the analyses' series answer it).
    virtual bool IsMeanSeries() const = 0;
    // The points carry their sample size (set by whoever fills the data).
    virtual bool HasSampleSize() const = 0;
    virtual bool IsValid() const = 0;

    virtual void SetShowSeries(bool value) = 0;
    virtual void SetShowLegend(bool value) = 0;
    virtual void SetShowSEInterval(bool value) = 0;
    virtual void SetShowSDInterval(bool value) = 0;
    virtual void SetShowCI(bool value) = 0;
    virtual void SetShowCIBand(bool value) = 0;
    virtual void SetIntervalCrossBars(bool value) = 0;
    virtual void SetUpperLimitOnly(bool value) = 0;
    virtual void SetBarPlot(bool value) = 0;
    virtual void SetSmoothedAreaBars(bool value) = 0;
    virtual void SetInterpolateAreaBars(bool value) = 0;
    virtual void SetRestructured(bool value) = 0;
    virtual void SetPlotVBGF(bool value) = 0;
    virtual void SetLinePlot(bool value) = 0;
    virtual void SetScatterPlot(bool value) = 0;
    virtual void SetBubblePlot(bool value) = 0;
    virtual void SetInterpolateLines(bool value) = 0;
    virtual void SetShowSampleSize(bool value) = 0;
    virtual void SetVerticalText(bool value) = 0;
    virtual void SetShowXY(bool value) = 0;
    virtual void SetShowTrend(bool value) = 0;
    virtual void SetShowYDeviation(bool value) = 0;
    virtual void SetShowTrendCI(bool value) = 0;
    virtual void SetShowTrendLegend(bool value) = 0;
    virtual void SetFixedTrendLegendPos(bool value) = 0;
    virtual void SetTrendLegendPos(const QPointF& pos) = 0;
    virtual void SetLineBetweenExcluded(bool value) = 0;
    virtual void SetShowExcludedPoints(bool value) = 0;
    virtual void SetShowExcludedRegions(bool value) = 0;
    virtual void SetShowOutliers(bool value) = 0;
    virtual void SetShowTotals(bool value) = 0;
    virtual void SetUseSelectionRegion(bool value) = 0;
    virtual void SetGapWidth(int value) = 0;
    virtual void SetApplyScale(bool value) = 0;
    virtual void SetScaleFactor(double value) = 0;
    virtual void SetApplyInvert(bool value) = 0;
    virtual void SetInvertLimit(double value) = 0;
    virtual void SetHasSampleSize(bool value) = 0;

    // Whether the trend page offers the type for the method.
    virtual bool IsTrendTypeAllowed(bool analytic, int type) const = 0;
};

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
