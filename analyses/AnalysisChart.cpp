/*
 * Ties a chart to a catch analysis: its series show report variables, its growth and layout
 * answers come from the analysis, and its view is a page of the analysis window. A series refers
 * to its variable only by report axis index and node id, so UpdateSeries and InvalidateSeries
 * first drop the ids that no longer resolve, while the variableRemoving signal drops those of a
 * single variable. The analysis pointer comes from the collection at construction, is listened to
 * from Initialize on and is cleared in Teardown. The default chart built at the end uses the same
 * ids and axes.
 */
#include "analyses/AnalysisChart.h"

#include <algorithm>

#include "analyses/Analysis.h"
#include "analyses/AnalysisChartAxis.h"
#include "analyses/AxisInfo.h"
#include "analyses/ReportVariable.h"
#include "charts/diagrams/AnalysisSeries.h"
#include "charts/diagrams/IPagedView.h"
#include "charts/series/SeriesDialogRules.h"
#include "charts/series/SeriesId.h"
#include "charts/trends/Trend.h"
#include "core/base/Error.h"
#include "core/base/MessageService.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/ModelInterfaces.h"
#include "core/nodes/View.h"
#include "core/store/StdSchema.h"
#include "core/base/ProcessHooks.h"

namespace {

MxAnalysisChart::ViewFactory& AnalysisChartViewFactory()
{
    // The reference leads to the stored factory itself, so SetViewFactory assigns through it and
    // CreateView reads what was assigned.
    static ProcessHook<MxAnalysisChart::ViewFactory> factory;
    return *factory;
}

// The analysis window's pages; none while the analysis shows no window.
IPagedView* PagedViewOfAnalysis(const MxCatchAnalysis* analysis)
{
    // A view that is not paged gives null just like a missing analysis, so callers need only one
    // check.
    return analysis ? dynamic_cast<IPagedView*>(analysis->GetView()) : nullptr;
}

// The series ids of an axis and its meta-series stand for a report
// variable by its axis and node id.
bool NamesVariable(const MxSeriesId* id, int varAxis, int nodeId)
{
    return id && id->GetVarAxis() == varAxis && id->GetVarNodeId() == nodeId;
}

// Null for a meta-series that is not an analysis one. NamesVariable takes null as no match and
// DropSeriesWithoutVariable skips it, so such series survive both clean-ups.
MxSeriesId* MetaSeriesIdOf(AMxMetaSeries* meta)
{
    auto* analysisMeta = dynamic_cast<IMxAnalysisMetaSeries*>(meta);
    return analysisMeta ? analysisMeta->GetSeriesId() : nullptr;
}

void FreeMetaSeries(AMxMetaSeries* meta)
{
    if (auto* node = dynamic_cast<AVisibleNodeComponentImpl*>(meta))
        node->Free();
}

}  // namespace

// --- tables -------------------------------------------------------------------

QList<int> AllowedXDimensions(int chartType)
{
    return DimensionTableXDims(chartType);
}

// Only the two multiple-Y types have a choice of Y dimension, and it depends on the X dimension
// already picked; other types get an empty list.
QList<int> AllowedYDimensions(int chartType, int xDim)
{
    if (chartType != PlotType::CategoryMultipleY && chartType != PlotType::ScatterMultipleY)
        return {};
    return DimensionTableYDims(chartType, xDim);
}

// Only the kind and the counting base vary between calls; the statistic is fixed at msMean and the
// remaining parts of the id are constants.
MxVarId ChartMeanVarId(int kind, MxCalcBy calcBy)
{
    MxVarId key;
    MakeVarId(static_cast<MxVarKind>(kind), msMean, calcBy, 0, 0, 0, vkNone, false, false, pbPage, 0, nullptr,
              key);
    return key;
}

// --- construction ---------------------------------------------------------------

MxAnalysisChart* MxAnalysisChart::Create(QObject* collection, const XmlElement* node, const QString& caption,
                                         bool persistent, const QString& defaultTitle)
{
    // The collection is passed twice, as the owning object and as the chart collection interface.
    // One that lacks the interface arrives as null, which leaves the chart without an analysis as
    // well.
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

void MxAnalysisChart::SetViewFactory(ViewFactory factory)
{
    AnalysisChartViewFactory() = std::move(factory);
}

// The factory is looked up at each call, so a newly set one affects only views created afterwards.
// With none set the chart has no view.
TView* MxAnalysisChart::CreateView()
{
    return AnalysisChartViewFactory() ? AnalysisChartViewFactory()(*this) : nullptr;
}

// The chart is the context object of the connection, so Qt drops the lambda, which captures this,
// no later than the chart's destruction.
void MxAnalysisChart::Initialize(const XmlElement* node)
{
    MxChart::Initialize(node);
    // A report variable that goes takes its series out of every chart.
    if (m_analysis)
        connect(m_analysis, &MxCatchAnalysis::variableRemoving, this,
                [this](IMxReportVariable* variable) { RemoveVariableSeries(variable); });
}

// The page is found through the analysis, so the pointer may be cleared only after the page is
// removed. It is already null when the base class tears down, so overrides called from there see
// no analysis.
void MxAnalysisChart::Teardown()
{
    if (m_analysis) {
        // The null signal and slot act as wildcards: this cuts all connections from the analysis
        // to this chart, not just variableRemoving.
        disconnect(m_analysis, nullptr, this, nullptr);
        // The page goes before the view it shows.
        if (IPagedView* paged = PagedViewOfAnalysis(m_analysis); paged && GetView()) {
            // A negative index means the view is not among the pages, and then there is nothing to
            // remove.
            const int index = paged->IndexOfView(GetView());
            if (index >= 0)
                paged->RemoveView(index);
        }
    }
    m_analysis = nullptr;
    MxChart::Teardown();
}

// --- IAnalysisChart -----------------------------------------------------------

void MxAnalysisChart::UpdateSeries()
{
    // Stale ids go first, so the base class works only with series whose variable can still be
    // found.
    DropSeriesWithoutVariable();
    MxChart::UpdateSeries();
}

void MxAnalysisChart::InvalidateSeries()
{
    DropSeriesWithoutVariable();
    MxChart::InvalidateSeries();
}

// Looks each id up in the analysis. For example, an id with axis 1 and node 7 stays only while
// report axis 1 finds a variable with id 7.
void MxAnalysisChart::DropSeriesWithoutVariable()
{
    auto hasVariable = [this](const MxSeriesId* id) {
        // Without an analysis no id resolves, so a call in that state drops all series that carry
        // one.
        MxAxisInfo* axis = m_analysis && id ? m_analysis->Axis(id->GetVarAxis()) : nullptr;
        return axis && axis->FindVariableById(id->GetVarNodeId()) != nullptr;
    };
    for (int i = 0; i < 3; ++i) {
        MxAnalysisChartAxis* axis = AnalysisAxis(i);
        if (!axis)
            continue;
        // A null id also fails hasVariable, so it is tested first to avoid resetting an id that is
        // already empty.
        if (axis->GetSeriesId() && !hasVariable(axis->GetSeriesId()))
            axis->SetSeriesId(nullptr);
        if (axis->GetIndexSeriesId() && !hasVariable(axis->GetIndexSeriesId()))
            axis->SetIndexSeriesId(nullptr);
        // Looping over a copy keeps the iterators valid if freeing a meta-series takes it out of
        // the axis's own list.
        const QList<AMxMetaSeries*> list = axis->GetSeriesList();
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (MxSeriesId* id = MetaSeriesIdOf(*it); id && !hasVariable(id))
                FreeMetaSeries(*it);
    }
}

// Compares keys instead of looking the variable up, so it works whether or not the analysis still
// lists the variable. Axis and node id must both match: removing node 7 of report axis 1 leaves a
// series for node 7 of axis 2 alone.
void MxAnalysisChart::RemoveVariableSeries(const IMxReportVariable* variable)
{
    // A variable without a report axis has no complete key, so nothing can be matched.
    IMxAxisInfo* reportAxis = variable ? variable->GetAxis() : nullptr;
    if (!reportAxis)
        return;
    const int varAxis = reportAxis->GetAxisIndex();
    const int nodeId = variable->GetNodeId();
    for (int i = 0; i < 3; ++i) {
        MxAnalysisChartAxis* axis = AnalysisAxis(i);
        if (!axis)
            continue;
        const QList<AMxMetaSeries*> list = axis->GetSeriesList();
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (NamesVariable(MetaSeriesIdOf(*it), varAxis, nodeId))
                FreeMetaSeries(*it);
        if (NamesVariable(axis->GetIndexSeriesId(), varAxis, nodeId))
            axis->SetIndexSeriesId(nullptr);
        if (NamesVariable(axis->GetSeriesId(), varAxis, nodeId))
            axis->SetSeriesId(nullptr);
    }
}

// Adds the means that category axes need. The variables go to the report axis axisIndex, but their
// kind comes from the group key of the opposite axis, and only if a chart axis shows categories of
// that opposite dimension.
void MxAnalysisChart::AddMeanVariables(int axisIndex, MxVarIdList& list)
{
    if (!m_analysis)
        return;
    const int dimension = OppositeAxis(axisIndex);
    MxAxisInfo* reportAxis = m_analysis->Axis(dimension);
    if (!reportAxis)
        return;
    AMxProjectProperties* properties = m_analysis->GetProjectProperties();
    IMxDBTable* table = m_analysis->GetDataTable();
    // Three kinds also need their project property switched on, and missing properties count as
    // off. Whatever passes must still have a column in the data table, so without a table no kind
    // is available.
    auto kindAvailable = [&](int kind) {
        if (kind == vkNone || kind == vkDate)
            return false;
        if ((kind == vkGonadalStage && !(properties && properties->GetHasGonadalStage()))
            || (kind == vkLength && !(properties && properties->GetHasLength()))
            || (kind == vkSampleRaising2 && !(properties && properties->GetHasDuration())))
            return false;
        return table && table->GetPredefinedColumn(VarKindToDataField(kind)) != nullptr;
    };
    for (int i = 0; i < 3; ++i) {
        MxAnalysisChartAxis* axis = AnalysisAxis(i);
        if (!axis || !axis->IsCategoryAxis() || axis->GetDimension() != dimension)
            continue;
        const int kind = DataFieldToVarKind(reportAxis->GetGroupKeyId());
        if (kindAvailable(kind))
            m_analysis->AddVariableWithDependencies(axisIndex, ChartMeanVarId(kind, reportAxis->GetCountingBase()),
                                                    list);
    }
}

// Ownership of the id moves on to the new meta-series.
MxAnalysisMetaSeries* MxAnalysisChart::CreateMetaSeries(AMxChartAxis* owner, const XmlElement* node, int number,
                                                        std::unique_ptr<MxSeriesId> id, const QString& caption)
{
    return MxMetaSeries::Create<MxAnalysisMetaSeries>(owner, number, caption, node, std::move(id));
}

// --- IAnalysisMember, factories -----------------------------------------------

IMxCatchAnalysis* MxAnalysisChart::GetAnalysis() const
{
    return m_analysis;
}

std::unique_ptr<MxSeries> MxAnalysisChart::CreateSeries(QObject* owner, MxChartAxis* categoryAxis,
                                                        AMxMetaSeries* metaSeries, int seriesIndex)
{
    return std::make_unique<MxAnalysisSeries>(owner, categoryAxis, metaSeries, seriesIndex);
}

// AnalysisAxis casts to this type, and the loops over the axes skip whatever fails that cast, so
// the axes have to be created as MxAnalysisChartAxis.
MxChartAxis* MxAnalysisChart::CreateAxis(int index, const XmlElement* node)
{
    return CreateAxisNode<MxAnalysisChartAxis>(index, node);
}

std::unique_ptr<MxTrend> MxAnalysisChart::CreateTrend(AMxMetaSeries* metaSeries)
{
    return MxTrend::Create<MxDefaultTrend>(metaSeries);
}

// Returns null rather than an object that would answer only zeros. The const_cast is needed
// because the getter is const while the interface it returns is not.
IMxChartAnalysis* MxAnalysisChart::GetChartAnalysis() const
{
    return m_analysis ? const_cast<MxAnalysisChart*>(this) : nullptr;
}

// Captions of the series on both Y axes are rebuilt from their ids, which overwrites whatever they
// held before.
void MxAnalysisChart::UpdateCategoryNames()
{
    for (int index : {ChartAxisIndex::Y, ChartAxisIndex::SecondY}) {
        MxChartAxis* axis = GetAxis(index);
        if (!axis)
            continue;
        for (AMxMetaSeries* meta : axis->GetSeriesList())
            if (auto* node = dynamic_cast<AVisibleNodeComponentImpl*>(meta))
                node->SetCaption(SeriesLegendName(MetaSeriesIdOf(meta), true));
    }
}

MxAnalysisChartAxis* MxAnalysisChart::AnalysisAxis(int index) const
{
    return dynamic_cast<MxAnalysisChartAxis*>(GetAxis(index));
}

IDiagramParent* MxAnalysisChart::GetDiagramParent() const
{
    return m_analysis;
}

IGraphLayout* MxAnalysisChart::GetParentLayout() const
{
    return GetDefaultChartLayout();
}

// Persistence spreads one way: keeping the chart also keeps the diagrams that link to it, while
// making it temporary again leaves them as they are.
void MxAnalysisChart::SetPersistent(bool value)
{
    if (value == GetPersistent())
        return;
    MxChart::SetPersistent(value);
    if (!value || !m_collection)
        return;
    for (IDiagram* diagram : m_collection->GetLinkingDiagrams(this))
        if (auto* target = dynamic_cast<IDiagramTarget*>(diagram))
            target->SetPersistent(true);
}

// --- options ------------------------------------------------------------------

MxChartOptionSet MxAnalysisChart::GetAvailableOptions() const
{
    MxChartOptionSet set = MxChart::GetAvailableOptions();
    MxAnalysisChartAxis* x = AnalysisAxis(ChartAxisIndex::X);
    // The option is offered only if there is more than one page to combine: with GetGroupCount(2)
    // at 1 it is left out, at 3 it is included.
    if (x && x->GetDimension() == 1 && x->GetGroupCount(2) > 1)
        set.include(coAllPages);
    return set;
}

bool MxAnalysisChart::GetOption(int option) const
{
    return option == coAllPages ? m_allPages : MxChart::GetOption(option);
}

void MxAnalysisChart::SetOption(int option, bool value)
{
    if (option != coAllPages) {
        MxChart::SetOption(option, value);
        return;
    }
    // Compared before the assignment, since the old value is lost afterwards. Switching on widens
    // the X range; switching off leaves that range in place. Series are rebuilt only on a real
    // change, but the refresh always follows.
    const bool changed = m_allPages != value;
    m_allPages = value;
    if (changed && value)
        if (MxChartAxis* x = GetAxis(ChartAxisIndex::X)) {
            // Every category of every page.
            x->SetMin(0);
            x->SetMax(1000000);
        }
    if (changed)
        UpdateSeries();
    Refresh();
}

// --- IMxChartAnalysis ---------------------------------------------------------

bool MxAnalysisChart::HasGrowthParameters() const
{
    return m_analysis && m_analysis->HasGrowthParameters();
}

// Zero also stands for no analysis, so HasGrowthParameters is the way to tell whether the value
// means anything.
double MxAnalysisChart::GetLinf() const
{
    return m_analysis ? m_analysis->GetLinf() : 0;
}

double MxAnalysisChart::GetK() const
{
    return m_analysis ? m_analysis->GetGrowthK() : 0;
}

// Gives a snapshot: later changes in the analysis do not reach a structure already returned.
// Without an analysis it keeps its default values.
MxGrowthParameters MxAnalysisChart::GetGrowthParameters() const
{
    MxGrowthParameters p;
    if (!m_analysis)
        return p;
    p.Linf = m_analysis->GetLinf();
    p.K = m_analysis->GetGrowthK();
    p.StartLength = m_analysis->GetGrowthSL();
    p.StartSample = m_analysis->GetGrowthSS();
    p.C = m_analysis->GetGrowthC();
    p.WP = m_analysis->GetGrowthWP();
    p.T0 = m_analysis->GetGrowthT0();
    p.Seasonal = m_analysis->GetGrowthSeasonal();
    p.UseT0 = m_analysis->GetGrowthUseT0();
    return p;
}

// The question goes to the report axis behind the chart axis; if either is missing the answer is
// false.
bool MxAnalysisChart::AxisHoldsVarKind(int chartAxisIndex, int varKind) const
{
    MxAnalysisChartAxis* axis = AnalysisAxis(chartAxisIndex);
    MxAxisInfo* reportAxis = axis ? axis->GetReportAxis() : nullptr;
    return reportAxis && reportAxis->FindVariableByKind(varKind) != nullptr;
}

bool MxAnalysisChart::IsPagesDimension(int chartAxisIndex) const
{
    MxAnalysisChartAxis* axis = AnalysisAxis(chartAxisIndex);
    return axis && axis->GetDimension() == 2;
}

bool MxAnalysisChart::GetLnBins(int chartAxisIndex) const
{
    MxAnalysisChartAxis* axis = AnalysisAxis(chartAxisIndex);
    MxAxisInfo* reportAxis = axis ? axis->GetReportAxis() : nullptr;
    return reportAxis && reportAxis->GetLnBins();
}

IStatusDisplay* MxAnalysisChart::GetChartStatusDisplay() const
{
    return m_analysis ? m_analysis->GetStatusDisplay() : nullptr;
}

IGraphLayout* MxAnalysisChart::GetDefaultChartLayout() const
{
    AMxProjectProperties* properties = m_analysis ? m_analysis->GetProjectProperties() : nullptr;
    return properties ? properties->GetGraphLayout() : nullptr;
}

// --- node ---------------------------------------------------------------------

void MxAnalysisChart::SetCaption(const QString& text)
{
    // The page update below receives only the view, not the text, so the caption has to be set
    // before it.
    MxChart::SetCaption(text);
    if (IPagedView* paged = PagedViewOfAnalysis(m_analysis); paged && GetView())
        paged->UpdateViewCaption(GetView());
}

// A command that arrives already handled skips the cases here, yet the base class is called either
// way and sees the final state of the flag.
void MxAnalysisChart::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (!Handled) {
        switch (action.Id()) {
        case CommandId::View:
            if (IPagedView* paged = PagedViewOfAnalysis(m_analysis); paged && GetView())
                paged->SelectView(GetView());
            Handled = true;
            break;
        case CommandId::Delete:
            // Marked handled even when nothing happens: the node's own Delete
            // and its question never follow.
            Handled = true;
            DeleteKeptChart();
            break;
        default:
            break;
        }
    }
    MxChart::Execute(action, Handled, ToChildren);
}

// Only a persistent chart in a collection can be deleted here; otherwise it returns without
// asking.
void MxAnalysisChart::DeleteKeptChart()
{
    if (!GetPersistent() || !m_collection)
        return;
    const QString text = GetCaption() + QStringLiteral(" will be deleted from ") + m_collection->GetCollectionCaption() +
                         QStringLiteral(".") + QStringLiteral("\r\n") + QStringLiteral("Do you want to continue?");
    if (AskQuestion(MsgKind::Warning, text, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    // Diagrams let go of the chart first, then the owner is told, and freeing comes last, so no
    // link is left to a chart that is gone.
    for (IDiagram* diagram : m_collection->GetLinkingDiagrams(this)) {
        diagram->RemoveLink(this, false);
        PropertiesChanged();
    }
    if (IVisibleNodeOwner* owner = GetNodeOwner())
        owner->NodeRemoved(this, nullptr);
    // Deferred because Execute still calls the base class on this object after returning from
    // here.
    FreeDeferred();
}

// The count must stay in step with the cases of GetIdScope: with a collection, 0 is the charts and
// 1 the diagrams.
int MxAnalysisChart::GetIdScopeCount() const
{
    return m_collection ? 2 : MxChart::GetIdScopeCount();
}

AMxDynamicCollection* MxAnalysisChart::GetIdScope(int index) const
{
    if (!m_collection)
        return MxChart::GetIdScope(index);
    switch (index) {
    case 0: return m_collection->GetChartCollection();
    case 1: return m_collection->GetDiagramCollection();
    default: return nullptr;
    }
}

void MxAnalysisChart::Open(const XmlElement& node)
{
    // A value that is no flag reads as off.
    try {
        // Assigned directly rather than through SetOption, which would reset the X range to 0 to
        // 1000000 and rebuild the series while loading. A missing attribute reads as off.
        m_allPages = XmlReadBoolDef(node, QStringLiteral("allp"), false);
    } catch (const EConvertError&) {
        m_allPages = false;
    }
    MxChart::Open(node);
}

void MxAnalysisChart::Save(XmlElement& node)
{
    // The attribute name has to match the one read in Open, or the option is lost on reload.
    node.setBoolAttribute(QStringLiteral("allp"), m_allPages);
    MxChart::Save(node);
}

// --- the default chart of a report variable ---------------------------------------

MxAnalysisChart* CreateDefaultAnalysisChart(QObject* collection, int pageGroup, int dimension,
                                            const IMxReportVariable& variable, bool fixMinZero,
                                            const QString& name)
{
    // What a run makes stays temporary until the user keeps it.
    MxAnalysisChart* chart = MxAnalysisChart::Create(collection, nullptr, name, false);
    chart->SetPlotType(PlotType::CategorySingleY);
    MxAnalysisChartAxis* x = chart->AnalysisAxis(ChartAxisIndex::X);
    MxAnalysisChartAxis* y = chart->AnalysisAxis(ChartAxisIndex::Y);
    x->SetDimension(dimension);
    x->SetDirection(AxisDirection::East);
    IMxAxisInfo* reportAxis = variable.GetAxis();
    // X and Y get the same dimension, so the variable is plotted over the groups shown on X. An
    // axis index of -1 marks a variable without a report axis.
    y->Setup(dimension, reportAxis ? reportAxis->GetAxisIndex() : -1, variable.GetNodeId(), AxisDirection::North,
             pageGroup, variable.GetCaption(), 0);
    if (fixMinZero) {
        // The automatic minimum is switched off along with setting the fixed one; the maximum is
        // left untouched.
        y->SetDefaultMin(false);
        y->SetMin(0);
    }
    return chart;
}
