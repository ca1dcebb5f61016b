// A chart drawn the way its view draws it: RenderDiagramTarget into an
// image, with distinct fills (chart area grey, plot box white, bars red),
// and the growth notice handed back to the caller instead of a box while
// painting; the layout a small chart chose, kept for its repaints.
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include "charts/drawing/ChartPlot.h"
#include "charts/drawing/DiagramTargetPlot.h"
#include "charts/drawing/GraphCanvas.h"
#include "charts/base/IGraphLayout.h"
#include "charts/trends/Trend.h"
#include "charts/ui/DiagramTargetView.h"
#include "core/base/LocaleSettings.h"
#include "core/base/MessageService.h"
#include "core/drawing/Colors.h"
#include "core/drawing/KIVFont.h"
#include "tests/charts/ChartNodeFakes.h"
#include "tests/charts/StubChart.h"
#include "tests/support/ScriptedMessageService.h"
#include "tests/support/TestPictures.h"

namespace {

const QColor kGrey(160, 160, 160);

class ChartRenderTest : public StubChartTest
{
protected:
    // Three bars, the second above the fixed Y maximum of 10.
    void BarChart(std::vector<double> values = {4, 25, 7}, double min = kNaN, double max = 10)
    {
        NewChart({"A", "B", "C"});
        MxMetaSeries* bars = chart->AddValues(ChartAxisIndex::Y, "Catch", std::move(values), true);
        MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
        y->SetDefaultMax(false);
        y->SetMax(max);
        if (!std::isnan(min)) {
            y->SetDefaultMin(false);
            y->SetMin(min);
        }
        IGraphLayout* layout = chart->GetLayout();
        layout->SetFillColor(kGeChartArea, MakeRGB(160, 160, 160));
        layout->SetFillStyle(kGeChartArea, 0);
        layout->SetFillColor(kGePlotArea, MakeRGB(255, 255, 255));
        layout->SetFillStyle(kGePlotArea, 0);
        for (int e = 0; e <= kGeSumOfCurves; ++e)
            layout->SetShadow(e, false);
        // Every element a bar may be drawn with (plain, interpolated,
        // selected, excluded from the trend) looks the same here.
        IGraphLayout* own = bars->GetLayout();
        for (int e : {kGeBar, kGeBarInterpolated, kGeSelectedData, kGeDataExcludedFromTrend}) {
            own->SetFillColor(e, MakeRGB(255, 0, 0));
            own->SetFillStyle(e, 0);
            own->SetPenColor(e, MakeRGB(0, 0, 255));
            own->SetPenStyle(e, 0);
            own->SetLineWidth(e, 1);
            own->SetShadow(e, false);
        }
    }
    QImage Render(QStringList* notices = nullptr, const QRectF& r = QRectF(0, 0, 799, 599))
    {
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(Qt::black);
        const QStringList got = NoticeTexts(RenderDiagramTarget(chart, image, r, 1.0));
        if (notices)
            *notices = got;
        return image;
    }
    // The plot box of the chart drawn into R.
    QRectF PlotBox(const QRectF& r = QRectF(0, 0, 799, 599))
    {
        MxChartPlot plot(chart);
        QImage scratch(800, 600, QImage::Format_RGB32);
        QPainter painter(&scratch);
        plot.Draw(painter, r, 1.0);
        return plot.GetPlotBox();
    }
    // The middle of bar I (of three) at height Y.
    static QColor BarPixel(const QImage& image, const QRectF& box, int i, int y)
    {
        return image.pixelColor(BarPixelX(box, i), y);
    }
    static int BarPixelX(const QRectF& box, int i)
    {
        const int third = static_cast<int>(box.width() / 3);
        return static_cast<int>(box.left()) + i * third + third / 2;
    }

    ScopedLocaleSettings locale{QStringLiteral("en_US")};
};

TEST_F(ChartRenderTest, RenderingDrawsWhatThePlotDrawsAndCutsAtThePlotBox)
{
    BarChart();
    // The plot's layout of the same drawing, for the plot box.
    const QImage image = Render();
    MxChartPlot plot(chart);
    QImage again(800, 600, QImage::Format_RGB32);
    again.fill(Qt::black);
    {
        QPainter painter(&again);
        plot.Draw(painter, QRectF(0, 0, 799, 599), 1.0);
    }
    EXPECT_TRUE(again == image);
    const QRectF box = plot.GetPlotBox();
    const int third = static_cast<int>(box.width() / 3);
    const int secondX = static_cast<int>(box.left()) + third + third / 2;
    // Above the plot box the chart area's grey: what was drawn beyond the
    // box is painted over.
    EXPECT_EQ(image.pixelColor(secondX, static_cast<int>(box.top()) - 3), kGrey);
    // The series legend stands in the strip right of the plot box, on the
    // chart area's grey.
    bool legend = false;
    for (int x = static_cast<int>(box.right()) + 2; x < 799 && !legend; ++x)
        for (int y = 0; y < 100 && !legend; ++y)
            legend = image.pixelColor(x, y) != kGrey;
    EXPECT_TRUE(legend);
}

TEST_F(ChartRenderTest, BarsBeyondTheYLimitsAreDrawnAndCutAtThePlotBox)
{
    // 25 above the fixed maximum 10: the bar reaches the box's top edge
    // and stops there; 4 and 7 end inside.
    BarChart();
    QImage image = Render();
    QRectF box = PlotBox();
    const int top = static_cast<int>(box.top());
    EXPECT_EQ(BarPixel(image, box, 1, top + 3), QColor(Qt::red));
    EXPECT_EQ(BarPixel(image, box, 1, top - 3), kGrey);
    EXPECT_EQ(BarPixel(image, box, 0, top + 3), QColor(Qt::white));

    // Fixed 5..30: the bar of 25 rises from 0, far below the box, and is
    // cut at its bottom edge; the bar of 4 lies wholly below the box.
    // Drawn into the upper half of the image the chart leaves the lower
    // half as it was: nothing of a bar reaches below the chart.
    const QRectF upper(0, 0, 799, 299);
    BarChart({4, 25, 7}, 5, 30);
    image = Render(nullptr, upper);
    box = PlotBox(upper);
    const int bottom = static_cast<int>(box.bottom());
    EXPECT_EQ(BarPixel(image, box, 1, bottom - 3), QColor(Qt::red));
    EXPECT_EQ(BarPixel(image, box, 1, bottom + 3), kGrey);
    EXPECT_EQ(BarPixel(image, box, 0, bottom - 3), QColor(Qt::white));
    for (int i = 0; i < 3; ++i)
        for (int y : {300, 350, 599})
            EXPECT_EQ(BarPixel(image, box, i, y), QColor(Qt::black)) << i << " " << y;
}

TEST_F(ChartRenderTest, FramesOfTheChartAndThePlotBoxStayWhereBarsAreCut)
{
    // The bar of 25 rises past the fixed maximum 10 and past the chart's
    // top.  Cut at the plot box, it leaves the chart's frame (green) and
    // the plot box's frame (teal) whole, for frames 1 and 2 px wide: an
    // outline of W px takes W / 2 pixels before its line, so the line's own
    // pixel is the frame's on every side.
    const QColor green(0, 128, 0);
    const QColor teal(0, 160, 160);
    for (const int width : {1, 2}) {
        BarChart();
        IGraphLayout* layout = chart->GetLayout();
        layout->SetPenStyle(kGeChartArea, 0);
        layout->SetPenColor(kGeChartArea, MakeRGB(0, 128, 0));
        layout->SetLineWidth(kGeChartArea, width);
        layout->SetPenStyle(kGePlotArea, 0);
        layout->SetPenColor(kGePlotArea, MakeRGB(0, 160, 160));
        layout->SetLineWidth(kGePlotArea, width);
        const QImage image = Render();
        const QRectF box = PlotBox();
        const int left = static_cast<int>(std::lround(box.left()));
        const int right = static_cast<int>(std::lround(box.right()));
        const int top = static_cast<int>(std::lround(box.top()));
        const int middle = static_cast<int>(std::lround(box.center().y()));
        const int crossing = BarPixelX(box, 1);
        EXPECT_EQ(image.pixelColor(crossing, 0), green) << width;
        EXPECT_EQ(image.pixelColor(0, 300), green) << width;
        EXPECT_EQ(image.pixelColor(799, 300), green) << width;
        EXPECT_EQ(image.pixelColor(400, 599), green) << width;
        EXPECT_EQ(image.pixelColor(crossing, top), teal) << width;
        EXPECT_EQ(image.pixelColor(left, middle), teal) << width;
        EXPECT_EQ(image.pixelColor(right, middle), teal) << width;
        // Inside the frame the bar, outside the chart area's grey.
        EXPECT_EQ(image.pixelColor(crossing, top + width + 1), QColor(Qt::red)) << width;
        EXPECT_EQ(image.pixelColor(crossing, top - width - 1), kGrey) << width;
    }
}

// Values far out in the doubles draw like any others: bars of -1e300 and
// 1e300 (they ended the program), a minimum of -1e20 typed on the axis
// page, and a log axis of 1 .. 1e300 (its top decade was infinite):
// nothing raises and the limits stay numbers.  With MORVEX_PICTURE_DIR set
// the pictures are kept there to look at.
TEST_F(ChartRenderTest, ExtremeValuesAndLimitsDraw)
{
    struct Case {
        const char* picture;
        std::vector<double> values;
        double min;
        bool log;
    } const cases[] = {
        {"chart_extreme_values.png", {-1e300, 1e300, 5e299}, kNaN, false},
        {"chart_extreme_minimum.png", {4, 25, 7}, -1e20, false},
        {"chart_log_axis_of_huge_values.png", {1, 1e300, 1e150}, kNaN, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        BarChart(c.values, c.min, 10);
        MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
        y->SetDefaultMax(true);
        if (c.log) {
            chart->SetLog10(true);
            y->SetLogTransform(true);
            y->SetLogScale(true);
        }
        chart->SetPersistent(true);
        EXPECT_NO_THROW(chart->UpdateSeries());
        QImage image;
        EXPECT_NO_THROW(image = Render());
        KeepPicture(image, QString::fromLatin1(c.picture));
        EXPECT_TRUE(std::isfinite(y->GetMin()) && std::isfinite(y->GetMax()));
        EXPECT_TRUE(!c.log || std::isfinite(std::pow(10.0, y->GetMax())));
    }
}

// Stacked bars (red below green, outlined in blue) keep their outlines
// only where a bar is wide enough for its fill to show between them, at
// least four outlines wide: 3 categories (some 200 px a bar) are outlined;
// 200 categories (3 px a bar) and 600 (1 px) are only filled, so that
// their colours show instead of one mass of outlines.
TEST_F(ChartRenderTest, NarrowBarsAreDrawnWithoutOutlines)
{
    const struct
    {
        int categories;
        bool outlined;
    } cases[] = {{3, true}, {200, false}, {600, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.categories);
        QStringList labels;
        for (int i = 1; i <= c.categories; ++i)
            labels << QString::number(i);
        NewChart(labels);
        chart->GetAxis(ChartAxisIndex::Y)->SetStackSeries(true);
        IGraphLayout* layout = chart->GetLayout();
        layout->SetFillColor(kGeChartArea, MakeRGB(160, 160, 160));
        layout->SetFillStyle(kGeChartArea, 0);
        layout->SetFillColor(kGePlotArea, MakeRGB(255, 255, 255));
        layout->SetFillStyle(kGePlotArea, 0);
        for (const auto& [caption, fill] : {std::pair{"Lower", MakeRGB(255, 0, 0)}, std::pair{"Upper", MakeRGB(0, 255, 0)}}) {
            MxMetaSeries* bars = chart->AddValues(ChartAxisIndex::Y, caption,
                                                  std::vector<double>(static_cast<std::size_t>(c.categories), 5), true);
            IGraphLayout* own = bars->GetLayout();
            own->SetFillColor(kGeBar, fill);
            own->SetFillStyle(kGeBar, 0);
            own->SetPenColor(kGeBar, MakeRGB(0, 0, 255));
            own->SetPenStyle(kGeBar, 0);
            own->SetLineWidth(kGeBar, 1);
            own->SetShadow(kGeBar, false);
        }
        const QImage image = Render();
        KeepPicture(image, QStringLiteral("stacked_bars_%1.png").arg(c.categories));
        const QRect box = PlotBox().toRect().adjusted(2, 2, -2, -2);
        int red = 0;
        int green = 0;
        int blue = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                red += pixel == QColor(Qt::red);
                green += pixel == QColor(Qt::green);
                blue += pixel == QColor(Qt::blue);
            }
        EXPECT_GT(red, 1000);
        EXPECT_GT(green, 1000);
        if (c.outlined)
            EXPECT_GT(blue, 100);
        else
            EXPECT_EQ(blue, 0);
    }
}

// The points of a series are drawn in batches (lines of one pen in one
// call, markers copied from a picture of each); a canvas that records its
// figures gets them one by one.  Both must give the same pixels: every
// marker symbol, solid, dashed and dotted pens of widths 0 to 2, patterned
// and empty fills, drop shadows, whiskers, trends, lines over categories
// and stacked bars, wide and narrow, and bars filled only (no pen), some
// of them in inverted colours, which an image gets as rectangles in runs of
// one fill; points so dense that runs of them share a device point,
// whose lines repeat, also with each point's boxes and whiskers taking
// turns in two colours on one pixel column; and figures cut at the plot
// box where the Y axis ends within the values, also of dense points whose
// whiskers (some of them upper limits only) and markers of every symbol
// share pixel columns and reach beyond the box on every side.
TEST_F(ChartRenderTest, BatchedPointsDrawTheSamePixelsAsFigureByFigure)
{
    class FigureByFigure : public MxGraphCanvas
    {
    public:
        using MxGraphCanvas::MxGraphCanvas;
        bool Records() const override { return true; }
    };
    const auto draw = [&](bool batched) {
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(Qt::black);
        MxChartPlot plot(chart);
        QPainter painter(&image);
        std::optional<PainterCanvas> canvas;
        std::optional<FigureByFigure> oneByOne;
        if (batched)
            canvas.emplace(painter);
        else
            oneByOne.emplace(painter);
        plot.Draw(painter, QRectF(0, 0, 799, 599), 1.0);
        return image;
    };
    const auto style = [](MxMetaSeries* meta, int s) {
        IGraphLayout* own = meta->GetLayout();
        for (int e : {kGeBar, kGeMarker, kGeStdErrorBox, kGeMarkerLine, kGeTrendLine, kGeConfidenceBand}) {
            own->SetPenColor(e, MakeRGB(40 * s % 256, 255 - 25 * s, 90));
            own->SetPenStyle(e, s % 3);
            own->SetLineWidth(e, s % 3);
            own->SetFillColor(e, MakeRGB(255 - 20 * s, 30 * s % 256, 200));
            own->SetFillStyle(e, s % 4 == 3 ? 4 : s % 4);
            own->SetSymbol(e, s);
            own->SetRadius(e, 2 + s % 4);
            own->SetShadow(e, s == 7);
        }
    };
    struct Case
    {
        const char* name;
        int plotType;
        int points;
        bool bars;
        bool fillsOnly = false;
        bool dense = false;
        // Markers and whiskers over the dense points too: runs of them on
        // one device point.
        bool denseMarks = false;
        // A Y axis that ends within the values: the figures beyond it are
        // cut at the plot box.
        bool cut = false;
        // The standard deviations' whiskers too, drawn between the boxes.
        bool spread = false;
        // Every other series shows the upper limits of its intervals only.
        bool upperOnly = false;
    } cases[] = {
        {"scatter", PlotType::ScatterSingleY, 80, false},
        {"lines over categories", PlotType::CategorySingleY, 300, false},
        {"stacked bars, wide", PlotType::CategorySingleY, 6, true},
        {"stacked bars, narrow", PlotType::CategorySingleY, 500, true},
        {"stacked bars, fills only", PlotType::CategorySingleY, 6, true, true},
        {"scatter, dense", PlotType::ScatterSingleY, 4000, false, false, true},
        {"scatter, dense marks", PlotType::ScatterSingleY, 4000, false, false, true, true},
        {"scatter, dense boxes and whiskers", PlotType::ScatterSingleY, 4000, false, false, true, true, false, true},
        {"scatter, cut", PlotType::ScatterSingleY, 80, false, false, false, false, true},
        {"stacked bars, cut", PlotType::CategorySingleY, 6, true, false, false, false, true},
        {"scatter, dense marks, cut, upper limits", PlotType::ScatterSingleY, 4000, false, false, true, true, true,
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewChart({}, c.plotType);
        std::vector<double> xs;
        QStringList labels;
        for (int i = 0; i < c.points; ++i) {
            xs.push_back(c.dense ? i * 0.01 : i * 0.7 + std::sin(i));
            labels << QString::number(i + 1);
        }
        if (c.plotType == PlotType::ScatterSingleY) {
            chart->starts = xs;
            chart->widths.assign(xs.size(), 0);
        } else {
            chart->labels = labels;
        }
        chart->GetAxis(ChartAxisIndex::Y)->SetStackSeries(c.bars);
        if (c.cut) {
            MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
            y->SetDefaultMin(false);
            y->SetMin(c.bars ? 20 : 12);
            y->SetDefaultMax(false);
            y->SetMax(c.bars ? 60 : 16);
        }
        for (int s = 0; s < 10; ++s) {
            StubPoints points;
            for (int i = 0; i < c.points; ++i) {
                points.values.push_back(10 + s + 4 * std::sin((c.dense ? 0.001 : 0.1) * i * (s + 1)));
                points.sds.push_back(1 + (i + s) % 3);
                points.counts.push_back(8);
            }
            MxMetaSeries* meta = chart->Add(ChartAxisIndex::Y, QStringLiteral("S%1").arg(s), points, c.bars);
            meta->SetLinePlot(!c.bars);
            // The dense lines alone, nothing drawn over them, unless marks.
            meta->SetScatterPlot((!c.dense || c.denseMarks) && (!c.bars || s == 0));
            meta->SetShowSEInterval(c.denseMarks || (!c.dense && s % 2 == 0));
            meta->SetShowSDInterval(c.spread);
            meta->SetUpperLimitOnly(c.upperOnly && s % 2 == 1);
            meta->SetShowTrend(c.plotType == PlotType::ScatterSingleY && s % 3 == 0);
            meta->GetTrend()->SetFunctionType(kTrendLinear);
            style(meta, s);
            if (c.denseMarks)
                // Solid lines of widths 0, 1 and 2 (series 0, 3 and 6).
                for (int e : {kGeStdErrorBox, kGeMarkerLine})
                    meta->GetLayout()->SetLineWidth(e, s / 3 % 3);
            if (c.fillsOnly) {
                meta->GetLayout()->SetPenStyle(kGeBar, 5);  // no pen
                meta->SetApplyInvert(s % 3 == 1);
                meta->SetInvertLimit(12);
            }
        }
        chart->UpdateSeries();
        const QImage batched = draw(true);
        const QImage oneByOne = draw(false);
        KeepPicture(batched, QStringLiteral("batched_%1.png").arg(QString(c.name).replace(' ', '_')));
        EXPECT_TRUE(batched == oneByOne);
        if (batched != oneByOne)
            KeepPicture(oneByOne, QStringLiteral("one_by_one_%1.png").arg(QString(c.name).replace(' ', '_')));
    }
}

TEST_F(ChartRenderTest, ADrawingAfterAChangeDrawsWhatAFreshChartDraws)
{
    // Two stacked bar series and a line with standard errors over six
    // categories, on a fixed Y range so that the axes do not move with
    // the change.
    std::vector<MxMetaSeries*> metas;
    const auto build = [&] {
        NewChart({"A", "B", "C", "D", "E", "F"});
        MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
        y->SetStackSeries(true);
        y->SetDefaultMin(false);
        y->SetMin(0.5);
        y->SetDefaultMax(false);
        y->SetMax(40);
        metas.clear();
        metas.push_back(chart->AddValues(ChartAxisIndex::Y, "S0", {4, 9, 2, 7, 5, 3}, true));
        metas.push_back(chart->AddValues(ChartAxisIndex::Y, "S1", {6, 1, 8, 3, 2, 9}, true));
        StubPoints line;
        line.values = {3, 5, 4, 6, 2, 7};
        line.counts.assign(6, 8);
        line.sds.assign(6, 2);
        metas.push_back(chart->Add(ChartAxisIndex::Y, "S2", line));
        metas.back()->SetLinePlot(true);
        metas.back()->SetScatterPlot(true);
        metas.back()->SetShowSEInterval(true);
        IGraphLayout* layout = chart->GetLayout();
        for (int e = 0; e <= kGeSumOfCurves; ++e)
            layout->SetShadow(e, false);
    };
    struct Case
    {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"values", [&] { chart->data["S1"].values = {1, 7, 2, 9, 12, 4}; }},
        {"gap", [&] { metas[0]->SetGapWidth(60); }},
        {"axis gap", [&] { chart->GetAxis(ChartAxisIndex::X)->SetGap(40); }},
        {"not split", [&] { chart->GetAxis(ChartAxisIndex::X)->SetSplitSeries(false); }},
        {"log", [&] { chart->GetAxis(ChartAxisIndex::Y)->SetLogTransform(true); }},
        {"hidden series", [&] { metas[1]->SetShowSeries(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        chart->UpdateSeries();
        const QImage before = Render();
        c.change();
        const QImage after = Render();
        build();
        c.change();
        chart->UpdateSeries();
        const QImage fresh = Render();
        EXPECT_TRUE(after != before);
        EXPECT_TRUE(after == fresh);
        if (after != fresh) {
            KeepPicture(after, QStringLiteral("changed_%1.png").arg(QString(c.name).replace(' ', '_')));
            KeepPicture(fresh, QStringLiteral("fresh_%1.png").arg(QString(c.name).replace(' ', '_')));
        }
    }
}

TEST_F(ChartRenderTest, GrowthNoticeComesBackOnceAfterPaintingNotAsABox)
{
    // "Plot VBGF" on two series without growth parameters: the drawing
    // asks nothing (a box nobody scripted fails the test) and hands the
    // notice back once; an unchanged second drawing has none; new growth
    // parameters (still unusable) bring it back.
    ScriptedMessageService& messages = ScriptedMessageService::current();
    StubChartAnalysis analysis;
    NewChart({}, PlotType::ScatterSingleY);
    chart->analysis = &analysis;
    chart->starts = {2000, 2001, 2002};
    chart->widths = {0, 0, 0};
    chart->AddValues(ChartAxisIndex::Y, "one", {10, 20, 30})->SetPlotVBGF(true);
    chart->AddValues(ChartAxisIndex::Y, "two", {12, 22, 32})->SetPlotVBGF(true);
    QStringList notices;
    Render(&notices);
    EXPECT_EQ(notices, QStringList{"von Bertalanffy growth parameters are missing or inncorrect in the analysis properties"});
    Render(&notices);
    EXPECT_TRUE(notices.isEmpty());
    analysis.linf = 50;  // K still 0: still missing
    Render(&notices);
    EXPECT_EQ(notices.size(), 1);
    EXPECT_TRUE(messages.asked().isEmpty());
}

// The owner of a chart whose picture a view shows, with the pane's
// refreshes logged.
class PaneLoggingView : public FakeDiagramView
{
public:
    void RefreshPaneTree() override { log << QStringLiteral("tree"); }
    void UpdatePaneOptions() override { log << QStringLiteral("options"); }
    void Refresh() override { log << QStringLiteral("picture"); }
    QStringList log;
};

class ViewOwner : public QObject, public IDiagramParent
{
public:
    IMxDiagramTargetView* GetDiagramTargetView() const override { return const_cast<PaneLoggingView*>(&view); }
    PaneLoggingView view;
};

TEST(ChartPaneRefresh, RefreshUpdatesThePaneOptionsAndPropertiesRebuildTheTreeFirst)
{
    ViewOwner owner;
    auto* chart = MxChart::Create(&owner, nullptr, QStringLiteral("Chart"));
    chart->Refresh();
    EXPECT_EQ(owner.view.log, QStringList{"options"});
    owner.view.log.clear();
    chart->PropertiesChanged();
    EXPECT_EQ(owner.view.log, (QStringList{"tree", "options", "picture"}));
    chart->Free();
}

}  // namespace

// A small chart chooses its layout from what it measures and draws its
// data once: a repaint of the chart window draws the chart once, and the
// same picture again is the same, bit for bit.
namespace {

// A stub chart that counts its drawings: every drawing asks for the
// category names first while that option is on.
class CountedChart : public StubChart
{
public:
    using StubChart::StubChart;
    void UpdateCategoryNames() override { ++drawings; }
    int drawings = 0;
};

class ChartFitTest : public StubChartTest
{
protected:
    ChartFitTest() { MakeChart(); }
    // Six months of three series, two of them bars, with a title.
    void MakeChart()
    {
        FreeChart();
        auto* counted = StubChart::Create<CountedChart>(nullptr, nullptr, QStringLiteral("Chart"));
        chart = counted;
        counted_ = counted;
        chart->labels = {"Jan", "Feb", "Mar", "Apr", "May", "Jun"};
        chart->SetUpdateCategoryNames(true);
        chart->SetShowTitle(true);
        chart->SetTitle(QStringLiteral("Catch by month in the northern basin"));
        // Rising to the right, where the series legend stands beside a
        // small plot: over the line's end.
        chart->AddValues(ChartAxisIndex::Y, "Perch, gill nets", {1, 2, 3, 4, 5, 9}, true);
        chart->AddValues(ChartAxisIndex::Y, "Roach, gill nets", {1, 2, 3, 5, 7, 10}, true);
        chart->AddValues(ChartAxisIndex::Y, "Bream, seine", {2, 3, 4, 6, 8, 10})->SetLinePlot(true);
        chart->UpdateSeries();
    }
    // New data, falling to the right: the legend's corner stays free.
    void NewData()
    {
        chart->data["Perch, gill nets"].values = {9, 5, 4, 3, 2, 1};
        chart->data["Roach, gill nets"].values = {10, 7, 5, 3, 2, 1};
        chart->data["Bream, seine"].values = {10, 8, 6, 4, 3, 2};
        chart->UpdateSeries();
    }

    struct Drawing
    {
        QImage image;
        MxChartPlot::Fit fit;
        QList<QPointF> places;
        int drawings;
    };
    // One drawing of the chart into R of a picture of Size, as its view
    // draws it (a plot made for the drawing).
    Drawing Draw(QSize size, const QRectF& r, double scale)
    {
        const int before = counted_->drawings;
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        MxChartPlot plot(chart);
        {
            QPainter painter(&image);
            plot.Draw(painter, r, scale);
        }
        return {image, plot.GetFit(), chart->GetLegendPlaces(), counted_->drawings - before};
    }

    ScopedLocaleSettings locale{QStringLiteral("en_US")};
    CountedChart* counted_ = nullptr;
};

// Each picture, from the size the layouts were made for down to one too
// small for a plot, is drawn once, in the lightest step that leaves its
// plot the room to show the data; the step only grows as the picture
// shrinks, and a second drawing of it is the same picture.  A picture of
// 70 x 60 is too small for a plot of the least size: it shows the notice.
TEST_F(ChartFitTest, EachPictureIsDrawnOnceInTheLightestStepThatFits)
{
    using Fit = MxChartPlot::Fit;
    const QSize picture(820, 620);
    const std::vector<QRectF> rects = {QRectF(0, 0, 799, 599), QRectF(0, 0, 599, 399), QRectF(0, 0, 379, 229),
                                       QRectF(0, 0, 289, 189), QRectF(0, 0, 179, 99), QRectF(0, 0, 69, 59)};
    for (double scale : {0.98, 1.5}) {
        Fit last = Fit::AsSet;
        for (const QRectF& r : rects) {
            SCOPED_TRACE(testing::Message() << r.width() << " x " << r.height() << ", scale " << scale);
            const Drawing first = Draw(picture, r, scale);
            const Drawing again = Draw(picture, r, scale);
            EXPECT_EQ(first.drawings, 1);
            EXPECT_TRUE(first.image == again.image);
            EXPECT_EQ(first.places, again.places);
            EXPECT_GE(int(first.fit), int(last));
            last = first.fit;
            const bool roomy = r.width() >= 700 * scale && r.height() >= 500 * scale;
            EXPECT_EQ(first.fit == Fit::AsSet, roomy);
            if (r.width() >= 289) {
                EXPECT_NE(first.fit, Fit::Notice);
            }
            if (r.width() < 100 && r.height() < 100) {
                EXPECT_EQ(first.fit, Fit::Notice);
            }
        }
    }
}

// The chart's window at the size a window opens at, at the size from which
// a chart draws as set, larger, and after a change of options, of data
// and of size: once its layout is chosen every repaint draws the chart
// once.
TEST_F(ChartFitTest, EachRepaintOfTheChartWindowDrawsTheChartOnce)
{
    MxDiagramTargetView::SetPixelsPerInchSource([] { return 96.0; });
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new MxDiagramTargetView(chart);
    host.resize(400, 250);
    host.show();
    view->SetWindow(&host);
    const auto resize = [&](int width, int height) {
        host.resize(width, height);
        QApplication::processEvents();
        view->Resize();
    };
    struct Step
    {
        const char* what;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"400 x 250", [&] { resize(400, 250); }},
        {"700 x 500", [&] { resize(700, 500); }},
        {"1000 x 700", [&] { resize(1000, 700); }},
        {"back to 400 x 250", [&] { resize(400, 250); }},
        {"title option off",
         [&] {
             chart->SetOption(coShowChartTitle, false);
             view->Refresh();
         }},
        {"new data",
         [&] {
             NewData();
             view->Refresh();
         }},
        {"narrower 300 x 250", [&] { resize(300, 250); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        const QImage chosen = view->Picture();
        for (int repaint = 0; repaint < 2; ++repaint) {
            const int drawings = counted_->drawings;
            const int draws = view->DrawCount();
            view->Refresh();
            EXPECT_EQ(view->DrawCount() - draws, 1);
            EXPECT_EQ(counted_->drawings - drawings, 1) << "repaint " << repaint;
            EXPECT_TRUE(view->Picture() == chosen);
        }
        KeepPicture(view->Picture(), QStringLiteral("chart_window_%1.png")
                                         .arg(QString::fromLatin1(step.what).replace(QLatin1Char(' '), QLatin1Char('_'))));
    }
    view->SetWindow(nullptr);
    MxDiagramTargetView::SetPixelsPerInchSource({});
}

}  // namespace
