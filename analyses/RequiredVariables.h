#pragma once

#include <functional>

#include "charts/table/AnalysisServices.h"

// The level at which the walk accumulates a variable key, whether a key is
// measured once per sample, and the closure of keys a summary-table axis
// accumulates: every key after the keys it is calculated from, none twice.
// What the rules need of the analysis comes as plain settings.
struct MxClosureSettings
{
    bool SumsEffortPerRecord = false;  // the Data table's "SAEF"
    int Std = 0;                       // the analysis' standard-effort bits
    quint64 SampleUnitMask = 0;        // bit n: field n belongs to the sample unit
    // The sample level ("sam") of the column a kind-36 key is linked to; 1
    // without a link.
    std::function<int(const MxVarId&)> LinkSampleLevel;
    // Whether the Data field a key needs is there (warns when not).
    std::function<bool(const MxVarId&)> FieldPresent;
    // The percentage base of the # Individuals percent Shannon's index needs
    // on this axis.
    MxPercentBase ShannonPercentBase = pbPage;
};

MxWalkLevel ClosureAverageLevel(const MxVarId& key, const MxClosureSettings& settings);
bool ClosureIsSampleVariable(const MxVarId& key, const MxClosureSettings& settings);
// Adds kind 5 (frequency of occurrance) to the sample variables.
bool ClosureIsSampleVariableOrCount(const MxVarId& key, const MxClosureSettings& settings);

// Appends key after its dependencies unless present (SameVarId); a key
// whose field is gone is left out.
void AddKeyWithDependencies(const MxVarId& key, const MxClosureSettings& settings,
                            MxVarIdList& list);
