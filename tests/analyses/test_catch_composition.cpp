// Catch composition and IRI: the table of a worked example and the IRI
// figure a run makes.

#include <gtest/gtest.h>

#include <cmath>

#include <QImage>

#include "analyses/AnalysisChart.h"
#include "analyses/AnalysisChartAxis.h"
#include "analyses/ChartCollections.h"
#include "analyses/IRIAnalysis.h"
#include "analyses/MacroAnalysis.h"
#include "analyses/VariablePageRules.h"
#include "charts/drawing/DiagramTargetPlot.h"
#include "charts/series/MetaSeries.h"
#include "charts/series/SeriesId.h"
#include "tests/support/IRIFixture.h"
#include "tests/support/TestPictures.h"

namespace {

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
        // The values stand in the order of the table's columns 0 to 8. For species 1, 10 * 3 + 60
        // = 90 is the sum of its weight and number percentages, times 75 % frequency gives 6750,
        // and 6750 / 15500 is 43.548 %.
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
        // The weight cell is converted to the variable's unit before it is compared; the other
        // columns are compared as they are stored.
        EXPECT_NEAR(a->ConvertToVariableUnit(f.ColumnValue(2, key), a->Axis(1)->Variable(2)->VarId()), r.w, 1e-9);
        EXPECT_NEAR(f.ColumnValue(3, key), r.pctW, 1e-9);
        EXPECT_NEAR(f.ColumnValue(4, key), r.freq, 1e-9);
        EXPECT_NEAR(f.ColumnValue(5, key), r.pctF, 1e-9);
        EXPECT_NEAR(f.ColumnValue(6, key), r.iri, 1e-6);
        // The expected percentages are written with six decimals, so the tolerance is wider than
        // for the exact columns.
        EXPECT_NEAR(f.ColumnValue(7, key), r.pctIri, 1e-5);
        EXPECT_NEAR(f.ColumnValue(8, key), r.shannon, 1e-6);
        // One species has no evenness.
        EXPECT_TRUE(std::isnan(f.ColumnValue(9, key)));
    }
    // An empty key reads the total row: 6750 + 8000 + 750 = 15500. Shannon's total is the sum of
    // the three terms, 0.8979, and the evenness divides it by ln(3) = 1.0986, which gives 0.8173.
    EXPECT_NEAR(f.ColumnValue(6, QString()), 15500, 1e-6);
    EXPECT_NEAR(f.ColumnValue(8, QString()), 0.8979457, 1e-6);
    EXPECT_NEAR(f.ColumnValue(9, QString()), 0.8173454, 1e-6);
}

// Checks the chart a run makes by itself, part by part: first its general settings, then the X
// axis, then the two Y axes, and last that it can be drawn.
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
    // The two Y axes mirror each other and differ in direction and series. Both have a fixed
    // minimum of 0 and not one taken from the data, so the upward and the downward half start from
    // the same value.
    for (const AxisCase& c : {AxisCase{ChartAxisIndex::Y, AxisDirection::North, "W"},
                              AxisCase{ChartAxisIndex::SecondY, AxisDirection::South, "N"}}) {
        SCOPED_TRACE(c.series);
        MxAnalysisChartAxis* y = chart->AnalysisAxis(c.index);
        EXPECT_EQ(y->GetDirection(), c.direction);
        EXPECT_FALSE(y->GetDefaultMin());
        EXPECT_EQ(y->GetMin(), 0.0);
        EXPECT_FALSE(y->GetMajorGrid());
        EXPECT_TRUE(y->GetPercentage());
        // Asserted and not just expected, because first() on an empty list is undefined.
        ASSERT_EQ(y->GetSeriesList().size(), 1);
        EXPECT_EQ(y->GetSeriesList().first()->GetCaption().toStdString(), c.series);
    }
    MxAnalysisChartAxis* y2 = chart->AnalysisAxis(ChartAxisIndex::SecondY);
    EXPECT_FALSE(y2->GetZeroLine());
    EXPECT_EQ(y2->GetLabelPos(), AxisLabelPos::Max);
    EXPECT_FALSE(y2->GetCrossAtMax());

    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The rectangle is one less than the image each way, so its far edges fall on the last pixels,
    // 639 and 479. Nothing about the picture is compared; it is kept to be looked at.
    RenderDiagramTarget(chart, image, QRectF(0, 0, 639, 479), 1.0);
    KeepPicture(image, QStringLiteral("iri_figure.png"));
}

TEST(CatchComposition, TheFigureLeavesOutWhatTheUserRemoved)
{
    IRIFixture f;
    MxCatchAnalysis* a = f.New<MxIRIAnalysis>();
    // Freed from the higher index down, so that removing one variable cannot shift the index of
    // the other.
    a->Axis(1)->Variable(5)->Free();  // "% F"
    a->Axis(1)->Variable(0)->Free();  // "No"
    a->RunAnalysis();
    MxAnalysisChart* chart = f.Chart(QStringLiteral("IRI"));
    ASSERT_NE(chart, nullptr);
    MxAnalysisChartAxis* x = chart->AnalysisAxis(ChartAxisIndex::X);
    // Without "% F" there is nothing to take the widths from, so the X axis has no index series
    // and its categories are not scaled. The chart itself is still made, and the weights keep
    // their axis.
    EXPECT_EQ(x->GetIndexSeriesId(), nullptr);
    EXPECT_FALSE(x->GetScaleCategories());
    EXPECT_EQ(chart->AnalysisAxis(ChartAxisIndex::Y)->GetSeriesList().size(), 1);
    EXPECT_TRUE(chart->AnalysisAxis(ChartAxisIndex::SecondY)->GetSeriesList().isEmpty());
}

// Shannon's index and the relative evenness on the pages axis, one year
// per class: 10, 20 and 30 fish of species 1, 2 and 3 in 2003 (two
// samples), 5 and 5 fish of species 1 and 2 in 2004.  Each species' share
// is of its year, whichever axis the years take.  R:
//   p<-c(10,20,30)/60; -p*log(p); H<- -sum(p*log(p)); H; H/log(3)
//   q<-c(5,5)/10; -q*log(q); -sum(q*log(q)); -sum(q*log(q))/log(2)
TEST(CatchComposition, DiversityOnThePagesAxisByYear)
{
    // What one year class must show: the term of each species, then the index and the evenness
    // read at the species total.
    struct Year
    {
        const char* year;
        double terms[3];  // species 1, 2, 3; NaN: not caught
        double shannon, evenness;
    };
    // Marks a species not caught in the year; the loop below skips its cell.
    const double na = std::nan("");
    // In 2004 each share is 0.5, so the index is ln(2) = 0.6931. The evenness is 1 because it
    // divides by the logarithm of the two species caught that year, not of the three in the table.
    const Year years[] = {{"2003", {0.2986265782, 0.3662040962, 0.3465735903}, 1.011404265, 0.9206198357},
                          {"2004", {0.3465735903, 0.3465735903, na}, 0.6931471806, 1}};
    for (bool speciesOnColumns : {false, true}) {
        SCOPED_TRACE(speciesOnColumns ? "species on the columns" : "species on the rows");
        PresetFixture f;
        // Species 1 comes from two samples in 2003, 6 + 4 = 10, so its share of 10 / 60 is right
        // only when the samples of a year are added up first.
        f.AddCatch({{"1", "1", "6", "100", "1", "2003-05-01"},
                    {"1", "3", "30", "100", "1", "2003-05-01"},
                    {"1", "2", "20", "100", "1", "2003-05-01"},
                    {"2", "1", "4", "100", "1", "2003-06-01"},
                    {"3", "2", "5", "100", "1", "2004-05-01"},
                    {"3", "1", "5", "100", "1", "2004-05-01"}});
        MxCatchAnalysis* a = f.New<MxCatchAnalysis>();
        // Species take axis 0 or 1 and the years the other one, 1 - speciesAxis, so both layouts
        // run through the same checks.
        const int speciesAxis = speciesOnColumns ? 1 : 0;
        a->Axis(speciesAxis)->SetGroupField(f.Field("Species"));
        a->Axis(1 - speciesAxis)->SetGroupField(f.Field("Date"));
        a->Axis(1 - speciesAxis)->SetTimeInterval(tiYear);
        const MxVarId shannon = PresetVariableKey(vkShannon, msSum, cbNone, 0, 0, 0, 0);
        const MxVarId evenness = PresetVariableKey(vkEvenness, msSum, cbNone, 0, 0, 0, 0);
        a->Axis(2)->AddVariable(shannon, QString(), false);
        a->Axis(2)->AddVariable(evenness, QString(), false);
        // The same shares added by hand through the variable page.
        MxVariablePageValues page;
        page.Kind = vkIndividuals;
        page.Statistic = msPercent;
        // The base must be the total of one year. With species on the columns a year is a row, so
        // the percentage is of the row, otherwise of the column.
        page.PercentBase = speciesOnColumns ? pbRow : pbColumn;
        const MxVarId share = BuildVarId(page);
        a->Axis(2)->AddVariable(share, QString(), false);
        a->RunAnalysis();
        const MxGroupTable& t = f.Summary();
        // The hand-added shares are those the index is made from, not a
        // second sum of the same numbers.
        int shares = 0;
        // Adds 1 for each variable on the pages axis that is a percentage of individuals. The
        // result must be 1 though both the index and the user ask for it.
        for (const MxVarIdObj& v : t.Axis(2).Variables())
            shares += v.VarId.Kind == vkIndividuals && v.VarId.Statistic == msPercent;
        EXPECT_EQ(shares, 1);
        const int yearAxis = 1 - speciesAxis;
        ASSERT_EQ(t.Axis(yearAxis).Count(), 2);
        // The cell at a species (-1 the total) and a year class.
        auto cell = [&](const MxVarId& key, int species, int year) {
            // Swaps the indices to match the layout, so the checks can name species and year.
            // CellValue takes the column before the row.
            const int row = speciesOnColumns ? year : species;
            const int col = speciesOnColumns ? species : year;
            return t.CellValue(2, col, row, -1, key);
        };
        for (int y = 0; y < 2; ++y) {
            SCOPED_TRACE(years[y].year);
            ASSERT_EQ(t.Axis(yearAxis).Key(y), QLatin1String(years[y].year));
            for (int s = 0; s < 3; ++s) {
                // Leaves the loop step before the key check, so a species that was not caught
                // needs no particular cell.
                if (std::isnan(years[y].terms[s]))
                    continue;
                ASSERT_EQ(t.Axis(speciesAxis).Key(s), QString::number(s + 1));
                EXPECT_NEAR(cell(shannon, s, y), years[y].terms[s], 1e-9) << "species " << s + 1;
                // -p ln p of the hand-added share p: the same shares.
                const double p = cell(share, s, y) / 100;
                // The share is a percentage, hence the division by 100 above. Species 3 in 2003
                // has 30 of 60 fish, so p = 0.5 and -p ln p = 0.3466, the same as the term in the
                // index cell.
                EXPECT_NEAR(-p * std::log(p), years[y].terms[s], 1e-9) << "species " << s + 1;
            }
            // Species -1 is the total over the species of that year, where the index and the
            // evenness themselves stand.
            EXPECT_NEAR(cell(shannon, -1, y), years[y].shannon, 1e-9);
            EXPECT_NEAR(cell(evenness, -1, y), years[y].evenness, 1e-9);
        }
    }
}

} // namespace
