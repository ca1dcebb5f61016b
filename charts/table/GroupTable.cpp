/*
 * Holds the values of a summary table over rows (0), columns (1) and pages (2), and sums them into
 * totals. Reset asks the analysis which variables each axis needs and prepares their cells,
 * GroupIndex finds or adds the groups that data belongs to, and the Add methods then store a
 * value. An index of -1 stands for the total along a dimension. Variables are addressed by axis
 * and position in that axis' list, and a sample variable's indexes are moved to the total on
 * record-level axes before a cell is reached. Reads end in ReadCell, which tells a cell that does
 * not exist from one that holds nothing yet.
 */
#include "charts/table/GroupTable.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/base/Error.h"
#include "core/store/StdSchema.h"
#include "core/text/StrUtils.h"
#include "core/base/MissingValue.h"

// A variable resolved once for all the cells an AddValue reaches.
struct MxGroupTable::Lookup
{
    int axis = 0;
    MxVariableCells* cells = nullptr;
    MxStatistic statistic = msSum;
    bool sample = false;
    bool recordLevel[3] = {false, false, false};  // by axis, for sample variables

    // Moves a sample variable's indexes on record-level axes to the total.
    void adjust(int& col, int& row, int& page) const
    {
        // The levels are listed by axis number while the indexes come as col, row, page, so col is
        // tested against entry 1 and row against entry 0.
        if (!sample)
            return;
        if (col != -1 && recordLevel[1])
            col = -1;
        if (row != -1 && recordLevel[0])
            row = -1;
        if (page != -1 && recordLevel[2])
            page = -1;
    }
};

MxGroupTable::MxGroupTable(IMxCatchAnalysis* analysis) : m_analysis(analysis)
{
    for (int i = 0; i < 3; ++i)
        m_axes[i].m_index = i;
    Reset();
}

// Reset puts this id on the axes and IsAvailable looks it up again, so both must build it here or
// the lookup would miss.
MxVarId MxGroupTable::SamplesCountVarId()
{
    MxVarId v;
    v.Kind = vkSamples;
    v.Statistic = msSum;
    v.PercentBase = pbPage;
    return v;
}

MxPercentBase MxGroupTable::ShannonPercentBase(int axis, bool columnsBySpecies)
{
    // Only on the pages axis does the base depend on the layout: with species across the columns
    // the shares are taken within a row, with species down the rows within a column.
    if (axis != 2)
        return pbPage;
    return columnsBySpecies ? pbRow : pbColumn;
}

IMxAxisInfo* MxGroupTable::axisInfo(int axis) const
{
    // Null without an analysis or for an axis outside 0 to 2. The callers here take null as not
    // record-level, not grouped by the field, and group shown.
    return m_analysis && axis >= 0 && axis < 3 ? m_analysis->GetAxis(axis) : nullptr;
}

bool MxGroupTable::isRecordLevel(int axis) const
{
    // Levels kept beforehand are used without asking the analysis. The axis is not checked on this
    // path, so it has to be 0 to 2.
    if (m_recordLevelsKnown)
        return m_recordLevels[axis];
    const IMxAxisInfo* info = axisInfo(axis);
    return info && info->IsRecordLevelAxis();
}

bool MxGroupTable::groupsByStandardField(int axis, int field) const
{
    const IMxAxisInfo* info = axisInfo(axis);
    if (!info)
        return false;
    const int groupField = info->GetGroupField();
    // The first test keeps a group field of 0 or less from counting as a match when
    // PredefinedFieldNo returns the same number.
    return groupField > 0 && groupField == info->PredefinedFieldNo(field);
}

void MxGroupTable::Reset()
{
    forgetWhenRead();
    // The counter is shared by all tables and starts at 1, so two tables never get the same fill
    // number, and the 0 an MxExternalDataSet begins with matches no fill.
    static quint64 lastFill = 0;
    m_fillNumber = ++lastFill;
    ++m_layout;
    ++m_revision;
    forgetVariablePlaces();
    // The cells of the last fill, whose room the new one takes.
    std::vector<MxVariableCells> kept[3];
    for (int i = 0; i < 3; ++i) {
        // While this list is empty, isSampleVariable asks the analysis for each variable instead.
        m_sampleVariables[i].clear();
        m_cache[i] = KeyCache();
        m_places[i].Clear();
        MxAxis& axis = m_axes[i];
        axis.m_groups.clear();
        axis.m_variables.clear();
        kept[i].swap(m_cells[i]);
        if (!m_analysis)
            continue;
        m_analysis->CollectRequiredVariables(i, axis.m_variables);
        // An axis that shows variables gets the samples count too, since IsAvailable judges most
        // other variables by it. An axis without variables stays empty.
        if (!axis.m_variables.empty())
            m_analysis->AddVariableWithDependencies(i, SamplesCountVarId(), axis.m_variables);
    }
    const int groups[3] = {0, 0, 0};
    bool recordLevels[3] = {false, false, false};
    for (int dim = 0; dim < 3; ++dim)
        recordLevels[dim] = on(FastRoute::SampleTotalsOnly) && isRecordLevel(dim);
    // A second pass is needed because the cells of a variable on one axis are laid out by the
    // places of all three dimensions, which must all be cleared first.
    for (int i = 0; i < 3; ++i) {
        const size_t count = m_axes[i].m_variables.size();
        m_cells[i].reserve(count);
        m_spotVariable[i] = -1;
        for (size_t k = 0; k < count; ++k) {
            // Three false entries stand for a variable that keeps its cells along every dimension;
            // the other shape, recordLevels, leaves only the total on the record-level axes.
            const bool totalsOnly[3] = {false, false, false};
            const bool* shape = sampleTotalsOnly(m_axes[i].m_variables[k].VarId, recordLevels) ? recordLevels
                                                                                               : totalsOnly;
            // Old cells are taken over by position, not by variable: the third variable of this
            // fill gets the room of the third of the last one, whatever that was, and Restart
            // gives it the new shape with no groups.
            if (k < kept[i].size()) {
                m_cells[i].push_back(std::move(kept[i][k]));
                m_cells[i].back().Restart(i, groups, shape, m_places);
            } else {
                m_cells[i].emplace_back(i, groups, shape, m_places);
            }
            const MxStatistic statistic = m_axes[i].m_variables[k].VarId.Statistic;
            if ((statistic == msBasicSubtotal || statistic == msSampleSubtotal) && on(FastRoute::SubtotalsAside))
                m_cells[i].back().KeepValuesAside(m_subtotalsAsideFrom);
            // This compares pointers, not contents. The first variable with whole cells becomes
            // the model whose offsets WalkSpotOf and AddWalkValueAt rely on; -1 remains when the
            // axis has none.
            if (shape == totalsOnly && m_spotVariable[i] < 0)
                m_spotVariable[i] = static_cast<int>(k);
        }
    }
}

bool MxGroupTable::sampleTotalsOnly(const MxVarId& varId, const bool recordLevels[3]) const
{
    // A table column's level is its link's, and the reads ask with ids
    // that may not share it (isSampleVariable): its cells stay whole.
    if (!m_analysis || varId.Kind == vkTableColumn || !(recordLevels[0] || recordLevels[1] || recordLevels[2]))
        return false;
    // A sample variable is read and written at the total on record-level axes, so cells for the
    // single groups there would never be reached and can be left out.
    if (!m_analysis->IsSampleVariable(varId))
        return false;
    CountRoute(FastRoute::SampleTotalsOnly);
    return true;
}

// --- cells -------------------------------------------------------------------

MxVariableItem MxGroupTable::cellAt(int axis, int var, int col, int row, int page, bool writes) const
{
    if (axis < 0 || axis > 2 || var < 0 || static_cast<size_t>(var) >= m_cells[axis].size())
        return MxVariableItem();
    const MxVariableCells& cells = m_cells[axis][static_cast<size_t>(var)];
    // With writes set the constness of the table is cast away, so only methods entitled to change
    // the table may pass true, as SetCellValue and SetWalkCellValue do.
    return writes ? const_cast<MxVariableCells&>(cells).Cell(col, row, page) : cells.Peek(col, row, page);
}

int MxGroupTable::findVariable(int axis, int& col, int& row, int& page, const MxVarId& varId) const
{
    if (axis < 0 || axis > 2)
        return -1;
    const int var = IndexOfVariable(axis, varId);
    // The indexes are changed in place, so after this call the caller holds those of the cell that
    // really keeps the value. An unknown variable gives -1, which the cell lookups reject.
    if (isSampleVariable(axis, var, varId))
        toSampleTotals(col, row, page);
    return var;
}

MxVariableItem MxGroupTable::findCell(int axis, int& col, int& row, int& page, const MxVarId& varId,
                                      bool writes) const
{
    const int var = findVariable(axis, col, row, page, varId);
    return var < 0 ? MxVariableItem() : cellAt(axis, var, col, row, page, writes);
}

bool MxGroupTable::isSampleVariable(int axis, int var, const MxVarId& varId) const
{
    // The kept answers go by the position in the axis' list, so they must cover the whole list
    // once there are any.
    const std::vector<char>& known = m_sampleVariables[axis];
    // A table column's level is its link's, which the list's variable may
    // not share with the one asked for.
    return !known.empty() && var >= 0 && varId.Kind != vkTableColumn ? known[static_cast<size_t>(var)] != 0
                                                                     : m_analysis && m_analysis->IsSampleVariable(varId);
}

void MxGroupTable::toSampleTotals(int& col, int& row, int& page, const bool* recordLevels) const
{
    // With rows at record level, a sample variable's cell (col 2, row 5, page 0) becomes (2, -1,
    // 0). An index that is -1 already needs no question about its level.
    if (col != -1 && recordLevel(1, recordLevels))
        col = -1;
    if (row != -1 && recordLevel(0, recordLevels))
        row = -1;
    if (page != -1 && recordLevel(2, recordLevels))
        page = -1;
}

MxVariableItem MxGroupTable::walkCell(int axis, int var, bool sample, int col, int row, int page,
                                      const bool* recordLevels, bool writes) const
{
    if (axis < 0 || axis > 2)
        return MxVariableItem();
    // Here the caller has already resolved the variable and its level, so nothing is searched by
    // id. That suits loops that visit many cells of one variable.
    if (sample)
        toSampleTotals(col, row, page, recordLevels);
    return cellAt(axis, var, col, row, page, writes);
}

double MxGroupTable::WalkCellValue(int axis, int var, bool sample, int col, int row, int page,
                                   const bool* recordLevels) const
{
    if (axis < 0 || axis > 2)
        return kNaN;
    if (sample)
        toSampleTotals(col, row, page, recordLevels);
    const MxCellRead cell = ReadCell(axis, var, col, row, page);
    // NaN means there is no such cell. A cell that exists but was never stored to gives 0 instead.
    return cell.exists ? cell.value : kNaN;
}

MxCellRead MxGroupTable::ReadCell(int axis, int var, int col, int row, int page) const
{
    if (axis < 0 || axis > 2 || var < 0 || static_cast<size_t>(var) >= m_cells[axis].size())
        return MxCellRead();
    // Asked before the arrays are looked at, because the values of such a variable come from
    // readWhenRead and not from its cells.
    if (const WhenRead* w = whenRead(axis, var))
        return readWhenRead(*w, col, row, page);
    const MxVariableCells& cells = m_cells[axis][static_cast<size_t>(var)];
    // Slots are asked for by axis number, rows 0 and columns 1, but Offset takes the column before
    // the row. Mixing the two up would read another cell without any error.
    const MxCellSlot r = cells.Slot(0, row), c = cells.Slot(1, col), p = cells.Slot(2, page);
    if (!AllValid(c, r, p))
        return MxCellRead();
    // Nothing was stored since the start: the arrays would hold zeros.
    if (!cells.Held())
        return MxCellRead{true, 0, false};
    // Read in place: a value laid aside takes no place for a read.
    const size_t at = cells.Offset(c, r, p);
    return MxCellRead{true, cells.ValueAt(at), cells.FlagAt(at)};
}

MxCellRead MxGroupTable::readCell(int axis, int col, int row, int page, const MxVarId& varId) const
{
    const int var = findVariable(axis, col, row, page, varId);
    return ReadCell(axis, var, col, row, page);
}

void MxGroupTable::SetWalkCellValue(int axis, int var, bool sample, int col, int row, int page,
                                    double value, const bool* recordLevels)
{
    ++m_revision;
    // Every writer here calls beforeWrite before it touches the variable's cells; a new one must
    // keep that order.
    beforeWrite(axis, var);
    if (const MxVariableItem cell = walkCell(axis, var, sample, col, row, page, recordLevels, true)) {
        // The value replaces what the cell held and no total is adjusted, unlike in AddWalkValue.
        // Whoever sets a group's cell must set the totals as well.
        cell.Value() = value;
        cell.SetAvailable();
    }
}

double MxGroupTable::CellValue(int axis, int col, int row, int page, const MxVarId& varId) const
{
    const MxCellRead cell = readCell(axis, col, row, page, varId);
    return cell.exists ? cell.value : kNaN;
}

bool MxGroupTable::IsAvailable(int axis, int col, int row, int page, const MxVarId& varId) const
{
    const MxCellRead cell = readCell(axis, col, row, page, varId);
    if (!cell.exists)
        return false;
    const MxVarId samples = SamplesCountVarId();
    // The samples count and external variables answer for themselves. For any other variable a
    // stored value is not enough: the samples count at the same place decides.
    if (varId.Kind == vkExternal || SameVarId(varId, samples))
        return cell.available;
    // These are still the indexes as passed, since readCell moves only its own copies. The samples
    // count is thus adjusted by its own level, not by that of the variable asked for.
    return readCell(axis, col, row, page, samples).available;
}

void MxGroupTable::SetCellValue(int axis, int col, int row, int page, const MxVarId& varId,
                                double value)
{
    ++m_revision;
    // IndexOfVariable may give -1 here for a variable the axis does not have; findCell then finds
    // no cell and nothing is stored.
    if (axis >= 0 && axis <= 2)
        beforeWrite(axis, IndexOfVariable(axis, varId));
    if (const MxVariableItem cell = findCell(axis, col, row, page, varId, true)) {
        cell.Value() = value;
        cell.SetAvailable();
    }
}

void MxGroupTable::AddValue(int axis, int col, int row, int page, const MxVarId& varId,
                            double value, int flags)
{
    if (std::isnan(value) || axis < 0 || axis > 2)
        return;
    // A 0 changes no sum: nothing is stored, no total is reached.
    if (value == 0.0 && varId.Statistic != msMin && varId.Statistic != msMax)
        return;
    const int var = IndexOfVariable(axis, varId);
    if (var < 0 || static_cast<size_t>(var) >= m_cells[axis].size())
        return;
    AddWalkValue(axis, var, isSampleVariable(axis, var, varId), col, row, page, value, flags);
}

void MxGroupTable::AddWalkValue(int axis, int var, bool sample, int col, int row, int page, double value,
                                int flags, const bool* recordLevels)
{
    ++m_revision;
    // The checks of AddValue are repeated because this method is also an entry of its own, for
    // callers that know the variable's position already.
    if (std::isnan(value) || axis < 0 || axis > 2 || var < 0 || static_cast<size_t>(var) >= m_cells[axis].size())
        return;
    const MxStatistic statistic = m_axes[axis].m_variables[static_cast<size_t>(var)].VarId.Statistic;
    if (value == 0.0 && statistic != msMin && statistic != msMax)
        return;
    beforeWrite(axis, var);
    Lookup l;
    l.axis = axis;
    l.cells = &m_cells[axis][static_cast<size_t>(var)];
    l.statistic = statistic;
    l.sample = sample;
    if (l.sample) {
        for (int i = 0; i < 3; ++i)
            l.recordLevel[i] = recordLevel(i, recordLevels);
    }
    // The short way does not move indexes to the total, so sample variables always go through
    // addValue, which adjusts them at each step.
    if (!l.sample && isGroupCell(axis, col, row, page))
        addToGroupCell(l, col, row, page, value, flags);
    else
        addValue(l, col, row, page, value, flags);
}

void MxGroupTable::AddSquare(int axis, int col, int row, int page, const MxVarId& varId,
                             double x, double y, double count, int flags)
{
    if (std::isnan(x) || std::isnan(y) || std::isnan(count) || axis < 0 || axis > 2)
        return;
    const int var = IndexOfVariable(axis, varId);
    if (var < 0 || static_cast<size_t>(var) >= m_cells[axis].size())
        return;
    beforeWrite(axis, var);
    MxVariableCells& cells = m_cells[axis][static_cast<size_t>(var)];
    // With y = 0 the observation is x whatever the reference: wait for one
    // that fixes it.
    if (!cells.HasReference() && y != 0 && std::isfinite(x / y))
        cells.SetReference(x / y);
    const double u = x - cells.Reference() * y;
    AddValue(axis, col, row, page, varId, count * u * u, flags);
}

void MxGroupTable::AddWalkShiftedSquare(int axis, int var, bool sample, int col, int row, int page, double x,
                                        double y, const bool* recordLevels)
{
    if (std::isnan(x) || std::isnan(y) || axis < 0 || axis > 2 || var < 0 ||
        static_cast<size_t>(var) >= m_cells[axis].size())
        return;
    // Unlike AddSquare this reaches one cell only and passes nothing on to the totals; a caller
    // that wants them must add to each total's cell itself.
    if (sample)
        toSampleTotals(col, row, page, recordLevels);
    beforeWrite(axis, var);
    MxVariableCells& cells = m_cells[axis][static_cast<size_t>(var)];
    const MxCellSlot r = cells.Slot(0, row), c = cells.Slot(1, col), p = cells.Slot(2, page);
    if (!AllValid(c, r, p))
        return;
    // The shift belongs to the cell, not to the variable as the reference of AddSquare does.
    cells.AddShifted(cells.Offset(c, r, p), x, y);
}

bool MxGroupTable::CellShiftedSquares(int axis, int col, int row, int page, const MxVarId& squaresKey, double n,
                                      double sumY2, double& squares, double& shift) const
{
    if (axis < 0 || axis > 2)
        return false;
    const int var = IndexOfVariable(axis, squaresKey);
    if (var < 0 || static_cast<size_t>(var) >= m_cells[axis].size())
        return false;
    if (isSampleVariable(axis, var, squaresKey))
        toSampleTotals(col, row, page);
    const MxVariableCells& cells = m_cells[axis][static_cast<size_t>(var)];
    const MxCellSlot r = cells.Slot(0, row), c = cells.Slot(1, col), p = cells.Slot(2, page);
    if (!AllValid(c, r, p))
        return false;
    const MxVariableCells::CellShift* s = cells.ShiftAt(cells.Offset(c, r, p));
    // No shift is known for the cell: the result is false, and squares and shift stay as the
    // caller passed them.
    if (!s || !s->known)
        return false;
    shift = s->shift;
    // Squares is read as well as written, so it must hold the cell's sum on entry. Calling this
    // twice with the same variable would apply the correction twice.
    squares = s->WithNotTaken(squares, n, sumY2);
    return true;
}

double MxGroupTable::SquaresReference(int axis, const MxVarId& varId) const
{
    const int var = IndexOfVariable(axis, varId);
    if (var < 0 || static_cast<size_t>(var) >= m_cells[axis].size())
        return 0;
    // The reference AddSquare took its squares about. The 0 given for a variable the axis lacks
    // stands for plain squares.
    return m_cells[axis][static_cast<size_t>(var)].Reference();
}

namespace {

void store(const MxVariableItem& cell, MxStatistic statistic, double value)
{
    // The flag is passed on before it is set, so that AccumulateValue can tell a cell's first
    // value from a later one. Setting it first would make every value look like a later one.
    AccumulateValue(cell.Value(), cell.Available(), statistic, value);
    cell.SetAvailable();
}

}  // namespace

// What addValue does for indexes that are groups or -1, worked out: the
// cell, its column total, its row total and the total of both, in its page
// and (flag 4, a group cell of a page) in the page total.
void MxGroupTable::addToGroupCell(const Lookup& l, int col, int row, int page, double value,
                                  int flags)
{
    // Column, row and page can each be the group or the total, which makes 2 x 2 x 2 = 8 cells at
    // most.
    size_t at[8];
    const int n = groupCellOffsets(*l.cells, l.axis, col, row, page, flags, at);
    // Values laid aside are not in the plain array, so each offset has to go through Accumulate;
    // otherwise the array and flags are fetched once for all the offsets.
    if (l.cells->ValuesAside()) {
        for (int i = 0; i < n; ++i)
            l.cells->Accumulate(at[i], l.statistic, value);
        return;
    }
    double* values = l.cells->Values();
    MxCellFlags& available = l.cells->Flags();
    for (int i = 0; i < n; ++i)
        AccumulateCell(values, available, at[i], l.statistic, value);
}

// Adds a value at offsets worked out beforehand, so that several variables of an axis can use one
// spot without resolving indexes again. The totals are reached only as far as the spot lists them.
void MxGroupTable::AddWalkValueAt(int axis, int var, const MxWalkSpot& spot, double value)
{
    if (std::isnan(value) || axis < 0 || axis > 2 || var < 0 || static_cast<size_t>(var) >= m_cells[axis].size())
        return;
    const MxStatistic statistic = m_axes[axis].m_variables[static_cast<size_t>(var)].VarId.Statistic;
    if (value == 0.0 && statistic != msMin && statistic != msMax)
        return;
    beforeWrite(axis, var);
    MxVariableCells& cells = m_cells[axis][static_cast<size_t>(var)];
    // A spot holds for the cells that lie as those of every group; a
    // variable keeping its totals only is added to by its indexes.
    if (spot.count > 0 &&
        (m_spotVariable[axis] < 0 ||
         !cells.Layout().SameSlots(m_cells[axis][static_cast<size_t>(m_spotVariable[axis])].Layout())))
        throw MxException(QStringLiteral("A sample variable's cells were added to as those of every group."));
    if (cells.ValuesAside()) {
        for (int i = 0; i < spot.count; ++i)
            cells.Accumulate(spot.at[i], statistic, value);
        return;
    }
    double* values = cells.Values();
    MxCellFlags& available = cells.Flags();
    for (int i = 0; i < spot.count; ++i)
        AccumulateCell(values, available, spot.at[i], statistic, value);
}

void MxGroupTable::WalkSpotOf(int axis, size_t at, MxWalkSpot& spot) const
{
    // A spot left at count 0 makes AddWalkValueAt add nothing, which is what an axis without a
    // model variable gets.
    spot.count = 0;
    if (axis < 0 || axis > 2 || m_spotVariable[axis] < 0)
        return;
    const MxVariableCells& cells = m_cells[axis][static_cast<size_t>(m_spotVariable[axis])];
    MxCellSlot c, r, p;
    cells.SlotsAt(at, c, r, p);
    // An offset yields slots, but WalkSpot takes group indexes, and the two differ once a group
    // was put in before others. IndexOfSlot turns them back, with -1 for the total's slot.
    WalkSpot(axis, cells.IndexOfSlot(1, c), cells.IndexOfSlot(0, r), cells.IndexOfSlot(2, p), trEveryTotal, spot);
}

MxVariableCells* MxGroupTable::WalkCells(int axis, int var)
{
    // The caller writes through the returned pointer unseen by the table, so the revision and
    // beforeWrite are dealt with up front. The pointer must not be kept past the next Reset, which
    // rebuilds the lists.
    ++m_revision;
    if (axis < 0 || axis > 2 || var < 0 || static_cast<size_t>(var) >= m_cells[axis].size())
        return nullptr;
    beforeWrite(axis, var);
    return &m_cells[axis][static_cast<size_t>(var)];
}

// Each step takes the indexes as passed (col, row, page), looks them up
// (c, r, p) and stores into that cell; then it passes the value on to the
// column total and the row total from the looked-up indexes, and to the page
// total from the passed col and row, so that with trEveryTotal every total is
// reached once.  The steps are kept on a small stack instead of recursing:
// this runs for every value of every record.
void MxGroupTable::addValue(const Lookup& l, int col, int row, int page, double value, int flags)
{
    struct Step
    {
        int col, row, page;
    };
    // A path passes to each of the three totals at most once, so that few
    // steps are ever pending.
    Step steps[16];
    int top = 0;
    auto push = [&](int c, int r, int p) {
        if (top < 16)
            steps[top++] = {c, r, p};
    };
    // Example on the pages axis with every flag: (2,3,0) passes on (2,3,-1), (2,-1,0) and
    // (-1,3,0); (2,-1,0) adds (-1,-1,0), and (2,3,-1) leads to the same three totals in the total
    // page. That is eight cells, each stored once.
    push(col, row, page);
    const int pages = m_axes[2].Count();
    while (top > 0) {
        const Step step = steps[--top];
        int c = step.col, r = step.row, p = step.page;
        l.adjust(c, r, p);
        if (const MxVariableItem cell = l.cells->Cell(c, r, p))
            store(cell, l.statistic, value);
        // The passed indexes are tested and pushed, not the adjusted ones: a sample variable whose
        // row was moved to -1 would otherwise fail the test and never reach the page total. A page
        // equal to the number of pages is the total already and must not pass the value on again.
        if ((flags & trPageTotal) && p >= 0 && p < pages
            && ((l.axis == 2 && step.col >= 0 && step.row >= 0) || (l.axis == 1 && step.row >= 0)
                || (l.axis == 0 && step.col >= 0)))
            push(step.col, step.row, -1);
        // The looked-up row is tested, so a row already moved to the total is not added there
        // twice. On the pages axis (-1, row) does not pass on, since (col, -1) reaches the grand
        // total already.
        if ((flags & trRowTotal) && r >= 0 && !(l.axis == 2 && step.col == -1))
            push(c, -1, p);
        if ((flags & trColumnTotal) && c >= 0)
            push(-1, r, p);
    }
}

// --- groups ------------------------------------------------------------------

int MxGroupTable::GroupIndex(int axis, const QString& key, bool search, bool fromData,
                             bool ordered)
{
    return GroupIndex(axis, key, search, fromData, ordered,
                      [&](int mode) { return FindGroup(axis, key, mode, false); });
}

int MxGroupTable::GroupIndex(int axis, const QString& key, bool search, bool fromData, bool ordered,
                             const std::function<int(int mode)>& find)
{
    if (axis < 0 || axis > 2)
        return -1;
    m_hasData = true;
    KeyCache& cache = m_cache[axis];
    // Only the last key of each axis is remembered, which pays when records with the same key
    // follow each other. The other arguments play no part in a hit.
    if (key == cache.key)
        return cache.index;
    int result = -1;
    if (search)
        result = find(0);
    // Without search a key other than the cached one is added unlooked for, so the caller must
    // know it is new. An empty key never adds a group and normally ends as -1, the total.
    if (!key.isEmpty() && result == -1) {
        if (ordered)
            result = find(1);
        if (result == -1)
            result = m_axes[axis].Count();
        InsertGroup(axis, key, fromData, result);
    }
    // Set after InsertGroup, which moves the previously cached index and would also shift this
    // one.
    cache.key = key;
    cache.index = result;
    return result;
}

int MxGroupTable::FindGroup(int axis, const QString& key, int mode, bool convert) const
{
    if (key.isEmpty() || axis < 0 || axis > 2)
        return -1;
    const MxAxis& a = m_axes[axis];
    const IMxAxisInfo* info = convert ? axisInfo(axis) : nullptr;
    const QChar comma(QLatin1Char(','));
    try {
        // With convert the caller's key is compared with the groups' labels instead of their
        // stored keys.
        auto stored = [&](int i) { return info ? info->GroupLabel(a.Key(i)) : a.Key(i); };
        if (mode == 0) {
            // Searched from the end, so the groups last in order are met first. Each search may
            // pass over every group; the cache in GroupIndex spares repeated ones.
            for (int i = a.Count() - 1; i >= 0; --i) {
                if (NaturalCompare(stored(i), key, comma) == 0)
                    return i;
            }
        } else if (mode == 1) {
            // This gives a proper place only while the groups are in key order, as it stops at the
            // first greater key.
            for (int i = 0; i < a.Count(); ++i) {
                if (NaturalCompare(stored(i), key, comma) > 0)
                    return i;
            }
        }
    } catch (const std::exception&) {
        // A failed conversion or comparison looks like a key not found, so GroupIndex would go on
        // to add the key as a new group.
        return -1;
    }
    return -1;
}

void MxGroupTable::InsertGroup(int axis, const QString& key, bool fromData, int index)
{
    if (axis < 0 || axis > 2)
        return;
    // The new group's cells of a variable worked out when read hold no
    // value, as the calculation left them.
    if (m_whenReadCount > 0)
        storeWhenRead();
    MxAxis& a = m_axes[axis];
    index = std::clamp(index, 0, a.Count());
    // Used-group answers kept for the former layout no longer count after this, as keptUsedGroups
    // compares the number.
    ++m_layout;
    a.m_groups.insert(a.m_groups.begin() + index,
                      MxAxis::Group{key, fromData});
    // The cached group moves up with the others.
    if (m_cache[axis].index >= index)
        ++m_cache[axis].index;

    // Along its dimension every variable gets the new group's cells, in
    // every page, the total page included, after those of the others.
    m_places[axis].Insert(index);
    for (std::vector<MxVariableCells>& list : m_cells) {
        for (MxVariableCells& cells : list)
            cells.GroupAdded(axis);
    }
}

void MxGroupTable::MoveGroup(int from, int to, int axis)
{
    if (axis < 0 || axis > 2 || from == to)
        return;
    MxAxis& a = m_axes[axis];
    const int n = a.Count();
    // To may equal the number of groups, which means the end; other indexes out of range are
    // ignored.
    if (from < 0 || from >= n || to < 0 || to > n)
        return;
    beforeMove(axis);
    // A cached index may now name another group.
    m_cache[axis] = KeyCache();
    ++m_layout;

    // The groups' places change; their cells stay where they lie.
    if (to == n) {
        auto first = a.m_groups.begin() + from;
        std::rotate(first, first + 1, a.m_groups.end());
        m_places[axis].MoveToEnd(from);
    } else {
        std::swap(a.m_groups[static_cast<size_t>(from)], a.m_groups[static_cast<size_t>(to)]);
        m_places[axis].Exchange(from, to);
    }
}

void MxGroupTable::moveUnusedGroupsToEnd(int axis)
{
    MxAxis& a = m_axes[axis];
    std::vector<int> order, unused;
    order.reserve(a.m_groups.size());
    // Both lists are filled in index order, so used and unused groups each keep their order. With
    // B unused, A B C D gives the order 0, 2, 3, 1.
    for (int i = 0; i < a.Count(); ++i)
        (IsGroupUsed(axis, i) ? order : unused).push_back(i);
    if (unused.empty())
        return;
    order.insert(order.end(), unused.begin(), unused.end());
    beforeMove(axis);
    // A cached index may now name another group.
    m_cache[axis] = KeyCache();
    ++m_layout;
    std::vector<MxAxis::Group> groups;
    groups.reserve(order.size());
    for (const int i : order)
        groups.push_back(std::move(a.m_groups[static_cast<size_t>(i)]));
    a.m_groups.swap(groups);
    // Groups and places must take the same order, or a key would name the cells of another group.
    m_places[axis].Reorder(order);
}

bool MxGroupTable::IsGroupUsed(int axis, int index) const
{
    // An index that is no group, such as -1 for the total, counts as used and is thus never
    // hidden.
    if (axis < 0 || axis > 2 || index < 0 || index >= m_axes[axis].Count())
        return true;
    if (const std::vector<char>* used = keptUsedGroups(axis)) {
        CountRoute(FastRoute::UsedGroupsOnce);
        return (*used)[static_cast<size_t>(index)] != 0;
    }
    return askGroupUsed(axis, index);
}

bool MxGroupTable::askGroupUsed(int axis, int index) const
{
    const IMxAxisInfo* info = axisInfo(axis);
    return !info || info->IsGroupShown(m_axes[axis].Key(index), m_axes[axis].Info(index));
}

const std::vector<char>* MxGroupTable::keptUsedGroups(int axis) const
{
    // Null when answers are not kept or the groups have changed since; the callers then ask about
    // each group anew.
    if (!m_usedGroupsKept || m_usedGroupsLayout != m_layout)
        return nullptr;
    // An axis is asked about in full at its first use, and the used groups are tallied in the same
    // pass for usedGroupCount.
    if (!m_usedGroupsAsked[axis]) {
        std::vector<char>& used = m_usedGroups[axis];
        used.clear();
        m_usedGroupCounts[axis] = 0;
        for (int i = 0; i < m_axes[axis].Count(); ++i) {
            used.push_back(askGroupUsed(axis, i) ? 1 : 0);
            m_usedGroupCounts[axis] += used.back();
        }
        m_usedGroupsAsked[axis] = true;
    }
    return &m_usedGroups[axis];
}

int MxGroupTable::GroupCount(int axis) const
{
    if (axis < 0 || axis > 2)
        return 0;
    // This is the last used group's index plus one, not the number of used groups: used, unused,
    // used, unused gives 3, where usedGroupCount gives 2. The two agree once unused groups are at
    // the end.
    for (int i = m_axes[axis].Count() - 1; i >= 0; --i) {
        if (IsGroupUsed(axis, i))
            return i + 1;
    }
    return 0;
}

int MxGroupTable::usedGroupCount(int axis) const
{
    if (keptUsedGroups(axis)) {
        CountRoute(FastRoute::UsedGroupsOnce);
        return m_usedGroupCounts[axis];
    }
    int n = 0;
    for (int i = 0; i < m_axes[axis].Count(); ++i) {
        if (IsGroupUsed(axis, i))
            ++n;
    }
    return n;
}

bool MxGroupTable::IsDateAxis(int axis) const
{
    return groupsByStandardField(axis, dfDate);
}

int MxGroupTable::IndexOfVariable(int axis, const MxVarId& varId) const
{
    if (axis < 0 || axis > 2)
        return -1;
    VariablePlace& place = m_variablePlaces[axis][variablePlaceSlot(varId)];
    // Several ids may share a place, so the id is compared before the index is believed; a clash
    // only costs a new search. A variable not found is remembered too, as -1.
    if (place.known && SameVarId(place.id, varId))
        return place.index;
    place.id = varId;
    place.index = searchVariable(axis, varId);
    place.known = true;
    return place.index;
}

void MxGroupTable::forgetVariablePlaces()
{
    for (VariablePlace(&places)[kVariablePlaces] : m_variablePlaces) {
        // Remembered places are positions in the axis' lists, so they must go when Reset collects
        // new ones.
        for (VariablePlace& place : places)
            place = VariablePlace();
    }
}

int MxGroupTable::searchVariable(int axis, const MxVarId& varId) const
{
    const MxVarIdList& list = m_axes[axis].m_variables;
    for (size_t i = 0; i < list.size(); ++i) {
        if (SameVarId(list[i].VarId, varId))
            return static_cast<int>(i);
    }
    return -1;
}

int MxGroupTable::SpoolCellCount(int axis, const MxVarId& varId) const
{
    if (axis < 0 || axis > 2)
        return 0;
    // On a record-level axis a sample variable has its total only, hence one cell.
    if (m_analysis && m_analysis->IsSampleVariable(varId) && isRecordLevel(axis))
        return 1;
    const int n = m_axes[axis].Count();
    // A table without page groups still has the total page.
    if (axis == 2 && n == 0)
        return 1;
    const MxWalkLevel level = m_analysis ? m_analysis->VariableAverageLevel(varId) : MxWalkLevel::None;
    const bool auxiliary = varId.Statistic == msSumOfSquares
                           || varId.Statistic == msSumOfReciprocals
                           || varId.Statistic == msSumTimesEffort;
    const bool perSample = level == MxWalkLevel::BasicSample || level == MxWalkLevel::Sample;
    // The squares, reciprocals and effort sums of averages taken per sample need one cell more
    // than there are groups: 4 groups give 5. Index n addresses the total in MxGroupPlaces::Slot.
    return perSample && auxiliary ? n + 1 : n;
}
