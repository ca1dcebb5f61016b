// A diagram of 12 bar charts (3 series x 30 categories each, drawn with the
// drawing base's boxes) into a 1120 x 792 image at scale 1: what the chart
// and diagram view does on every focus change, resize and pane click.
// Target: at least 10 pictures per second on one core ("pictures/s").
//
// The members stand in for the chart plot: each draws its frame and 90
// bars through the drawing base, as a bar chart's data pass does; the
// diagram's own steps (background, bands, grid, area fill, titles,
// legend) are the real ones.
#include <memory>

#include <QImage>
#include <QPainter>

#include "bench/WidgetBenchmarkMain.h"
#include "charts/DiagramNode.h"
#include "charts/DiagramPlot.h"
#include "charts/GraphLayout.h"
#include "core/nodes/DynamicCollection.h"

namespace {

constexpr int kCharts = 12;
constexpr int kSeries = 3;
constexpr int kCategories = 30;

class BenchBarChart : public AVisibleNodeComponentImpl, public IDiagramTarget, public IMxMemberPlotSource
{
public:
    class Plot : public MxDirectedGraphObject, public IMxMemberPlot
    {
    public:
        explicit Plot(IGraphLayout* layout) : MxDirectedGraphObject(1.0, 0, false, QPointF(0, 0), layout) {}
        void Draw(QPainter& canvas, const QRectF& rect, double scale) override
        {
            SetScale(scale);
            DrawBox(canvas, kGeChartArea, false, rect);
            const double width = rect.width() / (kCategories * (kSeries + 1));
            for (int c = 0; c < kCategories; ++c) {
                for (int s = 0; s < kSeries; ++s) {
                    const double x = rect.left() + (c * (kSeries + 1) + s) * width;
                    const double height = rect.height() * (0.2 + 0.7 * ((c * 7 + s * 13) % 17) / 17.0);
                    DrawBoxXY(canvas, kGeBar, false, x, rect.bottom() - height, x + width, rect.bottom());
                }
            }
        }
    };

    BenchBarChart() : m_layout(MxGraphLayout::Create(nullptr, nullptr, kGeChartArea, GraphLayoutElements::kMetaSeries)) {}
    bool GetPersistent() const override { return true; }
    void SetPersistent(bool) override {}
    IDiagramParent* GetDiagramParent() const override { return nullptr; }
    std::unique_ptr<IMxMemberPlot> CreatePlot(QObject*) override { return std::make_unique<Plot>(m_layout.get()); }

private:
    std::unique_ptr<MxGraphLayout> m_layout;
};

class BenchCollection : public MxDynamicCollectionImpl
{
};

void BM_DiagramOfTwelveBarCharts(benchmark::State& state)
{
    auto* items = CreateNode<BenchCollection>({.Caption = "Charts"});
    auto* diagram = MxDiagram::Create(items, nullptr, QString(), true);
    for (int i = 0; i < kCharts; ++i)
        diagram->AddLink(CreateNode<BenchBarChart>({.Owner = items, .Caption = QStringLiteral("Chart %1").arg(i)}), true);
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
    items->Free();
}
BENCHMARK(BM_DiagramOfTwelveBarCharts)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
