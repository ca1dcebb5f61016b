// The chart node: plot types, titles, options, the keep question, its
// commands in a tree collection, and the links diagrams drop when it goes.
#include <gtest/gtest.h>

#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "tests/charts/ChartNodeFakes.h"
#include "tests/charts/StubChart.h"
#include "tests/core/NodeTestSupport.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

// Compared whole with the recorded question texts, so the wording and the CR LF between the two
// sentences must match exactly.
const QString kKeepQuestion = QStringLiteral("This is a temporary ad-hoc chart.\r\nDo you want to keep the chart?");

class ChartTest : public testing::Test
{
protected:
    ChartTest()
    {
        charts = CreateNode<TestCollection>({.Owner = &owner, .Caption = "Charts"});
        others = CreateNode<TestCollection>({.Owner = &owner, .Caption = "Others"});
    }
    // The body runs before the members are destroyed, so both collections are freed while owner
    // still exists.
    ~ChartTest() override
    {
        others->Free();
        charts->Free();
    }
    // A chart of the collection; temporary unless Kept.
    StubChart* NewChart(bool kept)
    {
        return StubChart::Create<StubChart>(charts, nullptr, QString(), kept);
    }
    // Update and Execute of a command as the menu runs them.
    MxDataAction& Updated(MxChart* chart, int id)
    {
        // The reference returned is to the manager's own action, not a copy. Marks and the index a
        // test sets on it are therefore what Run hands to Execute.
        MxDataAction& action = *owner.manager.FindAction(id);
        bool handled = false;
        bool toChildren = false;
        chart->Update(action, handled, toChildren);
        // handled starts false, so this holds only when the chart itself claims the command.
        EXPECT_TRUE(handled);
        return action;
    }
    void Run(MxChart* chart, MxDataAction& action)
    {
        bool handled = false;
        bool toChildren = false;
        chart->Execute(action, handled, toChildren);
        EXPECT_TRUE(handled);
    }
    QList<int> ActionIds(MxChart* chart)
    {
        QList<int> ids;
        chart->GetActionIds(ids);
        return ids;
    }

    FakeNodeOwner owner;
    TestCollection* charts = nullptr;
    // A second collection under the same owner, so the deletion test can place a diagram outside
    // the chart's own collection.
    TestCollection* others = nullptr;
};

TEST_F(ChartTest, NewChartSettingsAndPlotTypes)
{
    StubChart* chart = NewChart(true);
    EXPECT_TRUE(chart->GetCaption().startsWith("Chart"));
    // SetPlotType(0) centred Z; the constructor undid it.
    EXPECT_FALSE(chart->GetZCentered());
    EXPECT_FALSE(chart->GetUseDefaultTitle());
    chart->SetPlotType(PlotType::ScatterSingleY);
    EXPECT_TRUE(chart->GetZCentered());

    // Double Y: the second Y axis turns across X, crosses at its maximum
    // when it then runs with axis 0 and gets its label at Max.
    MxChartAxis* y2 = chart->GetAxis(ChartAxisIndex::SecondY);
    // Direction, crossing and label position all start at values other than the expected ones, so
    // each check below proves that SetPlotType changed it.
    y2->SetDirection(AxisDirection::West);
    y2->SetCrossAtMax(false);
    y2->SetLabelPos(AxisLabelPos::Min);
    chart->SetPlotType(PlotType::CategoryDoubleY);
    EXPECT_EQ(y2->GetDirection(), AxisDirection::North);
    EXPECT_TRUE(y2->GetCrossAtMax());
    EXPECT_EQ(y2->GetLabelPos(), AxisLabelPos::Max);
    EXPECT_EQ(chart->GetAxis(ChartAxisIndex::Y)->GetAxisName(), "Y1");
    EXPECT_EQ(y2->GetAxisName(), "Y2");

    auto* titled = StubChart::Create<StubChart>(charts, nullptr, QString(), true, QStringLiteral("Catch by gear"));
    EXPECT_TRUE(titled->GetUseDefaultTitle());
    EXPECT_EQ(titled->GetTitle(), "Catch by gear");
    EXPECT_EQ(titled->GetFrameCaption(titled->GetFrameCount() - 1), "Chart layout");
}

TEST_F(ChartTest, PlotPropertiesListTheOptionsAndTheFirstRefreshAsksToKeep)
{
    StubChart* chart = NewChart(false);
    EXPECT_EQ(chart->GetImageIndex(), MxChart::kTemporaryImage);
    MxDataAction& props = Updated(chart, CommandId::PlotPropertiesList);
    // An assertion that stops the test, since the lines below index entries 0 to 2.
    ASSERT_EQ(props.DynamicItems().size(), 3u);
    EXPECT_EQ(props.DynamicItems()[0].Caption, "&Show chart title");
    EXPECT_FALSE(props.DynamicItems()[0].Checked);
    EXPECT_EQ(props.DynamicItems()[1].Caption, "&Show series legend");
    EXPECT_TRUE(props.DynamicItems()[1].Checked);
    EXPECT_EQ(props.DynamicItems()[2].Caption, "&Default series legend position");
    EXPECT_TRUE(props.DynamicItems()[2].Checked);

    // The menu toggled the first entry's mark before Execute.
    props.DynamicItems()[0].Checked = true;
    // Index 0 selects the title entry. Execute takes the new state from its mark, so ShowTitle
    // goes from false to true.
    props.SetDynamicIndex(0);
    // The answer is queued before Run because executing the option already raises the keep
    // question.
    Messages().expect(MsgAnswer::No);
    Run(chart, props);
    EXPECT_TRUE(chart->GetShowTitle());
    EXPECT_EQ(Messages().askedTexts(), QStringList{kKeepQuestion});
    Messages().clearAsked();
    // No answer is queued here: after a No the chart stays temporary, yet a further refresh must
    // not ask again.
    chart->Refresh();
    EXPECT_TRUE(Messages().askedTexts().isEmpty());
    EXPECT_FALSE(chart->GetPersistent());
    EXPECT_FALSE(chart->CanDelete());
    EXPECT_TRUE(chart->CanCopy());

    EXPECT_TRUE(ActionIds(chart).contains(CommandId::ChartKeep));
    // Emptied so that the "changed" entry checked below can only come from the keep command.
    owner.log.clear();
    MxDataAction& keep = Updated(chart, CommandId::ChartKeep);
    Run(chart, keep);
    EXPECT_TRUE(chart->GetPersistent());
    EXPECT_EQ(chart->GetImageIndex(), MxChart::kKeptImage);
    EXPECT_TRUE(owner.log.contains(QStringLiteral("changed ") + chart->GetCaption()));
    // Keeping withdraws its own command from the menu, while the plot properties remain on offer.
    EXPECT_FALSE(ActionIds(chart).contains(CommandId::ChartKeep));
    EXPECT_TRUE(ActionIds(chart).contains(CommandId::PlotPropertiesList));
    EXPECT_TRUE(chart->CanDelete());
}

TEST_F(ChartTest, AYesKeepsTheChart)
{
    StubChart* chart = NewChart(false);
    Messages().expect(MsgAnswer::Yes);
    chart->Refresh();
    EXPECT_TRUE(chart->GetPersistent());
}

TEST_F(ChartTest, ConvertToAgeRebuildsTheSeriesOnlyWhenChanged)
{
    StubChartAnalysis analysis;
    StubChart* chart = NewChart(true);
    chart->analysis = &analysis;
    // The option depends on the analysis: it is missing with the stub's initial values and offered
    // once linf is 50 and k is 0.5.
    EXPECT_FALSE(chart->GetAvailableOptions().contains(coConvertToAge));
    analysis.linf = 50;
    analysis.k = 0.5;
    EXPECT_TRUE(chart->GetAvailableOptions().contains(coConvertToAge));

    // Setting the labels directly builds nothing, so the category series stays null and shows
    // whether a later call rebuilt the series.
    chart->labels = {"A"};
    EXPECT_EQ(chart->GetXCategorySeries(), nullptr);
    // The option is already false, so setting it again must leave the series unbuilt. Only the
    // change to true below creates it.
    chart->SetOption(coConvertToAge, false);
    EXPECT_EQ(chart->GetXCategorySeries(), nullptr);
    chart->SetOption(coConvertToAge, true);
    EXPECT_NE(chart->GetXCategorySeries(), nullptr);
    EXPECT_TRUE(chart->GetConvertToAge());
}

TEST_F(ChartTest, DeletingAChartRemovesItsLinksFromEveryDiagram)
{
    // Links to a chart that goes are dropped also in other collections, so
    // a new node taking the freed id never appears in an old diagram.
    StubChart* chart = NewChart(true);
    auto* near = CreateNode<FakeDiagram>({.Owner = charts, .Caption = "Near"});
    auto* far = CreateNode<FakeDiagram>({.Owner = others, .Caption = "Far"});
    near->links << chart;
    far->links << chart;
    // Cleared just before Free so the exact comparison below sees only the link removals, Near
    // first and then Far.
    ChartCallLog().clear();
    chart->Free();
    EXPECT_TRUE(near->links.isEmpty());
    EXPECT_TRUE(far->links.isEmpty());
    EXPECT_EQ(ChartCallLog(), QStringList({"RemoveLink Near silent", "RemoveLink Far silent"}));
    // The log outlives a single call and is shared, so it is emptied again to leave no entries for
    // a later test.
    ChartCallLog().clear();
}

}  // namespace
