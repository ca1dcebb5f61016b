// What follows a walk over the survey of AnalysisFixture.h: the summary
// lines, the species text, the empty classes of fixed intervals and the
// default charts with their diagrams, requested through a recording fake
// of the chart and diagram collections.  Expected texts are worked by hand
// from the nine records.

#include <gtest/gtest.h>

#include "analyses/AnalysisSummary.h"
#include "analyses/ChartCollections.h"
#include "charts/diagrams/Chart.h"
#include "charts/base/Diagram.h"
#include "charts/drawing/DiagramTargetPlot.h"
#include "tests/analyses/AnalysisFixture.h"
#include "tests/analyses/RecordingChartCollections.h"

namespace {

TEST(AnalysisRecalculation, SummaryLinesOfLayoutA)
{
    SurveyFixture f;
    MxCatchAnalysis* a = f.LayoutA();
    a->RunAnalysis();
    const QString rule(90, QLatin1Char('-'));
    const QStringList expected = {
        rule,
        QStringLiteral("Samples and effort:"),
        rule,
        QStringLiteral("# Primary samples\t: 5"),
        QStringLiteral("Absolute effort\t: 5 set"),
        QStringLiteral("Absolute effort with empty catch: 1 set (20%)"),
        QStringLiteral("Query connected\t: Small fish"),
        QString(),
        rule,
        QStringLiteral("Field\t\t  Range found"),
        rule,
        QStringLiteral("Rec No\t\t: 1 to 9"),
        QStringLiteral("Date\t\t: 3/1/2004 to 4/2/2004"),
        QStringLiteral("Station\t\t: 1 to 2"),
        QStringLiteral("Species\t\t: Alpha alpha to Beta beta"),
        QStringLiteral("Gear\t\t: Gillnet"),
        QStringLiteral("Mesh\t\t: 50 mm to 60 mm"),
        QStringLiteral("Setting type\t: "),
        QStringLiteral("Length\t\t: 118 to 262 (restricted in query)"),
        QStringLiteral("Stratum\t\t: "),
        rule,
    };
    EXPECT_EQ(a->GetRangeTexts().join(QLatin1Char('\n')).toStdString(),
              expected.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(a->GetSpeciesText(), QStringLiteral("All species"));

    // Without range building the lines end after the query with a rule,
    // and there is no species text.
    a->SetBuildRangeInfo(false);
    a->SetStd(MxCatchAnalysis::StdRelativeEffort);
    a->RunAnalysis();
    const QStringList lines = a->GetRangeTexts();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.at(lines.size() - 3).left(21), QStringLiteral("Standard effort unit:"));
    EXPECT_EQ(lines.at(lines.size() - 2), QStringLiteral("Query connected\t: Small fish"));
    EXPECT_EQ(lines.last(), rule);
    EXPECT_EQ(a->GetSpeciesText(), QString());
}

TEST(AnalysisRecalculation, StepsShowOnTheStatusLine)
{
    SurveyFixture f;
    MxCatchAnalysis* a = f.LayoutA();
    QStringList& texts = f.shell->owner.statusTexts;
    a->RunAnalysis();
    const QStringList steps = {"Calculating variables...", "Sorting data...",
                               "Processing data...", "Preparing table..."};
    // Inside the walk's own texts, one after the other; the run clears the
    // line at its end.
    const qsizetype first = texts.indexOf(steps.first());
    ASSERT_GE(first, 0);
    EXPECT_EQ(texts.mid(first, 4), steps);
    EXPECT_EQ(texts.last(), QString());
    // A recalculation alone clears the line when it ends: no "Preparing
    // table..." stays after the table is built.
    texts.clear();
    a->ClearAndRecalculate();
    EXPECT_EQ(texts, steps + QStringList{QString()});
}

// Setting up a chart's series and drawing it show on the status line and
// clear it when they end: no "Preparing chart... Series #: 0" stays.
TEST(AnalysisRecalculation, ChartWorkClearsTheStatusLineWhenItEnds)
{
    SurveyFixture f;
    MxCatchAnalysis* a = f.ChartedByMonth();
    a->RunAnalysis();
    ASSERT_GT(a->GetChartManager()->GetCount(), 0);
    auto* chart = dynamic_cast<MxChart*>(a->GetChartManager()->GetItem(0));
    ASSERT_NE(chart, nullptr);
    QStringList& texts = f.shell->owner.statusTexts;
    texts.clear();
    chart->UpdateSeries();
    EXPECT_EQ(texts, (QStringList{"Setting up series...", QString()}));
    texts.clear();
    QImage image(640, 400, QImage::Format_RGB32);
    RenderDiagramTarget(chart, image, QRectF(0, 0, 637, 397), 1);
    EXPECT_TRUE(texts.contains(" Preparing chart... Series #: 0")) << texts.join(" | ").toStdString();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.last(), QString());
}

TEST(AnalysisRecalculation, EmptyClassesOfFixedIntervals)
{
    // Rows by length in 20 mm classes with ShowEmptyIntervals, within the
    // query (record 9's 320 is outside): classes 0 (the empty catch), 100,
    // 120, 140, 180, 200, 240 and 260 hold records; 20 .. 80, 160 and 220
    // come in empty.
    SurveyFixture f;
    MxCatchAnalysis* a = f.NewAnalysis();
    MxAxisInfo* rows = a->Axis(0);
    rows->SetGroupField(f.Field("Length"));
    rows->SetIntervalKind(MxIntervalKind::Fixed);
    rows->SetFixedInterval(20);
    rows->SetShowEmptyIntervals(true);
    a->Axis(1)->SetGroupField(f.Field("Mesh"));
    a->Axis(2)->AddVariable(Key(vkIndividuals, msSum), QString(), false);
    a->SetQuery(f.smallFish);
    a->RunAnalysis();
    const MxAxis& axis = a->GetGroupTable()->Axis(0);
    QStringList keys;
    for (int i = 0; i < a->GetGroupTable()->GroupCount(0); ++i)
        keys << axis.Key(i);
    // Sorted again after the rows gained classes; 0..260 in steps of 20.
    EXPECT_EQ(keys.join(QLatin1Char(' ')).toStdString(),
              "0 20 40 60 80 100 120 140 160 180 200 220 240 260");
    EXPECT_DOUBLE_EQ(f.Cell(Key(vkIndividuals, msSum), "160", ""), 0);
    EXPECT_DOUBLE_EQ(f.Cell(Key(vkIndividuals, msSum), "", ""), 19);

    // A class held under another text of the same number is there: 280 is
    // not added beside 0280, 300 comes in between it and 320.
    MxGroupTable* table = a->GetGroupTable();
    table->GroupIndex(0, QStringLiteral("0280"), false, false, false);
    table->GroupIndex(0, QStringLiteral("320"), false, false, false);
    a->FillMissingAxisClasses();
    keys.clear();
    for (int i = 0; i < table->GroupCount(0); ++i)
        keys << axis.Key(i);
    EXPECT_EQ(keys.join(QLatin1Char(' ')).toStdString(),
              "0 20 40 60 80 100 120 140 160 180 200 220 240 260 0280 300 320");

    // A negative stored interval leaves the recalculation alone instead of
    // stepping for ever.
    rows->SetFixedInterval(-5);
    a->ClearAndRecalculate();
    SUCCEED();
}

TEST(AnalysisRecalculation, DefaultChartsWithADiagramEach)
{
    SurveyFixture f;
    RecordingCollections charts;
    MxCatchAnalysis* a = f.ChartedByMonth();
    a->SetChartCollections(&charts);
    EXPECT_EQ(a->GetDefaultChartCount(), 1);
    a->RunAnalysis();
    const QStringList expected = {
        "chart 0 1 13 0 March",
        "title March",
        "diagram Mesh, No: March diagram",
        "link Mesh, No: March into Mesh, No: March diagram",
        "chart 1 1 13 0 April",
        "title April",
        "diagram Mesh, No: April diagram",
        "link Mesh, No: April into Mesh, No: April diagram",
        "chart -1 1 13 0 Total",
        "title Total",
        "diagram Mesh, No: Total diagram",
        "link Mesh, No: Total into Mesh, No: Total diagram",
        "invalidate Mesh, No: Total",
        "invalidate Mesh, No: April",
        "invalidate Mesh, No: March",
    };
    EXPECT_EQ(charts.log.join(QLatin1Char('\n')).toStdString(),
              expected.join(QLatin1Char('\n')).toStdString());

    // A rerun frees the three temporary charts, then the diagrams, each
    // last to first; a kept chart stays beside the three new ones.
    charts.items[IMxAnalysisChartCollections::Charts][1]->kept = true;
    charts.log.clear();
    a->RunAnalysis();
    const QStringList freed = {"free Mesh, No: Total", "free Mesh, No: March",
                               "free Mesh, No: Total diagram", "free Mesh, No: April diagram",
                               "free Mesh, No: March diagram"};
    EXPECT_EQ(charts.log.mid(0, 5), freed);
    EXPECT_EQ(charts.Names(IMxAnalysisChartCollections::Charts),
              (QStringList{"Mesh, No: April", "Mesh, No: March", "Mesh, No: April",
                           "Mesh, No: Total"}));
    EXPECT_EQ(charts.Count(IMxAnalysisChartCollections::Diagrams), 3);
}

TEST(AnalysisRecalculation, OnePageClassChartsTheTotalWithoutSuffix)
{
    SurveyFixture f;
    RecordingCollections charts;
    MxCatchAnalysis* a = f.ChartedByMonth();
    a->Axis(2)->SetTimeInterval(tiYear);
    a->SetChartCollections(&charts);
    a->RunAnalysis();
    EXPECT_EQ(charts.Names(IMxAnalysisChartCollections::Charts), QStringList{"Mesh, No"});
    EXPECT_EQ(charts.Names(IMxAnalysisChartCollections::Diagrams),
              QStringList{"Mesh, No diagram"});
    EXPECT_EQ(a->GetPageCaption(-1), QStringLiteral("Total"));
    EXPECT_EQ(a->GetDefaultChartName(0, 0), QStringLiteral("Mesh, No"));
    // A kind that placed charts ahead passes the offset: none beyond ours.
    EXPECT_EQ(a->GetDefaultChartName(1, 1), QStringLiteral("Mesh, No"));
    EXPECT_EQ(a->GetDefaultChartName(1, 0), QString());
}

}  // namespace
