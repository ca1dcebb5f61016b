#pragma once

#include <QList>

#include "charts/ChartInterfaces.h"
#include "charts/IGraphLayout.h"
#include "charts/Series.h"
#include "core/nodes/DynamicCollection.h"

class AMxMetaSeries;
class IChart;

// The axis numbers of a chart.
namespace ChartAxisIndex {
enum : int {
    Y = 0,        // the first Y axis
    X = 1,
    SecondY = 2,  // the second Y axis; the Z scale of a multiple-Y chart
};
}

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
