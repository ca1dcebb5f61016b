// What a run refuses, the boxes a walk shows, and how a run keeps itself
// from starting again inside its own walk.

#include <gtest/gtest.h>

#include "analyses/DataSampleSpoolerForCatch.h"
#include "charts/base/Diagram.h"
#include "core/base/StartProcess.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "tests/analyses/AnalysisFixture.h"
#include "tests/analyses/RecordingChartCollections.h"
#include "tests/project/QueryTestSupport.h"

// Six layouts each break one rule. The run must answer with a single message and stop before it
// touches the table or the charts, so the results of the good run at the start serve as the
// yardstick.
TEST(AnalysisChecks, BrokenRulesRefuseTheRunAndLeaveEverything)
{
    SurveyFixture f;
    MxCatchAnalysis* a = f.LayoutA();
    RecordingCollections charts;
    charts.add(IMxAnalysisChartCollections::Charts, "kept", true);
    charts.add(IMxAnalysisChartCollections::Charts, "temporary");
    a->SetChartCollections(&charts);
    a->RunAnalysis();
    // The good run has already freed the first temporary chart. This second one gives the refused
    // runs something they could wrongly free.
    charts.add(IMxAnalysisChartCollections::Charts, "temporary");
    const double before = f.Cell(Key(vkIndividuals, msSum), "", "");
    ASSERT_DOUBLE_EQ(before, 19);
    const int columns = f.data->GetColumnCount();

    const struct
    {
        // Applied to a layout that would run, so the broken rule is the only possible cause of the
        // message in error.
        std::function<void(MxCatchAnalysis&)> set;
        const char* error;
    } cases[] = {
        {[](MxCatchAnalysis& x) {
             x.Axis(0)->AddVariable(Key(vkIndividuals, msSum), QString(), false);
             x.Axis(1)->SetGroupField(-1);
         },
         "Rows has variables. Columns must be grouped."},
        {[](MxCatchAnalysis& x) {
             x.Axis(1)->AddVariable(Key(vkIndividuals, msSum), QString(), false);
             x.Axis(0)->SetGroupField(-1);
         },
         "Columns has variables. Rows must be grouped."},
        {[](MxCatchAnalysis& x) { x.Axis(1)->SetGroupField(-1); },
         "Pages has variables. Columns and Rows must be grouped."},
        // The Sex column gone from its place.
        {[columns](MxCatchAnalysis& x) {
             // Valid columns end at columns - 1, so this index points past the table while the
             // group id still names Sex. The message can therefore name the field although its
             // column is not found.
             x.Axis(0)->SetGroupField(columns + 1);
             x.Axis(0)->SetGroupId(dfSex);
         },
         "Rows: Data field 'Sex' no longer exist\r\nAnalysis needs resetting"},
        {[](MxCatchAnalysis& x) {
             x.Axis(0)->SetGroupField(x.PredefinedFieldNo(dfLength));
             x.Axis(0)->SetIntervalKind(MxIntervalKind::Fixed);
             // Zero is the nearest refused value, as the smallest allowed step is 1; the next case
             // tries a negative one.
             x.Axis(0)->SetFixedInterval(0);
         },
         "Rows: Fixed interval must be at least 1\r\nAnalysis needs resetting"},
        {[](MxCatchAnalysis& x) {
             x.Axis(0)->SetGroupField(x.PredefinedFieldNo(dfLength));
             x.Axis(0)->SetIntervalKind(MxIntervalKind::Fixed);
             x.Axis(0)->SetFixedInterval(-5);
         },
         "Rows: Fixed interval must be at least 1\r\nAnalysis needs resetting"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // Each case starts from a layout that runs, then breaks one rule.
        for (int i = 0; i < 3; ++i) {
            // Clears what an earlier case left on an axis, such as the Sex id or the fixed
            // interval, which would otherwise raise its own error in the next case.
            a->Axis(i)->SetGroupId(-1);
            a->Axis(i)->SetIntervalKind(MxIntervalKind::None);
        }
        a->Axis(0)->SetGroupField(f.Field("Species"));
        a->Axis(1)->SetGroupField(f.Field("Mesh"));
        // The page variables stay, because the third case relies on them; the cases add variables
        // to rows and columns only.
        for (int i = 0; i < 2; ++i) {
            // Freeing a variable takes it out of the axis, so index 0 is the next one until the
            // count reaches zero.
            while (a->Axis(i)->GetVariableCount() > 0)
                a->Axis(i)->Variable(0)->Free();
        }
        c.set(*a);
        Messages().clearAsked();
        Messages().expect(MsgAnswer::Ok);
        a->RunAnalysis();
        EXPECT_EQ(Messages().askedTexts(), QStringList{QString::fromLatin1(c.error)});
        // The cell still holds the 19 of the good run, so a refused run has not cleared the table.
        EXPECT_DOUBLE_EQ(f.Cell(Key(vkIndividuals, msSum), "", ""), before);
        // The kept chart and the second temporary one make 2; a run that got as far as freeing
        // charts would leave 1.
        EXPECT_EQ(charts.Count(IMxAnalysisChartCollections::Charts), 2);
        EXPECT_FALSE(a->IsRunning());
    }
    // A recalculation with a negative step ends.
    a->ClearAndRecalculate();
    // The axis still has the step of -5 from the last case. Either no data or at most 100 row
    // groups will do; the point is that the grouping is bounded.
    EXPECT_FALSE(a->GetGroupTable()->HasData() && a->GetGroupTable()->NumberOfGroups(0) > 100);
    // The collections are a local declared after the fixture and so destroyed before it; the
    // analysis must let go of them first.
    a->SetChartCollections(nullptr);
}

TEST(AnalysisChecks, ARunFreesTheTemporaryChartsThenDiagramsLastToFirst)
{
    SurveyFixture f;
    MxCatchAnalysis* a = f.LayoutA();
    RecordingCollections charts;
    charts.add(IMxAnalysisChartCollections::Charts, "chart 1");
    charts.add(IMxAnalysisChartCollections::Charts, "kept chart", true);
    charts.add(IMxAnalysisChartCollections::Charts, "chart 3");
    charts.add(IMxAnalysisChartCollections::Diagrams, "diagram 1");
    charts.add(IMxAnalysisChartCollections::Diagrams, "diagram 2");
    a->SetChartCollections(&charts);
    a->RunAnalysis();
    // Of the three charts, the one at index 2 goes before the one at index 0, and the kept one
    // between them is passed over. It is invalidated only after the diagrams are freed too.
    EXPECT_EQ(charts.log,
              QStringList({"free chart 3", "free chart 1", "free diagram 2", "free diagram 1",
                           "invalidate kept chart"}));
    EXPECT_EQ(charts.Count(IMxAnalysisChartCollections::Charts), 1);
    a->SetChartCollections(nullptr);
}

TEST(AnalysisChecks, ZeroEffortIsWarnedOncePerWalk)
{
    SurveyFixture f;
    // Effort now comes from Duration alone, so a duration of 0 gives an effort of zero.
    dynamic_cast<TDataSourceTable*>(f.data)->SetEffortExpression(0, QStringLiteral("Field('Duration')"));
    KIVBinaryDataSet& ds = *f.data->GetDataset();
    // Two records get a zero, yet the message below appears once and names record 6, the first one
    // met.
    for (int recNo : {6, 9}) {
        ds.SetRecNo(recNo);
        ds.Edit();
        ds.SetFieldText(f.Field("Duration"), QStringLiteral("0"));
        ds.Post();
    }
    MxCatchAnalysis* a = f.LayoutA();
    a->Axis(2)->AddVariable(Key(vkAbsoluteEffort, msSum), QString(), false);
    Messages().expect(MsgAnswer::Ok);
    a->RunAnalysis();
    EXPECT_EQ(Messages().askedTexts(),
              QStringList{"Value of absolute effort found is zero at record # 6. Calculations may "
                          "be corrupted. You should correct this or optionally force zero-values "
                          "to 1 in properties of the analysis."});
    Messages().clearAsked();
    // With this option set, the same two zeros bring no message. The list was emptied just before,
    // so the check sees this run only.
    a->SetUao(true);
    a->RunAnalysis();
    EXPECT_TRUE(Messages().askedTexts().isEmpty());
}

TEST(AnalysisChecks, NoGonadalStagesAsksOnceAndNoStopsTheWalk)
{
    SurveyFixture f;
    f.Project()->GetProperties()->SetGonadalStages(0);
    MxCatchAnalysis* a = f.LayoutA();
    // Drops the layout's own page variables, leaving two that differ only in the staged
    // restriction.
    while (a->Axis(2)->GetVariableCount() > 0)
        a->Axis(2)->Variable(0)->Free();
    const MxVarId no = Key(vkIndividuals, msSum);
    MxVarId staged = no;
    staged.Restrictions = vrStaged;
    a->Axis(2)->AddVariable(no, QString(), false);
    a->Axis(2)->AddVariable(staged, QString(), false);
    Messages().expect(MsgAnswer::No);
    a->RunAnalysis();
    ASSERT_EQ(Messages().askedTexts().size(), 1);
    // The answer No ends the walk after one sample, and the fish counted up to then stay in the
    // table: the cell below reads 1.
    EXPECT_EQ(a->GetSampleCount(), 1);
    EXPECT_DOUBLE_EQ(f.Cell(no, "12", "GN,50"), 1);

    Messages().clearAsked();
    Messages().expect(MsgAnswer::Yes);
    a->RunAnalysis();
    EXPECT_EQ(Messages().askedTexts().size(), 1);
    // Yes lets the walk go through all five samples, and the question is still asked only once.
    EXPECT_EQ(a->GetSampleCount(), 5);
}

TEST(AnalysisChecks, NoRunStartsInsideAWalkAndAFailedWalkLeavesNoRunState)
{
    SurveyFixture f;
    MxCatchAnalysis* a = f.LayoutA();
    ScopedWalkRecorder recorder;
    int inside = 0;
    bool failing = false;
    // Called from within the walk. Both nested starts must return without beginning another walk,
    // which the count of walks begun confirms afterwards.
    recorder.walks.onEvents = [&](WalkRecorder&) {
        ++inside;
        EXPECT_TRUE(a->IsRunning());
        const quint64 mask = a->GetSampleUnitMask();
        a->SetAbsEff(!a->GetAbsEff());
        // The mask stays the one the run began with.
        EXPECT_EQ(a->GetSampleUnitMask(), mask);
        // Switched back, so the option leaves the callback as it came in and the later runs are
        // not affected.
        a->SetAbsEff(!a->GetAbsEff());
        a->RunAnalysis();
        a->ClearAndRecalculate();
        // Thrown after the nested calls, so the exception leaves through the outer run, which must
        // still reset its running state.
        if (failing)
            throw MxException(QStringLiteral("The query failed"));
    };
    a->RunAnalysis();
    // Without this check the test could pass with the callback never called and its expectations
    // never tried.
    ASSERT_GT(inside, 0);
    EXPECT_EQ(recorder.walks.begun, 1);
    EXPECT_DOUBLE_EQ(f.Cell(Key(vkIndividuals, msSum), "", ""), 19);

    failing = true;
    EXPECT_THROW(a->RunAnalysis(), MxException);
    EXPECT_FALSE(a->IsRunning());
    failing = false;
    a->SetAbsEff(true);
    const quint64 withoutMesh = a->GetSampleUnitMask();
    // The shift binds tighter than the &, so this isolates the bit of the Mesh field. Set outside
    // a run, the option does reach the mask.
    EXPECT_EQ(withoutMesh >> a->PredefinedFieldNo(dfMesh) & 1, 0u);
    a->RunAnalysis();
    // The first run, the failed one and this one make 3; the nested calls add none.
    EXPECT_EQ(recorder.walks.begun, 3);
    EXPECT_DOUBLE_EQ(f.Cell(Key(vkIndividuals, msSum), "", ""), 19);
}

TEST(AnalysisChecks, CommandsAndPageLists)
{
    SurveyFixture f;
    MxCatchAnalysis* a = f.NewAnalysis();
    QList<int> ids;
    a->GetActionIds(ids);
    // Guards the comparison of the first seven ids; further commands may follow them.
    ASSERT_GE(ids.size(), 7);
    EXPECT_EQ(ids.mid(0, 7),
              QList<int>({CommandId::RunAnalysis, CommandId::ResetFont, CommandId::AddChart,
                          CommandId::AddDiagram, CommandId::PavrelExportPopup,
                          CommandId::TrabexExportPopup, CommandId::FisatExportPopup}));

    a->Axis(0)->SetGroupField(f.Field("Species"));
    a->Axis(1)->SetGroupField(f.Field("Mesh"));
    a->Axis(2)->SetGroupField(f.Field("Date"));
    a->Axis(2)->SetTimeInterval(tiMonth);
    a->Axis(2)->AddVariable(Key(vkIndividuals, msSum), QString(), false);
    a->Axis(2)->AddVariable(Key(vkWeight, msSum), QString(), false);
    // Before a run there are no page classes to list.
    EXPECT_TRUE(a->PageList(CommandId::TrabexExportList).isEmpty());
    a->RunAnalysis();
    const QList<MxPageListEntry> pages = a->PageList(CommandId::TrabexExportList);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages[0].Caption, "March");
    EXPECT_EQ(pages[1].Caption, "April");
    EXPECT_EQ(pages[2].Caption, "Total");
    EXPECT_EQ(pages[2].Data, -1);
    const QList<MxPageListEntry> pavrel = a->PageList(CommandId::PavrelExportList);
    // Three pages times two variables give 6 entries. The last, index 5, pairs the total (page -1)
    // with the second variable (index 1).
    ASSERT_EQ(pavrel.size(), 6);
    EXPECT_EQ(pavrel[0].Caption, "March (No)");
    EXPECT_EQ(PageOfEntry(pavrel[5].Data), -1);
    EXPECT_EQ(VariableOfEntry(pavrel[5].Data), 1);

    // Pavrel starts only when the sample table is ready.
    struct SpyExports : IMxAnalysisExports
    {
        bool ready = false;
        QList<QPair<int, int>> calls;
        bool ExportConfidenceSample(MxCatchAnalysis&, int page, int variable) override
        {
            calls.append({page, variable});
            return ready;
        }
        // The -9 stands in the place of the variable, so a call to the wrong export would show in
        // the list.
        void ExportSelectivity(MxCatchAnalysis&, int page) override { calls.append({page, -9}); }
        void ExportLengthFrequency(MxCatchAnalysis&, int) override {}
    } spy;
    QStringList started;
    SetStartProcessHook([&](const QString& program, const QStringList& args) {
        started << program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
    });
    MxCatchAnalysis::SetExports(&spy);
    MxDataAction action(nullptr, nullptr);
    action.SetId(CommandId::PavrelExportList);
    bool handled = false, toChildren = true;
    // Update fills the action's dynamic items, from which Execute then takes the entry by its
    // index.
    a->Update(action, handled, toChildren);
    ASSERT_EQ(action.DynamicItems().size(), 6u);
    for (bool ready : {false, true}) {
        spy.ready = ready;
        action.SetDynamicIndex(5);
        // Reset on each pass, or the true left by the first would hide a second pass that handled
        // nothing.
        handled = false;
        a->Execute(action, handled, toChildren);
        EXPECT_TRUE(handled);
    }
    // Both passes ask for the export, but only the one that reports ready leads to a program
    // start, hence two calls and one entry in started.
    EXPECT_EQ(spy.calls, (QList<QPair<int, int>>{{-1, 1}, {-1, 1}}));
    // The sibling program, its one argument apart from its name.
    EXPECT_EQ(started, QStringList{QCoreApplication::applicationDirPath() +
                                   QStringLiteral("/pavrel -useclipboard")});
    // The exports and the hook outlast this test, while spy and started are locals they refer to,
    // so both are taken out before the end.
    MxCatchAnalysis::SetExports(nullptr);
    SetStartProcessHook({});
}
