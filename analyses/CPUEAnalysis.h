#pragma once

// The catch-rate kinds: numbers and weights per unit of absolute effort
// (CPUE), standardised by relative effort unless the user says otherwise.
// Kind 2 by species, kind 3 by sample, kind 4 by time.  Their element names
// are those of the kind table, where kinds 3 and 4 are crossed: kind 3 is
// stored as "CPUETimeAnl", kind 4 as "CPUESampAnl".

#include "analyses/MacroAnalysis.h"

// Marks the catch-rate analyses.
class ICPUEAnalysis
{
public:
    virtual ~ICPUEAnalysis() = default;
};

// Marks the catch rates by sample.
class ICPUEBySampleAnalysis
{
public:
    virtual ~ICPUEBySampleAnalysis() = default;
};

class MxCPUEAnalysis : public MxMacroAnalysis, public ICPUEAnalysis
{
    Q_OBJECT
public:
    using MxMacroAnalysis::MxMacroAnalysis;

    bool IsCatchRateKind() const override { return true; }
    // Standardised by relative effort.
    int GetDefaultStd() const override { return StdRelativeEffort; }
};

class MxCPUEByGroupAnalysis : public MxCPUEAnalysis
{
    Q_OBJECT
public:
    using MxCPUEAnalysis::MxCPUEAnalysis;
};

// Kind 2: the catch and its rates by species, with the CPUE figure.
class MxCPUEBySpeciesAnalysis : public MxCPUEByGroupAnalysis
{
    Q_OBJECT
public:
    using MxCPUEByGroupAnalysis::MxCPUEByGroupAnalysis;

    int GetAnalysisKind() const override { return 2; }
    void ApplyPreset() override;
    int GetDefaultChartCount() const override;
    QString GetDefaultChartName(int index, int offset) const override;
    IDiagramTarget* CreateDefaultChart(int index, int offset, int page) override;

private:
    IDiagramTarget* CreateCPUEFigure(int page);
};

// Kind 3: the weight rate of every species in every sample.
class MxCPUEBySampleAnalysis : public MxCPUEAnalysis, public ICPUEBySampleAnalysis
{
    Q_OBJECT
public:
    using MxCPUEAnalysis::MxCPUEAnalysis;

    int GetAnalysisKind() const override { return 3; }
    void ApplyPreset() override;
};

// Kind 4: the rates by month and mesh; its charts are those of its
// variables, the mean rates drawn with their intervals.
class MxCPUEByTimeAnalysis : public MxCPUEByGroupAnalysis
{
    Q_OBJECT
public:
    using MxCPUEByGroupAnalysis::MxCPUEByGroupAnalysis;

    int GetAnalysisKind() const override { return 4; }
    void ApplyPreset() override;
    IDiagramTarget* CreateDefaultChart(int index, int offset, int page) override;
};

// The analysis collection makes kinds 2, 3 and 4 from now on.
void RegisterCatchRateKinds();
