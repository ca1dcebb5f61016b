// A diagram of 12 bar charts (3 series x 30 categories each) into a
// 1120 x 792 image at scale 1: what the chart and diagram view does on every
// focus change, resize and pane click.  The members are real charts drawn
// by their own chart plots; the diagram's steps (background, bands, grid,
// area fill, titles, legend) are the real ones.
// Target: at least 10 pictures per second on one core ("pictures/s").
#include <cmath>
#include <memory>

#include <QImage>
#include <QPainter>

#include "bench/WidgetBenchmarkMain.h"
#include "charts/diagrams/Chart.h"
#include "charts/axes/ChartAxis.h"
#include "charts/diagrams/DiagramNode.h"
#include "charts/drawing/DiagramPlot.h"
#include "charts/series/MetaSeries.h"
#include "charts/axes/Series.h"
#include "core/nodes/DynamicCollection.h"

namespace {

constexpr int kCharts = 12;
constexpr int kSeries = 3;
constexpr int kCategories = 30;

// Category I of series S of chart C: a value from a fixed pattern.
class BenchBarSeries : public MxSeries
{
public:
    BenchBarSeries(QObject* owner, MxChartAxis* axis, AMxMetaSeries* meta, int index, int chart, int series)
        : MxSeries(owner, axis, meta, index), m_chart(chart), m_series(series)
    {
    }
    QString GetCategoryLabel(int index) const override { return QStringLiteral("Net %1").arg(index + 1); }
    double GetDataValue(int index, int kind, AMxMetaSeries* meta) const override
    {
        if (IsCategorySeries() || kind != SeriesValue::Raw)
            return MxSeries::GetDataValue(index, kind, meta);
        const int i = index + GetFirstIndex();
        return 2 + (i * 7 + m_series * 13 + m_chart * 5) % 17;
    }

private:
    int m_chart;
    int m_series;
};

class BenchBarAxis : public MxChartAxis
{
public:
    using MxChartAxis::MxChartAxis;
    int GetCategoryCount() const override { return GetAxisIndex() == ChartAxisIndex::X ? kCategories : 0; }
};

class BenchBarChart : public MxChart
{
public:
    using MxChart::MxChart;
    std::unique_ptr<MxSeries> CreateSeries(QObject* owner, MxChartAxis* axis, AMxMetaSeries* meta,
                                           int index) override
    {
        const int series = meta ? meta->GetCaption().mid(1).toInt() : -1;
        return std::make_unique<BenchBarSeries>(owner, axis, meta, index, number, series);
    }
    MxChartAxis* CreateAxis(int index, const XmlElement* node) override
    {
        return CreateAxisNode<BenchBarAxis>(index, node);
    }
    int number = 0;
};

class BenchCollection : public MxDynamicCollectionImpl
{
};

BenchBarChart* MakeChart(QObject* owner, int number)
{
    auto* chart = BenchBarChart::Create<BenchBarChart>(owner, nullptr, QStringLiteral("Chart %1").arg(number));
    chart->number = number;
    chart->SetPersistent(true);
    chart->SetTitle(QStringLiteral("Gear %1").arg(number + 1));
    chart->SetShowTitle(true);
    for (int s = 0; s < kSeries; ++s)
        MxMetaSeries::Create(chart->GetAxis(ChartAxisIndex::Y), s + 1, QStringLiteral("S%1").arg(s), nullptr)
            ->SetBarPlot(true);
    chart->UpdateSeries();
    return chart;
}

void BM_DiagramOfTwelveBarCharts(benchmark::State& state)
{
    auto* items = CreateNode<BenchCollection>({.Caption = "Charts"});
    auto* diagram = MxDiagram::Create(items, nullptr, QString(), true);
    for (int i = 0; i < kCharts; ++i)
        diagram->AddLink(MakeChart(items, i), true);
    diagram->SetTitle(QStringLiteral("Catch by gear"));
    diagram->SetShowTitle(true);
    diagram->SetLegendLines({QStringLiteral("Lake Kariba"), QStringLiteral("2019")});
    diagram->SetShowLegend(true);
    QImage image(1120, 792, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        MxDiagramPlot plot(diagram);
        plot.Draw(painter, QRectF(0, 0, 1119, 791), 1.0);
    }
    state.counters["pictures/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    if (qEnvironmentVariableIsSet("BENCH_PICTURE"))
        image.save(qEnvironmentVariable("BENCH_PICTURE"));
    items->Free();
}
BENCHMARK(BM_DiagramOfTwelveBarCharts)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
