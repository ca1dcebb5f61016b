// The length-weight check's own pieces: the active query its boxes make,
// the texts it shows, the value its walk writes, and what it puts back.
// Perch: W = 0.01 L^3 (L in cm, W in g); values worked by hand.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/text/FloatText.h"
#include "project/DataSourceTable.h"
#include "project/LengthWeightCheck.h"
#include "tests/project/ImportTestSupport.h"

namespace {

MxDataSourceTable& PerchData(ProjectFixture& f)
{
    f.NewProject();
    AppendRecord(*f.Table("Species"), {"PERCH", "Perca fluviatilis", "", "0.01", "3", "0.95"});
    auto& data = dynamic_cast<MxDataSourceTable&>(*f.Table("Data"));
    IMxDBColumn* length = data.GetPredefinedColumn(dfLength);
    length->SetUnit(FindUnit(length->GetUnits(), "cm"));
    return data;
}

}  // namespace

TEST(LengthWeightCheck, ShownValuesAndTheReplacement)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ProjectFixture f;
    MxDataSourceTable& data = PerchData(f);
    AppendRecords(data, {"Species", "Number", "Length", "Weight"},
                  {{"PERCH", "1", "36", "270"}, {"ROACH", "1", "30", "0"}, {"0", "1", "30", "0"}});
    data.GetDataset()->SetRecNo(1);
    // 0.01 x 36^3 = 466.56 g; (270 / 0.01)^(1/3) = 30 cm; |36 - 30| = 6 cm, 20 % of 30.
    EXPECT_EQ(FormatFloatWidthSep('.', 0, 1, data.EstimateWeight()), "466.6");
    EXPECT_EQ(DeviationText(36, data.EstimateLength(), "cm"), "6.0 cm (20.0 %)");
    EXPECT_EQ(DeviationText(5, 0, "cm"), "5.0 cm (100.0 %)");
    EXPECT_EQ(LengthWeightReplacement(data, true), QString("30.0000"));
    EXPECT_EQ(LengthWeightReplacement(data, false), QString("466.5600"));
    EXPECT_EQ(ExpectedLabel(true, "cm"), "E&xpected length (cm):");
    EXPECT_EQ(RecordCaption(1, "Perca fluviatilis"), "Rec no: 1 - Perca fluviatilis");
    EXPECT_EQ(CoefficientText(0.01, 3), "0.010");
    EXPECT_EQ(CoefficientText(std::nullopt, 3), "NA");
    {
        ScopedLocaleSettings german{"de_DE"};
        EXPECT_EQ(ReplacementValueText(23.205), QString("23.2050"));
    }
    // No coefficients, or an empty catch: the record stays as it is.
    data.GetDataset()->SetRecNo(2);
    EXPECT_EQ(LengthWeightReplacement(data, false), std::nullopt);
    data.GetDataset()->SetRecNo(3);
    EXPECT_EQ(LengthWeightReplacement(data, false), std::nullopt);
    EXPECT_EQ(ReplacementValueText(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
}

TEST(LengthWeightCheck, BoxesMakeTheActiveQuery)
{
    ProjectFixture f;
    MxDataSourceTable& data = PerchData(f);
    MxValidationQuery* query = MakeQuery(f, &data);
    auto entry = [&](int code) { return query->GetWhereEntry(data.PredefinedFieldNo(code) - 1); };
    TLengthWeightChoice check;
    ApplyLengthWeightChoice(*query, data, check);
    EXPECT_EQ(entry(dfLength)->GetMin(), "0");
    EXPECT_FALSE(entry(dfLength)->GetEq());  // outside [0, 0]: not 0
    EXPECT_EQ(entry(dfLength)->GetExpr(), "0");
    EXPECT_EQ(entry(dfWeight)->GetMin(), "");
    EXPECT_EQ(entry(dfNumber)->GetMax(), "1");
    EXPECT_TRUE(entry(dfNumber)->GetEq());
    EXPECT_EQ(entry(dfRank)->GetExpr(), "0");
    EXPECT_FALSE(entry(dfSpecies)->GetEq());
    EXPECT_DOUBLE_EQ(query->GetLengthDev(), 20.0);

    TLengthWeightChoice estimate = EstimateWeightChoice();
    EXPECT_EQ(estimate.Rank, "20");
    EXPECT_EQ(DefaultRank(true), "10");
    ApplyLengthWeightChoice(*query, data, estimate);
    EXPECT_EQ(entry(dfWeight)->GetMax(), "0");
    EXPECT_TRUE(entry(dfWeight)->GetEq());
    EXPECT_EQ(entry(dfWeight)->GetExpr(), "0");
    EXPECT_EQ(entry(dfLength)->GetExpr(), "");
    EXPECT_EQ(entry(dfNumber)->GetMin(), "");
    EXPECT_DOUBLE_EQ(query->GetLengthDev(), 0.0);
}

TEST(LengthWeightCheck, PutsBackWhatItChangedAlsoWhenItRaises)
{
    ProjectFixture f;
    MxDataSourceTable& data = PerchData(f);
    MxValidationQuery* query = MakeQuery(f, &data);
    data.SetQuery(query);
    AMxProjectProperties* properties = f.Project()->GetProperties();
    properties->SetMarkRedCode(true);
    IMxQueryManager* manager = data.GetQueryManager();
    manager->SetPageFlags(4);
    try {
        TLengthWeightCheckScope scope(data, false);
        EXPECT_FALSE(properties->GetMarkRedCode());
        EXPECT_TRUE(manager->GetActiveQueryEnabled());
        EXPECT_EQ(manager->GetPageFlags(), 5);
        data.SetQuery(nullptr);
        throw MxException("the page failed");
    } catch (const MxException&) {
    }
    EXPECT_TRUE(properties->GetMarkRedCode());
    EXPECT_FALSE(manager->GetActiveQueryEnabled());
    EXPECT_EQ(manager->GetPageFlags(), 4);
    EXPECT_EQ(data.GetQuery(), query);
}
