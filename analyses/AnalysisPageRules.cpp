/*
 * Translates between an analysis and the plain values of its options page, in both directions and
 * without widgets. Reading combines the analysis' own settings with what its data source, column
 * axis and project properties allow, so the state agrees with the enabled controls. Writing goes
 * through the setters one by one, and there the sort variable has to be cleared before the sort
 * place is chosen. Nothing is kept between calls.
 */
#include "analyses/AnalysisPageRules.h"

#include "analyses/Analysis.h"
#include "analyses/AxisInfo.h"
#include "analyses/ReportVariable.h"

MxAnalysisPageSetup AnalysisPageSetup(const MxCatchAnalysis& analysis)
{
    MxAnalysisPageSetup setup;
    MxAnalysisPageState& s = setup.State;
    TDataSourceTable* source = analysis.GetDataSource();
    const int std = analysis.GetStd();
    const int bits[3] = {MxCatchAnalysis::StdRelativeEffort, MxCatchAnalysis::StdDuration,
                         MxCatchAnalysis::StdCatchFraction};
    bool* checks[3] = {&s.RelativeEffort, &s.Duration, &s.CatchFraction};
    // Slot i stands for effort i + 1, because effort 0 is the absolute effort tested further down.
    // Without a data source all three boxes are disabled, unlabelled and unchecked, whatever the
    // Std bits say.
    for (int i = 0; i < 3; ++i) {
        setup.EffortEnabled[i] = source && source->IsEffortStandardisable(i + 1);
        setup.EffortLabel[i] = source ? source->GetEffortLabel(i + 1) : QString();
        *checks[i] = setup.EffortEnabled[i] && (std & bits[i]) != 0;
    }
    setup.MakeDefaultChartsVisible = analysis.IsMacroAnalysis();
    s.MakeDefaultCharts = analysis.GetMakeDefaultCharts();
    s.Fleet = analysis.GetAbsEff();
    s.BuildRangeInfo = analysis.GetBuildRangeInfo();

    if (const MxAxisInfo* columns = analysis.Axis(1)) {
        for (int i = 0; i < columns->GetVariableCount(); ++i) {
            if (const MxReportVariable* variable = columns->Variable(i))
                setup.SortEntries.append({variable->GetCaption(), variable->GetId()});
        }
    }
    for (int i = 0; i < setup.SortEntries.size(); ++i) {
        if (setup.SortEntries.at(i).Id == analysis.GetSortPar())
            setup.SortEntryIndex = i;
    }
    // A sort parameter that matches no column variable, such as -1, falls back to the first entry,
    // so a filled list shows a choice even while the analysis sorts otherwise.
    if (setup.SortEntryIndex < 0 && !setup.SortEntries.isEmpty())
        setup.SortEntryIndex = 0;
    s.SortEntryId = setup.SortEntryIndex >= 0 ? setup.SortEntries.at(setup.SortEntryIndex).Id : -1;
    setup.SortVariableEnabled = !setup.SortEntries.isEmpty();
    switch (analysis.GetSortLoc()) {
    case MxRowSort::ByKey: s.Sort = MxAnalysisPageState::SortGroup; break;
    case MxRowSort::ByColumnVariable:
        s.Sort = setup.SortVariableEnabled ? MxAnalysisPageState::SortVariable
                                           : MxAnalysisPageState::SortNone;
        break;
    default: s.Sort = MxAnalysisPageState::SortNone; break;
    }

    // Disabled only when the source's expression for effort 0 is exactly "1"; without a source it
    // stays enabled.
    setup.AbsoluteEffortEnabled = !(source && source->GetEffortExpression(0) == QLatin1String("1"));
    s.One = analysis.GetUao();
    s.Ascending = analysis.GetSortAsc();
    s.MaturityStage = analysis.GetLowestMatureStage();
    AMxProjectProperties* properties = analysis.GetProjectProperties();
    setup.MaturityEnabled = properties && properties->GetHasGonadalStage();
    return setup;
}

void ApplyAnalysisPage(const MxAnalysisPageState& state, MxCatchAnalysis& analysis)
{
    if (analysis.IsMacroAnalysis())
        analysis.SetMakeDefaultCharts(state.MakeDefaultCharts);
    // The mask is built from the three boxes alone, so no other bit survives: relative effort with
    // catch fraction gives 2 | 8 = 10.
    analysis.SetStd((state.RelativeEffort ? MxCatchAnalysis::StdRelativeEffort : 0) |
                    (state.Duration ? MxCatchAnalysis::StdDuration : 0) |
                    (state.CatchFraction ? MxCatchAnalysis::StdCatchFraction : 0));
    analysis.SetAbsEff(state.Fleet);
    // SortPar -1 also says "by a column variable"; the choice below settles
    // the sort.
    analysis.SetSortPar(-1);
    switch (state.Sort) {
    case MxAnalysisPageState::SortNone: analysis.SetSortLoc(MxRowSort::None); break;
    case MxAnalysisPageState::SortGroup: analysis.SetSortLoc(MxRowSort::ByKey); break;
    case MxAnalysisPageState::SortVariable:
        analysis.SetSortLoc(MxRowSort::ByColumnVariable);
        if (state.SortEntryId >= 0)
            analysis.SetSortPar(state.SortEntryId);
        break;
    }
    analysis.SetSortAsc(state.Ascending);
    analysis.SetUao(state.One);
    analysis.SetLowestMatureStage(state.MaturityStage);
    analysis.SetBuildRangeInfo(state.BuildRangeInfo);
}
