// The analysis series inside a real analysis chart over the survey of
// AnalysisFixture.h (layout in AnalysisChartFakes.h), and the picture the
// chart draws.  Values are summed by hand from the nine records:
//   station 1: species 12 has records 1, 2, 4, 7 (1 + 2 + 1 + 4 = 8 fish,
//              80 + 300 + 210 + 360 = 950 g); species 45 records 3, 5, 8
//              (3 + 2 + 6 = 11 fish, 45 + 40 + 170 = 255 g);
//   station 2: species 45 record 9 (1 fish, 500 g), species 12 none, and
//              the empty catch S3.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include <QImage>

#include "charts/base/ChartOptions.h"
#include "charts/diagrams/AnalysisSeries.h"
#include "charts/drawing/DiagramTargetPlot.h"
#include "charts/series/MetaSeries.h"
#include "charts/axes/Series.h"
#include "core/files/Xml.h"
#include "tests/analyses/AnalysisChartFakes.h"
#include "tests/charts/RecordingCanvas.h"
#include "tests/support/TestPictures.h"

namespace {

MxSeries* FirstSeries(MxAnalysisChart* chart)
{
    MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
    if (y->GetSeriesList().isEmpty() || y->GetSeriesList().first()->GetSeriesList().isEmpty())
        return nullptr;
    return dynamic_cast<MxSeries*>(y->GetSeriesList().first()->GetSeriesList().first());
}

TEST(AnalysisChartSeries, DefaultChartsReadTheTableByPage)
{
    ChartFixture f;
    // The weights again in kg: the series shows the variable's unit.
    MxVarId kg = Key(vkWeight, msSum);
    const TUnits& units = f.data->FindColumnByCaption(QStringLiteral("Weight"))->GetUnits();
    for (size_t i = 0; i < units.size(); ++i)
        if (units[i]->Name == QLatin1String("kg"))
            kg.Unit = static_cast<int>(i);
    ASSERT_GE(kg.Unit, 0);
    MxReportVariable* weightKg = f.analysis->Axis(1)->AddVariable(kg, QStringLiteral("Weight kg"), false);
    f.analysis->RunAnalysis();
    struct Case { int page; MxReportVariable* variable; double species12; double species45; };
    const Case cases[] = {
        {0, f.individuals, 8, 11},
        {1, f.individuals, 0, 1},
        {-1, f.individuals, 8, 12},
        {0, f.weight, 950, 255},
        {1, f.weight, 0, 500},
        {0, weightKg, 0.95, 0.255},
        {-1, weightKg, 0.95, 0.755},
    };
    for (const Case& c : cases) {
        MxAnalysisChart* chart = CreateDefaultAnalysisChart(f.charts, c.page, 0, *c.variable, true, "N");
        chart->UpdateSeries();
        MxSeries* series = FirstSeries(chart);
        ASSERT_NE(series, nullptr) << c.page;
        auto* analysisSeries = dynamic_cast<MxAnalysisSeries*>(series);
        ASSERT_NE(analysisSeries, nullptr);
        ASSERT_EQ(series->GetCount(), 2) << c.page;
        EXPECT_EQ(analysisSeries->GetCategoryKey(0), QStringLiteral("12"));
        EXPECT_EQ(analysisSeries->GetCategoryLabel(1), QStringLiteral("Beta beta"));
        EXPECT_DOUBLE_EQ(series->GetValue(0, SeriesValue::Raw), c.species12) << c.page;
        EXPECT_DOUBLE_EQ(series->GetValue(1, SeriesValue::Raw), c.species45) << c.page;
        chart->Free();
    }
}

// The picture of a chart of the run: bars drawn, labels from the table.
// With MORVEX_PICTURE_DIR set the picture is also written there to look
// at.
TEST(AnalysisChartSeries, ChartOfTheRunDraws)
{
    ChartFixture f;
    f.analysis->RunAnalysis();
    MxAnalysisChart* chart = CreateDefaultAnalysisChart(f.charts, -1, 0, *f.individuals, true,
                                                        QStringLiteral("Species, No: Total"));
    chart->SetPersistent(true);
    chart->SetShowTitle(true);
    chart->SetTitle(QStringLiteral("Species, No: Total"));
    chart->AnalysisAxis(ChartAxisIndex::Y)->AddSeries(1, f.individuals->GetNodeId(), 0, QStringLiteral("Station 1"), 1);
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::white);
    RenderDiagramTarget(chart, image, QRectF(0, 0, 639, 479), 1.0);
    KeepPicture(image, QStringLiteral("analysis_chart.png"));
    int coloured = 0;
    for (int yPixel = 0; yPixel < image.height(); yPixel += 4)
        for (int xPixel = 0; xPixel < image.width(); xPixel += 4) {
            const QColor colour = image.pixelColor(xPixel, yPixel);
            if (colour.saturation() > 60)
                ++coloured;
        }
    EXPECT_GT(coloured, 100);  // the bars
    EXPECT_EQ(chart->AnalysisAxis(ChartAxisIndex::X)->GetLabelText(),
              f.analysis->Axis(0)->GetGroupCaption());
}

// Every data series of a chart with the category series.
QList<MxSeries*> SeriesOf(MxChart* chart)
{
    QList<MxSeries*> all = {chart->GetXCategorySeries(), chart->GetYCategorySeries()};
    for (int axis : {ChartAxisIndex::Y, ChartAxisIndex::SecondY})
        for (AMxMetaSeries* meta : chart->GetAxis(axis)->GetSeriesList())
            for (AMxSeries* series : meta->GetSeriesList())
                all << dynamic_cast<MxSeries*>(series);
    all.removeAll(nullptr);
    return all;
}

// Every value of every kind at every point, bits and all.
QByteArray ValuesOf(MxChart* chart)
{
    QByteArray bits;
    for (MxSeries* series : SeriesOf(chart))
        for (int kind = SeriesValue::Raw; kind <= SeriesValue::IntervalEnd; ++kind)
            for (int i = 0; i < series->GetCount(); ++i) {
                const double v = series->GetValue(i, kind, series->GetMetaSeries(), false);
                bits.append(reinterpret_cast<const char*>(&v), sizeof v);
            }
    return bits;
}

// Every value as a drawing reads it, a whole kind at once, in the order
// of ValuesOf.
QByteArray DrawnValuesOf(MxChart* chart)
{
    QByteArray bits;
    for (MxSeries* series : SeriesOf(chart))
        for (int kind = SeriesValue::Raw; kind <= SeriesValue::IntervalEnd; ++kind) {
            const std::vector<double>* values =
                series->DrawnValues(kind, series->GetMetaSeries(), false, series->GetCount());
            if (!values)
                return {};
            bits.append(reinterpret_cast<const char*>(values->data()),
                        static_cast<qsizetype>(sizeof(double)) * series->GetCount());
        }
    return bits;
}

// The values of a chart as a drawing reads them, kept in its series and
// handed over a whole kind at once, against the same read afresh point by
// point outside a drawing: bit for bit, for the series ids of every kind
// of chart over the month pages (a date axis), all pages of the columns,
// multiple Y axes, scatter values on X, classes placed by their keys on a
// continuous X and series without an id; and the totals and gaps (zeros
// left out of the plot among them) worked out while the series are built.
TEST(AnalysisChartSeries, KeptValuesAreThoseReadAfresh)
{
    ChartFixture f;
    f.analysis->Axis(2)->SetGroupField(f.Field("Date"));
    f.analysis->Axis(2)->SetTimeInterval(tiMonth);
    f.analysis->Axis(1)->AddVariable(Key(vkWeight, msMean, cbIndividuals), QStringLiteral("Mean weight"), false);
    // The weights' zeros are left out of the plot: a gap of its own.
    f.weight->SetShowZeros(false);
    f.analysis->RunAnalysis();
    const int meanWeight = f.analysis->Axis(1)->Variable(2)->GetNodeId();
    struct Case
    {
        const char* name;
        int plotType;
        int xDimension;
        int yDimension;
        bool allPages;
        bool scatterX;
        int page;
        bool continuousX = false;
    };
    const Case cases[] = {
        {"species", PlotType::CategorySingleY, 0, 0, false, false, 0},
        {"months", PlotType::CategorySingleY, 2, 2, false, false, SeriesGroup::Total},
        {"meshes of all months", PlotType::CategorySingleY, 1, 1, true, false, SeriesGroup::Total},
        {"multiple Y", PlotType::CategoryMultipleY, 0, 1, false, false, 1},
        {"scatter", PlotType::ScatterSingleY, 0, 0, false, true, 0},
        {"classes placed by their keys", PlotType::CategorySingleY, 0, 0, false, false, 0, true},
    };
    for (const Case& c : cases) {
        CountingChart* chart = f.NewChart(QString::fromLatin1(c.name), true);
        chart->SetPlotType(c.plotType);
        MxAnalysisChartAxis* x = chart->AnalysisAxis(ChartAxisIndex::X);
        MxAnalysisChartAxis* y = chart->AnalysisAxis(ChartAxisIndex::Y);
        x->SetDimension(c.xDimension);
        if (c.xDimension == 2 || c.continuousX)
            x->SetContinuous(true);
        if (c.scatterX)
            x->SetSeriesId(MxSeriesId::Create(f.analysis, {.VarAxis = 1, .VarNodeId = f.individuals->GetNodeId()}));
        y->SetDimension(c.yDimension);
        for (int variable : {f.weight->GetNodeId(), meanWeight})
            y->AddSeries(1, variable, c.page, QStringLiteral("V"), variable)->SetShowSEInterval(true);
        // A series id of another dimension's class, and none at all.
        y->AddSeries(0, f.individuals->GetNodeId(), c.page, QStringLiteral("Rows"), 7);
        if (c.allPages)
            chart->SetOption(coAllPages, true);
        chart->UpdateSeries();
        const QByteArray plain = ValuesOf(chart);
        ASSERT_FALSE(plain.isEmpty()) << c.name;
        // The totals and gaps the build worked out are those of the values
        // read afresh, added in the same order.
        for (MxSeries* series : SeriesOf(chart)) {
            if (series->IsCategorySeries())
                continue;
            double total = 0, stacked = 0;
            bool missing = false;
            for (int i = 0; i < series->GetCount(); ++i) {
                AMxMetaSeries* meta = series->GetMetaSeries();
                if (const double v = series->GetValue(i, SeriesValue::Raw, meta, false); !std::isnan(v))
                    total += v;
                if (const double v = series->GetValue(i, SeriesValue::Top, meta, false); !std::isnan(v))
                    stacked += v;
                const double plotted = series->GetValue(i, SeriesValue::Plotted, meta, false);
                missing = missing || std::isnan(plotted) || (plotted == 0 && !series->IsPlotted());
            }
            EXPECT_EQ(series->GetTotal(), total) << c.name;
            EXPECT_EQ(series->GetStackedTotal(), stacked) << c.name;
            EXPECT_EQ(series->HasMissingPoints(), missing) << c.name;
        }
        chart->BeginCache();
        const QByteArray filling = ValuesOf(chart);
        const QByteArray kept = ValuesOf(chart);
        chart->BeginDrawnValues();
        const QByteArray drawn = DrawnValuesOf(chart);
        chart->EndDrawnValues();
        chart->EndCache();
        EXPECT_TRUE(filling == plain) << c.name;
        EXPECT_TRUE(kept == plain) << c.name;
        EXPECT_TRUE(drawn == plain) << c.name;
        chart->Free();
    }
}

// The figures and texts a drawing makes, with their places, and its
// pixels.
struct TDrawing
{
    QStringList figures;
    QImage image;
    bool operator==(const TDrawing& other) const { return figures == other.figures && image == other.image; }
};

TDrawing Draw(MxChart* chart)
{
    TDrawing drawn;
    {
        RecordingCanvas canvas(640, 400);
        std::unique_ptr<MxDiagramTargetPlot> plot = chart->CreatePlot(nullptr);
        plot->Draw(canvas.Painter(), QRectF(0, 0, 639, 399), 1.0);
        for (const DrawnPrimitive& p : canvas.Log()) {
            QString line = p.kind + QLatin1Char(' ') + QString::number(p.element) + QLatin1Char(' ') + p.text;
            for (const QPoint& point : p.points)
                line += QStringLiteral(" %1,%2").arg(point.x()).arg(point.y());
            drawn.figures << line + QLatin1Char(' ') + p.fill.name();
        }
    }
    drawn.image = QImage(640, 400, QImage::Format_RGB32);
    drawn.image.fill(Qt::white);
    RenderDiagramTarget(chart, drawn.image, QRectF(0, 0, 639, 399), 1.0);
    return drawn;
}

// A chart drawn again after its data changed draws what a chart built
// afresh with the same settings draws: no value kept from the drawing
// before stays.  The Y limits are fixed, so that the pictures differ by
// the values alone.
TEST(AnalysisChartSeries, ADrawingAfterTheDataChangedIsThatOfAFreshChart)
{
    ChartFixture f;
    f.analysis->RunAnalysis();
    MxAnalysisChart* chart = CreateDefaultAnalysisChart(f.charts, 0, 0, *f.weight, true, QStringLiteral("W"));
    MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
    y->SetDefaultMax(false);
    y->SetMax(1000);
    chart->UpdateSeries();
    auto* meta = dynamic_cast<IMxAnalysisMetaSeries*>(y->GetSeriesList().first());
    ASSERT_NE(meta, nullptr);
    auto setId = [&](MxReportVariable* variable, int page) {
        meta->SetSeriesId(MxSeriesId::Create(f.analysis, {.VarAxis = 1, .VarNodeId = variable->GetNodeId(), .Page = page}));
    };
    // A run rebuilds the series of the analysis' charts; a series that
    // takes another id keeps its points.
    auto run = [&](IMxQuery* query) {
        f.analysis->SetQuery(query);
        f.analysis->RunAnalysis();
        chart->UpdateSeries();
    };
    struct Change
    {
        const char* name;
        std::function<void()> apply;
    };
    // Station 1 holds 8 and 11 fish of 950 and 255 g, station 2 one fish
    // of species 45 of 500 g (record 9, outside the query).
    const Change changes[] = {
        {"another variable", [&] { setId(f.individuals, 0); }},
        {"another page", [&] { setId(f.weight, 1); }},
        {"a run with a query", [&] { run(f.smallFish); }},
        {"a run without the query", [&] { run(nullptr); }},
    };
    TDrawing before = Draw(chart);
    for (const Change& c : changes) {
        c.apply();
        const TDrawing after = Draw(chart);
        EXPECT_FALSE(after == before) << c.name << ": the change shows";
        XmlElement saved(QStringLiteral("Chart"));
        chart->Save(saved);
        MxAnalysisChart* fresh = MxAnalysisChart::Create(f.charts, &saved, QStringLiteral("Fresh"));
        fresh->UpdateSeries();
        const TDrawing expected = Draw(fresh);
        EXPECT_EQ(after.figures, expected.figures) << c.name;
        EXPECT_TRUE(after.image == expected.image) << c.name;
        fresh->Free();
        before = after;
    }
    chart->Free();
}

}  // namespace
