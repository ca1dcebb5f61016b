// Trabex's diagrams over a D1 or D2 run: their titles and subtitles, the
// result block, the corrected-catch legend, the cut-level and
// descending-leg commands, and the drawing of the selection curves
// through the recording canvas.  Reference numbers from R
// (tests/selectivity/reference/sel_charts.R).
#include <cmath>

#include <QDir>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "charts/trends/TrendInstance.h"
#include "core/base/Error.h"
#include "core/base/LocaleSettings.h"
#include "core/nodes/ActionManager.h"
#include "selectivity/CatchProbDiagramPlot.h"
#include "selectivity/TBChart.h"
#include "selectivity/TBDiagram.h"
#include "selectivity/TBMetaSeries.h"
#include "selectivity/TrabexCommandIds.h"
#include "tests/charts/RecordingCanvas.h"
#include "tests/selectivity/SelChartFixture.h"
#include "tests/support/TestPictures.h"

namespace {

// The figures of the selection-curve drawing, sorted by what they show.
struct CurveDrawing
{
    QList<DrawnPrimitive> combined;  // the combined curve's segments, in order
    QList<DrawnPrimitive> gearSegments;
    QList<DrawnPrimitive> modeLines;
    QList<DrawnPrimitive> cutLines;
    QList<DrawnPrimitive> maximumLines;
    QList<DrawnPrimitive> texts;
    QList<DrawnPrimitive> legendSamples;  // beside the plot, left of the member area
};

bool IsVertical(const DrawnPrimitive& p)
{
    return p.points.size() == 2 && p.points[0].x() == p.points[1].x();
}

bool IsHorizontal(const DrawnPrimitive& p)
{
    return p.points.size() == 2 && p.points[0].y() == p.points[1].y();
}

}  // namespace

class SelDiagramsTest : public SelChartsTest
{
protected:
    void SetUp() override { CatchProbDiagram::SetCutLevelDialog(nullptr); }
    void TearDown() override
    {
        CatchProbDiagram::SetCutLevelDialog(nullptr);
        SelChartsTest::TearDown();
    }

    // The selection curves of the run, linked into their diagram.
    void MakeSelectionDiagram()
    {
        prob = CatchProbChart::Make(diagrams);
        probDiagram = CatchProbDiagram::Make(diagrams);
        probDiagram->AddLink(prob, true);
        prob->BuildSeries();
        prob->UpdateSeries();
        probDiagram->UpdateResults();
    }

    // Draws the selection diagram and sorts what was drawn with the pen of
    // the combined curve (element 30, width 3) and the others.
    CurveDrawing DrawSelection()
    {
        RecordingCanvas canvas(1000, 700);
        std::unique_ptr<MxDiagramTargetPlot> plot = probDiagram->CreatePlot(nullptr);
        plot->Draw(canvas.Painter(), QRectF(0, 0, 999, 699), 1.0);
        const QColor inverted =
            ToQColor(InvertColor(dynamic_cast<MxMetaSeries*>(prob->GetAxis(0)->GetSeriesList().first())->GetLayout()->GetPenColor(kGeMarkerLine)));
        CurveDrawing d;
        for (const DrawnPrimitive& p : canvas.Log()) {
            if (p.kind == QStringLiteral("text")) {
                d.texts << p;
                continue;
            }
            if (p.element != kGeMarkerLine || p.kind != QStringLiteral("line"))
                continue;
            if (p.points[0].x() < kMemberAreaLeft)
                d.legendSamples << p;
            else if (p.pen == QColor(255, 0, 0) && p.penStyle == Qt::DotLine && IsVertical(p))
                d.modeLines << p;
            else if (p.penWidth == 1 && p.penStyle == Qt::DotLine && p.pen == inverted && IsHorizontal(p))
                d.cutLines << p;
            else if (p.penWidth == 3 && p.penStyle == Qt::SolidLine && IsVertical(p))
                d.maximumLines << p;
            else if (p.penWidth == 3)
                d.combined << p;
            else
                d.gearSegments << p;
        }
        return d;
    }

    // The left margin of the diagram (3 % of 1000).
    static constexpr int kMemberAreaLeft = 30;

    static bool IsExcluded(const DrawnPrimitive& segment, const QColor& inverted)
    {
        return segment.penStyle == Qt::DotLine && segment.pen == inverted;
    }

    QColor InvertedCombinedPen() const
    {
        return ToQColor(InvertColor(dynamic_cast<MxMetaSeries*>(prob->GetAxis(0)->GetSeriesList().first())->GetLayout()->GetPenColor(kGeMarkerLine)));
    }

    static QStringList TextsOf(const QList<DrawnPrimitive>& texts, double angle)
    {
        QStringList found;
        for (const DrawnPrimitive& t : texts)
            if (t.angle == angle)
                found << t.text;
        return found;
    }

    CatchProbChart* prob = nullptr;
    CatchProbDiagram* probDiagram = nullptr;
};

TEST_F(SelDiagramsTest, TitlesAndSubtitles)
{
    Load(kD1WorkFile);
    Run(1, 2);
    auto* lfq = LFQDiagram::Make(diagrams);
    EXPECT_EQ(lfq->GetTitle(), QStringLiteral("Gear selectivity"));
    EXPECT_TRUE(lfq->GetShowSubtitle1() && lfq->GetShowSubtitle2());
    EXPECT_EQ(lfq->GetSubtitle1(), QStringLiteral("D1 test species (2 cm intervals)"));
    EXPECT_EQ(lfq->GetSubtitle2(), QStringLiteral("N = 185"));
    EXPECT_FALSE(lfq->CanDelete() || lfq->CanCopy() || lfq->CanPaste());
    EXPECT_TRUE(lfq->GetPersistent());

    auto* explore = MxExploreDiagram::Make(diagrams);
    const QString exploreTitle = QStringLiteral("Mean, SD and skewness for Mesh-size: 5 - 6");
    EXPECT_EQ(explore->GetCaption(), exploreTitle);
    EXPECT_EQ(explore->GetTitle(), exploreTitle);
    EXPECT_TRUE(explore->GetShowTitle());
    EXPECT_FALSE(explore->GetShowSubtitle2());

    auto* gear = CatchCurveDiagram::Make(diagrams, 2, QStringLiteral("Mesh 6"));
    EXPECT_EQ(gear->GetTitle(), QStringLiteral("Mesh 6"));
    EXPECT_FALSE(gear->GetShowSubtitle2());
    EXPECT_EQ(gear->GetDefaultSubtitle2(), QStringLiteral("Mesh 6: N = 92"));

    struct Result
    {
        GNEstimDiagram* diagram;
        const char* title;
        bool subtitle2;
    } results[] = {
        {CatchProbDiagram::Make(diagrams), "Estimated selectivity curves", false},
        {LFQFittedDiagram::Make(diagrams), "Estimated fitted catch curves", true},
        {LFQResidualDiagram::Make(diagrams), "Estimated residuals", true},
        {ResultMeanSDDiagram::Make(diagrams), "Mean and SD", false},
        {CatchCurveCorrectedDiagram::Make(diagrams, QStringLiteral("Corrected catch (all mesh sizes)")),
         "Corrected catch (all mesh sizes)", true},
    };
    for (const Result& r : results) {
        SCOPED_TRACE(r.title);
        EXPECT_EQ(r.diagram->GetTitle(), QString::fromLatin1(r.title));
        EXPECT_EQ(r.diagram->GetShowSubtitle2(), r.subtitle2);
        EXPECT_TRUE(r.diagram->GetShowLegend() && r.diagram->GetUseDefaultLegend());
        EXPECT_EQ(r.diagram->GetBottomMargin(), 0.15);
        EXPECT_EQ(r.diagram->GetLegendPos(), QPointF(0.1, 0.85));
        EXPECT_TRUE(r.diagram->GetShowTitle());
    }
}

// The result block of D1's normal-scale fit.  R: k1 4.203665, k2 0.675591;
// deviance(glm) 1.092054 on 5 df, pchisq(1.092054, 5, lower.tail = FALSE)
// 0.954805; r² cor(obs, fitted)^2 0.995458.
TEST_F(SelDiagramsTest, TheResultBlockOfARun)
{
    Load(kD1WorkFile);
    Run(1, 2);
    MakeSelectionDiagram();
    const QStringList expected{"Model: Normal Scale", "k1 = 4.204",        "k2 = 0.676",
                               "Deviance = 1.092",    "d.f. = 5",          "r\u00B2 = 0.995",
                               "p-value = 0.954805"};
    EXPECT_EQ(probDiagram->GetLegendLines(), expected);
    {
        ScopedLocaleSettings comma(QStringLiteral("de_DE"));
        EXPECT_EQ(SelectivityResultLines(app).at(1), QStringLiteral("k1 = 4,204"));
    }

    // The bi-modal model names five parameters, the others two.
    app.Engine.SetModelIndex(4);
    app.Engine.SelectModel();
    app.Engine.SetEstimates({5, 0.5, 6.5, 0.8, 0.25});
    const QStringList bimodal = SelectivityResultLines(app);
    ASSERT_EQ(bimodal.size(), 10);
    EXPECT_EQ(bimodal.mid(0, 6), (QStringList{"Model: Bi-modal", "k1 = 5.000", "k2 = 0.500", "k3 = 6.500",
                                              "k4 = 0.800", "w = 0.250"}));
}

// The corrected catch of D1 with cut level 0.1.  R: the added catches
// 9.444400, 12.065219, 7.445814 at the classes 15, 17, 19 (sum 28.955);
// with the leg included also 1.545348, 7.273950, 8.570809 (sum 46.346).
TEST_F(SelDiagramsTest, TheCorrectedCatchLegend)
{
    Load(kD1WorkFile);
    Run(1, 2);
    auto* chart = CatchCurveCorrectedChart::Make(diagrams, CatchRangeKind::SelectedGears);
    auto* diagram =
        CatchCurveCorrectedDiagram::Make(diagrams, QStringLiteral("Corrected catch (selected range)"));
    EXPECT_EQ(diagram->GetSubtitle2(), QStringLiteral("N = 185"));  // nothing linked yet
    diagram->AddLink(chart, true);
    chart->UpdateSeries();
    diagram->UpdateResults();
    EXPECT_EQ(diagram->GetLegendLines(),
              (QStringList{"Corrected catch = 29 (= 13.5 %)", "Observed catch = 185 (= 86.5 %)", "Cut level = 0.10"}));
    EXPECT_EQ(diagram->GetSubtitle2(), QStringLiteral("Observed catch from Mesh 5 to 6."));

    app.IncludeDescendingLeg = true;
    chart->UpdateSeries();
    EXPECT_EQ(diagram->GetLegendLines(),
              (QStringList{"Corrected catch = 46 (= 20.0 %)", "Observed catch = 185 (= 80.0 %)", "Cut level = 0.10"}));

    auto* all = CatchCurveCorrectedChart::Make(diagrams, CatchRangeKind::AllGears);
    auto* allDiagram = CatchCurveCorrectedDiagram::Make(diagrams, QStringLiteral("Corrected catch (all mesh sizes)"));
    allDiagram->AddLink(all, true);
    EXPECT_EQ(allDiagram->GetSubtitle2(), QStringLiteral("Observed catch from all Mesh"));

    // Without any catch both shares are nought.
    all->GetAxis(1)->SetDefaultMax(false);
    all->GetAxis(1)->SetDefaultMin(false);
    app.LengthClasses.SetCount(0);
    all->UpdateSeries();
    EXPECT_EQ(allDiagram->GetDefaultLegendLines().mid(0, 2),
              (QStringList{"Corrected catch = 0 (= 0.0 %)", "Observed catch = 0 (= 0.0 %)"}));
}

// 50040 and 50050 change the cut level and the leg, redraw and ask the
// window to show the results again without a new run.
TEST_F(SelDiagramsTest, CutLevelAndDescendingLegCommands)
{
    ScopedLocaleSettings comma(QStringLiteral("de_DE"));
    Load(kD1WorkFile);
    Run(1, 2);
    MakeSelectionDiagram();
    const auto estimates = app.Engine.Estimates();

    QList<int> ids;
    probDiagram->GetActionIds(ids);
    ASSERT_GE(ids.size(), 2);
    EXPECT_EQ(ids.mid(0, 2), (QList<int>{TrabexCommandId::SetCutLevel, TrabexCommandId::IncludeDescendingLeg}));

    MxDataAction leg(nullptr, nullptr);
    leg.SetId(TrabexCommandId::IncludeDescendingLeg);
    bool handled = false;
    bool toChildren = true;
    probDiagram->Update(leg, handled, toChildren);
    EXPECT_TRUE(handled && leg.Enabled());
    EXPECT_FALSE(leg.Checked());
    handled = false;
    probDiagram->Execute(leg, handled, toChildren);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(app.IncludeDescendingLeg);
    EXPECT_EQ(diagrams->refreshes, 1);
    EXPECT_TRUE(diagrams->keptResults);
    handled = false;
    probDiagram->Update(leg, handled, toChildren);
    EXPECT_TRUE(leg.Checked());

    MxDataAction cut(nullptr, nullptr);
    cut.SetId(TrabexCommandId::SetCutLevel);
    double shown = -1;
    QString answer = QStringLiteral("0,25");
    bool ok = true;
    CatchProbDiagram::SetCutLevelDialog([&](double level) -> std::optional<QString> {
        shown = level;
        return ok ? std::optional<QString>(answer) : std::nullopt;
    });
    handled = false;
    probDiagram->Execute(cut, handled, toChildren);
    EXPECT_EQ(shown, 0.1);
    EXPECT_EQ(app.CutLevel, 0.25);
    EXPECT_TRUE(handled);
    EXPECT_EQ(diagrams->refreshes, 2);

    // Cancel: handled and shown again, the cut level kept.
    ok = false;
    handled = false;
    probDiagram->Execute(cut, handled, toChildren);
    EXPECT_TRUE(handled);
    EXPECT_EQ(app.CutLevel, 0.25);
    EXPECT_EQ(diagrams->refreshes, 3);

    // A text that is no number says so and changes nothing.
    ok = true;
    answer = QStringLiteral("a");
    handled = false;
    try {
        probDiagram->Execute(cut, handled, toChildren);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'a' is not a valid number"));
    }
    EXPECT_EQ(app.CutLevel, 0.25);
    EXPECT_EQ(app.Engine.Estimates(), estimates);
}

// The selection curves drawn with the excluded part, the cut level, the
// maximum and the modes.  D1: maximum at class index 4 (point 3); modes
// k1 m = 21.018327 and 25.221992 (R), which lie on the category axis at
// (mode - 15) * 6 / 12 = 3.009163 and 5.110996 in category units.
TEST_F(SelDiagramsTest, TheSelectionCurvesAreDrawnWithTheirMarks)
{
    Load(kD1WorkFile);
    Run(1, 2);
    MakeSelectionDiagram();
    const QColor inverted = InvertedCombinedPen();

    CurveDrawing d = DrawSelection();
    ASSERT_EQ(d.combined.size(), 6);
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(IsExcluded(d.combined[i - 1], inverted), i >= 4) << "segment to point " << i;
    ASSERT_EQ(d.cutLines.size(), 1);
    ASSERT_EQ(d.maximumLines.size(), 1);
    // The line at the maximum stands at the curve's point 3.
    EXPECT_EQ(d.maximumLines[0].points[0].x(), d.combined[2].points[1].x());
    // The mode lines: points i stand at category centres i + 0.5.
    const double x0 = d.combined[0].points[0].x();
    const double step = (d.combined[5].points[1].x() - x0) / 6.0;
    ASSERT_EQ(d.modeLines.size(), 2);
    EXPECT_NEAR(d.modeLines[0].points[0].x(), x0 + (3.009163 - 0.5) * step, 1.0);
    EXPECT_NEAR(d.modeLines[1].points[0].x(), x0 + (5.110996 - 0.5) * step, 1.0);
    EXPECT_EQ(TextsOf(d.texts, -90).filter(QRegularExpression("^[56]$")), (QStringList{"5", "6"}));
    EXPECT_TRUE(TextsOf(d.texts, -90).contains(
        QStringLiteral(" = Combined estimated selectivity curve for Mesh-size 5 to 6")));
    EXPECT_TRUE(TextsOf(d.texts, -90).contains(QStringLiteral(" = Part of the curve not used")));
    // Each after its 30-unit sample: the combined curve's pen, then the
    // excluded style.
    ASSERT_EQ(d.legendSamples.size(), 2);
    for (const DrawnPrimitive& sample : d.legendSamples) {
        EXPECT_TRUE(IsVertical(sample));
        EXPECT_EQ(std::abs(sample.points[1].y() - sample.points[0].y()), 30);
    }
    EXPECT_FALSE(IsExcluded(d.legendSamples[0], inverted));
    EXPECT_TRUE(IsExcluded(d.legendSamples[1], inverted));

    // Cut level 0: the whole curve in its own style, no cut or maximum line.
    app.CutLevel = 0;
    d = DrawSelection();
    for (const DrawnPrimitive& s : d.combined)
        EXPECT_FALSE(IsExcluded(s, inverted));
    EXPECT_TRUE(d.cutLines.isEmpty());
    EXPECT_TRUE(d.maximumLines.isEmpty());

    // The leg included: only what lies at or below the cut is excluded
    // (points 1 and 6: 0.5186 and 0.5385 with cut 0.55), no maximum line.
    app.CutLevel = 0.55;
    app.IncludeDescendingLeg = true;
    d = DrawSelection();
    ASSERT_EQ(d.combined.size(), 6);
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(IsExcluded(d.combined[i - 1], inverted), i == 1 || i == 6) << "segment to point " << i;
    EXPECT_EQ(d.cutLines.size(), 1);
    EXPECT_TRUE(d.maximumLines.isEmpty());

    // On a continuous axis the modes stand at their lengths among the
    // midpoints 16..28.
    app.IncludeDescendingLeg = false;
    prob->GetAxis(1)->SetContinuous(true);
    prob->UpdateSeries();
    d = DrawSelection();
    ASSERT_EQ(d.modeLines.size(), 2);
    const double m0 = d.combined[0].points[0].x();
    const double mStep = (d.combined[5].points[1].x() - m0) / 12.0;
    EXPECT_NEAR(d.modeLines[0].points[0].x(), m0 + (21.018327 - 16) * mStep, 1.0);
    EXPECT_NEAR(d.modeLines[1].points[0].x(), m0 + (25.221992 - 16) * mStep, 1.0);
}

// D2 with the gears 2..3: gear 3's mode 27.50 (R: k1 7 = 27.501938) lies
// beyond the last class, 27: neither its line nor its label.
TEST_F(SelDiagramsTest, AModeBeyondTheLastClassIsNotMarked)
{
    Load(kD2WorkFile);
    Run(2, 3);
    MakeSelectionDiagram();
    const CurveDrawing d = DrawSelection();
    ASSERT_EQ(d.modeLines.size(), 1);
    const QStringList labels = TextsOf(d.texts, -90).filter(QRegularExpression("^[67]$"));
    EXPECT_EQ(labels, QStringList{"6"});
    EXPECT_NEAR(LengthToClassPosition(app, false, 27.501938), 6.250969, 1e-6);
    // N counts the gears of the range only: 92 + 75.
    EXPECT_EQ(probDiagram->GetDefaultSubtitle2(), QStringLiteral("N = 167"));
}

TEST(SelDiagramsPositionTest, LengthToClassPosition)
{
    MxSelPlotApp app;
    for (int c = 1; c <= 7; ++c)
        app.LengthClasses.SetValue(c, 13 + 2 * c);  // 15..27
    // (length - 15) * 6 / 12 on the categories; the length itself on a
    // continuous axis.
    EXPECT_DOUBLE_EQ(LengthToClassPosition(app, false, 21.018327), 3.0091635);
    EXPECT_DOUBLE_EQ(LengthToClassPosition(app, false, 15), 0);
    EXPECT_DOUBLE_EQ(LengthToClassPosition(app, true, 21.018327), 21.018327);
    // One class has no scale.
    app.LengthClasses.SetCount(1);
    EXPECT_EQ(LengthToClassPosition(app, false, 21), 0);
}

// Every chart and diagram of a D1 run draws without a notice.  With
// MORVEX_PICTURE_DIR set the pictures are written there as PNGs to look at.
TEST_F(SelDiagramsTest, EveryDiagramOfARunDraws)
{
    Load(kD1WorkFile);
    Run(1, 2);
    auto* hidden = LFQChart::Make(diagrams, nullptr, true);
    hidden->UpdateSeries();
    AMxMetaSeries* model = hidden->GetExploreModelSeries();
    MakeSelectionDiagram();

    struct Picture
    {
        const char* name;
        MxDiagram* diagram;
        QList<MxChart*> charts;
    };
    QList<Picture> pictures;
    auto add = [&](const char* name, MxDiagram* diagram, QList<MxChart*> charts) {
        for (MxChart* chart : charts) {
            diagram->AddLink(chart, true);
            chart->UpdateSeries();
        }
        if (auto* results = dynamic_cast<GNEstimDiagram*>(diagram))
            results->UpdateResults();
        pictures << Picture{name, diagram, charts};
    };
    add("lfq", LFQDiagram::Make(diagrams), {LFQChart::Make(diagrams)});
    add("explore", MxExploreDiagram::Make(diagrams),
        {MeshVarChart::Make(diagrams, "Explore mean", MeshVarKind::Explore, MeshStatistic::Mean, model),
         MeshVarChart::Make(diagrams, "Explore SD", MeshVarKind::Explore, MeshStatistic::SD, model),
         MeshVarChart::Make(diagrams, "Explore skewness", MeshVarKind::Explore, MeshStatistic::Skewness, model)});
    add("catchcurve", CatchCurveDiagram::Make(diagrams, 1, QStringLiteral("Mesh 5")),
        {CatchCurveChart::Make(diagrams, 1, model->GetTrend())});
    pictures << Picture{"selection", probDiagram, {prob}};
    add("fitted", LFQFittedDiagram::Make(diagrams), {LFQFittedChart::Make(diagrams)});
    auto* residualChart = LFQResidualChart::Make(diagrams);
    add("residuals", LFQResidualDiagram::Make(diagrams), {residualChart});
    add("meansd", ResultMeanSDDiagram::Make(diagrams),
        {MeshVarChart::Make(diagrams, "Explore mean", MeshVarKind::Results, MeshStatistic::Mean, model),
         MeshVarChart::Make(diagrams, "Explore SD", MeshVarKind::Results, MeshStatistic::SD, model)});
    add("correctedall", CatchCurveCorrectedDiagram::Make(diagrams, QStringLiteral("Corrected catch (all mesh sizes)")),
        {CatchCurveCorrectedChart::Make(diagrams, CatchRangeKind::AllGears)});
    add("correctedrange",
        CatchCurveCorrectedDiagram::Make(diagrams, QStringLiteral("Corrected catch (selected range)")),
        {CatchCurveCorrectedChart::Make(diagrams, CatchRangeKind::SelectedGears)});

    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        QImage image(1000, 700, QImage::Format_ARGB32);
        image.fill(Qt::white);
        EXPECT_TRUE(RenderDiagramTarget(p.diagram, image, QRectF(0, 0, 999, 699), 1.0).isEmpty());
        KeepPicture(image, QString::fromLatin1(p.name) + QStringLiteral(".png"));
    }
    // The explore model fits every gear over the lengths: with the normal
    // curve the estimated mean of gear 5 lies near its arithmetic mean
    // (21.677), in the same unit.
    model->GetTrend()->SetFunctionType(kTrendStandardNormal);
    hidden->UpdateSeries();
    const QList<AMxSeries*> fits = model->GetSeriesList();
    ASSERT_EQ(fits.size(), 2);
    auto* first = dynamic_cast<MxSeries*>(fits.first());
    ASSERT_FALSE(first->GetTrendInstances().empty());
    EXPECT_NEAR(first->GetTrendInstances().front()->GetParameter(0), 21.677, 0.5);
}
