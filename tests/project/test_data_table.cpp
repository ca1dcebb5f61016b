// The Data table's rules: raising by effort, the length-weight relation and
// its check while typing, the cells that show the red code, the defaults of
// a new table and its XML, and the one box of an effort expression that
// does not compile.

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/LocaleSettings.h"
#include "core/base/MissingValue.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "project/DataSourceEntryOptions.h"
#include "project/DataSourceTable.h"
#include "queries/ExpressionNodes.h"
#include "tests/project/QueryTestSupport.h"

namespace {

MxDataSourceTable& DataTable(ProjectFixture& f)
{
    auto* data = dynamic_cast<MxDataSourceTable*>(f.Table("Data"));
    if (!data)
        throw MxException("the Data table has no rules");
    return *data;
}

// Makes record RecNo current (browse mode).
void GoTo(MxDBTable& table, int recNo)
{
    table.GetDataset()->SetRecNo(recNo);
}

// The entered values of a Data record for ValidateFieldValue: entry 0 for
// field 1, then one per field (the new Data table has no calculated field
// after "Rec No").
QStringList EntryValues(const MxDBTable& table, const QList<std::pair<int, QString>>& fields)
{
    QStringList values(table.GetColumnCount(), QString());
    for (const auto& [fieldNo, text] : fields)
        values[fieldNo - 1] = text;
    return values;
}

// A new project whose Species table holds perch (a = 0.01, b = 3 for
// lengths in cm and weights in g).
MxDataSourceTable& NewProjectWithPerch(ProjectFixture& f)
{
    f.NewProject();
    AppendRecord(*f.Table("Species"), {"5", "Perca fluviatilis", "", "0.01", "3"});
    return DataTable(f);
}

void RemoveChildren(XmlElement& element, const QString& tag)
{
    for (XmlElement* child : element.childrenNamed(tag))
        element.removeChild(child);
}

}  // namespace

TEST(DataTable, RaisingByEffortAndCatchFraction)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ProjectFixture f;
    f.NewProject();
    MxDataSourceTable& data = DataTable(f);
    const QStringList fields = {"Species", "Number", "Relative effort", "Duration"};
    AppendRecords(data, fields,
                  {{"5", "5", "50", "1"}, {"5", "5", "0", "1"}, {"5", "5", "200", "2"}});
    KIVBinaryDataSet& ds = *data.GetDataset();
    const int relField = data.FindColumnByCaption("Relative effort")->GetField();

    // Flag 2: 100 / relative effort; its no-value (the column's default "0")
    // and a missing value give no factor.
    GoTo(data, 1);
    EXPECT_DOUBLE_EQ(data.EffortFactor(2), 2.0);
    GoTo(data, 2);
    EXPECT_EQ(data.GetEffortNoValue(1), 0.0);
    EXPECT_DOUBLE_EQ(data.EffortFactor(2), 1.0);
    ds.Edit();
    ds.SetAsFloat(relField, kNaN);
    ds.Post();
    EXPECT_DOUBLE_EQ(data.EffortFactor(2), 1.0);
    // Flags 2 and 4: 100 / 200 x 1 / 2, by hand.
    GoTo(data, 3);
    EXPECT_DOUBLE_EQ(data.EffortFactor(6), 0.25);
    EXPECT_DOUBLE_EQ(data.EffortFactor(0), 1.0);

    // Field() reads the value in the unit shown: 120 min shown in hours.
    IMxDBColumn* duration = data.FindColumnByCaption("Duration");
    duration->SetUnit(FindUnit(duration->GetUnits(), "hour"));
    ds.Edit();
    ds.SetAsFloat(duration->GetField(), 120.0);
    ds.Post();
    EXPECT_EQ(duration->GetEditText(), "2");
    EXPECT_DOUBLE_EQ(data.EffortFactor(6), 0.25);

    // A no-value of -1 (the default, read when the links are resolved):
    // 0 counts as 1, -1 gives no factor.
    data.FindColumnByCaption("Relative effort")->SetDefaultValue("-1");
    data.ResolveColumnLinks();
    EXPECT_EQ(data.GetEffortNoValue(1), -1.0);
    GoTo(data, 2);
    ds.Edit();
    ds.SetAsFloat(relField, 0.0);
    ds.Post();
    EXPECT_DOUBLE_EQ(data.EffortFactor(2), 100.0);
    ds.Edit();
    ds.SetAsFloat(relField, -1.0);
    ds.Post();
    EXPECT_DOUBLE_EQ(data.EffortFactor(2), 1.0);

    // Catch fraction: 1 / 0.25; the Number raised by it; nothing on an
    // empty catch.
    AddStoredColumn(data, "Fraction", ftFloat);
    data.SetEffortExpression(3, "Field('Fraction')");
    AppendRecords(data, {"Species", "Number", "Fraction"}, {{"5", "5", "0.25"}, {"0", "5", "0.25"}});
    GoTo(data, 4);
    EXPECT_DOUBLE_EQ(data.CatchFractionFactor(8), 4.0);
    EXPECT_DOUBLE_EQ(data.CatchFractionFactor(0), 1.0);
    EXPECT_DOUBLE_EQ(data.GetRaisedValue(dfNumber, 8), 20.0);
    EXPECT_DOUBLE_EQ(data.GetRaisedValue(dfNumber, 0), 5.0);
    GoTo(data, 5);
    EXPECT_TRUE(data.IsEmptyCatch());
    EXPECT_EQ(data.GetRaisedValue(dfNumber, 8), 0.0);

    // The cached Number and empty-catch answer hold for one record only:
    // every switch of the cache drops them.
    data.SetRecordCache(true);
    GoTo(data, 4);
    EXPECT_DOUBLE_EQ(data.GetRaisedValue(dfNumber, 0), 5.0);
    GoTo(data, 5);
    data.SetRecordCache(true);
    EXPECT_TRUE(data.IsEmptyCatch());
    EXPECT_EQ(data.GetRaisedValue(dfNumber, 0), 0.0);
    data.SetRecordCache(false);

    // Standardisable: not with the standard value 1 and the expression "1".
    data.SetEffortExpression(3, "");
    EXPECT_EQ(data.GetEffortExpression(3), "1");
    EXPECT_FALSE(data.IsEffortStandardisable(3));
    data.SetEffortStdValue(3, 0.5);
    EXPECT_TRUE(data.IsEffortStandardisable(3));
    EXPECT_FALSE(data.IsEffortStandardisable(0));
    EXPECT_FALSE(data.IsEffortStandardisable(4));

    // The standard raising unit: Relative effort shows its unit name "m",
    // Duration (no unit name while shown in "min") its label.
    duration->SetUnit(nullptr);
    struct UnitCase
    {
        bool rel;
        bool dur;
        const char* text;
    };
    for (const UnitCase& c : {UnitCase{true, true, "100 m  1 Duration set"}, UnitCase{true, false, "100 m set"},
                              UnitCase{false, false, "set"}, UnitCase{false, true, "1 Duration set"}})
        EXPECT_EQ(data.EffortUnitText(c.rel, c.dur), c.text);
    data.SetEffortStdValue(1, 50);
    data.SetEffortStdValue(2, 0.5);
    EXPECT_EQ(data.EffortUnitText(true, true), "50 m  0.5 Duration set");
    EXPECT_EQ(data.GetRelativeEffortName(), "m");
    EXPECT_EQ(data.GetDurationName(), "Duration");

    EXPECT_EQ(data.SampleLabel(-1, true), "NA");
    EXPECT_EQ(data.SampleLabel(0, true), "Sample");
    EXPECT_EQ(data.SampleLabel(dfStation, true), "Station");
    EXPECT_EQ(data.SampleLabel(3, false), "Station");
    EXPECT_EQ(data.SampleLabel(99, false), "NA");
    EXPECT_EQ(data.SampleLabel(99, true), "NA");
}

TEST(DataTable, LengthWeightRelation)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ProjectFixture f;
    MxDataSourceTable& data = NewProjectWithPerch(f);
    AppendRecords(data, {"Species", "Number", "Length", "Weight"}, {{"5", "1", "100", "10"}, {"7", "1", "100", "10"}});
    GoTo(data, 1);
    // a = 0.01, b = 3, lengths in mm and weights in g: 0.01 x 10^3 g.
    EXPECT_NEAR(data.EstimateWeight(), 10.0, 1e-12);
    // R: (10/0.01)^(1/3)*10 mm.
    EXPECT_NEAR(data.EstimateLength(), 100.0, 1e-9);
    EXPECT_NEAR(data.LengthFromWeight(1, 0.01, 3, 10), 100.0, 1e-9);
    IMxDBColumn* weight = data.FindColumnByCaption("Weight");
    weight->SetUnit(FindUnit(weight->GetUnits(), "kg"));
    EXPECT_NEAR(data.EstimateWeight(), 0.01, 1e-14);
    weight->SetUnit(FindUnit(weight->GetUnits(), "g"));
    // Two fish over the length class [10, 11) cm: 2 x R
    // integrate(function(x) 0.01*x^3, 10, 11)$value = 2 x 11.6025.
    AMxProjectProperties* properties = f.Project()->GetProperties();
    properties->SetLengthInterval(1);
    properties->SetLeUnit(true);
    EXPECT_NEAR(data.WeightFromLength(2, 0.01, 3, 100), 23.205, 1e-9);
    // One fish of a length not in classes is a x L^b.
    EXPECT_NEAR(data.WeightFromLength(1, 0.01, 3, 100), 10.0, 1e-12);
    for (const auto& [n, a, b] : {std::tuple{0, 0.01, 3.0}, std::tuple{1, 0.0, 3.0}, std::tuple{1, 0.01, 0.0}})
        EXPECT_TRUE(std::isnan(data.LengthFromWeight(n, a, b, 10)));
    // A species without a row has no estimate.
    GoTo(data, 2);
    EXPECT_TRUE(std::isnan(data.EstimateWeight()));
    // Without a Length column the length is not estimated.
    GoTo(data, 1);
    properties->SetHasLength(false);
    EXPECT_TRUE(std::isnan(data.EstimateLength()));
}

TEST(DataTable, TypingCheckOfLengthAndWeight)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ProjectFixture f;
    MxDataSourceTable& data = NewProjectWithPerch(f);
    AppendRecord(*f.Table("Species"), {"6", "Rutilus rutilus", "", "0.01", "2"});
    const int lengthNo = data.PredefinedFieldNo(dfLength);
    const int weightNo = data.PredefinedFieldNo(dfWeight);
    auto check = [&](const QString& species, int fieldNo, const QString& length, const QString& weight,
                     QString& info) {
        const QStringList values = EntryValues(data, {{dfSpecies, species}, {dfNumber, "1"},
                                                      {lengthNo, length}, {weightNo, weight}});
        bool accept = false;
        const bool valid = data.ValidateFieldValue(fieldNo, fieldNo == lengthNo ? length : weight, values,
                                                   info, accept);
        EXPECT_TRUE(accept);
        return valid;
    };
    QString info;
    // Off: no check.
    EXPECT_TRUE(check("5", lengthNo, "130", "10", info));

    DataSourceEntryOptions* options = f.Project()->GetEntryOptions();
    options->SetLengthWeightControl(true);
    options->SetObservedExpectedPercentLimit(20);
    // Weight 10 g gives an expected length of 100 mm (R: (10/0.01)^(1/3)*10).
    EXPECT_TRUE(check("5", lengthNo, "110", "10", info));
    EXPECT_EQ(info, "");
    EXPECT_FALSE(check("5", lengthNo, "130", "10", info));
    EXPECT_EQ(info, "Dev: 30%, Exp: 100.000");
    // Typing the weight: still the length against the weight's length, but
    // told as the weight against 0.01 x 13^3 = 21.97 g (100 x 11.97 / 21.97).
    EXPECT_FALSE(check("5", weightNo, "130", "10", info));
    EXPECT_EQ(info, "Dev: 54%, Exp: 21.970");
    // b = 2, weight 1: the expected length is exactly 100 mm; 20.5 % rounds
    // to 20 (valid), 21.5 % to 22.
    EXPECT_TRUE(check("6", lengthNo, "120.5", "1", info));
    EXPECT_FALSE(check("6", lengthNo, "121.5", "1", info));
    EXPECT_EQ(info, "Dev: 22%, Exp: 100.000");
    // A length before any weight always fails below a limit of 100.
    EXPECT_FALSE(check("5", lengthNo, "100", "", info));
    // A weight still being typed is no weight, and raises nothing.
    for (const char* partial : {"12,", "-", "1e"}) {
        SCOPED_TRACE(partial);
        EXPECT_NO_THROW(check("5", weightNo, "100", partial, info));
    }
    // A species without coefficients is not checked.
    EXPECT_TRUE(check("9", lengthNo, "130", "10", info));

    // Dates and times must be valid.
    bool accept = false;
    EXPECT_FALSE(data.ValidateFieldValue(dfDate, "31/31/2020", EntryValues(data, {}), info, accept));
    EXPECT_EQ(info, "Invalid date");
    EXPECT_FALSE(accept);
    EXPECT_TRUE(data.ValidateFieldValue(dfDate, "5/31/2020", EntryValues(data, {}), info, accept));
}

// Through a walk the empty-catch and mesh answers are kept per stored
// bytes of Species and Mesh: they follow record after record, a record
// whose bytes change under them, and a mark changed between two walks.
TEST(DataTable, WalkAnswersFollowTheStoredBytes)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ProjectFixture f;
    f.NewProject();
    MxDataSourceTable& data = DataTable(f);
    AppendRecords(data, {"Species", "Mesh"}, {{"5", "50"}, {"0", "50"}, {"5", "-99"}, {"0", "-99"}, {"5", "50"}});
    KIVBinaryDataSet& ds = *data.GetDataset();
    struct Answers
    {
        bool emptyCatch;
        bool meshKnown;
    };
    // As a walk asks: with the record cache on for the record.
    auto ask = [&] {
        data.SetRecordCache(true);
        const Answers answers{data.IsEmptyCatch(), data.IsMeshKnown()};
        data.SetRecordCache(false);
        return answers;
    };
    auto check = [&](qint64 position, Answers expected) {
        SCOPED_TRACE(position);
        ds.DirectGoto(position);
        const Answers answers = ask();
        EXPECT_EQ(answers.emptyCatch, expected.emptyCatch);
        EXPECT_EQ(answers.meshKnown, expected.meshKnown);
    };
    const Answers expected[] = {{false, true}, {true, true}, {false, false}, {true, false}, {false, true}};
    ds.SetDirectMode(true);
    // The mesh's answer follows from Mesh's bytes while the walk memo is on.
    EXPECT_EQ(data.MeshKnownByField(), 0);
    data.SetWalkMemo(true);
    EXPECT_EQ(data.MeshKnownByField(), data.GetPredefinedColumn(dfMesh)->GetField());
    // The second round finds every answer kept.
    for (int round = 0; round < 2; ++round) {
        for (qint64 position = 0; position < 5; ++position)
            check(position, expected[position]);
    }
    // The bytes change under the kept answers: to values met before, then
    // to a species met for the first time.
    ds.DirectGoto(0);
    ds.SetFieldText(dfSpecies, "0");
    ds.SetFieldText(dfMesh, "-99");
    Answers answers = ask();
    EXPECT_TRUE(answers.emptyCatch);
    EXPECT_FALSE(answers.meshKnown);
    ds.SetFieldText(dfSpecies, "7");
    EXPECT_FALSE(ask().emptyCatch);
    data.SetWalkMemo(false);
    ds.SetDirectMode(false);

    // The next walk reads the marks anew.
    data.GetPredefinedColumn(dfSpecies)->SetDefaultValue("5");
    ds.SetDirectMode(true);
    data.SetWalkMemo(true);
    check(0, {true, true});
    check(1, {false, true});
    data.SetWalkMemo(false);
    ds.SetDirectMode(false);
}

// A walk over fixed columns reads the empty catch, Number and Weight
// straight from each record's bytes: the same answers and the very same
// numbers as the columns give outside a walk, for many species (more than
// the walk keeps by bytes, some alike in their first 8 bytes), Weight
// in grams and in a unit whose shown number differs from the stored one.
TEST(DataTable, WalkReadsOfTheRecordBytesAgreeWithTheColumns)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ProjectFixture f;
    f.NewProject();
    MxDataSourceTable& data = DataTable(f);
    IMxDBColumn* species = data.GetPredefinedColumn(dfSpecies);
    species->SetDefaultValue("FISH007");
    QList<QStringList> rows;
    for (int i = 0; i < 300; ++i) {
        // FISH000..FISH149 twice over: equal in their first 8 stored bytes
        // in groups of ten.
        const QString code = QStringLiteral("FISH%1").arg(i % 150, 3, 10, QLatin1Char('0'));
        rows.append({code, QString::number(i % 7), QString::number(0.1 * (i * 37 % 20001), 'f', 1)});
    }
    AppendRecords(data, {"Species", "Number", "Weight"}, rows);
    IMxDBColumn* weight = data.GetPredefinedColumn(dfWeight);
    KIVBinaryDataSet& ds = *data.GetDataset();
    struct Read
    {
        bool empty;
        double number;
        double weight;
    };
    auto read = [&] {
        data.SetRecordCache(true);
        const Read r{data.IsEmptyCatch(), data.GetRaisedValue(dfNumber, 0), data.GetRaisedValue(dfWeight, 0)};
        data.SetRecordCache(false);
        return r;
    };
    auto sameBits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (const char* unit : {"g", "lbs"}) {
        SCOPED_TRACE(unit);
        weight->SetUnit(FindUnit(weight->GetUnits(), unit));
        std::vector<Read> expected;
        for (int recNo = 1; recNo <= ds.RecordCount(); ++recNo) {
            GoTo(data, recNo);
            expected.push_back(read());
        }
        EXPECT_TRUE(expected[7].empty && expected[157].empty && !expected[8].empty && !expected[17].empty);
        ds.SetDirectMode(true);
        data.SetWalkMemo(true);
        {
            ScopedFixedColumns fixedColumns;
            for (int round = 0; round < 2; ++round) {
                for (qint64 position = 0; position < ds.RecordCount(); ++position) {
                    SCOPED_TRACE(position);
                    ds.DirectGoto(position);
                    const Read r = read();
                    const Read& e = expected[static_cast<size_t>(position)];
                    EXPECT_EQ(r.empty, e.empty);
                    EXPECT_TRUE(sameBits(r.number, e.number)) << r.number << " " << e.number;
                    EXPECT_TRUE(sameBits(r.weight, e.weight)) << r.weight << " " << e.weight;
                    // Both read at once give the same numbers (an empty
                    // catch, which the walk does not read, gives 0).
                    data.SetRecordCache(true);
                    const MxDataSourceTable::RaisedNumberAndWeight both =
                        r.empty ? MxDataSourceTable::RaisedNumberAndWeight{} : data.GetCatchNumberAndWeight(0);
                    data.SetRecordCache(false);
                    EXPECT_TRUE(sameBits(both.number, e.number)) << both.number << " " << e.number;
                    EXPECT_TRUE(sameBits(both.weight, e.weight)) << both.weight << " " << e.weight;
                    // And each alone.
                    if (!r.empty) {
                        data.SetRecordCache(true);
                        const double number = data.GetCatchRaisedValue(dfNumber, 0);
                        const double weight = data.GetCatchRaisedValue(dfWeight, 0);
                        data.SetRecordCache(false);
                        EXPECT_TRUE(sameBits(number, e.number)) << number << " " << e.number;
                        EXPECT_TRUE(sameBits(weight, e.weight)) << weight << " " << e.weight;
                    }
                }
            }
        }
        data.SetWalkMemo(false);
        ds.SetDirectMode(false);
    }
}

TEST(DataTable, NotApplicableCellsAndTheirMarks)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ProjectFixture f;
    f.NewProject();
    MxDataSourceTable& data = DataTable(f);
    // Rec No, Species, Number, Length, Weight, Sex, Gonadal stage, Rank are
    // record-level; the sample keys (separators) are Date, Station, Gear,
    // Mesh, Setting type and Stratum.
    EXPECT_EQ(data.GetSampleUnitMask(), 33388);
    EXPECT_EQ(data.GetSampleLevelMask(), 33772);
    EXPECT_EQ(data.GetRecordLevelMask(), 97298);
    AppendRecords(data, {"Station", "Mesh", "Species", "Relative effort"},
                  {{"1", "50", "5", "2"}, {"1", "50", "5", "2"}, {"1", "-99", "5", "2"}, {"2", "50", "0", "2"}});
    KIVBinaryDataSet& ds = *data.GetDataset();
    const int lengthNo = dfLength;

    // An unknown mesh: every cell but Rec No and Mesh.
    GoTo(data, 3);
    EXPECT_FALSE(data.IsMeshKnown());
    EXPECT_TRUE(data.IsNotApplicable(lengthNo));
    EXPECT_TRUE(data.IsNotApplicable(dfStation));
    EXPECT_FALSE(data.IsNotApplicable(dfMesh));
    EXPECT_FALSE(data.IsNotApplicable(1));
    // An empty catch: its record-level cells but Species.
    GoTo(data, 4);
    EXPECT_TRUE(data.IsNotApplicable(lengthNo));
    EXPECT_FALSE(data.IsNotApplicable(dfSpecies));
    EXPECT_FALSE(data.IsNotApplicable(dfDate));
    // A sample-level value that repeats its sample's, below the top row.
    ds.SetViewWindow(0, 10);
    GoTo(data, 2);
    EXPECT_EQ(ds.CurrentChangedGroupField(), -1);
    EXPECT_TRUE(data.IsNotApplicable(dfRelativeEffort));
    EXPECT_FALSE(data.IsNotApplicable(dfStation));
    ds.SetViewWindow(1, 10);  // record 2 is the top row
    EXPECT_FALSE(data.IsNotApplicable(dfRelativeEffort));
    ds.SetViewWindow(0, 10);
    GoTo(data, 4);  // the station changed
    EXPECT_FALSE(data.IsNotApplicable(dfRelativeEffort));

    // The view shows the red code and the unknown-mesh colour.
    ASSERT_TRUE(f.Project()->GetProperties()->GetMarkRedCode());
    GoTo(data, 3);
    EXPECT_EQ(data.FindColumnByCaption("Length")->GetDisplayText(), "NA");
    EXPECT_EQ(data.FindColumnByCaption("Length")->GetCellColor(), 0xFF93FF);
    EXPECT_EQ(data.FindColumnByCaption("Mesh")->GetDisplayText(), "-99");
    GoTo(data, 1);
    EXPECT_NE(data.FindColumnByCaption("Length")->GetCellColor(), 0xFF93FF);

    // The mark compares as the text the Mesh shows: "-99.0" is never shown,
    // and a converted value shows its converted text.
    IMxDBColumn* mesh = data.GetColumnById(dfMesh);
    GoTo(data, 3);
    mesh->SetDefaultValue("-99.0");
    EXPECT_TRUE(data.IsMeshKnown());
    mesh->SetDefaultValue("-9.9");
    mesh->SetConversion(0.1);
    EXPECT_FALSE(data.IsMeshKnown());
    mesh->SetConversion(1.0);
    mesh->SetDefaultValue("-99");
}

TEST(DataTable, KeysFormatsAndEmptyValues)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ProjectFixture f;
    f.NewProject();
    MxDataSourceTable& data = DataTable(f);
    const int sexNo = data.PredefinedFieldNo(dfSex);
    for (const auto& [typed, taken] : {std::pair{'2', 'M'}, std::pair{'m', 'M'}, std::pair{'1', 'F'},
                                       std::pair{'3', 'X'}, std::pair{'4', 'J'}, std::pair{'f', 'F'}}) {
        QChar key = QLatin1Char(typed);
        data.IsValidFieldChar(sexNo, key);
        EXPECT_EQ(key, QLatin1Char(taken)) << typed;
    }
    QChar backspace(8);
    data.IsValidFieldChar(sexNo, backspace);
    EXPECT_EQ(backspace, QChar(8));
    QChar letter = QLatin1Char('a');
    data.IsValidFieldChar(dfLength, letter);
    EXPECT_EQ(letter, QChar(0));
    EXPECT_EQ(data.GetFieldFormatText(sexNo), "Input: F,M,X,J (1-4)");
    EXPECT_EQ(data.GetFieldFormatText(dfStation), "Code (Integer)");
    // Dates and times edit in their masks; the blank mask is empty.
    EXPECT_EQ(data.GetDataset()->FieldDef(dfDate).EditMask, "99/99/9999;1; ");
    EXPECT_TRUE(data.IsEmptyValue(dfDate, QStringLiteral("  /  /    ")));
    EXPECT_FALSE(data.IsEmptyValue(dfDate, QStringLiteral("1/2/2020")));
    EXPECT_FALSE(data.IsEmptyValue(dfStation, QStringLiteral("  /  /    ")));
    EXPECT_TRUE(data.IsEmptyValue(dfStation, QStringLiteral("  ")));
}

TEST(DataTable, CommandsOfTheDataTable)
{
    ProjectFixture f;
    f.NewProject();
    MxDataSourceTable& data = DataTable(f);
    TActionManager manager(nullptr, nullptr, nullptr);
    manager.LoadSetup(QStringLiteral("MxMorvexSetup"));
    QList<int> ids;
    data.GetActionIds(ids);
    EXPECT_EQ(ids.mid(0, 2), QList<int>({CommandId::SampleSeparation, CommandId::MarkRedundantData}));
    EXPECT_FALSE(ids.contains(CommandId::ConvertDataField));

    AMxProjectProperties* properties = f.Project()->GetProperties();
    for (int id : {CommandId::SampleSeparation, CommandId::MarkRedundantData}) {
        auto setting = [&] {
            return id == CommandId::SampleSeparation ? properties->GetColourSampleRows()
                                                     : properties->GetMarkRedCode();
        };
        MxDataAction& action = *manager.FindAction(id);
        const bool before = setting();
        bool handled = false;
        bool toChildren = true;
        data.Update(action, handled, toChildren);
        EXPECT_TRUE(handled);
        EXPECT_EQ(action.Checked(), before);
        handled = false;
        data.Execute(action, handled, toChildren);
        EXPECT_TRUE(handled);
        EXPECT_EQ(setting(), !before);
    }

    // The length-weight check waits for its page: unhandled until then
    // (none registered, whatever tests ran before installed).
    const auto saved = MxDBTable::Dialogs().LengthWeightCheck;
    MxDBTable::Dialogs().LengthWeightCheck = nullptr;
    MxDataAction& check = *manager.FindAction(CommandId::CheckLengthWeight);
    bool handled = false;
    bool toChildren = false;
    data.Update(check, handled, toChildren);
    EXPECT_FALSE(handled);
    QList<bool> estimates;
    MxDBTable::Dialogs().LengthWeightCheck = [&](MxDBTable& table, bool estimate) {
        EXPECT_EQ(&table, &data);
        estimates << estimate;
    };
    data.Update(check, handled, toChildren);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(check.isEnabled());
    properties->SetHasLength(false);
    handled = false;
    data.Update(check, handled, toChildren);
    EXPECT_FALSE(check.isEnabled());
    for (int id : {CommandId::CheckLengthWeight, CommandId::EstimateWeight}) {
        handled = false;
        data.Execute(*manager.FindAction(id), handled, toChildren);
        EXPECT_TRUE(handled);
    }
    EXPECT_EQ(estimates, QList<bool>({false, true}));
    MxDBTable::Dialogs().LengthWeightCheck = saved;
}

TEST(DataTable, DefaultsOfANewTableAndTheirXml)
{
    ProjectFixture f;
    f.NewProject();
    MxDataSourceTable& data = DataTable(f);
    EXPECT_EQ(f.Db()->GetDataSourceTable(), static_cast<TDataSourceTable*>(&data));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(data.GetEffortNoValue(i), 0.0);
    EXPECT_EQ(data.GetEffortStdValue(1), 100.0);
    EXPECT_EQ(data.GetAbsEffortUnit(), "set");
    EXPECT_FALSE(data.GetSumAbsEffortPerSample());
    EXPECT_TRUE(data.GetColumnById(dfSpecies)->GetFont().italic());
    EXPECT_EQ(data.GetColumnById(dfWeight)->GetUnitName(), "g");
    EXPECT_EQ(data.GetColumnById(dfRelativeEffort)->GetUnitName(), "m");

    XmlDocument document = XmlDocument::parseFile(f.path("Lake.mx2"));
    const XmlElement& element = *TableElement(*document.root(), "Data");
    QStringList attributes;
    for (const auto& [name, value] : element.attributes())
        attributes << name + "=" + value;
    EXPECT_EQ(attributes.mid(attributes.indexOf("Id=1") + 1),
              QStringList({"AEUN=set", "SAEF=False", "EffStdVal1=100.0000", "EffStdVal2=1.0000",
                           "EffStdVal3=1.0000", "EffLabel1=Relative effort", "EffLabel2=Duration",
                           "EffLabel3=Catch fraction"}));
    ASSERT_EQ(element.childrenNamed("EffExprList").size(), 1u);
    KIVStringList expressions;
    expressions.Open(*element.firstChild("EffExprList"));
    EXPECT_EQ(expressions, QStringList({"1", "Field('Relative effort')", "Field('Duration')", "1"}));
    // A length typed as 4 in is 101.6 mm.
    const XmlElement* length = nullptr;
    for (const auto& column : element.childrenNamed("DBColumn"))
        if (column->attribute("Caption") == "Length")
            length = column;
    ASSERT_NE(length, nullptr);
    const XmlElement* inch = length->firstChild("uns")->childrenNamed("unit").at(2);
    EXPECT_EQ(inch->attribute("unn"), "in");
    EXPECT_EQ(inch->attribute("con"), "0.0393700787401575");

    // Values that are not the defaults come back, and a second save
    // writes the same file.
    data.SetAbsEffortUnit("net night");
    data.SetSumAbsEffortPerSample(true);
    data.SetEffortStdValue(1, 12.5);
    data.SetEffortLabel(3, "Fraction");
    data.SetEffortExpression(0, "Field('Number')");
    ASSERT_TRUE(f.session->SaveProjectFile());
    const QByteArray saved = ReadAll(f.path("Lake.mx2"));
    f.Reopen(f.path("Lake.mx2"));
    MxDataSourceTable& read = DataTable(f);
    EXPECT_EQ(read.GetAbsEffortUnit(), "net night");
    EXPECT_TRUE(read.GetSumAbsEffortPerSample());
    EXPECT_EQ(read.GetEffortStdValue(1), 12.5);
    EXPECT_EQ(read.GetEffortLabel(3), "Fraction");
    EXPECT_EQ(read.GetEffortExpression(0), "Field('Number')");
    ASSERT_TRUE(f.session->SaveProjectFile());
    EXPECT_EQ(QString::fromUtf8(ReadAll(f.path("Lake.mx2"))), QString::fromUtf8(saved));
}

TEST(DataTable, ReadingTheEffortDefinitions)
{
    struct Case
    {
        const char* name;
        std::function<void(XmlElement& data)> edit;
        QStringList expressions;
        double std1;
        bool italicSpecies;
    };
    auto items = [](XmlElement& data, const QStringList& names) {
        RemoveChildren(data, "EffExprList");
        XmlElement& list = data.appendChild("EffExprList");
        for (const QString& name : names)
            list.appendChild("Item").setAttribute("Name", name);
    };
    const QStringList defaults = {"1", "Field('Relative effort')", "Field('Duration')", "1"};
    const std::vector<Case> cases = {
        {"two items keep expressions 2 and 3",
         [&](XmlElement& d) { items(d, {"Field('Number')", "2"}); },
         {"Field('Number')", "2", "Field('Duration')", "1"}, 100, true},
        {"extra items are ignored", [&](XmlElement& d) { items(d, {"1", "2", "3", "4", "5"}); },
         {"1", "2", "3", "4"}, 100, true},
        {"absent keys keep the values",
         [&](XmlElement& d) {
             RemoveChildren(d, "EffExprList");
             d.removeAttribute("EffStdVal1");
         },
         defaults, 100, true},
        {"a standard value that is no number keeps its value",
         [](XmlElement& d) { d.setAttribute("EffStdVal1", "abc"); }, defaults, 100, true},
        {"a read upright Species stays upright",
         [](XmlElement& d) {
             for (const auto& column : d.childrenNamed("DBColumn"))
                 if (column->attribute("Caption") == "Species")
                     column->firstChild("colfon")->setAttribute("Style", "0");
         },
         defaults, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectFixture f;
        f.NewProject();
        f.session->ReleaseProject();
        EditProjectFile(f.path("Lake.mx2"), [&](XmlElement& r) { c.edit(*TableElement(r, "Data")); });
        f.session->LoadFile(f.path("Lake.mx2"));
        ASSERT_TRUE(f.session->IsOpen());
        MxDataSourceTable& data = DataTable(f);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(data.GetEffortExpression(i), c.expressions.at(i));
        EXPECT_EQ(data.GetEffortStdValue(1), c.std1);
        EXPECT_EQ(data.GetColumnById(dfSpecies)->GetFont().italic(), c.italicSpecies);
    }
}

TEST(DataTable, AnOldFileGetsTheDefaults)
{
    ProjectFixture f;
    f.NewProject();
    f.session->ReleaseProject();
    // A file of 1 September 2005, before the defaults were set, with a
    // unit of its own.
    EditProjectFile(f.path("Lake.mx2"), [](XmlElement& r) {
        r.setAttribute("LVer", "20050901");
        XmlElement& data = *TableElement(r, "Data");
        data.firstChild("SortHierarchy")->clearChildren();
        for (const auto& column : data.childrenNamed("DBColumn")) {
            column->setAttribute("dev", "");
            XmlElement& units = *column->firstChild("uns");
            units.clearChildren();
            if (column->attribute("Caption") == "Length") {
                XmlElement& unit = units.appendChild("unit");
                unit.setAttribute("unn", "in");
                unit.setAttribute("con", "0.0039370000000000");
            }
        }
    });
    f.session->LoadFile(f.path("Lake.mx2"));
    ASSERT_TRUE(f.session->IsOpen());
    MxDataSourceTable& data = DataTable(f);
    EXPECT_EQ(data.GetColumnById(dfGear)->GetDefaultValue(), "X");
    EXPECT_EQ(data.GetColumnById(dfMesh)->GetDefaultValue(), "-99");
    EXPECT_EQ(data.GetColumnById(dfGonadalStage)->GetDefaultValue(), "-1");
    EXPECT_EQ(data.GetSortHierarchy().value(2), "Stratum");
    EXPECT_EQ(data.GetSortHierarchy().size(), 15);
    // The unit read keeps its factor; the others are added after it.
    QStringList units;
    for (const auto& unit : data.GetColumnById(dfLength)->GetUnits())
        units << unit->Name + " " + QString::number(unit->Factor);
    EXPECT_EQ(units, QStringList({"in 0.003937", "mm 1", "cm 0.1"}));
}

TEST(DataTable, AnEffortExpressionThatDoesNotCompileShowsOneBox)
{
    ProjectFixture f;
    f.NewProject();
    AppendRecords(DataTable(f), {"Station", "Mesh", "Relative effort"}, {{"1", "50", "2"}, {"2", "50", "3"}});
    f.session->SaveProjectFile();
    f.session->ReleaseProject();
    EditProjectFile(f.path("Lake.mx2"), [](XmlElement& r) {
        XmlElement& data = *TableElement(r, "Data");
        RemoveChildren(data, "EffExprList");
        XmlElement& list = data.appendChild("EffExprList");
        for (const char* item : {"1", "Field('Nope')", "Field('Duration')", "1"})
            list.appendChild("Item").setAttribute("Name", item);
    });
    Messages().expect(MsgAnswer::Ok);
    f.session->LoadFile(f.path("Lake.mx2"));
    ASSERT_TRUE(f.session->IsOpen());
    EXPECT_EQ(Messages().askedTexts(),
              QStringList({"Error in effort variable expression: 'Field('Nope')', Error message: Column "
                           "'Nope' not found. Please correct in the Data table properties: effort mode!"}));
    Messages().clearAsked();

    // A walk asks again no more: the effort is missing and the walk stops
    // at the first sample, saying so.
    MxDataSourceTable& data = DataTable(f);
    EXPECT_TRUE(std::isnan(data.GetEffortValue(0)));
    EXPECT_EQ(data.GetEffortDisplayName(1), "");
    MxDataSpooler walk(&data, true);
    Messages().expect(MsgAnswer::Ok);
    walk.Spool(true);
    EXPECT_EQ(Messages().askedTexts(),
              QStringList({"The walk stopped at record 1: its sample has no effort value."}));
    EXPECT_TRUE(std::isnan(walk.EffortTotal()));
    Messages().clearAsked();

    data.SetEffortExpression(1, "Field('Relative effort')");
    EXPECT_EQ(data.GetEffortValue(0), 1.0);
    data.GetDataset()->SetRecNo(2);
    EXPECT_EQ(data.GetEffortValue(1), 3.0);
    walk.Spool(true);
    EXPECT_EQ(walk.EffortTotal(), 2.0);
    EXPECT_TRUE(Messages().asked().isEmpty());
}
