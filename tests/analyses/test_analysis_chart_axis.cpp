// The axis of an analysis chart over the survey of AnalysisFixture.h
// (layout in AnalysisChartFakes.h): date axes, category counts, fixed
// interval steps, the automatic label, the notice on missing mean
// variables, and its XML.  Expected values are worked by hand from the
// nine records and the rules of the axis.

#include <gtest/gtest.h>

#include "charts/diagrams/AnalysisSeries.h"
#include "charts/base/ChartOptions.h"
#include "core/base/Error.h"
#include "tests/analyses/AnalysisChartFakes.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

// The X axis of a new chart along the columns, grouped by Date.
MxAnalysisChartAxis* DateColumnsAxis(ChartFixture& f)
{
    f.analysis->Axis(1)->SetGroupField(f.Field("Date"));
    MxAnalysisChartAxis* x = f.NewChart(QStringLiteral("Dates"), true)->AnalysisAxis(ChartAxisIndex::X);
    x->SetDimension(1);
    return x;
}

TEST(AnalysisChartAxisTest, DateAxisOnlyWhenContinuous)
{
    ChartFixture f;
    MxAnalysisChartAxis* x = DateColumnsAxis(f);
    const struct { bool continuous; bool date; } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        x->SetContinuous(c.continuous);
        EXPECT_EQ(x->IsDateAxis(), c.date) << c.continuous;
    }
    // Grouped by another field a continuous axis is no date axis.
    f.analysis->Axis(1)->SetGroupField(f.Field("Station"));
    x->SetContinuous(true);
    EXPECT_FALSE(x->IsDateAxis());
}

TEST(AnalysisChartAxisTest, CachedAnswersLastUntilTheNextCache)
{
    ChartFixture f;
    MxAnalysisChartAxis* x = DateColumnsAxis(f);
    x->SetContinuous(true);
    x->BeginCache();
    EXPECT_TRUE(x->IsDateAxis());
    f.analysis->Axis(1)->SetGroupField(f.Field("Station"));
    EXPECT_TRUE(x->IsDateAxis());   // the answer of this drawing
    x->BeginCache();
    EXPECT_FALSE(x->IsDateAxis());  // forgotten at the next
    x->EndCache();
}

TEST(AnalysisChartAxisTest, AllPagesCountsEveryColumnOfEveryPage)
{
    // Ranks 0..3 make 4 columns, the dates 1 Mar, 15 Mar and 2 Apr 3 pages.
    ChartFixture f;
    f.analysis->Axis(1)->SetGroupField(f.Field("Rank"));
    f.analysis->Axis(2)->SetGroupField(f.Field("Date"));
    f.analysis->Axis(2)->SetTimeInterval(tiDate);
    f.analysis->RunAnalysis();
    CountingChart* chart = f.NewChart(QStringLiteral("All"), true);
    MxAnalysisChartAxis* x = chart->AnalysisAxis(ChartAxisIndex::X);
    x->SetDimension(1);
    EXPECT_EQ(x->GetCategoryCount(), 4);
    chart->SetAllPages(true);
    EXPECT_EQ(x->GetCategoryCount(), 12);
    // The Y axis counts its own dimension.
    chart->AnalysisAxis(ChartAxisIndex::Y)->SetDimension(2);
    EXPECT_EQ(chart->AnalysisAxis(ChartAxisIndex::Y)->GetCategoryCount(), 3);
}

TEST(AnalysisChartAxisTest, CountsAreZeroWithoutATable)
{
    ChartFixture f;
    CountingChart* chart = f.NewChart(QStringLiteral("Before the run"), true);
    EXPECT_EQ(chart->AnalysisAxis(ChartAxisIndex::X)->GetCategoryCount(), 0);
    EXPECT_EQ(chart->AnalysisAxis(ChartAxisIndex::X)->GetGroupCount(2), 0);
}

TEST(AnalysisChartAxisTest, FixedIntervalStepOfTheReportAxis)
{
    // Length in steps of 2.5: FixedInterval 25 with power 1.
    ChartFixture f;
    MxAxisInfo* columns = f.analysis->Axis(1);
    columns->SetGroupField(f.Field("Length"));
    columns->SetIntervalKind(MxIntervalKind::Fixed);
    columns->SetFixedInterval(25);
    columns->SetIntervalPower(1);
    CountingChart* chart = f.NewChart(QStringLiteral("Lengths"), true);
    MxAnalysisChartAxis* x = chart->AnalysisAxis(ChartAxisIndex::X);
    x->SetDimension(1);
    x->SetContinuous(true);
    EXPECT_EQ(x->GetIntervalStep(), 25);
    EXPECT_EQ(x->GetIntervalPower(), 1);

    // Categories scaled by an additional series: the chart axis' own
    // answers (a continuous axis that is no date axis has no step).
    x->SetIndexSeriesId(MxSeriesId::Create(f.analysis, {.VarAxis = 1, .VarNodeId = f.individuals->GetNodeId()}));
    x->SetScaleCategories(true);
    EXPECT_EQ(x->GetIntervalStep(), 0);
    EXPECT_EQ(x->GetIntervalPower(), 0);

    // Not continuous: each category is one step, whatever the report axis.
    x->SetScaleCategories(false);
    x->SetContinuous(false);
    EXPECT_EQ(x->GetIntervalStep(), 1);
}

TEST(AnalysisChartAxisTest, ScaleAndIntervalValuesNeedAnIndexSeries)
{
    ChartFixture f;
    CountingChart* chart = f.NewChart(QStringLiteral("Catch"), true);
    MxAnalysisChartAxis* x = chart->AnalysisAxis(ChartAxisIndex::X);
    x->SetScaleCategories(true);
    x->SetShowIntervalValues(true);
    EXPECT_FALSE(x->GetScaleCategories());
    EXPECT_FALSE(x->GetShowIntervalValues());
    x->SetIndexSeriesId(MxSeriesId::Create(f.analysis, {.VarAxis = 1, .VarNodeId = f.individuals->GetNodeId()}));
    EXPECT_TRUE(x->GetScaleCategories());
    EXPECT_TRUE(x->GetShowIntervalValues());
    // Its caption, else the legend name of the id.
    EXPECT_EQ(x->GetIntervalSeriesCaption(), SeriesLegendName(x->GetIndexSeriesId(), true));
    x->SetIndexSeriesCaption(QStringLiteral("Fish"));
    EXPECT_EQ(x->GetIntervalSeriesCaption(), QStringLiteral("Fish"));
    // Setting the id it holds keeps it (it is not freed and kept again).
    MxSeriesId* held = x->GetIndexSeriesId();
    x->SetIndexSeriesId(std::unique_ptr<MxSeriesId>(held));
    EXPECT_EQ(x->GetIndexSeriesId(), held);
    EXPECT_EQ(x->GetIndexSeriesId()->GetVarNodeId(), f.individuals->GetNodeId());
}

TEST(AnalysisChartAxisTest, AutomaticLabels)
{
    ChartFixture f;
    CountingChart* chart = f.NewChart(QStringLiteral("Catch"), true);
    MxAnalysisChartAxis* x = chart->AnalysisAxis(ChartAxisIndex::X);
    MxAnalysisChartAxis* y = chart->AnalysisAxis(ChartAxisIndex::Y);
    x->SetDimension(1);
    y->AddSeries(1, f.individuals->GetNodeId(), -1, QStringLiteral("N"), 0);
    const QString n = f.individuals->GetCaption();
    ASSERT_FALSE(n.isEmpty());

    // Category axis: a group field of 0 or -1 gives no label; on a
    // continuous axis the Data table's label of the field ("Station").
    f.analysis->Axis(1)->SetGroupField(0);
    EXPECT_EQ(x->GetLabelText(), QString());
    f.analysis->Axis(1)->SetGroupField(-1);
    EXPECT_EQ(x->GetLabelText(), QString());
    f.analysis->Axis(1)->SetGroupField(f.Field("Station"));
    x->SetContinuous(true);
    EXPECT_EQ(x->GetLabelText(), QStringLiteral("Station"));

    // Value axis: the variable of its first meta-series, then decorated.
    struct Case { bool log, base10, percent; QString label; };
    const Case cases[] = {
        {false, false, false, n},
        {true, true, false, QStringLiteral("Log(") + n + QStringLiteral(")")},
        {true, false, false, QStringLiteral("Ln(") + n + QStringLiteral(")")},
        {true, true, true, QStringLiteral("Log(% ") + n + QStringLiteral(")")},
        {false, false, true, QStringLiteral("% ") + n},
    };
    for (const Case& c : cases) {
        y->SetLogTransform(c.log);
        chart->SetLog10(c.base10);
        y->SetPercentage(c.percent);
        EXPECT_EQ(y->GetLabelText(), c.label) << c.label.toStdString();
    }
    y->SetLogTransform(false);
    y->SetPercentage(false);
    // The undecorated label is the axis' own once the user takes over.
    y->SetDefaultLabel(false);
    EXPECT_EQ(y->GetLabelText(), n);
    y->SetDefaultLabel(true);

    // Lengths as ages: "/dt" on axis 0 of a double-Y chart, the X axis and
    // axis 0 of a multiple-Y chart become relative age.
    chart->SetConvertToAge(true);
    chart->SetPlotType(PlotType::CategoryDoubleY);
    EXPECT_EQ(y->GetLabelText(), n + QStringLiteral("/dt"));
    EXPECT_EQ(x->GetLabelText(), QStringLiteral("Relative age (years)"));
    chart->SetPlotType(PlotType::CategoryMultipleY);
    EXPECT_EQ(y->GetLabelText(), QStringLiteral("Relative age (years)"));
    chart->SetConvertToAge(false);
    chart->SetPlotType(PlotType::CategorySingleY);

    // A scatter id takes precedence; a gone variable leaves no label.
    y->SetSeriesId(MxSeriesId::Create(f.analysis, {.VarAxis = 1, .VarNodeId = f.weight->GetNodeId()}));
    EXPECT_EQ(y->GetLabelText(), f.weight->GetCaption());
    y->SetSeriesId(MxSeriesId::Create(f.analysis, {.VarAxis = 1, .VarNodeId = 999}));
    EXPECT_EQ(y->GetLabelText(), QString());
    y->SetSeriesId(MxSeriesId::Create(f.analysis, {.VarAxis = -1, .VarNodeId = f.weight->GetNodeId()}));
    EXPECT_EQ(y->GetLabelText(), QString());
}

class MeanVariableNoticeTest : public testing::Test
{
protected:
    MeanVariableNoticeTest()
    {
        f.analysis->Axis(1)->SetGroupField(f.Field("Length"));
        chart = f.NewChart(QStringLiteral("Lengths"), true);
        chart->SetPlotType(PlotType::CategoryMultipleY);
        x = chart->AnalysisAxis(ChartAxisIndex::X);
        x->SetDimension(1);
        chart->AnalysisAxis(ChartAxisIndex::Y)->SetDimension(0);
    }

    ChartFixture f;
    CountingChart* chart = nullptr;
    MxAnalysisChartAxis* x = nullptr;
};

const QString kNotice = QStringLiteral(
    "No mean variables found.\r\nRerun the analysis to create these.\r\n(NB! the chart must be permanant)");

TEST_F(MeanVariableNoticeTest, ShownOnceWithoutTheMeanAndTheAxisSwitchesAnyway)
{
    f.analysis->RunAnalysis();
    Messages().expect(MsgAnswer::Ok);
    x->SetOption(coContinuous, true);
    ASSERT_EQ(Messages().asked().size(), 1);
    EXPECT_EQ(Messages().asked().first().text, kNotice);
    EXPECT_EQ(Messages().asked().first().kind, MsgKind::Information);
    EXPECT_TRUE(x->GetContinuous());
    // Already continuous: no second notice.
    x->SetOption(coContinuous, true);
    EXPECT_EQ(Messages().asked().size(), 1);
}

TEST_F(MeanVariableNoticeTest, NoNoticeWhenTheRunMadeTheMean)
{
    // The run asks the chart for the mean Length by records on the rows.
    f.ConnectRun();
    f.analysis->RunAnalysis();
    ASSERT_GE(f.analysis->GetGroupTable()->IndexOfVariable(0, ChartMeanVarId(vkLength, cbRecords)), 0);
    x->SetOption(coContinuous, true);
    EXPECT_TRUE(Messages().asked().isEmpty());
    EXPECT_TRUE(x->GetContinuous());
}

TEST_F(MeanVariableNoticeTest, NotForDatesNorOtherAxesNorZCentredCharts)
{
    f.analysis->RunAnalysis();
    // A Z-centred chart, the Y axis and a single-Y chart: no check.
    chart->SetZCentered(true);
    x->SetOption(coContinuous, true);
    x->SetContinuous(false);
    chart->SetZCentered(false);
    chart->AnalysisAxis(ChartAxisIndex::Y)->SetOption(coContinuous, true);
    chart->SetPlotType(PlotType::CategorySingleY);
    x->SetOption(coContinuous, true);
    x->SetContinuous(false);
    // Grouped by Date: no mean is looked for.
    chart->SetPlotType(PlotType::CategoryMultipleY);
    f.analysis->Axis(1)->SetGroupField(f.Field("Date"));
    x->SetOption(coContinuous, true);
    EXPECT_TRUE(Messages().asked().isEmpty());
}

TEST(AnalysisChartAxisTest, XmlOrderAndRoundTrip)
{
    ChartFixture f;
    CountingChart* chart = f.NewChart(QStringLiteral("Catch"), true);
    MxAnalysisChartAxis* x = chart->AnalysisAxis(ChartAxisIndex::X);
    x->SetDimension(2);
    x->SetSeriesId(MxSeriesId::Create(f.analysis, {.VarAxis = 1, .VarNodeId = f.weight->GetNodeId()}));
    x->SetIndexSeriesId(MxSeriesId::Create(f.analysis, {.VarAxis = 1, .VarNodeId = f.individuals->GetNodeId(),
                                                        .Page = 1}));
    x->SetIndexSeriesCaption(QStringLiteral("Fish"));
    x->AddSeries(1, f.weight->GetNodeId(), 0, QStringLiteral("W"), 0);
    XmlElement saved(QStringLiteral("Axis1"));
    x->Save(saved);
    ASSERT_GE(saved.attributes().size(), 46);
    EXPECT_EQ(saved.attributes().at(0), std::make_pair(QStringLiteral("Dim"), QStringLiteral("2")));
    EXPECT_EQ(saved.attributes().at(1), std::make_pair(QStringLiteral("iseca"), QStringLiteral("Fish")));
    EXPECT_EQ(saved.attributes().at(2).first, QStringLiteral("shca"));  // the chart axis' own follow
    QStringList children;
    for (const auto& child : saved.children())
        children << child->tag();
    EXPECT_EQ(children.join(QLatin1Char(' ')).toStdString(), "seid iseid gle Cms series");

    // Read back into the axis of another chart, then written again alike.
    std::unique_ptr<XmlElement> element(new XmlElement(QStringLiteral("Chart")));
    chart->Save(*element);
    chart->Free();
    MxAnalysisChart* read = MxAnalysisChart::Create(f.charts, element.get());
    MxAnalysisChartAxis* readX = read->AnalysisAxis(ChartAxisIndex::X);
    EXPECT_EQ(readX->GetDimension(), 2);
    ASSERT_NE(readX->GetSeriesId(), nullptr);
    EXPECT_EQ(readX->GetSeriesId()->GetVarNodeId(), f.weight->GetNodeId());
    ASSERT_NE(readX->GetIndexSeriesId(), nullptr);
    EXPECT_EQ(readX->GetIndexSeriesId()->GetGroupIndex(2), 1);
    EXPECT_EQ(readX->GetIndexSeriesCaption(), QStringLiteral("Fish"));
    ASSERT_EQ(readX->GetSeriesList().size(), 1);
    XmlElement again(QStringLiteral("Axis1"));
    readX->Save(again);
    EXPECT_TRUE(CompactXml(again) == CompactXml(saved));

    // Without ids neither children nor caption are written.
    XmlElement plain(QStringLiteral("Axis0"));
    read->AnalysisAxis(ChartAxisIndex::Y)->Save(plain);
    EXPECT_FALSE(plain.hasAttribute(QStringLiteral("iseca")));
    EXPECT_EQ(plain.firstChild(QStringLiteral("seid")), nullptr);
    EXPECT_EQ(plain.firstChild(QStringLiteral("iseid")), nullptr);
}

TEST(AnalysisChartAxisTest, DimensionOutsideTheTableReadsZero)
{
    ChartFixture f;
    CountingChart* chart = f.NewChart(QStringLiteral("Catch"), true);
    XmlElement element(QStringLiteral("Chart"));
    chart->Save(element);
    chart->Free();
    XmlElement* axis = element.firstChild(QStringLiteral("Axis1"));
    const struct { const char* dim; int read; } cases[] = {{"7", 0}, {"-1", 0}, {"2", 2}, {"255", 0}};
    for (const auto& c : cases) {
        axis->setAttribute(QStringLiteral("Dim"), QString::fromLatin1(c.dim));
        MxAnalysisChart* read = MxAnalysisChart::Create(f.charts, &element);
        EXPECT_EQ(read->AnalysisAxis(ChartAxisIndex::X)->GetDimension(), c.read) << c.dim;
        read->Free();
    }
    // A dimension that is no number ends the reading of the chart.
    axis->setAttribute(QStringLiteral("Dim"), QStringLiteral("two"));
    EXPECT_THROW(MxAnalysisChart::Create(f.charts, &element), EConvertError);
    EXPECT_EQ(f.charts->GetCount(), 0);
}

}  // namespace
