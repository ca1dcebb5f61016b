#pragma once

#include <QList>
#include <QString>

class MxCatchAnalysis;

// What the "Analysis" page of an analysis shows and writes back, without
// its widgets: the page fills itself from AnalysisPageSetup and hands its
// controls to ApplyAnalysisPage on OK.

// The page's controls as values.
struct MxAnalysisPageState
{
    enum SortChoice { SortNone = 0, SortGroup = 1, SortVariable = 2 };

    bool MakeDefaultCharts = true;
    bool RelativeEffort = false;  // Std bit 2
    bool Duration = false;        // Std bit 4
    bool CatchFraction = false;   // Std bit 8
    bool Fleet = false;           // AbsEff
    SortChoice Sort = SortNone;
    int SortEntryId = -1;  // node id of the chosen column variable; -1 none chosen
    bool Ascending = true;
    bool One = false;  // uao: unknown absolute effort counts as 1
    int MaturityStage = 0;
    bool BuildRangeInfo = true;
};

// One entry of the sort list: a column variable's caption and node id.
struct MxSortEntry
{
    QString Caption;
    int Id = -1;
};

struct MxAnalysisPageSetup
{
    MxAnalysisPageState State;
    // Effort 1 (relative effort), 2 (duration) and 3 (catch fraction).
    bool EffortEnabled[3] = {false, false, false};
    QString EffortLabel[3];
    bool MakeDefaultChartsVisible = false;
    bool AbsoluteEffortEnabled = true;
    bool SortVariableEnabled = false;
    bool MaturityEnabled = false;
    QList<MxSortEntry> SortEntries;
    // The entry shown in the list (-1 when the list is empty).
    int SortEntryIndex = -1;
};

// The page as it opens on the analysis: a disabled effort box is unchecked
// (so applying drops its Std bit), a row sort by a column variable shows
// "None" while the columns axis has no variable.
MxAnalysisPageSetup AnalysisPageSetup(const MxCatchAnalysis& analysis);

// Writes the page back.  The default-charts flag only for preset kinds; the
// sort by a column variable only keeps its variable when an entry is
// chosen (else SortPar stays -1).
void ApplyAnalysisPage(const MxAnalysisPageState& state, MxCatchAnalysis& analysis);
