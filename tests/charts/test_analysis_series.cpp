// Series ids of analysis charts: their file form and the legend names they
// give from the summary table's classes.
#include <gtest/gtest.h>

#include "charts/GroupTable.h"
#include "charts/SeriesId.h"
#include "tests/charts/FakeAnalysis.h"
#include "tests/core/NodeTestSupport.h"

namespace {

const MxVarId kWeight = VarOf(vkWeight, msSum);
const MxVarId kMeanWeight = VarOf(vkWeight, msMean);

// An analysis with the variable "Weight" (node 7) on the rows axis and the
// classes Gillnet and Trap of the columns, Cod of the rows and 2019 of
// the pages.
class SeriesIdTest : public testing::Test
{
protected:
    SeriesIdTest()
    {
        analysis.axes[0].addVariable(QStringLiteral("Weight"), 7, kWeight);
        analysis.axes[0].addVariable(QStringLiteral("Mean weight"), 8, kMeanWeight);
        analysis.table = &table;
        table.Reset();
        for (const auto& [axis, key] : {std::pair{1, "Gillnet"}, {1, "Trap"}, {0, "Cod"}, {2, "2019"}})
            table.GroupIndex(axis, QString::fromLatin1(key), true, true, false);
    }
    std::unique_ptr<MxSeriesId> Id(int row, int column, int page, bool withName = true)
    {
        auto id = MxSeriesId::Create(&analysis, {.VarAxis = 0, .VarNodeId = 7, .Column = column, .Row = row, .Page = page});
        id->SetIncludeVarName(withName);
        return id;
    }

    FakeAnalysis analysis;
    MxGroupTable table{&analysis};
};

TEST_F(SeriesIdTest, LegendNamesWalkTheChosenClasses)
{
    struct Case
    {
        const char* what;
        int row, column, page;
        bool withName;
        QString expected;
    };
    const Case cases[] = {
        {"totals everywhere, no name", -1, -1, -1, false, "Total: Overall"},
        {"a column class ends the walk", -1, 0, -1, true, "Weight: Gillnet"},
        {"a row class", 0, -10, -1, true, "Weight: Cod"},
        {"only a page class", -10, -10, 0, true, "Weight: 2019"},
        {"a column beyond the classes", -1, 5, -1, true, "NA"},
        {"a page beyond the classes", -10, -10, 3, true, "NA"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SeriesLegendName(Id(c.row, c.column, c.page, c.withName).get(), true), c.expected) << c.what;
    EXPECT_EQ(SeriesLegendName(Id(-1, 0, -1).get(), false), "Weight");
    EXPECT_EQ(SeriesLegendName(nullptr, true), "");
    // A variable that is gone gives no name, never a read out of range.
    auto gone = MxSeriesId::Create(&analysis, {.VarAxis = 2, .VarNodeId = 99, .Column = -10, .Row = -10, .Page = -10});
    EXPECT_EQ(SeriesLegendName(gone.get(), true), "");
    EXPECT_FALSE(gone->IsMean());
}

TEST_F(SeriesIdTest, CreateFillsNamedGroupsAndTheKeyIsLookedUpOnce)
{
    auto id = MxSeriesId::Create(&analysis, {.VarAxis = 0, .VarNodeId = 8, .Column = 1, .Row = 2, .Page = 3});
    EXPECT_EQ(id->GetGroupIndex(0), 2);
    EXPECT_EQ(id->GetGroupIndex(1), 1);
    EXPECT_EQ(id->GetGroupIndex(2), 3);
    EXPECT_TRUE(id->IsMean());
    EXPECT_TRUE(SameVarId(id->GetVarDef(), kMeanWeight));
    auto copy = MxSeriesId::CreateCopy(&analysis, *id);
    EXPECT_EQ(copy->GetVarNodeId(), 8);
    EXPECT_EQ(copy->GetGroupIndex(2), 3);
    auto blank = MxSeriesId::CreateFromXml(&analysis, nullptr);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(blank->GetGroupIndex(axis), SeriesGroup::Total);
    EXPECT_TRUE(blank->GetIncludeVarName());
}

TEST_F(SeriesIdTest, TheFileFormRoundTripsAndFillsAbsentAttributes)
{
    auto id = Id(0, -2, 1, false);
    XmlElement element("series");
    id->Save(element);
    EXPECT_EQ(CompactXml(element), R"(<series Reg="0" RegVarId="7" InclVN="False" Axis0="0" Axis1="-2" Axis2="1"/>)");
    auto read = MxSeriesId::CreateFromXml(&analysis, &element);
    XmlElement again("series");
    read->Save(again);
    EXPECT_EQ(CompactXml(again), CompactXml(element));

    // Only "Reg" and "RegVarId": the groups read 0, the name is included.
    XmlDocument document = XmlDocument::parse(R"(<series Reg="2" RegVarId="7"/>)");
    auto partial = MxSeriesId::CreateFromXml(&analysis, document.root());
    EXPECT_EQ(partial->GetVarAxis(), 2);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(partial->GetGroupIndex(axis), 0);
    EXPECT_TRUE(partial->GetIncludeVarName());
    // A damaged integer ends the read with the id as it was.
    document = XmlDocument::parse(R"(<series Reg="1" RegVarId="x"/>)");
    EXPECT_ANY_THROW(partial->Open(*document.root()));
    EXPECT_EQ(partial->GetVarAxis(), 2);
}

TEST(SeriesPlotTypes, ScatterAxesAndBaseTypes)
{
    const int scatter[] = {-1, -1, -1, 1, 1, 0};
    const int base[] = {0, 0, 2, 3, 3, 5};
    for (int type = 0; type < 6; ++type) {
        EXPECT_EQ(ScatterSeriesAxis(type), scatter[type]) << type;
        EXPECT_EQ(BasePlotType(type), base[type]) << type;
    }
}

}  // namespace
