#include "selectivity/TBChart.h"

#include "charts/Trend.h"
#include "selectivity/CatchProbDiagramPlot.h"
#include "selectivity/ISelPlotAppParent.h"
#include "selectivity/SelPlotApp.h"
#include "selectivity/SelectivitySeries.h"
#include "selectivity/TBAxis.h"
#include "selectivity/TBMetaSeries.h"

MxSelPlotApp* SelPlotAppOf(const QObject* node)
{
    auto* parent = node ? dynamic_cast<ISelPlotAppParent*>(node->parent()) : nullptr;
    return parent ? parent->GetSelPlotApp() : nullptr;
}

TBChart::TBChart(bool isNew, bool persistent, const QString& defaultTitle) : MxChart(isNew, persistent, defaultTitle) {}

void TBChart::Create(const TNodeParams& params)
{
    if (auto* parent = dynamic_cast<ISelPlotAppParent*>(params.Owner))
        m_app = parent->GetSelPlotApp();
    AVisibleNodeComponentImpl::Create(params);
    if (!params.Node)
        ApplySettings();
}

int TBChart::GetGearOfCategory(const MxChartAxis* axis, int category) const
{
    const MxSeries* categories = axis ? axis->GetCategoryMxSeries() : nullptr;
    const int first = categories ? categories->GetFirstIndex() : 0;
    return first + category + (m_app ? m_app->FirstGear : 1);
}

// --- LFQChart -----------------------------------------------------------------------

LFQChart* LFQChart::Make(QObject* collection, const XmlElement* element, bool forExploreModel)
{
    return MakeChart<LFQChart>(collection, element, QString(), forExploreModel);
}

LFQChart::LFQChart(bool isNew, bool persistent, const QString& defaultTitle, bool forExploreModel)
    : TBChart(isNew, persistent, defaultTitle), m_forExploreModel(forExploreModel)
{
}

AMxMetaSeries* LFQChart::GetExploreModelSeries() const
{
    return nullptr;
}

std::unique_ptr<MxSeries> LFQChart::CreateSeries(QObject*, MxChartAxis*, AMxMetaSeries*, int)
{
    return nullptr;
}

MxChartAxis* LFQChart::CreateAxis(int index, const XmlElement* node)
{
    return TBChart::CreateAxis(index, node);
}

void LFQChart::ApplySettings() {}

// --- MeshVarChart ---------------------------------------------------------------------

MeshVarChart* MeshVarChart::Make(QObject* collection, const QString& caption, MeshVarKind kind, std::uint8_t statistic,
                                 AMxMetaSeries* exploreModel, const XmlElement* element)
{
    return MakeChart<MeshVarChart>(collection, element, caption, kind, statistic, exploreModel);
}

MeshVarChart::MeshVarChart(bool isNew, bool persistent, const QString& defaultTitle, MeshVarKind kind,
                           std::uint8_t statistic, AMxMetaSeries* exploreModel)
    : TBChart(isNew, persistent, defaultTitle), m_kind(kind), m_statistic(statistic), m_exploreModel(exploreModel)
{
}

std::unique_ptr<MxSeries> MeshVarChart::CreateSeries(QObject*, MxChartAxis*, AMxMetaSeries*, int)
{
    return nullptr;
}

MxChartAxis* MeshVarChart::CreateAxis(int index, const XmlElement* node)
{
    return TBChart::CreateAxis(index, node);
}

void MeshVarChart::ApplySettings() {}

// --- CatchCurveChart ----------------------------------------------------------------

CatchCurveChart* CatchCurveChart::Make(QObject* collection, int gear, const AMxTrend* exploreTrend)
{
    return MakeChart<CatchCurveChart>(collection, nullptr, QString(), gear, exploreTrend);
}

CatchCurveChart::CatchCurveChart(bool isNew, bool persistent, const QString& defaultTitle, int gear,
                                 const AMxTrend* exploreTrend)
    : TBChart(isNew, persistent, defaultTitle), m_gear(gear), m_exploreTrend(exploreTrend)
{
}

std::unique_ptr<MxSeries> CatchCurveChart::CreateSeries(QObject*, MxChartAxis*, AMxMetaSeries*, int)
{
    return nullptr;
}

MxChartAxis* CatchCurveChart::CreateAxis(int index, const XmlElement* node)
{
    return TBChart::CreateAxis(index, node);
}

void CatchCurveChart::ApplySettings() {}

// --- CatchProbChart -----------------------------------------------------------------

CatchProbChart* CatchProbChart::Make(QObject* collection, const XmlElement* element)
{
    return MakeChart<CatchProbChart>(collection, element, QString());
}

void CatchProbChart::BuildSeries() {}

std::unique_ptr<MxSeries> CatchProbChart::CreateSeries(QObject*, MxChartAxis*, AMxMetaSeries*, int)
{
    return nullptr;
}

MxChartAxis* CatchProbChart::CreateAxis(int index, const XmlElement* node)
{
    return TBChart::CreateAxis(index, node);
}

std::unique_ptr<MxCoordSystem> CatchProbChart::CreateCoordSystem(IMxCoordSystemPlot* plot, int xAxisIndex,
                                                                 int yAxisIndex, MxSeries* series, double extraValue)
{
    return std::make_unique<CatchProbCoordSystem>(plot, xAxisIndex, yAxisIndex, series, extraValue);
}

std::unique_ptr<MxIntervalAxis> CatchProbChart::CreateIntervalAxis(MxChartPlot* plot, MxChartAxis* chartAxis)
{
    return TBChart::CreateIntervalAxis(plot, chartAxis);
}

void CatchProbChart::ApplySettings() {}

// --- LFQFittedChart, LFQResidualChart -------------------------------------------------

LFQFittedChart* LFQFittedChart::Make(QObject* collection, const XmlElement* element)
{
    return MakeChart<LFQFittedChart>(collection, element, QString());
}

std::unique_ptr<MxSeries> LFQFittedChart::CreateSeries(QObject*, MxChartAxis*, AMxMetaSeries*, int)
{
    return nullptr;
}

MxChartAxis* LFQFittedChart::CreateAxis(int index, const XmlElement* node)
{
    return TBChart::CreateAxis(index, node);
}

void LFQFittedChart::ApplySettings() {}

LFQResidualChart* LFQResidualChart::Make(QObject* collection, const XmlElement* element)
{
    return MakeChart<LFQResidualChart>(collection, element, QString());
}

AMxMetaSeries* LFQResidualChart::GetResidualSeries() const
{
    return nullptr;
}

std::unique_ptr<MxSeries> LFQResidualChart::CreateSeries(QObject*, MxChartAxis*, AMxMetaSeries*, int)
{
    return nullptr;
}

MxChartAxis* LFQResidualChart::CreateAxis(int index, const XmlElement* node)
{
    return TBChart::CreateAxis(index, node);
}

void LFQResidualChart::ApplySettings() {}

// --- CatchCurveCorrectedChart ---------------------------------------------------------

CatchCurveCorrectedChart* CatchCurveCorrectedChart::Make(QObject* collection, std::int32_t rangeKind,
                                                         const XmlElement* element)
{
    return MakeChart<CatchCurveCorrectedChart>(collection, element, QString(), rangeKind);
}

CatchCurveCorrectedChart::CatchCurveCorrectedChart(bool isNew, bool persistent, const QString& defaultTitle,
                                                   std::int32_t rangeKind)
    : TBChart(isNew, persistent, defaultTitle), m_rangeKind(rangeKind)
{
}

std::unique_ptr<MxSeries> CatchCurveCorrectedChart::CreateSeries(QObject*, MxChartAxis*, AMxMetaSeries*, int)
{
    return nullptr;
}

MxChartAxis* CatchCurveCorrectedChart::CreateAxis(int index, const XmlElement* node)
{
    return TBChart::CreateAxis(index, node);
}

void CatchCurveCorrectedChart::ApplySettings() {}
