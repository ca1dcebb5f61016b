#pragma once

// A chart with data from small arrays, on the real chart, axis and series
// classes: its CreateSeries gives series that answer the raw value kinds
// (value, SD, N) of each meta-series from the arrays stored under the
// meta-series' caption, and a category series whose categories are the
// labels (or, with starts, continuous positions with widths).  In a
// multiple-Y chart Y axis 0 has the categories yLabels (or yStarts with
// yWidths), and the series of a meta-series on axis 2 (one per X
// category) answer the values of their row of byCategory.

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include <QStringList>
#include <gtest/gtest.h>

#include "charts/table/AnalysisServices.h"
#include "charts/diagrams/Chart.h"
#include "charts/axes/ChartAxis.h"
#include "charts/series/MetaSeries.h"
#include "charts/axes/Series.h"
#include "core/base/MissingValue.h"

// The raw values of one meta-series' points.
struct StubPoints
{
    std::vector<double> values;
    std::vector<double> counts;  // kind 14; empty: 0
    std::vector<double> sds;     // kinds 10 and 11; empty: 0
    bool hasSampleSize = false;
    // Multiple-Y: the values of the series of X category i along the Y
    // categories (replaces values for series with an index).
    std::vector<std::vector<double>> byCategory = {};
    // Standard errors of its own (kinds 8 and 9) in place of those the
    // base works out from N and SD.
    std::vector<double> ses = {};
};

// The growth parameters and axis answers of an analysis.
class StubChartAnalysis : public IMxChartAnalysis
{
public:
    bool HasGrowthParameters() const override { return linf > 0 && k > 0; }
    double GetLinf() const override { return linf; }
    double GetK() const override { return k; }
    bool AxisHoldsVarKind(int chartAxisIndex, int varKind) const override
    {
        auto it = axisVarKinds.find(chartAxisIndex);
        return it != axisVarKinds.end() && it->second == varKind;
    }
    bool IsPagesDimension(int chartAxisIndex) const override { return chartAxisIndex == pagesAxis; }
    bool GetLnBins(int chartAxisIndex) const override { return chartAxisIndex == lnBinsAxis; }
    IStatusDisplay* GetChartStatusDisplay() const override { return nullptr; }
    IGraphLayout* GetDefaultChartLayout() const override { return nullptr; }

    double linf = 0;
    double k = 0;
    std::map<int, int> axisVarKinds;
    int pagesAxis = -1;
    int lnBinsAxis = -1;
};

class StubChart;

class StubAxis : public MxChartAxis
{
public:
    using MxChartAxis::MxChartAxis;
    int GetCategoryCount() const override;
    bool IsDateAxis() const override;
    int GetIntervalStep() const override;
};

class StubSeries : public MxSeries
{
public:
    StubSeries(QObject* owner, MxChartAxis* axis, AMxMetaSeries* meta, int index, const StubChart* chart)
        : MxSeries(owner, axis, meta, index), m_stub(chart)
    {
    }
    QString GetCategoryLabel(int index) const override;
    QString GetPageLabel(int index) const override;
    double GetDataValue(int index, int kind, AMxMetaSeries* meta) const override;
    bool GivesKindAsBase(int kind) const override;

private:
    // The points of the meta-series; none for a category series or an
    // unknown caption.
    const StubPoints* Points() const;

    const StubChart* m_stub;
};

class StubChart : public MxChart
{
public:
    using MxChart::MxChart;

    std::unique_ptr<MxSeries> CreateSeries(QObject* owner, MxChartAxis* axis, AMxMetaSeries* meta,
                                           int index) override
    {
        return std::make_unique<StubSeries>(owner, axis, meta, index, this);
    }
    MxChartAxis* CreateAxis(int index, const XmlElement* node) override
    {
        return CreateAxisNode<StubAxis>(index, node);
    }
    IMxChartAnalysis* GetChartAnalysis() const override { return analysis; }

    // A meta-series on axis Index with the points.
    MxMetaSeries* Add(int index, const QString& caption, StubPoints points, bool bars = false)
    {
        const bool sampleSize = points.hasSampleSize || !points.counts.empty();
        data[caption] = std::move(points);
        MxMetaSeries* meta = MxMetaSeries::Create(GetAxis(index), 0, caption, nullptr);
        meta->SetBarPlot(bars);
        meta->SetHasSampleSize(sampleSize);
        return meta;
    }
    MxMetaSeries* AddValues(int index, const QString& caption, std::vector<double> values, bool bars = false)
    {
        StubPoints points;
        points.values = std::move(values);
        return Add(index, caption, std::move(points), bars);
    }
    // The data series of the meta-series (built by UpdateSeries).
    static MxSeries* SeriesOf(AMxMetaSeries* meta)
    {
        return meta->GetSeriesList().isEmpty() ? nullptr : dynamic_cast<MxSeries*>(meta->GetSeriesList().first());
    }

    QStringList labels;
    QStringList pages;
    // The categories of Y axis 0 in a multiple-Y chart.
    QStringList yLabels;
    std::vector<double> yStarts;
    std::vector<double> yWidths;
    // The class width of Y axis 0 (0: the axis' own answer).
    int yIntervalStep = 0;
    // Continuous categories: start and width of each (a scatter chart's X
    // values are starts with width 0).
    std::vector<double> starts;
    std::vector<double> widths;
    std::map<QString, StubPoints> data;
    bool dateX = false;
    // The series say they answer every kind themselves, so that the chart
    // asks them point by point, as for a series of its own kind.
    bool plainReads = false;
    StubChartAnalysis* analysis = nullptr;
};

inline int StubAxis::GetCategoryCount() const
{
    auto* chart = dynamic_cast<StubChart*>(GetOwnerChart());
    if (chart && GetAxisIndex() == ChartAxisIndex::Y && chart->IsMultipleY())
        return chart->yStarts.empty() ? static_cast<int>(chart->yLabels.size())
                                      : static_cast<int>(chart->yStarts.size());
    if (!chart || GetAxisIndex() != ChartAxisIndex::X)
        return 0;
    return chart->starts.empty() ? static_cast<int>(chart->labels.size()) : static_cast<int>(chart->starts.size());
}

inline bool StubAxis::IsDateAxis() const
{
    auto* chart = dynamic_cast<StubChart*>(GetOwnerChart());
    return chart && chart->dateX && GetAxisIndex() == ChartAxisIndex::X;
}

inline int StubAxis::GetIntervalStep() const
{
    auto* chart = dynamic_cast<StubChart*>(GetOwnerChart());
    if (chart && chart->yIntervalStep > 0 && GetAxisIndex() == ChartAxisIndex::Y)
        return chart->yIntervalStep;
    return MxChartAxis::GetIntervalStep();
}

inline QString StubSeries::GetCategoryLabel(int index) const
{
    const QStringList& labels =
        GetAxis() && GetAxis()->GetAxisIndex() == ChartAxisIndex::Y ? m_stub->yLabels : m_stub->labels;
    return index >= 0 && index < labels.size() ? labels.at(index) : QString();
}

inline QString StubSeries::GetPageLabel(int index) const
{
    return index >= 0 && index < m_stub->pages.size() ? m_stub->pages.at(index) : QString();
}

inline double StubSeries::GetDataValue(int index, int kind, AMxMetaSeries* meta) const
{
    const int i = index + GetFirstIndex();
    auto at = [&](const std::vector<double>& v, double absent) {
        return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)] : absent;
    };
    if (IsCategorySeries()) {
        const bool alongY = GetAxis() && GetAxis()->GetAxisIndex() == ChartAxisIndex::Y;
        const std::vector<double>& starts = alongY ? m_stub->yStarts : m_stub->starts;
        if (!starts.empty() && kind == SeriesValue::Base)
            return at(starts, kNaN);
        if (!starts.empty() && kind == SeriesValue::Raw)
            return at(alongY ? m_stub->yWidths : m_stub->widths, 0);
        return MxSeries::GetDataValue(index, kind, meta);
    }
    const StubPoints* points = Points();
    if (!points)
        return MxSeries::GetDataValue(index, kind, meta);
    const StubPoints& p = *points;
    const int row = GetSeriesIndex();
    switch (kind) {
    case SeriesValue::Raw:
        if (row >= 0 && !p.byCategory.empty())
            return row < static_cast<int>(p.byCategory.size()) ? at(p.byCategory[static_cast<std::size_t>(row)], kNaN)
                                                                : kNaN;
        return at(p.values, kNaN);
    case SeriesValue::SDLow:
    case SeriesValue::SDHigh: return at(p.sds, 0);
    case SeriesValue::Count: return p.counts.empty() ? kNaN : at(p.counts, kNaN);
    case SeriesValue::SELow:
    case SeriesValue::SEHigh:
        if (!p.ses.empty())
            return at(p.ses, kNaN);
        return MxSeries::GetDataValue(index, kind, meta);
    default: return MxSeries::GetDataValue(index, kind, meta);
    }
}

inline const StubPoints* StubSeries::Points() const
{
    if (IsCategorySeries())
        return nullptr;
    auto it = m_stub->data.find(GetMetaSeries()->GetCaption());
    return it == m_stub->data.end() ? nullptr : &it->second;
}

inline bool StubSeries::GivesKindAsBase(int kind) const
{
    if (m_stub->plainReads)
        return false;
    if (IsCategorySeries())
        return (m_stub->starts.empty() && m_stub->yStarts.empty())
               || (kind != SeriesValue::Base && kind != SeriesValue::Raw);
    const StubPoints* p = Points();
    if (p && (kind == SeriesValue::SELow || kind == SeriesValue::SEHigh))
        return p->ses.empty();
    return !p || (kind != SeriesValue::Raw && kind != SeriesValue::SDLow && kind != SeriesValue::SDHigh
                  && kind != SeriesValue::Count);
}

// A test that owns one stub chart at a time (freed when replaced or at the end).
class StubChartTest : public testing::Test
{
protected:
    ~StubChartTest() override { FreeChart(); }
    // A new chart of the plot type with the category labels.
    StubChart* NewChart(const QStringList& labels = {}, int plotType = PlotType::CategorySingleY)
    {
        FreeChart();
        chart = StubChart::Create<StubChart>(nullptr, nullptr, QStringLiteral("Chart"));
        chart->labels = labels;
        chart->SetPlotType(plotType);
        return chart;
    }
    void FreeChart()
    {
        if (chart)
            chart->Free();
        chart = nullptr;
    }

    StubChart* chart = nullptr;
};
