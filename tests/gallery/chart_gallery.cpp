// Writes the reference pictures of the chart drawing as PNG files into
// the build folder (chart_gallery/), for a person to judge: category bars
// with standard errors, stacked bars, a scatter chart with a linear trend
// and its band, a log axis with 10^x labels, date axes of 9 months and
// 10 years, a split double-Y chart, a multiple-Y chart with its Z scale
// legend and growth curves, and the category bars once more at object
// scale 2.  Each picture is drawn the way a view draws it:
// RenderDiagramTarget into an 800 x 600 image (times the scale).  The
// boxes of chart, plot, title and legends are given a pen so that they can
// be judged.  With GALLERY_DEBUG set the axis limits and the plot's layout
// are printed as well.
#include <cstdio>
#include <functional>

#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "charts/drawing/ChartPlot.h"
#include "charts/drawing/DiagramTargetPlot.h"
#include "charts/drawing/IGraphLayout.h"
#include "charts/trends/Trend.h"
#include "core/drawing/Colors.h"
#include "core/base/LocaleSettings.h"
#include "tests/charts/StubChart.h"

namespace {

StubChart* NewChart(const QStringList& labels, int plotType, const QString& title)
{
    StubChart* chart = StubChart::Create<StubChart>(nullptr, nullptr, QStringLiteral("Chart"));
    chart->labels = labels;
    chart->SetPlotType(plotType);
    chart->SetTitle(title);
    chart->SetShowTitle(true);
    return chart;
}

QStringList Nets(int count)
{
    QStringList labels;
    for (int i = 1; i <= count; ++i)
        labels << QStringLiteral("Net %1").arg(i, 3, 10, QChar('0'));
    return labels;
}

void Scatter(StubChart* chart, const std::vector<double>& xs)
{
    chart->starts = xs;
    chart->widths.assign(xs.size(), 0);
}

void Fill(MxMetaSeries* meta, int r, int g, int b)
{
    meta->GetLayout()->SetFillColor(kGeBar, MakeRGB(r, g, b));
}

// An axis title of the user's own (the stub has no analysis to name it).
void Title(StubChart* chart, int axis, const QString& text)
{
    MxChartAxis* a = chart->GetAxis(axis);
    a->SetDefaultLabel(false);
    a->SetLabelText(text);
}

// The default layout draws no frames: give the chart, its plot box, the
// title and the legends a pen so that the boxes can be judged.
void Frames(StubChart* chart)
{
    IGraphLayout* layout = chart->GetLayout();
    for (int e : {kGeChartArea, kGePlotArea, kGeChartTitle, kGeSeriesLegend, kGeMeanLegend, kGeCategoryLegend,
                  kGeZScaleLegend})
        layout->SetPenStyle(e, 0);
    for (int a = 0; a < 3; ++a)
        for (AMxMetaSeries* meta : chart->GetAxis(a)->GetSeriesList())
            if (auto* own = dynamic_cast<MxMetaSeries*>(meta))
                own->GetLayout()->SetPenStyle(kGeTrendLegend, 0);
}

// A meta-series whose values are means (the mean legend lists it).
class MeanMetaSeries : public MxMetaSeries
{
public:
    using MxMetaSeries::MxMetaSeries;
    bool IsMeanSeries() const override { return true; }
};

MxMetaSeries* AddMean(StubChart* chart, int axis, const QString& caption, StubPoints points, bool bars)
{
    chart->data[caption] = std::move(points);
    MxMetaSeries* meta = MxMetaSeries::Create<MeanMetaSeries>(chart->GetAxis(axis), 0, caption, nullptr);
    meta->SetBarPlot(bars);
    meta->SetHasSampleSize(true);
    return meta;
}

// Catch per net of two gears side by side, means with standard errors;
// counts 0..37 with their reach scale the Y axis to 0..50.
StubChart* CategoryBars()
{
    StubChart* chart = NewChart(Nets(6), PlotType::CategorySingleY, "Catch per net");
    Title(chart, ChartAxisIndex::Y, "Catch (n)");
    Title(chart, ChartAxisIndex::X, "Net");
    chart->SetShowMeanLegend(true);
    MxMetaSeries* gill = AddMean(chart, ChartAxisIndex::Y, "Gillnet",
                                 StubPoints{{12, 37, 25, 0, 30, 19}, {5, 8, 4, 2, 9, 3}, {3, 4, 5, 0, 7, 4}}, true);
    gill->SetShowSEInterval(true);
    MxMetaSeries* trap = AddMean(chart, ChartAxisIndex::Y, "Trapnet",
                                 StubPoints{{6, 21, 14, 3, 17, 9}, {4, 6, 5, 3, 6, 4}, {2, 5, 3, 1, 4, 2}}, true);
    trap->SetShowSEInterval(true);
    Fill(trap, 0, 128, 255);
    Frames(chart);
    return chart;
}

// Growth parameters with a start length at the first sample.
class GrowthAnalysis : public StubChartAnalysis
{
public:
    MxGrowthParameters GetGrowthParameters() const override
    {
        MxGrowthParameters p = StubChartAnalysis::GetGrowthParameters();
        p.StartLength = 12;
        p.StartSample = 0;
        return p;
    }
};

struct Picture
{
    const char* name;
    std::function<StubChart*()> make;
    double scale = 1.0;
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ScopedLocaleSettings locale(QStringLiteral("en_US"));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(MORVEX_GALLERY_DIR);
    QDir().mkpath(folder);
    GrowthAnalysis growth;
    growth.linf = 50;
    growth.k = 0.5;

    const std::vector<Picture> pictures = {
        {"category_bars_se", CategoryBars},
        {"stacked_bars",
         [] {
             StubChart* chart = NewChart({"2018", "2019", "2020", "2021"}, PlotType::CategorySingleY, "Stacked catch");
             Title(chart, ChartAxisIndex::Y, "Catch (kg)");
             Title(chart, ChartAxisIndex::X, "Year");
             MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
             y->SetStackSeries(true);
             y->SetSplitSeries(false);
             chart->GetAxis(ChartAxisIndex::X)->SetSplitSeries(false);
             // A fixed maximum under three of the stacks: their bars are
             // cut at the box; the marker and text of the stack that ends
             // on the maximum stand over the box edge.
             y->SetDefaultMax(false);
             y->SetMax(12);
             MxMetaSeries* perch = chart->Add(ChartAxisIndex::Y, "Perch", StubPoints{{8, 8, 6, 9}, {}, {}, true}, true);
             chart->data["Perch"].counts = {41, 38, 30, 44};
             perch->SetScatterPlot(true);
             perch->SetShowSampleSize(true);
             Fill(perch, 255, 128, 0);
             Fill(chart->AddValues(ChartAxisIndex::Y, "Roach", {3, 4, 7, 2}, true), 0, 128, 255);
             Fill(chart->AddValues(ChartAxisIndex::Y, "Pike", {1, 2, 1, 3}, true), 0, 160, 0);
             Frames(chart);
             // Drop shadows under the title and the legend, filled so that
             // the shadow does not show through them.
             for (int e : {kGeChartTitle, kGeSeriesLegend}) {
                 chart->GetLayout()->SetShadow(e, true);
                 chart->GetLayout()->SetFillStyle(e, 0);
             }
             return chart;
         }},
        {"scatter_trend_band",
         [] {
             StubChart* chart = NewChart({}, PlotType::ScatterSingleY, "Length and weight");
             Title(chart, ChartAxisIndex::Y, "Weight (g)");
             Title(chart, ChartAxisIndex::X, "Length (cm)");
             Scatter(chart, {2, 5, 9, 14, 18, 23, 27, 31, 36});
             MxMetaSeries* meta = chart->Add(ChartAxisIndex::Y, "Sample",
                                             StubPoints{{3, 7, 12, 15, 21, 24, 30, 33, 38},
                                                        {6, 6, 6, 6, 6, 6, 6, 6, 6},
                                                        {2, 2, 2, 2, 2, 2, 2, 2, 2}});
             meta->SetScatterPlot(true);
             meta->SetShowTrend(true);
             meta->SetShowCIBand(true);
             meta->SetShowTrendLegend(true);
             MxTrend* trend = meta->GetTrend();
             trend->SetFunctionType(kTrendLinear);
             trend->SetShowFunctionType(true);
             trend->SetShowCoefficients(true);
             trend->SetShowR2(true);
             trend->SetDefaultLegendPos(true);
             Frames(chart);
             return chart;
         }},
        {"log_axis_pow10",
         [] {
             // More stations than labels fit under: every second one is
             // labelled, the ticks between are half length.
             QStringList stations;
             for (int i = 1; i <= 24; ++i)
                 stations << QStringLiteral("St %1").arg(i, 2, 10, QChar('0'));
             StubChart* chart = NewChart(stations, PlotType::CategorySingleY, "Densities");
             Title(chart, ChartAxisIndex::Y, "Fish per ha");
             Title(chart, ChartAxisIndex::X, "Station");
             chart->SetLog10(true);
             MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
             y->SetLogTransform(true);
             y->SetLogScale(true);
             y->SetPow10Ticks(true);
             StubPoints densities;
             for (int i = 0; i < 24; ++i) {
                 const double v = 0.05 * std::pow(10.0, 4.0 * std::sin(i * 0.15) * std::sin(i * 0.15));
                 densities.values.push_back(v);
                 densities.counts.push_back(5);
                 densities.sds.push_back(0.5 * v);
             }
             MxMetaSeries* meta = chart->Add(ChartAxisIndex::Y, "Density", std::move(densities));
             meta->SetScatterPlot(true);
             meta->SetLinePlot(true);
             meta->SetShowSEInterval(true);
             Frames(chart);
             return chart;
         }},
        {"date_axis_9_months",
         [] {
             // August to April: the year stands under the first month and
             // under January.
             StubChart* chart = NewChart({}, PlotType::ScatterSingleY, "Water temperature 2020/21");
             Title(chart, ChartAxisIndex::Y, "°C");
             Title(chart, ChartAxisIndex::X, "Date");
             chart->dateX = true;
             std::vector<double> days;
             std::vector<double> values;
             for (QDate d(2020, 8, 3); d <= QDate(2021, 4, 20); d = d.addDays(14)) {
                 days.push_back(DayNumberOf(d));
                 values.push_back(9 + 10 * std::cos((QDate(2020, 8, 1).daysTo(d)) / 365.0 * 2 * 3.14159));
             }
             Scatter(chart, days);
             MxMetaSeries* meta = chart->AddValues(ChartAxisIndex::Y, "Temperature", values);
             meta->SetScatterPlot(true);
             meta->SetLinePlot(true);
             Frames(chart);
             return chart;
         }},
        {"date_axis_10_years",
         [] {
             StubChart* chart = NewChart({}, PlotType::ScatterSingleY, "Catch 2011-2020");
             Title(chart, ChartAxisIndex::Y, "Catch (kg)");
             Title(chart, ChartAxisIndex::X, "Date");
             chart->dateX = true;
             std::vector<double> days;
             std::vector<double> values;
             int i = 0;
             for (QDate d(2011, 6, 15); d <= QDate(2020, 3, 20); d = d.addMonths(3), ++i) {
                 days.push_back(DayNumberOf(d));
                 values.push_back(20 + 10 * std::sin(i * 0.7) + i * 0.5);
             }
             Scatter(chart, days);
             MxMetaSeries* meta = chart->AddValues(ChartAxisIndex::Y, "Catch", values);
             meta->SetLinePlot(true);
             Frames(chart);
             return chart;
         }},
        {"split_double_y",
         [] {
             StubChart* chart = NewChart(Nets(5), PlotType::CategoryDoubleY, "Catch and effort");
             Title(chart, ChartAxisIndex::Y, "Catch (n)");
             Title(chart, ChartAxisIndex::SecondY, "Effort (h)");
             Title(chart, ChartAxisIndex::X, "Net");
             chart->GetAxis(ChartAxisIndex::X)->SetDirection(AxisDirection::North);
             chart->GetAxis(ChartAxisIndex::Y)->SetDirection(AxisDirection::West);
             chart->GetAxis(ChartAxisIndex::SecondY)->SetDirection(AxisDirection::East);
             for (int a : {ChartAxisIndex::Y, ChartAxisIndex::SecondY}) {
                 chart->GetAxis(a)->SetDefaultMin(false);
                 chart->GetAxis(a)->SetMin(0);
             }
             chart->AddValues(ChartAxisIndex::Y, "Catch", {12, 30, 22, 8, 17}, true);
             Fill(chart->AddValues(ChartAxisIndex::SecondY, "Effort", {4, 6, 5, 3, 7}, true), 0, 128, 255);
             Frames(chart);
             return chart;
         }},
        {"multiple_y_z_legend",
         [] {
             // Length frequencies by month: one sub-chart of the length
             // classes per month, the bars' extent on the Z scale.
             StubChart* chart = NewChart({"Jan", "Apr", "Jul", "Oct"}, PlotType::CategoryMultipleY, "Length by month");
             Title(chart, ChartAxisIndex::Y, "Length (cm)");
             Title(chart, ChartAxisIndex::X, "Month");
             chart->yLabels = {"10-12", "12-14", "14-16", "16-18", "18-20", "20-22", "22-24", "24-26"};
             chart->yStarts = {10, 12, 14, 16, 18, 20, 22, 24};
             chart->yWidths.assign(chart->yStarts.size(), 2);
             chart->yIntervalStep = 2;
             chart->SetShowZScaleLegend(true);
             StubPoints frequencies;
             frequencies.byCategory = {{2, 9, 21, 14, 6, 2, 0, 0},
                                       {0, 3, 12, 30, 18, 7, 1, 0},
                                       {0, 0, 4, 15, 37, 20, 8, 2},
                                       {0, 0, 1, 6, 19, 28, 13, 5}};
             chart->Add(ChartAxisIndex::SecondY, "Frequency", std::move(frequencies), true);
             Frames(chart);
             return chart;
         }},
        {"growth_curves",
         [&growth] {
             StubChart* chart = NewChart({}, PlotType::ScatterSingleY, "Growth");
             Title(chart, ChartAxisIndex::Y, "Length (cm)");
             Title(chart, ChartAxisIndex::X, "Date");
             chart->analysis = &growth;
             chart->dateX = true;
             Scatter(chart, {DayNumberOf(QDate(2000, 4, 20)), DayNumberOf(QDate(2001, 3, 15)),
                             DayNumberOf(QDate(2002, 2, 5)), DayNumberOf(QDate(2003, 5, 25)),
                             DayNumberOf(QDate(2004, 3, 15)), DayNumberOf(QDate(2005, 1, 1))});
             MxMetaSeries* meta = chart->AddValues(ChartAxisIndex::Y, "Length", {12, 21, 28, 34, 38, 41});
             meta->SetScatterPlot(true);
             meta->SetPlotVBGF(true);
             Frames(chart);
             return chart;
         }},
        // The first picture again at object scale 2: everything doubles but
        // the chart frame.
        {"category_bars_scale_2", CategoryBars, 2.0},
    };

    int failures = 0;
    for (const Picture& picture : pictures) {
        StubChart* chart = picture.make();
        const int width = static_cast<int>(800 * picture.scale);
        const int height = static_cast<int>(600 * picture.scale);
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        if (qEnvironmentVariableIsSet("GALLERY_DEBUG")) {
            chart->UpdateSeries();
            for (int a = 0; a < 3; ++a) {
                MxChartAxis* axis = chart->GetAxis(a);
                std::printf("  before %d: %g..%g majors %d minors %d\n", a, axis->GetMin(), axis->GetMax(),
                            axis->GetMajorCount(), axis->GetMinorPerMajor());
            }
            QImage scratch(width, height, QImage::Format_RGB32);
            QPainter painter(&scratch);
            MxChartPlot plot(chart);
            plot.Draw(painter, QRectF(0, 0, width - 1, height - 1), picture.scale);
            const QRectF area = plot.GetPlotArea();
            const QRectF box = plot.GetPlotBox();
            std::printf("  margins %g %g %g %g; area %g..%g x %g..%g; box %g..%g x %g..%g\n", plot.GetMargin(0),
                        plot.GetMargin(1), plot.GetMargin(2), plot.GetMargin(3), area.left(), area.right(),
                        area.top(), area.bottom(), box.left(), box.right(), box.top(), box.bottom());
        }
        const QStringList notices =
            RenderDiagramTarget(chart, image, QRectF(0, 0, width - 1, height - 1), picture.scale);
        if (qEnvironmentVariableIsSet("GALLERY_DEBUG"))
            for (int a = 0; a < 3; ++a) {
                MxChartAxis* axis = chart->GetAxis(a);
                std::printf("  axis %d: %g..%g majors %d minors %d\n", a, axis->GetMin(), axis->GetMax(),
                            axis->GetMajorCount(), axis->GetMinorPerMajor());
            }
        const QString path = folder + QLatin1Char('/') + QLatin1String(picture.name) + QStringLiteral(".png");
        if (!image.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
        for (const QString& notice : notices)
            std::printf("  notice: %s\n", qPrintable(notice));
        chart->Free();
    }
    return failures == 0 ? 0 : 1;
}
