// Catch composition and IRI: the table of a worked example and the IRI
// figure a run makes.

#include <gtest/gtest.h>

#include <cmath>

#include <QImage>

#include "analyses/AnalysisChart.h"
#include "analyses/AnalysisChartAxis.h"
#include "analyses/ChartCollections.h"
#include "analyses/IRIAnalysis.h"
#include "charts/DiagramTargetPlot.h"
#include "charts/MetaSeries.h"
#include "charts/SeriesId.h"
#include "tests/analyses/PresetFixture.h"
#include "tests/support/TestPictures.h"

namespace {

// Four samples (stations); weights in g.  Species 1: 20 fish of 1000 g in
// samples 1-3; species 2: 10, 10, 5, 5 fish of 1250 g in samples 1-4;
// species 3: 10 fish of 2000 g in sample 4.
class IRIFixture : public PresetFixture
{
public:
    IRIFixture()
    {
        AddCatch({{"1", "1", "20", "1000", "1"},
                  {"1", "2", "10", "1250", "1"},
                  {"2", "1", "20", "1000", "1"},
                  {"2", "2", "10", "1250", "1"},
                  {"3", "1", "20", "1000", "1"},
                  {"3", "2", "5", "1250", "1"},
                  {"4", "2", "5", "1250", "1"},
                  {"4", "3", "10", "2000", "1"}});
    }
    // The run's charts by caption.
    MxAnalysisChart* Chart(const QString& caption) const
    {
        MxChartManager* charts = analysis->GetChartManager();
        for (int i = 0; i < charts->GetCount(); ++i)
            if (charts->GetItem(i)->GetCaption() == caption)
                return dynamic_cast<MxAnalysisChart*>(charts->GetItem(i));
        return nullptr;
    }
    QStringList Captions(AMxDynamicCollection* collection) const
    {
        QStringList captions;
        for (int i = 0; i < collection->GetCount(); ++i)
            captions << collection->GetItem(i)->GetCaption();
        return captions;
    }
};

TEST(CatchComposition, TheTableOfTheWorkedExample)
{
    IRIFixture f;
    MxCatchAnalysis* a = f.New<MxIRIAnalysis>();
    a->RunAnalysis();
    // Largest IRI first.
    EXPECT_EQ(f.RowKeys(), QStringList({"2", "1", "3"}));

    // Hand-worked, and in R:
    //   N<-c(60,30,10);W<-c(3,5,2);F<-c(3,4,1);IRI<-(10*W+N)*25*F;100*IRI/sum(IRI)
    //   p<-N/100;-p*log(p);-sum(p*log(p))/log(3)
    struct Row
    {
        const char* species;
        double no, pctN, w, pctW, freq, pctF, iri, pctIri, shannon;
    };
    const Row rows[] = {
        {"1", 60, 60, 3.0, 30, 3, 75, 6750, 43.548387, 0.3064954},
        {"2", 30, 30, 5.0, 50, 4, 100, 8000, 51.612903, 0.3611918},
        {"3", 10, 10, 2.0, 20, 1, 25, 750, 4.838710, 0.2302585},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.species);
        const QString key = QString::fromLatin1(r.species);
        EXPECT_NEAR(f.ColumnValue(0, key), r.no, 1e-9);
        EXPECT_NEAR(f.ColumnValue(1, key), r.pctN, 1e-9);
        EXPECT_NEAR(a->ConvertToVariableUnit(f.ColumnValue(2, key), a->Axis(1)->Variable(2)->VarId()), r.w, 1e-9);
        EXPECT_NEAR(f.ColumnValue(3, key), r.pctW, 1e-9);
        EXPECT_NEAR(f.ColumnValue(4, key), r.freq, 1e-9);
        EXPECT_NEAR(f.ColumnValue(5, key), r.pctF, 1e-9);
        EXPECT_NEAR(f.ColumnValue(6, key), r.iri, 1e-6);
        EXPECT_NEAR(f.ColumnValue(7, key), r.pctIri, 1e-5);
        EXPECT_NEAR(f.ColumnValue(8, key), r.shannon, 1e-6);
        // One species has no evenness.
        EXPECT_TRUE(std::isnan(f.ColumnValue(9, key)));
    }
    EXPECT_NEAR(f.ColumnValue(6, QString()), 15500, 1e-6);
    EXPECT_NEAR(f.ColumnValue(8, QString()), 0.8979457, 1e-6);
    EXPECT_NEAR(f.ColumnValue(9, QString()), 0.8173454, 1e-6);
}

TEST(CatchComposition, TheIRIFigure)
{
    IRIFixture f;
    MxCatchAnalysis* a = f.New<MxIRIAnalysis>();
    a->RunAnalysis();
    EXPECT_EQ(f.Captions(a->GetChartManager()), QStringList({"IRI"}));
    EXPECT_EQ(f.Captions(a->GetDiagramManager()), QStringList({"IRI diagram"}));
    MxAnalysisChart* chart = f.Chart(QStringLiteral("IRI"));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->GetDefaultTitle(), "Total");
    EXPECT_EQ(chart->GetPlotType(), PlotType::CategoryDoubleY);
    EXPECT_FALSE(chart->GetShowSeriesLegend());

    // Species as wide as their frequency of occurrence.
    const MxReportVariable* frequency = a->Axis(1)->Variable(5);
    MxAnalysisChartAxis* x = chart->AnalysisAxis(ChartAxisIndex::X);
    EXPECT_EQ(x->GetDimension(), 0);
    ASSERT_NE(x->GetIndexSeriesId(), nullptr);
    EXPECT_EQ(x->GetIndexSeriesId()->GetVarAxis(), 1);
    EXPECT_EQ(x->GetIndexSeriesId()->GetVarNodeId(), frequency->GetNodeId());
    EXPECT_EQ(x->GetIndexSeriesId()->GetGroupIndex(0), SeriesGroup::NotChosen);
    EXPECT_EQ(x->GetIndexSeriesId()->GetGroupIndex(1), SeriesGroup::NotChosen);
    EXPECT_TRUE(x->GetScaleCategories());
    EXPECT_EQ(x->GetIntervalValuesPos(), 0);
    EXPECT_TRUE(x->GetShowIntervalValues());
    EXPECT_EQ(x->GetLabelPos(), AxisLabelPos::Max);

    // Weight percentages up, number percentages down.
    struct AxisCase
    {
        int index, direction;
        const char* series;
    };
    for (const AxisCase& c : {AxisCase{ChartAxisIndex::Y, AxisDirection::North, "W"},
                              AxisCase{ChartAxisIndex::SecondY, AxisDirection::South, "N"}}) {
        SCOPED_TRACE(c.series);
        MxAnalysisChartAxis* y = chart->AnalysisAxis(c.index);
        EXPECT_EQ(y->GetDirection(), c.direction);
        EXPECT_FALSE(y->GetDefaultMin());
        EXPECT_EQ(y->GetMin(), 0.0);
        EXPECT_FALSE(y->GetMajorGrid());
        EXPECT_TRUE(y->GetPercentage());
        ASSERT_EQ(y->GetSeriesList().size(), 1);
        EXPECT_EQ(y->GetSeriesList().first()->GetCaption().toStdString(), c.series);
    }
    MxAnalysisChartAxis* y2 = chart->AnalysisAxis(ChartAxisIndex::SecondY);
    EXPECT_FALSE(y2->GetZeroLine());
    EXPECT_EQ(y2->GetLabelPos(), AxisLabelPos::Max);
    EXPECT_FALSE(y2->GetCrossAtMax());

    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::white);
    RenderDiagramTarget(chart, image, QRectF(0, 0, 639, 479), 1.0);
    KeepPicture(image, QStringLiteral("iri_figure.png"));
}

TEST(CatchComposition, TheFigureLeavesOutWhatTheUserRemoved)
{
    IRIFixture f;
    MxCatchAnalysis* a = f.New<MxIRIAnalysis>();
    a->Axis(1)->Variable(5)->Free();  // "% F"
    a->Axis(1)->Variable(0)->Free();  // "No"
    a->RunAnalysis();
    MxAnalysisChart* chart = f.Chart(QStringLiteral("IRI"));
    ASSERT_NE(chart, nullptr);
    MxAnalysisChartAxis* x = chart->AnalysisAxis(ChartAxisIndex::X);
    EXPECT_EQ(x->GetIndexSeriesId(), nullptr);
    EXPECT_FALSE(x->GetScaleCategories());
    EXPECT_EQ(chart->AnalysisAxis(ChartAxisIndex::Y)->GetSeriesList().size(), 1);
    EXPECT_TRUE(chart->AnalysisAxis(ChartAxisIndex::SecondY)->GetSeriesList().isEmpty());
}

} // namespace
