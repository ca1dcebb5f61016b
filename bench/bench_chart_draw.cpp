// The chart plot's drawing: MxChartPlot::Draw of a scatter chart (plot
// type 3) with 10 meta-series x 1,000 points, each with line, markers,
// standard-error whiskers and a linear trend, into a 1600 x 1200 image at
// scale 1 through PainterCanvas; and of 10 stacked bar series over 1,000
// categories.  The series are built once outside the timed loop;
// UpdateSeries is a case of its own, without a target.  Target: each
// drawing under 50 ms on one core, release build.
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include <QImage>
#include <QPainter>

#include "bench/WidgetBenchmarkMain.h"
#include "charts/Chart.h"
#include "charts/ChartAxis.h"
#include "charts/ChartPlot.h"
#include "charts/GraphCanvas.h"
#include "charts/MetaSeries.h"
#include "charts/Series.h"
#include "charts/Trend.h"

namespace {

constexpr int kSeries = 10;
constexpr int kPoints = 1000;

class BenchChart;

// Every point: a value from a fixed curve per series, N 8 and SD 3.
class BenchSeries : public MxSeries
{
public:
    BenchSeries(QObject* owner, MxChartAxis* axis, AMxMetaSeries* meta, int index, bool scatter)
        : MxSeries(owner, axis, meta, index), m_scatter(scatter)
    {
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
        const int s = GetMetaSeries()->GetCaption().mid(1).toInt();
        switch (kind) {
        case SeriesValue::Raw: return 20 + 2 * s + 5 * std::sin(0.01 * i * (s + 1)) + 0.01 * i;
        case SeriesValue::SDLow:
        case SeriesValue::SDHigh: return 3;
        case SeriesValue::Count: return 8;
        default: return MxSeries::GetDataValue(index, kind, meta);
        }
    }

private:
    bool m_scatter;
};

class BenchAxis : public MxChartAxis
{
public:
    using MxChartAxis::MxChartAxis;
    int GetCategoryCount() const override { return GetAxisIndex() == ChartAxisIndex::X ? kPoints : 0; }
};

class BenchChart : public MxChart
{
public:
    using MxChart::MxChart;
    std::unique_ptr<MxSeries> CreateSeries(QObject* owner, MxChartAxis* axis, AMxMetaSeries* meta,
                                           int index) override
    {
        return std::make_unique<BenchSeries>(owner, axis, meta, index, GetPlotType() == PlotType::ScatterSingleY);
    }
    MxChartAxis* CreateAxis(int index, const XmlElement* node) override
    {
        return CreateAxisNode<BenchAxis>(index, node);
    }
};

BenchChart* MakeChart(bool scatter)
{
    BenchChart* chart = BenchChart::Create<BenchChart>(nullptr, nullptr, QStringLiteral("Bench"));
    chart->SetPlotType(scatter ? PlotType::ScatterSingleY : PlotType::CategorySingleY);
    chart->SetTitle(QStringLiteral("Benchmark"));
    chart->SetShowTitle(true);
    if (!scatter)
        chart->GetAxis(ChartAxisIndex::Y)->SetStackSeries(true);
    for (int s = 0; s < kSeries; ++s) {
        MxMetaSeries* meta = MxMetaSeries::Create(chart->GetAxis(ChartAxisIndex::Y), s + 1,
                                                  QStringLiteral("S%1").arg(s), nullptr);
        meta->SetHasSampleSize(true);
        if (scatter) {
            meta->SetLinePlot(true);
            meta->SetScatterPlot(true);
            meta->SetShowSEInterval(true);
            meta->SetShowTrend(true);
            meta->GetTrend()->SetFunctionType(kTrendLinear);
        } else {
            meta->SetBarPlot(true);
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

void BM_DrawScatterChart(benchmark::State& state)
{
    BenchChart* chart = MakeChart(true);
    QImage image(1600, 1200, QImage::Format_RGB32);
    for (auto _ : state)
        DrawOnce(chart, image);
    chart->Free();
}
BENCHMARK(BM_DrawScatterChart)->Unit(benchmark::kMillisecond);

void BM_DrawStackedBars(benchmark::State& state)
{
    BenchChart* chart = MakeChart(false);
    QImage image(1600, 1200, QImage::Format_RGB32);
    for (auto _ : state)
        DrawOnce(chart, image);
    chart->Free();
}
BENCHMARK(BM_DrawStackedBars)->Unit(benchmark::kMillisecond);

void BM_UpdateSeries(benchmark::State& state)
{
    BenchChart* chart = MakeChart(true);
    for (auto _ : state)
        chart->UpdateSeries();
    chart->Free();
}
BENCHMARK(BM_UpdateSeries)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
