// The checks of a Validation query: lengths that do not fit their weights,
// codes the support tables do not know, their order and the code cache.

#include <gtest/gtest.h>

#include "core/base/LocaleSettings.h"
#include "core/files/Xml.h"
#include "core/store/Units.h"
#include "project/DataSourceTable.h"
#include "tests/project/QueryTestSupport.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

int FieldNo(MxDBTable& table, const char* caption)
{
    return table.FindColumnByCaption(QString::fromLatin1(caption))->GetField();
}

std::int32_t Bit(int fieldNo)
{
    return static_cast<std::int32_t>(std::uint32_t(1) << fieldNo);
}

// The records the query selects, tested one by one after a walk start.
QList<int> Selected(MxValidationQuery& query, MxDBTable& table)
{
    KIVBinaryDataSet& ds = *table.GetDataset();
    query.WalkStarted();
    QList<int> hits;
    for (int recNo = 1; recNo <= ds.RecordCount(); ++recNo) {
        ds.SetRecNo(recNo);
        if (query.TestRecord(false, AllColumnsMask, false))
            hits << recNo;
    }
    return hits;
}

// A new project with lengths in cm; Species 5 has a = 0.5 and b = 1, so the
// expected length of one fish of weight W g is exactly 2W cm (W = a L^b);
// Species 7 has no coefficients.
MxDBTable& NewProjectForChecks(ProjectFixture& f)
{
    f.NewProject();
    AppendRecord(*f.Table("Species"), {"5", "Perca fluviatilis", "", "0.5", "1"});
    AppendRecord(*f.Table("Species"), {"7", "Rutilus rutilus", "", "", ""});
    MxDBTable& data = *f.Table("Data");
    IMxDBColumn* length = data.FindColumnByCaption("Length");
    length->SetUnit(FindUnit(length->GetUnits(), "cm"));
    return data;
}

MxValidationQuery* MakeValidation(ProjectFixture& f, ValidationChecks checks, std::int32_t codeFields = 0)
{
    MxValidationQuery* query = MxValidationQuery::Make(&QueryManagerOf(f), QueryKind::Validation, nullptr);
    query->SetValType(checks);
    query->SetCodeFields(codeFields);
    return query;
}

}  // namespace

TEST(ValidationQuery, LengthAgainstTheLengthFromTheWeight)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ProjectFixture f;
    MxDBTable& data = NewProjectForChecks(f);
    // Length 30 cm; expected 2W cm: 24 (25 % off), 26 (15.38 %), 25
    // (exactly 20 %), and no coefficients (NaN).
    AppendRecords(data, {"Species", "Number", "Length", "Weight"},
                  {{"5", "1", "30", "12"}, {"5", "1", "30", "13"}, {"5", "1", "30", "12.5"}, {"7", "1", "30", "12"}});
    MxValidationQuery* query = MakeValidation(f, ValidationCheck::Length);
    EXPECT_EQ(query->GetLengthDev(), 20.0);
    AMxProjectProperties* properties = f.Project()->GetProperties();
    properties->SetMarkRedCode(true);
    EXPECT_EQ(Selected(*query, data), QList<int>({1, 3}));
    EXPECT_TRUE(properties->GetMarkRedCode());
    query->SetNev(true);
    EXPECT_EQ(Selected(*query, data), QList<int>({2, 4}));
    // The query's own ranges come first: nev never selects outside them.
    query->SetRecordTo(2);
    query->SetQueryText(QString());
    EXPECT_EQ(Selected(*query, data), QList<int>({2}));
}

TEST(ValidationQuery, CodesTheSupportTableDoesNotKnow)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ProjectFixture f;
    MxDBTable& data = NewProjectForChecks(f);
    AppendRecord(*f.Table("Station"), {"1"});
    const int species = FieldNo(data, "Species");
    const int station = FieldNo(data, "Station");
    // Species 9 and Station 2 are unknown; lengths 25 % off but in record 3.
    AppendRecords(data, {"Station", "Species", "Number", "Length", "Weight"},
                  {{"1", "5", "1", "30", "12"},
                   {"1", "9", "1", "30", "15"},
                   {"2", "5", "1", "30", "13"},
                   {"2", "5", "1", "30", "12"},
                   {"1", "7", "1", "30", "12"}});
    MxValidationQuery* query = MakeValidation(f, ValidationCheck::Codes, Bit(species));
    EXPECT_EQ(Selected(*query, data), QList<int>({2}));
    query->SetNev(true);
    EXPECT_EQ(Selected(*query, data), QList<int>({1, 3, 4, 5}));
    // Both checks: the length must deviate AND a code be unknown.
    query->SetNev(false);
    query->SetValType(ValidationCheck::Length | ValidationCheck::Codes);
    query->SetCodeFields(Bit(station));
    EXPECT_EQ(Selected(*query, data), QList<int>({4}));
}

// One code text can be known in one support table and unknown in another:
// the cache of the last code checked is kept per field, and forgotten when
// a walk starts, so that a code added between two walks is seen.
TEST(ValidationQuery, TheCodeCacheIsPerFieldAndPerWalk)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ProjectFixture f;
    MxDBTable& data = NewProjectForChecks(f);
    AppendRecord(*f.Table("Station"), {"12"});
    const int station = FieldNo(data, "Station");
    const int species = FieldNo(data, "Species");
    AppendRecords(data, {"Station", "Species"}, {{"12", "5"}, {"12", "12"}, {"12", "12"}});
    MxValidationQuery* both = MakeValidation(f, ValidationCheck::Codes, Bit(station) | Bit(species));
    EXPECT_EQ(Selected(*both, data), QList<int>({2, 3}));

    MxValidationQuery* query = MakeValidation(f, ValidationCheck::Codes, Bit(species));
    query->SetRecordFrom(2);
    query->SetQueryText(QString());
    data.SetQuery(query);
    EXPECT_EQ(data.Spooler()->CountHits(), 2);
    AppendRecord(*f.Table("Species"), {"12", "Esox lucius", "", "", ""});
    EXPECT_EQ(data.Spooler()->CountHits(), 0);
    data.SetQuery(nullptr);
}

TEST(ValidationQuery, XmlOfTheChecks)
{
    ProjectFixture f;
    f.NewProject();
    MxValidationQuery* query = MakeValidation(f, {});
    query->SetLengthDev(12.5);
    XmlElement element(QStringLiteral("Validation"));
    query->Save(element);
    EXPECT_EQ(element.attribute("ValType"), "0");
    EXPECT_EQ(element.attribute("CodeFields"), "0");
    EXPECT_EQ(element.attribute("LengthDev"), "12.5000");
    // While the active query is enabled its checks are the ones saved.
    MxQueryManager& manager = QueryManagerOf(f);
    auto* active = dynamic_cast<MxValidationQuery*>(manager.ActiveQuery());
    ASSERT_NE(active, nullptr);
    active->SetValType(ValidationCheck::Length | ValidationCheck::Codes);
    active->SetLengthDev(7);
    manager.SetActiveQueryEnabled(true);
    XmlElement saved(QStringLiteral("Validation"));
    query->Save(saved);
    EXPECT_EQ(saved.attribute("ValType"), "3");
    EXPECT_EQ(saved.attribute("LengthDev"), "7.0000");
    manager.SetActiveQueryEnabled(false);
}

// A Length that reads as no number is a fault of the query, not a record
// it passes over: the query's error box, the record test raises (which
// ends a walk), and MarkRedCode comes back as it was.
TEST(ValidationQuery, ALengthThatIsNoNumberStopsTheWalk)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ProjectFixture f;
    MxDBTable& data = NewProjectForChecks(f);
    AppendRecords(data, {"Species", "Number", "Length", "Weight"}, {{"5", "1", "30", "12"}});
    // The Length column computes a text instead of reading its field.
    data.FindColumnByCaption("Length")->SetExpression("'long'");
    ASSERT_EQ((data.GetDataset()->SetRecNo(1), data.FindColumnByCaption("Length")->GetEditText()), "long");
    MxValidationQuery* query = MakeValidation(f, ValidationCheck::Length);
    AMxProjectProperties* properties = f.Project()->GetProperties();
    properties->SetMarkRedCode(true);
    Messages().expect(MsgAnswer::Ok);
    EXPECT_THROW(Selected(*query, data), MxException);
    EXPECT_EQ(Messages().askedTexts(), QStringList{"There are errors in the query, please correct!"});
    EXPECT_TRUE(properties->GetMarkRedCode());
}
