/*
 * Answers what trend and region code asks about axes, charts and categories from public fields
 * that a test fills in. A meta-series holds its chart by value and the chart holds three axes that
 * point back to it, so a caller can walk from series to axis to chart with no set-up. Axis answers
 * are the fields' present values, so a test may change them between calls.
 */
#pragma once

#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "charts/base/ChartInterfaces.h"
#include "charts/trends/SeriesRegion.h"

// Stand-ins for the chart objects that trends and regions ask.

// Categories with x intervals [lower, upper], index 0 first.
class FakeCategorySeries : public IMxCategorySeries
{
public:
    std::vector<std::pair<double, double>> intervals;

    // An index outside the list gives NaN. Any kind but kSeriesValueLowerBound means the upper
    // end: for {2, 5} the lower bound is 2 and every other kind gives 5.
    double GetValue(int index, int valueKind) const override
    {
        if (index < 0 || index >= static_cast<int>(intervals.size()))
            return std::numeric_limits<double>::quiet_NaN();
        const auto& interval = intervals[static_cast<size_t>(index)];
        return valueKind == kSeriesValueLowerBound ? interval.first : interval.second;
    }
};

class FakeAxis : public IMxAxisScale
{
public:
    FakeAxis(double min = 0, double max = 0) : min(min), max(max) {}

    IMxChartScale* chart = nullptr;
    double min;
    double max;
    bool continuous = true;
    IMxCategorySeries* categories = nullptr;
    bool logTransform = false;

    IMxChartScale* GetChart() const override { return chart; }
    double GetMin() const override { return min; }
    double GetMax() const override { return max; }
    bool IsContinuous() const override { return continuous; }
    IMxCategorySeries* GetCategorySeries() const override { return categories; }
    bool GetLogTransform() const override { return logTransform; }
};

class FakeChart : public IMxChartScale
{
public:
    FakeAxis axes[3];
    bool log10 = false;

    FakeChart()
    {
        // The axes store this chart's address, so the chart has to stay where it was built.
        for (FakeAxis& axis : axes)
            axis.chart = this;
    }
    IMxAxisScale* GetAxis(int index) const override
    {
        return index >= 0 && index < 3 ? const_cast<FakeAxis*>(&axes[index]) : nullptr;
    }
    bool GetLog10() const override { return log10; }
};

// A meta-series on an axis of its chart (axis 0 unless said otherwise)
// that keeps the regions it adopts.
class FakeMetaSeries : public IMxMetaSeriesPlane
{
public:
    FakeChart chart;
    int ownAxis = 0;
    bool usesAxisScale = true;
    std::vector<std::unique_ptr<MxSeriesRegion>> regions;

    IMxAxisScale* GetAxis() const override { return chart.GetAxis(ownAxis); }
    bool UsesAxisScale() const override { return usesAxisScale; }
    MxSeriesRegion* AdoptRegion(std::unique_ptr<MxSeriesRegion> region) override
    {
        regions.push_back(std::move(region));
        // The region lives on the heap, so this pointer stays good when the vector grows.
        return regions.back().get();
    }

    // Axis 1 is x and axis 0 is y, whatever ownAxis says.
    FakeAxis& xAxis() { return chart.axes[1]; }
    FakeAxis& yAxis() { return chart.axes[0]; }
};
