/*
 * Runs one summary of the Data table and keeps its settings, axes, charts and exports together. A
 * run checks the axes, freezes the mask and closure settings, lets the spooler walk the table, and
 * ends by making the charts. AfterSpool is the hook that leads from a walk to the recalculation.
 * The flags m_running and m_runOwnCall are shared by these steps: together they let the run
 * recalculate while turning away the same calls from outside. Create, Initialize and Open build
 * the node from parameters or a saved element, Save writes it back, and Execute and Update connect
 * the menu commands to these parts.
 */
#include "analyses/Analysis.h"

#include <cmath>

#include "analyses/AnalysisExports.h"
#include "analyses/AxisInfo.h"
#include "analyses/ChartCollections.h"
#include "analyses/DataSampleSpoolerForCatch.h"
#include "analyses/ReportSource.h"
#include "analyses/ReportVariable.h"
#include "analyses/RequiredVariables.h"
#include "analyses/XmlAttributes.h"
#include "charts/diagrams/Chart.h"
#include "charts/diagrams/AnalysisChart.h"
#include "charts/table/GroupTable.h"
#include "charts/diagrams/IPagedView.h"
#include "charts/base/DiagramTargetView.h"
#include "core/base/MessageService.h"
#include "core/base/StatusDisplay.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/View.h"
#include "core/store/StdSchema.h"
#include "core/store/Units.h"
#include "core/base/StartProcess.h"
#include "queries/FieldRanges.h"
#include "core/base/ProcessHooks.h"

namespace {

// Returns a reference to the stored pointer, so SetExports can assign through it. The pointer may
// be null, which Exports() takes as a request for the built-in implementation; callers that want
// to export should go through Exports().
IMxAnalysisExports*& InstalledExports()
{
    static ProcessHook<IMxAnalysisExports*> exports;
    return *exports;
}

IMxAnalysisExports* Exports()
{
    IMxAnalysisExports* installed = InstalledExports();
    return installed ? installed : &TAnalysisExports::Instance();
}

// Holds the factory by reference for SetViewFactory to replace. Until one is installed the
// function is empty, and CreateView then gives no view.
MxCatchAnalysis::ViewFactory& Views()
{
    static ProcessHook<MxCatchAnalysis::ViewFactory> factory;
    return *factory;
}

const QString kChartsTag = QStringLiteral("chm");
const QString kDiagramsTag = QStringLiteral("dgm");

}  // namespace

// Holds the run state from the checks of a run to its end: whatever way the
// run ends, the axes leave run mode, the mask cache is dropped and the run
// flag is cleared.
class TAnalysisRunScope
{
public:
    // Raises the flag at once, so from here on IsBlockedByRun turns away outside calls until
    // RunAnalysis marks the following steps as its own.
    explicit TAnalysisRunScope(MxCatchAnalysis& analysis) : m_analysis(analysis)
    {
        m_analysis.m_running = true;
    }
    ~TAnalysisRunScope()
    {
        // From here GetSampleUnitMask reads the Data table again, and the level questions build
        // fresh settings instead of using those of the ended run.
        m_analysis.m_maskCached = false;
        m_analysis.m_runClosure.reset();
        m_analysis.m_runOwnCall = false;
        for (int i = 0; i < 3; ++i) {
            if (MxAxisInfo* axis = m_analysis.Axis(i))
                axis->PrepareRun(false);
        }
        // Cleared last on purpose: while the axes leave run mode m_running is still set and
        // m_runOwnCall is already false, so a recalculation set off by them counts as blocked.
        m_analysis.m_running = false;
    }
    TAnalysisRunScope(const TAnalysisRunScope&) = delete;
    TAnalysisRunScope& operator=(const TAnalysisRunScope&) = delete;

private:
    MxCatchAnalysis& m_analysis;
};

MxCatchAnalysis::MxCatchAnalysis(IMxAnalysisManager* manager) : m_manager(manager)
{
    // Offered only by kinds that allow charts (GetFrameCount).
    AddPages({{QStringLiteral("Analysis"), PageKey::CatchAnalysis}});
}

int MxCatchAnalysis::GetFrameCount() const
{
    // The "Analysis" page is the last one listed.
    const int count = MxQueryConnection::GetFrameCount();
    // Dropping one from the count hides the page the constructor appended, which works only while
    // that page stays last.
    return GetChartsAllowed() ? count : count - 1;
}

MxCatchAnalysis::~MxCatchAnalysis() = default;

void MxCatchAnalysis::SetExports(IMxAnalysisExports* exports) { InstalledExports() = exports; }

void MxCatchAnalysis::SetViewFactory(ViewFactory factory) { Views() = std::move(factory); }

void MxCatchAnalysis::Create(const TNodeParams& params)
{
    // Works on a copy because the caller's parameters are const and the blanks are filled in here.
    // A caption or tag the caller did give is kept.
    TNodeParams p = params;
    const int kind = GetAnalysisKind();
    if (p.Caption.isEmpty()) {
        const QString name = AnalysisKindName(kind);
        AMxDynamicCollection* owner = dynamic_cast<AMxDynamicCollection*>(p.Owner);
        // Only a dynamic collection can make the name unique among its members; under another
        // owner the plain kind name is used, even if a sibling already has it.
        p.Caption = owner ? owner->MakeUniqueCaption(name) : name;
    }
    if (p.XmlTag.isEmpty())
        p.XmlTag = AnalysisKindTag(kind);
    p.ImageIndex = 25;
    p.IconResName = QStringLiteral("AnalysisIcon");
    p.HelpContext = NodeHelp::AnalysisCollection;
    // The table and the walk exist before the view that shows them.
    m_table = std::make_unique<MxGroupTable>(this);
    m_spooler = std::make_unique<MxDataSampleSpoolerForCatch>(this);
    MxQueryConnection::Create(p);
    // The ranges were made with the spooler, before the base class had set up the connection, so
    // they get the query only now.
    if (m_spooler->Ranges())
        m_spooler->Ranges()->SetQuery(GetQuery());
    // Only a newly made analysis opens its view; one read from a saved element stays closed until
    // asked for.
    if (!params.Node)
        ShowView();
}

void MxCatchAnalysis::Initialize(const XmlElement* node)
{
    // The axes come first because Open and the run use m_axes without testing for null. Until this
    // has run, Axis() returns null for every index.
    for (int i = 0; i < 3; ++i)
        m_axes[i] = MxAxisInfo::Make(this, i);
    if (GetChartsAllowed()) {
        m_diagramManager = MxDiagramManager::Make(this);
        m_chartManager = MxChartManager::Make(this);
        m_ownCollections = std::make_unique<TAnalysisChartCollections>(*this);
        m_collections = m_ownCollections.get();
    }
    // Set before the test for a saved element, because storedAttributes uses the current value as
    // the default of "mas". A saved analysis without that attribute thus keeps the project's
    // value.
    if (AMxProjectProperties* properties = GetProjectProperties())
        m_mas = properties->GetDefaultMatureStage();
    // The settings of a saved analysis come from Open, so the defaults and the preset of its kind
    // are left out here.
    if (node)
        return;
    m_sortPar = -1;
    m_sortLoc = MxRowSort::ByKey;
    m_sortAsc = true;
    m_std = GetDefaultStd();
    m_absEff = false;
    m_uao = false;
    m_mdc = true;
    m_bri = true;
    // Comes after the defaults so that a kind's preset can override any of them; called earlier,
    // its values would be overwritten.
    ApplyPreset();
}

void MxCatchAnalysis::Teardown()
{
    // A walk still under way uses the table, the axes and the query, so it is cancelled before any
    // of them goes.
    if (m_spooler && m_spooler->Running())
        m_spooler->CancelSpool();
    MxQueryConnection::Teardown();
    // The axes are held here as plain pointers and not deleted by this loop. Clearing them makes a
    // late call to Axis() return null rather than a stale address.
    for (MxAxisInfo*& axis : m_axes)
        axis = nullptr;
    // m_collections may point to the object owned by m_ownCollections, so it is cleared before
    // that object is destroyed. A replacement set through SetChartCollections is not owned and is
    // merely forgotten.
    m_collections = nullptr;
    m_ownCollections.reset();
    m_spooler.reset();
    m_table.reset();
}

bool MxCatchAnalysis::IsChildSaved(const AVisibleNodeComponentImpl* child) const
{
    // The axes are written under their own names before the connection.
    for (const MxAxisInfo* axis : m_axes) {
        if (axis == child)
            return false;
    }
    // So are the collections, as "chm" and "dgm".
    if (child == m_chartManager || child == m_diagramManager)
        return false;
    return MxQueryConnection::IsChildSaved(child);
}

// --- settings and parts ------------------------------------------------------

void MxCatchAnalysis::SetSortPar(int value)
{
    // The value is the id of a report variable, with -1 for none. Setting it also switches the
    // sort to that variable, so a caller that wants another sort location must call SetSortLoc
    // afterwards, not before.
    m_sortPar = value;
    m_sortLoc = MxRowSort::ByColumnVariable;
}

IMxAxisInfo* MxCatchAnalysis::GetAxis(int index) const { return Axis(index); }

MxAxisInfo* MxCatchAnalysis::Axis(int index) const
{
    // An index outside 0 to 2 gives null, as does a valid one before Initialize or after Teardown,
    // so callers outside a run should test the result.
    return index >= 0 && index < 3 ? m_axes[index] : nullptr;
}

AMxProject* MxCatchAnalysis::GetProject() const
{
    return m_manager ? m_manager->GetProject() : nullptr;
}

AMxProjectProperties* MxCatchAnalysis::GetProjectProperties() const
{
    AMxProject* project = GetProject();
    return project ? project->GetProperties() : nullptr;
}

TDataSourceTable* MxCatchAnalysis::GetDataSource() const
{
    AMxProject* project = GetProject();
    AMxDBManager* database = project ? project->GetDBManager() : nullptr;
    // Each link of the chain from manager to project to database may be missing, and null then
    // passes through to the caller.
    return database ? database->GetDataSourceTable() : nullptr;
}

IMxDBTable* MxCatchAnalysis::GetDataTable() const
{
    // A cross-cast from the source table to its table interface. A null source gives null, so the
    // one test by the caller covers both cases.
    return dynamic_cast<IMxDBTable*>(GetDataSource());
}

AMxFieldRanges* MxCatchAnalysis::GetFieldRanges() const
{
    return m_spooler ? m_spooler->Ranges() : nullptr;
}

QStringList MxCatchAnalysis::GetFieldRangeTexts() const
{
    QStringList texts;
    if (AMxFieldRanges* ranges = GetFieldRanges()) {
        for (int i = 0; i < ranges->GetEntryCount(); ++i) {
            AMxFieldRangeEntry* entry = ranges->GetEntry(i);
            // One bound is enough for an entry to be listed. Entries with both bounds empty have
            // observed nothing and are left out.
            if (entry && (!entry->GetMin().isEmpty() || !entry->GetMax().isEmpty()))
                texts << entry->GetDisplayText(true);
        }
    }
    return texts;
}

int MxCatchAnalysis::GetSampleCount() const { return m_spooler ? m_spooler->SampleCount() : 0; }

double MxCatchAnalysis::GetTotalEffort() const { return m_spooler ? m_spooler->EffortTotal() : 0; }

double MxCatchAnalysis::GetEmptyEffortTotal() const
{
    return m_spooler ? m_spooler->EmptyEffortTotal() : 0;
}

int MxCatchAnalysis::PredefinedFieldNo(int code) const
{
    IMxDBTable* table = GetDataTable();
    // Without a table the answer is -1, so callers test for a number above 0 before using it as a
    // field.
    return table ? table->PredefinedFieldNo(code) : -1;
}

IStatusDisplay* MxCatchAnalysis::GetStatusDisplay() const
{
    AMxProject* project = GetProject();
    return project ? project->GetStatusDisplay() : nullptr;
}

void MxCatchAnalysis::SetStatusText(const QString& text) const
{
    if (IStatusDisplay* status = GetStatusDisplay())
        status->SetStatusText(text);
}

bool MxCatchAnalysis::HasGrowthParameters() const
{
    const int kind = GetAnalysisKind();
    // The growth getters return 0 in this class, so even for kinds 5 and 6 this holds only where a
    // derived kind supplies a positive Linf and K.
    return (kind == 5 || kind == 6) && GetLinf() > 0 && GetGrowthK() > 0;
}

// --- levels and required keys ----------------------------------------------

namespace {

// Gathers what the closure rules need to know about this analysis. The field test keeps a
// reference to the analysis, so the result must not outlive it. The axis index affects only the
// Shannon percent base and the caption in a missing-field warning.
MxClosureSettings ClosureSettings(const MxCatchAnalysis& analysis, int axisIndex)
{
    MxClosureSettings s;
    TDataSourceTable* source = analysis.GetDataSource();
    s.SumsEffortPerRecord = source && source->GetSumAbsEffortPerSample();
    s.Std = analysis.GetStd();
    s.SampleUnitMask = analysis.GetSampleUnitMask();
    s.LinkSampleLevel = [](const MxVarId& key) {
        auto* column = dynamic_cast<IMxDBColumn*>(key.Link);
        // A key whose link is not a database column, or that has no link, counts as level 1.
        return column ? column->GetSampleLevel() : 1;
    };
    s.FieldPresent = [&analysis, axisIndex](const MxVarId& key) {
        // Asked with quiet off, so a missing field is reported to the user as well as being
        // answered as not present.
        return !analysis.CheckVariableField(axisIndex, key, false);
    };
    const MxAxisInfo* columns = analysis.Axis(1);
    const int species = columns ? columns->PredefinedFieldNo(dfSpecies) : 0;
    // With no columns axis species is 0, and the test on it keeps the null columns pointer from
    // being used.
    s.ShannonPercentBase =
        MxGroupTable::ShannonPercentBase(axisIndex, species > 0 && columns->GetGroupField() == species);
    return s;
}

}  // namespace

// The walk asks these for every value it adds: during a run the settings
// are taken once.
MxWalkLevel MxCatchAnalysis::VariableAverageLevel(const MxVarId& varId) const
{
    if (m_runClosure)
        return ClosureAverageLevel(varId, *m_runClosure);
    // Outside a run the settings are built on each call, so a change to Std or the mask takes
    // effect at once, at the cost of more work per call.
    return ClosureAverageLevel(varId, ClosureSettings(*this, 0));
}

bool MxCatchAnalysis::IsSampleVariable(const MxVarId& varId) const
{
    if (m_runClosure)
        return ClosureIsSampleVariable(varId, *m_runClosure);
    return ClosureIsSampleVariable(varId, ClosureSettings(*this, 0));
}

bool MxCatchAnalysis::IsSampleVariableOrCount(const MxVarId& varId) const
{
    if (m_runClosure)
        return ClosureIsSampleVariableOrCount(varId, *m_runClosure);
    return ClosureIsSampleVariableOrCount(varId, ClosureSettings(*this, 0));
}

void MxCatchAnalysis::AddVariableWithDependencies(int axisIndex, const MxVarId& varId,
                                                  MxVarIdList& list)
{
    AddKeyWithDependencies(varId, ClosureSettings(*this, axisIndex), list);
}

// Appends to the list the keys the table must hold for one axis: those of its variables, the
// helpers they are computed from, the means charts ask for and the dates of the opposite axis. An
// axis that does not exist adds nothing.
void MxCatchAnalysis::CollectRequiredVariables(int axisIndex, MxVarIdList& list)
{
    MxAxisInfo* axis = Axis(axisIndex);
    if (!axis)
        return;
    // Built once for the whole loop, since each build goes through the project, the table and the
    // columns axis.
    const MxClosureSettings settings = ClosureSettings(*this, axisIndex);
    for (int i = 0; i < axis->GetVariableCount(); ++i) {
        const MxReportVariable* variable = axis->Variable(i);
        if (!variable || variable->VarId().Kind == vkNone)
            continue;
        const MxVarId& key = variable->VarId();
        AddKeyWithDependencies(key, settings, list);
        // A mean also brings in its standard deviation, and a key with a denominator brings in
        // that denominator, so both are in the table although no axis variable names them.
        if (key.Statistic == msMean)
            AddKeyWithDependencies(SDVarId(key), settings, list);
        if (HasDenominator(key))
            AddKeyWithDependencies(DenominatorVarId(key), settings, list);
    }
    // The means a chart's continuous category axis places its classes by.
    if (m_collections)
        for (int i = 0; i < m_collections->Count(IMxAnalysisChartCollections::Charts); ++i)
            if (auto* chart = dynamic_cast<IAnalysisChart*>(m_collections->Item(IMxAnalysisChartCollections::Charts, i)))
                chart->AddMeanVariables(axisIndex, list);
    // Dates along the opposite axis: the day of year, first and last year
    // its classes span.
    const MxAxisInfo* opposite = Axis(OppositeAxis(axisIndex));
    // A group field of 0 counts as grouped but has no Data field behind it, so only positive
    // numbers can be dates. The comparison with the axis itself skips an axis that is its own
    // opposite.
    if (opposite && opposite != axis && opposite->GetGroupField() > 0) {
        const int kind = DataFieldToVarKind(opposite->GetGroupKeyId());
        // Relies on the date kinds standing next to each other in the enumeration from vkDate to
        // vkYear; a kind inserted between them would be taken for a date.
        if (kind >= vkDate && kind <= vkYear) {
            const MxCalcBy base = opposite->GetCountingBase();
            const struct { MxVarKind kind; MxStatistic statistic; } dates[] = {
                {vkDayOfYear, msMean}, {vkYear, msMin}, {vkYear, msMax}};
            // If the rows are collected while the columns are grouped by a date, three keys are
            // added: the mean day of year, the lowest year and the highest year, all with the
            // counting base of the columns.
            for (const auto& d : dates) {
                MxVarId key;
                MakeVarId(d.kind, d.statistic, base, 0, 0, 0, vkNone, false, false, pbPage, 0,
                          nullptr, key);
                AddKeyWithDependencies(key, settings, list);
            }
        }
    }
}

bool MxCatchAnalysis::CheckVariableField(int axisIndex, const MxVarId& key, bool quiet) const
{
    AMxProjectProperties* properties = GetProjectProperties();
    // Without project properties nothing can be said to be gone, so the field counts as present
    // and no warning is shown.
    if (!properties)
        return false;
    bool gone = false;
    switch (key.Kind) {
    case vkLength:
    case vkConditionFactor: gone = !properties->GetHasLength(); break;
    case vkGonadalStage:
    case vkMaturity:
    case vkInvestigation: gone = !properties->GetHasGonadalStage(); break;
    case vkSampleRaising2: gone = !properties->GetHasDuration(); break;
    // Kinds not listed depend on none of these optional fields and are never reported as gone.
    default: break;
    }
    if (gone && !quiet) {
        QString field = DataFieldName(VarKindToDataField(key.Kind));
        // The name "NA" would only confuse in the warning, so the text is left without a field
        // name.
        if (field == QLatin1String("NA"))
            field.clear();
        const MxAxisInfo* axis = Axis(axisIndex);
        const QString caption = axis ? axis->VariableCaption(key) : QString();
        ShowWarning(field + QStringLiteral(" data for variable '") + caption +
                    QStringLiteral("' no longer exist"));
    }
    return gone;
}

void MxCatchAnalysis::ConvertValueToVariableUnit(double& value, const MxVarId& key) const
{
    double divisor = 1, factor = 1;
    // The value goes from the column's stored unit to the key's unit. With divisor 1000 and factor
    // 10, a value of 2500 becomes 2.5 and then 25.
    if (VariableUnitScale(key, divisor, factor))
        value = value / divisor * factor;
}

bool MxCatchAnalysis::VariableUnitScale(const MxVarId& key, double& divisor, double& factor) const
{
    divisor = factor = 1;
    // Percentages and variation coefficients are ratios in which the unit cancels out, so they
    // keep a scale of 1 and 1.
    if (key.Statistic == msPercent || key.Statistic == msVariationCoef)
        return true;
    AMxProjectProperties* properties = GetProjectProperties();
    int code = 0;
    switch (key.Kind) {
    case vkWeight:
    case vkBiomass:
    case vkRelativeBiomass: code = dfWeight; break;
    case vkLength:
        // When the project has no length field the code stays 0, no column is looked up and the
        // value is passed through unchanged. Duration below works the same way.
        if (properties && properties->GetHasLength())
            code = dfLength;
        break;
    case vkSampleRaising2:
        if (properties && properties->GetHasDuration())
            code = dfDuration;
        break;
    default: break;
    }
    IMxDBTable* table = GetDataTable();
    IMxDBColumn* column = code && table ? table->GetPredefinedColumn(code) : nullptr;
    if (!column)
        return true;
    const TUnits& units = column->GetUnits();
    // The unit is an index into the column's list. One outside the list, or a conversion of 0,
    // leaves 1 and 1, which keeps the access within bounds and the later division away from zero.
    if (units.empty() || key.Unit < 0 || key.Unit >= static_cast<int>(units.size()) ||
        column->GetConversion() == 0)
        return true;
    divisor = column->GetConversion();
    factor = units[static_cast<size_t>(key.Unit)]->Factor;
    return true;
}

quint64 MxCatchAnalysis::GetSampleUnitMask() const
{
    // During a run the answer is the mask taken at its start, so every record of the walk is
    // grouped into samples by the same rule.
    if (m_maskCached)
        return m_cachedMask;
    IMxDBTable* table = GetDataTable();
    if (!table)
        return 0;
    auto mask = static_cast<quint64>(table->GetSampleUnitMask());
    const int mesh = table->PredefinedFieldNo(dfMesh);
    // Bit numbers are field numbers, so a mesh in field 5 clears bit 5 and a mask of 44 becomes
    // 12. The upper bound keeps the shift within 64 bits, and the lower one excludes a table
    // without a mesh field.
    if (m_absEff && mesh > 0 && mesh < 64)
        mask &= ~(quint64(1) << mesh);
    return mask;
}

void MxCatchAnalysis::SetTableFont(const KIVFont& font)
{
    for (MxAxisInfo* axis : m_axes) {
        if (!axis)
            continue;
        // Replaces the font of the axis and, below, of each of its variables, so fonts set
        // individually are lost.
        axis->GetFont() = font;
        for (int i = 0; i < axis->GetVariableCount(); ++i) {
            if (MxReportVariable* variable = axis->Variable(i))
                variable->GetFont() = font;
        }
    }
    if (TView* view = GetView())
        view->SetFont(font);
    // The report's cells took their fonts when the table was built: built
    // again, the table shows the new fonts at once, not after the next run.
    if (IMxReportView* report = ReportViewOf(*this); report && m_table && m_table->HasData())
        report->BuildTable();
}

void MxCatchAnalysis::VariableRemoved(IMxReportVariable* variable)
{
    // Sent first, while the variable still exists, so that receivers can look it up in their own
    // lists before the charts drop its series.
    emit variableRemoving(variable);
    for (int i = 0; m_chartManager && i < m_chartManager->GetCount(); ++i)
        if (auto* chart = dynamic_cast<IAnalysisChart*>(m_chartManager->GetItem(i)))
            chart->RemoveVariableSeries(variable);
    auto* node = dynamic_cast<MxReportVariable*>(variable);
    // Sorting by a variable that is about to vanish would leave m_sortPar with an id nobody has.
    // The rows then have no sort, rather than going back to the sort by key.
    if (node && m_sortLoc == MxRowSort::ByColumnVariable && m_sortPar == node->GetId()) {
        m_sortPar = -1;
        m_sortLoc = MxRowSort::None;
    }
}

// --- the run -----------------------------------------------------------------

bool MxCatchAnalysis::checkRun()
{
    IMxDBTable* table = GetDataTable();
    // A grouping field the Data table no longer has at its place.
    for (MxAxisInfo* axis : m_axes) {
        const int field = axis->GetGroupField();
        // Zero and negative values name no Data column, so there is nothing to compare.
        if (field <= 0)
            continue;
        // Group fields count from 1 and table positions from 0, so field 3 is looked up at
        // position 2. Comparing the id as well catches a table whose columns moved while the count
        // stayed large enough. The range is tested first so that the lookup stays inside the
        // table.
        if (!table || field > table->GetColumnCount() ||
            table->GetColumnIdAt(field - 1) != axis->GetGroupId()) {
            ShowError(axis->GetCaption() + QStringLiteral(": Data field '") +
                      DataFieldName(axis->GetGroupId()) + QStringLiteral("' no longer exist\r\n") +
                      QStringLiteral("Analysis needs resetting"));
            return false;
        }
    }
    return true;
}

namespace {

// The grouping rules: variables on an axis need the axes they are laid out
// over grouped.
QString GroupingError(MxAxisInfo* const axes[3])
{
    // Zero passes as grouped here although checkRun skips it: it is a grouping without a Data
    // field. Only a negative value means not grouped.
    auto grouped = [axes](int i) { return axes[i]->GetGroupField() >= 0; };
    auto has = [axes](int i) { return axes[i]->GetVariableCount() > 0; };
    // Row variables are laid out over the columns and column variables over the rows, so each
    // needs the other axis grouped. Page variables need both. The first broken rule gives the
    // message, and an empty text means the run may go on.
    if (has(0) && !grouped(1))
        return AxisName(0) + QStringLiteral(" has variables. ") + AxisName(1) +
               QStringLiteral(" must be grouped.");
    if (has(1) && !grouped(0))
        return AxisName(1) + QStringLiteral(" has variables. ") + AxisName(0) +
               QStringLiteral(" must be grouped.");
    if (has(2) && (!grouped(0) || !grouped(1)))
        return AxisName(2) + QStringLiteral(" has variables. ") + AxisName(1) +
               QStringLiteral(" and ") + AxisName(0) + QStringLiteral(" must be grouped.");
    // Fixed intervals below 1 would divide by zero or never end.
    for (int i = 0; i < 3; ++i) {
        if (grouped(i) && axes[i]->GetIntervalKind() == MxIntervalKind::Fixed &&
            axes[i]->GetFixedInterval() < 1)
            return axes[i]->GetCaption() + QStringLiteral(": Fixed interval must be at least 1") +
                   QStringLiteral("\r\nAnalysis needs resetting");
    }
    return QString();
}

}  // namespace

// Performs a whole run in this call: checks, walk, charts and refresh. A failed check shows its
// message and leaves the table of the previous run as it was.
void MxCatchAnalysis::RunAnalysis()
{
    // Turns away a second run started while one is under way, and also one asked for while the
    // spooler still holds a data source.
    if (m_running || (m_spooler && m_spooler->DataSource()))
        return;
    if (!checkRun())
        return;
    // Created only after checkRun has passed. Every return below goes through its destructor, so
    // no path has to reset the flags by hand.
    TAnalysisRunScope scope(*this);
    for (MxAxisInfo* axis : m_axes)
        axis->PrepareRun(true);
    const QString error = GroupingError(m_axes);
    if (!error.isEmpty()) {
        ShowError(error);
        return;
    }
    // With no axis grouped and no variables there is nothing to count; the walk is skipped and
    // only the chart and refresh steps are done.
    bool any = false;
    for (MxAxisInfo* axis : m_axes)
        any = any || axis->GetGroupField() >= 0 || axis->GetVariableCount() > 0;
    if (any) {
        // The order matters: the flag must be off for the mask to be read from the table, and on
        // before the closure settings are built, so that they carry the same cached mask.
        m_maskCached = false;
        m_cachedMask = GetSampleUnitMask();
        m_maskCached = true;
        m_runClosure = std::make_shared<const MxClosureSettings>(ClosureSettings(*this, 0));
        // Charts left by the previous run go before the walk, so that CreateRunCharts does not add
        // its new ones beside them.
        freeTemporaryCharts();
        // Must be set before the walk, because the recalculation that follows it would otherwise
        // be turned away as an outside call.
        m_runOwnCall = true;
        m_spooler->Spool(true);
    }
    // Set here too for the path that skipped the walk, so that making the charts counts as part of
    // the run.
    m_runOwnCall = true;
    CreateRunCharts();
    if (TView* view = GetView())
        view->Refresh();
    SetStatusText(QString());
}

void MxCatchAnalysis::AfterSpool()
{
    RecalculateAnalysis();
}

void MxCatchAnalysis::ClearAndRecalculate()
{
    // Emptying the table while a walk fills it would lose the values already added, so outside
    // calls during a run do nothing.
    if (IsBlockedByRun())
        return;
    m_table->Reset();
    RecalculateAnalysis();
}

void MxCatchAnalysis::freeTemporaryCharts()
{
    if (!m_collections)
        return;
    for (auto which : {IMxAnalysisChartCollections::Charts, IMxAnalysisChartCollections::Diagrams}) {
        // Goes backwards because Free shortens the collection. Going up, freeing member 1 of 3
        // would move member 2 into its place and the loop would pass it by.
        for (int i = m_collections->Count(which) - 1; i >= 0; --i) {
            IDiagramTarget* target = m_collections->Item(which, i);
            // Persistent charts and diagrams belong to the user and outlive the run; only the
            // temporary ones are freed.
            if (target && !target->GetPersistent())
                m_collections->Free(which, i);
        }
    }
}

// --- commands ----------------------------------------------------------------

QList<MxPageListEntry> MxCatchAnalysis::PageList(int command) const
{
    QList<MxPageListEntry> entries;
    if (!m_table || !m_table->HasData() || m_table->NumberOfGroups(0) < 1)
        return entries;
    QList<int> pages;
    for (int p = 0; p < m_table->GroupCount(2); ++p)
        pages.append(p);
    // The total, page -1, comes after the real pages, so a table with rows has at least this one
    // page.
    pages.append(-1);
    const MxAxisInfo* pagesAxis = Axis(2);
    for (int page : pages) {
        const QString caption = GetPageCaption(page);
        if (command != CommandId::PavrelExportList) {
            entries.append({caption, page});
            continue;
        }
        // The Pavrel list has one entry for each page and pages variable: 2 pages and 3 variables
        // give 9 entries with the total. Without pages variables it is empty. For the total and
        // variable 2 the packed number is -65534, from which PageOfEntry gets -1 and
        // VariableOfEntry gets 2.
        for (int v = 0; v < pagesAxis->GetVariableCount(); ++v)
            entries.append({caption + QStringLiteral(" (") + pagesAxis->Variable(v)->GetCaption() +
                                QLatin1Char(')'),
                            PackPageEntry(page, v)});
    }
    return entries;
}

void MxCatchAnalysis::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    const bool charts = GetChartsAllowed();
    switch (action.Id()) {
    case CommandId::RunAnalysis:
        Handled = true;
        RunAnalysis();
        return;
    case CommandId::ResetFont:
        // For a kind without charts the command is not consumed here but handed on to the base
        // class; the cases below do the same.
        if (!charts)
            break;
        Handled = true;
        if (AMxProjectProperties* properties = GetProjectProperties())
            SetTableFont(properties->GetGridFont());
        return;
    case CommandId::PavrelExportList:
    case CommandId::TrabexExportList:
    case CommandId::FisatExportList: {
        if (!charts)
            break;
        Handled = true;
        const int index = action.DynamicIndex();
        const auto& items = action.DynamicItems();
        // The index refers to the items Update put in the action. One outside that list ends the
        // command as handled, without an export.
        if (index < 0 || index >= static_cast<int>(items.size()))
            return;
        const int data = items[static_cast<size_t>(index)].Data.toInt();
        if (action.Id() == CommandId::PavrelExportList) {
            // Pavrel reads its sample from the clipboard, so it is started only when the export
            // reports that the table is ready.
            if (Exports()->ExportConfidenceSample(*this, PageOfEntry(data), VariableOfEntry(data)))
                StartProcess(QStringLiteral("Pavrel.exe"), {QStringLiteral("-useclipboard")});
        } else if (action.Id() == CommandId::TrabexExportList) {
            // Here, and in the length-frequency export, the entry's number is the plain page, not
            // a packed one.
            Exports()->ExportSelectivity(*this, data);
        } else {
            Exports()->ExportLengthFrequency(*this, data);
        }
        return;
    }
    case CommandId::AddChart:
        if (!charts)
            break;
        Handled = true;
        if (m_chartManager)
            m_chartManager->AddChart();
        return;
    case CommandId::AddDiagram:
        if (!charts)
            break;
        Handled = true;
        if (m_diagramManager)
            m_diagramManager->AddDiagram();
        return;
    default:
        break;
    }
    MxQueryConnection::Execute(action, Handled, ToChildren);
}

void MxCatchAnalysis::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    const bool charts = GetChartsAllowed();
    switch (action.Id()) {
    case CommandId::RunAnalysis:
        action.SetEnabled(true);
        Handled = true;
        return;
    case CommandId::ResetFont:
        if (!charts)
            break;
        action.SetEnabled(true);
        Handled = true;
        return;
    case CommandId::PavrelExportList:
    case CommandId::TrabexExportList:
    case CommandId::FisatExportList:
        if (!charts || !m_table || m_table->NumberOfGroups(0) < 1)
            break;
        // The action keeps its items between updates, so they are cleared before the pages of the
        // current table are added; otherwise the menu would grow each time.
        action.DynamicItems().clear();
        for (const MxPageListEntry& entry : PageList(action.Id()))
            action.AddDynamicItem(entry.Caption, -1, false, entry.Data);
        Handled = true;
        return;
    case CommandId::AddChart:
    case CommandId::AddDiagram:
        // Unlike the font command, these are also handled for kinds without charts, where they
        // appear disabled.
        action.SetEnabled(charts);
        Handled = true;
        return;
    default:
        break;
    }
    MxQueryConnection::Update(action, Handled, ToChildren);
}

void MxCatchAnalysis::GetActionIds(QList<int>& ids)
{
    MxQueryConnection::GetActionIds(ids);
    QList<int> own{CommandId::RunAnalysis};
    if (GetChartsAllowed())
        own << CommandId::ResetFont << CommandId::AddChart << CommandId::AddDiagram
            << CommandId::PavrelExportPopup << CommandId::TrabexExportPopup
            << CommandId::FisatExportPopup;
    // The analysis' own commands go ahead of those of the query connection.
    ids = own + ids;
}

// --- node --------------------------------------------------------------------

IMxQueryManager* MxCatchAnalysis::GetQueryManager() const
{
    AMxProject* project = GetProject();
    AMxDBManager* database = project ? project->GetDBManager() : nullptr;
    return database ? database->GetQueryManager() : nullptr;
}

void MxCatchAnalysis::SetQuery(IMxQuery* query)
{
    MxQueryConnection::SetQuery(query);
    // Takes the query back from the connection instead of using the argument, so the ranges follow
    // whatever the base class has stored.
    if (GetFieldRanges())
        GetFieldRanges()->SetQuery(GetQuery());
}

void MxCatchAnalysis::QueryDeleted(IMxQuery* query)
{
    // The spooler is told first, while the connection still knows the query that is going away.
    if (m_spooler)
        m_spooler->QueryDeleted();
    MxQueryConnection::QueryDeleted(query);
}

int MxCatchAnalysis::GetImageIndex() const { return GetQuery() ? 26 : 25; }

TView* MxCatchAnalysis::CreateView()
{
    return Views() ? Views()(*this) : nullptr;
}

IMxDiagramTargetView* MxCatchAnalysis::GetDiagramTargetView() const
{
    IPagedView* paged = AnalysisPagedView(this);
    // Null when there is no paged view, and also when the active tab is something other than a
    // chart or diagram, such as the report.
    return paged ? dynamic_cast<IMxDiagramTargetView*>(paged->GetActiveView()) : nullptr;
}

void MxCatchAnalysis::NodeChanged(IVisibleNodeComponent* node)
{
    // The owner's tree is told even when the analysis has no view; the report and the shown
    // picture follow only if there is one. Removal and addition below keep the same order.
    TNodeOwnerForwarding::NodeChanged(node);
    if (!GetView())
        return;
    if (IMxReportView* report = GetChartsAllowed() ? ReportViewOf(*this) : nullptr)
        report->NodeChanged(node);
    if (IMxDiagramTargetView* view = GetDiagramTargetView())
        view->NodeChanged(node);
}

void MxCatchAnalysis::NodeRemoved(IVisibleNodeComponent* node, IVisibleNodeComponent* parent)
{
    TNodeOwnerForwarding::NodeRemoved(node, parent);
    if (!GetView())
        return;
    if (IMxReportView* report = GetChartsAllowed() ? ReportViewOf(*this) : nullptr)
        report->NodeRemoved(node, parent);
    if (IMxDiagramTargetView* view = GetDiagramTargetView())
        view->NodeRemoved(node, parent);
}

void MxCatchAnalysis::NodeAdded(IVisibleNodeComponent* node, IVisibleNodeComponent* parent, bool select)
{
    TNodeOwnerForwarding::NodeAdded(node, parent, select);
    if (!GetView())
        return;
    if (IMxReportView* report = GetChartsAllowed() ? ReportViewOf(*this) : nullptr)
        report->NodeAdded(node, parent);
    // The last argument is false, so a new node does not become selected in the picture, whatever
    // the caller asked of the tree.
    if (IMxDiagramTargetView* view = GetDiagramTargetView())
        view->NodeAdded(node, parent, false);
}

MxChartManager* MxCatchAnalysis::GetChartManager() const { return m_chartManager.data(); }

MxDiagramManager* MxCatchAnalysis::GetDiagramManager() const { return m_diagramManager.data(); }

MxChart* MxCatchAnalysis::CreateAnalysisChart(MxChartManager* owner, const QString& caption, bool persistent)
{
    return MxAnalysisChart::Create(owner, nullptr, caption, persistent);
}

MxChart* MxCatchAnalysis::MakeDefaultAnalysisChart(MxChartManager* owner, int page, int dimension,
                                                   const MxReportVariable& variable, bool fixMinZero,
                                                   const QString& name)
{
    return CreateDefaultAnalysisChart(owner, page, dimension, variable, fixMinZero, name);
}

AVisibleNodeComponentImpl* MxCatchAnalysis::CreateChartFromXml(MxDiagramTargetManager* owner,
                                                               const XmlElement& element)
{
    if (element.tag() == QLatin1String("Chart"))
        return MxAnalysisChart::Create(owner, &element);
    if (element.tag() == QLatin1String("Diagram"))
        return MxAnalysisDiagram::Read(owner, element);
    // Null for an unknown tag lets the caller skip an element it cannot read.
    return nullptr;
}

void MxCatchAnalysis::PropertiesChanged()
{
    // The run recalculates by itself, so changes announced from outside while it works are ignored
    // here.
    if (IsBlockedByRun())
        return;
    if (GetChartsAllowed())
        RecalculateAnalysis();
    SetStatusText(QString());
    if (TView* view = GetView())
        view->Refresh();
}

int MxCatchAnalysis::ChildCount() { return MxQueryConnection::ChildCount(); }

TActionTarget* MxCatchAnalysis::Child(int index) { return MxQueryConnection::Child(index); }

std::vector<MxXmlAttribute> MxCatchAnalysis::storedAttributes()
{
    // One list serves both reading and writing, so its order is also the order in which settings
    // are applied. SortPar is set through SetSortPar, which switches the sort to that variable,
    // and the SortLoc entry after it then puts the saved location in place. The entries refer to
    // members of this object and must be used while it lives.
    return {IntAttribute("Std", m_std),
            BoolAttribute("AbsEff", m_absEff),
            {QStringLiteral("SortPar"), MxXmlAttribute::Int, -1, [this] { return m_sortPar; },
             [this](int v) { SetSortPar(v); }},
            // Read after SortPar, so that an absent SortLoc leaves no sort.
            {QStringLiteral("SortLoc"), MxXmlAttribute::Int, 0,
             [this] { return static_cast<int>(m_sortLoc); },
             [this](int v) { m_sortLoc = static_cast<MxRowSort>(v); }},
            BoolAttribute("SortAsc", m_sortAsc),
            BoolAttribute("uao", m_uao),
            BoolAttribute("mdc", m_mdc, true),
            BoolAttribute("bri", m_bri, true),
            IntAttribute("mas", m_mas, m_mas)};
}

void MxCatchAnalysis::Open(const XmlElement& node)
{
    ReadXmlAttributes(node, storedAttributes());
    for (int i = 0; i < 3; ++i) {
        // An axis with no element in the saved node keeps the state Initialize gave it. The axes
        // themselves must exist by now.
        if (const XmlElement* element = node.firstChild(AxisAttrName(i)))
            m_axes[i]->Open(*element);
    }
    // The charts first: the diagrams resolve their links among them.
    if (m_collections) {
        if (const XmlElement* charts = node.firstChild(kChartsTag))
            m_collections->Open(IMxAnalysisChartCollections::Charts, *charts);
        if (const XmlElement* diagrams = node.firstChild(kDiagramsTag))
            m_collections->Open(IMxAnalysisChartCollections::Diagrams, *diagrams);
    }
    MxQueryConnection::Open(node);
}

void MxCatchAnalysis::Save(XmlElement& node)
{
    WriteXmlAttributes(node, storedAttributes());
    for (int i = 0; i < 3; ++i) {
        // The old element is removed first, so saving twice into the same node does not leave two
        // elements for one axis.
        if (XmlElement* old = node.firstChild(AxisAttrName(i)))
            node.removeChild(old);
        m_axes[i]->Save(node.appendChild(AxisAttrName(i)));
    }
    // Old chart and diagram elements go even when there are no collections to write, so a kind
    // without charts leaves none behind.
    for (const QString& tag : {kChartsTag, kDiagramsTag}) {
        if (XmlElement* old = node.firstChild(tag))
            node.removeChild(old);
    }
    if (m_collections) {
        m_collections->Save(IMxAnalysisChartCollections::Charts, node.appendChild(kChartsTag));
        m_collections->Save(IMxAnalysisChartCollections::Diagrams, node.appendChild(kDiagramsTag));
    }
    MxQueryConnection::Save(node);
}
