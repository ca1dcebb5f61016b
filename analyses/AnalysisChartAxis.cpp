/*
 * Binds a chart axis to one dimension of the analysis' summary table and answers the drawing's
 * questions from there. A query goes from the axis to its chart, on to the chart's analysis and
 * then to the report axis or group table of the stored dimension; a missing link gives null, zero,
 * false or an empty text, or falls back on the plain chart axis. Between BeginCache and EndCache
 * the costlier answers are computed once and kept. New meta-series are made by the chart, from a
 * series id built here or from a saved element.
 */
#include "analyses/AnalysisChartAxis.h"

#include "analyses/Analysis.h"
#include "analyses/AnalysisChart.h"
#include "analyses/AxisInfo.h"
#include "analyses/ReportVariable.h"
#include "charts/diagrams/AnalysisSeries.h"
#include "charts/diagrams/Chart.h"
#include "charts/base/ChartOptions.h"
#include "charts/table/GroupTable.h"
#include "charts/series/SeriesId.h"
#include "core/base/MessageService.h"
#include "core/nodes/ModelInterfaces.h"
#include "core/store/StdSchema.h"

namespace {

const QString kNoMeanVariables = QStringLiteral(
    "No mean variables found.\r\nRerun the analysis to create these.\r\n(NB! the chart must be permanant)");

// Replaces an owned id, keeping it when the new one is the same object.
void ReplaceSeriesId(std::unique_ptr<MxSeriesId>& held, std::unique_ptr<MxSeriesId> id)
{
    // Both pointers own the same object here. A plain move would delete it and leave the held
    // pointer dangling, so the incoming one lets go and the held one stays the sole owner.
    if (id && id.get() == held.get()) {
        (void)id.release();
        return;
    }
    held = std::move(id);
}

// The answer kept while the axis caches (one drawing), else computed anew.
template <class T, class Compute>
T CachedAxisAnswer(bool caching, bool& known, T& kept, Compute compute)
{
    // The separate flag is needed because false and 0 are valid answers and could not mark a
    // missing one. Outside caching, flag and kept value are neither read nor written.
    if (caching && known)
        return kept;
    const T value = compute();
    if (caching) {
        known = true;
        kept = value;
    }
    return value;
}

}  // namespace

// The cast leaves the analysis chart null when the chart does not implement IAnalysisChart;
// AddSeries and CreateChild then make nothing.
MxAnalysisChartAxis::MxAnalysisChartAxis(IChart* chart, int axisIndex)
    : MxChartAxis(chart, axisIndex), m_analysisChart(dynamic_cast<IAnalysisChart*>(chart))
{
    // The analysis' axis page takes the place of the chart axis page.
    SetPages({{QStringLiteral("Axis layout"), PageKey::ChartObjectLayout},
              {QStringLiteral("Axis"), PageKey::AnalysisChartAxis}});
}

MxAnalysisChartAxis::~MxAnalysisChartAxis() = default;

void MxAnalysisChartAxis::Teardown()
{
    // The ids go first and the chart pointer last, so the base teardown can still reach the
    // analysis through it. Afterwards GetCatchAnalysis answers null instead of following a stale
    // pointer.
    m_seriesId.reset();
    m_indexSeriesId.reset();
    MxChartAxis::Teardown();
    m_analysisChart = nullptr;
}

// --- ImxAnalysisChartAxis -------------------------------------------------------

void MxAnalysisChartAxis::SetSeriesId(std::unique_ptr<MxSeriesId> id)
{
    ReplaceSeriesId(m_seriesId, std::move(id));
}

void MxAnalysisChartAxis::SetIndexSeriesId(std::unique_ptr<MxSeriesId> id)
{
    ReplaceSeriesId(m_indexSeriesId, std::move(id));
}

MxCatchAnalysis* MxAnalysisChartAxis::GetCatchAnalysis() const
{
    // A sideways cast: the chart implements both interfaces separately. A null chart casts to
    // null, so no extra test is needed.
    auto* member = dynamic_cast<IAnalysisMember*>(m_analysisChart);
    return member ? dynamic_cast<MxCatchAnalysis*>(member->GetAnalysis()) : nullptr;
}

MxAxisInfo* MxAnalysisChartAxis::GetReportAxis() const
{
    MxCatchAnalysis* analysis = GetCatchAnalysis();
    return analysis ? analysis->Axis(m_dimension) : nullptr;
}

int MxAnalysisChartAxis::GetGroupCount(int dimension) const
{
    MxCatchAnalysis* analysis = GetCatchAnalysis();
    MxGroupTable* table = analysis ? analysis->GetGroupTable() : nullptr;
    // Without a table, or for a dimension outside 0 to 2, the axis counts as having no groups.
    return table && dimension >= 0 && dimension < 3 ? table->GroupCount(dimension) : 0;
}

void MxAnalysisChartAxis::Setup(int dimension, int varAxis, int varNodeId, int direction, int pageGroup,
                                const QString& caption, int seriesNumber)
{
    // Dimension and direction are set before the series is added, so code run while the
    // meta-series is made sees the final values.
    SetDimension(dimension);
    SetDirection(direction);
    AddSeries(varAxis, varNodeId, pageGroup, caption, seriesNumber);
}

MxAnalysisMetaSeries* MxAnalysisChartAxis::AddSeries(int varAxis, int varNodeId, int pageGroup,
                                                     const QString& caption, int seriesNumber)
{
    if (!m_analysisChart)
        return nullptr;
    // Column and row are set to the total; the caller chooses only the page. Setup(0, 1, id,
    // North, 1, ...) thus leads to an id with VarAxis 1 and Page 1.
    auto id = MxSeriesId::Create(GetCatchAnalysis(), {.VarAxis = varAxis,
                                                      .VarNodeId = varNodeId,
                                                      .Column = SeriesGroup::Total,
                                                      .Row = SeriesGroup::Total,
                                                      .Page = pageGroup});
    // The meta-series tells the id it belongs to it and joins the axis.
    return m_analysisChart->CreateMetaSeries(this, nullptr, seriesNumber, std::move(id), caption);
}

// --- data queries -------------------------------------------------------------

bool MxAnalysisChartAxis::IsDateAxis() const
{
    return CachedAxisAnswer(IsCaching(), m_dateKnown, m_isDate, [this] {
        if (!IsContinuous())
            return false;
        // A category axis is a date axis when its table dimension is grouped by the date field; a
        // value axis is judged by the variable plotted on it.
        if (IsCategoryAxis()) {
            MxAxisInfo* reportAxis = GetReportAxis();
            const int field = reportAxis ? reportAxis->GetGroupField() : -1;
            // The test for a positive field also covers a missing report axis, which gives -1, so
            // the pointer is not followed then.
            return field > 0 && field == reportAxis->PredefinedFieldNo(dfDate);
        }
        // Only the first meta-series decides, even when later ones plot variables of another kind.
        const QList<AMxMetaSeries*> list = GetSeriesList();
        auto* meta = list.isEmpty() ? nullptr : dynamic_cast<IMxAnalysisMetaSeries*>(list.first());
        MxSeriesId* id = meta ? meta->GetSeriesId() : nullptr;
        return id && id->GetVarDef().Kind == vkDate;
    });
}

bool MxAnalysisChartAxis::IsTimeOfDayAxis() const
{
    return CachedAxisAnswer(IsCaching(), m_timeOfDayKnown, m_isTimeOfDay, [this] {
        // Unlike a date axis, this one need not be continuous, but a value axis does not qualify.
        MxAxisInfo* reportAxis = IsCategoryAxis() ? GetReportAxis() : nullptr;
        return reportAxis && reportAxis->IsTimeAxis();
    });
}

int MxAnalysisChartAxis::GetTimeType() const
{
    MxAxisInfo* reportAxis = GetReportAxis();
    return reportAxis && IsDateAxis() ? reportAxis->GetTimeInterval() : 0;
}

int MxAnalysisChartAxis::GetTimeOfDayType() const
{
    MxAxisInfo* reportAxis = GetReportAxis();
    return reportAxis && IsTimeOfDayAxis() ? reportAxis->GetTimeType() : 0;
}

int MxAnalysisChartAxis::GetCategoryCount() const
{
    // With all pages shown, X runs through each column of each page whatever its own dimension: 5
    // columns and 3 pages give 15 categories.
    if (GetAxisIndex() == ChartAxisIndex::X && m_analysisChart && m_analysisChart->GetAllPages())
        return GetGroupCount(1) * GetGroupCount(2);
    return GetGroupCount(m_dimension);
}

namespace {

// The report axis' fixed interval applies to a continuous category axis
// whose categories are not scaled by an additional series.
MxAxisInfo* FixedIntervalAxisOf(const MxAnalysisChartAxis& axis)
{
    const bool scaled = axis.GetIndexSeriesId() && axis.GetScaleCategoriesSetting();
    if (!axis.IsCategoryAxis() || !axis.IsContinuous() || scaled)
        return nullptr;
    MxAxisInfo* reportAxis = axis.GetReportAxis();
    // Null tells the callers to use the chart axis' own step or power.
    return reportAxis && reportAxis->GetIntervalKind() == MxIntervalKind::Fixed ? reportAxis : nullptr;
}

}  // namespace

int MxAnalysisChartAxis::GetIntervalStep() const
{
    return CachedAxisAnswer(IsCaching(), m_stepKnown, m_step, [this] {
        MxAxisInfo* reportAxis = FixedIntervalAxisOf(*this);
        return reportAxis ? reportAxis->GetFixedInterval() : MxChartAxis::GetIntervalStep();
    });
}

int MxAnalysisChartAxis::GetIntervalPower() const
{
    return CachedAxisAnswer(IsCaching(), m_powerKnown, m_power, [this] {
        // Uses the same test as the step, so that step and power are taken from the same source.
        MxAxisInfo* reportAxis = FixedIntervalAxisOf(*this);
        return reportAxis ? reportAxis->GetIntervalPower() : MxChartAxis::GetIntervalPower();
    });
}

bool MxAnalysisChartAxis::GetScaleCategories() const
{
    // The stored option alone is not enough: with no index series to scale by, the answer is
    // false.
    return m_indexSeriesId && MxChartAxis::GetScaleCategories();
}

bool MxAnalysisChartAxis::GetShowIntervalValues() const
{
    return m_indexSeriesId && MxChartAxis::GetShowIntervalValues();
}

QString MxAnalysisChartAxis::GetIntervalSeriesCaption() const
{
    if (!m_indexSeriesCaption.isEmpty())
        return m_indexSeriesCaption;
    return SeriesLegendName(m_indexSeriesId.get(), true);
}

void MxAnalysisChartAxis::BeginCache()
{
    MxChartAxis::BeginCache();
    // Clearing the flags is enough, since a kept value is read only when its flag is set. Doing it
    // at the start keeps answers of an earlier drawing out of this one.
    m_dateKnown = m_timeOfDayKnown = m_stepKnown = m_powerKnown = false;
}

void MxAnalysisChartAxis::EndCache()
{
    // The flags may stay set, because CachedAxisAnswer ignores them once caching is off.
    MxChartAxis::EndCache();
}

// --- label --------------------------------------------------------------------

QString MxAnalysisChartAxis::VariableCaptionOf(const MxSeriesId* id) const
{
    MxCatchAnalysis* analysis = GetCatchAnalysis();
    if (!id || !analysis || id->GetVarAxis() == -1)
        return QString();
    // The id is looked up anew on each call, so a renamed variable shows its present caption and a
    // removed one gives an empty text.
    MxAxisInfo* reportAxis = analysis->Axis(id->GetVarAxis());
    MxReportVariable* variable = reportAxis ? reportAxis->FindVariableById(id->GetVarNodeId()) : nullptr;
    return variable ? variable->GetCaption() : QString();
}

QString MxAnalysisChartAxis::AutomaticLabel() const
{
    if (IsCategoryAxis()) {
        MxAxisInfo* reportAxis = GetReportAxis();
        const int field = reportAxis ? reportAxis->GetGroupField() : -1;
        if (field <= 0)
            return QString();
        // A continuous axis is labelled after the field in the data source, a discrete one after
        // the report axis' group caption.
        if (IsContinuous()) {
            MxCatchAnalysis* analysis = GetCatchAnalysis();
            TDataSourceTable* source = analysis ? analysis->GetDataSource() : nullptr;
            return source ? source->SampleLabel(field, false) : QString();
        }
        return reportAxis->GetGroupCaption();
    }
    // The axis' own series id takes precedence, even if its variable is gone and the label comes
    // out empty; the first meta-series is asked only when there is no such id.
    if (m_seriesId)
        return VariableCaptionOf(m_seriesId.get());
    if (const QList<AMxMetaSeries*> list = GetSeriesList(); !list.isEmpty()) {
        auto* meta = dynamic_cast<IMxAnalysisMetaSeries*>(list.first());
        return VariableCaptionOf(meta ? meta->GetSeriesId() : nullptr);
    }
    return QString();
}

QString MxAnalysisChartAxis::GetLabelText() const
{
    if (!GetDefaultLabel())
        return MxChartAxis::GetLabelText();
    QString label = AutomaticLabel();
    // The undecorated label is kept as the axis' own, for when the user
    // turns the automatic label off.
    const_cast<MxAnalysisChartAxis*>(this)->SetLabelText(label);
    // The decorations below are nested in a fixed order. On a single-Y chart converted to age,
    // with percentage and natural log on, "Weight" becomes "Weight/dt", then "% Weight/dt", then
    // "Ln(% Weight/dt)".
    MxChart* chart = OwnerMxChart(this);
    if (chart && chart->GetConvertToAge()) {
        if (GetAxisIndex() == ChartAxisIndex::Y) {
            if (chart->IsMultipleY())
                label = QStringLiteral("Relative age (years)");
            else
                label += QStringLiteral("/dt");
        } else if (GetAxisIndex() == ChartAxisIndex::X && !IsDateAxis()) {
            label = QStringLiteral("Relative age (years)");
        }
    }
    if (GetPercentage())
        label = QStringLiteral("% ") + label;
    if (GetLogTransform()) {
        const bool base10 = chart && chart->GetLog10();
        label = (base10 ? QStringLiteral("Log(") : QStringLiteral("Ln(")) + label + QStringLiteral(")");
    }
    return label;
}

// --- options ------------------------------------------------------------------

void MxAnalysisChartAxis::CheckMeanVariables(int option, bool value)
{
    MxChart* chart = OwnerMxChart(this);
    if (GetAxisIndex() != ChartAxisIndex::X || !chart || !chart->IsMultipleY())
        return;
    // Two changes bring in the need for means: turning continuous on while Z is not centred, and
    // turning centring off while the axis is already continuous. Both compare the new value with
    // the state before the change.
    const bool applies = (option == coContinuous && value && !chart->GetZCentered() && !IsContinuous())
                         || (option == coZAxisCenteredInXGroup && !value && IsContinuous());
    MxAxisInfo* reportAxis = applies ? GetReportAxis() : nullptr;
    if (!reportAxis)
        return;
    const int kind = DataFieldToVarKind(reportAxis->GetGroupKeyId());
    // Groupings without a variable kind, and those from vkDate to vkYear, pass without a notice.
    if (kind == vkNone || (kind >= vkDate && kind <= vkYear))
        return;
    const MxVarId key = ChartMeanVarId(kind, reportAxis->GetCountingBase());
    MxCatchAnalysis* analysis = GetCatchAnalysis();
    MxGroupTable* table = analysis ? analysis->GetGroupTable() : nullptr;
    // The means are sought among the variables of the opposite table axis. A missing table counts
    // as missing means; the notice only informs and does not stop the change.
    if (!table || table->IndexOfVariable(OppositeAxis(m_dimension), key) < 0)
        ShowInformation(kNoMeanVariables);
}

void MxAnalysisChartAxis::SetOption(int option, bool value)
{
    // Must run before the base stores the option, since the check reads the old IsContinuous and
    // centring state.
    CheckMeanVariables(option, value);
    MxChartAxis::SetOption(option, value);
}

// --- XML ----------------------------------------------------------------------

AVisibleNodeComponentImpl* MxAnalysisChartAxis::CreateChild(const XmlElement& element)
{
    // Unlike AddSeries, this passes no series id, number or caption, only the saved element.
    if (element.tag() != QLatin1String("series") || !m_analysisChart)
        return nullptr;
    return m_analysisChart->CreateMetaSeries(this, &element, -1, nullptr, QString());
}

void MxAnalysisChartAxis::Open(const XmlElement& node)
{
    // Only the three table dimensions exist; another number (a damaged
    // file or paste) would index past the table.
    const int dimension = XmlReadInt32Def(node, QStringLiteral("Dim"), 0);
    m_dimension = dimension >= 0 && dimension <= 2 ? dimension : 0;
    MxCatchAnalysis* analysis = GetCatchAnalysis();
    if (const XmlElement* child = node.firstChild(QStringLiteral("seid")))
        SetSeriesId(MxSeriesId::CreateFromXml(analysis, child));
    if (const XmlElement* child = node.firstChild(QStringLiteral("iseid"))) {
        SetIndexSeriesId(MxSeriesId::CreateFromXml(analysis, child));
        m_indexSeriesCaption = XmlReadAttrDef(node, QStringLiteral("iseca"), QString());
    }
    // The base reads last, so whatever it sets up finds the dimension and both ids in place.
    MxChartAxis::Open(node);
}

void MxAnalysisChartAxis::Save(XmlElement& node)
{
    node.setIntAttribute(QStringLiteral("Dim"), m_dimension);
    if (m_seriesId)
        m_seriesId->Save(node.appendChild(QStringLiteral("seid")));
    // The caption is written only together with its id, and Open reads it under the same
    // condition.
    if (m_indexSeriesId) {
        m_indexSeriesId->Save(node.appendChild(QStringLiteral("iseid")));
        node.setAttribute(QStringLiteral("iseca"), m_indexSeriesCaption);
    }
    MxChartAxis::Save(node);
}
