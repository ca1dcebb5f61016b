#include "analyses/AnalysisChart.h"

#include "analyses/Analysis.h"
#include "analyses/AnalysisChartAxis.h"
#include "charts/AnalysisSeries.h"
#include "charts/SeriesDialogRules.h"
#include "charts/Trend.h"

QList<int> AllowedXDimensions(int chartType)
{
    (void)chartType;
    return {};
}

QList<int> AllowedYDimensions(int chartType, int xDim)
{
    (void)chartType;
    (void)xDim;
    return {};
}

MxAnalysisChart* MxAnalysisChart::Create(QObject* collection, const XmlElement* node, const QString& caption,
                                         bool persistent, const QString& defaultTitle)
{
    return MxChart::Create<MxAnalysisChart>(collection, node, caption, persistent, defaultTitle, QString(),
                                            dynamic_cast<IMxAnalysisChartCollection*>(collection));
}

MxAnalysisChart::MxAnalysisChart(bool isNew, bool persistent, const QString& defaultTitle,
                                 IMxAnalysisChartCollection* collection)
    : MxChart(isNew, persistent, defaultTitle),
      m_collection(collection),
      m_analysis(collection ? collection->GetCollectionAnalysis() : nullptr)
{
    AddPages({{QStringLiteral("Chart type setup"), PageKey::AnalysisChartType}});
}

MxAnalysisChart::~MxAnalysisChart() = default;

void MxAnalysisChart::UpdateSeries() { MxChart::UpdateSeries(); }
void MxAnalysisChart::AddMeanVariables(int, MxVarIdList&) {}
void MxAnalysisChart::RemoveVariableSeries(const IMxReportVariable*) {}
MxAnalysisMetaSeries* MxAnalysisChart::CreateMetaSeries(AMxChartAxis*, const XmlElement*, int, std::unique_ptr<MxSeriesId>,
                                                        const QString&)
{
    return nullptr;
}
IMxCatchAnalysis* MxAnalysisChart::GetAnalysis() const { return m_analysis; }
std::unique_ptr<MxSeries> MxAnalysisChart::CreateSeries(QObject* owner, MxChartAxis* categoryAxis,
                                                        AMxMetaSeries* metaSeries, int seriesIndex)
{
    return std::make_unique<MxAnalysisSeries>(owner, categoryAxis, metaSeries, seriesIndex);
}
MxChartAxis* MxAnalysisChart::CreateAxis(int index, const XmlElement* node)
{
    return CreateAxisNode<MxAnalysisChartAxis>(index, node);
}
std::unique_ptr<MxTrend> MxAnalysisChart::CreateTrend(AMxMetaSeries* metaSeries)
{
    return MxChart::CreateTrend(metaSeries);
}
IMxChartAnalysis* MxAnalysisChart::GetChartAnalysis() const { return const_cast<MxAnalysisChart*>(this); }
MxAnalysisChartAxis* MxAnalysisChart::AnalysisAxis(int index) const
{
    return dynamic_cast<MxAnalysisChartAxis*>(GetAxis(index));
}
IDiagramParent* MxAnalysisChart::GetDiagramParent() const { return m_analysis; }
IGraphLayout* MxAnalysisChart::GetParentLayout() const { return nullptr; }
void MxAnalysisChart::SetPersistent(bool value) { MxChart::SetPersistent(value); }
MxChartOptionSet MxAnalysisChart::GetAvailableOptions() const { return MxChart::GetAvailableOptions(); }
void MxAnalysisChart::SetOption(int option, bool value) { MxChart::SetOption(option, value); }
bool MxAnalysisChart::GetOption(int option) const { return MxChart::GetOption(option); }
bool MxAnalysisChart::HasGrowthParameters() const { return false; }
double MxAnalysisChart::GetLinf() const { return 0; }
double MxAnalysisChart::GetK() const { return 0; }
MxGrowthParameters MxAnalysisChart::GetGrowthParameters() const { return {}; }
bool MxAnalysisChart::AxisHoldsVarKind(int, int) const { return false; }
bool MxAnalysisChart::IsPagesDimension(int) const { return false; }
bool MxAnalysisChart::GetLnBins(int) const { return false; }
IStatusDisplay* MxAnalysisChart::GetChartStatusDisplay() const { return nullptr; }
IGraphLayout* MxAnalysisChart::GetDefaultChartLayout() const { return nullptr; }
void MxAnalysisChart::SetCaption(const QString& text) { MxChart::SetCaption(text); }
void MxAnalysisChart::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    MxChart::Execute(action, Handled, ToChildren);
}
int MxAnalysisChart::GetIdScopeCount() const { return MxChart::GetIdScopeCount(); }
AMxDynamicCollection* MxAnalysisChart::GetIdScope(int index) const { return MxChart::GetIdScope(index); }
void MxAnalysisChart::Open(const XmlElement& node) { MxChart::Open(node); }
void MxAnalysisChart::Save(XmlElement& node) { MxChart::Save(node); }
void MxAnalysisChart::Teardown() { MxChart::Teardown(); }
void MxAnalysisChart::DropSeriesWithoutVariable() {}
void MxAnalysisChart::DeleteKeptChart() {}

MxAnalysisChart* CreateDefaultAnalysisChart(QObject*, int, int, const IMxReportVariable&, bool, const QString&)
{
    return nullptr;
}
