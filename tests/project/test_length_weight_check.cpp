// The length-weight check's own pieces: the active query its boxes make,
// the texts it shows, the value its walk writes, and what it puts back.
// Perch: W = 0.01 L^3 (L in cm, W in g); values worked by hand.

#include <cmath>
#include <limits>
#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <QTest>

#include <gtest/gtest.h>

#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/text/FloatText.h"
#include "core/ui/PropertyDialog.h"
#include "project/DataSourceTable.h"
#include "project/LengthWeightCheck.h"
#include "project/ui/EntryDialogs.h"
#include "project/ui/LengthWeightCheckFrame.h"
#include "queries/RecordsSpooler.h"
#include "queries/ui/RecordsFrame.h"
#include "tests/project/ImportTestSupport.h"

namespace {

// Each test here builds on this project: one species, PERCH, with the coefficients 0.01, 3 and
// 0.95, and a Data table still without records. A species code a test adds without a Species row,
// such as ROACH, therefore has no coefficients. The reference cast throws if the Data table is of
// another type.
MxDataSourceTable& PerchData(ProjectFixture& f)
{
    f.NewProject();
    AppendRecord(*f.Table("Species"), {"PERCH", "Perca fluviatilis", "", "0.01", "3", "0.95"});
    auto& data = dynamic_cast<MxDataSourceTable&>(*f.Table("Data"));
    IMxDBColumn* length = data.GetPredefinedColumn(dfLength);
    // Set before a test appends its records, so that "36" means 36 cm. Left at the new project's
    // mm it would be 3.6 cm, and the expected weight 0.47 g instead of 466.56 g.
    length->SetUnit(FindUnit(length->GetUnits(), "cm"));
    return data;
}

// Runs the page's replace over every record its query selects, as the
// user does: "All in search range", then the operation button.
void ReplaceAll(TfrmLengthWeightCheck& page)
{
    page.FindPage()->RecordsPage()->AllInTable()->setChecked(true);
    // A failed ASSERT leaves only this helper, which must return void for it; the calling test
    // runs on and then finds its records unreplaced.
    ASSERT_TRUE(page.FindPage()->OperationButton()->isEnabled());
    page.FindPage()->OperationButton()->click();
}

// The active query must be an MxValidationQuery, as the cast is not checked. It can be read while
// it is not enabled too: the command test does so after the check has ended.
MxValidationQuery& ActiveQuery(MxDBTable& data)
{
    return *dynamic_cast<MxValidationQuery*>(data.GetQueryManager()->GetActiveQuery());
}

// What the check must find again when it ends: the Data table's own query
// connected, MarkRedCode on, page flags 4.
struct TStateBefore
{
    // Construct this before the check starts, on a table fresh from a new project. The active
    // query's enabled state is not set here, only expected to be off again at the end.
    TStateBefore(ProjectFixture& f, MxDataSourceTable& table)
        : data(table), query(MakeQuery(f, &table)), properties(f.Project()->GetProperties()),
          manager(table.GetQueryManager())
    {
        data.SetQuery(query);
        properties->SetMarkRedCode(true);
        manager->SetPageFlags(4);
    }
    // Call this once the check's scope is gone. The query is compared by pointer, so an equal copy
    // connected in its place would fail.
    void ExpectPutBack() const
    {
        EXPECT_TRUE(properties->GetMarkRedCode());
        EXPECT_FALSE(properties->RedCodeMarksSuspended());
        EXPECT_FALSE(manager->GetActiveQueryEnabled());
        EXPECT_EQ(manager->GetPageFlags(), 4);
        EXPECT_EQ(data.GetQuery(), query);
    }

    // These refer to objects of the fixture and the project and own none of them, so the fixture
    // has to be declared first and outlive this struct.
    MxDataSourceTable& data;
    MxValidationQuery* query;
    AMxProjectProperties* properties;
    IMxQueryManager* manager;
};

}  // namespace

TEST(LengthWeightCheck, ShownValuesAndTheReplacement)
{
    // The texts below have '.' as decimal mark, so the test must not depend on the desktop's
    // locale.
    ScopedLocaleSettings pin{LocaleSettings{}};
    ProjectFixture f;
    MxDataSourceTable& data = PerchData(f);
    AppendRecords(data, {"Species", "Number", "Length", "Weight"},
                  {{"PERCH", "1", "36", "270"}, {"ROACH", "1", "30", "0"}, {"0", "1", "30", "0"}});
    // Records count from 1, and the estimates are worked from the current record, so each group of
    // checks moves there first.
    data.GetDataset()->SetRecNo(1);
    // 0.01 x 36^3 = 466.56 g; (270 / 0.01)^(1/3) = 30 cm; |36 - 30| = 6 cm, 20 % of 30.
    EXPECT_EQ(FormatFloatWidthSep('.', 0, 1, data.EstimateWeight()), "466.6");
    EXPECT_EQ(DeviationText(36, data.EstimateLength(), "cm"), "6.0 cm (20.0 %)");
    // An expected value of 0 leaves nothing to divide by; the deviation is then given as 100 %.
    EXPECT_EQ(DeviationText(5, 0, "cm"), "5.0 cm (100.0 %)");
    EXPECT_EQ(LengthWeightReplacement(data, true), QString("30.0000"));
    // The value to be written keeps four decimals, 466.5600, where the text shown above is rounded
    // to 466.6. The flag picks the column: true for length, false for weight.
    EXPECT_EQ(LengthWeightReplacement(data, false), QString("466.5600"));
    EXPECT_EQ(ExpectedLabel(true, "cm"), "E&xpected length (cm):");
    EXPECT_EQ(RecordCaption(1, "Perca fluviatilis"), "Rec no: 1 - Perca fluviatilis");
    EXPECT_EQ(CoefficientText(0.01, 3), "0.010");
    EXPECT_EQ(CoefficientText(std::nullopt, 3), "NA");
    {
        // The German mark is ',', but the replacement text must keep '.'. The inner scope ends
        // with the block, and the earlier settings hold again for the checks that follow.
        ScopedLocaleSettings german{"de_DE"};
        EXPECT_EQ(ReplacementValueText(23.205), QString("23.2050"));
    }
    // No coefficients, or an empty catch: the record stays as it is.
    data.GetDataset()->SetRecNo(2);
    EXPECT_EQ(LengthWeightReplacement(data, false), std::nullopt);
    data.GetDataset()->SetRecNo(3);
    EXPECT_EQ(LengthWeightReplacement(data, false), std::nullopt);
    // A value that is not a number yields no text at all, so "nan" can never be written into a
    // record.
    EXPECT_EQ(ReplacementValueText(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
}

TEST(LengthWeightCheck, BoxesMakeTheActiveQuery)
{
    ProjectFixture f;
    MxDataSourceTable& data = PerchData(f);
    MxValidationQuery* query = MakeQuery(f, &data);
    // Field numbers count from 1 and where entries from 0, hence the - 1. The entry is looked up
    // again at each call, so the checks see what the latest choice left.
    auto entry = [&](int code) { return query->GetWhereEntry(data.PredefinedFieldNo(code) - 1); };
    TLengthWeightChoice check;
    ApplyLengthWeightChoice(*query, data, check);
    EXPECT_EQ(entry(dfLength)->GetMin(), "0");
    EXPECT_FALSE(entry(dfLength)->GetEq());  // outside [0, 0]: not 0
    // GetExpr is the new value a replacement writes to the field, apart from the Min, Max and Eq
    // that select records. Here Length and Rank get one, and Weight is not restricted.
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
    // The second choice goes onto the same query on purpose: what the first one set has to be
    // cleared, not just added to. Length loses its new value, Number its range, and the deviation
    // limit falls from 20 to 0.
    ApplyLengthWeightChoice(*query, data, estimate);
    EXPECT_EQ(entry(dfWeight)->GetMax(), "0");
    // Inside the range up to 0, the opposite of the Length entry above: this selects the records
    // whose weight is missing.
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
    const TStateBefore before(f, data);
    try {
        // The scope lives inside the try block, so the exception destroys it before the handler
        // runs, and its destructor is what puts the state back.
        TLengthWeightCheckScope scope(data, false);
        // Its reads show values; the grid behind keeps the red code.
        EXPECT_TRUE(before.properties->RedCodeMarksSuspended());
        EXPECT_TRUE(before.properties->GetMarkRedCode());
        EXPECT_TRUE(before.manager->GetActiveQueryEnabled());
        // 4 | 1: the scope adds its own flag and keeps the one already set.
        EXPECT_EQ(before.manager->GetPageFlags(), 5);
        // Disconnects the table's query while the check runs, so that the scope has a real change
        // to undo.
        data.SetQuery(nullptr);
        throw MxException("the page failed");
    } catch (const MxException&) {
    }
    before.ExpectPutBack();
}

// In a new project the Length column names no unit and converts by 1: its
// values are in mm, and the page says so (it showed "()").
TEST(LengthWeightCheckPage, NamesTheUnitsTheValuesAreIn)
{
    ProjectFixture f;
    f.NewProject();
    auto& data = dynamic_cast<MxDataSourceTable&>(*f.Table("Data"));
    // The fallback to mm is tested only if the column names no unit, which is why PerchData, with
    // its cm, is not used here.
    ASSERT_EQ(data.GetPredefinedColumn(dfLength)->GetUnitName(), "");
    // Scope, walker, page, in this order: they are destroyed in reverse, so the page goes before
    // the walker it was given, and the scope puts the state back last.
    TLengthWeightCheckScope scope(data, false);
    FindAndReplaceSpooler walker(nullptr, &data);
    TfrmLengthWeightCheck page(nullptr, data, false, walker);
    EXPECT_EQ(page.ExpectedLengthLabel()->text(), "E&xpected length (mm):");
    QLabel* weight = page.findChild<QLabel*>("lblExpWeight");
    ASSERT_NE(weight, nullptr);
    EXPECT_EQ(weight->text(), "E&xpected weight (g):");
}

// The deviation limit and a new value typed key by key on a German
// desktop, with '.' or ',': the active query takes the number typed.
TEST(LengthWeightCheckPage, TypedNumbersAreTakenWithEitherDecimalMark)
{
    ProjectFixture f;
    MxDataSourceTable& data = PerchData(f);
    AppendRecords(data, {"Species", "Number", "Length", "Weight"}, {{"PERCH", "1", "36", "270"}});
    // Switched only after the records and coefficients are in, as their texts, such as "0.01", are
    // written with '.'.
    ScopedLocaleSettings german{QStringLiteral("de_DE")};
    TLengthWeightCheckScope scope(data, false);
    FindAndReplaceSpooler walker(nullptr, &data);
    TfrmLengthWeightCheck page(nullptr, data, false, walker);
    // While the expected value is used, the value box is read-only and would ignore the keys typed
    // below.
    page.UseExpectedBox()->setChecked(false);
    for (const char* typed : {"12.5", "12,5"}) {
        SCOPED_TRACE(typed);
        page.DeviationEdit()->clear();
        // Real key events are needed, as it is during typing that '.' turns into the locale's ','.
        // Both spellings must end as "12,5".
        QTest::keyClicks(page.DeviationEdit(), QLatin1String(typed));
        EXPECT_EQ(page.DeviationEdit()->text(), "12,5");
        EXPECT_DOUBLE_EQ(ActiveQuery(data).GetLengthDev(), 12.5);
        page.ValueEdit()->clear();
        QTest::keyClicks(page.ValueEdit(), QLatin1String(typed));
        EXPECT_EQ(page.ValueEdit()->text(), "12,5");
        // The query's own text keeps '.', whatever mark the box shows.
        EXPECT_EQ(ActiveQuery(data).GetWhereEntry(data.PredefinedFieldNo(dfLength) - 1)->GetExpr(), "12.5");
    }
}

TEST(LengthWeightCheckPage, ShowsTheRecordAndReplacesTheDeviatingLength)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ScopedWalkRecorder walks;
    ProjectFixture f;
    MxDataSourceTable& data = PerchData(f);
    AppendRecords(data, {"Species", "Number", "Length", "Weight"},
                  {{"PERCH", "1", "36", "270"}, {"PERCH", "1", "33", "270"}, {"ROACH", "1", "36", "270"}});
    data.GetDataset()->SetRecNo(1);
    TLengthWeightCheckScope scope(data, false);
    FindAndReplaceSpooler walker(nullptr, &data);
    TfrmLengthWeightCheck page(nullptr, data, false, walker);
    // By hand: (270 / 0.01)^(1/3) = 30 cm; 0.01 x 36^3 = 466.56 g;
    // |36 - 30| = 6 cm, 20 % of 30.
    EXPECT_TRUE(page.RecordLabel()->text().startsWith("Rec no: 1 - "));
    EXPECT_EQ(page.ExpectedLengthLabel()->text(), "E&xpected length (cm):");
    EXPECT_EQ(page.ExpectedLengthEdit()->text(), "30.0");
    EXPECT_EQ(page.ExpectedWeightEdit()->text(), "466.6");
    EXPECT_EQ(page.DeviationShown()->text(), "6.0 cm (20.0 %)");
    EXPECT_EQ(page.CoefficientEdit(0)->text(), "0.010");
    EXPECT_EQ(page.CoefficientEdit(1)->text(), "3.000");
    EXPECT_EQ(page.CoefficientEdit(2)->text(), "0.950");
    EXPECT_EQ(page.ValueEdit()->text(), "30.0");
    EXPECT_TRUE(page.ValueEdit()->isReadOnly());
    EXPECT_EQ(page.RankBox()->currentText(), "10");
    EXPECT_EQ(page.SpeciesRestriction()->text(), "Species <> 0");
    // This reference is held through the edits below, so they must change this query and not put
    // another in its place.
    MxValidationQuery& active = ActiveQuery(data);
    EXPECT_EQ(active.GetValType(), ValidationCheck::Length);
    EXPECT_DOUBLE_EQ(active.GetLengthDev(), 20.0);
    AMxWhereEntry* length = active.GetWhereEntry(data.PredefinedFieldNo(dfLength) - 1);
    EXPECT_EQ(length->GetMin(), "0");
    EXPECT_FALSE(length->GetEq());

    // Length to Weight and back with the default rank.
    page.WeightButton()->setChecked(true);
    EXPECT_EQ(page.RankBox()->currentText(), "20");
    EXPECT_EQ(page.ValueEdit()->text(), "466.6");
    page.LengthButton()->setChecked(true);
    EXPECT_EQ(page.RankBox()->currentText(), "10");

    // The deviation limit typed: the active query takes it; no number is 0.
    page.DeviationEdit()->setText("15");
    // Qt emits textEdited only for a user's typing, not for setText, so the test emits it itself.
    emit page.DeviationEdit()->textEdited("15");
    EXPECT_DOUBLE_EQ(active.GetLengthDev(), 15.0);
    page.DeviationEdit()->setText("-");
    emit page.DeviationEdit()->textEdited("-");
    EXPECT_DOUBLE_EQ(active.GetLengthDev(), 0.0);
    // Back to 20 for the replacement below. With the limit left at 0, the 33 cm record, 10 % off,
    // would be replaced too.
    page.DeviationEdit()->setText("20");
    emit page.DeviationEdit()->textEdited("20");

    // The record of a species without a Species row.
    data.GetDataset()->SetRecNo(3);
    // The record was changed from outside the page, so the page is told to read it again.
    page.RecordChanged();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(page.CoefficientEdit(i)->text(), "NA");

    ReplaceAll(page);
    // L 36 deviates by 20 %, L 33 by 10 %: only the first takes its expected
    // length and the rank; the species without coefficients stays.
    QStringList rows;
    for (int r = 1; r <= 3; ++r) {
        data.GetDataset()->SetRecNo(r);
        rows << data.GetPredefinedColumn(dfLength)->GetEditText() + "|" +
                    data.GetPredefinedColumn(dfRank)->GetEditText();
    }
    EXPECT_EQ(rows, QStringList({"30|10", "33|0", "36|0"}));
}

TEST(LengthWeightCheckPage, EstimatesMissingWeights)
{
    // The replacement value is written with '.', whatever the locale.
    for (const bool german : {false, true}) {
        SCOPED_TRACE(german ? "de_DE" : "en_US");
        ScopedLocaleSettings pin{LocaleSettings{}};
        ScopedWalkRecorder walks;
        ProjectFixture f;
        MxDataSourceTable& data = PerchData(f);
        AMxProjectProperties* properties = f.Project()->GetProperties();
        properties->SetLengthInIntervals(false);
        // Lengths now stand for classes 1 cm wide, which matters for the record of two fish: at
        // exactly 10 cm they would weigh 2 x 10 = 20 g, over the class [10, 11) 23.205 g.
        properties->SetLengthInterval(1);
        properties->SetLeUnit(true);
        AppendRecords(data, {"Species", "Number", "Length", "Weight"},
                      {{"PERCH", "1", "30", "0"}, {"PERCH", "2", "10", "0"}, {"ROACH", "1", "30", "0"},
                       {"0", "1", "30", "0"}});
        data.GetDataset()->SetRecNo(1);
        // Optional, so that German starts only after the records are entered. Declared after pin,
        // it also ends before it, and the settings are put back in the right order.
        std::optional<ScopedLocaleSettings> locale;
        if (german)
            locale.emplace(QStringLiteral("de_DE"));
        TLengthWeightCheckScope scope(data, true);
        FindAndReplaceSpooler walker(nullptr, &data);
        TfrmLengthWeightCheck page(nullptr, data, true, walker);
        EXPECT_TRUE(page.WeightButton()->isChecked());
        EXPECT_FALSE(page.LengthButton()->isEnabled());
        EXPECT_FALSE(page.UseExpectedBox()->isEnabled());
        EXPECT_TRUE(page.WeightRestriction()->isChecked());
        EXPECT_FALSE(page.NumberRestriction()->isChecked());
        EXPECT_TRUE(page.DeviationBox()->isHidden());
        // Without a weight there is no length to expect, and so no deviation either.
        EXPECT_EQ(page.ExpectedLengthEdit()->text(), "NA");
        EXPECT_EQ(page.DeviationEdit()->text(), "NA");
        EXPECT_EQ(page.RankBox()->currentText(), "20");
        EXPECT_DOUBLE_EQ(ActiveQuery(data).GetLengthDev(), 0.0);
        // Every catch record, the empty catch too.
        page.SpeciesRestriction()->setChecked(false);

        ReplaceAll(page);
        // 0.01 x 30^3 = 270 g.  Two fish over the class [10, 11) cm: 2 x R
        // integrate(function(x) 0.01*x^3, 10, 11)$value = 2 x 11.6025.
        // No coefficients, or no catch: the record stays, rank and all.
        const KIVBinaryDataSet& ds = *data.GetDataset();
        const int weight = data.PredefinedFieldNo(dfWeight);
        const int rank = data.PredefinedFieldNo(dfRank);
        const double weights[] = {270.0, 23.205, 0.0, 0.0};
        const int ranks[] = {20, 20, 0, 0};
        for (int r = 1; r <= 4; ++r) {
            SCOPED_TRACE(r);
            data.GetDataset()->SetRecNo(r);
            // Read from the dataset as a number, since the text shown is rounded. A value misread
            // because of the German ',' would show here.
            EXPECT_NEAR(ds.GetAsFloat(weight), weights[r - 1], 1e-9);
            EXPECT_EQ(ds.GetAsFloat(rank), ranks[r - 1]);
        }
    }
}

TEST(LengthWeightCheckPage, CommandsShowThePageAndPutBackWhatItChanged)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ScopedWalkRecorder walks;
    // The dialogs are shared by all tables, so the set found here is kept and put back at the end
    // for the tests that run later.
    const TTableDialogs savedDialogs = MxDBTable::Dialogs();
    InstallEntryDialogs();
    ProjectFixture f;
    MxDataSourceTable& data = PerchData(f);
    AppendRecords(data, {"Species", "Number", "Length", "Weight"}, {{"PERCH", "1", "36", "270"}});
    // Taken once for all cases: each command must leave the state as it was, or the next case
    // starts wrong.
    const TStateBefore before(f, data);
    struct Case
    {
        int id;
        const char* caption;
        int help;
        bool raises;
    };
    const Case cases[] = {
        {CommandId::CheckLengthWeight, "Length weight check", 5600, false},
        {CommandId::EstimateWeight, "Estimate weight", 5700, false},
        {CommandId::CheckLengthWeight, "Length weight check", 5600, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // The lambda runs while the command's dialog is open, within Execute below. It captures
        // the case by reference, so it has to be used up in the same pass of the loop.
        Messages().expectDialog([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), c.caption);
            auto* page = d.findChild<TfrmLengthWeightCheck*>();
            EXPECT_NE(page, nullptr);
            EXPECT_EQ(FrameHelpContext(page), c.help);
            EXPECT_TRUE(before.properties->RedCodeMarksSuspended());
            EXPECT_TRUE(before.properties->GetMarkRedCode());
            EXPECT_TRUE(before.manager->GetActiveQueryEnabled());
            EXPECT_EQ(before.manager->GetPageFlags() & 1, 1);
            // Thrown from inside the open dialog, so it must pass out through Execute and still
            // leave everything put back.
            if (c.raises)
                throw MxException("the page failed");
            return QDialog::Rejected;
        });
        MxDataAction action(nullptr, nullptr);
        action.SetId(c.id);
        bool handled = false;
        bool toChildren = false;
        try {
            data.Execute(action, handled, toChildren);
            EXPECT_FALSE(c.raises);
        } catch (const MxException&) {
            EXPECT_TRUE(c.raises);
        }
        // Holds for the raising case too, so the command has to be marked as handled before its
        // dialog is shown.
        EXPECT_TRUE(handled);
        before.ExpectPutBack();
        // The active query outlives the check, but its validation checks must be empty again, or a
        // later use would still select by deviation.
        EXPECT_EQ(ActiveQuery(data).GetValType(), ValidationChecks());
    }
    MxDBTable::Dialogs() = savedDialogs;
}
