#pragma once

// The length-weight relationship (kind 10): a walk over the Data table
// collects (length, weight, number) of the individually measured fish that
// pass four restrictions, and two fixed charts show them, each in its own
// diagram on a page of the analysis window: weight against length with a
// fitted power curve and its outliers, and Fulton's condition factor
// against length.  No summary table is filled.  The fitted coefficients of
// the last run over one species are kept for the whole program, to be
// copied to the clipboard (9035) or written into that species' row of the
// Species table (9030).
//
//   auto* a = CreateNode<MxLeWeRelAnalysis>({.Owner = &owner}, &owner);
//   a->RunAnalysis();
//   LengthWeightCoefficients().A;   // a of W = a L^b, when Available

#include <memory>
#include <vector>

#include <QPointer>

#include "analyses/Analysis.h"
#include "analyses/LengthWeightCharts.h"
#include "queries/DataSpooler.h"

class TDataRecordAccess;

// The coefficients of the last run of any length-weight analysis, shared by
// the whole program.
struct MxLengthWeightCoefficients
{
    bool Available = false;
    // The code of the one species the run collected.
    QString Species;
    double A = 0;
    double B = 0;
    double R2 = 0;
    int N = 0;
};

MxLengthWeightCoefficients& LengthWeightCoefficients();
// Back to the state of a program just started (tests).
void ResetLengthWeightCoefficients();

class ILeWeAnalysis
{
public:
    virtual ~ILeWeAnalysis() = default;
    virtual bool GetNumberIsOne() const = 0;
    virtual bool GetRankIsZero() const = 0;
    virtual bool GetLengthAboveZero() const = 0;
    virtual bool GetWeightAboveZero() const = 0;
    virtual double GetOutlierDeviation() const = 0;
    virtual void SetNumberIsOne(bool value) = 0;
    virtual void SetRankIsZero(bool value) = 0;
    virtual void SetLengthAboveZero(bool value) = 0;
    virtual void SetWeightAboveZero(bool value) = 0;
    virtual void SetOutlierDeviation(double value) = 0;
    virtual void RefreshView() = 0;
    virtual void RunAnalysis() = 0;
};

// The collected points: length in cm, weight of one individual in g and the
// record's Number, index-aligned.
struct MxLengthWeightPoints
{
    std::vector<double> Lengths;
    std::vector<double> Weights;
    std::vector<double> Numbers;
    std::size_t Count() const { return Lengths.size(); }
};

class MxLeWeRelAnalysis;

// The walk of a run: records the query selects that are not an empty catch
// and pass the restrictions become points.  The points and the field ranges
// go to fresh stores, which the analysis takes only when the walk is
// complete.
class MxLeWeSpooler : public MxDataSpoolerBase
{
    Q_OBJECT
public:
    MxLeWeSpooler(MxLeWeRelAnalysis& analysis, bool silent);
    ~MxLeWeSpooler() override;

    MxLengthWeightPoints& Points() { return m_points; }

protected:
    void BeginSpool(bool keepPosition) override;
    bool SpoolRecord() override;

private:
    MxLeWeRelAnalysis& m_analysis;
    TDataSourceTable* m_source = nullptr;
    std::unique_ptr<TDataRecordAccess> m_record;
    MxLengthWeightPoints m_points;
    bool m_numberIsOne = true;
    bool m_rankIsZero = true;
    bool m_lengthAboveZero = true;
    bool m_weightAboveZero = true;
    int m_numberField = 0;
    int m_rankField = 0;
    int m_lengthField = 0;
    int m_weightField = 0;
    double m_lengthToCm = 1;
    double m_weightToGram = 1;
};

// The silent walk over the Species table that writes the shared
// coefficients into the row of their species (9030).
class MxLeWeRelAnalysisSpooler : public MxTableSpooler
{
    Q_OBJECT
public:
    explicit MxLeWeRelAnalysisSpooler(IMxDBTable* species);
    bool Written() const { return m_written; }

protected:
    bool SpoolRecord() override;

private:
    bool m_written = false;
};

class MxLeWeRelAnalysis : public MxCatchAnalysis, public ILeWeAnalysis
{
    Q_OBJECT
public:
    static constexpr int kKind = 10;
    static constexpr double kDefaultOutlierDeviation = 20;

    explicit MxLeWeRelAnalysis(IMxAnalysisManager* manager);
    ~MxLeWeRelAnalysis() override;

    // --- ILeWeAnalysis ---------------------------------------------------
    bool GetNumberIsOne() const override { return m_numberIsOne; }
    bool GetRankIsZero() const override { return m_rankIsZero; }
    bool GetLengthAboveZero() const override { return m_lengthAboveZero; }
    bool GetWeightAboveZero() const override { return m_weightAboveZero; }
    // The outlier deviation (percent) of the weight chart's trend; 20
    // without the chart.
    double GetOutlierDeviation() const override;
    // The weight chart's first series shows sample sizes while single
    // records are not required.
    void SetNumberIsOne(bool value) override;
    void SetRankIsZero(bool value) override { m_rankIsZero = value; }
    void SetLengthAboveZero(bool value) override { m_lengthAboveZero = value; }
    void SetWeightAboveZero(bool value) override { m_weightAboveZero = value; }
    void SetOutlierDeviation(double value) override;
    void RefreshView() override;
    // The walk, the charts, then the shared coefficients.  A walk that
    // fails leaves the points, the charts and the coefficients as they were.
    void RunAnalysis() override;

    // --- the run's results -----------------------------------------------
    const MxLengthWeightPoints& Points() const { return m_points; }
    // The species code of the collected points when all are of one
    // species; empty otherwise.
    QString SpeciesOfData() const;
    // Fills the shared coefficients from the weight chart's fit.
    void ReadLengthWeightCoefficients();
    // 9035: the coefficients as text on the clipboard.
    void CopyLengthWeightCoefficients();
    // 9030: the coefficients into the Species row of their species.
    void TransferLengthWeightCoefficients();

    MxLengthWeightChart* WeightChart() const { return m_weightChart.data(); }
    MxLengthConditionChart* ConditionChart() const { return m_conditionChart.data(); }
    MxLengthWeightDiagram* WeightDiagram() const { return m_weightDiagram.data(); }
    MxLengthConditionDiagram* ConditionDiagram() const { return m_conditionDiagram.data(); }

    // --- MxCatchAnalysis -------------------------------------------------
    int GetAnalysisKind() const override { return kKind; }
    bool GetChartsAllowed() const override { return false; }
    int GetFrameCount() const override;
    AVisibleNodeComponentImpl* CreateChild(const XmlElement& element) override;
    // "LeWe" and "LeCon" are read from the element; the two diagrams are
    // made anew.
    AVisibleNodeComponentImpl* CreateChartFromXml(MxDiagramTargetManager* owner,
                                                  const XmlElement& element) override;
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void GetActionIds(QList<int>& ids) override;
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;
    void PropertiesChanged() override;

protected:
    void Create(const TNodeParams& params) override;
    void Initialize(const XmlElement* node) override;
    void Teardown() override;

private:
    friend class MxLeWeSpooler;
    void createMissingCharts();
    void addDiagramPages();

    bool m_numberIsOne = true;
    bool m_rankIsZero = true;
    bool m_lengthAboveZero = true;
    bool m_weightAboveZero = true;
    MxLengthWeightPoints m_points;
    // Held weakly: a diagram the user deletes is simply gone.
    QPointer<MxLengthWeightChart> m_weightChart;
    QPointer<MxLengthConditionChart> m_conditionChart;
    QPointer<MxLengthWeightDiagram> m_weightDiagram;
    QPointer<MxLengthConditionDiagram> m_conditionDiagram;
    bool m_weightDiagramRead = false;
};

// Makes kind 10 in the analysis collection.
void InstallLengthWeightAnalysis();
