// The chart plot's layout and legends on the recording canvas: every font
// of size 10 (6 px per character, 10 px lines) and every line width 1, the
// chart drawn into R = (0, 0)-(800, 600) at scale 1.  Expected places are
// worked by hand from the layout rules, the arithmetic beside each case.
#include <cmath>

#include <QImage>
#include <gtest/gtest.h>

#include "charts/drawing/ChartPlot.h"
#include "charts/drawing/CoordSystem.h"
#include "charts/drawing/DiagramTargetPlot.h"
#include "charts/base/IGraphLayout.h"
#include "charts/drawing/IntervalAxis.h"
#include "charts/trends/Trend.h"
#include "core/base/LocaleSettings.h"
#include "core/base/MessageService.h"
#include "core/drawing/KIVFont.h"
#include "tests/charts/RecordingCanvas.h"
#include "tests/charts/StubChart.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

class MeanMetaSeries : public MxMetaSeries
{
public:
    using MxMetaSeries::MxMetaSeries;
    bool IsMeanSeries() const override { return true; }
};

class ChartPlotTest : public StubChartTest
{
protected:
    static void Size10(IGraphLayout* layout)
    {
        if (!layout)
            return;
        for (int e = kGeTitle; e <= kGeSumOfCurves; ++e) {
            if (KIVFont* font = layout->GetFont(e))
                font->setPointSize(10);
            layout->SetLineWidth(e, 1);
        }
    }
    // Fonts and widths of the chart's, its axes' and its meta-series'
    // layouts.
    void UseSize10()
    {
        Size10(chart->GetLayout());
        for (int a = 0; a < 3; ++a) {
            Size10(chart->GetAxis(a)->GetLayout());
            for (AMxMetaSeries* meta : chart->GetAxis(a)->GetSeriesList())
                Size10(dynamic_cast<MxMetaSeries*>(meta)->GetLayout());
        }
    }
    MxMetaSeries* AddMean(int axis, const QString& caption, std::vector<double> values)
    {
        StubPoints points;
        points.values = std::move(values);
        chart->data[caption] = points;
        return MxMetaSeries::Create<MeanMetaSeries>(chart->GetAxis(axis), 0, caption, nullptr);
    }
    MxChartPlot& DrawPlot()
    {
        UseSize10();
        canvas.Clear();
        plot = std::make_unique<MxChartPlot>(chart);
        plot->Draw(canvas.Painter(), QRectF(0, 0, 800, 600), 1.0);
        return *plot;
    }
    static QString Joined(const QList<DrawnPrimitive>& figures)
    {
        QString all;
        for (const DrawnPrimitive& f : figures)
            if (f.kind == QLatin1String("text"))
                all += f.text;
        return all;
    }
    static QStringList Texts(const QList<DrawnPrimitive>& figures)
    {
        QStringList texts;
        for (const DrawnPrimitive& f : figures)
            if (f.kind == QLatin1String("text"))
                texts << f.text;
        return texts;
    }
    static QList<DrawnPrimitive> Boxes(const QList<DrawnPrimitive>& figures)
    {
        QList<DrawnPrimitive> boxes;
        for (const DrawnPrimitive& f : figures)
            if (f.kind == QLatin1String("box"))
                boxes << f;
        return boxes;
    }
    static QRect BoundsOf(const DrawnPrimitive& f)
    {
        QRect r(f.points.first(), QSize(1, 1));
        for (const QPoint& p : f.points)
            r = r.united(QRect(p, QSize(1, 1)));
        return r;
    }

    RecordingCanvas canvas;
    std::unique_ptr<MxChartPlot> plot;
    ScopedLocaleSettings locale{QStringLiteral("en_US")};
};

TEST_F(ChartPlotTest, TitleBandAndMeanLegendBandShapeThePlotRectangle)
{
    // Title band: TextHeight(6, "|") + 5 = 15, half of it kept above the
    // plot even with the title hidden.  Mean band: 1 x (10 + 2) + 5 + 2 x 1
    // + 3 = 22, so P.Bottom = 600 - 5 - 22 = 573.
    struct Case
    {
        QString title;
        bool mean;
        double top;
        double bottom;
    };
    for (const Case& c : {Case{"", false, 0, 595}, Case{"Catch", false, 7.5, 595}, Case{"", true, 0, 573}}) {
        NewChart({"A", "B"});
        chart->SetTitle(c.title);
        chart->SetShowTitle(false);
        if (c.mean)
            AddMean(ChartAxisIndex::Y, "mean", {1, 2})->SetBarPlot(true);
        else
            chart->AddValues(ChartAxisIndex::Y, "catch", {1, 2}, true);
        DrawPlot();
        EXPECT_DOUBLE_EQ(plot->GetPlotRect().top(), c.top) << c.title.toStdString();
        EXPECT_DOUBLE_EQ(plot->GetPlotRect().bottom(), c.bottom) << c.mean;
        if (c.mean) {
            // Drawn at (PlotArea.Left, 573 + 5), stored as fractions of R.
            const QPointF stored = chart->GetMeanLegendPos();
            EXPECT_DOUBLE_EQ(stored.x(), plot->GetPlotArea().left() / 800);
            EXPECT_DOUBLE_EQ(stored.y(), 578.0 / 600);
        }
    }
}

TEST_F(ChartPlotTest, SeriesLegendSitsAtTheTopOfTheRightColumn)
{
    // SW = 42 ("Gillnet") + 2 x 10 + 4 = 66; ColumnX = 800 - 5 - 66 - 1 =
    // 728; ColumnY = 1 + 5 + 0 = 6.  Drawn from X = 727: box (721, 1) to
    // (798, 21), symbol centre (737, 11), caption at 727 + 20 + 4 = 751.
    // The next item of the column starts at 6 + 10 + 20 = 36: the
    // categories legend's box top is 36 - 5 = 31.
    NewChart({"A", "B"});
    chart->AddValues(ChartAxisIndex::Y, "Gillnet", {1, 2}, true);
    chart->SetShowCategoriesLegend(true);
    DrawPlot();
    const QList<DrawnPrimitive> legend = canvas.Of(kGeSeriesLegend);
    ASSERT_FALSE(legend.isEmpty());
    EXPECT_EQ(BoundsOf(legend.first()), QRect(QPoint(721, 1), QPoint(798, 21)));
    const DrawnPrimitive caption = legend.last();
    EXPECT_EQ(caption.text, QStringLiteral("Gillnet"));
    EXPECT_EQ(caption.points.first().x(), 751);
    const QList<DrawnPrimitive> symbol = Boxes(canvas.Of(kGeBar));
    ASSERT_FALSE(symbol.isEmpty());
    EXPECT_EQ(BoundsOf(symbol.last()).center(), QPoint(737, 11));
    EXPECT_DOUBLE_EQ(chart->GetSeriesLegendPos().x(), 728.0 / 800);
    EXPECT_DOUBLE_EQ(chart->GetSeriesLegendPos().y(), 6.0 / 600);
    const QList<DrawnPrimitive> categories = Boxes(canvas.Of(kGeCategoryLegend));
    ASSERT_EQ(categories.size(), 1);
    EXPECT_EQ(BoundsOf(categories.first()).top(), 31);
    EXPECT_EQ(Texts(canvas.Of(kGeCategoryLegend)), (QStringList{"1", "=", "A", "2", "=", "B"}));

    // Only "NA" captions: no entry, no box.
    NewChart({"A", "B"});
    chart->AddValues(ChartAxisIndex::Y, "NA", {1, 2}, true);
    DrawPlot();
    EXPECT_TRUE(canvas.Of(kGeSeriesLegend).isEmpty());
    EXPECT_EQ(plot->SeriesLegendCount(), 0);
    EXPECT_DOUBLE_EQ(plot->SeriesLegendWidth(canvas.Painter()), 12 + 20 + 4);
}

TEST_F(ChartPlotTest, AStoredZeroPositionMeansTheDefaultPlace)
{
    NewChart({"A", "B"});
    chart->AddValues(ChartAxisIndex::Y, "Gillnet", {1, 2}, true);
    chart->SetDefaultSeriesLegendPos(false);
    chart->SetSeriesLegendPos(QPointF(0, 0));
    DrawPlot();
    EXPECT_EQ(BoundsOf(canvas.Of(kGeSeriesLegend).first()).topLeft(), QPoint(721, 1));
    EXPECT_DOUBLE_EQ(chart->GetSeriesLegendPos().x(), 728.0 / 800);

    // A stored place elsewhere is used as it stands.
    chart->SetSeriesLegendPos(QPointF(0.1, 0.5));
    DrawPlot();
    EXPECT_EQ(BoundsOf(canvas.Of(kGeSeriesLegend).first()).topLeft(), QPoint(80 - 1 - 1 - 5, 300 - 5));
    EXPECT_EQ(chart->GetSeriesLegendPos(), QPointF(0.1, 0.5));
}

TEST_F(ChartPlotTest, MeanLegendTellsWhatTheIntervalsMean)
{
    NewChart({"A", "B"});
    MxMetaSeries* meta = AddMean(ChartAxisIndex::Y, "mean", {1, 2});
    meta->SetBarPlot(true);
    meta->SetShowSEInterval(true);
    meta->SetShowCI(true);
    meta->SetIntervalCrossBars(true);
    DrawPlot();
    EXPECT_EQ(Joined(canvas.Of(kGeMeanLegend)), QStringLiteral(" = mean \u00B1 SE,   = mean \u00B1 t(95%) \u00B7 SE"));
    // The box is drawn once, under the texts.
    EXPECT_EQ(Boxes(canvas.Of(kGeMeanLegend)).size(), 1);

    meta->SetShowSampleSize(true);
    meta->SetUpperLimitOnly(true);
    DrawPlot();
    EXPECT_EQ(Joined(canvas.Of(kGeMeanLegend)),
              QStringLiteral(" = mean + SE,   = mean + t(95%) \u00B7 SE,  number = sample size"));
}

TEST_F(ChartPlotTest, ZoomedXAxisLeavesTheLastTenthToTheLegends)
{
    // Scatter chart: no category flooring, so the plot box is exactly the
    // zoom times the width between the margins.
    for (double zoom : {0.9, 1.0}) {
        NewChart({}, PlotType::ScatterSingleY);
        chart->starts = {0, 10, 20};
        chart->widths = {0, 0, 0};
        chart->AddValues(ChartAxisIndex::Y, "catch", {1, 2, 3});
        chart->GetAxis(ChartAxisIndex::X)->SetZoom(zoom);
        DrawPlot();
        const double between = 800 - plot->GetMargin(0) - plot->GetMargin(2);
        EXPECT_NEAR(plot->GetPlotBox().width(), zoom * between, 1e-9) << zoom;
        EXPECT_DOUBLE_EQ(plot->GetPlotBox().left(), plot->GetMargin(2));
    }
}

TEST_F(ChartPlotTest, DoubleYChartWithOppositeYAxesDrawsEachHalfFromTheMiddle)
{
    // Y axes West and East over a vertical X axis (North): each gets half
    // the plot width, both starting from the middle, moved by the X axis'
    // unused length O: what the zoom of the West axis leaves of its half.
    for (double zoom : {1.0, 0.8}) {
        NewChart({"A", "B"}, PlotType::CategoryDoubleY);
        chart->GetAxis(ChartAxisIndex::X)->SetDirection(AxisDirection::North);
        chart->GetAxis(ChartAxisIndex::Y)->SetDirection(AxisDirection::West);
        chart->GetAxis(ChartAxisIndex::Y)->SetZoom(zoom);
        chart->GetAxis(ChartAxisIndex::SecondY)->SetDirection(AxisDirection::East);
        chart->AddValues(ChartAxisIndex::Y, "left", {1, 2}, true);
        chart->AddValues(ChartAxisIndex::SecondY, "right", {3, 4}, true);
        DrawPlot();
        MxIntervalAxis* y = plot->GetIntervalAxis(ChartAxisIndex::Y);
        MxIntervalAxis* y2 = plot->GetIntervalAxis(ChartAxisIndex::SecondY);
        ASSERT_TRUE(y && y2);
        const QRectF area = plot->GetPlotArea();
        const double half = 0.5 * area.width();
        EXPECT_DOUBLE_EQ(y->GetSetLength(), half);
        EXPECT_DOUBLE_EQ(y2->GetSetLength(), half);
        const double unused = (1 - zoom) * half;
        EXPECT_NEAR(plot->GetIntervalAxis(ChartAxisIndex::X)->GetUnusedLength(), unused, 1e-9);
        // West from the middle less O to the left edge; East from there.
        EXPECT_NEAR(y->Origin().x(), area.right() - half - unused, 1e-9);
        EXPECT_NEAR(y->Origin().x() - y->GetLength(), area.left(), 1e-9);
        EXPECT_NEAR(y2->Origin().x(), area.left() + half - unused, 1e-9);
    }
}

TEST_F(ChartPlotTest, MultipleYChartWithZeroExtentsHasZLengthZero)
{
    NewChart({"A", "B"}, PlotType::CategoryMultipleY);
    chart->AddValues(ChartAxisIndex::SecondY, "flat", {0, 0});
    DrawPlot();
    ASSERT_TRUE(plot->GetPlotAxis(ChartAxisIndex::SecondY));
    EXPECT_EQ(plot->GetPlotAxis(ChartAxisIndex::SecondY)->GetLength(), 0);
    EXPECT_EQ(plot->GetIntervalAxis(ChartAxisIndex::SecondY), nullptr);  // the Z scale is not drawn
}

TEST_F(ChartPlotTest, MultipleYSubChartsStandAtTheirCategoriesAndTheTallestFillsTheNarrowestSpan)
{
    // Months A and B on X (East), two length classes on Y, frequencies on
    // Z (West, fixed 0..40).  The sub-chart of a month has its zero at the
    // month's end (X and Z point different ways) and grows to the left.
    // Extents: A 10 - 5 = 5 over the span 0..1, ratio 0.2; B 20 - 0 = 20
    // over 1..2, ratio 0.05.  Z length = X length of 0.05 x 20 = one month,
    // so B's 20 reaches back half a month and A's 10 a quarter.
    NewChart({"A", "B"}, PlotType::CategoryMultipleY);
    chart->yLabels = {"0-2", "2-4"};
    chart->yStarts = {0, 2};
    chart->yWidths = {2, 2};
    StubPoints frequencies;
    frequencies.byCategory = {{5, 10}, {20, 0}};
    chart->Add(ChartAxisIndex::SecondY, "catch", std::move(frequencies), true);
    MxChartAxis* z = chart->GetAxis(ChartAxisIndex::SecondY);
    z->SetDefaultMin(false);
    z->SetMin(0);
    z->SetDefaultMax(false);
    z->SetMax(40);
    DrawPlot();
    MxIntervalAxis* x = plot->GetIntervalAxis(ChartAxisIndex::X);
    ASSERT_TRUE(x && plot->GetPlotAxis(ChartAxisIndex::SecondY));
    const double month = x->DeltaToLength(1);
    EXPECT_NEAR(plot->GetPlotAxis(ChartAxisIndex::SecondY)->GetLength(), month, 1e-9);
    const double left = plot->GetPlotBox().left();
    // The bars with a length (the legend's symbol stands outside the box).
    const QRect box = plot->GetPlotBox().toAlignedRect().adjusted(-1, -1, 1, 1);
    QList<QRect> bars;
    for (const DrawnPrimitive& f : Boxes(canvas.Of(kGeBar)))
        if (BoundsOf(f).width() > 1 && box.contains(BoundsOf(f)))
            bars << BoundsOf(f);
    ASSERT_EQ(bars.size(), 3);
    const auto spans = [&](double from, double to) {
        for (const QRect& bar : bars)
            if (std::abs(bar.left() - from) <= 1 && std::abs(bar.right() - to) <= 1)
                return true;
        return false;
    };
    EXPECT_TRUE(spans(left + month - month * 5 / 40, left + month));
    EXPECT_TRUE(spans(left + month - month * 10 / 40, left + month));
    EXPECT_TRUE(spans(left + 2 * month - month * 20 / 40, left + 2 * month));
}

TEST_F(ChartPlotTest, ZScaleLegendNamesTheScaleAndItsUnit)
{
    // Axis 2 fixed at 0..37: M = 10^floor(log10 37) = 10, no decimals.
    NewChart({"A", "B"}, PlotType::CategoryMultipleY);
    chart->AddValues(ChartAxisIndex::SecondY, "catch", {5, 30});
    chart->SetShowZScaleLegend(true);
    MxChartAxis* z = chart->GetAxis(ChartAxisIndex::SecondY);
    z->SetDefaultMin(false);
    z->SetDefaultMax(false);
    z->SetMin(0);
    z->SetMax(37);
    DrawPlot();
    ASSERT_TRUE(z->HasValidRange());
    QSizeF size = plot->DrawZScaleLegend(canvas.Painter(), 700, 100, false);
    EXPECT_GT(size.width(), 0);
    canvas.Clear();
    plot->DrawZScaleLegend(canvas.Painter(), 700, 100, true);
    EXPECT_EQ(Texts(canvas.Of(kGeZScaleLegend)), (QStringList{" = 10", "scale: "}));

    z->SetPercentage(true);
    z->SetLogTransform(true);
    canvas.Clear();
    plot->DrawZScaleLegend(canvas.Painter(), 700, 100, true);
    EXPECT_EQ(Texts(canvas.Of(kGeZScaleLegend)).last(), QStringLiteral("ln percentage scale: "));
    chart->SetLog10(true);
    canvas.Clear();
    plot->DrawZScaleLegend(canvas.Painter(), 700, 100, true);
    EXPECT_EQ(Texts(canvas.Of(kGeZScaleLegend)).last(), QStringLiteral("log10 percentage scale: "));
}

TEST_F(ChartPlotTest, CategoriesLegendNumbersTheListedCategoriesOnly)
{
    NewChart({"Net 001", "Net 002", "Net 003"});
    chart->pages = {"", "", ""};
    chart->AddValues(ChartAxisIndex::Y, "catch", {1, 2, 3}, true);
    chart->SetShowCategoriesLegend(true);
    DrawPlot();
    EXPECT_EQ(Texts(canvas.Of(kGeCategoryLegend)),
              (QStringList{"1", "=", "Net 001", "2", "=", "Net 002", "3", "=", "Net 003"}));
    // Rows one line apart under the (empty) title line.
    const QList<DrawnPrimitive> rows = canvas.Of(kGeCategoryLegend);
    EXPECT_EQ(rows[4].points.first().y() - rows[1].points.first().y(), 10);
    EXPECT_EQ(plot->CategoryLegendText(1), QStringLiteral("Net 002"));
    chart->pages = {"2019", "", ""};
    EXPECT_EQ(plot->CategoryLegendText(0), QStringLiteral("2019 - Net 001"));
}

// A linear trend with its legend through every point of the series.
MxTrend* WithTrendLegend(MxMetaSeries* meta, bool defaultPos, bool left, bool top)
{
    meta->SetShowTrend(true);
    meta->SetShowTrendLegend(true);
    MxTrend* trend = meta->GetTrend();
    trend->SetFunctionType(kTrendLinear);
    trend->SetShowFunctionType(true);
    trend->SetShowN(true);
    trend->SetDefaultLegendPos(defaultPos);
    trend->SetFreeLegendPos(false);
    trend->SetLegendLeft(left);
    trend->SetLegendTop(top);
    return trend;
}

TEST_F(ChartPlotTest, TrendLegendsInOneCornerStackAndBandFitsTakeRoomUndrawn)
{
    // Two legends in the top-left corner: the second moves down by the
    // first one's height plus 0.6 x 20 = 12.
    NewChart({"A", "B", "C", "D"});
    WithTrendLegend(chart->AddValues(ChartAxisIndex::Y, "one", {1, 2, 3, 5}), false, true, true);
    WithTrendLegend(chart->AddValues(ChartAxisIndex::Y, "two", {2, 3, 5, 8}), false, true, true);
    DrawPlot();
    QList<DrawnPrimitive> boxes = Boxes(canvas.Of(kGeTrendLegend));
    ASSERT_EQ(boxes.size(), 2);
    const QSizeF first = plot->MeasureTrendLegend(
        canvas.Painter(), chart->GetAxis(0)->GetSeriesList().at(0),
        StubChart::SeriesOf(chart->GetAxis(0)->GetSeriesList().at(0))->GetTrendInstances().front().get());
    ASSERT_GT(first.height(), 0);
    EXPECT_EQ(BoundsOf(boxes[1]).top() - BoundsOf(boxes[0]).top(), first.height() + 12);
    EXPECT_EQ(BoundsOf(boxes[0]).left(), BoundsOf(boxes[1]).left());

    // With the 95 % band a series has three fits; only the first legend is
    // drawn, but all three move the column: a legend after them at the
    // default place stands 3 x (height + 12) lower than the first.
    NewChart({"A", "B", "C", "D"});
    // The band's edge fits need confidence limits: N 5 and SD 1 per point.
    MxMetaSeries* banded = chart->Add(ChartAxisIndex::Y, "banded", StubPoints{{1, 2, 3, 5}, {5, 5, 5, 5}, {1, 1, 1, 1}});
    WithTrendLegend(banded, true, false, false);
    banded->SetShowCIBand(true);
    WithTrendLegend(chart->AddValues(ChartAxisIndex::Y, "after", {2, 3, 5, 8}), true, false, false);
    chart->SetShowSeriesLegend(false);
    DrawPlot();
    ASSERT_EQ(StubChart::SeriesOf(banded)->GetTrendInstances().size(), 3u);
    boxes = Boxes(canvas.Of(kGeTrendLegend));
    ASSERT_EQ(boxes.size(), 2);
    const QSizeF bandSize = plot->MeasureTrendLegend(
        canvas.Painter(), banded, StubChart::SeriesOf(banded)->GetTrendInstances().front().get());
    EXPECT_EQ(BoundsOf(boxes[1]).top() - BoundsOf(boxes[0]).top(), 3 * (bandSize.height() + 12));
}

TEST_F(ChartPlotTest, TrendLegendTitleNamesTypePowerOrderAndCaption)
{
    NewChart({"A", "B", "C", "D"});
    MxMetaSeries* meta = chart->AddValues(ChartAxisIndex::Y, "Trawl", {1, 2, 3, 5});
    MxTrend* trend = WithTrendLegend(meta, true, false, false);
    DrawPlot();
    MxTrendInstance* instance = StubChart::SeriesOf(meta)->GetTrendInstances().front().get();
    EXPECT_EQ(plot->TrendLegendTitle(meta, instance), TrendTypeName(kTrendLinear));
    trend->SetFunctionType(kTrendPolynomial);
    trend->SetPolynomialOrder(2);
    trend->SetShowCaption(true);
    EXPECT_EQ(plot->TrendLegendTitle(meta, instance), TrendTypeName(kTrendPolynomial) + " (2. order): Trawl");
    trend->SetShowFunctionType(false);
    EXPECT_EQ(plot->TrendLegendTitle(meta, instance), QStringLiteral("Trawl"));
    trend->SetShowCaption(false);
    EXPECT_EQ(plot->TrendLegendTitle(meta, instance), QString());
    EXPECT_EQ(plot->TrendLegendLineCount(trend, true), plot->TrendLegendLineCount(trend, false));
}

TEST_F(ChartPlotTest, EmptyChartDrawsItsBoxesOnly)
{
    NewChart();
    chart->SetTitle("Catch");
    chart->SetShowTitle(true);
    DrawPlot();
    EXPECT_EQ(Boxes(canvas.Of(kGeChartArea)).size(), 1);
    EXPECT_EQ(Boxes(canvas.Of(kGePlotArea)).size(), 1);
    EXPECT_EQ(Texts(canvas.Of(kGeChartTitle)), QStringList{"Catch"});
    EXPECT_TRUE(canvas.Of(kGeSeriesLegend).isEmpty());
    EXPECT_TRUE(canvas.Of(kGeMeanLegend).isEmpty());
}

TEST_F(ChartPlotTest, TheChartFrameKeepsTheScaleOfTheLastDrawing)
{
    // A new plot draws its chart box at scale 1 whatever the object scale:
    // a frame of width 2 stays 2 px wide at scale 3.
    NewChart({"A"});
    chart->AddValues(ChartAxisIndex::Y, "catch", {1}, true);
    UseSize10();
    chart->GetLayout()->SetLineWidth(kGeChartArea, 2);
    chart->GetLayout()->SetPenStyle(kGeChartArea, 0);
    MxChartPlot big(chart);
    big.Draw(canvas.Painter(), QRectF(0, 0, 800, 600), 3.0);
    EXPECT_EQ(Boxes(canvas.Of(kGeChartArea)).first().penWidth, 2);
}

}  // namespace

namespace {

TEST_F(ChartPlotTest, GridLinesKeepOffTheFrameThatTheChartGivesThePlotBox)
{
    // Y fixed 0..10 in majors of 2: the grid lines of the
    // continuous Y axis stand at majors 1..5, the fifth on the box's top
    // edge.  With a frame on the chart's plot box that line is left out
    // and the others start 0.7 x the frame width inside it; without one it
    // is drawn.  The axis' own layout does not hold the plot area.
    for (const bool framed : {false, true}) {
        NewChart({"A", "B"});
        chart->AddValues(ChartAxisIndex::Y, "catch", {4, 9}, true);
        MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
        y->SetDefaultMin(false);
        y->SetMin(0);
        y->SetDefaultMax(false);
        y->SetMax(10);
        chart->GetLayout()->SetPenStyle(kGePlotArea, framed ? 0 : 5);
        DrawPlot();
        const QRectF box = plot->GetPlotBox();
        QList<int> heights;
        for (const DrawnPrimitive& line : canvas.Of(kGeMajorGrid))
            if (line.points.first().y() == line.points.last().y())
                heights << line.points.first().y();
        ASSERT_EQ(heights.size(), framed ? 4 : 5) << framed;
        EXPECT_EQ(heights.contains(static_cast<int>(std::lround(box.top()))), !framed);
        for (const DrawnPrimitive& line : canvas.Of(kGeMajorGrid)) {
            if (line.points.first().y() != line.points.last().y())
                continue;
            const int left = std::min(line.points.first().x(), line.points.last().x());
            EXPECT_EQ(left, static_cast<int>(std::lround(box.left() + (framed ? 0.7 : 0)))) << framed;
        }
    }
}

}  // namespace
