// The sample table handed to the confidence-limits program, over summary
// tables filled by hand.  The golden texts under tests/data/exports were
// written by hand from the format; the confidence tests read them back
// (tests/confidence/test_morvex_sample_table.cpp).

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "analyses/ConfidenceLimitTable.h"
#include "core/nodes/ActionTarget.h"
#include "core/nodes/CommandIds.h"
#include "core/store/Units.h"
#include "tests/analyses/ExportFixture.h"
#include "tests/support/FakePlainTextClipboard.h"

namespace {

constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

// An analysis over the survey project whose table is filled by hand:
// classes are added as the walk adds them, cells and their samples counts
// set directly.
class HandFilledTable
{
public:
    explicit HandFilledTable(ExportSurveyFixture& f) : m_f(f)
    {
        m_f.analysis = CreateNode<MxCatchAnalysis>({.Owner = m_f.owner.get()}, m_f.owner.get());
    }
    MxCatchAnalysis& Analysis() { return *m_f.analysis; }
    MxVarId AddPageVariable(const MxVarId& key, const QString& caption)
    {
        Analysis().Axis(2)->AddVariable(key, QString(), false)->SetCaption(caption);
        return key;
    }
    // Rebuilds the cells after the axes are set, then adds the classes.
    void Reset(const QStringList& rows, const QStringList& columns)
    {
        MxGroupTable& t = m_f.GroupTable();
        t.Reset();
        for (const QString& key : rows)
            t.GroupIndex(0, key, true, true, false);
        for (const QString& key : columns)
            t.GroupIndex(1, key, true, true, false);
    }
    // A cell with data: its value, and its samples count, which makes it
    // available.
    void Set(int col, int row, const MxVarId& key, double value, int axis = 2)
    {
        MxGroupTable& t = m_f.GroupTable();
        t.SetCellValue(axis, col, row, -1, key, value);
        t.SetCellValue(axis, col, row, -1, MxGroupTable::SamplesCountVarId(), 1);
    }
    QString Text(int variable = 0)
    {
        return ConfidenceLimitTableText(Analysis(), -1, variable, LocaleSettings::current());
    }

private:
    ExportSurveyFixture& m_f;
};

// The index of the Weight column's unit with that name.
int WeightUnit(ExportSurveyFixture& f, const char* name)
{
    const TUnits& units = f.data->FindColumnByCaption(QStringLiteral("Weight"))->GetUnits();
    for (size_t i = 0; i < units.size(); ++i) {
        if (units[i]->Name == QLatin1String(name))
            return static_cast<int>(i);
    }
    return -1;
}

// The example: rows by sample, columns by species 0123 and 0456 (shown by
// code), no columns variable, "CPUE" stored in g and shown in kg; sample 2
// has no available cell, and the 0456 cell of sample 1 holds no number.
MxVarId ExampleLayout(ExportSurveyFixture& f, HandFilledTable& table)
{
    f.Table(QStringLiteral("Species"))
        ->FindColumnByCaption(QStringLiteral("Species Id"))
        ->SetAlias(QString());
    MxCatchAnalysis& a = table.Analysis();
    a.Axis(0)->SetGroupField(0);
    a.Axis(1)->SetGroupField(f.Field("Species"));
    MxVarId key = ExportKey(vkWeight, msSum);
    key.Unit = WeightUnit(f, "kg");
    EXPECT_GE(key.Unit, 0);
    return table.AddPageVariable(key, QStringLiteral("CPUE"));
}

void ExampleCells(HandFilledTable& table, const MxVarId& cpue)
{
    table.Reset({"1", "2", "3"}, {"0123", "0456"});
    table.Set(0, 0, cpue, 2500);
    table.Set(1, 0, cpue, kNoNumber);
    table.Set(0, 2, cpue, 800);
    table.Set(1, 2, cpue, 1250);
}

void FillExample(ExportSurveyFixture& f, HandFilledTable& table)
{
    ExampleCells(table, ExampleLayout(f, table));
}

// The Gear records that label the mesh classes "GN,50" and "GN,60".
void AddMeshLabels(ExportSurveyFixture& f)
{
    AppendRecord(*f.Table(QStringLiteral("Gear")), {"GN", "50", "Gillnet", "50 mm"});
    AppendRecord(*f.Table(QStringLiteral("Gear")), {"GN", "60", "Gillnet", "60 mm"});
}

}  // namespace

TEST(ConfidenceLimitTable, TheExampleInBothLocales)
{
    const struct
    {
        const char* locale;
        const char* golden;
    } cases[] = {{"en_US", "confidence_table.txt"}, {"de_DE", "confidence_table_comma.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        ExportSurveyFixture f(QString::fromLatin1(c.locale));
        HandFilledTable table(f);
        FillExample(f, table);
        EXPECT_EQ(table.Text().toStdString(), GoldenExport(c.golden).toStdString());
    }
}

TEST(ConfidenceLimitTable, TheCommandPutsTheTableOnTheClipboardThenStartsPavrel)
{
    ExportSurveyFixture f;
    f.AddSelectivitySurvey();
    HandFilledTable table(f);
    const MxVarId cpue = ExampleLayout(f, table);
    // The page list needs a table that holds a run.
    f.analysis->RunAnalysis();
    ExampleCells(table, cpue);
    TFakePlainTextClipboard clipboard;
    RecordedStarts starts;
    RunPageListEntry(*f.analysis, CommandId::PavrelExportList, QStringLiteral("Total (CPUE)"));
    EXPECT_EQ(clipboard.GetText().toStdString(), GoldenExport("confidence_table.txt").toStdString());
    ASSERT_EQ(starts.programs.size(), 1);
    EXPECT_EQ(starts.programs[0], QCoreApplication::applicationDirPath() + QStringLiteral("/pavrel"));
    EXPECT_EQ(starts.argumentLists[0], QStringList{QStringLiteral("-useclipboard")});
}

TEST(ConfidenceLimitTable, RowsByATextFieldAreNumberedOverTheRowsWithData)
{
    // Rows by gear (a text field): "dummy" and the running number as row
    // label and weight.  Columns by mesh hold a samples count per cell, so
    // a cell without one is empty; gear "TR" has none and takes no number.
    ExportSurveyFixture f;
    AddMeshLabels(f);
    HandFilledTable table(f);
    MxCatchAnalysis& a = table.Analysis();
    a.Axis(0)->SetGroupField(f.Field("Gear"));
    a.Axis(1)->SetGroupField(f.Field("Mesh"));
    const MxVarId no = table.AddPageVariable(ExportKey(vkIndividuals, msSum), QStringLiteral("No"));
    table.Reset({"GN", "TR", "LL", "BS"}, {"GN,50", "GN,60"});
    table.Set(0, 0, no, 3);
    table.Set(1, 2, no, 4);
    table.Set(0, 3, no, 0);
    table.Set(1, 3, no, 7.5);
    EXPECT_EQ(table.Text().toStdString(),
              "\r\nMesh\tNo\r\ndummy\tObs\t50 mm\t60 mm\r\n"
              "1\t1\t3\t\r\n2\t2\t\t4\r\n3\t3\t0\t7.5\r\n");
}

TEST(ConfidenceLimitTable, RowsByADateFieldKeepTheirKeys)
{
    ExportSurveyFixture f;
    AddMeshLabels(f);
    HandFilledTable table(f);
    MxCatchAnalysis& a = table.Analysis();
    a.Axis(0)->SetGroupField(f.Field("Date"));
    a.Axis(0)->SetTimeInterval(tiDate);
    a.Axis(1)->SetGroupField(f.Field("Mesh"));
    const MxVarId no = table.AddPageVariable(ExportKey(vkIndividuals, msSum), QStringLiteral("No"));
    table.Reset({"38001", "38002"}, {"GN,50"});
    table.Set(0, 0, no, 2);
    table.Set(0, 1, no, 5);
    const QStringList lines = table.Text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[2].toStdString(), (a.Axis(0)->GetGroupCaption() + "\tObs\t50 mm").toStdString());
    EXPECT_NE(a.Axis(0)->GetGroupCaption(), QStringLiteral("dummy"));
    EXPECT_EQ(lines[3], "38001\t1\t2");
    EXPECT_EQ(lines[4], "38002\t2\t5");
}

TEST(ConfidenceLimitTable, AColumnsVariableGivesTheWeightAndNoNumberIsAnEmptyField)
{
    // The weight is the first columns variable's row total, not converted,
    // with up to 11 decimals; a weight or a cell that is no number (a mean
    // over nothing, an infinite ratio) is an empty field.
    const struct
    {
        const char* locale;
        const char* expected;
    } cases[] = {
        {"en_US", "\r\nMesh\tNo\r\nSample\tMean depth\t50 mm\t60 mm\r\n"
                  "1\t0.12345678901\t1234567.25\t\r\n2\t\t\t2\r\n3\t12\t0.1234567891\t\r\n"},
        {"de_DE", "\r\nMesh\tNo\r\nSample\tMean depth\t50 mm\t60 mm\r\n"
                  "1\t0,12345678901\t1234567,25\t\r\n2\t\t\t2\r\n3\t12\t0,1234567891\t\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        ExportSurveyFixture f(QString::fromLatin1(c.locale));
        AddMeshLabels(f);
        HandFilledTable table(f);
        MxCatchAnalysis& a = table.Analysis();
        a.Axis(0)->SetGroupField(0);
        a.Axis(1)->SetGroupField(f.Field("Mesh"));
        const MxVarId depth = ExportKey(vkSampleRaising1, msMean, cbSamples);
        a.Axis(1)->AddVariable(depth, QString(), false)->SetCaption(QStringLiteral("Mean depth"));
        const MxVarId no = table.AddPageVariable(ExportKey(vkIndividuals, msSum), QStringLiteral("No"));
        table.Reset({"1", "2", "3"}, {"GN,50", "GN,60"});
        table.Set(0, 0, no, 1234567.25);
        table.Set(1, 1, no, 2);
        table.Set(0, 2, no, 0.12345678905);
        table.Set(1, 2, no, std::numeric_limits<double>::infinity());
        table.Set(-1, 0, depth, 0.12345678901, 1);
        table.Set(-1, 1, depth, kNoNumber, 1);
        table.Set(-1, 2, depth, 12, 1);
        EXPECT_EQ(table.Text().toStdString(), c.expected);
    }
}

TEST(ConfidenceLimitTable, AFailingCheckLeavesTheClipboardAndStartsNothing)
{
    const struct
    {
        const char* name;
        std::function<void(MxCatchAnalysis&)> spoil;
        const char* message;
    } cases[] = {
        {"columns not grouped", [](MxCatchAnalysis& a) { a.Axis(1)->SetGroupField(-1); },
         "Columns must be grouped on export."},
        {"rows not grouped", [](MxCatchAnalysis& a) { a.Axis(0)->SetGroupField(-1); },
         "Rows must be grouped on export."},
        {"neither grouped",
         [](MxCatchAnalysis& a) {
             a.Axis(0)->SetGroupField(-1);
             a.Axis(1)->SetGroupField(-1);
         },
         "Columns must be grouped on export."},
        {"no pages variable", [](MxCatchAnalysis& a) { a.Axis(2)->Variable(0)->Free(); },
         "Z axis must contain at least one variable on export."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExportSurveyFixture f;
        HandFilledTable table(f);
        FillExample(f, table);
        c.spoil(table.Analysis());
        TFakePlainTextClipboard clipboard(QStringLiteral("what the user copied before"));
        RecordedStarts starts;
        Messages().clearAsked();
        Messages().expect(MsgAnswer::Ok);
        EXPECT_FALSE(CopyConfidenceLimitTable(table.Analysis(), -1, 0));
        EXPECT_EQ(Messages().askedTexts().join('|').toStdString(), c.message);
        EXPECT_EQ(Messages().asked().value(0).kind, MsgKind::Error);
        EXPECT_EQ(clipboard.GetText(), QStringLiteral("what the user copied before"));
        EXPECT_EQ(clipboard.Writes(), 0);
        EXPECT_TRUE(starts.programs.isEmpty());
    }
    // Grouped by sample (GroupField 0) is grouped.
    ExportSurveyFixture f;
    HandFilledTable table(f);
    FillExample(f, table);
    table.Analysis().Axis(1)->SetGroupField(0);
    EXPECT_EQ(CheckConfidenceLimitTable(table.Analysis()), std::nullopt);
}
