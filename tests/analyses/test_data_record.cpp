#include <gtest/gtest.h>

#include "analyses/DataRecord.h"
#include "core/base/LocaleSettings.h"
#include "core/store/StdSchema.h"
#include "core/store/Units.h"
#include "project/DBColumn.h"
#include "tests/project/ProjectTestSupport.h"
#include "tests/project/QueryTestSupport.h"

namespace {

// The record walks read a number as its text shows it, in the unit the
// column shows, whether it comes from the store or from the text.
class DataRecordNumbers : public ::testing::Test, public ProjectFixture
{
protected:
    DataRecordNumbers() : locale(QStringLiteral("en_US")) { NewProject(); }

    ScopedLocaleSettings locale;
};

TEST_F(DataRecordNumbers, ANumberIsReadInTheUnitItsColumnShows)
{
    MxDBTable* data = Table(QStringLiteral("Data"));
    auto* length = dynamic_cast<MxDBColumn*>(data->GetPredefinedColumn(dfLength));
    ASSERT_NE(length, nullptr);
    const int field = data->PredefinedFieldNo(dfLength);

    // Lengths typed in cm are stored in mm (the unit of factor 1).
    length->SetUnit(FindUnit(length->GetUnits(), QStringLiteral("cm")));
    AppendRecords(*data, {"Date", "Species", "Number", "Length"}, {{"01/06/2007", "12", "1", "25.5"}});
    data->GetDataset()->First();

    TDataRecordAccess shownInCm(data);
    EXPECT_EQ(shownInCm.EditText(field), QStringLiteral("25.5"));
    EXPECT_DOUBLE_EQ(shownInCm.Number(field), 25.5);
    double value = 0;
    EXPECT_TRUE(shownInCm.TryNumber(field, value));
    EXPECT_DOUBLE_EQ(value, 25.5);

    // Shown in mm, the same record reads 255 both ways.
    length->SetUnit(FindUnit(length->GetUnits(), QStringLiteral("mm")));
    TDataRecordAccess shownInMm(data);
    EXPECT_EQ(shownInMm.EditText(field), QStringLiteral("255"));
    EXPECT_DOUBLE_EQ(shownInMm.Number(field), 255);
}

}  // namespace
