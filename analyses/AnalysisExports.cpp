/*
 * Forwards each export request of an analysis to the free function that carries it out, and hands
 * out one shared exporter for the whole program.
 */
#include "analyses/AnalysisExports.h"

#include "analyses/ConfidenceLimitTable.h"
#include "analyses/FisatExport.h"
#include "analyses/SelectivityWorkFile.h"

bool TAnalysisExports::ExportConfidenceSample(MxCatchAnalysis& analysis, int page, int variable)
{
    return CopyConfidenceLimitTable(analysis, page, variable);
}

void TAnalysisExports::ExportSelectivity(MxCatchAnalysis& analysis, int page)
{
    ExportSelectivityWorkFile(analysis, page);
}

void TAnalysisExports::ExportLengthFrequency(MxCatchAnalysis& analysis, int page)
{
    ExportFiSATFile(analysis, page);
}

TAnalysisExports& TAnalysisExports::Instance()
{
    // Built on the first call; it has no fields, so sharing it is harmless.
    static TAnalysisExports exports;
    return exports;
}
