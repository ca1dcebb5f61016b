// The drawing base against plain QPainter calls: 10,000 markers (symbol 0,
// radius 3, Scale 1.5) and 10,000 segments of the marker line on a
// 1000 x 1000 image, with a meta-series layout, against the same figures
// drawn with pens and brushes made once.  Target: at most 3x the plain
// time; "ratio" reports it, "figures/s" the speed of each.
#include <chrono>
#include <cmath>
#include <vector>

#include <QImage>
#include <QPainter>

#include "bench/WidgetBenchmarkMain.h"
#include "charts/drawing/DirectedGraphObject.h"
#include "charts/base/GraphLayout.h"

namespace {

// The same list of figures is drawn by two routes, DrawWithBase through the graph object and its
// layout, DrawPlain straight through QPainter. Two benchmarks time one route each, and a third
// runs both in every iteration and adds up their times separately. Figures, image and layout are
// made before the timed loops, while each pass creates its own painter. The image is not cleared
// between passes, so later passes paint over earlier ones.
constexpr int kFigures = 10000;
constexpr int kSize = 1000;
constexpr double kScale = 1.5;

// Serves twice: (x, y) is the centre of a marker and also the start of a segment that ends at (x2,
// y2). The y values count upwards from the bottom edge; DrawPlain turns them over with kSize - y.
struct Figure
{
    double x;
    double y;
    double x2;
    double y2;
};

// Fixed pseudo-random places inside the image.
std::vector<Figure> Figures()
{
    std::vector<Figure> figures;
    figures.reserve(kFigures);
    unsigned state = 12345;
    const auto next = [&state] {
        // Unsigned arithmetic wraps by definition, so the sequence is the same on each run.
        state = state * 1103515245u + 12345u;
        // Drops the low 8 bits, which repeat with short periods in such a generator. The remainder
        // 0 to 9799 becomes 10.0 to 989.9, a margin of about 10 on each side.
        return static_cast<double>((state >> 8) % 9800) / 10.0 + 10.0;
    };
    // Segments as a curve has them: short steps to a neighbouring point.
    for (int i = 0; i < kFigures; ++i) {
        const double x = next();
        const double y = next();
        // The end lies 0.1 to 9.899 to the right and between 4.9 below and 4.899 above the start,
        // so it stays inside the image: x2 is at most 999.799. Braces evaluate from left to right,
        // which fixes the order of the two draws.
        figures.push_back({x, y, x + next() / 100.0, y + next() / 100.0 - 5.0});
    }
    return figures;
}

QImage Canvas()
{
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    return image;
}

void DrawWithBase(QImage& image, const std::vector<Figure>& figures, MxGraphLayout& layout)
{
    QPainter painter(&image);
    // Built once per pass, so its set-up is part of the measured time, spread over 20,000 figures.
    MxDirectedGraphObject object(kScale, 0, true, QPointF(0, kSize), &layout);
    for (const Figure& f : figures)
        object.DrawMarker(painter, kGeMarker, false, false, 0, f.x, f.y);
    for (const Figure& f : figures)
        object.DrawLine(painter, kGeMarkerLine, f.x, f.y, f.x2, f.y2);
}

void DrawPlain(QImage& image, const std::vector<Figure>& figures)
{
    QPainter painter(&image);
    // 3 x 1.5 = 4.5 rounds up to 5, which gives an ellipse 10 wide and high.
    const int r = static_cast<int>(std::ceil(3 * kScale));
    const QPen markerPen(QColor(0, 0, 0), 2);
    const QBrush markerBrush(QColor(255, 0, 0));
    const QPen linePen(QColor(0, 0, 255), 2);
    painter.setPen(markerPen);
    painter.setBrush(markerBrush);
    // All markers come before all lines, as in DrawWithBase, so the pen changes once per pass and
    // not once per figure.
    for (const Figure& f : figures) {
        const int cx = static_cast<int>(std::lround(f.x));
        // The flip comes before the rounding: y = 12.3 gives 987.7 and so pixel row 988.
        const int cy = static_cast<int>(std::lround(kSize - f.y));
        painter.drawEllipse(QRectF(cx - r, cy - r, 2 * r, 2 * r));
    }
    painter.setPen(linePen);
    for (const Figure& f : figures)
        painter.drawLine(QPoint(static_cast<int>(std::lround(f.x)), static_cast<int>(std::lround(kSize - f.y))),
                         QPoint(static_cast<int>(std::lround(f.x2)), static_cast<int>(std::lround(kSize - f.y2))));
}

void BM_DrawingBase(benchmark::State& state)
{
    const std::vector<Figure> figures = Figures();
    auto layout = MxGraphLayout::Create(nullptr, nullptr, kGePlotArea, GraphLayoutElements::kMetaSeries);
    QImage image = Canvas();
    for (auto _ : state)
        DrawWithBase(image, figures, *layout);
    // The library multiplies this by the iterations and divides by the time: 20,000 figures in a
    // 10 ms pass report 2 million a second.
    state.counters["figures/s"] = benchmark::Counter(2.0 * kFigures, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DrawingBase)->Unit(benchmark::kMillisecond);

void BM_PlainPainter(benchmark::State& state)
{
    const std::vector<Figure> figures = Figures();
    QImage image = Canvas();
    for (auto _ : state)
        DrawPlain(image, figures);
    state.counters["figures/s"] = benchmark::Counter(2.0 * kFigures, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlainPainter)->Unit(benchmark::kMillisecond);

// Both in one run, alternating, for the ratio.
void BM_DrawingBaseRatio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const std::vector<Figure> figures = Figures();
    auto layout = MxGraphLayout::Create(nullptr, nullptr, kGePlotArea, GraphLayoutElements::kMetaSeries);
    QImage image = Canvas();
    double base = 0;
    double plain = 0;
    for (auto _ : state) {
        // Three readings bound two intervals, the middle one ending the first and starting the
        // second. Alternating the routes lets both meet a similar machine load.
        const auto t0 = Clock::now();
        DrawWithBase(image, figures, *layout);
        const auto t1 = Clock::now();
        DrawPlain(image, figures);
        const auto t2 = Clock::now();
        base += std::chrono::duration<double>(t1 - t0).count();
        plain += std::chrono::duration<double>(t2 - t1).count();
    }
    // A ratio of summed times, not a mean of ratios: 30 ms against 10 ms in total gives 3. The
    // tests for zero avoid a division by zero.
    state.counters["ratio"] = plain > 0 ? base / plain : 0;
    // Divides by this route's own time, because the library's rate would cover both routes
    // together.
    state.counters["base figures/s"] = base > 0 ? 2.0 * kFigures * state.iterations() / base : 0;
    state.counters["plain figures/s"] = plain > 0 ? 2.0 * kFigures * state.iterations() / plain : 0;
}
BENCHMARK(BM_DrawingBaseRatio)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
