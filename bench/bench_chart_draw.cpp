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
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "bench/MedianRatios.h"
#include "charts/diagrams/Chart.h"
#include "charts/axes/ChartAxis.h"
#include "charts/drawing/ChartPlot.h"
#include "charts/drawing/GraphCanvas.h"
#include "charts/series/MetaSeries.h"
#include "charts/series/Series.h"
#include "charts/trends/Trend.h"

namespace {

constexpr int kSeries = 10;
constexpr double kFrameMs = 16;
constexpr double kLargeMs = 50;

enum class ChartKind { Scatter, Line, StackedBars };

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
    const auto* chart = dynamic_cast<const BenchChart*>(axis->GetMxChart());
    return chart ? chart->points : 0;
}

BenchChart* MakeChart(ChartKind kind, int points)
{
    BenchChart* chart = BenchChart::Create<BenchChart>(nullptr, nullptr, QStringLiteral("Bench"));
    chart->points = points;
    chart->SetPlotType(kind == ChartKind::Scatter ? PlotType::ScatterSingleY : PlotType::CategorySingleY);
    chart->SetTitle(QStringLiteral("Benchmark"));
    chart->SetShowTitle(true);
    if (kind == ChartKind::StackedBars)
        chart->GetAxis(ChartAxisIndex::Y)->SetStackSeries(true);
    for (int s = 0; s < kSeries; ++s) {
        MxMetaSeries* meta = MxMetaSeries::Create(chart->GetAxis(ChartAxisIndex::Y), s + 1,
                                                  QStringLiteral("S%1").arg(s), nullptr);
        meta->SetHasSampleSize(true);
        switch (kind) {
        case ChartKind::Scatter:
            meta->SetLinePlot(true);
            meta->SetScatterPlot(true);
            meta->SetShowSEInterval(true);
            meta->SetShowTrend(true);
            meta->GetTrend()->SetFunctionType(kTrendLinear);
            break;
        case ChartKind::Line:
            meta->SetBarPlot(false);
            meta->SetLinePlot(true);
            meta->SetScatterPlot(false);
            break;
        case ChartKind::StackedBars:
            meta->SetBarPlot(true);
            meta->SetLinePlot(false);
            meta->SetScatterPlot(false);
            break;
        }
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

struct Case
{
    const char* name;
    ChartKind kind;
    int points;
    double targetMs;
};

const Case kCases[] = {
    {"Scatter/10^4", ChartKind::Scatter, 1000, kFrameMs},
    {"Scatter/10^5", ChartKind::Scatter, 10000, kLargeMs},
    {"Line/10^4", ChartKind::Line, 1000, kFrameMs},
    {"Line/10^5", ChartKind::Line, 10000, kLargeMs},
    {"StackedBars/10^4", ChartKind::StackedBars, 1000, kFrameMs},
    {"StackedBars/10^5", ChartKind::StackedBars, 10000, kLargeMs},
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const Case& c : kCases)
        benchmark::RegisterBenchmark(c.name, BM_Draw, c.kind, c.points)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("UpdateSeries", BM_UpdateSeries)->Unit(benchmark::kMillisecond);
    InitializeInterleaved(argc, argv, 5);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    int rc = reporter.failed ? 1 : 0;
    for (const Case& c : kCases) {
        const auto median = reporter.milliseconds.find(c.name);
        if (median == reporter.milliseconds.end())
            continue;  // filtered out
        const bool met = median->second <= c.targetMs;
        std::printf("%-18s median %7.2f ms, target %4.0f ms, ratio %.2f%s\n", c.name, median->second, c.targetMs,
                    median->second / c.targetMs, met ? "" : "  MISSED");
        if (!met)
            rc = 1;
    }
    return rc;
}
