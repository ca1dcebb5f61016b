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

// A label names its axis' grouping field alone, so the access made for it
// reads that field only: it must answer for that field exactly as the
// access of every field does, for the first and the last field too.
TEST_F(DataRecordNumbers, TheAccessOfOneFieldAnswersForItAsTheWholeRecords)
{
    MxDBTable* data = Table(QStringLiteral("Data"));
    const TDataRecordAccess whole(data);
    const int count = data->GetColumnCount();
    ASSERT_GT(count, 5);
    int named = 0;
    for (int field = 1; field <= count; ++field) {
        SCOPED_TRACE(field);
        const TDataRecordAccess one(data, field);
        EXPECT_EQ(one.FieldKind(field), whole.FieldKind(field));
        EXPECT_EQ(one.StandardCode(field), whole.StandardCode(field));
        EXPECT_EQ(one.UnknownText(field), whole.UnknownText(field));
        EXPECT_EQ(one.Column(field), whole.Column(field));
        QString a, b;
        EXPECT_EQ(one.LookupAlias(field, QStringLiteral("12"), a), whole.LookupAlias(field, QStringLiteral("12"), b));
        EXPECT_EQ(a, b);
        named += whole.StandardCode(field) != 0 ? 1 : 0;
    }
    // The Data table's standard fields are reached, not only plain ones.
    EXPECT_GT(named, 3);
    EXPECT_EQ(TDataRecordAccess(data, count + 1).FieldKind(count + 1), whole.FieldKind(count + 1));
}

}  // namespace
