#pragma once

// The data series of Trabex's charts: each answers the chart library's
// value requests (GetDataValue, SeriesValue kinds) from the data set and
// the last run.  Gears are the data set's numbers (GetGearOfCategory);
// every call into the engine turns them into the run's numbers through
// MxSelPlotApp::EngineGear, so a chart never pairs a gear with another
// gear's fit.  A point's length class c is counted from 1: point index +
// first index of the category series + 1.

#include <cstdint>
#include <functional>

#include "charts/axes/Series.h"
#include "selectivity/ExtendedMath.h"

class MxSelPlotApp;
class TBChart;

// An answer of the engine about the last run, asked with the run's own
// numbers of a gear and length class.
using RunQuestion = std::function<Extended(int engineGear, int lengthClass)>;
// The answer for a data-set gear and a length class; NaN when there was no
// run or it was refused, the gear or class is not one of the run, or the
// engine refuses.  A chart is drawn whatever the engine holds, so nothing
// it raises may reach the drawing.
double AskRun(MxSelPlotApp& app, int gear, int lengthClass, const RunQuestion& ask);

// The common part: the chart, the data set and the gear of a category.
class TBSeries : public MxSeries
{
public:
    using MxSeries::MxSeries;

    TBChart* GetTBChart() const;
    MxSelPlotApp* GetSelPlotApp() const;
    // The first index of the categories the points lie along.
    int FirstCategoryIndex() const;
    // The length class of point Index (along the length categories).
    int LengthClassOf(int index) const;
    // The data-set gear of point Index (along the gear categories).
    int GearOfPoint(int index) const;
    // The data-set gear of the category this series stands for on chart
    // axis 1 (its series index).
    int GearOfSeries() const;
};

// The gears of the range as categories.
class MeshAxisSeries : public TBSeries
{
public:
    using TBSeries::TBSeries;

    // The label of gear (first gear + I).
    QString GetCategoryLabel(int index) const override;
    // Kind 1 on a continuous axis: the gear label's number; kind 15 (the
    // interval value): the gear's intensity factor 1.
    double GetDataValue(int index, int kind, AMxMetaSeries* meta) const override;
};

// The gears of the fitted chart: the interval value is the gear's own r².
class FittedMeshAxisSeries : public MeshAxisSeries
{
public:
    using MeshAxisSeries::MeshAxisSeries;

    double GetDataValue(int index, int kind, AMxMetaSeries* meta) const override;
};

// The length classes as categories.
class LengthAxisSeries : public TBSeries
{
public:
    using TBSeries::TBSeries;

    // The class as read from the work file (15, 17, 19, ...).
    QString GetCategoryLabel(int index) const override;
    // Kind 1 on a continuous axis: the length class.
    double GetDataValue(int index, int kind, AMxMetaSeries* meta) const override;
};

// The mean length of each gear (kind 0) with its SD (kinds 10 and 11).
class ObservedMeanLengthSeries : public TBSeries
{
public:
    using TBSeries::TBSeries;

    double GetDataValue(int index, int kind, AMxMetaSeries* meta) const override;
};

// Mean, SD or skewness by gear: observed, from the fitted explore curve,
// or from the selection model (GearMode, GearSpread).
class MeshVarSeries : public TBSeries
{
public:
    using TBSeries::TBSeries;

    double GetDataValue(int index, int kind, AMxMetaSeries* meta) const override;

protected:
    // A trend across the gears is not available through no more gears than
    // it has parameters: a line through two meshes fits them exactly (r²
    // 1) and says nothing of how the statistic changes with the mesh.
    std::unique_ptr<MxTrendInstance> CreateTrendInstance(AMxMetaSeries* meta, int weightPower) override;
};

// The selection curves: the combined curve relative to its maximum (tag
// -1) or the curve of one gear.
class CatchProbSeries : public TBSeries
{
public:
    using TBSeries::TBSeries;

    double GetDataValue(int index, int kind, AMxMetaSeries* meta) const override;
};

// The catch by length class: the class totals of all gears (range kind
// -2), of the selected gears (-1) or of the series' gear; corrected, the
// catch the selection curve adds.
class NumberSeries : public TBSeries
{
public:
    NumberSeries(QObject* owner, MxChartAxis* axis, AMxMetaSeries* metaSeries, int seriesIndex, bool corrected,
                 std::int32_t rangeKind);

    bool GetCorrected() const { return m_corrected; }
    std::int32_t GetRangeKind() const { return m_rangeKind; }
    // A zero catch is not plotted.
    bool IsPlotted() const override { return false; }
    double GetDataValue(int index, int kind, AMxMetaSeries* meta) const override;
    // The catch the correction adds to V at relative selectivity Rel:
    // V / Rel - V, never below 0, and 0 where Rel is not positive.
    static double CorrectedAddition(double v, double rel);

protected:
    // The gear whose catch the series shows: the chart's gear for a
    // catch-curve chart, else the gear of the series' category.
    int SeriesGear() const;
    // A catch is the fish of a whole length class: a bell curve fitted to
    // the catches is a density per unit of length over the lengths
    // themselves (a continuous axis), per class over class positions.
    std::unique_ptr<MxTrendInstance> CreateTrendInstance(AMxMetaSeries* meta, int weightPower) override;

private:
    bool m_corrected;
    std::int32_t m_rangeKind;
};

// The catch the model fits to each gear and length class.
class FittedSeries : public NumberSeries
{
public:
    FittedSeries(QObject* owner, MxChartAxis* axis, AMxMetaSeries* metaSeries, int seriesIndex);

    bool IsPlotted() const override { return true; }
    double GetDataValue(int index, int kind, AMxMetaSeries* meta) const override;
};

// The residuals of the fit (deviance or Pearson, the data set's mode).
class ResidualSeries : public NumberSeries
{
public:
    ResidualSeries(QObject* owner, MxChartAxis* axis, AMxMetaSeries* metaSeries, int seriesIndex,
                   std::int32_t rangeKind);

    double GetDataValue(int index, int kind, AMxMetaSeries* meta) const override;
};
