#pragma once

#include <array>
#include <memory>
#include <vector>

#include <QList>
#include <QPointF>
#include <QString>

class IMxCatchAnalysis;
class MxSeriesId;

// The rules of the "Chart type setup" page of an analysis chart, without
// widgets: which plot axes and scatter texts each chart type offers, how a
// series spanning all classes becomes one series per class, how the legend
// position is read, and how the page's series list is carried back onto
// the chart's meta-series.  The chart types and their dimensions are
// those of analyses/AnalysisChart.h.  The page
// (analyses/ui/AnalysisChartFrame.h) fills its controls from these and
// applies through them.
//
//   auto plan = PlanChartSeriesApply({{metaA, metaB}, {}}, items);
//   for (const auto& step : plan.Existing) ...   // keep or take out
//   for (int item : plan.NewItems) ...           // new meta-series

// Switching the page from the chart's stored type 0 to type 1 only
// refills the plot-axis combo: dimensions and series stay.
bool ChartTypeChangeKeepsSeries(int newType, int storedType);

// The plot axes a series of the chosen type can be drawn against.
struct MxPlotAxisItem
{
    QString Text;
    int Axis;
};
struct MxPlotAxisChoice
{
    QList<MxPlotAxisItem> Items;
    int Selected = 0;  // index into Items
};
// Multiple-Y types: "Y" (axis 0) only when a Y dimension is chosen and its
// report axis is ordered, then "Z" (axis 2), "Z" selected; double-Y types
// "Y1" and "Y2"; the others "Y".
MxPlotAxisChoice ChartTypePlotAxes(int plotType, bool yDimensionChosen, bool yAxisOrdered);

// The texts of the scatter series label and of the series group, and
// whether the scatter series can be chosen at all.
struct MxScatterTexts
{
    QString Label;
    QString SeriesGroup;
    bool Enabled;
};
MxScatterTexts ChartTypeScatterTexts(int plotType);

// "U&pdate category captions automatically" is offered when a table
// dimension other than X has at least one group.
bool CategoryCaptionsUpdatable(int xDim, const std::array<int, 3>& groupCounts);

// A series id whose class on one or two dimensions is "all classes" (-2)
// becomes one copy per class: with two such dimensions every pair, the
// first dimension outer; with one, every class.  Without such a dimension
// the id itself comes back.  GroupCounts are the classes of rows, columns
// and pages.
std::vector<std::unique_ptr<MxSeriesId>> ExpandAllClassesSeries(IMxCatchAnalysis* analysis,
                                                                std::unique_ptr<MxSeriesId> id,
                                                                const std::array<int, 3>& groupCounts);

// A legend position edit read as a fraction of the chart (the edit shows
// percent, the locale's decimal separator); false when it is no number.
bool ReadLegendPercent(const QString& text, double& fraction);
// Both edits, or EConvertError "'<text>' is not a valid number" for the
// first that is no number.
QPointF ReadLegendPosition(const QString& left, const QString& top);

// One entry of the page's series list as the apply sees it: the
// meta-series it was made from (none for an added one) and the chart axis
// it is to be drawn against.
struct MxChartSeriesItem
{
    const void* Source = nullptr;
    int Axis = 0;
};
// What becomes of the chart's meta-series: each existing one, axis 0 from
// last to first and then axis 2, either takes the id and caption of the
// list item made from it (Item >= 0) or is taken off its axis (Item -1);
// the remaining items, in list order, become new meta-series numbered from
// FirstNumber upward.
struct MxChartSeriesPlan
{
    struct Step
    {
        int Axis;
        int Index;  // in the axis' meta-series list as it was
        int Item;   // -1: taken off
    };
    std::vector<Step> Existing;
    std::vector<int> NewItems;
    int FirstNumber = 0;
};
// Existing[0] lists the meta-series of axis 0, Existing[1] those of axis 2.
MxChartSeriesPlan PlanChartSeriesApply(const std::array<QList<const void*>, 2>& existing,
                                       const QList<MxChartSeriesItem>& items);
