/*
 * Keeps the state of one chart: three axes, a layout, title and legend settings, and the series
 * built on the axes. UpdateSeries is the central path: it builds the series, scales the axes, then
 * fits the trends. InvalidateSeries only drops the series, and EnsureSeries, BeforeProperties or
 * Save build them again when they are needed. Generation numbers tell the series when values they
 * have kept are out of date; cache brackets, drawing brackets and builds all raise them. The axes
 * and the layout are made in Initialize, which therefore has to run before Open can read their
 * settings.
 */
#include "charts/diagrams/Chart.h"

#include <QStringList>

#include "charts/table/AnalysisServices.h"
#include "charts/base/DiagramTargetView.h"
#include "charts/base/GraphLayout.h"
#include "charts/series/MetaSeries.h"
#include "charts/axes/Series.h"
#include "charts/trends/Trend.h"
#include "core/base/MessageService.h"
#include "core/base/StatusDisplay.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/DynamicCollection.h"
#include "core/text/StrUtils.h"

namespace {

constexpr int kPositionDecimals = 4;
const QString kKeepQuestion = QStringLiteral("This is a temporary ad-hoc chart.\r\nDo you want to keep the chart?");

}  // namespace

// A caption that is given wins. An empty one becomes a unique "Chart" name only when the owner is
// a dynamic collection; under another owner it stays empty.
QString MxChart::NewChartCaption(QObject* owner, const QString& caption)
{
    if (!caption.isEmpty())
        return caption;
    if (auto* collection = dynamic_cast<AMxDynamicCollection*>(owner))
        return collection->MakeUniqueCaption(QStringLiteral("Chart"));
    return caption;
}

// The persistent argument counts only for a new chart; one that is not new is persistent whatever
// is passed.
MxChart::MxChart(bool isNew, bool persistent, const QString& defaultTitle)
    : m_persistent(isNew ? persistent : true)
{
    AddPages({{QStringLiteral("Chart layout"), PageKey::ChartObjectLayout}});
    if (isNew) {
        // No axes exist yet, so the axis part of SetPlotType has nothing to adjust. SetPlotType
        // can turn m_zCentered on, which is why SetZCentered comes after it and has the last word.
        SetPlotType(PlotType::CategorySingleY);
        SetZCentered(false);
        m_defaultTitle = defaultTitle;
        m_useDefaultTitle = !defaultTitle.isEmpty();
    }
}

MxChart::~MxChart() = default;

void MxChart::Initialize(const XmlElement* node)
{
    AVisibleNodeComponentImpl::Initialize(node);
    // The axes start without a node, even when the chart has one; their stored settings arrive
    // later through Open.
    for (int i = 0; i < 3; ++i)
        m_axes[i] = CreateAxis(i, nullptr);
    m_layout = MxGraphLayout::Create(this, GetParentLayout(), GetAreaElement(), GraphLayoutElements::kChart);
}

void MxChart::Teardown()
{
    FreeSeries();
    m_layout.reset();
    // Each pointer is cleared after its axis is freed, so GetAxis answers null from here on
    // instead of a dead axis.
    for (MxChartAxis*& axis : m_axes) {
        if (axis)
            axis->Free();
        axis = nullptr;
    }
    RemoveFromAllDiagrams(this, this);
    AVisibleNodeComponentImpl::Teardown();
}

// Frees the two category series alone. The series of the meta-series belong to those and go
// through their ClearSeries, so a full reset needs both.
void MxChart::FreeSeries()
{
    m_xCategorySeries.reset();
    m_yCategorySeries.reset();
}

std::unique_ptr<MxSeries> MxChart::CreateSeries(QObject*, MxChartAxis*, AMxMetaSeries*, int)
{
    return nullptr;
}

MxChartAxis* MxChart::CreateAxis(int index, const XmlElement* node)
{
    return CreateAxisNode<MxChartAxis>(index, node);
}

std::unique_ptr<MxTrend> MxChart::CreateTrend(AMxMetaSeries* metaSeries)
{
    return MxTrend::Create(metaSeries);
}

// True when the state differs from the last one claimed, so a notice is given once per change. For
// A, A, B, A after some other state the answers are true, false, true, true: only the latest state
// is remembered.
bool MxChart::ClaimNotice(const QString& state)
{
    if (state == m_noticeState)
        return false;
    m_noticeState = state;
    return true;
}

// The order is fixed: series legend, mean legend, then the trend legends of the Y axis and of the
// second Y axis. Hidden meta-series are included too.
QList<QPointF> MxChart::GetLegendPlaces() const
{
    QList<QPointF> places = {m_seriesLegendPos, m_meanLegendPos};
    for (int index : {ChartAxisIndex::Y, ChartAxisIndex::SecondY})
        if (MxChartAxis* axis = GetAxis(index))
            for (AMxMetaSeries* meta : axis->GetSeriesList())
                places << meta->GetTrendLegendPos();
    return places;
}

// An index outside 0 to 2 gives null, and so does an axis not yet made or already freed; callers
// test the result.
MxChartAxis* MxChart::GetAxis(int index) const
{
    return index >= 0 && index < 3 ? m_axes[index] : nullptr;
}

QString MxChart::GetTitle()
{
    // While the default title is in use it overwrites m_title, so turning the default off later
    // leaves its text as the title until another is set.
    if (m_useDefaultTitle)
        m_title = m_defaultTitle;
    return m_title;
}

// Hidden meta-series are not counted, so hiding the last mean series also takes the mean legend
// options out of GetAvailableOptions.
int MxChart::GetMeanSeriesCount() const
{
    int count = 0;
    for (int index : {ChartAxisIndex::Y, ChartAxisIndex::SecondY})
        if (MxChartAxis* axis = GetAxis(index))
            for (AMxMetaSeries* meta : axis->GetSeriesList())
                if (meta->GetShowSeries() && meta->IsMeanSeries())
                    ++count;
    return count;
}

IGraphLayout* MxChart::GetParentLayout() const
{
    IMxChartAnalysis* analysis = GetChartAnalysis();
    return analysis ? analysis->GetDefaultChartLayout() : nullptr;
}

// The axes mirror each other only in a double Y chart where both show percentages up to the
// default maximum, start at the same minimum and cross at the same end, but run in different
// directions.
bool MxChart::HasMirroredYAxes() const
{
    if (m_plotType != PlotType::CategoryDoubleY && m_plotType != PlotType::ScatterDoubleY)
        return false;
    MxChartAxis* y = GetAxis(ChartAxisIndex::Y);
    MxChartAxis* y2 = GetAxis(ChartAxisIndex::SecondY);
    return y && y2 && y->GetPercentage() && y2->GetPercentage() && y->GetDefaultMax() && y2->GetDefaultMax()
           && y->GetMin() == y2->GetMin() && y->GetDirection() != y2->GetDirection()
           && y->GetCrossAtMax() == y2->GetCrossAtMax();
}

void MxChart::SetPlotType(int type)
{
    m_plotType = type;
    if (type == PlotType::CategoryDoubleY || type == PlotType::ScatterDoubleY) {
        MxChartAxis* x = GetAxis(ChartAxisIndex::X);
        MxChartAxis* y = GetAxis(ChartAxisIndex::Y);
        MxChartAxis* y2 = GetAxis(ChartAxisIndex::SecondY);
        if (x && y2) {
            // Directions are compared by parity: 0 and 2 both leave 0 and count as parallel. A
            // second Y axis parallel to X is turned to stand across it, North for an even X
            // direction and East for an odd one.
            const int xDirection = x->GetDirection();
            const bool parallel = (xDirection % 2) == (y2->GetDirection() % 2);
            if (parallel)
                y2->SetDirection(xDirection % 2 == 0 ? AxisDirection::North : AxisDirection::East);
            // With Y shown and running the same way, the second axis is made to cross at the
            // maximum. The flag is only ever turned on here; a value already set stays when the
            // condition fails.
            if (y && y->GetDirection() == y2->GetDirection() && y->GetShowAxis())
                y2->SetCrossAtMax(true);
            y2->SetLabelPos(AxisLabelPos::Max);
        }
    }
    if (!IsMultipleY())
        m_zCentered = true;
}

// Brackets nest by depth, and only the outermost one raises the generation and reaches the axes.
// From generation 7, two nested calls give 8 once; the inner EndCache changes nothing and the
// outer one gives 9.
void MxChart::BeginCache()
{
    if (m_cacheDepth++ > 0)
        return;
    ++m_cacheGeneration;
    for (MxChartAxis* axis : m_axes)
        if (axis)
            axis->BeginCache();
}

void MxChart::EndCache()
{
    // The test for zero comes first, so an EndCache without a BeginCache leaves the depth at 0
    // instead of taking it below.
    if (m_cacheDepth == 0 || --m_cacheDepth > 0)
        return;
    ++m_cacheGeneration;
    for (MxChartAxis* axis : m_axes)
        if (axis)
            axis->EndCache();
}

// Nests like BeginCache but with its own depth and generation, so a drawing bracket can open and
// close inside a cache bracket without voiding what the cache holds.
void MxChart::BeginDrawnValues()
{
    if (m_drawnDepth++ == 0)
        ++m_drawnGeneration;
}

void MxChart::EndDrawnValues()
{
    if (m_drawnDepth == 0 || --m_drawnDepth > 0)
        return;
    // Values are let go only at the end of the outermost bracket. The generation is raised as
    // well, so a later bracket cannot take the old arrays for its own.
    ++m_drawnGeneration;
    auto drop = [](const MxSeries* series) {
        if (series)
            series->DropDrawnValues();
    };
    drop(m_xCategorySeries.get());
    drop(m_yCategorySeries.get());
    for (MxChartAxis* axis : m_axes)
        if (axis)
            for (AMxMetaSeries* meta : axis->GetSeriesList())
                for (AMxSeries* series : meta->GetSeriesList())
                    drop(dynamic_cast<MxSeries*>(series));
}

// The linked diagram's own window is hidden, and a linked chart gets this one as its plot object.
// The others are only entered in the list.
void MxChart::AddLinkedDiagram(IChart* target)
{
    m_linked << target;
    if (auto* node = dynamic_cast<IVisibleNodeComponent*>(target))
        node->ShowWindow(false);
    if (auto* chart = dynamic_cast<MxChart*>(target))
        chart->SetPlotObject(this);
}

// --- series -------------------------------------------------------------------

void MxChart::UpdateSeries()
{
    IMxChartAnalysis* analysis = GetChartAnalysis();
    const ScopedStatusText status(analysis ? analysis->GetChartStatusDisplay() : nullptr,
                                  QStringLiteral("Setting up series..."));
    // The build comes before both brackets because it voids the kept values itself; the flag is
    // cleared only once the new series stand.
    BuildSeries();
    ++m_seriesBuilds;
    m_seriesInvalid = false;
    // Scaling and fitting ask every series for its values many times; the
    // answers hold until the series are built again.
    struct CacheBracket {
        MxChart& chart;
        explicit CacheBracket(MxChart& c) : chart(c) { chart.BeginCache(); }
        ~CacheBracket() { chart.EndCache(); }
    } bracket(*this);
    // The series' values are final once they are built: the scaling and
    // the fits read each kind of them as one array, as a drawing does,
    // instead of asking point by point in every pass.
    struct DrawnBracket {
        MxChart& chart;
        // Declared after the cache bracket and so destroyed before it: the drawn values are
        // dropped while the cache is still open. Both close on an early exit or an exception too.
        explicit DrawnBracket(MxChart& c) : chart(c) { chart.BeginDrawnValues(); }
        ~DrawnBracket() { chart.EndDrawnValues(); }
    } drawn(*this);
    // All axes in use are scaled before the first trend is worked out, X first, then Y. The second
    // Y axis is left out when the chart has a single Y.
    if (MxChartAxis* x = GetAxis(ChartAxisIndex::X))
        x->AutoScale();
    if (MxChartAxis* y = GetAxis(ChartAxisIndex::Y))
        y->AutoScale();
    if (!IsSingleY())
        if (MxChartAxis* y2 = GetAxis(ChartAxisIndex::SecondY))
            y2->AutoScale();
    for (int index : {ChartAxisIndex::Y, ChartAxisIndex::SecondY}) {
        MxChartAxis* axis = GetAxis(index);
        if (!axis)
            continue;
        for (AMxMetaSeries* meta : axis->GetSeriesList()) {
            // The default filter is brought up to date before the trends of the same meta-series
            // are calculated, so they do not run with the filter of the previous series.
            if (MxTrend* trend = meta->GetTrend())
                trend->UpdateDefaultFilter();
            for (AMxSeries* series : meta->GetSeriesList())
                series->CalculateTrends(!meta->GetRestructured());
        }
    }
}

// Drops the series without building new ones, so several changes in a row cost one build, made
// when somebody next asks through EnsureSeries, BeforeProperties or Save.
void MxChart::InvalidateSeries()
{
    m_seriesInvalid = true;
    // Nothing is read of the dropped series: what was kept of them is void.
    ++m_cacheGeneration;
    ++m_drawnGeneration;
    FreeSeries();
    for (MxChartAxis* axis : m_axes)
        if (axis)
            for (AMxMetaSeries* meta : axis->GetSeriesList())
                if (auto* mxMeta = dynamic_cast<MxMetaSeries*>(meta))
                    mxMeta->ClearSeries();
}

void MxChart::EnsureSeries()
{
    // A missing X category series also counts as not built, which covers a chart that has not been
    // through UpdateSeries.
    if (m_seriesInvalid || !m_xCategorySeries)
        UpdateSeries();
}

void MxChart::BeforeProperties()
{
    // The pages show the scales and fits the series give.
    if (m_seriesInvalid)
        UpdateSeries();
}

void MxChart::BuildSeries()
{
    // While the series are built the series keep nothing: their ranges and
    // first indexes are still moving.  What was kept of the old ones is
    // void afterwards, on every path.  The axes keep what their settings
    // answer (date axis, interval step), which no building changes.
    struct Building {
        MxChart& chart;
        // True only when no cache bracket is open. Inside one the axes have already begun their
        // cache, and ending it here would take it away from the caller, so the build then leaves
        // the axes alone.
        const bool axesCache;
        explicit Building(MxChart& c) : chart(c), axesCache(c.m_cacheDepth == 0)
        {
            chart.m_buildingSeries = true;
            ++chart.m_cacheGeneration;
            ++chart.m_drawnGeneration;
            if (axesCache)
                for (MxChartAxis* axis : chart.m_axes)
                    if (axis)
                        axis->BeginCache();
        }
        ~Building()
        {
            if (axesCache)
                for (MxChartAxis* axis : chart.m_axes)
                    if (axis)
                        axis->EndCache();
            chart.m_buildingSeries = false;
            // The generation goes up at both ends of a build. From 5, the build runs under 6 and
            // leaves 7, so neither the values from before nor those worked out on half-built
            // series match afterwards.
            ++chart.m_cacheGeneration;
            ++chart.m_drawnGeneration;
        }
    } building(*this);
    FreeSeries();
    MxChartAxis* x = GetAxis(ChartAxisIndex::X);
    MxChartAxis* y = GetAxis(ChartAxisIndex::Y);
    // A category series has no meta-series and the index -1. Its range is worked out at once
    // because its count decides below how many series a multiple Y chart gets.
    m_xCategorySeries = CreateSeries(this, x, nullptr, -1);
    if (m_xCategorySeries)
        m_xCategorySeries->CalcTotalsAndRange();
    if (IsMultipleY()) {
        m_yCategorySeries = CreateSeries(this, y, nullptr, -1);
        if (m_yCategorySeries)
            m_yCategorySeries->CalcTotalsAndRange();
    }
    for (int index : {ChartAxisIndex::Y, ChartAxisIndex::SecondY}) {
        MxChartAxis* axis = GetAxis(index);
        if (!axis)
            continue;
        const QList<AMxMetaSeries*> metaList = axis->GetSeriesList();
        for (AMxMetaSeries* meta : metaList) {
            auto* mxMeta = dynamic_cast<MxMetaSeries*>(meta);
            if (!mxMeta)
                continue;
            // Clearing here lets UpdateSeries run again without InvalidateSeries before it;
            // otherwise each build would add its series to the old ones.
            mxMeta->ClearSeries();
            // In a multiple Y chart each meta-series of the second Y axis gets one series per X
            // category, laid along the Y axis: 4 categories give the indexes 0 to 3. In the other
            // cases it gets a single series along X with index -1. Where CreateSeries returns
            // null, nothing is added.
            if (index == ChartAxisIndex::SecondY && IsMultipleY()) {
                const int count = m_xCategorySeries ? m_xCategorySeries->GetCount() : 0;
                for (int i = 0; i < count; ++i)
                    if (auto series = CreateSeries(meta, y, meta, i))
                        mxMeta->AddSeries(std::move(series));
            } else if (auto series = CreateSeries(meta, x, meta, -1)) {
                mxMeta->AddSeries(std::move(series));
            }
        }
        // A second pass, run once the meta-series of this axis have their series, so totals that
        // look across neighbouring series find them in place.
        for (AMxMetaSeries* meta : metaList)
            for (AMxSeries* s : meta->GetSeriesList())
                if (auto* series = dynamic_cast<MxSeries*>(s))
                    series->CalcTotalsAndRange();
    }
}

void MxChart::Refresh()
{
    if (!m_persistent && !m_askedToKeep) {
        // Set before the question is shown, so a Refresh that arrives while it is open does not
        // ask again. After a No the chart stays temporary and is not asked about again, but the
        // ChartKeep action can still keep it.
        m_askedToKeep = true;
        if (AskQuestion(MsgKind::Confirmation, kKeepQuestion, MsgButtons::YesNo) == MsgAnswer::Yes)
            SetPersistent(true);
    }
    // The pane's options follow what the chart offers now.
    if (IMxDiagramTargetView* view = DiagramTargetViewOf(this))
        view->UpdatePaneOptions();
}

// --- IDiagramTarget -------------------------------------------------------------

void MxChart::SetPersistent(bool value)
{
    // The owner is told even if the value is the same as before.
    m_persistent = value;
    if (IVisibleNodeOwner* owner = GetNodeOwner())
        owner->NodeChanged(this);
}

IDiagramParent* MxChart::GetDiagramParent() const
{
    return dynamic_cast<IDiagramParent*>(parent());
}

// --- options --------------------------------------------------------------------

QString MxChart::GetOptionCaption(int option) const
{
    return ChartOptionCaption(option);
}

// Offers only what has an effect now: a legend's position option needs that legend shown, the mean
// legend needs at least one visible mean series, and the age option needs an analysis with growth
// parameters. GetOption and SetOption do not check this.
MxChartOptionSet MxChart::GetAvailableOptions() const
{
    MxChartOptionSet set;
    set.include(coShowChartTitle);
    set.include(coShowSeriesLegend);
    if (m_showSeriesLegend)
        set.include(coDefaultSeriesLegendPosition);
    if (GetMeanSeriesCount() > 0) {
        set.include(coShowMeanLegend);
        if (m_showMeanLegend)
            set.include(coDefaultMeanLegendPosition);
    }
    if (IMxChartAnalysis* analysis = GetChartAnalysis(); analysis && analysis->HasGrowthParameters())
        set.include(coConvertToAge);
    return set;
}

bool MxChart::GetOption(int option) const
{
    switch (option) {
    case coShowChartTitle: return m_showTitle;
    case coShowSeriesLegend: return m_showSeriesLegend;
    case coDefaultSeriesLegendPosition: return m_defaultSeriesLegendPos;
    case coShowMeanLegend: return m_showMeanLegend;
    case coDefaultMeanLegendPosition: return m_defaultMeanLegendPos;
    case coConvertToAge: return m_convertToAge;
    default: return false;
    }
}

void MxChart::SetOption(int option, bool value)
{
    bool ageChanged = false;
    switch (option) {
    case coShowChartTitle: m_showTitle = value; break;
    case coShowSeriesLegend: m_showSeriesLegend = value; break;
    case coDefaultSeriesLegendPosition: m_defaultSeriesLegendPos = value; break;
    case coShowMeanLegend: m_showMeanLegend = value; break;
    case coDefaultMeanLegendPosition: m_defaultMeanLegendPos = value; break;
    case coConvertToAge:
        // Compared before the new value is stored. Only a real change of the age option rebuilds
        // the series; the other options leave them as they are.
        ageChanged = m_convertToAge != value;
        m_convertToAge = value;
        break;
    // An unknown option ends here, without a refresh.
    default: return;
    }
    Refresh();
    if (ageChanged)
        UpdateSeries();
}

IGraphLayout* MxChart::GetLayout() const
{
    return m_layout.get();
}

IGraphLayout* MxChart::GetLayoutSubObject(int index) const
{
    MxChartAxis* axis = GetAxis(index);
    return axis ? axis->GetLayout() : nullptr;
}

// Linked diagrams without a layout are skipped, so the result can be shorter than m_linked and its
// positions need not match.
QList<IGraphLayout*> MxChart::GetLinkedLayouts() const
{
    QList<IGraphLayout*> layouts;
    for (IChart* chart : m_linked)
        if (auto* selection = dynamic_cast<IMxChartSelection*>(chart))
            if (IGraphLayout* layout = selection->GetLayout())
                layouts << layout;
    return layouts;
}

// --- node -----------------------------------------------------------------------

bool MxChart::CanDelete() const
{
    return m_persistent && dynamic_cast<AMxDynamicCollection*>(parent()) != nullptr;
}

bool MxChart::CanCopy() const
{
    return dynamic_cast<AMxDynamicCollection*>(parent()) != nullptr;
}

// Each prepend goes in front of the one before, so PlotPropertiesList stands ahead of ChartKeep.
void MxChart::GetActionIds(QList<int>& ids)
{
    if (!m_persistent)
        ids.prepend(CommandId::ChartKeep);
    if (CountChartOptions(GetAvailableOptions()) > 0)
        ids.prepend(CommandId::PlotPropertiesList);
    AVisibleNodeComponentImpl::GetActionIds(ids);
}

void MxChart::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    switch (action.Id()) {
    case CommandId::PlotPropertiesList: {
        // Emptied first because Update can run many times on the same action and the items would
        // pile up. Each item carries its option number as data: when options are left out, the
        // place in the list differs from the number. With 0, 1 and 3 offered, item 2 is option 3.
        action.DynamicItems().clear();
        const MxChartOptionSet options = GetAvailableOptions();
        for (int option = 0; option < ChartOptionCount; ++option)
            if (options.contains(static_cast<MxChartOption>(option)))
                action.AddDynamicItem(QStringLiteral("&") + GetOptionCaption(option), -1, GetOption(option), option);
        action.SetEnabled(true);
        Handled = true;
        return;
    }
    case CommandId::ChartKeep:
        action.SetEnabled(true);
        Handled = true;
        return;
    default:
        AVisibleNodeComponentImpl::Update(action, Handled, ToChildren);
    }
}

void MxChart::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    switch (action.Id()) {
    case CommandId::PlotPropertiesList: {
        const int index = action.DynamicIndex();
        const auto& items = action.DynamicItems();
        // An index outside the list, such as -1, sets no option, but the action still counts as
        // handled and the view is refreshed.
        if (index >= 0 && index < static_cast<int>(items.size())) {
            const TDynamicItem& item = items[static_cast<std::size_t>(index)];
            // The option comes from the item's data, not from its index. Update fills Checked with
            // the present value, so the option changes only if Checked was turned over before
            // Execute runs.
            SetOption(item.Data.toInt(), item.Checked);
        }
        action.SetEnabled(true);
        Handled = true;
        Refresh();
        if (IMxDiagramTargetView* view = DiagramTargetViewOf(this))
            view->Refresh();
        return;
    }
    case CommandId::ChartKeep:
        SetPersistent(true);
        Handled = true;
        return;
    default:
        AVisibleNodeComponentImpl::Execute(action, Handled, ToChildren);
    }
}

void MxChart::PropertiesChanged()
{
    // The series are rebuilt whatever m_seriesInvalid says, and before the views are touched, so
    // the pane tree and the options are drawn from the new series.
    UpdateSeries();
    IMxDiagramTargetView* view = DiagramTargetViewOf(this);
    if (view)
        view->RefreshPaneTree();
    Refresh();
    if (view)
        view->Refresh();
}

void MxChart::Open(const XmlElement& node)
{
    // The second argument is the value for a missing attribute. Attribute names must match those
    // in Save exactly, or stored settings silently fall back to these defaults.
    auto flag = [&](const char* name, bool absent) { return XmlReadBoolDef(node, QLatin1String(name), absent); };
    auto real = [&](const char* name) { return XmlReadFloatDef(node, QLatin1String(name), 0); };
    m_persistent = true;
    m_zCentered = flag("oii", false);
    // The type is stored as read; a damaged value reads as a new chart's.
    const int type = XmlReadInt32Def(node, QStringLiteral("plot"), PlotType::CategorySingleY);
    // The range test relies on the plot types being consecutive numbers from CategorySingleY to
    // ScatterMultipleY. The member is set directly, not through SetPlotType, which could change
    // m_zCentered just read and turn the axes.
    m_plotType = type >= PlotType::CategorySingleY && type <= PlotType::ScatterMultipleY ? type : PlotType::CategorySingleY;
    m_showTitle = flag("schle", false);
    m_title = XmlReadAttrDef(node, QStringLiteral("charle"), QString());
    m_useDefaultTitle = flag("udcle", false);
    m_defaultTitle = XmlReadAttrDef(node, QStringLiteral("dechle"), QString());
    m_showMeanLegend = flag("smle", false);
    m_defaultMeanLegendPos = flag("dmlp", true);
    m_meanLegendPos = QPointF(real("MelpX"), real("MelpY"));
    m_showSeriesLegend = flag("ssle", false);
    m_defaultSeriesLegendPos = flag("dslp", true);
    m_seriesLegendPos = QPointF(real("SelpX"), real("SelpY"));
    m_log10 = flag("Log_10", false);
    m_convertToAge = flag("C2_Age", false);
    m_updateCategoryNames = flag("Upcn", false);
    m_showCategoriesLegend = flag("sca", false);
    m_categoryAsObjectText = flag("scle", false);
    m_verticalObjectText = flag("vbat", false);
    m_showZScaleLegend = flag("stz", false);
    // The axes are read from Axis0 to Axis2. An axis without an element keeps its present
    // settings, and an element without an axis is passed over.
    for (int i = 0; i < 3; ++i)
        if (const XmlElement* axisNode = node.firstChild(QStringLiteral("Axis%1").arg(i)); axisNode && m_axes[i])
            m_axes[i]->Open(*axisNode);
    if (const XmlElement* layout = node.firstChild(QStringLiteral("gle")); layout && m_layout)
        m_layout->Open(*layout);
    AVisibleNodeComponentImpl::Open(node);
}

void MxChart::Save(XmlElement& node)
{
    // The scales the series give are saved with the chart.
    if (m_seriesInvalid)
        UpdateSeries();
    auto flag = [&](const char* name, bool value) { node.setBoolAttribute(QLatin1String(name), value); };
    auto real = [&](const char* name, double value) {
        node.setAttribute(QLatin1String(name), FloatToExactFixedStr(kPositionDecimals, value));
    };
    flag("oii", m_zCentered);
    node.setIntAttribute(QStringLiteral("plot"), m_plotType);
    flag("schle", m_showTitle);
    // GetTitle rather than m_title, so a default title in use is written as the title as well.
    node.setAttribute(QStringLiteral("charle"), GetTitle());
    flag("udcle", m_useDefaultTitle);
    node.setAttribute(QStringLiteral("dechle"), m_defaultTitle);
    flag("smle", m_showMeanLegend);
    flag("dmlp", m_defaultMeanLegendPos);
    real("MelpX", m_meanLegendPos.x());
    real("MelpY", m_meanLegendPos.y());
    flag("ssle", m_showSeriesLegend);
    flag("dslp", m_defaultSeriesLegendPos);
    real("SelpX", m_seriesLegendPos.x());
    real("SelpY", m_seriesLegendPos.y());
    flag("Log_10", m_log10);
    flag("C2_Age", m_convertToAge);
    flag("Upcn", m_updateCategoryNames);
    flag("sca", m_showCategoriesLegend);
    flag("scle", m_categoryAsObjectText);
    flag("vbat", m_verticalObjectText);
    flag("stz", m_showZScaleLegend);
    // The number in the name is the axis index, so a missing axis leaves a gap and the others are
    // still read back into their own places.
    for (int i = 0; i < 3; ++i)
        if (m_axes[i])
            m_axes[i]->Save(node.appendChild(QStringLiteral("Axis%1").arg(i)));
    if (m_layout)
        m_layout->Save(node.appendChild(QStringLiteral("gle")));
    AVisibleNodeComponentImpl::Save(node);
}
