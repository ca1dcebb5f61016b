/*
 * Finishes an analysis once its summary table is filled. RecalculateAnalysis works on m_table in
 * place, each step reading what the earlier ones left there, and ends by handing over to the
 * report view. CreateRunCharts is a separate path that turns the ad hoc chart flags of the axis
 * variables into charts and diagrams in m_collections, with the caption as the identity by which a
 * later run finds them again. The choice of interval keys, summary lines and charts is left to
 * free functions; the methods here gather their input and carry out the result.
 */
#include "analyses/Analysis.h"

#include <exception>

#include <QSet>

#include "analyses/AnalysisSummary.h"
#include "analyses/AxisInfo.h"
#include "analyses/DataSampleSpoolerForCatch.h"
#include "analyses/ReportSource.h"
#include "analyses/ReportVariable.h"
#include "charts/table/GroupTable.h"
#include "core/base/BusyCursor.h"
#include "core/base/StatusDisplay.h"
#include "core/nodes/ModelInterfaces.h"
#include "core/store/StdSchema.h"
#include "core/text/StrUtils.h"
#include "queries/FieldRanges.h"

// What follows a walk: the summary table derives its statistics and sorts
// its rows, fixed intervals get their empty classes, the summary lines are
// written and the report window lays the table out again; after a run, the
// default charts with a diagram each.

void IMxAnalysisChartCollections::SetChartCaption(IDiagramTarget* chart, const QString& caption)
{
    // A chart that is not a visible node has no caption to set and is passed over silently.
    if (auto* node = dynamic_cast<IVisibleNodeComponent*>(chart))
        node->SetCaption(caption);
}

// Returns the first member in collection order whose caption matches without regard to case; empty
// slots are skipped. CreateRunCharts relies on it to avoid making a chart or diagram twice.
IDiagramTarget* IMxAnalysisChartCollections::Find(Collection which, const QString& caption) const
{
    for (int i = 0; i < Count(which); ++i) {
        IDiagramTarget* member = Item(which, i);
        if (member && NodeCaptionOf(member).compare(caption, Qt::CaseInsensitive) == 0)
            return member;
    }
    return nullptr;
}

IDiagramTarget* IMxAnalysisChartCollections::CreateRunChart(const QString&, const QString&)
{
    return nullptr;
}

// By default the maker is ignored and the request falls back to CreateRunChart, so a collection
// that overrides only that one serves both calls.
IDiagramTarget* IMxAnalysisChartCollections::CreateRunChartOfClass(const QString& caption, const QString& title,
                                                                   const RunChartMaker&)
{
    return CreateRunChart(caption, title);
}

// Does nothing while a run blocks it or before a table exists. The order of steps matters: filling
// gaps takes the first and last class of an axis as its ends, so it follows the sort, and the
// report is laid out last, when the added classes and the summary lines are there.
void MxCatchAnalysis::RecalculateAnalysis()
{
    if (IsBlockedByRun() || !m_table)
        return;
    BusyCursor busy;
    // Each step shows on the status line; the line is cleared when the
    // table is built (or a step failed).
    const ScopedStatusText status(GetStatusDisplay(), QStringLiteral("Calculating variables..."));
    m_table->CalculateBeforeSort();
    status.Show(QStringLiteral("Sorting data..."));
    m_table->SortGroups();
    status.Show(QStringLiteral("Processing data..."));
    FillMissingAxisClasses();
    status.Show(QStringLiteral("Preparing table..."));
    BuildAnalysisSummary();
    if (IMxReportView* report = ReportViewOf(*this))
        report->BuildTable();
}

namespace {

// The class key compares equal to itself as the summary table compares
// keys (FindGroup); a comparison that fails finds nothing there either.
bool EqualsItself(const QString& key)
{
    try {
        return NaturalCompare(key, key, QLatin1Char(',')) == 0;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

// Adds the classes that no record fell into, so that a fixed-interval axis shows its gaps. With
// interval 5, whole-number keys and classes 10 and 25, the candidates are 15, 20 and 25; 25 is
// already stored, so 15 and 20 are added. An axis without classes has no ends to fill between and
// is left alone.
void MxCatchAnalysis::FillMissingAxisClasses()
{
    bool rowsGained = false;
    IMxDBTable* data = GetDataTable();
    for (int i = 0; i < 3; ++i) {
        const MxAxisInfo* axis = Axis(i);
        const int count = m_table->GroupCount(i);
        if (!axis || axis->GetIntervalKind() != MxIntervalKind::Fixed ||
            !axis->GetShowEmptyIntervals() || count < 1)
            continue;
        const int field = axis->GetGroupField();
        // Only the date field may step by weeks or months; the test for a positive field number
        // keeps an axis without a field from passing as one.
        const bool dateField = data && field > 0 && field == data->PredefinedFieldNo(dfDate);
        const MxAxis& groups = m_table->Axis(i);
        // A class stored under the very key is found at once, as FindGroup
        // finds it when the key equals itself; any other key is compared
        // with every class as FindGroup compares.
        QSet<QString> stored;
        stored.reserve(count);
        for (int g = 0; g < count; ++g)
            stored.insert(groups.Key(g));
        // The whole key list is computed before the first class is added, so insertions in the
        // loop cannot move the ends it was derived from.
        for (const QString& key : MissingIntervalKeys(axis->Grouping(), dateField, groups.Key(0),
                                                      groups.Key(count - 1))) {
            if ((stored.contains(key) && EqualsItself(key)) || m_table->FindGroup(i, key, 0, false) >= 0)
                continue;
            // Rows keep the order they were met in until they are sorted.
            const int at = m_table->GroupIndex(i, key, false, false, i != 0);
            // The key is read back from the table so that the set holds the text actually stored
            // there.
            if (at >= 0 && at < groups.Count())
                stored.insert(groups.Key(at));
            rowsGained = rowsGained || i == 0;
        }
    }
    // Only new rows call for another sort; for columns and pages GroupIndex was called with its
    // last argument true instead.
    if (rowsGained)
        m_table->SortGroups();
}

namespace {

// Compares with a freshly built maturity id. Rank level and sum totals are tested separately, so a
// ranked or totalled variant does not bring in the maturity line of the summary.
bool IsMaturityPercent(const MxVarId& key)
{
    MxVarId percent;
    MakeVarId(vkMaturity, msSum, cbNone, 0, 0, 0, vkNone, false, false, pbPage, 0, nullptr,
              percent);
    return SameVarId(key, percent) && key.RankLevel == 0 && !key.SumTotals;
}

}  // namespace

// Collects the facts for the summary and leaves their wording and order to AnalysisSummaryLines;
// the finished lines replace m_rangeTexts.
void MxCatchAnalysis::BuildAnalysisSummary()
{
    MxSummaryInput in;
    in.PrimaryCaption = GetPrimaryCaption();
    in.Samples = GetSampleCount();
    in.AbsEffort = GetTotalEffort();
    in.EmptyCatchEffort = GetEmptyEffortTotal();
    TDataSourceTable* source = GetDataSource();
    if (source) {
        in.EffortUnit = source->GetAbsEffortUnit();
        // Without standardisation the unit stays empty, which makes the summary leave out its
        // line.
        if (m_std != 0)
            in.StandardEffortUnit =
                source->EffortUnitText((m_std & StdRelativeEffort) != 0, (m_std & StdDuration) != 0);
    }
    bool recordLevel = false;
    for (const MxAxisInfo* axis : m_axes) {
        recordLevel = recordLevel || axis->IsRecordLevelAxis();
        for (int v = 0; v < axis->GetVariableCount(); ++v)
            in.MaturityPercent = in.MaturityPercent || IsMaturityPercent(axis->Variable(v)->VarId());
    }
    in.LowestMatureStage = m_mas;
    in.QueryCaption = GetQuery() ? NodeCaptionOf(GetQuery()) : QString();
    const MxAxisInfo* pages = Axis(2);
    const MxDataSampleSpoolerForCatch* walk = GetSpooler();
    // The query delivered records, yet none landed on a page. The count and the page selection are
    // passed on so the summary can explain an empty table.
    if (pages && pages->GetGroupField() >= 0 && walk && walk->RecordsInQuery() > 0 &&
        walk->RecordsOnPages() == 0) {
        in.RecordsOffPages = walk->RecordsInQuery();
        in.PageSelection = pages->GetSelectionText();
    }
    in.BuildRanges = m_bri;

    IMxDBTable* data = GetDataTable();
    AMxFieldRanges* ranges = GetFieldRanges();
    if (m_bri && data && source && ranges) {
        const int fields = data->GetColumnCount();
        // Entry f - 1 describes field f, which only works with one entry per column; a different
        // count means the ranges belong to another set of columns and are reset.
        if (ranges->GetEntryCount() != fields)
            ranges->Reset();
        const quint64 sampleMask = GetSampleUnitMask();
        const int species = data->PredefinedFieldNo(dfSpecies);
        for (int f = 1; f <= fields; ++f) {
            AMxFieldRangeEntry* entry = ranges->GetEntry(f - 1);
            if (!entry)
                continue;
            // A field is listed when it is restricted, is the first one, is the species on a
            // record-level axis, belongs to the sample unit or groups an axis. Bit f of the mask
            // stands for field f, so a mask of 10 marks fields 1 and 3. The test f < 64 is needed
            // because shifting a 64-bit value by 64 or more is undefined.
            bool shown = entry->IsRestricted() || f == 1 || (recordLevel && f == species) ||
                         (f < 64 && (sampleMask >> f) & 1u);
            for (const MxAxisInfo* axis : m_axes)
                shown = shown || axis->GetGroupField() == f;
            if (shown)
                in.Fields.push_back({source->SampleLabel(f, false), entry->GetDisplayText(true)});
        }
    }
    m_rangeTexts = AnalysisSummaryLines(in);
}

const QString& MxCatchAnalysis::AllSpeciesText()
{
    static const QString all = QStringLiteral("All species");
    return all;
}

QString MxCatchAnalysis::GetSpeciesText() const
{
    AMxFieldRanges* ranges = GetFieldRanges();
    IMxDBTable* data = GetDataTable();
    if (!m_bri || !ranges || !data)
        return QString();
    const QString& all = AllSpeciesText();
    AMxFieldRangeEntry* entry = ranges->GetEntry(data->PredefinedFieldNo(dfSpecies) - 1);
    if (!entry)
        return all;
    // An unrestricted range still names its species when minimum and maximum are the same
    // non-empty value, since the data then hold just one.
    if (entry->IsRestricted() || (entry->GetMin() == entry->GetMax() && !entry->GetMin().isEmpty()))
        return entry->GetDisplayText(true);
    return all;
}

// --- default charts ------------------------------------------------------------

namespace {

// Every variable gets a flag, set or not, so a position in the list equals the variable's index on
// its axis and can be used to look it up again.
std::vector<MxDefaultChart> DefaultChartsOf(const MxCatchAnalysis& analysis)
{
    std::vector<bool> flagged[3];
    for (int i = 0; i < 3; ++i) {
        const MxAxisInfo* axis = analysis.Axis(i);
        for (int v = 0; axis && v < axis->GetVariableCount(); ++v)
            flagged[i].push_back(axis->Variable(v)->GetAdHocChart());
    }
    return DefaultCharts(flagged);
}

}  // namespace

int MxCatchAnalysis::GetDefaultChartCount() const
{
    return static_cast<int>(DefaultChartsOf(*this).size());
}

// The offset is where the default charts begin in the caller's numbering: index 5 with offset 3
// means default chart 2. The list is derived anew on each call, so a number holds only while the
// variables and their flags stay unchanged.
IDiagramTarget* MxCatchAnalysis::CreateDefaultChart(int index, int offset, int page)
{
    const std::vector<MxDefaultChart> charts = DefaultChartsOf(*this);
    const int n = index - offset;
    if (!m_collections || n < 0 || n >= static_cast<int>(charts.size()))
        return nullptr;
    const MxDefaultChart& chart = charts[static_cast<size_t>(n)];
    return m_collections->CreateDefaultAnalysisChart(
        page, chart.Dimension, Axis(chart.Axis)->Variable(chart.Variable),
        IsCatchRateKind(), GetPageCaption(page));
}

// Uses the same numbering as CreateDefaultChart. The name is the caption of the axis charted
// along, a comma, then the variable's caption, and it serves CreateRunCharts as the lookup key.
QString MxCatchAnalysis::GetDefaultChartName(int index, int offset) const
{
    const std::vector<MxDefaultChart> charts = DefaultChartsOf(*this);
    const int n = index - offset;
    if (n < 0 || n >= static_cast<int>(charts.size()))
        return QString();
    const MxDefaultChart& chart = charts[static_cast<size_t>(n)];
    return Axis(chart.Dimension)->GetGroupCaption() + QStringLiteral(", ") +
           Axis(chart.Axis)->Variable(chart.Variable)->GetCaption();
}

// Page -1 is the total over all pages, and without a table every page counts as that; a number
// outside the page classes gives an empty caption.
QString MxCatchAnalysis::GetPageCaption(int page) const
{
    if (page == -1 || !m_table)
        return QStringLiteral("Total");
    if (page < 0 || page >= m_table->NumberOfGroups(2))
        return QString();
    return Axis(2)->GroupLabel(m_table->Axis(2).Key(page));
}

// Makes each default chart once per page and once for the total: two default charts over three
// page classes give eight. With fewer than two page classes only the total is charted and the
// caption carries no page part.
void MxCatchAnalysis::CreateRunCharts()
{
    if (!m_collections || !m_table)
        return;
    using Collections = IMxAnalysisChartCollections;
    const int pageClasses = m_table->GroupCount(2);
    const std::vector<int> pages = ChartedPages(pageClasses);
    const int count = GetDefaultChartCount();
    for (int c = 0; c < count; ++c) {
        for (int page : pages) {
            QString caption = GetDefaultChartName(c, 0);
            if (pageClasses >= 2)
                caption += QStringLiteral(": ") + GetPageCaption(page);
            // A chart the user kept from an earlier run, also one read with
            // the project, is this run's chart of its name: the run shows
            // it, and never a second chart of the same name beside it.
            IDiagramTarget* chart = m_collections->Find(Collections::Charts, caption);
            if (!chart) {
                chart = CreateDefaultChart(c, 0, page);
                if (!chart)
                    continue;
                m_collections->ShowChartTitle(chart);
                // The caption must be set here, as the next run looks the chart up by it.
                m_collections->SetChartCaption(chart, caption);
            }
            const QString diagramCaption = caption + QStringLiteral(" diagram");
            // A diagram already present under this name is left as it is, and the chart is not
            // linked into it again.
            if (m_collections->Find(Collections::Diagrams, diagramCaption))
                continue;
            IDiagramTarget* diagram = m_collections->CreateDiagram(diagramCaption);
            if (!diagram)
                continue;
            m_collections->LinkIntoDiagram(diagram, chart);
            auto* chartNode = dynamic_cast<IVisibleNodeComponent*>(chart);
            auto* diagramNode = dynamic_cast<IVisibleNodeComponent*>(diagram);
            if (IVisibleNodeOwner* owner = GetNodeOwner(); owner && chartNode && diagramNode)
                owner->NodeAdded(chartNode, diagramNode, false);
        }
    }
    // Covers all charts in the collection, including those this run did not make, because their
    // series may still show earlier table contents.
    for (int i = m_collections->Count(IMxAnalysisChartCollections::Charts) - 1; i >= 0; --i)
        if (IDiagramTarget* chart = m_collections->Item(IMxAnalysisChartCollections::Charts, i))
            m_collections->InvalidateSeries(chart);
    if (m_mdc)
        CreateExtraCharts();
}
