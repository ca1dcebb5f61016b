// The chart plot's drawing, MxChartPlot::Draw into a 1600 x 1200 image at
// scale 1 through PainterCanvas, of 10 meta-series of 1,000 and of 10,000
// points each (10^4 and 10^5 points a chart):
// - a scatter chart (plot type 3), every series with line, markers,
//   standard-error whiskers and a linear trend;
// - a line chart over categories, every series a line (no bars);
// - stacked bars over the categories (no lines).
// The values are worked out once before the clock starts (what a series
// gives is then an array look-up); UpdateSeries is a case of its own,
// without a target.  Target: each drawing within a frame of 16 ms at 10^4
// points and within 50 ms at 10^5, on one core, release build.  Each
// drawing runs 5 times, the repetitions of all interleaved; the medians of
// their processor times are printed against the targets, and the program
// exits with 1 naming every target missed.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "bench/ChartDrawCases.h"
#include "charts/diagrams/Chart.h"
#include "charts/axes/ChartAxis.h"
#include "charts/drawing/ChartPlot.h"
#include "charts/drawing/GraphCanvas.h"
#include "charts/series/MetaSeries.h"
#include "charts/axes/Series.h"

namespace {

// Every point: a value from a fixed curve per series, N 8 and SD 3; the
// values of the series' index (its meta-series' caption, "S<index>")
// worked out when the series is made.
class BenchSeries : public MxSeries
{
public:
    BenchSeries(QObject* owner, MxChartAxis* axis, AMxMetaSeries* meta, int index, bool scatter, int points)
        : MxSeries(owner, axis, meta, index), m_scatter(scatter)
    {
        if (!meta)
            return;
        const int s = meta->GetCaption().mid(1).toInt();
        m_values.resize(static_cast<size_t>(points));
        for (int i = 0; i < points; ++i)
            m_values[static_cast<size_t>(i)] = 20 + 2 * s + 5 * std::sin(0.01 * i * (s + 1)) + 0.01 * i;
    }
    QString GetCategoryLabel(int index) const override { return QString::number(index + 1); }
    double GetDataValue(int index, int kind, AMxMetaSeries* meta) const override
    {
        const int i = index + GetFirstIndex();
        if (IsCategorySeries()) {
            if (m_scatter && kind == SeriesValue::Base)
                return i;
            if (m_scatter && kind == SeriesValue::Raw)
                return 0;
            return MxSeries::GetDataValue(index, kind, meta);
        }
        switch (kind) {
        case SeriesValue::Raw:
            return i >= 0 && i < static_cast<int>(m_values.size()) ? m_values[static_cast<size_t>(i)] : std::nan("");
        case SeriesValue::SDLow:
        case SeriesValue::SDHigh: return 3;
        case SeriesValue::Count: return 8;
        default: return MxSeries::GetDataValue(index, kind, meta);
        }
    }
    // Only the values above are its own; it leaves every derived kind to
    // the base, as an analysis series does.
    bool GivesKindAsBase(int kind) const override
    {
        if (IsCategorySeries())
            return kind != SeriesValue::Raw && kind != SeriesValue::Base;
        return kind != SeriesValue::Raw && kind != SeriesValue::SDLow && kind != SeriesValue::SDHigh
               && kind != SeriesValue::Count;
    }

private:
    bool m_scatter;
    std::vector<double> m_values;
};

class BenchChart;
int PointsOf(const MxChartAxis* axis);

class BenchAxis : public MxChartAxis
{
public:
    using MxChartAxis::MxChartAxis;
    int GetCategoryCount() const override { return GetAxisIndex() == ChartAxisIndex::X ? PointsOf(this) : 0; }
};

class BenchChart : public MxChart
{
public:
    using MxChart::MxChart;
    std::unique_ptr<MxSeries> CreateSeries(QObject* owner, MxChartAxis* axis, AMxMetaSeries* meta,
                                           int index) override
    {
        return std::make_unique<BenchSeries>(owner, axis, meta, index, GetPlotType() == PlotType::ScatterSingleY,
                                             points);
    }
    MxChartAxis* CreateAxis(int index, const XmlElement* node) override
    {
        return CreateAxisNode<BenchAxis>(index, node);
    }
    int points = 0;
};

int PointsOf(const MxChartAxis* axis)
{
    const auto* chart = dynamic_cast<const BenchChart*>(OwnerMxChart(axis));
    return chart ? chart->points : 0;
}

BenchChart* MakeChart(ChartKind kind, int points)
{
    BenchChart* chart = BenchChart::Create<BenchChart>(nullptr, nullptr, QStringLiteral("Bench"));
    chart->points = points;
    chart->SetPlotType(IsScatterChart(kind) ? PlotType::ScatterSingleY : PlotType::CategorySingleY);
    chart->SetTitle(QStringLiteral("Benchmark"));
    chart->SetShowTitle(true);
    if (kind == ChartKind::StackedBars)
        chart->GetAxis(ChartAxisIndex::Y)->SetStackSeries(true);
    for (int s = 0; s < kChartDrawSeries; ++s) {
        MxMetaSeries* meta = MxMetaSeries::Create(chart->GetAxis(ChartAxisIndex::Y), s + 1,
                                                  QStringLiteral("S%1").arg(s), nullptr);
        meta->SetHasSampleSize(true);
        ShowAsBenchChart(meta, kind);
    }
    chart->UpdateSeries();
    return chart;
}

void DrawOnce(BenchChart* chart, QImage& image)
{
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    MxChartPlot plot(chart);
    plot.Draw(painter, QRectF(0, 0, 1599, 1199), 1.0);
}

void BM_Draw(benchmark::State& state, ChartKind kind, int points)
{
    BenchChart* chart = MakeChart(kind, points);
    QImage image(1600, 1200, QImage::Format_RGB32);
    DrawOnce(chart, image);  // fonts and glyphs are looked up once
    for (auto _ : state)
        DrawOnce(chart, image);
    chart->Free();
}

void BM_UpdateSeries(benchmark::State& state)
{
    BenchChart* chart = MakeChart(ChartKind::Scatter, 1000);
    for (auto _ : state)
        chart->UpdateSeries();
    chart->Free();
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const ChartDrawCase& c : kChartDrawCases)
        benchmark::RegisterBenchmark(c.name, BM_Draw, c.kind, c.pointsPerSeries)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("UpdateSeries", BM_UpdateSeries)->Unit(benchmark::kMillisecond);
    InitializeInterleaved(argc, argv, 5);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return std::max(reporter.failed ? 1 : 0, ReportChartDrawTargets(reporter));
}
