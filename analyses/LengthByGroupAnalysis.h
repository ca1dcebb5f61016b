#pragma once

// The length-by-group analyses: length-frequency distributions by mesh
// (kind 5, "Length by gear") or by month and year (kind 6, "Length by
// time").  Besides the preset table they carry
//   - a connected length-probability file: after each walk the numbers of
//     every length class are divided by the class's retention probability
//     (SelectivityCorrection.h), before the table is recalculated;
//   - von Bertalanffy growth parameters, which their charts use to draw
//     growth curves and to turn lengths into relative ages;
//   - two charts of their own ahead of the ad-hoc ones: the length-
//     frequency figure ("LFQ") and the catch curve, whose trend fits the
//     descending limb (CatchCurveChart.h);
//   - the pages "von Bertalanffy" and "Selectivity".
//
// The analysis manager makes them by kind (RegisterLengthByGroupKinds):
//   auto* a = manager->CreateAnalysisOfKind(5, nullptr);   // preset
//   dynamic_cast<ISelProbFile*>(a)->SetSelectivityFile(path);
//   a->RunAnalysis();                                        // corrected

#include "analyses/IGrowthParameters.h"
#include "analyses/ISelProbFile.h"
#include "analyses/LengthProb.h"
#include "analyses/MacroAnalysis.h"
#include "analyses/VBGFPar.h"

class MxLengthByGroupAnalysis : public MxMacroAnalysis,
                                public IGrowthParameters,
                                public ISelProbFile,
                                public IGrowthParametersOwner
{
    Q_OBJECT
public:
    // The own charts, numbered ahead of the ad-hoc ones.
    enum OwnChart : int { LfqChart = 0, CatchCurveChart = 1, OwnChartCount = 2 };

    explicit MxLengthByGroupAnalysis(IMxAnalysisManager* manager);
    ~MxLengthByGroupAnalysis() override;

    // The Data field that groups the columns, and its column's node id.
    virtual int GetGroupFieldNo() const = 0;
    virtual int GetGroupColumnId() const = 0;

    const MxLengthProb& Probabilities() const { return m_probabilities; }

    // --- ISelProbFile -----------------------------------------------------
    QString GetSelectivityFile() const override { return m_probabilities.FileName(); }
    void SetSelectivityFile(const QString& path) override { m_probabilities.ReadSelectivityFile(path); }

    // --- IGrowthParameters (the analysis' growth getters answer the same) --
    double GetLinf() const override { return m_growth.Loo; }
    double GetK() const override { return m_growth.K; }
    double GetSS() const override { return m_growth.SS; }
    double GetSL() const override { return m_growth.SL; }
    double GetC() const override { return m_growth.C; }
    double GetWP() const override { return m_growth.WP; }
    double GetT0() const override { return m_growth.t0; }
    bool GetUseT0() const override { return m_growth.UseT0; }
    bool GetSeasonal() const override { return m_growth.Seasonal; }
    double GetGrowthK() const override { return m_growth.K; }
    double GetGrowthSS() const override { return m_growth.SS; }
    double GetGrowthSL() const override { return m_growth.SL; }
    double GetGrowthC() const override { return m_growth.C; }
    double GetGrowthWP() const override { return m_growth.WP; }
    double GetGrowthT0() const override { return m_growth.t0; }
    bool GetGrowthUseT0() const override { return m_growth.UseT0; }
    bool GetGrowthSeasonal() const override { return m_growth.Seasonal; }
    // IGrowthParametersOwner: what the "von Bertalanffy" page edits.
    MxVBGFPar& GrowthParameters() override { return m_growth; }

    // --- the kind's hooks -------------------------------------------------
    void ApplyPreset() override;
    // On the rows also the conversion factor's reciprocal sum and the mean
    // date, which the length-frequency export reads.
    void CollectRequiredVariables(int axisIndex, MxVarIdList& list) override;
    // The correction for gear selectivity, then the recalculation.
    void AfterSpool() override;
    IDiagramTarget* CreateDefaultChart(int index, int offset, int page) override;
    int GetDefaultChartCount() const override;
    QString GetDefaultChartName(int index, int offset) const override;
    // "Catcur" is a catch curve; the rest as any analysis reads them.
    AVisibleNodeComponentImpl* CreateChartFromXml(MxDiagramTargetManager* owner,
                                                  const XmlElement& element) override;

    // The length-frequency figure and the catch curve of a page (-1 the
    // total), made in the chart collection; none when they cannot be made.
    MxAnalysisChart* CreateLfqFigure(int page);
    MxAnalysisChart* CreateCatchCurve(int page);

    // --- node -------------------------------------------------------------
    // The general content, then "lpf" and the child "VBGF".
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;

private:
    MxLengthProb m_probabilities;
    MxVBGFPar m_growth;
};

// Kind 5: the columns are the meshes.
class MxLengthByMeshAnalysis : public MxLengthByGroupAnalysis
{
    Q_OBJECT
public:
    using MxLengthByGroupAnalysis::MxLengthByGroupAnalysis;
    int GetAnalysisKind() const override { return 5; }
    int GetGroupFieldNo() const override;
    int GetGroupColumnId() const override;
};

// Kind 6: the columns are months, the pages years.
class MxLengthByMonthAnalysis : public MxLengthByGroupAnalysis
{
    Q_OBJECT
public:
    using MxLengthByGroupAnalysis::MxLengthByGroupAnalysis;
    int GetAnalysisKind() const override { return 6; }
    int GetGroupFieldNo() const override;
    int GetGroupColumnId() const override;
    void ApplyPreset() override;
};

// Registers the makers of kinds 5 and 6 with the analysis manager.
void RegisterLengthByGroupKinds();
