// The base of the preset kinds: the keys of preset variables, the Data
// fields and columns presets group by, and the default charts of a kind
// with charts of its own ahead of the ad-hoc ones.

#include <gtest/gtest.h>

#include "analyses/MacroAnalysis.h"
#include "core/store/Units.h"
#include "project/DBColumn.h"
#include "tests/analyses/AnalysisFixture.h"
#include "tests/analyses/RecordingChartCollections.h"

namespace {

struct PresetKeyCase
{
    int kind, statistic, calcBy, restriction, lengthUnit;
    int excludeKind, unit;
};

// Each row: the preset call and the exclusion kind and unit the key must
// end with.  Exclusion: 14 for biomass and relative biomass, else the kind
// itself for a mean..95 %-high statistic counted by records or
// individuals.  Unit: 1 (kg) for weight and biomass sums, 0 for their
// means per record or individual and for relative biomass, the Length
// column's unit position for length.
const PresetKeyCase kPresetKeys[] = {
    {vkWeight, msMean, cbIndividuals, 0, 0, vkWeight, 0},
    {vkWeight, msSum, cbNone, 0, 0, vkNone, 1},
    {vkRelativeBiomass, msSum, cbNone, 0, 0, vkWeight, 0},
    {vkWeight, msVariationCoef, cbIndividuals, 0, 0, vkWeight, 0},
    {vkWeight, msMean, cbEffort, 0, 0, vkNone, 1},
    {vkLength, msMean, cbIndividuals, 0, 1, vkLength, 1},
    {vkLength, msStdDev, cbRecords, 1, 2, vkLength, 2},
    {vkBiomass, msSum, cbNone, 0, 0, vkWeight, 1},
    {vkBiomass, msMean, cbRecords, 0, 0, vkWeight, 0},
    {vkIndividuals, msMean, cbEffort, 0, 0, vkNone, 0},
    {vkIndividuals, msUpper95, cbRecords, 0, 0, vkIndividuals, 0},
    {vkIndividuals, msPercent, cbRecords, 0, 0, vkNone, 0},
    {vkIndividuals, msHalfWidth95, cbRecords, 0, 0, vkNone, 0},
};

TEST(PresetVariableKey, ExclusionAndUnitFollowKindStatisticAndCountingBase)
{
    for (const PresetKeyCase& c : kPresetKeys) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " statistic " << c.statistic << " by "
                                        << c.calcBy);
        const MxVarId key = PresetVariableKey(c.kind, c.statistic, c.calcBy, c.restriction, 0, 0, c.lengthUnit);
        EXPECT_EQ(key.Kind, c.kind);
        EXPECT_EQ(key.Statistic, c.statistic);
        EXPECT_EQ(key.CalcBy, c.calcBy);
        EXPECT_EQ(key.Restrictions, c.restriction);
        EXPECT_EQ(key.ExcludeKind, c.excludeKind);
        EXPECT_EQ(key.Unit, c.unit);
        EXPECT_EQ(key.PercentBase, pbPage);
        EXPECT_FALSE(key.Cumulative);
        EXPECT_FALSE(key.SumTotals);
        EXPECT_EQ(key.RankTest, 0);
        EXPECT_EQ(key.RankLevel, 0);
    }
}

// A preset kind with one chart of its own, named "Own".
class OneOwnChartAnalysis : public MxMacroAnalysis
{
public:
    using MxMacroAnalysis::MxMacroAnalysis;
    int GetAnalysisKind() const override { return 1; }
    int GetDefaultChartCount() const override { return DefaultChartCountWith(1); }
    QString GetDefaultChartName(int index, int offset) const override
    {
        return DefaultChartNameWith({QStringLiteral("Own")}, index, offset);
    }
    IDiagramTarget* CreateDefaultChart(int index, int offset, int page) override
    {
        return CreateDefaultChartWith(1, index, offset, page,
                                      [&](int) { return NewOwnChart(page, QStringLiteral("Own Figure")); });
    }
    using MxMacroAnalysis::SetGrouping;
};

class MacroFixture : public SurveyFixture
{
public:
    OneOwnChartAnalysis* NewMacro()
    {
        auto* a = CreateNode<OneOwnChartAnalysis>({.Owner = owner.get()}, owner.get());
        analysis = a;
        return a;
    }
    MxDBColumn* LengthColumn() { return dynamic_cast<MxDBColumn*>(data->GetPredefinedColumn(dfLength)); }
};

TEST(MacroAnalysis, DataFieldsColumnsAndLengthUnitComeFromTheDataTable)
{
    MacroFixture f;
    OneOwnChartAnalysis* a = f.NewMacro();
    EXPECT_TRUE(a->IsMacroAnalysis());
    EXPECT_EQ(a->DataFieldNo(dfMesh), f.Field("Mesh"));
    EXPECT_EQ(a->DataColumnId(dfMesh), dynamic_cast<IVisibleNodeComponent*>(f.data->FindColumnByCaption(QStringLiteral("Mesh")))->GetId());

    a->SetGrouping(1, dfMesh);
    EXPECT_EQ(a->Axis(1)->GetGroupField(), f.Field("Mesh"));
    EXPECT_EQ(a->Axis(1)->GetGroupId(), a->DataColumnId(dfMesh));
    a->SetGrouping(1, 0);
    EXPECT_EQ(a->Axis(1)->GetGroupField(), 0);

    // The fixture's lengths are in mm, the first of mm, cm, in.
    EXPECT_EQ(a->LengthUnitIndex(), 0);
    f.LengthColumn()->SetUnit(FindUnit(f.LengthColumn()->GetUnits(), QStringLiteral("cm")));
    EXPECT_EQ(a->LengthUnitIndex(), 1);
    EXPECT_EQ(a->PresetVariable(vkLength, msMean, cbIndividuals).Unit, 1);
    EXPECT_EQ(a->PresetVariable(vkLength, msMean, cbIndividuals).ExcludeKind, vkLength);

    // Without a Length column every length variable has unit 0.
    f.Project()->GetProperties()->SetHasLength(false);
    EXPECT_EQ(a->LengthUnitIndex(), 0);
    EXPECT_EQ(a->PresetVariable(vkLength, msMean, cbIndividuals).Unit, 0);
}

TEST(MacroAnalysis, OwnChartsComeFirstOnlyWithMakeDefaultCharts)
{
    MacroFixture f;
    OneOwnChartAnalysis* a = f.NewMacro();
    a->SetGrouping(0, dfSpecies);
    a->Axis(1)->AddVariable(Key(vkIndividuals, msSum), QStringLiteral("No"), true);
    a->Axis(1)->AddVariable(Key(vkFrequency, msSum), QStringLiteral("FREQ"), true);
    RecordingCollections charts;
    a->SetChartCollections(&charts);

    a->SetMakeDefaultCharts(false);
    a->RunAnalysis();
    EXPECT_EQ(charts.Names(RecordingCollections::Charts).join(u'|').toStdString(), "Species, No|Species, FREQ");

    charts.items[0].clear();
    charts.items[1].clear();
    a->SetMakeDefaultCharts(true);
    a->RunAnalysis();
    EXPECT_EQ(charts.Names(RecordingCollections::Charts).join(u'|').toStdString(),
              "Own|Species, No|Species, FREQ");
    EXPECT_EQ(charts.Names(RecordingCollections::Diagrams).join(u'|').toStdString(),
              "Own diagram|Species, No diagram|Species, FREQ diagram");
    EXPECT_TRUE(charts.log.contains(QStringLiteral("own Own Figure Total")));
}

} // namespace
