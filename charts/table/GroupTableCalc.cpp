// The derived statistics of the summary table and the sorting of its rows.
#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "charts/table/GroupTable.h"
#include "core/numerics/Round.h"
#include "core/store/StdSchema.h"
#include "core/numerics/Statistics.h"
#include "core/text/StrUtils.h"
#include "core/base/FastRoutes.h"
#include "core/base/MissingValue.h"

namespace {


// The identifier of the cell (kind, statistic, calcBy) that a derivation of
// v reads: v's restrictions, rank, exclusion kind, unit and link, not
// cumulative and with the page as percentage base.
MxVarId related(const MxVarId& v, MxVarKind kind, MxStatistic statistic, MxCalcBy calcBy)
{
    MxVarId r = v;
    r.Kind = kind;
    r.Statistic = statistic;
    r.CalcBy = calcBy;
    r.Cumulative = false;
    r.PercentBase = pbPage;
    return r;
}

// The same without unit and link (the cells the kinds are derived from).
MxVarId kindRelated(const MxVarId& v, MxVarKind kind, MxStatistic statistic, MxCalcBy calcBy)
{
    MxVarId r = related(v, kind, statistic, calcBy);
    r.Unit = 0;
    r.Link = nullptr;
    return r;
}

// The same without restrictions.
MxVarId plain(const MxVarId& v, MxVarKind kind, MxStatistic statistic, MxCalcBy calcBy)
{
    MxVarId r = kindRelated(v, kind, statistic, calcBy);
    r.Restrictions = 0;
    r.RankTest = 0;
    r.RankLevel = 0;
    r.ExcludeKind = vkNone;
    return r;
}

bool isCounting(int kind)
{
    return kind == vkCountCells || kind == vkSpeciesCount || kind == vkEvenness;
}

bool writesCountTotals(int kind)
{
    return kind == vkCountCells || kind == vkSpeciesCount;
}

// The kinds whose values show that a species is present.
bool showsSpecies(int kind)
{
    switch (kind) {
    case vkFrequency:
    case vkIndividuals:
    case vkWeight:
    case vkLength:
    case vkGonadalStage:
        return true;
    default:
        return kind >= vkConditionFactor && kind <= vkMaturity;
    }
}

// The kinds whose value calculateCell works out from cells of other kinds
// (or counts) before it takes the statistic.
bool derivesFromOtherKinds(int kind)
{
    switch (kind) {
    case vkCountCells:
    case vkSpeciesCount:
    case vkEvenness:
    case vkBiomass:
    case vkRelativeBiomass:
    case vkRelativeImportance:
    case vkShannon:
    case vkMaturity:
    case vkInvestigation:
        return true;
    default:
        return false;
    }
}

// The statistic of v that a cell derives from the cells of v's kind (a
// percentage aside), one formula for every route: Cell(kind, statistic,
// calcBy) reads the cell of related(v, kind, statistic, calcBy) at the
// cell's indexes; ShiftedSquares(n, sumY2, squares) answers the shift that
// the squares of v's kind are about, the variable's reference or the
// cell's own shift, the latter with the squares of the samples the cell
// did not take added to Squares (CellShiftedSquares).  Value, the cell's
// own, stays for a statistic the walk accumulates.  A numeric failure
// raises.
template <class Cell, class ShiftedSquares>
double DerivedStatistic(const MxVarId& v, double value, Cell cell, ShiftedSquares shiftedSquares)
{
    const MxVarKind kind = v.Kind;
    const MxCalcBy calcBy = v.CalcBy;
    switch (v.Statistic) {
    case msHalfWidth95:
        return ConfidenceHalfWidth95(cell(kind, msStdError, calcBy), cell(MeanBaseKind(kind, calcBy), msSum, cbNone));
    case msMean:
        return DivideOrNaN(cell(kind, msSum, calcBy), cell(CalcByVarKind(calcBy), msSum, cbNone));
    case msStdDev: {
        const MxVarKind countKind = CalcByVarKind(calcBy);
        const double n = static_cast<double>(Round(cell(MeanBaseKind(kind, calcBy), msSum, cbNone)));
        // RatioStdDev's first answer, before the sums it would not read (a
        // cell of one sample, as a table by sample has in every row).
        if (n < 2)
            return kNaN;
        // The squares of the kind are about their reference ratio;
        // values all at it left no square to add.
        // Squares a sample's walk took about the cell's own shift
        // count in the samples the cell did not take.
        double squares = cell(kind, msSumOfSquares, calcBy);
        const double sumY2 = cell(countKind, DenominatorSquareStatistic(kind, calcBy), cbNone);
        const double shift = shiftedSquares(n, sumY2, squares);
        return RatioStdDev(n, true, cell(kind, msSum, calcBy), cell(countKind, msSum, cbNone),
                           std::isnan(squares) ? 0 : squares, sumY2,
                           cell(kind, CrossProductStatistic(kind, calcBy), calcBy), shift);
    }
    case msStdError: {
        // One value or none has no standard error, as it has no SD: the
        // starting value would otherwise stay and read as an SE of 0.
        const double n = static_cast<double>(Round(cell(MeanBaseKind(kind, calcBy), msSum, cbNone)));
        return n > 1 ? StandardError(n, cell(kind, msStdDev, calcBy)) : kNaN;
    }
    case msVariationCoef:
        return CoefficientOfVariation(cell(kind, msStdDev, calcBy), cell(kind, msMean, calcBy));
    case msLower95:
        return cell(kind, msMean, calcBy) - cell(kind, msHalfWidth95, calcBy);
    case msUpper95:
        return cell(kind, msMean, calcBy) + cell(kind, msHalfWidth95, calcBy);
    default:
        return value;  // accumulated: the value stays
    }
}

// Sets to an available 0 the cells of a calculated variable that the plain
// route clears one index at a time: each group and total of the rows and
// columns of the total page, and the row and column totals of every page
// group.  A variable without rows (or columns) has the same cell for each
// of them, and a sample variable's index on a record-level axis goes to
// the total, so the cells reached are three boxes of slots, each written
// once instead of a cell per pair of indexes.
void ClearCalculatedCells(MxVariableCells& cells, bool sample, const bool recordLevels[3], int pageGroups)
{
    struct Range
    {
        int first, last;  // slots, both in
    };
    auto total = [&](int dim) { return Range{cells.Slot(dim, -1).At(), cells.Slot(dim, -1).At()}; };
    // Every slot in use, the total's and the groups' in whatever order
    // they lie.
    auto every = [&](int dim) {
        return sample && recordLevels[dim] ? total(dim) : Range{0, cells.Layout().used[dim] - 1};
    };
    auto fill = [&](Range rows, Range cols, Range pages) {
        double* values = cells.Values();
        MxCellFlags& flags = cells.Flags();
        const auto width = static_cast<size_t>(cols.last - cols.first + 1);
        for (int p = pages.first; p <= pages.last; ++p) {
            for (int r = rows.first; r <= rows.last; ++r) {
                const size_t from = cells.Offset(MxCellSlot(cols.first), MxCellSlot(r), MxCellSlot(p));
                std::fill_n(values + from, width, 0.0);
                flags.Fill(from, width, true);
            }
        }
    };
    if (pageGroups > 0) {
        // Every page group's slot: those after the total's.
        const Range groups = sample && recordLevels[2] ? total(2) : Range{1, pageGroups};
        fill(total(0), every(1), groups);
        fill(every(0), total(1), groups);
    }
    fill(every(0), every(1), total(2));
}

}  // namespace

// What the counting kinds (Count cells, Count of species, Relative
// evenness) need to know about the table for one page.
struct MxGroupTable::CountContext
{
    int page = -1;
    int speciesAxis = 0;    // S
    int countedAxis = 0;    // C
    bool usePages = false;  // count the cells of the pages-axis variables
    bool speciesOnly = false;
    int count = 0;          // the count of the last cell (rows and columns axes)
};

MxGroupTable::CountContext MxGroupTable::countContext(int axis, int page, const MxVarId& v) const
{
    CountContext c;
    c.page = page;
    c.speciesOnly = v.Kind != vkCountCells;
    if (c.speciesOnly)
        c.speciesAxis = groupsByStandardField(1, dfSpecies) ? 1 : 0;
    else
        c.speciesAxis = axis;
    c.countedAxis = axis == 2 ? c.speciesAxis : OppositeAxis(axis);
    const IMxAxisInfo* pages = axisInfo(2);
    c.usePages = usedGroupCount(c.countedAxis) > 0 && pages && pages->GetVariableCount() > 0;
    return c;
}

// Some report variable of the analysis axis has a value at (col, row) of
// the page: not 0 and not NaN, or, when counting species, above 0 and of a
// kind that shows a species.
bool MxGroupTable::nonEmpty(const CountContext& c, int axis, int col, int row) const
{
    const IMxAxisInfo* info = axisInfo(axis);
    if (!info)
        return false;
    for (int i = 0; i < info->GetVariableCount(); ++i) {
        const IMxReportVariable* variable = info->GetVariable(i);
        if (!variable)
            continue;
        const MxVarId id = variable->GetVarId();
        if (c.speciesOnly && !showsSpecies(id.Kind))
            continue;
        const double value = CellValue(axis, col, row, c.page, id);
        if (c.speciesOnly ? value > 0 : value != 0 && !std::isnan(value))
            return true;
    }
    return false;
}

// The number of used groups of the axis along which (col, row) is not empty.
int MxGroupTable::countAlong(const CountContext& c, int axis, int col, int row) const
{
    int n = 0;
    for (int g = 0; g < m_axes[axis].Count(); ++g) {
        if (!IsGroupUsed(axis, g))
            continue;
        bool found = false;
        if (c.usePages) {
            if (axis == 1)
                found = nonEmpty(c, 2, g, row);
            else if (axis == 0)
                found = nonEmpty(c, 2, col, g);
        } else if (c.speciesAxis == 0) {
            found = nonEmpty(c, 1, col, g);
        } else if (c.speciesAxis == 1) {
            found = nonEmpty(c, 0, g, row);
        }
        if (found)
            ++n;
    }
    return n;
}

// The totals of a pages-axis count: per column in the total row when the
// rows are counted, else per row in the total column.  The rows run over
// the rows axis also when the pages are the counted axis (Count cells on
// the pages axis), so that every row gets its count.
void MxGroupTable::writeCountTotals(int page, const MxVarId& v, const CountContext& c)
{
    if (c.countedAxis == 0) {
        for (int n = CellCount(1, v) - 1; n >= -1; --n)
            SetCellValue(2, n, -1, page, v, countAlong(c, 0, n, -1));
    } else {
        for (int n = CellCount(0, v) - 1; n >= -1; --n)
            SetCellValue(2, -1, n, page, v, countAlong(c, 1, -1, n));
    }
}

bool MxGroupTable::SumsTotals(int axis, const MxVarId& v) const
{
    if (axis < 0 || axis > 2)
        return false;
    if (m_axes[axis].Count() == 0 || v.Cumulative)
        return v.SumTotals;
    if (v.Statistic == msPercent)
        return true;
    switch (v.Kind) {
    case vkBiomass:
    case vkExternal:
        return true;
    // Relative biomass is a rate per unit of effort: its total is the total
    // biomass over the total effort, worked out as for a group, never the
    // sum of the groups' rates.
    case vkRelativeBiomass:
        return false;
    case vkRelativeImportance:
    case vkShannon:
        return axis != 2 && isRecordLevel(axis);
    default:
        return v.SumTotals;
    }
}

int MxGroupTable::CellCount(int axis, const MxVarId& v) const
{
    if (axis < 0 || axis > 2)
        return 0;
    const int n = m_axes[axis].Count();
    if (m_analysis && m_analysis->IsSampleVariable(v) && isRecordLevel(axis))
        return 1;
    if (!SumsTotals(axis, v))
        return n + 1;
    if (v.Statistic == msPercent) {
        const int base = v.PercentBase;
        int count = n;
        if ((axis == 0 && base == pbRow) || (axis == 1 && base == pbColumn)
            || (axis == 2 && base >= pbPage && base <= pbColumn))
            ++count;
        // Without page groups the table still has its total page.
        if (axis == 2 && count == 0)
            count = 1;
        return count;
    }
    return axis == 2 && n == 0 ? 1 : n;
}

// Whether each cell of the variable is derived from other variables'
// cells alone and stored into itself alone, so that the cells may be
// worked out in any order: no running sum along an axis, no count over
// other cells, no totals summed from the cells (the order of additions
// into a total is kept).
bool MxGroupTable::cellsStandAlone(const MxVarId& v) const
{
    return !v.Cumulative && !isCounting(v.Kind) && v.Statistic != msPercent && !SumsTotals(0, v) &&
           !SumsTotals(1, v) && !SumsTotals(2, v);
}

bool MxGroupTable::rowSortingOn(MxVarId* sortVar) const
{
    if (!m_analysis)
        return false;
    const MxRowSort sort = m_analysis->GetSortLoc();
    if (sort == MxRowSort::ByKey)
        return true;
    if (sort != MxRowSort::ByColumnVariable)
        return false;
    const IMxAxisInfo* columns = axisInfo(1);
    MxVarId id;
    if (!columns || !columns->VarIdOfVariable(m_analysis->GetSortPar(), id)
        || IndexOfVariable(1, id) < 0)
        return false;
    if (sortVar)
        *sortVar = id;
    return true;
}

void MxGroupTable::CalculateVariables(bool reload)
{
    ++m_revision;
    m_calculated = false;
    if (!m_hasData || !m_analysis)
        return;
    const bool sorting = rowSortingOn(nullptr);
    struct SampleVariablesKnown
    {
        MxGroupTable& table;
        ~SampleVariablesKnown()
        {
            for (int axis = 0; axis < 3; ++axis) {
                table.m_sampleVariables[axis].clear();
                table.m_usedGroups[axis].clear();
                table.m_usedGroupsAsked[axis] = false;
            }
            table.m_recordLevelsKnown = false;
            table.m_usedGroupsKept = false;
        }
    } known{*this};
    m_usedGroupsKept = on(FastRoute::UsedGroupsOnce);
    m_usedGroupsLayout = m_layout;
    m_recordLevelsKnown = false;
    for (int axis = 0; axis < 3; ++axis)
        m_recordLevels[axis] = isRecordLevel(axis);
    m_recordLevelsKnown = true;
    for (int axis = 0; axis < 3; ++axis) {
        for (const MxVarIdObj& variable : m_axes[axis].m_variables)
            m_sampleVariables[axis].push_back(m_analysis->IsSampleVariable(variable.VarId) ? 1 : 0);
    }
    for (int axis = 0; axis < 3; ++axis) {
        for (size_t i = 0; i < m_axes[axis].m_variables.size(); ++i) {
            const MxVarId v = m_axes[axis].m_variables[i].VarId;
            if (m_analysis->VariableAverageLevel(v) != MxWalkLevel::None)
                continue;

            RelatedPlaces places = relatedPlaces(axis, v);
            if (on(FastRoute::WorkedOutWhenRead)) {
                RelatedPlaces reads = places;
                if (mayWorkOutWhenRead(v, static_cast<int>(i), reads)) {
                    CountRoute(FastRoute::WorkedOutWhenRead);
                    workOutWhenRead(v, reads);
                    continue;
                }
            }
            // Worked out when read after the last calculation, stored now.
            if (whenRead(axis, places.ownVar))
                storeWhenRead();
            RelatedPlaces* known = RouteOn(m_routesOff, FastRoute::RelatedPlaces) ? &places : nullptr;
            if (!known) {
                // The plain route: each pair of indexes, one at a time.
                const int rows = m_axes[0].Count();
                const int cols = m_axes[1].Count();
                for (int p = m_axes[2].Count() - 1; p >= 0; --p) {
                    for (int c = cols - 1; c >= -1; --c)
                        SetCellValue(axis, c, -1, p, v, 0);
                    for (int r = rows - 1; r >= -1; --r)
                        SetCellValue(axis, -1, r, p, v, 0);
                }
                for (int r = rows - 1; r >= -1; --r) {
                    for (int c = cols - 1; c >= -1; --c)
                        SetCellValue(axis, c, r, -1, v, 0);
                }
            } else if (places.ownVar >= 0 && static_cast<size_t>(places.ownVar) < m_cells[axis].size()) {
                ++m_revision;
                ClearCalculatedCells(m_cells[axis][static_cast<size_t>(places.ownVar)], places.ownSample,
                                     m_recordLevels, m_axes[2].Count());
            }

            if (v.Kind == vkExternal && v.Link && (reload || !sorting)) {
                if (IMxExternalDataSet* data = v.Link->ExternalDataSet())
                    data->LoadExternalData(*this);
                continue;
            }

            // Pages, then columns, then rows, each ascending: cumulation
            // reads the cell before.
            const int pageCount = CellCount(2, v);
            const int colCount = CellCount(1, v);
            const int rowCount = CellCount(0, v);
            for (int p = 0; p < pageCount; ++p) {
                if (axis == 0) {
                    for (int c = 0; c < colCount; ++c)
                        CalculateCell(0, c, -1, p, v);
                } else if (axis == 1) {
                    for (int r = 0; r < rowCount; ++r)
                        CalculateCell(1, -1, r, p, v);
                } else {
                    // The totals of a pages-axis count are written once per
                    // page, after its last cell: each cell's own totals step
                    // would be overwritten by the next one, and nothing reads
                    // them in between.
                    if (known && cellsStandAlone(v) && !derivesFromOtherKinds(v.Kind)) {
                        CountRoute(FastRoute::RelatedPlaces);
                        calculateRowsAtOffsets(p, v, places, rowCount, colCount);
                    } else if (cellsStandAlone(v)) {
                        // Row by row, as the cells lie (see above).
                        for (int r = 0; r < rowCount; ++r) {
                            for (int c = 0; c < colCount; ++c)
                                calculateCell(2, c, r, p, v, false, known);
                        }
                    } else {
                        for (int c = 0; c < colCount; ++c) {
                            for (int r = 0; r < rowCount; ++r)
                                calculateCell(2, c, r, p, v, false, known);
                        }
                    }
                    if (writesCountTotals(v.Kind) && colCount > 0 && rowCount > 0)
                        writeCountTotals(p, v, countContext(2, p, v));
                }
            }
        }
    }
    // Without a reload the external data of a sorted table stay as they
    // were: the sort's own calculation still loads them.
    m_calculated = reload;
    m_calculatedRevision = m_revision;
    m_calculatedLayout = m_layout;
}

void MxGroupTable::CalculateCell(int axis, int col, int row, int page, const MxVarId& v)
{
    calculateCell(axis, col, row, page, v, true);
}

// The value of the cell before it (along the axis), added to value; at the
// total the running sum starts from 0 and so ends as the sum of all groups.
// Without groups the total is the only cell and keeps its own value.
double MxGroupTable::cumulated(int axis, int col, int row, int page, const MxVarId& v,
                               int along, double value) const
{
    int* index = along == 1 ? &col : along == 0 ? &row : &page;
    const int count = m_axes[along].Count();
    if (*index == -1)
        *index = count;
    if (*index == count && count > 0)
        value = 0;
    if (*index > 0) {
        --*index;
        value += CellValue(axis, col, row, page, v);
    }
    return value;
}

MxGroupTable::RelatedPlaces MxGroupTable::relatedPlaces(int axis, const MxVarId& v) const
{
    RelatedPlaces places;
    places.axis = axis;
    places.ownVar = IndexOfVariable(axis, v);
    places.ownSample = isSampleVariable(axis, places.ownVar, v);
    return places;
}

double MxGroupTable::relatedValue(RelatedPlaces& places, int col, int row, int page, const MxVarId& v,
                                  MxVarKind kind, MxStatistic statistic, MxCalcBy calcBy) const
{
    const RelatedPlaces::Place* place = nullptr;
    for (int i = 0; i < places.count && !place; ++i) {
        const RelatedPlaces::Place& p = places.places[i];
        if (p.kind == kind && p.statistic == statistic && p.calcBy == calcBy)
            place = &p;
    }
    if (!place) {
        const MxVarId id = related(v, kind, statistic, calcBy);
        const int var = IndexOfVariable(places.axis, id);
        const RelatedPlaces::Place found{kind, statistic, calcBy, var, isSampleVariable(places.axis, var, id)};
        if (places.count == static_cast<int>(std::size(places.places)))
            return WalkCellValue(places.axis, found.var, found.sample, col, row, page, m_recordLevels);
        places.places[places.count] = found;
        place = &places.places[places.count++];
    }
    return WalkCellValue(places.axis, place->var, place->sample, col, row, page, m_recordLevels);
}

bool MxGroupTable::mayWorkOutWhenRead(const MxVarId& v, int position, RelatedPlaces& places) const
{
    const int axis = places.axis;
    if (places.ownVar < 0 || static_cast<size_t>(places.ownVar) >= m_cells[axis].size())
        return false;
    switch (v.Statistic) {
    case msMean:
    case msStdDev:
    case msStdError:
    case msHalfWidth95:
    case msVariationCoef:
    case msLower95:
    case msUpper95:
        break;
    default:
        return false;
    }
    if (v.Kind == vkExternal || derivesFromOtherKinds(v.Kind) || !cellsStandAlone(v))
        return false;
    const MxVariableCells& cells = m_cells[axis][static_cast<size_t>(places.ownVar)];
    // A cell stored into since the reset holds what the calculation starts
    // from where its formula fails; one worked out when read holds none.
    if (cells.Held() && !whenRead(axis, places.ownVar))
        return false;
    // The calculation works out every cell the variable keeps, but along a
    // record-level axis a sample variable's total alone.
    for (int dim = 0; dim < 3; ++dim) {
        if (cells.HasDimension(dim) && places.ownSample && m_recordLevels[dim])
            return false;
    }
    // The cells the formula reads, found by working it out once on made-up
    // values that take each of its branches (a count of 2 reaches every
    // read of a spread).
    bool tooMany = false;
    const auto cell = [&](MxVarKind kind, MxStatistic statistic, MxCalcBy calcBy) {
        for (int i = 0; i < places.count; ++i) {
            const RelatedPlaces::Place& p = places.places[i];
            if (p.kind == kind && p.statistic == statistic && p.calcBy == calcBy)
                return 2.0;
        }
        if (places.count == static_cast<int>(std::size(places.places))) {
            tooMany = true;
            return 2.0;
        }
        const MxVarId id = related(v, kind, statistic, calcBy);
        const int var = IndexOfVariable(axis, id);
        places.places[places.count++] = {kind, statistic, calcBy, var, isSampleVariable(axis, var, id)};
        return 2.0;
    };
    try {
        DerivedStatistic(v, 0.0, cell, [&](double, double, double&) {
            cell(v.Kind, msSumOfSquares, v.CalcBy);
            return 0.0;
        });
    } catch (const std::exception&) {
    }
    if (tooMany)
        return false;
    // What it reads stays as it is until a write: cells the walk filled,
    // or variables calculated before it.
    const MxVarIdList& list = m_axes[axis].m_variables;
    for (int i = 0; i < places.count; ++i) {
        const int var = places.places[i].var;
        if (var == places.ownVar)
            return false;
        if (var >= position && static_cast<size_t>(var) < list.size() &&
            m_analysis->VariableAverageLevel(list[static_cast<size_t>(var)].VarId) == MxWalkLevel::None)
            return false;
    }
    return true;
}

void MxGroupTable::workOutWhenRead(const MxVarId& v, const RelatedPlaces& places)
{
    const int axis = places.axis;
    const auto var = static_cast<size_t>(places.ownVar);
    std::vector<std::unique_ptr<WhenRead>>& list = m_whenRead[axis];
    list.resize(m_cells[axis].size());
    if (!list[var])
        ++m_whenReadCount;
    auto w = std::make_unique<WhenRead>();
    w->id = v;
    w->axis = axis;
    w->var = places.ownVar;
    w->sample = places.ownSample;
    std::copy(std::begin(m_recordLevels), std::end(m_recordLevels), std::begin(w->recordLevels));
    w->places = places;
    list[var] = std::move(w);
    std::vector<char>& reads = m_readWhenRead[axis];
    reads.resize(m_cells[axis].size());
    for (int i = 0; i < places.count; ++i) {
        const int read = places.places[i].var;
        if (read >= 0 && static_cast<size_t>(read) < reads.size())
            reads[static_cast<size_t>(read)] = 1;
    }
    // Every cell may read otherwise now.
    ++m_revision;
}

MxCellRead MxGroupTable::readWhenRead(const WhenRead& w, int col, int row, int page) const
{
    const MxVariableCells& cells = m_cells[w.axis][static_cast<size_t>(w.var)];
    // The indexes the calculation works the cell out at: along a dimension
    // the cells have not, the total of the variable's own axis, or the
    // first group of a record-level axis, where a sample variable keeps
    // its total only.
    int at[3] = {row, col, page};
    for (int dim = 0; dim < 3; ++dim) {
        if (cells.HasDimension(dim)) {
            if (!cells.Slot(dim, at[dim]).Valid())
                return MxCellRead();
        } else {
            at[dim] = dim == w.axis && dim != 2 ? -1 : 0;
        }
    }
    const int c = at[1], r = at[0], p = at[2];
    const auto place = [&w](MxVarKind kind, MxStatistic statistic, MxCalcBy calcBy) {
        const RelatedPlaces::Place* found = nullptr;
        for (int i = 0; i < w.places.count && !found; ++i) {
            const RelatedPlaces::Place& at = w.places.places[i];
            if (at.kind == kind && at.statistic == statistic && at.calcBy == calcBy)
                found = &at;
        }
        return found;
    };
    // A read the calculation did not meet is looked up as relatedValue
    // looks it up.
    const auto placeOrLookUp = [&](MxVarKind kind, MxStatistic statistic, MxCalcBy calcBy) {
        if (const RelatedPlaces::Place* at = place(kind, statistic, calcBy))
            return *at;
        const MxVarId id = related(w.id, kind, statistic, calcBy);
        const int var = IndexOfVariable(w.axis, id);
        return RelatedPlaces::Place{kind, statistic, calcBy, var, isSampleVariable(w.axis, var, id)};
    };
    const auto cell = [&](MxVarKind kind, MxStatistic statistic, MxCalcBy calcBy) {
        const RelatedPlaces::Place at = placeOrLookUp(kind, statistic, calcBy);
        return WalkCellValue(w.axis, at.var, at.sample, c, r, p, w.recordLevels);
    };
    // CellShiftedSquares of the squares cell, with the variable's
    // reference where the cell has no shift of its own.
    const auto shiftedSquares = [&](double n, double sumY2, double& squares) {
        const RelatedPlaces::Place at = placeOrLookUp(w.id.Kind, msSumOfSquares, w.id.CalcBy);
        if (at.var < 0 || static_cast<size_t>(at.var) >= m_cells[w.axis].size())
            return 0.0;
        const MxVariableCells& squaresCells = m_cells[w.axis][static_cast<size_t>(at.var)];
        int sc = c, sr = r, sp = p;
        if (at.sample)
            toSampleTotals(sc, sr, sp, w.recordLevels);
        const MxCellSlot cs = squaresCells.Slot(1, sc), rs = squaresCells.Slot(0, sr), ps = squaresCells.Slot(2, sp);
        const MxVariableCells::CellShift* s =
            AllValid(cs, rs, ps) ? squaresCells.ShiftAt(squaresCells.Offset(cs, rs, ps)) : nullptr;
        if (!s || !s->known)
            return squaresCells.Reference();
        squares = s->WithNotTaken(squares, n, sumY2);
        return s->shift;
    };
    // The calculation starts from the cell's own value, 0 in a variable
    // that held no cells, and keeps it where the formula fails.
    double value = 0;
    try {
        value = DerivedStatistic(w.id, value, cell, shiftedSquares);
    } catch (const std::exception&) {
    }
    return MxCellRead{true, value, true};
}

void MxGroupTable::storeWhenRead()
{
    // Every read finds a variable worked out when read so until all are
    // stored: one may read another, never its own arrays.
    for (int axis = 0; axis < 3; ++axis) {
        for (const std::unique_ptr<WhenRead>& w : m_whenRead[axis]) {
            if (!w)
                continue;
            MxVariableCells& cells = m_cells[axis][static_cast<size_t>(w->var)];
            const MxCellLayout layout = cells.Layout();
            for (int p = 0; p < layout.used[2]; ++p) {
                for (int r = 0; r < layout.used[0]; ++r) {
                    for (int c = 0; c < layout.used[1]; ++c) {
                        const MxCellSlot cs(c), rs(r), ps(p);
                        const MxCellRead read =
                            readWhenRead(*w, cells.IndexOfSlot(1, cs), cells.IndexOfSlot(0, rs), cells.IndexOfSlot(2, ps));
                        const MxVariableItem cell = cells.At(cs, rs, ps);
                        cell.Value() = read.value;
                        cell.SetAvailable();
                    }
                }
            }
        }
    }
    forgetWhenRead();
}

void MxGroupTable::beforeMove(int dim)
{
    for (int axis = 0; axis < 3 && m_whenReadCount > 0; ++axis) {
        for (const std::unique_ptr<WhenRead>& w : m_whenRead[axis]) {
            if (w && !m_cells[axis][static_cast<size_t>(w->var)].HasDimension(dim) && (dim == 2 || dim != axis)) {
                storeWhenRead();
                return;
            }
        }
    }
}

void MxGroupTable::forgetWhenRead()
{
    for (int axis = 0; axis < 3; ++axis) {
        m_whenRead[axis].clear();
        m_readWhenRead[axis].clear();
    }
    m_whenReadCount = 0;
}

namespace {

// A cell that the rows at offsets read or write, as WalkCellValue finds it:
// the variable's cells (none for a variable the axis has not), and in the
// row at hand where its slot 0 lies, each column's slot from the table's
// places of the columns, and the step to a column's slot (0 where every
// column has one cell: the column total of a sample
// variable on record-level columns), for the columns there are cells of;
// further columns have no cell.
struct OffsetPlace
{
    MxVarKind kind;
    MxStatistic statistic;
    MxCalcBy calcBy;
    bool sample;
    MxVariableCells* cells;
    const int* columnSlots = nullptr;  // by column index, the total's at the number of columns
    double* values = nullptr;
    MxCellFlags* flags = nullptr;
    size_t first = 0;  // the offset of the row's slot 0 in the variable's cells
    size_t step = 0;
    int columns = 0;

    size_t At(int col) const { return step * static_cast<size_t>(columnSlots[col]); }
    double Value(int col) const { return col < columns ? values[At(col)] : kNaN; }
    const MxVariableCells::CellShift* Shift(int col) const
    {
        return col < columns ? cells->ShiftAt(first + At(col)) : nullptr;
    }
};

}  // namespace

void MxGroupTable::calculateRowsAtOffsets(int page, const MxVarId& v, const RelatedPlaces& places, int rowCount,
                                          int colCount)
{
    constexpr int axis = 2;
    // The slot of each column's cells (the total's last), the same in
    // every variable that has columns.
    std::vector<int> columnSlots(static_cast<size_t>(std::max(colCount, 0)));
    for (int c = 0; c < colCount; ++c)
        columnSlots[static_cast<size_t>(c)] = std::max(m_places[1].Slot(c).At(), 0);
    // The cell's indexes and the slots they reach, as walkCell and
    // MxVariableCells::Cell take them.
    const auto inRow = [&](OffsetPlace& at, int row) {
        at.columns = 0;
        if (!at.cells)
            return;
        MxVariableCells& cells = *at.cells;
        const bool sampleTotals[3] = {at.sample && m_recordLevels[0], at.sample && m_recordLevels[1],
                                      at.sample && m_recordLevels[2]};
        const MxCellSlot r = cells.Slot(0, sampleTotals[0] ? -1 : row);
        const MxCellSlot p = cells.Slot(2, sampleTotals[2] ? -1 : page);
        if (!r.Valid() || !p.Valid())
            return;
        const bool oneCell = sampleTotals[1] || !cells.HasDimension(1);
        const size_t first = cells.Offset(oneCell ? cells.Slot(1, -1) : MxCellSlot(0), r, p);
        at.columnSlots = columnSlots.data();
        at.values = cells.Values() + first;
        at.flags = &cells.Flags();
        at.first = first;
        at.step = oneCell ? 0 : 1;
        at.columns = oneCell ? colCount : std::min(colCount, cells.Layout().used[1]);
    };
    const auto placeOf = [&](MxVarKind kind, MxStatistic statistic, MxCalcBy calcBy, int var, bool sample) {
        const bool known = var >= 0 && static_cast<size_t>(var) < m_cells[axis].size();
        return OffsetPlace{kind, statistic, calcBy, sample, known ? &m_cells[axis][static_cast<size_t>(var)]
                                                                       : nullptr};
    };
    // The cells read, found as relatedValue finds them at their first read.
    // A cell's formula reads them in about the same order as the cell
    // before: the next one is tried first.
    OffsetPlace reads[16];
    int readCount = 0;
    int next = 0;
    int row = 0;
    const auto place = [&](MxVarKind kind, MxStatistic statistic, MxCalcBy calcBy) -> const OffsetPlace* {
        const auto is = [&](const OffsetPlace& at) {
            return at.kind == kind && at.statistic == statistic && at.calcBy == calcBy;
        };
        if (next < readCount && is(reads[next]))
            return &reads[next++];
        for (int i = 0; i < readCount; ++i) {
            if (is(reads[i])) {
                next = i + 1;
                return &reads[i];
            }
        }
        if (readCount == static_cast<int>(std::size(reads)))
            return nullptr;
        const MxVarId id = related(v, kind, statistic, calcBy);
        const int var = IndexOfVariable(axis, id);
        OffsetPlace& at = reads[readCount++];
        at = placeOf(kind, statistic, calcBy, var, isSampleVariable(axis, var, id));
        inRow(at, row);
        next = readCount;
        return &at;
    };
    OffsetPlace own = placeOf(v.Kind, v.Statistic, v.CalcBy, places.ownVar, places.ownSample);
    int col = 0;
    const auto cell = [&](MxVarKind kind, MxStatistic statistic, MxCalcBy calcBy) {
        if (const OffsetPlace* at = place(kind, statistic, calcBy))
            return at->Value(col);
        const MxVarId id = related(v, kind, statistic, calcBy);
        const int var = IndexOfVariable(axis, id);
        return WalkCellValue(axis, var, isSampleVariable(axis, var, id), col, row, page, m_recordLevels);
    };
    // CellShiftedSquares of the squares cell, read as the cells are.
    const auto shiftedSquares = [&](double n, double sumY2, double& squares) {
        const OffsetPlace* at = place(v.Kind, msSumOfSquares, v.CalcBy);
        if (!at) {
            const MxVarId squaresKey = related(v, v.Kind, msSumOfSquares, v.CalcBy);
            double shift = SquaresReference(axis, squaresKey);
            CellShiftedSquares(axis, col, row, page, squaresKey, n, sumY2, squares, shift);
            return shift;
        }
        if (!at->cells)
            return 0.0;
        const MxVariableCells::CellShift* s = at->Shift(col);
        if (!s || !s->known)
            return at->cells->Reference();
        squares = s->WithNotTaken(squares, n, sumY2);
        return s->shift;
    };
    const auto store = [&](int c, double value) {
        if (c < own.columns) {
            own.values[own.At(c)] = value;
            own.flags->Set(own.first + own.At(c));
        }
    };
    // The formula's outcome for the whole row at once, where it needs no
    // search of its reads for every cell; false for the rows that take
    // the cell by cell route.  A mean is its two reads divided column by
    // column.  A spread over a count that is one cell for the row (a
    // sample variable's total on record-level columns) is not available
    // in any column when that count is below 2, as in each row of a table
    // by sample.
    const auto rowAtOnce = [&]() {
        if (v.Statistic == msMean) {
            const OffsetPlace* sum = place(v.Kind, msSum, v.CalcBy);
            const OffsetPlace* base = sum ? place(CalcByVarKind(v.CalcBy), msSum, cbNone) : nullptr;
            if (!base)
                return false;
            for (int c = 0; c < colCount; ++c)
                store(c, DivideOrNaN(sum->Value(c), base->Value(c)));
            return true;
        }
        if (v.Statistic != msStdDev && v.Statistic != msStdError)
            return false;
        const OffsetPlace* count = place(MeanBaseKind(v.Kind, v.CalcBy), msSum, cbNone);
        if (!count || count->step != 0 || count->columns < colCount)
            return false;
        const double n = colCount > 0 ? count->Value(0) : kNaN;
        // Below 2 once rounded, halves to even (1.5 gives 2).  A count
        // Round cannot take raises, which the cell by cell route answers
        // with each cell's own value: such rows go that way.
        if (!(n > -1e18 && n < 1.5))
            return false;
        for (int c = 0; c < colCount; ++c)
            store(c, kNaN);
        return true;
    };
    for (row = 0; row < rowCount; ++row) {
        for (int i = 0; i < readCount; ++i)
            inRow(reads[i], row);
        inRow(own, row);
        if (rowAtOnce())
            continue;
        for (col = 0; col < colCount; ++col) {
            next = 0;
            double value = cell(v.Kind, v.Statistic, v.CalcBy);
            // A numeric failure keeps the value reached so far.
            try {
                value = DerivedStatistic(v, value, cell, shiftedSquares);
            } catch (const std::exception&) {
            }
            store(col, value);
        }
    }
    // As many changes as calculateCell's stores.
    m_revision += static_cast<quint64>(rowCount) * static_cast<quint64>(colCount);
}

void MxGroupTable::calculateCell(int axis, int col, int row, int page, const MxVarId& v,
                                 bool countTotals, RelatedPlaces* places)
{
    if (axis < 0 || axis > 2)
        return;
    int flags = (SumsTotals(0, v) ? 1 : 0) | (SumsTotals(1, v) ? 2 : 0) | (SumsTotals(2, v) ? 4 : 0);
    bool sum = flags != 0;

    MxVarId twin = v;
    twin.Cumulative = false;
    twin.PercentBase = pbPage;
    double value = places ? relatedValue(*places, col, row, page, v, v.Kind, v.Statistic, v.CalcBy)
                          : CellValue(axis, col, row, page, twin);

    const bool counting = isCounting(v.Kind);
    CountContext count;
    if (counting)
        count = countContext(axis, page, v);
    bool countStored = false;

    // A numeric failure (a standard error of one sample, a maturity without
    // staged fish ...) keeps the value reached so far.
    try {
        switch (v.Kind) {
        case vkCountCells:
        case vkSpeciesCount:
        case vkEvenness:
            if (axis == 2) {
                value = CellValue(axis, col, row, page, plain(v, vkWeight, msSum, cbNone)) > 0
                                || CellValue(axis, col, row, page, plain(v, vkIndividuals, msSum, cbNone)) > 0
                            ? 1
                            : 0;
            } else if (axis == count.speciesAxis) {
                value = countAlong(count, axis, col, row);
            } else if (usedGroupCount(2) > 0) {
                bool found = false;
                if (count.usePages)
                    found = nonEmpty(count, 2, col, row);
                else if (count.speciesAxis == 0)
                    found = nonEmpty(count, 1, col, row);
                else if (count.speciesAxis == 1)
                    found = nonEmpty(count, 0, col, row);
                value = found ? 1 : 0;
                count.count = countAlong(count, count.countedAxis, col, row);
                countStored = true;
            } else {
                // Every used group of the counted axis holds the group (the
                // total is no group of the axis).
                value = 1;
                count.count = usedGroupCount(count.countedAxis);
                countStored = true;
            }
            break;
        case vkBiomass:
            value = CellValue(axis, col, row, page, plain(v, vkIndividuals, msSum, cbNone))
                    * CellValue(axis, col, row, page, kindRelated(v, vkWeight, msMean, cbIndividuals));
            break;
        case vkRelativeBiomass: {
            const double effort = CellValue(axis, col, row, page, plain(v, vkAbsoluteEffort, msSum, cbNone));
            value = effort > 0
                        ? CellValue(axis, col, row, page, kindRelated(v, vkBiomass, msSum, cbNone)) / effort
                        : kNaN;
            break;
        }
        case vkRelativeImportance:
            value = IndexOfRelativeImportance(
                CellValue(axis, col, row, page, kindRelated(v, vkIndividuals, msPercent, cbNone)),
                CellValue(axis, col, row, page, kindRelated(v, vkWeight, msPercent, cbNone)),
                CellValue(axis, col, row, page, kindRelated(v, vkFrequency, msPercent, cbNone)));
            break;
        case vkShannon: {
            MxVarId percent = kindRelated(v, vkIndividuals, msPercent, cbNone);
            percent.PercentBase = ShannonPercentBase(axis, groupsByStandardField(1, dfSpecies));
            value = ShannonTerm(CellValue(axis, col, row, page, percent));
            break;
        }
        case vkMaturity: {
            MxVarId mature = kindRelated(v, vkIndividuals, msSum, cbNone);
            mature.Restrictions |= vrMature | vrStaged;
            MxVarId staged = kindRelated(v, vkIndividuals, msSum, cbNone);
            staged.Restrictions |= vrStaged;
            value = MaturityPercentage(RoundInt(CellValue(axis, col, row, page, mature)),
                                       RoundInt(CellValue(axis, col, row, page, staged)));
            break;
        }
        case vkInvestigation: {
            MxVarId staged = kindRelated(v, vkIndividuals, msSum, cbNone);
            staged.Restrictions |= vrStaged;
            value = InvestigationPercentage(
                RoundInt(CellValue(axis, col, row, page, staged)),
                RoundInt(CellValue(axis, col, row, page, kindRelated(v, vkIndividuals, msSum, cbNone))));
            break;
        }
        default:
            break;
        }

        auto cell = [&](MxVarKind k, MxStatistic s, MxCalcBy c) {
            return places ? relatedValue(*places, col, row, page, v, k, s, c)
                          : CellValue(axis, col, row, page, related(v, k, s, c));
        };
        if (v.Statistic == msPercent) {
            int bc = -1, br = -1, bp = -1;
            switch (v.PercentBase) {
            case pbPage: bp = page; break;
            case pbRow: br = row; bp = page; break;
            case pbColumn: bc = col; bp = page; break;
            default: break;  // the table
            }
            const double base =
                CellValue(axis, bc, br, bp, related(v, PercentBaseKind(v.Kind), msSum, cbNone));
            value = base == 0 || std::isnan(base) ? 0 : 100 * cell(v.Kind, msSum, cbNone) / base;
            switch (v.PercentBase) {
            case pbTable: sum = true; flags = 7; break;
            case pbPage: sum = true; flags = 3; break;
            case pbRow: sum = true; flags = 2; break;
            case pbColumn: sum = true; flags = 1; break;
            default: break;
            }
            // A pages-axis percentage cumulates across its page.
            if (v.Cumulative && axis == 2) {
                sum = false;
                value = cumulated(axis, col, row, page, v, v.PercentBase == pbColumn ? 0 : 1, value);
            }
        } else {
            value = DerivedStatistic(v, value, cell, [&](double n, double sumY2, double& squares) {
                const MxVarId squaresKey = related(v, v.Kind, msSumOfSquares, v.CalcBy);
                double shift = SquaresReference(axis, squaresKey);
                CellShiftedSquares(axis, col, row, page, squaresKey, n, sumY2, squares, shift);
                return shift;
            });
        }
    } catch (const std::exception&) {
    }

    if (v.Cumulative && !(axis == 2 && v.Statistic == msPercent)) {
        sum = false;
        value = cumulated(axis, col, row, page, v, axis == 0 ? 1 : axis == 1 ? 0 : 2, value);
    }

    if (sum && !std::isnan(value)) {
        SetCellValue(axis, col, row, page, v, 0);
        AddValue(axis, col, row, page, v, value, flags);
    } else {
        // A derived value that is not available (a mean over no count, the
        // SD of one sample) stays not available: AddValue adds no NaN, so
        // the summing path would store an available 0.
        if (places)
            SetWalkCellValue(axis, places->ownVar, places->ownSample, col, row, page, value, m_recordLevels);
        else
            SetCellValue(axis, col, row, page, v, value);
    }

    if (writesCountTotals(v.Kind)) {
        if (axis == 2) {
            if (countTotals)
                writeCountTotals(page, v, count);
        } else if (countStored) {
            SetCellValue(axis, -1, -1, page, v, count.count);
        }
    }

    if (v.Kind == vkEvenness) {
        try {
            const double h = CellValue(axis, col, row, page, kindRelated(v, vkShannon, v.Statistic, cbNone));
            const double species = static_cast<double>(
                Round(CellValue(axis, col, row, page, kindRelated(v, vkSpeciesCount, v.Statistic, cbNone))));
            SetCellValue(axis, col, row, page, v, RelativeEvenness(species, h));
        } catch (const std::exception&) {
        }
    }
}

void MxGroupTable::CalculateBeforeSort()
{
    // A calculation reads only cells the walk filled, which move with
    // their rows, or variables worked out before it: worked out after the
    // sort alone, the cells are those of a calculation before and after.
    const bool sortReadsCells = rowSortingOn(nullptr) && m_analysis->GetSortLoc() != MxRowSort::ByKey;
    if (!sortReadsCells && RouteOn(m_routesOff, FastRoute::CalculatedAfterSort)) {
        CountRoute(FastRoute::CalculatedAfterSort);
        m_calculated = false;
        return;
    }
    CalculateVariables(true);
}

void MxGroupTable::SortGroups()
{
    MxVarId sortVar;
    const bool sorting = rowSortingOn(&sortVar);
    if (sorting && m_axes[0].Count() >= 2) {
        const bool byKey = m_analysis->GetSortLoc() == MxRowSort::ByKey;
        const bool ascending = m_analysis->GetSortAsc();
        const QChar comma(QLatin1Char(','));
        auto compare = [&](int i, int j) {
            if (!ascending)
                std::swap(i, j);
            if (byKey)
                return NaturalCompare(m_axes[0].Key(i), m_axes[0].Key(j), comma);
            return CompareFloats(CellValue(1, -1, i, -1, sortVar), CellValue(1, -1, j, -1, sortVar));
        };
        // Quicksort with the last row of each range as the pivot; the rows
        // move with their cells.  The smaller part recurses.
        auto sort = [&](auto& self, int lo, int hi) -> void {
            while (lo < hi) {
                int i = lo;
                for (int j = lo; j < hi; ++j) {
                    if (compare(j, hi) < 0) {
                        if (i != j)
                            MoveGroup(i, j, 0);
                        ++i;
                    }
                }
                if (i != hi)
                    MoveGroup(i, hi, 0);
                if (i - lo < hi - i) {
                    self(self, lo, i - 1);
                    lo = i + 1;
                } else {
                    self(self, i + 1, hi);
                    hi = i - 1;
                }
            }
        };
        // Rows already in strictly rising key order (the samples, met in
        // order) are where the sort leaves them; the sort would compare
        // each row with every later one to find so.
        bool inOrder = byKey;
        for (int i = 0; inOrder && i + 1 < m_axes[0].Count(); ++i)
            inOrder = compare(i, i + 1) < 0;
        if (!inOrder)
            sort(sort, 0, m_axes[0].Count() - 1);
    }

    const bool unchanged = m_calculated && m_calculatedRevision == m_revision && m_calculatedLayout == m_layout;
    if (!RouteOn(m_routesOff, FastRoute::UnchangedCalculation) || !unchanged)
        CalculateVariables(true);
    else
        CountRoute(FastRoute::UnchangedCalculation);

    for (int axis = 0; axis < 3; ++axis)
        moveUnusedGroupsToEnd(axis);
}
