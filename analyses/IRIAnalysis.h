#pragma once

// Catch composition and IRI (kind 1): numbers, weights and frequencies of
// occurrence by species with their percentages, the index of relative
// importance and the diversity indices, and the IRI figure (weight
// percentages up, number percentages down, species widths scaled by the
// frequency of occurrence).

#include "analyses/MacroAnalysis.h"

class MxIRIAnalysis : public MxMacroAnalysis
{
    Q_OBJECT
public:
    using MxMacroAnalysis::MxMacroAnalysis;

    int GetAnalysisKind() const override { return 1; }
    void ApplyPreset() override;
    int GetDefaultChartCount() const override;
    QString GetDefaultChartName(int index, int offset) const override;
    IDiagramTarget* CreateDefaultChart(int index, int offset, int page) override;

private:
    IDiagramTarget* CreateIRIFigure(int page);
};

// The analysis collection makes kind 1 from now on.
void RegisterCatchCompositionKinds();
