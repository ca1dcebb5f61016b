// The maturity ogive: the default trend filter, the check of the logistic
// fit with its one refit, the lengths at maturity read from the fitted
// curves on a length axis and on a category axis, the legend lines and
// subtitle of the diagram, and what the chart, trend and diagram save.
//
// The fixture: females and males, length classes 15..24 cm, 10 staged fish
// per class (stage 3 mature, stage 1 not), mature counts
//   females 0, 1, 1, 2, 4, 6, 7, 9, 9, 10
//   males   0, 0, 1, 1, 3, 5, 7, 9, 10, 10.
// Reference values from R 4.2.2:
//   x<-15.5:24.5;y<-c(0,10,10,20,40,60,70,90,90,100)
//   f<-nls(y~100/(1+exp(p2-p1*x)),start=list(p1=0.25,p2=1.125));p<-coef(f)
//   (p[2]-log(100/c(25,50,75)-1))/p[1]          # 18.69709 20.10897 21.52085
//   ym<-c(0,0,10,10,30,50,70,90,100,100)
//   nls(ym~..., start=list(p1=0.25,p2=1.125))   # "singular gradient"
//   s<-ym>0&ym<100;l<-lm(log(ym[s]/(100-ym[s]))~x[s])
//   c(coef(l)[2],-coef(l)[1])                   # 0.912946 18.625125
//   fm<-nls(ym~..., start=list(p1=0.912946,p2=18.625125))
//   coef(fm)[2]/coef(fm)[1]                     # 20.47223
//   (coef(fm)[2]-log(100/c(25,75)-1))/coef(fm)[1]  # 19.36264 21.58183
//   sum(ym^2)                                   # 36600

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include <QImage>

#include "analyses/ChartCollections.h"
#include "analyses/MaturityChart.h"
#include "analyses/MaturityDiagram.h"
#include "analyses/MaturityTrend.h"
#include "charts/base/ChartOptions.h"
#include "charts/drawing/DiagramTargetPlot.h"
#include "charts/axes/Series.h"
#include "charts/trends/TrendInstance.h"
#include "core/drawing/KIVFont.h"
#include "tests/analyses/MaturityFixture.h"
#include "tests/charts/RecordingCanvas.h"
#include "tests/project/QueryTestSupport.h"
#include "tests/support/ScriptedMessageService.h"
#include "tests/support/TestPictures.h"

namespace {

AMxMetaSeries* OgiveSeries(MxMaturityChart* chart, int index)
{
    return chart->GetAxis(ChartAxisIndex::Y)->GetSeriesList().at(index);
}

// A maturity trend on its own, with the ogive's settings, and an instance
// holding percentages at the class midpoints 15.5 .. 24.5.
struct LoneOgive
{
    explicit LoneOgive(const MatureCounts& mature)
    {
        trend = MxTrend::Create<CountingTrend>(nullptr);
        trend->SetFunctionType(kTrendLogistic);
        trend->SetHasFixedAsymptote(true);
        trend->SetFixedAsymptote(100);
        trend->SetMinObservations(5);
        instance = std::make_unique<MxTrendInstance>(trend.get(), 0);
        instance->Clear();
        for (int c = 0; c < 10; ++c) {
            instance->GetXValues().SetValue(c + 1, 15.5 + c);
            instance->GetYValues().SetValue(c + 1, 10.0 * mature[static_cast<size_t>(c)]);
            instance->GetNValues().SetValue(c + 1, 10);
        }
        instance->SetMinX(15.5);
        instance->SetMaxX(24.5);
    }
    double L50() const { return instance->Evaluate(50); }

    // Records the refits it is asked for.
    class CountingTrend : public MxMaturityTrend
    {
    public:
        using MxMaturityTrend::MxMaturityTrend;
        std::vector<std::vector<double>> refits;

    protected:
        void RefitFrom(MxTrendInstance& fitted, const std::vector<double>& start) override
        {
            refits.push_back(start);
            MxMaturityTrend::RefitFrom(fitted, start);
        }
    };
    std::unique_ptr<CountingTrend> trend;
    std::unique_ptr<MxTrendInstance> instance;
};

}  // namespace

TEST(MaturityOgive, FilterEdgeIsOneBeforeTheFirstRisingPointAboveTheLimit)
{
    struct Case { std::vector<double> y; int edge; };
    const Case cases[] = {
        // 40 is followed by a lower value, 30 by a higher one.
        {{0, 40, 20, 30, 60, 90}, 2},
        {{0, 10, 10, 20, 40, 60, 70, 90, 90, 100}, 3},
        // Two classes: too few to judge.
        {{30, 60}, 0},
        // Nothing rises above the limit.
        {{100, 100, 90, 70, 50}, 0},
        // The first category is never the one tested.
        {{30, 40, 50}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OgiveFilterEdge(c.y, 25), c.edge) << c.y.size();
}

TEST(MaturityOgive, AFitStuckInTheFlatRegionIsRefittedOnceFromTheLogOddsLine)
{
    LoneOgive males(kMales);
    males.instance->CalculateFit();
    // The fit ending where the minimiser can run from the prescribed start:
    // a curve at 0 everywhere, L50 -1.14.
    males.instance->GetParameters().SetValue(1, -1.056);
    males.instance->GetParameters().SetValue(2, 1.201);
    EXPECT_NEAR(males.instance->SumOfSquaresAt({-1.056, 1.201}), 36600, 1);
    const MxOgiveFitCheck check = CheckOgiveFit(*males.instance);
    EXPECT_FALSE(check.NotFinite);
    EXPECT_TRUE(check.NotRising);
    EXPECT_TRUE(check.StoppedShort);

    males.trend->AfterCalculateFit(*males.instance);
    ASSERT_EQ(males.trend->refits.size(), 1u);
    ASSERT_EQ(males.trend->refits[0].size(), 2u);
    EXPECT_NEAR(males.trend->refits[0][0], 0.912946, 1e-5);
    EXPECT_NEAR(males.trend->refits[0][1], 18.625125, 1e-5);
    EXPECT_NEAR(males.L50(), 20.47223, 0.005);
    EXPECT_FALSE(CheckOgiveFit(*males.instance).Failed());
}

TEST(MaturityOgive, AGoodFitIsLeftAsItIs)
{
    LoneOgive females(kFemales);
    females.instance->CalculateFit();
    females.trend->AfterCalculateFit(*females.instance);
    EXPECT_TRUE(females.trend->refits.empty());
    EXPECT_NEAR(females.L50(), 20.10897, 0.005);
}

TEST(MaturityOgive, FallingCountsFailBothFitsAndHaveNoResult)
{
    LoneOgive falling(kFallingMales);
    falling.instance->CalculateFit();
    falling.trend->AfterCalculateFit(*falling.instance);
    EXPECT_EQ(falling.trend->refits.size(), 1u);
    EXPECT_TRUE(std::isnan(falling.instance->GetParameter(0)));
    EXPECT_TRUE(std::isnan(falling.instance->GetR2()));
    EXPECT_TRUE(std::isnan(falling.instance->GetP()));
}

TEST(MaturityOgive, LegendListsTheLengthsAtMaturityOfEverySeries)
{
    OgiveFixture f;
    f.AddFish("F", kFemales);
    f.AddFish("M", kMales);
    f.AddFish("X", kMales);
    f.Run();
    MxMaturityChart* chart = f.Ogive();
    ASSERT_EQ(chart->GetAxis(ChartAxisIndex::Y)->GetSeriesList().size(), 2);
    EXPECT_EQ(OgiveSeries(chart, 0)->GetCaption(), QStringLiteral("Males"));
    MxMaturityDiagram* diagram = f.DiagramOf(chart);
    EXPECT_EQ(diagram->GetDefaultLegendLines(),
              (QStringList{"Males: L50% = 20.47", "Females: L50% = 20.11"}));

    // The options switch the flags the legend reads.
    chart->SetPersistent(true);
    const MxChartOptionSet options = chart->GetAvailableOptions();
    for (int option : {coShow50Percentile, coShow25And75Percentiles, coShowHorizontalPercentileLine})
        EXPECT_TRUE(options.contains(static_cast<MxChartOption>(option))) << option;
    chart->SetOption(coShow25And75Percentiles, true);
    EXPECT_TRUE(chart->GetShow2575());
    EXPECT_TRUE(chart->GetOption(coShow25And75Percentiles));
    EXPECT_EQ(diagram->GetDefaultLegendLines(),
              (QStringList{"Males: L25% = 19.36", "Males: L50% = 20.47", "Males: L75% = 21.58",
                           "Females: L25% = 18.70", "Females: L50% = 20.11", "Females: L75% = 21.52"}));
    EXPECT_EQ(diagram->GetDefaultSubtitle1(), QStringLiteral("% Mature calculated from stage 3"));

    // A Y axis up to 120: the lengths are read at the percentages
    // themselves (the axis range would put "L50" at 60 %: 20.63).
    chart->SetShow2575(false);
    MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
    y->SetMax(120);
    chart->UpdateSeries();
    EXPECT_EQ(diagram->GetDefaultLegendLines(),
              (QStringList{"Males: L50% = 20.47", "Females: L50% = 20.11"}));

    // A hidden series has no line.
    OgiveSeries(chart, 0)->SetShowSeries(false);
    EXPECT_EQ(diagram->GetDefaultLegendLines(), QStringList{"Females: L50% = 20.11"});
}

// On a category axis the fit runs on category positions (0.5 .. 9.5) and
// the position is turned back into a length through the class keys.
// R: x<-0.5:9.5; the same nls from the prescribed start, + 15:
// males 20.47223, females 20.10897.
TEST(MaturityOgive, CategoryAxisTurnsPositionsIntoLengths)
{
    OgiveFixture f;
    f.AddFish("F", kFemales);
    f.AddFish("M", kMales);
    f.Run();
    MxMaturityChart* chart = f.Ogive();
    chart->GetAxis(ChartAxisIndex::X)->SetContinuous(false);
    chart->UpdateSeries();
    MxMaturityDiagram* diagram = f.DiagramOf(chart);
    EXPECT_EQ(diagram->GetDefaultLegendLines(),
              (QStringList{"Males: L50% = 20.47", "Females: L50% = 20.11"}));

    // A curve whose L25 lies left of the first class has no length there:
    // p = (0.5, 1) in positions gives L25 = (1 - ln 3) / 0.5 = -0.197 and
    // L50 = 2, the start of class 17.
    MxTrend& trend = *OgiveSeries(chart, 1)->GetTrend();
    auto* series = dynamic_cast<MxSeries*>(OgiveSeries(chart, 1)->GetSeriesList().first());
    FloatArray& p = series->GetTrendInstances().front()->GetParameters();
    p.SetValue(1, 0.5);
    p.SetValue(2, 1);
    EXPECT_TRUE(std::isnan(LengthAtMaturityPercent(trend, 0, 25)));
    EXPECT_DOUBLE_EQ(LengthAtMaturityPercent(trend, 0, 50), 17);
    chart->SetShow2575(true);
    EXPECT_EQ(diagram->GetDefaultLegendLines().at(3),
              QStringLiteral("Females: L25% = not available (outside the lengths observed)"));
}

// The curve p = (0.5, 10) on lengths: L = (10 - ln(100/p - 1)) / 0.5, by
// hand 17.80278, 20, 22.19722; two fits (weight powers 0 and 1) give the
// range of their L50.
TEST(MaturityOgive, LengthsAreReadFromTheCurveAndRangedOverSeveralFits)
{
    OgiveFixture f("de_DE");
    f.AddFish("F", kFemales);
    f.Run();
    MxMaturityChart* chart = f.Ogive();
    MxMaturityDiagram* diagram = f.DiagramOf(chart);
    EXPECT_EQ(diagram->GetDefaultLegendLines(), QStringList{"Females: L50% = 20,11"});

    AMxMetaSeries* meta = OgiveSeries(chart, 0);
    auto* series = dynamic_cast<MxSeries*>(meta->GetSeriesList().first());
    FloatArray& p = series->GetTrendInstances().front()->GetParameters();
    p.SetValue(1, 0.5);
    p.SetValue(2, 10);
    EXPECT_NEAR(LengthAtMaturityPercent(*meta->GetTrend(), 0, 25), 17.80278, 1e-5);
    EXPECT_NEAR(LengthAtMaturityPercent(*meta->GetTrend(), 0, 50), 20, 1e-9);
    EXPECT_NEAR(LengthAtMaturityPercent(*meta->GetTrend(), 0, 75), 22.19722, 1e-5);

    meta->GetTrend()->SetMaxWeightPower(1);
    chart->UpdateSeries();
    series = dynamic_cast<MxSeries*>(meta->GetSeriesList().first());
    ASSERT_EQ(series->GetTrendInstances().size(), 2u);
    // (The fish span 15 to 25 cm: a fit at 25.1 would lie beyond them.)
    series->GetTrendInstances()[0]->GetParameters().SetValue(2, 24.1);
    series->GetTrendInstances()[0]->GetParameters().SetValue(1, 1);
    series->GetTrendInstances()[1]->GetParameters().SetValue(2, 23.4);
    series->GetTrendInstances()[1]->GetParameters().SetValue(1, 1);
    EXPECT_EQ(diagram->GetDefaultLegendLines(), QStringList{"Females: L50% = 23,40 - 24,10"});
}

// Percentages 0, 40, 20, 30, 60, 90, 100 ...: the edge is category 2, so
// region 1 takes the 40 out of the fit and nothing else; a class of 4
// staged fish is below the 5 observations a point needs.
TEST(MaturityOgive, DefaultFilterAndSmallClassesKeepPointsOutOfTheFit)
{
    OgiveFixture f;
    f.AddFish("F", {0, 4, 2, 3, 6, 9, 10, 10, 10, 10});
    f.AddFish("M", kMales);
    f.AddFishAt("M", 26, 4, 4);
    f.Run();
    MxMaturityChart* chart = f.Ogive();
    auto instanceOf = [&](int index) {
        auto* series = dynamic_cast<MxSeries*>(OgiveSeries(chart, index)->GetSeriesList().first());
        return series->GetTrendInstances().front().get();
    };
    MxTrendInstance* males = instanceOf(0);
    MxTrendInstance* females = instanceOf(1);
    EXPECT_EQ(males->GetPointCount(), 10);
    ASSERT_EQ(females->GetPointCount(), 9);
    for (int i = 1; i <= females->GetPointCount(); ++i)
        EXPECT_NE(females->GetXValues().GetValue(i), 16.5) << i;
}

// The class just before the ascent stays in the fit even at 0 % mature;
// only zeros after it, gaps once the ascent has begun, are left out.  The
// first sample has known logistic maturity, 10 fish a class (R:
// set.seed(216); rbinom(10, 10, plogis(0.8 * (15.5:24.5 - 19)))), its
// edge the 0 % class 16:
//   m <- c(2, 0, 4, 6, 6, 8, 9, 9, 10, 9)
//   glm(mature ~ length, binomial) on the 100 fish: L50 18.56319
//   nls of the ten percentages as in the file header:  18.49885
//   the same without the 0 % class 16 (as it was):     18.13308
TEST(MaturityOgive, DefaultFilterKeepsTheLastClassBeforeTheAscent)
{
    struct Case {
        MatureCounts mature;
        std::vector<double> leftOut;
    } const cases[] = {
        {{2, 0, 4, 6, 6, 8, 9, 9, 10, 9}, {}},
        // Edge class 16 again; the 0 % class 19 after the rise is a gap.
        {{0, 0, 3, 6, 0, 8, 10, 10, 10, 10}, {19.5}},
    };
    for (const Case& c : cases) {
        OgiveFixture f;
        f.AddFish("F", c.mature);
        f.Run();
        MxMaturityChart* chart = f.Ogive();
        auto* series = dynamic_cast<MxSeries*>(OgiveSeries(chart, 0)->GetSeriesList().first());
        MxTrendInstance& females = *series->GetTrendInstances().front();
        std::vector<double> leftOut;
        for (int k = 0; k < 10; ++k) {
            bool kept = false;
            for (int i = 1; i <= females.GetPointCount(); ++i)
                kept = kept || females.GetXValues().GetValue(i) == 15.5 + k;
            if (!kept)
                leftOut.push_back(15.5 + k);
        }
        EXPECT_EQ(leftOut, c.leftOut);
    }

    OgiveFixture f;
    f.AddFish("F", cases[0].mature);
    f.Run();
    MxMaturityChart* chart = f.Ogive();
    const double l50 = LengthAtMaturityPercent(*OgiveSeries(chart, 0)->GetTrend(), 0, 50);
    EXPECT_NEAR(l50, 18.49885, 1e-3);
    EXPECT_NEAR(l50, 18.56319, 0.1);
}

// A length at maturity is read only inside the lengths the series' fish
// span (15 to 25 cm here), on every axis.  Males mature 6, 7, 8, 9, 10 ...
// of 10 (class 15 at 60 % is an early outlier the filter leaves out);
// R, as in the file header: x <- 16.5:24.5; y <- c(70, 80, 90, rep(100, 6))
//   L25, L50, L75 = 14.15742, 15.53030, 16.90318
// L25 lies below the smallest fish: it read "14.16".
TEST(MaturityOgive, LengthsOutsideTheObservedLengthsAreNotAvailable)
{
    const QStringList expected{"Males: L25% = not available (outside the lengths observed)",
                               "Males: L50% = 15.53", "Males: L75% = 16.90"};
    for (bool continuous : {true, false}) {
        SCOPED_TRACE(continuous);
        OgiveFixture f;
        f.AddFish("M", {6, 7, 8, 9, 10, 10, 10, 10, 10, 10});
        f.Run();
        MxMaturityChart* chart = f.Ogive();
        chart->GetAxis(ChartAxisIndex::X)->SetContinuous(continuous);
        chart->UpdateSeries();
        chart->SetShow2575(true);
        EXPECT_EQ(f.DiagramOf(chart)->GetDefaultLegendLines(), expected);
        MxOgiveLength l25 = OgiveLengthAtPercent(*OgiveSeries(chart, 0)->GetTrend(), 0, 25);
        EXPECT_TRUE(std::isnan(l25.Length));
        EXPECT_EQ(l25.Gap, OgiveLengthGap::OutsideData);
    }
}

// The marks follow the legend: males 0, 0, 0, 1, 1, 2, 2, 3, 3, 4 of 10
// reach 50 % only past the largest fish (R, the log-odds start: L50
// 25.62262 on x <- c(15.5:21.5, 23.5, 24.5)), so the chart with its L50
// mark on is drawn as the one without (the mark stood at 25.6 cm).
TEST(MaturityOgive, NoMarkBeyondTheObservedLengths)
{
    OgiveFixture f;
    f.AddFish("M", {0, 0, 0, 1, 1, 2, 2, 3, 3, 4});
    f.Run();
    MxMaturityChart* chart = f.Ogive();
    chart->GetAxis(ChartAxisIndex::X)->SetDefaultMax(false);
    chart->GetAxis(ChartAxisIndex::X)->SetMax(30);
    chart->UpdateSeries();
    MxTrend& trend = *OgiveSeries(chart, 0)->GetTrend();
    auto* series = dynamic_cast<MxSeries*>(OgiveSeries(chart, 0)->GetSeriesList().first());
    EXPECT_NEAR(series->GetTrendInstances().front()->Evaluate(50), 25.62262, 1e-3);
    EXPECT_EQ(OgiveLengthAtPercent(trend, 0, 50).Gap, OgiveLengthGap::OutsideData);
    auto draw = [&](bool show50) {
        chart->SetShow50(show50);
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(Qt::white);
        RenderDiagramTarget(chart, image, QRectF(0, 0, 799, 599), 1.0);
        return image;
    };
    const QImage without = draw(false);
    const QImage with = draw(true);
    KeepPicture(with, QStringLiteral("maturity_ogive_no_mark_beyond_data.png"));
    EXPECT_TRUE(with == without);
}

// The falling males have no fit.  As a run leaves the ogive, the first
// drawing after it warns of them, as a warning, and no later drawing does.
TEST(MaturityOgive, FallingCountsShowNotAvailableAndWarnAtTheFirstDrawingOnly)
{
    OgiveFixture f;
    f.AddFish("F", kFemales);
    f.AddFish("M", kFallingMales);
    f.Run();
    MxMaturityChart* chart = f.Ogive();
    EXPECT_EQ(FailedOgiveSeries(*chart), QStringList{"Males"});
    EXPECT_EQ(f.DiagramOf(chart)->GetDefaultLegendLines(),
              (QStringList{"Males: L50% = not available (logistic fit failed)", "Females: L50% = 20.11"}));
    const MxDrawingNotices warning{{MsgKind::Warning, QStringLiteral("Maturity ogive: the logistic fit failed for "
                                                                      "Males.\r\nNo length at maturity is shown "
                                                                      "for these series.")}};
    QImage image(800, 600, QImage::Format_RGB32);
    EXPECT_TRUE(RenderDiagramTarget(chart, image, QRectF(0, 0, 799, 599), 1.0).isEmpty());
    chart->WarnOfFailedFitsWhenShown();
    EXPECT_EQ(RenderDiagramTarget(chart, image, QRectF(0, 0, 799, 599), 1.0), warning);
    EXPECT_TRUE(RenderDiagramTarget(chart, image, QRectF(0, 0, 799, 599), 1.0).isEmpty());
}

TEST(MaturityOgive, ChartAndTrendKeepTheirSettingsInTheFile)
{
    OgiveFixture f;
    f.AddFish("F", kFemales);
    f.Run();
    MxMaturityChart* chart = f.Ogive();
    EXPECT_TRUE(chart->GetShow50());
    EXPECT_FALSE(chart->GetShow2575());
    EXPECT_FALSE(chart->GetShowHorizontal());
    chart->SetShow50(false);
    chart->SetShowHorizontal(true);
    auto* trend = dynamic_cast<MxMaturityTrend*>(OgiveSeries(chart, 0)->GetTrend());
    ASSERT_NE(trend, nullptr);
    EXPECT_EQ(trend->GetLowerAscentMature(), 25);
    EXPECT_EQ(trend->GetLowerExclusionMature(), 25);
    EXPECT_TRUE(trend->GetUseExclusion());
    trend->SetLowerAscentMature(30.5);
    trend->SetUseExclusion(false);

    XmlDocument doc(QStringLiteral("MatChart"));
    chart->Save(*doc.root());
    const auto& attributes = doc.root()->attributes();
    ASSERT_GE(attributes.size(), 3);
    EXPECT_EQ(attributes[0].first, QStringLiteral("sh50"));
    EXPECT_EQ(attributes[1].first, QStringLiteral("sh2575"));
    EXPECT_EQ(attributes[2].first, QStringLiteral("shor"));

    MxMaturityChart* read = BuildOgiveChart(f.analysis->GetChartManager(), doc.root());
    EXPECT_TRUE(read->GetPersistent());
    EXPECT_FALSE(read->GetShow50());
    EXPECT_TRUE(read->GetShowHorizontal());
    ASSERT_EQ(read->GetAxis(ChartAxisIndex::Y)->GetSeriesList().size(), 1);
    auto* readTrend = dynamic_cast<MxMaturityTrend*>(OgiveSeries(read, 0)->GetTrend());
    ASSERT_NE(readTrend, nullptr);
    EXPECT_EQ(readTrend->GetLowerAscentMature(), 30.5);
    EXPECT_EQ(readTrend->GetLowerExclusionMature(), 25);
    EXPECT_FALSE(readTrend->GetUseExclusion());
    EXPECT_EQ(readTrend->GetFunctionType(), kTrendLogistic);

    XmlElement element(QStringLiteral("trend"));
    trend->Save(element);
    EXPECT_EQ(element.attributes()[0].first, QStringLiteral("lam"));
    EXPECT_EQ(element.attributes()[1].first, QStringLiteral("lem"));
    EXPECT_EQ(element.attributes()[2].first, QStringLiteral("dlem"));
}

// The ogive as the diagram draws it, with its L50 marks.  With
// MORVEX_PICTURE_DIR set the picture is written there to look at.
TEST(MaturityOgive, DiagramDraws)
{
    OgiveFixture f;
    f.AddFish("F", kFemales);
    f.AddFish("M", kMales);
    f.Run();
    MxMaturityChart* chart = f.Ogive();
    chart->SetShow2575(true);
    chart->SetShowHorizontal(true);
    MxMaturityDiagram* diagram = f.DiagramOf(chart);
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    RenderDiagramTarget(diagram, image, QRectF(0, 0, 799, 599), 1.0);
    KeepPicture(image, QStringLiteral("maturity_ogive.png"));
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            dark += image.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(dark, 100);
}

// The diagram is titled by the species of the run: a Latin name is written
// in italics, for this drawing only; all species, local names and a kept
// diagram (fonts of the user's own) stay upright.
TEST(MaturityOgive, ALatinSpeciesTitleIsItalic)
{
    struct Case
    {
        const char* name;
        bool secondSpecies;
        bool latinNames;
        bool kept;
        QString title;
        bool italic;
    };
    const Case cases[] = {
        {"Latin name", false, true, false, "Alpha alpha", true},
        {"all species", true, true, false, "All species", false},
        {"local names", false, false, false, "Alpha alpha", false},
        {"kept diagram", false, true, true, "Alpha alpha", false},
    };
    for (const Case& c : cases) {
        OgiveFixture f;
        AppendRecords(*f.Table(QStringLiteral("Species")), {"Species Id", "Latin name"}, {{"12", "Alpha alpha"}});
        f.AddFish("F", kFemales);
        if (c.secondSpecies) {
            f.species = QStringLiteral("13");
            f.AddFishAt("F", 20, 10, 5);
        }
        f.Project()->GetProperties()->SetSpecOrLatin(c.latinNames);
        f.Run();
        MxMaturityDiagram* diagram = f.DiagramOf(f.Ogive());
        if (c.kept)
            diagram->SetPersistent(true);
        RecordingCanvas canvas;
        std::unique_ptr<MxDiagramTargetPlot> plot = diagram->CreatePlot(nullptr);
        plot->Draw(canvas.Painter(), QRectF(0, 0, 799, 599), 1.0);
        QList<DrawnPrimitive> titles;
        for (const DrawnPrimitive& text : canvas.Of(kGeTitle))
            if (text.kind == QLatin1String("text"))
                titles << text;
        ASSERT_EQ(titles.size(), 1) << c.name;
        EXPECT_EQ(titles[0].text, c.title) << c.name;
        EXPECT_EQ(titles[0].italic, c.italic) << c.name;
        // The layout keeps its own upright font.
        EXPECT_FALSE(diagram->GetLayout()->GetFont(kGeTitle)->italic()) << c.name;
    }
}

// Classes of 4 staged fish are below the 5 observations a point needs:
// no points, no L50 (it read "0.00", a length no fish had) and no mark.
// The series lists the ogive's page after its own.
TEST(MaturityOgive, TooFewPointsGiveNoLengthAndTheSeriesHasTheOgivePage)
{
    OgiveFixture f;
    f.AddFish("F", {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}, 4);
    f.Run();
    MxMaturityChart* chart = f.Ogive();
    EXPECT_EQ(f.DiagramOf(chart)->GetDefaultLegendLines(),
              QStringList{"Females: L50% = not available (too few points)"});
    AMxMetaSeries* meta = OgiveSeries(chart, 0);
    EXPECT_TRUE(std::isnan(LengthAtMaturityPercent(*meta->GetTrend(), 0, 50)));
    ASSERT_GE(meta->GetFrameCount(), 2);
    EXPECT_EQ(meta->GetFrameCaption(meta->GetFrameCount() - 1), QStringLiteral("Maturity ogive"));
    EXPECT_EQ(meta->GetFrameCaption(meta->GetFrameCount() - 2), QStringLiteral("Series"));
}
