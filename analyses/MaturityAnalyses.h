#pragma once

// The maturity kinds: maturity by length (kind 7) with the maturity
// ogive, maturity by time (kind 8) and stages by sex (kind 9), each with
// its preset and, for kinds 8 and 9, one own chart per page: the
// percentage along the rows with the mean condition factor (kind 8) or
// mean length (kind 9) on the second Y axis.

#include "analyses/MacroAnalysis.h"

class MxMatByLengthAnalysis : public MxMacroAnalysis
{
    Q_OBJECT
public:
    using MxMacroAnalysis::MxMacroAnalysis;

    int GetAnalysisKind() const override { return 7; }
    void ApplyPreset() override;
    // The maturity ogive and its diagram; the first drawing after the run
    // makes the fits and gives one warning naming the series whose
    // logistic fit failed.
    void CreateExtraCharts() override;
    // "MatChart" and "MatDgr" are the ogive's chart and diagram.
    AVisibleNodeComponentImpl* CreateChartFromXml(MxDiagramTargetManager* owner,
                                                  const XmlElement& element) override;
};

class MxMatByTimeAnalysis : public MxMacroAnalysis
{
    Q_OBJECT
public:
    using MxMacroAnalysis::MxMacroAnalysis;

    int GetAnalysisKind() const override { return 8; }
    void ApplyPreset() override;
    // One own chart, "Mat", ahead of the ad-hoc ones.
    int GetDefaultChartCount() const override;
    QString GetDefaultChartName(int index, int offset) const override;
    IDiagramTarget* CreateDefaultChart(int index, int offset, int page) override;
};

class MxStagesBySexAnalysis : public MxMacroAnalysis
{
    Q_OBJECT
public:
    using MxMacroAnalysis::MxMacroAnalysis;

    int GetAnalysisKind() const override { return 9; }
    void ApplyPreset() override;
    // One own chart, "Gonadal stages", ahead of the ad-hoc ones.
    int GetDefaultChartCount() const override;
    QString GetDefaultChartName(int index, int offset) const override;
    IDiagramTarget* CreateDefaultChart(int index, int offset, int page) override;
};

// The analysis collection makes kinds 7, 8 and 9 from now on.
void RegisterMaturityKinds();
