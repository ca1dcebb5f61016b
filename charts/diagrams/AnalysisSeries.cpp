/*
 * Gives the points of analysis charts their values, positions, dates and labels, read from the
 * analysis' group table. A meta-series or an axis supplies the series id that names the variable
 * and the table groups. RouteOf first decides whether a value comes from the inherited series,
 * from the category key or from the table. For the table, PlanTableValue settles everything but
 * the point's index, and PlannedTableValue then reads one cell by that plan. Plans and values are
 * kept under the chart's cache and build generations, where 0 means that nothing may be reused.
 */
#include "charts/diagrams/AnalysisSeries.h"

#include <algorithm>
#include <cmath>

#include <QDate>

#include "charts/diagrams/AnalysisChart.h"
#include "charts/table/AnalysisServices.h"
#include "charts/diagrams/Chart.h"
#include "charts/axes/ChartAxis.h"
#include "charts/table/GroupTable.h"
#include "core/base/MissingValue.h"
#include "core/numerics/Round.h"
#include "core/store/StdSchema.h"
#include "core/text/DateTime.h"

namespace {

// The analysis of the chart that owns Axis; none for a chart outside an
// analysis.
IMxCatchAnalysis* AnalysisOfAxis(const AMxChartAxis* axis)
{
    auto* member = axis ? dynamic_cast<IAnalysisMember*>(axis->GetOwnerChart()) : nullptr;
    return member ? member->GetAnalysis() : nullptr;
}

// The const_cast lets const methods reach the axis through its non-const interface. A null axis,
// or one that is no analysis axis, answers none, so callers test the result.
ImxAnalysisChartAxis* AnalysisAxisOf(const AMxChartAxis* axis)
{
    return dynamic_cast<ImxAnalysisChartAxis*>(const_cast<AMxChartAxis*>(axis));
}

// With sampleSize the question is whether the variable has a denominator, without it whether it is
// a mean; no id answers no to both.
bool IsMeanOrSampleSized(const MxSeriesId* id, bool sampleSize)
{
    if (!id)
        return false;
    return sampleSize ? HasDenominator(id->GetVarDef()) : id->IsMean();
}

// Monday of ISO week 1 of Year: the week that holds 4 January.
QDate FirstWeekStart(int year)
{
    // For 2020, 4 January is a Saturday (day 6), so 5 days are taken off and the week starts on 30
    // December 2019. The result can thus lie in the year before.
    const QDate jan4(year, 1, 4);
    return jan4.addDays(1 - jan4.dayOfWeek());
}

int WeeksInYear(int year)
{
    // Counts from week 1 of this year to week 1 of the next, which is a whole number of weeks: for
    // 2020 from 30 December 2019 to 4 January 2021, 371 days or 53 weeks.
    return static_cast<int>(FirstWeekStart(year).daysTo(FirstWeekStart(year + 1)) / 7);
}

}  // namespace

// --- MxAnalysisMetaSeries ---------------------------------------------------

MxAnalysisMetaSeries::MxAnalysisMetaSeries(int seriesNumber, std::unique_ptr<MxSeriesId> id)
    : MxMetaSeries(seriesNumber), m_givenId(std::move(id))
{
}

MxAnalysisMetaSeries::~MxAnalysisMetaSeries() = default;

void MxAnalysisMetaSeries::Initialize(const XmlElement* node)
{
    // The id exists before the inherited creation reads the element, which
    // holds the id's attributes too.
    m_seriesId = MxSeriesId::CreateFromXml(AnalysisOfAxis(GetAxis()), nullptr);
    // The back link must be set for this blank id as well, since SetSeriesId below runs only for a
    // fresh series that was given an id.
    m_seriesId->SetMetaSeries(this);
    if (!node && m_givenId)
        SetSeriesId(std::move(m_givenId));
    // When there is an element, its attributes decide and the id given to the constructor is
    // dropped unused.
    m_givenId.reset();
    MxMetaSeries::Initialize(node);
}

// Takes ownership and frees the previous id, so pointers got from GetSeriesId earlier are no
// longer valid. An empty id is allowed; Open, Save and the mean tests all check for it.
void MxAnalysisMetaSeries::SetSeriesId(std::unique_ptr<MxSeriesId> id)
{
    m_seriesId = std::move(id);
    if (m_seriesId)
        m_seriesId->SetMetaSeries(this);
}

// The id of the chart axis this series is measured against: axis 1 when it uses the axis scale,
// else axis 0. None without an axis, a chart or an analysis axis.
MxSeriesId* MxAnalysisMetaSeries::ScaleAxisSeriesId() const
{
    AMxChartAxis* own = GetAxis();
    IChart* chart = own ? own->GetOwnerChart() : nullptr;
    ImxAnalysisChartAxis* axis = chart ? AnalysisAxisOf(chart->GetAxis(UsesAxisScale() ? 1 : 0)) : nullptr;
    return axis ? axis->GetSeriesId() : nullptr;
}

// Either id is enough: a series counts as a mean series when its own variable is a mean or when
// the variable of the axis it is measured against is one.
bool MxAnalysisMetaSeries::IsMeanSeries() const
{
    return IsMeanOrSampleSized(m_seriesId.get(), false) || IsMeanOrSampleSized(ScaleAxisSeriesId(), false);
}

bool MxAnalysisMetaSeries::HasSampleSize() const
{
    return IsMeanOrSampleSized(m_seriesId.get(), true) || IsMeanOrSampleSized(ScaleAxisSeriesId(), true);
}

void MxAnalysisMetaSeries::Open(const XmlElement& node)
{
    // The inherited attributes and those of the id share one element, so both read the same node;
    // Save writes them the same way.
    MxMetaSeries::Open(node);
    if (m_seriesId)
        m_seriesId->Open(node);
}

void MxAnalysisMetaSeries::Save(XmlElement& node)
{
    MxMetaSeries::Save(node);
    if (m_seriesId)
        m_seriesId->Save(node);
}

// --- MxAnalysisSeries -------------------------------------------------------

struct MxAnalysisSeries::TablePlan
{
    // Every point gives NaN, or 0, without a look at the table; else the
    // value of a cell.
    enum class Outcome { Cell, NaN, Zero };
    // NaN is the starting value so that each early return of PlanTableValue that sets nothing else
    // yields a gap.
    Outcome outcome = Outcome::NaN;
    // Set only together with Outcome::Cell; PlannedTableValue relies on this and uses it untested.
    MxGroupTable* table = nullptr;
    // The table's state when the plan was made.
    quint64 fill = 0;
    quint64 layout = 0;
    quint64 revision = 0;
    int varAxis = -1;
    int row = SeriesGroup::Total;
    int column = SeriesGroup::Total;
    int page = SeriesGroup::Total;
    // The dimension the point's index runs along; -1 none.
    int dimension = -1;
    // Columns of all pages: the page comes from the point's column.
    bool allPages = false;
    // The number of column classes, by which an index over all pages is split into page and
    // column.
    int columns = 0;
    MxVarId key;
    // What the variable's unit makes of a 1: a change of the unit shows.
    double unitOfOne = 0;
    // The unit's conversion when the analysis gives it as one scale for
    // every value; else each value is converted on its own.
    bool scaled = false;
    // Applied as value / divisor * factor, and only while scaled is set.
    double divisor = 1;
    double factor = 1;
    // The mean day of year of the point becomes a date.
    bool datePlotted = false;
    // When set, plotted dates use firstStart as their year instead of asking the table for the
    // class' first year.
    bool spansIntervals = false;
    int firstStart = 0;
    int firstIndex = 0;
    int count = 0;
};

struct MxAnalysisSeries::KeptValues
{
    // The cache generation in which the values were last checked against the plan; 0 makes the
    // next bracket check them.
    quint64 generation = 0;
    // Cleared before the values are worked out and set after, so a run ended by an exception never
    // passes for a complete one.
    bool filled = false;
    TablePlan plan;
    std::vector<double> values;
};

struct MxAnalysisSeries::BuildPlanned
{
    quint64 build = 0;
    // The multiple-Y charts' category series and its first index, which
    // the plan's address follows.
    const MxSeries* xCategories = nullptr;
    int xFirst = 0;
    TablePlan plan;
};

namespace {

// Decides whether kept values still belong to the same variable. A further field of MxVarId that
// changes the table value has to be compared here too, or stale values would be kept.
bool SameKey(const MxVarId& a, const MxVarId& b)
{
    return a.Kind == b.Kind && a.Statistic == b.Statistic && a.CalcBy == b.CalcBy
           && a.Restrictions == b.Restrictions && a.RankTest == b.RankTest && a.RankLevel == b.RankLevel
           && a.ExcludeKind == b.ExcludeKind && a.Cumulative == b.Cumulative && a.SumTotals == b.SumTotals
           && a.PercentBase == b.PercentBase && a.Unit == b.Unit && a.Link == b.Link;
}

// NaN equals NaN here. With a plain comparison a unit that converts 1 to NaN would have the values
// worked out again in every bracket.
bool SameNumber(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

}  // namespace

// The analysis is looked up once, through the chart that owns the axis. Outside an analysis it is
// none, which leaves the series without a table.
MxAnalysisSeries::MxAnalysisSeries(QObject* owner, MxChartAxis* axis, AMxMetaSeries* metaSeries,
                                   int seriesIndex)
    : MxSeries(owner, axis, metaSeries, seriesIndex), m_analysis(AnalysisOfAxis(axis))
{
}

// Defined here because the plan and value types held by m_buildPlans and m_kept are complete only
// in this file.
MxAnalysisSeries::~MxAnalysisSeries() = default;

MxSeriesId* MxAnalysisSeries::GetSeriesId() const
{
    // Asked afresh outside the cache brackets: the meta-series may take a
    // new id while its series live, though not while a drawing runs.
    AMxChartSettings* chart = GetChart();
    const quint64 generation = chart ? chart->GetCacheGeneration() : 0;
    // The kept id may itself be none; that answer is reused as well while the generation stays the
    // same.
    if (generation != 0 && generation == m_idGeneration)
        return m_keptId;
    MxSeriesId* id = nullptr;
    // A series with a meta-series never falls back to the axis: if the meta-series is of another
    // kind, the id is none. Only a series without one, such as the categories, takes the axis' own
    // id.
    if (AMxMetaSeries* meta = GetMetaSeries()) {
        auto* analysisMeta = dynamic_cast<IMxAnalysisMetaSeries*>(meta);
        id = analysisMeta ? analysisMeta->GetSeriesId() : nullptr;
    } else if (ImxAnalysisChartAxis* layout = LayoutAxis()) {
        id = layout->GetSeriesId();
    }
    m_idGeneration = generation;
    m_keptId = id;
    return id;
}

MxGroupTable* MxAnalysisSeries::Table() const
{
    return m_analysis ? m_analysis->GetGroupTable() : nullptr;
}

ImxAnalysisChartAxis* MxAnalysisSeries::LayoutAxis() const
{
    return AnalysisAxisOf(GetAxis());
}

int MxAnalysisSeries::LayoutDimension() const
{
    ImxAnalysisChartAxis* layout = LayoutAxis();
    const int dimension = layout ? layout->GetDimension() : -1;
    // Other values become -1, so callers can use the result as a table axis after testing only for
    // a negative number.
    return dimension >= 0 && dimension < 3 ? dimension : -1;
}

bool MxAnalysisSeries::ShowsAllPages() const
{
    auto* chart = dynamic_cast<IAnalysisChart*>(GetChart());
    return chart && chart->GetAllPages();
}

// Turns an index over all pages into a column, changed in place, and returns the page. With 5
// columns, index 13 becomes column 3 of page 2. Without a table or columns the index stays as it
// is and the page is 0.
int MxAnalysisSeries::SplitIndex(int& index) const
{
    MxGroupTable* table = Table();
    const int columns = table ? table->Axis(1).Count() : 0;
    if (columns <= 0)
        return 0;
    const int page = index / columns;
    index %= columns;
    return page;
}

QString MxAnalysisSeries::GetCategoryKey(int index) const
{
    MxChartAxis* axis = GetAxis();
    // The page is dropped on purpose, since the column classes repeat on every page and share
    // their keys.
    if (axis && axis->GetAxisIndex() == ChartAxisIndex::X && ShowsAllPages())
        SplitIndex(index);
    MxGroupTable* table = Table();
    const int dimension = LayoutDimension();
    // Callers may pass an index outside the table's classes; the empty key then stands for no
    // category.
    if (!table || dimension < 0 || index < 0 || index >= table->Axis(dimension).Count())
        return QString();
    return table->Axis(dimension).Key(index);
}

QString MxAnalysisSeries::GetCategoryLabel(int index) const
{
    const QString key = GetCategoryKey(index);
    const int dimension = key.isEmpty() ? -1 : LayoutDimension();
    IMxAxisInfo* report = m_analysis && dimension >= 0 ? m_analysis->GetAxis(dimension) : nullptr;
    return key.isEmpty() || !report ? QString() : report->GroupLabel(key);
}

QString MxAnalysisSeries::GetPageLabel(int index) const
{
    MxChartAxis* axis = GetAxis();
    MxGroupTable* table = Table();
    // Only the first column of a page carries the page's label, and page 0 gets none here. With 5
    // columns, index 5 names page 1 and index 10 page 2, while 0 and 6 stay empty.
    if (index < 1 || !axis || axis->IsContinuous() || axis->GetAxisIndex() != ChartAxisIndex::X
        || !ShowsAllPages() || !table)
        return QString();
    const int columns = table->Axis(1).Count();
    if (columns <= 0 || index % columns != 0)
        return QString();
    const int page = SplitIndex(index);
    // The analysis needs no test here, because Table answered a table and it does so only with an
    // analysis.
    IMxAxisInfo* pages = m_analysis->GetAxis(2);
    if (!pages || page >= table->Axis(2).Count())
        return QString();
    return pages->GroupLabel(table->Axis(2).Key(page));
}

// The variable's show-zeros setting decides. Where no variable can be found (no meta-series, id,
// analysis or node) the answer is yes.
bool MxAnalysisSeries::IsPlotted() const
{
    const MxSeriesId* id = GetMetaSeries() ? GetSeriesId() : nullptr;
    if (!id || !m_analysis)
        return true;
    IMxAxisInfo* report = m_analysis->GetAxis(id->GetVarAxis());
    IMxReportVariable* variable = report ? report->VariableOfNode(id->GetVarNodeId()) : nullptr;
    return variable ? variable->GetShowZeros() : true;
}

double MxAnalysisSeries::GetDataValue(int index, int kind, AMxMetaSeries* meta) const
{
    return RoutedValue(RouteOf(kind), index, kind, meta);
}

void MxAnalysisSeries::GetDataValues(int kind, AMxMetaSeries* meta, int count, double* out) const
{
    // The route depends on the kind and not on the point, so it is settled once for the whole run.
    const DataRoute route = RouteOf(kind);
    int i = 0;
    if (route == DataRoute::Table) {
        if (const std::vector<double>* kept = KeptTableValues(kind, meta)) {
            // The caller may ask for more points than are kept, or for a negative count; only the
            // common part is copied and the loop below gives the rest.
            i = std::max(0, std::min({count, GetCount(), static_cast<int>(kept->size())}));
            std::copy_n(kept->data(), i, out);
        } else if (const std::vector<double>* built = KeepBuiltValues(kind, meta, count)) {
            // KeepBuiltValues answers only when its values cover exactly count points, so nothing
            // is left for the loop.
            i = count;
            std::copy_n(built->data(), i, out);
        }
    }
    // Beyond the kept values, and outside the brackets, point by point.
    for (; i < count; ++i)
        out[i] = RoutedValue(route, i, kind, meta);
}

// Chooses the source of a kind of value for the whole series. GivesKindAsBase and GetDataValues
// depend on this choice, so a change here has to be followed there.
MxAnalysisSeries::DataRoute MxAnalysisSeries::RouteOf(int kind) const
{
    MxChartAxis* axis = GetAxis();
    // PlanTableValue uses the axis untested, so a series without one must not get the Table route.
    if (!axis)
        return DataRoute::Base;
    const bool category = IsCategorySeries();
    const bool continuousDate = axis->IsContinuous() && axis->IsDateAxis();
    switch (kind) {
    case SeriesValue::Top:
    case SeriesValue::LeftEdge:
    case SeriesValue::RightEdge:
    case SeriesValue::NeighbourLeft:
    case SeriesValue::NeighbourRight:
    case SeriesValue::SELow:
    case SeriesValue::SEHigh:
    case SeriesValue::CILow:
    case SeriesValue::CIHigh:
        return DataRoute::Base;
    case SeriesValue::Plotted:
        if (!PlacesOwnCentres())
            return DataRoute::Base;
        break;
    case SeriesValue::Base:
        if (!category)
            return DataRoute::Base;
        // A category series without an id has no variable to read. Scaled or discrete categories
        // take the inherited position, a date axis the first day of the interval, and another
        // continuous axis the number in the class key.
        if (!GetSeriesId()) {
            if (axis->GetScaleCategories() || !axis->IsContinuous())
                return DataRoute::Base;
            return axis->IsDateAxis() ? DataRoute::StartDay : DataRoute::KeyPosition;
        }
        break;
    default:
        break;
    }

    // Category widths come from the table only when the categories are scaled. Otherwise a
    // continuous date axis uses the length of the interval in days.
    if (category && kind == SeriesValue::Raw && !axis->GetScaleCategories())
        return continuousDate ? DataRoute::IntervalLength : DataRoute::Base;
    // Without an id the whiskers' spreads and the counts are 0 (TableValue's
    // plan says so).
    return DataRoute::Table;
}

double MxAnalysisSeries::RoutedValue(DataRoute route, int index, int kind, AMxMetaSeries* meta) const
{
    switch (route) {
    case DataRoute::Base:
        // Names the base class explicitly: a virtual call would come back to this class'
        // GetDataValue and never end.
        return MxSeries::GetDataValue(index, kind, meta);
    case DataRoute::StartDay:
        return IntervalDate(index, false);
    case DataRoute::KeyPosition:
        // KeyPosition wants the index in the table, so the first index is added here; IntervalDate
        // adds it itself.
        return KeyPosition(index + GetFirstIndex());
    case DataRoute::IntervalLength:
        return IntervalLength(index);
    case DataRoute::Table:
        break;
    }
    return TableValue(index, kind, meta);
}

double MxAnalysisSeries::KeyPosition(int f) const
{
    AMxChartSettings* chart = GetChart();
    // Positions are also kept while the chart is being built, when no cache bracket is open. With
    // neither generation running, each call parses the key again.
    quint64 generation = chart ? chart->GetCacheGeneration() : 0;
    if (generation == 0 && chart)
        generation = chart->GetBuildGeneration();
    const auto at = static_cast<std::size_t>(f);
    if (generation != 0 && f >= 0) {
        if (m_positionsGeneration != generation) {
            m_positions.clear();
            m_positionsKnown.clear();
            m_positionsGeneration = generation;
        }
        if (at < m_positionsKnown.size() && m_positionsKnown[at])
            return m_positions[at];
    }
    // The position a continuous axis gives a class is its key, or the part
    // after a ',' of a range key.
    const QString key = GetCategoryKey(f);
    // A key "10,20" gives 20 and a key "3" gives 3. A key that is no number gives the index
    // itself, so class 4 sits at 4.
    const QString number = key.contains(QLatin1Char(',')) ? key.section(QLatin1Char(','), 1) : key;
    bool ok = false;
    const double parsed = number.trimmed().toDouble(&ok);
    const double value = ok ? parsed : f;
    if (generation != 0 && f >= 0) {
        if (at >= m_positionsKnown.size()) {
            // Entries skipped by the resize hold 0.0 and are marked unknown, so they are not
            // mistaken for a position of 0.
            m_positions.resize(at + 1, 0.0);
            m_positionsKnown.resize(at + 1, 0);
        }
        m_positions[at] = value;
        m_positionsKnown[at] = 1;
    }
    return value;
}

// True when the category centres come from the table: on a continuous X axis as long as the chart
// is not Z-centred, and on a continuous date Y axis regardless of that setting. IntervalDate
// switches the centring off to get this answer.
bool MxAnalysisSeries::PlacesOwnCentres() const
{
    MxChartAxis* axis = GetAxis();
    if (!axis || !IsCategorySeries())
        return false;
    auto* chart = dynamic_cast<MxChart*>(GetChart());
    const bool xCentre =
        axis->GetAxisIndex() == ChartAxisIndex::X && chart && !chart->GetZCentered() && axis->IsContinuous();
    const bool dateY = axis->GetAxisIndex() == ChartAxisIndex::Y && axis->IsContinuous() && axis->IsDateAxis();
    return xCentre || dateY;
}

// Says yes only to kinds that RouteOf sends to the inherited value, but not to all of them: the
// edges, the neighbours and the Top of a category series go there too and are answered no.
bool MxAnalysisSeries::GivesKindAsBase(int kind) const
{
    switch (kind) {
    case SeriesValue::SELow:
    case SeriesValue::SEHigh:
    case SeriesValue::CILow:
    case SeriesValue::CIHigh:
        return true;
    case SeriesValue::Base:
    case SeriesValue::Top:
        return !IsCategorySeries();
    case SeriesValue::Plotted:
        return !PlacesOwnCentres();
    default:
        return false;
    }
}

// Tries the cheapest source first: values kept for the cache bracket, then the plan kept for the
// running build, then a plan made for this one point.
double MxAnalysisSeries::TableValue(int index, int kind, AMxMetaSeries* meta) const
{
    if (const double* kept = KeptTableValue(index, kind, meta))
        return *kept;
    if (const TablePlan* plan = BuildPlan(kind))
        return PlannedTableValue(*plan, index, meta);
    return PlannedTableValue(PlanTableValue(kind), index, meta);
}

const MxAnalysisSeries::TablePlan* MxAnalysisSeries::BuildPlan(int kind) const
{
    AMxChartSettings* chart = GetChart();
    const quint64 build = chart ? chart->GetBuildGeneration() : 0;
    if (build == 0 || kind < 0 || kind > SeriesValue::IntervalEnd)
        return nullptr;
    // Both lists get their full size at once and are never resized later, so references into them
    // hold through nested calls for another kind. KeepBuiltValues relies on m_kept being sized
    // here.
    if (m_buildPlans.empty())
        m_buildPlans.resize(SeriesValue::IntervalEnd + 1);
    if (m_kept.empty())
        m_kept.resize(SeriesValue::IntervalEnd + 1);
    BuildPlanned& planned = m_buildPlans[static_cast<std::size_t>(kind)];
    const MxSeries* xCategories = chart->GetXCategorySeries();
    const int xFirst = xCategories ? xCategories->GetFirstIndex() : 0;
    // One plan per kind serves a whole build. It is made anew when the build changes or when the X
    // category series or its first index, from which a multiple-Y address is worked out, differs.
    if (planned.build != build || planned.xCategories != xCategories || planned.xFirst != xFirst) {
        planned.plan = PlanTableValue(kind);
        planned.build = build;
        planned.xCategories = xCategories;
        planned.xFirst = xFirst;
        return &planned.plan;
    }
    // The series' range settles while it is built.
    TablePlan& plan = planned.plan;
    // These fields may change during the build while the table address stays, so they are
    // refreshed instead of making a new plan.
    plan.spansIntervals = GetSpansIntervals();
    plan.firstStart = GetFirstStart();
    plan.firstIndex = GetFirstIndex();
    plan.count = std::max(0, GetCount());
    return &plan;
}

const double* MxAnalysisSeries::KeptTableValue(int index, int kind, AMxMetaSeries* meta) const
{
    // Points outside the series are turned away before the whole list is worked out for them;
    // TableValue then reads them by a plan.
    if (index < 0 || index >= GetCount())
        return nullptr;
    const std::vector<double>* values = KeptTableValues(kind, meta);
    return values && static_cast<std::size_t>(index) < values->size() ? &(*values)[static_cast<std::size_t>(index)]
                                                                      : nullptr;
}

const std::vector<double>* MxAnalysisSeries::KeptTableValues(int kind, AMxMetaSeries* meta) const
{
    AMxChartSettings* chart = GetChart();
    const quint64 generation = chart ? chart->GetCacheGeneration() : 0;
    if (generation == 0 || kind < 0 || kind > SeriesValue::IntervalEnd)
        return nullptr;
    if (m_kept.empty())
        m_kept.resize(SeriesValue::IntervalEnd + 1);
    KeptValues& kept = m_kept[static_cast<std::size_t>(kind)];
    if (kept.generation != generation) {
        // Checked once a bracket: the plan holds everything but the
        // point's index that the values are read by.
        TablePlan plan = PlanTableValue(kind);
        const TablePlan& old = kept.plan;
        // The values survive into a new bracket if nothing they were read by has changed,
        // including the table's fill, layout and revision numbers. A new plan field that affects a
        // value must be added to this comparison.
        const bool same = kept.filled && plan.outcome == old.outcome && plan.table == old.table
                          && plan.fill == old.fill && plan.layout == old.layout && plan.revision == old.revision
                          && plan.varAxis == old.varAxis && plan.row == old.row && plan.column == old.column
                          && plan.page == old.page && plan.dimension == old.dimension
                          && plan.allPages == old.allPages && plan.columns == old.columns
                          && SameKey(plan.key, old.key) && SameNumber(plan.unitOfOne, old.unitOfOne)
                          && plan.scaled == old.scaled && SameNumber(plan.divisor, old.divisor)
                          && SameNumber(plan.factor, old.factor)
                          && plan.datePlotted == old.datePlotted && plan.spansIntervals == old.spansIntervals
                          && plan.firstStart == old.firstStart && plan.firstIndex == old.firstIndex
                          && plan.count == old.count;
        if (!same) {
            kept.filled = false;
            // Filled apart from the kept list, because a plotted date asks for its IntervalStart
            // value, which comes back into this method for that other kind.
            std::vector<double> values(static_cast<std::size_t>(plan.count));
            for (int i = 0; i < plan.count; ++i)
                values[static_cast<std::size_t>(i)] = PlannedTableValue(plan, i, meta);
            kept.values = std::move(values);
            kept.plan = plan;
            kept.filled = true;
        }
        // Set also when the old values were still good, so the comparison runs once in a bracket
        // for each kind.
        kept.generation = generation;
    }
    return &kept.values;
}

const std::vector<double>* MxAnalysisSeries::KeepBuiltValues(int kind, AMxMetaSeries* meta, int count) const
{
    const TablePlan* plan = BuildPlan(kind);
    // A partial run is not kept: with 10 planned points a request for 8 answers none and the
    // caller reads them one by one.
    if (!plan || count <= 0 || count != plan->count)
        return nullptr;
    KeptValues& kept = m_kept[static_cast<std::size_t>(kind)];  // BuildPlan sized m_kept too
    kept.filled = false;
    kept.values.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        kept.values[static_cast<std::size_t>(i)] = PlannedTableValue(*plan, i, meta);
    kept.plan = *plan;
    kept.filled = true;
    // Checked against its plan in the first bracket that asks.
    kept.generation = 0;
    return &kept.values;
}

// Works out which cell a kind of value is read from: first the address (variable axis, row,
// column, page), then the variable key, then the table's state. Leaving early gives a gap or a 0
// for every point.
MxAnalysisSeries::TablePlan MxAnalysisSeries::PlanTableValue(int kind) const
{
    TablePlan plan;
    MxChartAxis* axis = GetAxis();
    auto* chart = dynamic_cast<MxChart*>(GetChart());
    const int dimension = LayoutDimension();
    const bool allPages = ShowsAllPages();
    MxGroupTable* table = Table();
    plan.dimension = dimension;
    plan.allPages = allPages;
    plan.columns = table ? table->Axis(1).Count() : 0;
    plan.spansIntervals = GetSpansIntervals();
    plan.firstStart = GetFirstStart();
    plan.firstIndex = GetFirstIndex();
    plan.count = std::max(0, GetCount());
    // Without an id the whiskers' spreads and the counts are 0.
    if ((kind == SeriesValue::SDLow || kind == SeriesValue::SDHigh || kind == SeriesValue::Count)
        && !GetSeriesId()) {
        plan.outcome = TablePlan::Outcome::Zero;
        return plan;
    }

    // The texts and scaled widths of categories belong to the axis' second id, not to the one that
    // gives their positions.
    const bool indexId = IsCategorySeries()
                         && (kind == SeriesValue::Text
                             || (kind == SeriesValue::Raw && axis->GetScaleCategories()));
    ImxAnalysisChartAxis* layout = LayoutAxis();
    const MxSeriesId* id = indexId ? (layout ? layout->GetIndexSeriesId() : nullptr) : GetSeriesId();

    int varAxis, row, column, page;
    if (id) {
        varAxis = id->GetVarAxis();
        row = id->GetGroupIndex(0);
        column = id->GetGroupIndex(1);
        page = id->GetGroupIndex(2);
    } else {
        // Without an id the variable axis is one the points do not run along: axis 1 for rows,
        // axis 0 for columns and pages.
        varAxis = dimension == 0 ? 1 : 0;
        row = column = page = SeriesGroup::Total;
        // Without an id the page is the one the Z axis shows.
        AMxChartAxis* zAxis = chart ? chart->GetAxis(ChartAxisIndex::SecondY) : nullptr;
        const QList<AMxMetaSeries*> zSeries = zAxis ? zAxis->GetSeriesList() : QList<AMxMetaSeries*>();
        auto* first = zSeries.isEmpty() ? nullptr : dynamic_cast<IMxAnalysisMetaSeries*>(zSeries.first());
        if (first && first->GetSeriesId())
            page = first->GetSeriesId()->GetGroupIndex(2);
    }

    // A multiple-Y chart draws one sub-chart per X category along Y axis 0:
    // the series index names that category.
    const int plotType = chart ? chart->GetPlotType() : -1;
    if (GetSeriesIndex() >= 0 && (plotType == PlotType::CategoryMultipleY || plotType == PlotType::ScatterMultipleY)
        && axis->GetAxisIndex() == ChartAxisIndex::Y) {
        ImxAnalysisChartAxis* xAxis = AnalysisAxisOf(chart->GetAxis(ChartAxisIndex::X));
        const int d = xAxis ? xAxis->GetDimension() : -1;
        MxSeries* xCategories = chart->GetXCategorySeries();
        // With first index 2, the sub-chart with series index 1 shows category 3.
        int x = (xCategories ? xCategories->GetFirstIndex() : 0) + GetSeriesIndex();
        if (d == 0) {
            row = x;
        } else if (d == 2) {
            page = x;
        } else if (d == 1) {
            if (allPages) {
                const int split = SplitIndex(x);
                // An id for the total of the pages takes the page of the category. An id bound to
                // one page has no data in the categories of other pages and gives a gap. With 5
                // columns, category 7 is column 2 of page 1, so an id bound to page 0 leaves it
                // empty.
                if (page == SeriesGroup::Total)
                    page = split;
                else if (page != split)
                    return plan;
            }
            column = x;
        }
    }
    plan.varAxis = varAxis;
    plan.row = row;
    plan.column = column;
    plan.page = page;

    IMxAxisInfo* report = m_analysis && dimension >= 0 ? m_analysis->GetAxis(dimension) : nullptr;
    MxVarId key;
    switch (kind) {
    case SeriesValue::Raw:
    case SeriesValue::Base:
    case SeriesValue::Text:
        if (!id)
            return plan;
        key = id->GetVarDef();
        break;
    case SeriesValue::Plotted: {
        if (!report)
            return plan;
        // A date axis plots the mean day of the year, which PlannedTableValue turns into a date;
        // other axes plot the mean of the grouping field itself.
        const int varKind = axis->IsDateAxis() ? vkDayOfYear : DataFieldToVarKind(report->GetGroupKeyId());
        MakeVarId(static_cast<MxVarKind>(varKind), msMean, report->GetCountingBase(), 0, 0, 0, vkNone, false,
                  false, pbPage, 0, nullptr, key);
        break;
    }
    case SeriesValue::IntervalStart:
    case SeriesValue::IntervalEnd:
        if (!report)
            return plan;
        // The smallest or the largest year among the data of the class.
        MakeVarId(vkYear, kind == SeriesValue::IntervalStart ? msMin : msMax, report->GetCountingBase(), 0, 0, 0,
                  vkNone, false, false, pbPage, 0, nullptr, key);
        break;
    case SeriesValue::SDLow:
    case SeriesValue::SDHigh:
        // Only means have a spread. For other variables a 0 is given instead of a gap.
        if (!id || !id->IsMean()) {
            plan.outcome = TablePlan::Outcome::Zero;
            return plan;
        }
        key = SDVarId(id->GetVarDef());
        break;
    case SeriesValue::Count:
        if (!id || !HasDenominator(id->GetVarDef()))
            return plan;
        key = DenominatorVarId(id->GetVarDef());
        break;
    default:
        return plan;
    }
    plan.key = key;

    // The key is already in the plan here, but without a table or a valid variable axis the
    // outcome stays NaN.
    if (!table || varAxis < 0 || varAxis > 2)
        return plan;
    plan.outcome = TablePlan::Outcome::Cell;
    plan.table = table;
    // These three numbers let KeptTableValues notice that the table has changed although the
    // address is the same.
    plan.fill = table->FillNumber();
    plan.layout = table->Layout();
    plan.revision = table->Revision();
    plan.unitOfOne = m_analysis->ConvertToVariableUnit(1, key);
    plan.scaled = m_analysis->VariableUnitScale(key, plan.divisor, plan.factor);
    plan.datePlotted = axis->IsDateAxis() && kind == SeriesValue::Plotted;
    return plan;
}

double MxAnalysisSeries::PlannedTableValue(const TablePlan& plan, int index, AMxMetaSeries* meta) const
{
    if (plan.outcome != TablePlan::Outcome::Cell)
        return plan.outcome == TablePlan::Outcome::Zero ? 0 : kNaN;
    // The index counts from the first shown point, while the table counts from its first class.
    const int f = index + GetFirstIndex();
    int row = plan.row;
    int column = plan.column;
    int page = plan.page;
    // The point's own index replaces the planned group in the dimension the axis lays out; the
    // other two stay as planned.
    if (plan.dimension == 0) {
        row = f;
    } else if (plan.dimension == 2) {
        page = f;
    } else if (plan.dimension == 1) {
        column = f;
        if (plan.allPages && plan.columns > 0) {
            // With 5 columns, index 7 reads column 2 of page 1. A page fixed by the id is kept,
            // and the column still wraps.
            const int split = column / plan.columns;
            column %= plan.columns;
            if (page == SeriesGroup::Total)
                page = split;
        }
    }

    MxGroupTable* table = plan.table;
    // The column goes before the row in the table's calls.
    double result = table->Value(plan.varAxis, column, row, page, plan.key);
    // A cell without data is a gap; a 0 the table holds for a cell with
    // data stays 0.
    if (result == 0 && !table->IsAvailable(plan.varAxis, column, row, page, plan.key))
        result = kNaN;
    // Comes after the test for an empty cell, which needs the unconverted 0. With divisor 60 and
    // factor 1, a value of 90 becomes 1.5.
    result = plan.scaled ? result / plan.divisor * plan.factor : m_analysis->ConvertToVariableUnit(result, plan.key);

    if (plan.datePlotted) {
        // The mean day of year becomes a date in the class' first year.
        double year = plan.firstStart;
        if (!plan.spansIntervals) {
            // This asks for another kind, whose plan never has datePlotted set, so the call does
            // not recurse further.
            year = GetDataValue(index, SeriesValue::IntervalStart, meta);
            year = std::isfinite(year) ? static_cast<double>(Round(year)) : kNaN;
        }
        // The bounds keep the rounding and the conversion to int below within range; a day of year
        // of 0 counts as no date.
        if (!std::isfinite(year) || !std::isfinite(result) || result == 0 || std::abs(result) > 1e6
            || std::abs(year) > 1e4)
            return kNaN;
        // Counting days from 1 January keeps day 366 of a year without a 29
        // February valid: it is 1 January of the next year.
        const QDate day = QDate(static_cast<int>(year), 1, 1).addDays(Round(result) - 1);
        // In 2021 a mean day of 32.4 is rounded to 32, which is 31 days after 1 January: 1
        // February.
        return day.isValid() ? DayNumberOf(day) : kNaN;
    }
    return result;
}

// Gives the first or last day of a point's interval as a day number. The plotted date supplies the
// year, the category key the class within it, and the analysis' time grouping says how to read
// that key. NaN when one of them is missing or invalid.
double MxAnalysisSeries::IntervalDate(int index, bool end) const
{
    auto* chart = dynamic_cast<MxChart*>(GetChart());
    MxChartAxis* axis = GetAxis();
    if (!chart || !axis)
        return kNaN;
    const bool centred = chart->GetZCentered();
    // Switched off for the one call below, so that on a continuous X axis RouteOf reads the date
    // from the table. The old setting must come back on both ways out, or the chart would stay
    // changed.
    chart->SetZCentered(false);
    double p;
    try {
        // Worked out afresh: the plotted values a drawing keeps were worked
        // out with the chart's own centring.
        p = GetDataValue(index, SeriesValue::Plotted, nullptr);
        if (!std::isfinite(p))
            p = kNaN;
    } catch (...) {
        chart->SetZCentered(centred);
        throw;
    }
    chart->SetZCentered(centred);
    const QDate pointDate = std::isnan(p) ? QDate() : DateOfDayNumber(p);
    if (!pointDate.isValid())
        return kNaN;
    const int year = pointDate.year();

    bool ok = false;
    int k = GetCategoryKey(index + GetFirstIndex()).trimmed().toInt(&ok);
    if (!ok)
        return kNaN;
    const int dimension = LayoutDimension();
    IMxAxisInfo* report = m_analysis && dimension >= 0 ? m_analysis->GetAxis(dimension) : nullptr;
    const int grouping = report ? report->GetTimeInterval() : 0;
    const int step = axis->GetIntervalStep();
    // A point may cover several classes, and its end is the end of the last one. With month
    // numbers, key 3 and step 3, k becomes 5 and the interval ends on 31 May.
    if (end) {
        if (grouping == 8) {
            const QDate d = DateOfDayNumber(k);
            if (!d.isValid())
                return kNaN;
            // Here the key is a day number, and months differ in length, so the step is added as
            // calendar months and not as days.
            k = static_cast<int>(DayNumberOf(d.addMonths(step - 1)));
        } else if (grouping == 7) {
            k += 7 * (step - 1);
        } else {
            k += step - 1;
        }
    }

    QDate result;
    switch (grouping) {
    case 0:
        result = DateOfDayNumber(k);
        break;
    case 4:
        // The key is an ISO week number, and weeks are cut off at the turn of the year. Week 1 of
        // 2020 would start on 30 December 2019 and gives 1 January 2020; week 53 would end on 3
        // January 2021 and gives 31 December 2020. An end past the last week uses the last week.
        if (!end)
            result = std::max(QDate(year, 1, 1), FirstWeekStart(year).addDays(7 * (k - 1)));
        else
            result = std::min(QDate(year, 12, 31),
                              FirstWeekStart(year).addDays(7 * (std::min(k, WeeksInYear(year)) - 1) + 6));
        break;
    case 5:
        if (!end) {
            result = k >= 1 && k <= 12 ? QDate(year, k, 1) : QDate();
        } else {
            // A step may run past December: key 11 with step 3 gives 13, which is cut to 12 and
            // ends on 31 December. At the start, a month outside 1..12 is invalid instead.
            const int month = std::min(k, 12);
            result = month >= 1 ? QDate(year, month, 1) : QDate();
            result = result.isValid() ? result.addDays(result.daysInMonth() - 1) : result;
        }
        break;
    case 6:
        result = end ? QDate(year, 12, 31) : QDate(year, 1, 1);
        break;
    case 7:
    case 8: {
        const QDate start = DateOfDayNumber(k);
        // The end is the Sunday of the week or the last day of the month that holds the start. A
        // start on a Wednesday (day 3) gets 4 days added.
        if (!end || !start.isValid())
            result = start;
        else if (grouping == 7)
            result = start.addDays(7 - start.dayOfWeek());
        else
            result = QDate(start.year(), start.month(), start.daysInMonth());
        break;
    }
    default:
        break;
    }
    // A grouping not handled above leaves the date invalid and thus gives NaN.
    return result.isValid() ? DayNumberOf(result) : kNaN;
}

double MxAnalysisSeries::IntervalLength(int index) const
{
    // The distance from the first day to the last, so January gives 30 and a single day 0. A NaN
    // on either side carries through the subtraction and is caught before rounding.
    const double length = IntervalDate(index, true) - IntervalDate(index, false);
    return std::isnan(length) ? kNaN : static_cast<double>(Round(length));
}
