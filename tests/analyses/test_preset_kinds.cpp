// The presets of catch composition (kind 1) and the catch rates (kinds 2,
// 3, 4): what a new analysis of each kind holds, written from the kinds'
// definitions, with and without a Length column; an analysis read from a
// file keeps its own axes; the runs of these kinds and of length by gear
// name every row, column and chart category, codes the Species and Gear
// tables lack included.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "analyses/AnalysisManager.h"
#include "analyses/CPUEAnalysis.h"
#include "core/base/ClipboardStreams.h"
#include "analyses/IRIAnalysis.h"
#include "analyses/LengthByGroupAnalysis.h"
#include "analyses/ReportSource.h"
#include "charts/diagrams/AnalysisSeries.h"
#include "charts/diagrams/Chart.h"
#include "core/store/Units.h"
#include "project/DBColumn.h"
#include "tests/analyses/PresetFixture.h"

namespace {

// One row of an expected table, filled by position: caption, kind, statistic, calcBy, exclude
// kind, unit, decimals. The last two are plain ints next to each other, so swapping them still
// compiles: "W" ending in 1, 3 means unit 1 with 3 decimals. The chart flag may be left out and is
// then false.
struct ExpectedVariable
{
    const char* caption;
    int kind, statistic, calcBy;
    int excludeKind, unit, decimals;
    bool adHocChart = false;
};

struct ExpectedAxis
{
    // Data column caption; "" one class per sample; nullptr not grouped.
    const char* groupedBy;
    // Compared one by one with the axis's own variables, so the order counts; an empty list
    // demands an axis without variables.
    std::vector<ExpectedVariable> variables;
};

// What CheckPreset compares a new analysis with. The three axes stand in the order of Axis(0) to
// Axis(2): rows, columns, pages.
struct ExpectedPreset
{
    int kind;
    bool hasLength;
    ExpectedAxis axes[3];
    // Caption of the columns variable sorted by; nullptr none.
    const char* sortBy;
    MxRowSort sortLoc;
    bool sortAsc;
    int std;
};

// Holds only while the Length column is in cm, so the test sets that unit before it makes an
// analysis.
constexpr int L = 1;  // the Length column's unit position (cm)

// Decimals: a sum 0 (weight in kg 3, Shannon 3, evenness 2), any other
// statistic 1.
const std::vector<ExpectedVariable> kIRIColumns = {
    {"No", vkIndividuals, msSum, cbNone, vkNone, 0, 0},
    {"% N", vkIndividuals, msPercent, cbNone, vkNone, 0, 1},
    {"W", vkWeight, msSum, cbNone, vkNone, 1, 3},
    {"% W", vkWeight, msPercent, cbNone, vkNone, 1, 1},
    {"FREQ", vkFrequency, msSum, cbNone, vkNone, 0, 0},
    {"% F", vkFrequency, msPercent, cbNone, vkNone, 0, 1},
    {"IRI", vkRelativeImportance, msSum, cbNone, vkNone, 0, 0},
    {"% IRI", vkRelativeImportance, msPercent, cbNone, vkNone, 0, 1},
    {"H`", vkShannon, msSum, cbNone, vkNone, 0, 3},
    {"J`", vkEvenness, msSum, cbNone, vkNone, 0, 2},
};

// The captions "%" and "SD" each stand here twice, once for numbers and once for weights, so a
// variable is told apart by its position and key, not by its caption. The sort caption "W" occurs
// once and stays unambiguous.
const std::vector<ExpectedVariable> kSpeciesRateColumns = {
    {"No", vkIndividuals, msSum, cbNone, vkNone, 0, 0},
    {"%", vkIndividuals, msPercent, cbNone, vkNone, 0, 1},
    {"W", vkWeight, msSum, cbNone, vkNone, 1, 3},
    {"%", vkWeight, msPercent, cbNone, vkNone, 1, 1},
    {"CPUE-N", vkIndividuals, msMean, cbEffort, vkNone, 0, 1},
    {"SD", vkIndividuals, msStdDev, cbEffort, vkNone, 0, 1},
    {"CPUE-W", vkWeight, msMean, cbEffort, vkNone, 1, 1},
    {"SD", vkWeight, msStdDev, cbEffort, vkNone, 1, 1},
};

// Weights per individual are expected at unit 0 and with weight as the exclude kind, whereas the
// summed weights of the other kinds are at unit 1 with no exclude kind.
const std::vector<ExpectedVariable> kTimeRateColumns = {
    {"No", vkIndividuals, msSum, cbNone, vkNone, 0, 0},
    {"SD", vkIndividuals, msStdDev, cbEffort, vkNone, 0, 1},
    {"Mean-W", vkWeight, msMean, cbIndividuals, vkWeight, 0, 1},
    {"CV", vkWeight, msVariationCoef, cbIndividuals, vkWeight, 0, 1},
};

// Both captions contain the unit of absolute effort, here "set"; a project with another unit gets
// other captions. Only the rate has its ad hoc chart on.
const std::vector<ExpectedVariable> kTimeRatePages = {
    {"NO/set", vkIndividuals, msMean, cbEffort, vkNone, 0, 1, true},
    {"set", vkAbsoluteEffort, msSum, cbNone, vkNone, 0, 0},
};

// The rows variables of kind 4, the one part of the presets that depends on the Length column: 3 +
// 2 + 2 = 7 variables with it, 5 without.
std::vector<ExpectedVariable> TimeRateRows(bool hasLength)
{
    std::vector<ExpectedVariable> rows = {
        {"No", vkIndividuals, msSum, cbNone, vkNone, 0, 0},
        {"%", vkIndividuals, msPercent, cbNone, vkNone, 0, 1},
        {"SD", vkIndividuals, msStdDev, cbEffort, vkNone, 0, 1},
    };
    // Without a Length column the two variables are absent altogether, and the weights move up
    // from positions 5 and 6 to 3 and 4.
    if (hasLength) {
        rows.push_back({"Mean-L", vkLength, msMean, cbIndividuals, vkLength, L, 1});
        rows.push_back({"SD", vkLength, msStdDev, cbIndividuals, vkLength, L, 1});
    }
    rows.push_back({"Mean-W", vkWeight, msMean, cbIndividuals, vkWeight, 0, 1});
    rows.push_back({"SD", vkWeight, msStdDev, cbIndividuals, vkWeight, 0, 1});
    return rows;
}

// The four expected presets in order of kind. Kinds 1 and 2 sort their rows by a columns variable,
// descending, so the species with the largest IRI or weight comes first; kinds 3 and 4 name no
// variable and sort by key, ascending.
std::vector<ExpectedPreset> Presets(bool hasLength)
{
    return {
        {1, hasLength, {{"Species", {}}, {nullptr, kIRIColumns}, {nullptr, {}}}, "IRI",
         MxRowSort::ByColumnVariable, false, 0},
        {2, hasLength, {{"Species", {}}, {nullptr, kSpeciesRateColumns}, {nullptr, {}}}, "W",
         MxRowSort::ByColumnVariable, false, 2},
        {3, hasLength,
         {{"", {}}, {"Species", {}}, {nullptr, {{"CPUE", vkWeight, msMean, cbEffort, vkNone, 1, 1, true}}}},
         nullptr, MxRowSort::ByKey, true, 2},
        {4, hasLength, {{"Date", TimeRateRows(hasLength)}, {"Mesh", kTimeRateColumns}, {nullptr, kTimeRatePages}},
         nullptr, MxRowSort::ByKey, true, 2},
    };
}

// Takes kinds 1 to 4 only: any other gives nullptr, which CheckPreset would use unchecked. A new
// kind needs a case here as well as an entry in Presets.
MxCatchAnalysis* NewOfKind(PresetFixture& f, int kind)
{
    switch (kind) {
    case 1: return f.New<MxIRIAnalysis>();
    case 2: return f.New<MxCPUEBySpeciesAnalysis>();
    case 3: return f.New<MxCPUEBySampleAnalysis>();
    case 4: return f.New<MxCPUEByTimeAnalysis>();
    default: return nullptr;
    }
}

// Makes one analysis, compares its axes variable by variable, then its sorting, standardisation
// and date intervals, and frees it again, so one fixture can serve several kinds in turn.
void CheckPreset(PresetFixture& f, const ExpectedPreset& e)
{
    MxCatchAnalysis* a = NewOfKind(f, e.kind);
    EXPECT_EQ(a->GetAnalysisKind(), e.kind);
    EXPECT_TRUE(a->IsMacroAnalysis());
    // Kind 1, catch composition, is a preset kind but not a catch rate; 2, 3 and 4 are both.
    EXPECT_EQ(a->IsCatchRateKind(), e.kind >= 2);
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(testing::Message() << "axis " << axis);
        const ExpectedAxis& x = e.axes[axis];
        MxAxisInfo* info = a->Axis(axis);
        // The null test has to come first, since the next branch reads the caption's first
        // character. The group field is then -1 for no grouping, 0 for one class per sample, and
        // otherwise the field of the column with that caption.
        if (!x.groupedBy) {
            EXPECT_EQ(info->GetGroupField(), -1);
        } else if (*x.groupedBy == 0) {
            EXPECT_EQ(info->GetGroupField(), 0);
        } else {
            IMxDBColumn* column = f.data->FindColumnByCaption(QString::fromLatin1(x.groupedBy));
            EXPECT_EQ(info->GetGroupField(), column->GetField());
            // A grouped axis holds the column's id beside its field, and both must point to the
            // same column.
            EXPECT_EQ(info->GetGroupId(), dynamic_cast<IVisibleNodeComponent*>(column)->GetId());
        }
        // An ASSERT rather than an EXPECT: with fewer variables than expected, the loop below
        // would ask for positions the axis does not have.
        ASSERT_EQ(info->GetVariableCount(), static_cast<int>(x.variables.size()));
        for (size_t i = 0; i < x.variables.size(); ++i) {
            const ExpectedVariable& v = x.variables[i];
            SCOPED_TRACE(v.caption);
            const MxReportVariable* variable = info->Variable(static_cast<int>(i));
            const MxVarId& key = variable->VarId();
            EXPECT_EQ(variable->GetCaption().toStdString(), v.caption);
            EXPECT_EQ(key.Kind, v.kind);
            EXPECT_EQ(key.Statistic, v.statistic);
            EXPECT_EQ(key.CalcBy, v.calcBy);
            // Restrictions, percent base and the two zero settings are the same in all the
            // presets, so they are fixed here instead of being fields of ExpectedVariable.
            EXPECT_EQ(key.Restrictions, 0);
            EXPECT_EQ(key.ExcludeKind, v.excludeKind);
            EXPECT_EQ(key.Unit, v.unit);
            EXPECT_EQ(key.PercentBase, pbPage);
            EXPECT_EQ(variable->GetDecimals(), v.decimals);
            EXPECT_FALSE(variable->GetShowZeros());
            EXPECT_FALSE(variable->GetZerosInRed());
            EXPECT_EQ(variable->GetAdHocChart(), v.adHocChart);
        }
    }
    if (e.sortBy) {
        // The sort parameter is a variable's id, not its position, so it is looked up on the
        // columns axis and compared by caption. With no such variable it is -1.
        const MxReportVariable* sorted = a->Axis(1)->FindVariableById(a->GetSortPar());
        ASSERT_NE(sorted, nullptr);
        EXPECT_EQ(sorted->GetCaption().toStdString(), e.sortBy);
    } else {
        EXPECT_EQ(a->GetSortPar(), -1);
    }
    EXPECT_EQ(a->GetSortLoc(), e.sortLoc);
    EXPECT_EQ(a->GetSortAsc(), e.sortAsc);
    EXPECT_EQ(a->GetStd(), e.std);
    // Only kind 4 groups dates: by fixed intervals of two months, named by
    // their range.
    const MxAxisInfo* rows = a->Axis(0);
    EXPECT_EQ(rows->GetIntervalKind(), e.kind == 4 ? MxIntervalKind::Fixed : MxIntervalKind::None);
    EXPECT_EQ(rows->GetFixedInterval(), e.kind == 4 ? 2 : 0);
    // Months are expected for every kind, also for those whose interval kind is None.
    EXPECT_EQ(rows->GetTimeInterval(), tiMonth);
    EXPECT_EQ(rows->GetNameByLowInt(), e.kind != 4);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_FALSE(a->Axis(axis)->GetExcludeUnknown());
        EXPECT_FALSE(a->Axis(axis)->GetShowEmptyIntervals());
        EXPECT_TRUE(a->Axis(axis)->GetUserIntervals().empty());
    }
    a->Free();
    // Cleared so that the fixture does not keep a pointer to the freed analysis while the next
    // kind is made.
    f.analysis = nullptr;
}

TEST(PresetKinds, ANewAnalysisOfEachKindHoldsItsPreset)
{
    // Each pass has a fixture of its own, as the Length setting changes the project itself.
    for (bool hasLength : {true, false}) {
        SCOPED_TRACE(hasLength ? "with a Length column" : "without a Length column");
        PresetFixture f;
        auto* length = dynamic_cast<MxDBColumn*>(f.data->GetPredefinedColumn(dfLength));
        // The unit and the Length setting are both set before an analysis is made, because the
        // preset is filled in at creation: Mean-L and its SD must carry the position of cm.
        length->SetUnit(FindUnit(length->GetUnits(), QStringLiteral("cm")));
        f.Project()->GetProperties()->SetHasLength(hasLength);
        for (const ExpectedPreset& e : Presets(hasLength)) {
            SCOPED_TRACE(testing::Message() << "kind " << e.kind);
            CheckPreset(f, e);
        }
    }
}

// Both changes make the axes differ from the preset: 7 columns instead of 8, and rows by Station
// instead of Species. Presetting again on reading would bring back 8 columns starting with "No".
TEST(PresetKinds, AnAnalysisReadFromAFileKeepsItsOwnAxes)
{
    PresetFixture f;
    MxCatchAnalysis* a = f.New<MxCPUEBySpeciesAnalysis>();
    // Freeing a variable also takes it off its axis, so "%" moves to position 0.
    a->Axis(1)->Variable(0)->Free();
    a->Axis(0)->SetGroupField(f.Field("Station"));
    XmlDocument doc(a->GetXmlTag());
    a->Save(*doc.root());
    // The original is gone before the reading starts, so what the second analysis holds comes from
    // the XML element.
    a->Free();
    f.analysis = nullptr;

    // Given a node, the analysis is filled from that element instead of from its kind's preset.
    auto* read = CreateNode<MxCPUEBySpeciesAnalysis>({.Owner = f.owner.get(), .Node = doc.root()}, f.owner.get());
    f.analysis = read;
    EXPECT_EQ(read->Axis(1)->GetVariableCount(), 7);
    EXPECT_EQ(read->Axis(1)->Variable(0)->GetCaption(), "%");
    EXPECT_EQ(read->Axis(0)->GetGroupField(), f.Field("Station"));
    EXPECT_EQ(read->Axis(0)->GetVariableCount(), 0);
}

// Kind 4 names its rate after the project's unit of absolute effort as it
// is when the analysis is made.
TEST(PresetKinds, TheTimeRatesCaptionTheirPagesByTheEffortUnit)
{
    PresetFixture f;
    // Set before the analysis is made, since the captions are composed then: "NO/" and the unit
    // for the rate, the unit alone for the effort.
    f.Project()->Database()->GetDataSourceTable()->SetAbsEffortUnit(QStringLiteral("net-night"));
    MxCatchAnalysis* a = f.New<MxCPUEByTimeAnalysis>();
    ASSERT_EQ(a->Axis(2)->GetVariableCount(), 2);
    EXPECT_EQ(a->Axis(2)->Variable(0)->GetCaption(), "NO/net-night");
    EXPECT_EQ(a->Axis(2)->Variable(1)->GetCaption(), "net-night");
}

struct CatchRateKindsInstalled
{
    CatchRateKindsInstalled()
    {
        InstallAnalysisManager();
        RegisterCatchRateKinds();
    }
    ~CatchRateKindsInstalled() { UninstallAnalysisManager(); }
};

// The order of the bases matters: the manager and the kinds are installed before PresetFixture is
// constructed, and uninstalled only after it is destroyed.
class ManagedPresetFixture : public CatchRateKindsInstalled, public PresetFixture
{
public:
    MxAnalysisManager& Manager() const
    {
        // A cast to a reference throws if the project has another manager, so the test fails there
        // rather than on a null pointer.
        return *dynamic_cast<MxAnalysisManager*>(Project()->GetAnalysisManager());
    }
};

// Kind 3 is stored under the crossed tag "CPUETimeAnl"; a copy and a
// project read back are the same kind with the axes they had, not preset
// again.
TEST(PresetKinds, CopiesAndProjectFilesKeepTheKindAndItsAxes)
{
    ManagedPresetFixture f;
    auto* bySample = dynamic_cast<MxCPUEBySampleAnalysis*>(f.Manager().CreateAnalysisOfKind(3, nullptr));
    ASSERT_NE(bySample, nullptr);
    bySample->Axis(1)->SetGroupField(f.Field("Station"));
    // The preset has one pages variable, "CPUE"; with this one there are 2, and the columns are by
    // Station instead of Species. A copy that was preset again would show 1 and Species.
    bySample->Axis(2)->AddVariable(PresetVariableKey(vkIndividuals, msSum, cbNone, 0, 0, 0, 0), QString(), false);

    f.Manager().CopyToClipboard(bySample);
    f.Manager().PasteFromClipboard();
    ASSERT_EQ(f.Manager().GetCount(), 2);
    auto* pasted = dynamic_cast<MxCPUEBySampleAnalysis*>(f.Manager().GetItem(1));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->Axis(2)->GetVariableCount(), 2);
    EXPECT_EQ(pasted->Axis(1)->GetGroupField(), f.Field("Station"));

    f.session->SaveProjectFile();
    const QString file = f.path(QStringLiteral("Lake.mx2"));
    const QByteArray saved = ReadAll(file);
    // The space after the name matches the whole tag of an element with attributes, not the
    // beginning of a longer tag.
    EXPECT_TRUE(saved.contains("<CPUETimeAnl "));
    EXPECT_FALSE(saved.contains("<CPUESampAnl "));
    f.Reopen(file);
    // Reopening replaces the project, so the table must be looked up again before its fields are
    // asked for.
    f.data = f.Table(QStringLiteral("Data"));
    ASSERT_EQ(f.Manager().GetCount(), 2);
    auto* read = dynamic_cast<MxCPUEBySampleAnalysis*>(f.Manager().GetItem(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Axis(2)->GetVariableCount(), 2);
    EXPECT_EQ(read->Axis(1)->GetGroupField(), f.Field("Station"));
    f.session->SaveProjectFile();
    // Saving what was just read must give the same bytes, which also covers settings not compared
    // one by one above.
    EXPECT_EQ(ReadAll(file), saved);
}

} // namespace

// Species 7 and gear TR with mesh 30 have no row in the Species and Gear
// tables: the rows, columns and chart categories of their classes are
// named by the code, as the report and the charts show them, and the codes
// the tables know keep their names.  They used to be empty.
TEST(PresetKinds, CodesMissingFromTheirTablesAreNamedByTheCode)
{
    PresetFixture f;
    // Species 7 is caught in both samples, gear TR with mesh 30 only in the second, so known and
    // missing codes stand side by side in one table.
    f.AddCatch({{"1", "1", "10", "10000", "1", "2004-03-01"},
                {"1", "7", "4", "2000", "1", "2004-03-01"},
                {"2", "1", "2", "1000", "1", "2004-03-08", "TR", "30"},
                {"2", "7", "6", "3000", "1", "2004-03-08", "TR", "30"}});
    // Sample keys are numbers too: only codes no sample has are looked at.
    const std::map<QString, QString> names = {{"7", "7"}, {"GN,50", "50 mm"}, {"TR,30", "TR,30"}};
    struct Kind
    {
        const char* name;
        // A function, not a finished analysis, so that each analysis is made only when its turn
        // comes and the one before has been freed.
        std::function<MxCatchAnalysis*()> make;
        const char* missing;  // the code without a row the kind's classes show
    };
    const Kind kinds[] = {
        {"catch composition and IRI", [&] { return f.New<MxIRIAnalysis>(); }, "7"},
        {"CPUE by species", [&] { return f.New<MxCPUEBySpeciesAnalysis>(); }, "7"},
        {"CPUE by sample", [&] { return f.New<MxCPUEBySampleAnalysis>(); }, "7"},
        {"length by gear", [&] { return f.New<MxLengthByMeshAnalysis>(); }, "TR,30"},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        if (f.analysis)
            f.analysis->Free();
        f.analysis = nullptr;
        MxCatchAnalysis* a = kind.make();
        a->RunAnalysis();
        // No label may be blank, whatever its key; the exact text is compared only for the keys in
        // the map. "GN,50" must read "50 mm", while "TR,30" falls back to its code.
        auto expectNamed = [&](const QString& key, const QString& label, const char* where) {
            EXPECT_FALSE(label.trimmed().isEmpty()) << where << " " << key.toStdString();
            const auto known = names.find(key);
            if (known != names.end()) {
                EXPECT_EQ(label.toStdString(), known->second.toStdString()) << where;
            }
        };
        // The report's row and column titles.
        TAnalysisReportSource report(*a);
        QStringList tableKeys;
        for (int axis : {0, 1}) {
            const MxAxis& classes = f.Summary().Axis(axis);
            for (int i = 0; i < classes.Count(); ++i) {
                tableKeys << classes.Key(i);
                expectNamed(classes.Key(i), report.GroupLabel(axis, i), axis == 0 ? "row" : "column");
            }
        }
        // Makes sure the missing code really was among the classes; otherwise the label checks
        // could pass without having met it.
        EXPECT_TRUE(tableKeys.contains(QString::fromLatin1(kind.missing)));
        // The categories of its charts, as their tabs show them.
        QStringList chartKeys;
        for (int c = 0; c < a->GetChartManager()->GetCount(); ++c) {
            auto* chart = dynamic_cast<MxChart*>(a->GetChartManager()->GetItem(c));
            ASSERT_NE(chart, nullptr);
            // The series are built here; before that there might be no categories to look at.
            chart->EnsureSeries();
            for (int axis : {ChartAxisIndex::Y, ChartAxisIndex::X, ChartAxisIndex::SecondY}) {
                MxChartAxis* chartAxis = chart->GetAxis(axis);
                // A chart need not have all three axes; a missing one counts as an axis without
                // series.
                for (AMxMetaSeries* meta : chartAxis ? chartAxis->GetSeriesList() : QList<AMxMetaSeries*>()) {
                    for (AMxSeries* series : meta->GetSeriesList()) {
                        auto* categories = dynamic_cast<MxAnalysisSeries*>(series);
                        // The cast gives null for series of another type, and the condition then
                        // ends the loop before its first step.
                        for (int i = 0; categories && i < categories->GetCount(); ++i) {
                            const QString key = categories->GetCategoryKey(i);
                            // A category without a key has no code it could be named by.
                            if (key.isEmpty())
                                continue;
                            chartKeys << key;
                            expectNamed(key, categories->GetCategoryLabel(i), "chart category");
                        }
                    }
                }
            }
        }
        EXPECT_TRUE(chartKeys.contains(QString::fromLatin1(kind.missing))) << chartKeys.join(u'|').toStdString();
    }
}
