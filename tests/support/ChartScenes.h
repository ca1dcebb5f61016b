#pragma once

// The chart scenes on the stub chart that the gallery draws for a person
// to judge and the chart texts' check draws at the pictures users see: one
// set, so that what is judged by eye is what is checked.  Each scene makes
// its chart under Owner (a collection, or nullptr for a chart of its own)
// with every box framed, so that the boxes show in the pictures.
//
//   StubChart* chart = CategoryBarsScene(nullptr);
//   RenderDiagramTarget(chart, image, QRectF(0, 0, 799, 599), 1.0);
//   chart->Free();

#include <cmath>
#include <vector>

#include <QDate>
#include <QStringList>

#include "charts/base/IGraphLayout.h"
#include "charts/trends/Trend.h"
#include "core/drawing/Colors.h"
#include "tests/charts/StubChart.h"

namespace chart_scenes {

inline StubChart* NewChart(QObject* owner, const QStringList& labels, int plotType, const QString& title)
{
    StubChart* chart = StubChart::Create<StubChart>(owner, nullptr, QStringLiteral("Chart"));
    chart->labels = labels;
    chart->SetPlotType(plotType);
    chart->SetTitle(title);
    chart->SetShowTitle(true);
    return chart;
}

// "Net 001" .. as many as Count.
inline QStringList Nets(int count)
{
    QStringList labels;
    for (int i = 1; i <= count; ++i)
        labels << QStringLiteral("Net %1").arg(i, 3, 10, QChar('0'));
    return labels;
}

inline void Scatter(StubChart* chart, const std::vector<double>& xs)
{
    chart->starts = xs;
    chart->widths.assign(xs.size(), 0);
}

inline void Fill(MxMetaSeries* meta, int r, int g, int b)
{
    meta->GetLayout()->SetFillColor(kGeBar, MakeRGB(r, g, b));
}

// An axis title of the user's own (the stub has no analysis to name it).
inline void Title(StubChart* chart, int axis, const QString& text)
{
    MxChartAxis* a = chart->GetAxis(axis);
    a->SetDefaultLabel(false);
    a->SetLabelText(text);
}

// The default layout draws no frames: the chart, its plot box, the title
// and the legends get a pen so that their boxes can be judged.
inline void Frames(StubChart* chart)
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

inline MxMetaSeries* AddMean(StubChart* chart, int axis, const QString& caption, StubPoints points, bool bars)
{
    chart->data[caption] = std::move(points);
    MxMetaSeries* meta = MxMetaSeries::Create<MeanMetaSeries>(chart->GetAxis(axis), 0, caption, nullptr);
    meta->SetBarPlot(bars);
    meta->SetHasSampleSize(true);
    return meta;
}

}  // namespace chart_scenes

// Catch per net of two gears side by side, means with standard errors,
// with the mean and the series legends; counts 0..37 with their reach
// scale the Y axis to 0..50.
inline StubChart* CategoryBarsScene(QObject* owner)
{
    using namespace chart_scenes;
    StubChart* chart = NewChart(owner, Nets(6), PlotType::CategorySingleY, "Catch per net");
    Title(chart, ChartAxisIndex::Y, "Catch (n)");
    Title(chart, ChartAxisIndex::X, "Net");
    chart->SetShowMeanLegend(true);
    chart->SetShowSeriesLegend(true);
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

// Three species stacked by year under a fixed maximum below three of the
// stacks: their bars are cut at the box; the marker and sample size of the
// stack that ends on the maximum stand over the box edge.  The title and
// the legend cast filled shadows.
inline StubChart* StackedBarsScene(QObject* owner)
{
    using namespace chart_scenes;
    StubChart* chart = NewChart(owner, {"2018", "2019", "2020", "2021"}, PlotType::CategorySingleY, "Stacked catch");
    Title(chart, ChartAxisIndex::Y, "Catch (kg)");
    Title(chart, ChartAxisIndex::X, "Year");
    MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
    y->SetStackSeries(true);
    y->SetSplitSeries(false);
    chart->GetAxis(ChartAxisIndex::X)->SetSplitSeries(false);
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
    for (int e : {kGeChartTitle, kGeSeriesLegend}) {
        chart->GetLayout()->SetShadow(e, true);
        chart->GetLayout()->SetFillStyle(e, 0);
    }
    return chart;
}

// Weight by length with a linear trend, its band and its legend of the
// function, coefficients and R².
inline StubChart* ScatterTrendScene(QObject* owner)
{
    using namespace chart_scenes;
    StubChart* chart = NewChart(owner, {}, PlotType::ScatterSingleY, "Length and weight");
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
}

// Densities of 24 stations on a log axis with 10^x labels and standard
// errors: more stations than labels fit under, so every second one is
// labelled and the ticks between are half length.
inline StubChart* LogAxisScene(QObject* owner)
{
    using namespace chart_scenes;
    QStringList stations;
    for (int i = 1; i <= 24; ++i)
        stations << QStringLiteral("St %1").arg(i, 2, 10, QChar('0'));
    StubChart* chart = NewChart(owner, stations, PlotType::CategorySingleY, "Densities");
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
}

// A series over a span of dates on a date X axis, a point every step of
// days or months from First while not past Last; Value gives the point's
// value from its number and date.
struct DateSpan
{
    QDate first;
    QDate last;
    int stepDays = 0;
    int stepMonths = 0;
    const char* title;
    const char* valueTitle;
    const char* caption;
    bool markers = false;
    double (*value)(int i, QDate d);
};

inline StubChart* DateAxisScene(QObject* owner, const DateSpan& span)
{
    using namespace chart_scenes;
    StubChart* chart = NewChart(owner, {}, PlotType::ScatterSingleY, span.title);
    Title(chart, ChartAxisIndex::Y, span.valueTitle);
    Title(chart, ChartAxisIndex::X, "Date");
    chart->dateX = true;
    std::vector<double> days;
    std::vector<double> values;
    int i = 0;
    for (QDate d = span.first; d <= span.last; d = d.addDays(span.stepDays).addMonths(span.stepMonths), ++i) {
        days.push_back(DayNumberOf(d));
        values.push_back(span.value(i, d));
    }
    Scatter(chart, days);
    MxMetaSeries* meta = chart->AddValues(ChartAxisIndex::Y, span.caption, values);
    if (span.markers)
        meta->SetScatterPlot(true);
    meta->SetLinePlot(true);
    Frames(chart);
    return chart;
}

// Water temperature fortnightly from August to April: the year stands
// under the first month and under January.
inline StubChart* DateAxisMonthsScene(QObject* owner)
{
    return DateAxisScene(owner, {.first = QDate(2020, 8, 3), .last = QDate(2021, 4, 20), .stepDays = 14,
                                 .title = "Water temperature 2020/21", .valueTitle = "°C", .caption = "Temperature",
                                 .markers = true, .value = [](int, QDate d) {
                                     return 9 + 10 * std::cos((QDate(2020, 8, 1).daysTo(d)) / 365.0 * 2 * 3.14159);
                                 }});
}

// Catch quarterly over ten years: the years label the axis.
inline StubChart* DateAxisYearsScene(QObject* owner)
{
    return DateAxisScene(owner, {.first = QDate(2011, 6, 15), .last = QDate(2020, 3, 20), .stepMonths = 3,
                                 .title = "Catch 2011-2020", .valueTitle = "Catch (kg)", .caption = "Catch",
                                 .value = [](int i, QDate) { return 20 + 10 * std::sin(i * 0.7) + i * 0.5; }});
}

// Catch and effort per net on two Y axes pointing away from each other,
// the nets up the side, with the series legend.
inline StubChart* SplitDoubleYScene(QObject* owner)
{
    using namespace chart_scenes;
    StubChart* chart = NewChart(owner, Nets(5), PlotType::CategoryDoubleY, "Catch and effort");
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
    chart->SetShowSeriesLegend(true);
    chart->AddValues(ChartAxisIndex::Y, "Catch", {12, 30, 22, 8, 17}, true);
    Fill(chart->AddValues(ChartAxisIndex::SecondY, "Effort", {4, 6, 5, 3, 7}, true), 0, 128, 255);
    Frames(chart);
    return chart;
}

// Length frequencies by month: one sub-chart of the length classes per
// month, the bars' extent on the Z scale and its legend.
inline StubChart* MultipleYScene(QObject* owner)
{
    using namespace chart_scenes;
    StubChart* chart = NewChart(owner, {"Jan", "Apr", "Jul", "Oct"}, PlotType::CategoryMultipleY, "Length by month");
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
}
