#include "analyses/AnalysisChartAxis.h"

#include "analyses/Analysis.h"
#include "analyses/AxisInfo.h"
#include "charts/AnalysisSeries.h"
#include "charts/Chart.h"
#include "charts/SeriesId.h"

MxAnalysisChartAxis::MxAnalysisChartAxis(IChart* chart, int axisIndex)
    : MxChartAxis(chart, axisIndex), m_analysisChart(dynamic_cast<IAnalysisChart*>(chart))
{
}

MxAnalysisChartAxis::~MxAnalysisChartAxis() = default;

void MxAnalysisChartAxis::SetSeriesId(std::unique_ptr<MxSeriesId> id)
{
    if (id.get() == m_seriesId.get()) {
        (void)id.release();
        return;
    }
    m_seriesId = std::move(id);
}
void MxAnalysisChartAxis::SetIndexSeriesId(std::unique_ptr<MxSeriesId> id)
{
    if (id.get() == m_indexSeriesId.get()) {
        (void)id.release();
        return;
    }
    m_indexSeriesId = std::move(id);
}
int MxAnalysisChartAxis::GetGroupCount(int) const { return 0; }
void MxAnalysisChartAxis::Setup(int, int, int, int, int, const QString&, int) {}
MxAnalysisMetaSeries* MxAnalysisChartAxis::AddSeries(int, int, int, const QString&, int) { return nullptr; }
MxCatchAnalysis* MxAnalysisChartAxis::GetCatchAnalysis() const { return nullptr; }
MxAxisInfo* MxAnalysisChartAxis::GetReportAxis() const { return nullptr; }
bool MxAnalysisChartAxis::IsDateAxis() const { return false; }
bool MxAnalysisChartAxis::IsTimeOfDayAxis() const { return false; }
int MxAnalysisChartAxis::GetTimeType() const { return 0; }
int MxAnalysisChartAxis::GetTimeOfDayType() const { return 0; }
int MxAnalysisChartAxis::GetCategoryCount() const { return 0; }
int MxAnalysisChartAxis::GetIntervalStep() const { return MxChartAxis::GetIntervalStep(); }
int MxAnalysisChartAxis::GetIntervalPower() const { return MxChartAxis::GetIntervalPower(); }
bool MxAnalysisChartAxis::GetScaleCategories() const { return MxChartAxis::GetScaleCategories(); }
bool MxAnalysisChartAxis::GetShowIntervalValues() const { return MxChartAxis::GetShowIntervalValues(); }
QString MxAnalysisChartAxis::GetIntervalSeriesCaption() const { return m_indexSeriesCaption; }
QString MxAnalysisChartAxis::GetLabelText() const { return MxChartAxis::GetLabelText(); }
void MxAnalysisChartAxis::BeginCache() { MxChartAxis::BeginCache(); }
void MxAnalysisChartAxis::EndCache() { MxChartAxis::EndCache(); }
void MxAnalysisChartAxis::SetOption(int option, bool value) { MxChartAxis::SetOption(option, value); }
AVisibleNodeComponentImpl* MxAnalysisChartAxis::CreateChild(const XmlElement& element)
{
    return MxChartAxis::CreateChild(element);
}
void MxAnalysisChartAxis::Open(const XmlElement& node) { MxChartAxis::Open(node); }
void MxAnalysisChartAxis::Save(XmlElement& node) { MxChartAxis::Save(node); }
void MxAnalysisChartAxis::Teardown() { MxChartAxis::Teardown(); }
QString MxAnalysisChartAxis::VariableCaptionOf(const MxSeriesId*) const { return QString(); }
QString MxAnalysisChartAxis::AutomaticLabel() const { return QString(); }
void MxAnalysisChartAxis::CheckMeanVariables(int, bool) {}
