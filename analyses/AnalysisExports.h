#pragma once

#include "analyses/Analysis.h"

// The program's own export commands behind the analysis' export seam: the
// confidence-limits sample table, the gear-selectivity work file and the
// FiSAT length-frequency file.  The analysis uses it unless a test puts
// another one in its place.
class TAnalysisExports : public IMxAnalysisExports
{
public:
    bool ExportConfidenceSample(MxCatchAnalysis& analysis, int page, int variable) override;
    void ExportSelectivity(MxCatchAnalysis& analysis, int page) override;
    void ExportLengthFrequency(MxCatchAnalysis& analysis, int page) override;

    static TAnalysisExports& Instance();
};
