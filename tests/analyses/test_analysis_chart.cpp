// The analysis chart over the survey of AnalysisFixture.h (layout in
// AnalysisChartFakes.h): the "All pages" option, Delete and keeping with
// linking diagrams, the upkeep of series whose variable goes, the default
// chart, the mean variables a chart asks the run for, and its XML.
// Expected values are worked by hand from the nine records and the rules
// of the chart.

#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>

#include "charts/diagrams/AnalysisSeries.h"
#include "charts/base/ChartOptions.h"
#include "core/files/Xml.h"
#include "core/nodes/CommandIds.h"
#include "tests/analyses/AnalysisChartFakes.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

MxSeriesId* MetaId(MxChartAxis* axis, int index)
{
    auto* meta = dynamic_cast<IMxAnalysisMetaSeries*>(axis->GetSeriesList().at(index));
    return meta ? meta->GetSeriesId() : nullptr;
}

std::unique_ptr<MxSeriesId> IdOf(MxCatchAnalysis* analysis, MxReportVariable* variable)
{
    return MxSeriesId::Create(analysis, {.VarAxis = variable->GetAxis()->GetAxisIndex(),
                                         .VarNodeId = variable->GetNodeId()});
}

TEST(AnalysisChartTest, AllPagesIsOfferedForColumnsOverSeveralPages)
{
    ChartFixture f;
    f.analysis->RunAnalysis();
    CountingChart* chart = f.NewChart(QStringLiteral("Catch"), true);
    MxAnalysisChartAxis* x = chart->AnalysisAxis(ChartAxisIndex::X);
    // Stations 1 and 2 make two pages.
    ASSERT_EQ(x->GetGroupCount(2), 2);
    const struct { int xDimension; bool offered; } cases[] = {{0, false}, {1, true}, {2, false}};
    for (const auto& c : cases) {
        x->SetDimension(c.xDimension);
        EXPECT_EQ(chart->GetAvailableOptions().contains(coAllPages), c.offered) << c.xDimension;
    }
    // One page (every record has gear GN): columns do not offer it.
    f.analysis->Axis(2)->SetGroupField(f.Field("Gear"));
    f.analysis->RunAnalysis();
    x->SetDimension(1);
    EXPECT_EQ(x->GetGroupCount(2), 1);
    EXPECT_FALSE(chart->GetAvailableOptions().contains(coAllPages));
}

TEST(AnalysisChartTest, AllPagesOnSetsTheLimitsAndRebuildsOnlyOnChange)
{
    ChartFixture f;
    f.analysis->RunAnalysis();
    CountingChart* chart = f.NewChart(QStringLiteral("Catch"), true);
    // Fixed limits: automatic ones follow the categories at every rebuild.
    MxChartAxis* x = chart->GetAxis(ChartAxisIndex::X);
    x->SetDefaultMin(false);
    x->SetDefaultMax(false);
    x->SetMin(1);
    x->SetMax(1);

    chart->SetOption(coAllPages, true);
    EXPECT_TRUE(chart->GetOption(coAllPages));
    EXPECT_EQ(x->GetMin(), 0);
    EXPECT_EQ(x->GetMax(), 1000000);
    EXPECT_EQ(chart->updates, 1);
    EXPECT_EQ(chart->refreshes, 1);

    // Off keeps the limits and rebuilds once more.
    chart->SetOption(coAllPages, false);
    EXPECT_FALSE(chart->GetAllPages());
    EXPECT_EQ(x->GetMin(), 0);
    EXPECT_EQ(x->GetMax(), 1000000);
    EXPECT_EQ(chart->updates, 2);

    // On twice: one rebuild, a refresh each time.
    chart->SetOption(coAllPages, true);
    chart->SetOption(coAllPages, true);
    EXPECT_EQ(chart->updates, 3);
    EXPECT_EQ(chart->refreshes, 4);
}

// A run leaves its charts' series to be worked out where they are first
// read, once: its picture drawn (as when its tab is shown, printed, copied
// or saved as a picture), a diagram linking it drawn, the property dialog
// of the chart or of one of its axes, the chart saved with the project.
// The run itself builds none, and what is drawn is what a chart built at
// the run draws, pixel for pixel.
TEST(AnalysisChartTest, ARunsChartBuildsItsSeriesOnceWhereTheyAreFirstRead)
{
    ChartFixture f;
    f.ConnectRun();
    f.analysis->RunAnalysis();
    CountingChart* chart = f.NewChart(QStringLiteral("Catch"), true);
    chart->AnalysisAxis(ChartAxisIndex::Y)
        ->Setup(0, 1, f.individuals->GetNodeId(), AxisDirection::North, 0, QStringLiteral("No"), 0);
    LinkingDiagram* diagram = f.NewDiagram(QStringLiteral("Catch diagram"), true);
    diagram->AddLink(chart, true);
    chart->UpdateSeries();
    const QImage builtAtTheRun = DrawnPicture(*chart);

    const struct
    {
        const char* reader;
        std::function<void()> read;
    } readers[] = {
        {"its picture", [&] { EXPECT_EQ(DrawnPicture(*chart), builtAtTheRun); }},
        {"a diagram linking it", [&] { DrawnPicture(*diagram); }},
        {"its property dialog", [&] { chart->BeforeProperties(); }},
        {"an axis' property dialog", [&] { chart->GetAxis(ChartAxisIndex::Y)->BeforeProperties(); }},
        {"the project saved", [&] {
             XmlElement element(QStringLiteral("Chart"));
             chart->Save(element);
         }},
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(r.reader);
        chart->updates = 0;
        f.analysis->RunAnalysis();
        EXPECT_EQ(chart->updates, 0);
        EXPECT_TRUE(chart->SeriesInvalid());
        EXPECT_EQ(chart->GetXCategorySeries(), nullptr);
        r.read();
        EXPECT_EQ(chart->updates, 1);
        EXPECT_FALSE(chart->SeriesInvalid());
        EXPECT_NE(chart->GetXCategorySeries(), nullptr);
        r.read();
        DrawnPicture(*chart);
        EXPECT_EQ(chart->updates, 1);
    }

    // A run over other pages (one of every record): the picture is that
    // of the new table, as a chart built at the run draws it.
    const QImage stationOne = DrawnPicture(*chart);
    f.analysis->Axis(2)->SetGroupField(f.Field("Gear"));
    f.analysis->RunAnalysis();
    const QImage shown = DrawnPicture(*chart);
    chart->UpdateSeries();
    EXPECT_EQ(shown, DrawnPicture(*chart));
    EXPECT_NE(shown, stationOne);
}

class AnalysisChartDeleteTest : public testing::Test
{
protected:
    AnalysisChartDeleteTest()
    {
        chart = f.NewChart(QStringLiteral("Cod 2019"), true);
        first = f.NewDiagram(QStringLiteral("First"), true);
        second = f.NewDiagram(QStringLiteral("Second"), true);
        other = f.NewDiagram(QStringLiteral("Other"), true);
        first->AddLink(chart, true);
        second->AddLink(chart, true);
        other->AddLink(f.NewChart(QStringLiteral("Ling"), true), true);
    }

    ChartFixture f;
    CountingChart* chart = nullptr;
    LinkingDiagram* first = nullptr;
    LinkingDiagram* second = nullptr;
    LinkingDiagram* other = nullptr;
};

TEST_F(AnalysisChartDeleteTest, YesUnlinksBothDiagramsThenFreesTheChart)
{
    QPointer<CountingChart> watch(chart);
    Messages().expect(MsgAnswer::Yes);
    chart->ExecuteCommand(CommandId::Delete);

    ASSERT_EQ(Messages().asked().size(), 1);
    const AskedQuestion& asked = Messages().asked().first();
    EXPECT_EQ(asked.text, QStringLiteral("Cod 2019 will be deleted from Charts.\r\nDo you want to continue?"));
    EXPECT_EQ(asked.kind, MsgKind::Warning);
    EXPECT_EQ(asked.buttons, MsgButtons::YesNo);
    EXPECT_FALSE(first->HasLinkTo(chart));
    EXPECT_FALSE(second->HasLinkTo(chart));
    EXPECT_EQ(other->GetLinkCount(), 1);
    EXPECT_EQ(chart->propertiesChanged, 2);
    EXPECT_TRUE(f.nodeOwner.take(QStringLiteral("removed")).contains(QStringLiteral("removed Cod 2019")));
    ChartFixture::FlushDeferred();
    EXPECT_TRUE(watch.isNull());
}

TEST_F(AnalysisChartDeleteTest, NoOrATemporaryChartLeavesEverything)
{
    Messages().expect(MsgAnswer::No);
    chart->ExecuteCommand(CommandId::Delete);
    ChartFixture::FlushDeferred();
    EXPECT_EQ(Messages().asked().size(), 1);
    EXPECT_TRUE(first->HasLinkTo(chart));
    EXPECT_TRUE(second->HasLinkTo(chart));
    EXPECT_EQ(f.charts->GetCount(), 2);

    // A temporary chart: no question (a box nobody scripted would fail),
    // nothing deleted, and the node's own Delete does not follow either.
    Messages().clearAsked();
    CountingChart* temporary = f.NewChart(QStringLiteral("Run chart"), false);
    QPointer<CountingChart> watch(temporary);
    temporary->ExecuteCommand(CommandId::Delete);
    ChartFixture::FlushDeferred();
    EXPECT_TRUE(Messages().asked().isEmpty());
    EXPECT_FALSE(watch.isNull());
}

TEST_F(AnalysisChartDeleteTest, KeepingATemporaryChartKeepsTheDiagramsLinkingIt)
{
    CountingChart* temporary = f.NewChart(QStringLiteral("Run chart"), false);
    LinkingDiagram* one = f.NewDiagram(QStringLiteral("One"), false);
    LinkingDiagram* two = f.NewDiagram(QStringLiteral("Two"), false);
    LinkingDiagram* unrelated = f.NewDiagram(QStringLiteral("Unrelated"), false);
    one->AddLink(temporary, true);
    two->AddLink(temporary, true);
    unrelated->AddLink(chart, true);
    temporary->SetPersistent(true);
    EXPECT_TRUE(one->GetPersistent());
    EXPECT_TRUE(two->GetPersistent());
    EXPECT_FALSE(unrelated->GetPersistent());
    // Back to temporary keeps nothing else and leaves the diagrams kept.
    temporary->SetPersistent(false);
    EXPECT_FALSE(temporary->GetPersistent());
    EXPECT_TRUE(one->GetPersistent());
}

TEST(AnalysisChartTest, RemovedVariableTakesExactlyItsSeries)
{
    ChartFixture f;
    f.analysis->RunAnalysis();
    CountingChart* a = f.NewChart(QStringLiteral("A"), true);
    CountingChart* b = f.NewChart(QStringLiteral("B"), true);
    for (CountingChart* chart : {a, b}) {
        MxAnalysisChartAxis* y = chart->AnalysisAxis(ChartAxisIndex::Y);
        y->AddSeries(1, f.individuals->GetNodeId(), 0, QStringLiteral("# Individuals"), 0);
        y->AddSeries(1, f.weight->GetNodeId(), 0, QStringLiteral("Weight"), 1);
        y->AddSeries(1, f.weight->GetNodeId(), 1, QStringLiteral("Weight 2"), 2);
    }
    MxAnalysisChartAxis* x = a->AnalysisAxis(ChartAxisIndex::X);
    x->SetSeriesId(IdOf(f.analysis, f.weight));
    x->SetIndexSeriesId(IdOf(f.analysis, f.individuals));

    f.weight->Free();
    for (CountingChart* chart : {a, b}) {
        MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
        ASSERT_EQ(y->GetSeriesList().size(), 1) << chart->GetCaption().toStdString();
        EXPECT_EQ(MetaId(y, 0)->GetVarNodeId(), f.individuals->GetNodeId());
    }
    EXPECT_EQ(x->GetSeriesId(), nullptr);
    ASSERT_NE(x->GetIndexSeriesId(), nullptr);
    EXPECT_EQ(x->GetIndexSeriesId()->GetVarNodeId(), f.individuals->GetNodeId());
}

// A run's chart drops them at the run too, before its series are built.
TEST(AnalysisChartTest, UpdateSeriesDropsSeriesWhoseVariableIsNotThere)
{
    for (const bool atTheRun : {false, true}) {
        SCOPED_TRACE(atTheRun ? "series dropped by a run" : "series built");
        // As a chart pasted into another analysis: ids name node 999.
        ChartFixture f;
        f.analysis->RunAnalysis();
        CountingChart* chart = f.NewChart(QStringLiteral("Pasted"), true);
        MxAnalysisChartAxis* y = chart->AnalysisAxis(ChartAxisIndex::Y);
        MxAnalysisChartAxis* x = chart->AnalysisAxis(ChartAxisIndex::X);
        y->AddSeries(1, 999, -1, QStringLiteral("Gone"), 0);
        y->AddSeries(1, f.weight->GetNodeId(), -1, QStringLiteral("Weight"), 1);
        y->AddSeries(-1, f.weight->GetNodeId(), -1, QStringLiteral("No axis"), 2);
        x->SetSeriesId(MxSeriesId::Create(f.analysis, {.VarAxis = 1, .VarNodeId = 999}));
        x->SetIndexSeriesId(IdOf(f.analysis, f.weight));

        if (atTheRun)
            chart->InvalidateSeries();
        else
            chart->UpdateSeries();
        ASSERT_EQ(y->GetSeriesList().size(), 1);
        EXPECT_EQ(MetaId(y, 0)->GetVarNodeId(), f.weight->GetNodeId());
        EXPECT_EQ(x->GetSeriesId(), nullptr);
        EXPECT_NE(x->GetIndexSeriesId(), nullptr);
        EXPECT_EQ(chart->updates, atTheRun ? 0 : 1);
    }
}

TEST(AnalysisChartTest, DefaultChartOfAVariable)
{
    ChartFixture f;
    MxAnalysisChart* chart = CreateDefaultAnalysisChart(f.charts, 1, 0, *f.weight, true, QStringLiteral("W"));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->GetCaption(), QStringLiteral("W"));
    EXPECT_EQ(chart->GetPlotType(), PlotType::CategorySingleY);
    EXPECT_FALSE(chart->GetPersistent());
    MxAnalysisChartAxis* x = chart->AnalysisAxis(ChartAxisIndex::X);
    MxAnalysisChartAxis* y = chart->AnalysisAxis(ChartAxisIndex::Y);
    EXPECT_EQ(x->GetDimension(), 0);
    EXPECT_EQ(x->GetDirection(), AxisDirection::East);
    EXPECT_EQ(y->GetDirection(), AxisDirection::North);
    ASSERT_EQ(y->GetSeriesList().size(), 1);
    MxSeriesId* id = MetaId(y, 0);
    EXPECT_EQ(id->GetVarAxis(), 1);
    EXPECT_EQ(id->GetVarNodeId(), f.weight->GetNodeId());
    EXPECT_EQ(id->GetGroupIndex(0), -1);
    EXPECT_EQ(id->GetGroupIndex(1), -1);
    EXPECT_EQ(id->GetGroupIndex(2), 1);
    EXPECT_EQ(id->GetMetaSeries(), y->GetSeriesList().at(0));
    EXPECT_EQ(dynamic_cast<AVisibleNodeComponentImpl*>(y->GetSeriesList().at(0))->GetCaption(),
              f.weight->GetCaption());
    EXPECT_FALSE(y->GetDefaultMin());
    EXPECT_EQ(y->GetMin(), 0);
    // Without FixMinZero the minimum stays automatic.
    MxAnalysisChart* free = CreateDefaultAnalysisChart(f.charts, -1, 1, *f.individuals, false, QStringLiteral("N"));
    EXPECT_TRUE(free->AnalysisAxis(ChartAxisIndex::Y)->GetDefaultMin());
    EXPECT_EQ(free->AnalysisAxis(ChartAxisIndex::X)->GetDimension(), 1);
}

TEST(AnalysisChartTest, MeanVariablesForTheRun)
{
    const MxVarId meanLength = ChartMeanVarId(vkLength, cbRecords);
    const struct { const char* field; bool hasLength; bool added; } cases[] = {
        {"Date", true, false},
        {"Length", true, true},
        {"Length", false, false},
    };
    for (const auto& c : cases) {
        ChartFixture f;
        f.Project()->GetProperties()->SetHasLength(c.hasLength);
        f.analysis->Axis(0)->SetGroupField(f.Field(c.field));
        CountingChart* chart = f.NewChart(QStringLiteral("Catch"), true);
        chart->AnalysisAxis(ChartAxisIndex::X)->SetDimension(0);
        MxVarIdList list;
        chart->AddMeanVariables(1, list);
        const bool found = std::any_of(list.begin(), list.end(),
                                       [&](const MxVarIdObj& o) { return SameVarId(o.VarId, meanLength); });
        EXPECT_EQ(found, c.added) << c.field << " " << c.hasLength;
        // Nothing for the axis the X axis shows itself.
        MxVarIdList own;
        chart->AddMeanVariables(0, own);
        EXPECT_TRUE(own.empty()) << c.field;
    }
}

TEST(AnalysisChartTest, XmlWritesAllPagesFirstAndReadsItBack)
{
    ChartFixture f;
    CountingChart* chart = f.NewChart(QStringLiteral("Catch"), true);
    XmlElement off(QStringLiteral("Chart"));
    chart->Save(off);
    ASSERT_FALSE(off.attributes().isEmpty());
    EXPECT_EQ(off.attributes().first().first, QStringLiteral("allp"));
    EXPECT_EQ(off.attributes().first().second, QStringLiteral("False"));

    chart->SetAllPages(true);
    XmlElement on(QStringLiteral("Chart"));
    chart->Save(on);
    chart->Free();  // its id is free again for the chart read back
    MxAnalysisChart* read = MxAnalysisChart::Create(f.charts, &on, QStringLiteral("Read"));
    EXPECT_TRUE(read->GetAllPages());
    XmlElement again(QStringLiteral("Chart"));
    read->Save(again);
    EXPECT_TRUE(CompactXml(again) == CompactXml(on));

    // Absent or unreadable: off.
    for (const char* text : {"", "maybe"}) {
        std::unique_ptr<XmlElement> damaged = on.clone();
        if (*text)
            damaged->setAttribute(QStringLiteral("allp"), QString::fromLatin1(text));
        else
            damaged->removeAttribute(QStringLiteral("allp"));
        EXPECT_FALSE(MxAnalysisChart::Create(f.charts, damaged.get())->GetAllPages()) << text;
    }
}

TEST(AnalysisChartTest, ChartTypePageFollowsTheChartsPages)
{
    ChartFixture f;
    CountingChart* chart = f.NewChart(QStringLiteral("Catch"), true);
    const int count = chart->GetFrameCount();
    ASSERT_GE(count, 3);
    EXPECT_EQ(chart->GetFrameCaption(count - 2), QStringLiteral("Chart layout"));
    EXPECT_EQ(chart->GetFrameCaption(count - 1), QStringLiteral("Chart type setup"));
}

TEST(AnalysisChartTest, ChartTypesAndAllowedDimensions)
{
    const char* names[] = {"Category (single Y axis)", "Category (double Y axis)", "Category (multiple Y axis)",
                           "Scatter (single Y axis)",  "Scatter (double Y axis)",  "Scatter (multiple Y axis)"};
    const char* previews[] = {"catvar", "catvar2", "catcatvar", "varvar", "varvar2", "catvarvar"};
    for (int type = 0; type < 6; ++type) {
        EXPECT_EQ(kAnalysisChartTypes[type].Code, type);
        EXPECT_STREQ(kAnalysisChartTypes[type].Name, names[type]);
        EXPECT_STREQ(kAnalysisChartTypes[type].Preview, previews[type]);
        EXPECT_EQ(AllowedXDimensions(type), QList<int>({0, 1, 2})) << type;
    }
    // The Y dimensions of the multiple-Y types; none for the others.
    const struct { int type, x; QList<int> y; } cases[] = {
        {2, 0, {1}}, {2, 1, {0}}, {2, 2, {0, 1}}, {5, 0, {1}}, {5, 1, {0}}, {5, 2, {0, 1}},
        {0, 2, {}},  {1, 0, {}},  {3, 1, {}},     {4, 2, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AllowedYDimensions(c.type, c.x), c.y) << c.type << " " << c.x;
}

}  // namespace
