#pragma once

// The chart axes of Trabex's charts.  An axis of a selectivity chart reads
// only the settings of its meta-series from a configuration: the charts
// make their meta-series in code, so loading never adds series.

#include "charts/axes/ChartAxis.h"

class MxSelPlotApp;
class TBChart;

class TBAxis : public MxChartAxis
{
    Q_OBJECT
public:
    using MxChartAxis::MxChartAxis;

    // The chart as a selectivity chart and its data set; none outside one.
    TBChart* GetTBChart() const;
    MxSelPlotApp* GetSelPlotApp() const;

    // The k-th "series" element (k = its preceding "series" siblings)
    // opens the k-th meta-series of the axis; other elements, and series
    // the axis does not have, are ignored.  Answers none: nothing is added.
    AVisibleNodeComponentImpl* CreateChild(const XmlElement& element) override;
};

// The gears of the selected range as categories.
class MeshAxis : public TBAxis
{
    Q_OBJECT
public:
    using TBAxis::TBAxis;

    // Gear word + "-size" while the default label is used and the word is
    // not empty; otherwise the library's label.
    QString GetLabelText() const override;
    // Last gear - first gear + 1.
    int GetCategoryCount() const override;
    // The data set's gear value caption.
    QString GetIntervalSeriesCaption() const override;
};

// The gear axis of the fitted chart, which shows r² per gear.
class FittedMeshAxis : public MeshAxis
{
    Q_OBJECT
public:
    using MeshAxis::MeshAxis;

    int GetDecimals() override { return 3; }
    QString GetIntervalSeriesCaption() const override;
};

// The length classes as categories.
class LengthAxis : public TBAxis
{
    Q_OBJECT
public:
    using TBAxis::TBAxis;

    // The length unit while the default label is used.
    QString GetLabelText() const override;
    int GetCategoryCount() const override;
    // The class width on a continuous axis, else 1.
    int GetIntervalStep() const override;
};

// The length axis of the selection curves, whose interval values are the
// gear labels at their modes.
class CatchProbLengthAxis : public LengthAxis
{
    Q_OBJECT
public:
    using LengthAxis::LengthAxis;

    // Gear word + "-size".
    QString GetIntervalSeriesCaption() const override;
};
