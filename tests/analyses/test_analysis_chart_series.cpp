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

#include <QImage>

#include "charts/series/AnalysisSeries.h"
#include "charts/drawing/DiagramTargetPlot.h"
#include "charts/series/Series.h"
#include "tests/analyses/AnalysisChartFakes.h"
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
    f.analysis->RunAnalysis();
    struct Case { int page; MxReportVariable* variable; double species12; double species45; };
    const Case cases[] = {
        {0, f.individuals, 8, 11},
        {1, f.individuals, 0, 1},
        {-1, f.individuals, 8, 12},
        {0, f.weight, 950, 255},
        {1, f.weight, 0, 500},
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

}  // namespace
