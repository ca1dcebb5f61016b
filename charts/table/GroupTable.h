#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "core/base/FastRoutes.h"
#include "charts/table/AnalysisServices.h"
#include "charts/table/Axis.h"
#include "charts/table/AxisGroupInfo.h"
#include "charts/table/CellLayout.h"
#include "charts/table/GroupPlaces.h"
#include "charts/table/VarId.h"
#include "charts/table/VariableCells.h"
#include "charts/table/VariableItem.h"

// The three-axis summary (cross) table of an analysis: rows (axis 0),
// columns (axis 1) and pages (axis 2).  Each axis has a list of groups (the
// keys the record walk met) and a list of variables.  A rows-axis variable
// has one cell per column group, a columns-axis variable one per row group,
// a pages-axis variable one per row and column group; every variable has
// such a set per page group and for the page total, each with its totals.
// A group index of -1, or the number of groups, addresses the total.

// The totals a value added to a cell reaches besides the cell.
enum MxTotalsReached : int
{
    trNoTotal = 0,
    trRowTotal = 1,
    trColumnTotal = 2,
    trPageTotal = 4,
    trEveryTotal = trRowTotal | trColumnTotal | trPageTotal,
};

// Where a record's value goes in the cells of the variables on one axis:
// its cell and the totals it reaches, as positions in the arrays of
// values and flags.  The variables of an axis that are not sample
// variables share one layout, so one spot serves all of them until a group
// is put in or moved (a sample variable may keep only its totals along
// record-level axes, and is added to by its indexes).
struct MxWalkSpot
{
    int count = 0;
    size_t at[8];  // the first Count hold offsets (a walk makes one per record)
};

// A cell as the table's reads find it: whether there is one, its value and
// whether a value was stored into it.
struct MxCellRead
{
    bool exists = false;
    double value = 0;
    bool available = false;
};

class MxGroupTable
{
public:
    // The analysis owns the table; the table keeps the analysis without
    // owning it.  Then Reset.
    explicit MxGroupTable(IMxCatchAnalysis* analysis);
    MxGroupTable(const MxGroupTable&) = delete;
    MxGroupTable& operator=(const MxGroupTable&) = delete;

    // Rebuilds the axes (groups emptied, variables asked of the analysis,
    // with the samples count on every axis that has variables) and the
    // cells.  HasData stays as it is.
    void Reset();
    IMxCatchAnalysis* GetAnalysis() const { return m_analysis; }
    // Axis 0, 1 or 2.
    const MxAxis& Axis(int index) const { return m_axes[index]; }
    // Becomes true at the first group lookup and stays so.
    bool HasData() const { return m_hasData; }
    // The fill of the table: every Reset starts a new one, numbered across
    // all tables of the program, so that what must be added once per fill
    // (the date sums of external data, which the recalculations do not
    // clear) can tell a new fill from a recalculation of the same one.
    quint64 FillNumber() const { return m_fillNumber; }
    // Changes whenever a group is put in or moved, or the table is reset:
    // positions in the cells hold while it stays the same.
    quint64 Layout() const { return m_layout; }
    // Where the groups along a dimension keep their cells in the arrays of
    // every variable that has the dimension.
    const MxGroupPlaces& Places(int dim) const { return m_places[dim]; }
    // Changes whenever a cell may have changed: a reset, a group put in or
    // moved, a value set or added, the variables calculated.  The sums a
    // record walk adds at its spots (AddWalkValueAt) count from the
    // calculation that follows every walk.  What was read of the cells
    // holds while it stays the same.
    quint64 Revision() const { return m_revision; }

    // --- cells ---------------------------------------------------------------
    // Axis is the axis that holds the variable; a rows-axis variable ignores
    // row and a columns-axis variable col (callers pass -1).

    // The value of a cell; NaN when there is no such cell.
    double CellValue(int axis, int col, int row, int page, const MxVarId& varId) const;
    double Value(int axis, int col, int row, int page, const MxVarId& varId) const
    {
        return CellValue(axis, col, row, page, varId);
    }
    // Whether the samples count holds data at the address (for kind 35 and
    // the samples count themselves, their own flag); false without a cell.
    bool IsAvailable(int axis, int col, int row, int page, const MxVarId& varId) const;
    // Stores the value; nothing when there is no cell.
    void SetCellValue(int axis, int col, int row, int page, const MxVarId& varId, double value);
    // Accumulates a value.  NaN is ignored; Min and Max keep the smaller or
    // larger value; any other statistic ignores 0 and adds.  Flags (of
    // MxTotalsReached) say which totals it also adds to, each total reached
    // once.
    void AddValue(int axis, int col, int row, int page, const MxVarId& varId, double value,
                  int flags);
    // Accumulates an observation of a ratio x / y (y = 1 for a plain mean),
    // counted count times, into the sum of squares (statistic 2) of the
    // kind the ratio is of: count (x - K y)^2 by AddValue, K the variable's
    // reference ratio, the x / y of its first observation with y != 0.
    // The sums of all cells are about the same K, so they add up in the
    // totals as plain sums do, and the standard deviation keeps the spread
    // of values far from 0 (1e8 + 1 squared has no exact double).  NaN
    // inputs are ignored.  The sums of squares of a denominator stay plain
    // sums (AddValue).
    void AddSquare(int axis, int col, int row, int page, const MxVarId& varId, double x,
                   double y, double count, int flags);
    // The record walk's square of what a sample adds to a cell, x its
    // value there and y its denominator (1, or the sample's effort): (x -
    // K y)^2 about the cell's own shift K (see MxVariableCells::CellShift),
    // so that every cell keeps the spread of values far from 0 whatever
    // the others hold.  The cell alone: each total takes its own square.
    // NaN is ignored.
    void AddWalkShiftedSquare(int axis, int var, bool sample, int col, int row, int page, double x, double y,
                              const bool* recordLevels);
    // The squares of a cell kept about its own shift, for N observations
    // whose denominators' squares sum to SumY2: each one the cell did not
    // take (its x 0) adds (K y)^2.  False, Squares and Shift as they were,
    // when the cell has no shift of its own.
    bool CellShiftedSquares(int axis, int col, int row, int page, const MxVarId& squaresKey, double n, double sumY2,
                            double& squares, double& shift) const;
    // The reference ratio of a variable's squares; 0 without one (squares
    // added by AddValue or stored are plain sums).
    double SquaresReference(int axis, const MxVarId& varId) const;

    // The record walk's access: the variable by its place in the axis' list
    // (IndexOfVariable) and whether the analysis measures it once per
    // sample (IsSampleVariable), both asked once per walk instead of for
    // every value; RecordLevels, when given, whether each axis is a
    // record-level axis, as the walk took them at its start.  Otherwise as
    // CellValue, SetCellValue and AddValue.
    double WalkCellValue(int axis, int var, bool sample, int col, int row, int page,
                         const bool* recordLevels = nullptr) const;
    void SetWalkCellValue(int axis, int var, bool sample, int col, int row, int page, double value,
                          const bool* recordLevels = nullptr);
    void AddWalkValue(int axis, int var, bool sample, int col, int row, int page, double value,
                      int flags, const bool* recordLevels = nullptr);
    // The spot of AddWalkValue's cell and totals for a variable that is
    // not a sample variable; false (and an empty spot) when the indexes are
    // not groups or -1, or the axis has no variables: AddWalkValue then
    // handles them.  Valid until a group is put in or moved.
    bool WalkSpot(int axis, int col, int row, int page, int flags, MxWalkSpot& spot) const
    {
        spot.count = 0;
        if (axis < 0 || axis > 2 || m_spotVariable[axis] < 0 || !isGroupCell(axis, col, row, page))
            return false;
        spot.count = groupCellOffsets(m_cells[axis][static_cast<size_t>(m_spotVariable[axis])], axis, col, row, page,
                                      flags, spot.at);
        return true;
    }
    // WalkSpot (flags 7) of the indexes whose own cell (the first offset
    // WalkSpot gives) lies at At: -1 for the total slots and along a
    // dimension the cells do not have.
    void WalkSpotOf(int axis, size_t at, MxWalkSpot& spot) const;
    // AddWalkValue of a variable that is not a sample variable at a spot
    // WalkSpot gave for its axis: the same sums in the same order.
    void AddWalkValueAt(int axis, int var, const MxWalkSpot& spot, double value);
    // The cells of a variable by its place in the axis' list, for a walk
    // that keeps their sums elsewhere and hands them back before anyone
    // reads them or a group is put in; nullptr when there is none.  A
    // variable worked out when read gets its cells first.
    MxVariableCells* WalkCells(int axis, int var);
    // The cell of a variable by its place in the axis' list at its own
    // indexes (no move to a sample variable's totals), as every read finds
    // it: a variable worked out when read works it out, one that holds no
    // cells yet reads 0 without a value, and neither takes memory.
    MxCellRead ReadCell(int axis, int var, int col, int row, int page) const;
    // Whether the variable at Var in the axis' list keeps no cells and
    // works each out when read.
    bool IsWorkedOutWhenRead(int axis, int var) const { return axis >= 0 && axis < 3 && whenRead(axis, var); }

    // For the sums a sample's end adds from its subtotals: the offset in
    // the cells of a variable of the axis (from WalkCells) of the cell
    // WalkCellValue reads at the indexes; false where it reads none.
    bool SubtotalCellOffset(const MxVariableCells& cells, bool sample, int col, int row, int page,
                            const bool* recordLevels, size_t& at) const
    {
        if (sample)
            toSampleTotals(col, row, page, recordLevels);
        const MxCellSlot c = cells.Slot(1, col), r = cells.Slot(0, row), p = cells.Slot(2, page);
        if (!AllValid(c, r, p))
            return false;
        at = cells.Offset(c, r, p);
        return true;
    }

    // --- groups --------------------------------------------------------------

    // The index of a group key, the group added when new (Search: look for
    // it first; Ordered: insert it in key order, else append).  An empty key
    // gives -1 (the total).  Consecutive lookups of one key are cached.
    int GroupIndex(int axis, const QString& key, bool search, bool fromData, bool ordered);
    // The same, Find(mode) answering for FindGroup(axis, key, mode, false):
    // a caller that keeps the keys ready to compare finds the place faster.
    int GroupIndex(int axis, const QString& key, bool search, bool fromData, bool ordered,
                   const std::function<int(int mode)>& find);
    // Mode 0: the last group whose key equals key; mode 1: the first group
    // whose key is greater (the insertion point).  -1 when none.  With
    // convert, stored keys are compared in their display form.
    int FindGroup(int axis, const QString& key, int mode, bool convert) const;
    void InsertGroup(int axis, const QString& key, bool fromData, int index);
    // Exchanges two groups with their cells; to = the number of groups
    // moves the group to the end.
    void MoveGroup(int from, int to, int axis);
    // Indexes outside the groups count as used; else the analysis decides.
    bool IsGroupUsed(int axis, int index) const;
    // One more than the index of the last used group.
    int GroupCount(int axis) const;
    // The number of groups, used or not.
    int NumberOfGroups(int axis) const { return axis >= 0 && axis < 3 ? m_axes[axis].Count() : 0; }
    // The analysis axis groups by the standard Date field.
    bool IsDateAxis(int axis) const;
    int IndexOfVariable(int axis, const MxVarId& varId) const;
    // The number of group cells the record walk fills along an axis.
    int SpoolCellCount(int axis, const MxVarId& varId) const;

    // --- derived statistics and sorting ----------------------------------

    // Derives every variable that the walk does not accumulate.
    void CalculateVariables(bool reload);
    // The calculation a run makes before SortGroups: needed where the sort
    // reads the rows' values (by a column variable).  A sort by key, or
    // none, reads no cell: the table is then worked out once, by
    // SortGroups, after the rows have moved.
    void CalculateBeforeSort();
    // Derives one cell.
    void CalculateCell(int axis, int col, int row, int page, const MxVarId& varId);
    // Whether the variable's totals along the axis are sums of its cells.
    bool SumsTotals(int axis, const MxVarId& varId) const;
    // How many cells along the axis CalculateVariables computes.
    int CellCount(int axis, const MxVarId& varId) const;
    // Sorts the rows when the analysis asks for it, recalculates, and moves
    // the unused groups of each axis to the end.  A table calculated just
    // before, whose rows the sort left where they were, is not calculated
    // again: a calculation reads only cells the walk filled or variables
    // worked out before it in the list, so a second one gives the same.
    void SortGroups();
    // The routes switched off, for the tests that hold the fast ones to
    // the plain ones: with UnchangedCalculation off the table calculates
    // again after every sort, as it did before it remembered what it had
    // calculated; with CalculatedAfterSort off a run calculates before
    // every sort as well; with RelatedPlaces off it reads each pair of
    // indexes one at a time.
    void SetRoutesOff(FastRoutesOff off) { m_routesOff = off; }
    // The cells from which a subtotal lays its values aside (see
    // MxVariableCells::KeepValuesAside), for the tests that hold the route
    // to the plain one on small tables.
    static constexpr size_t kSubtotalsAsideFrom = size_t(1) << 16;
    void SetSubtotalsAsideFrom(size_t cells) { m_subtotalsAsideFrom = cells; }

    // The samples count that every axis with variables holds.
    static MxVarId SamplesCountVarId();
    // The base of the # Individuals percentage that Shannon's index of a
    // variable on Axis is made from: the page on the rows and columns; on
    // the pages axis each species' share of its row when the columns group
    // by species, else of its column.  The walk accumulates that
    // percentage and the table reads it back, so both take the base from
    // here.
    static MxPercentBase ShannonPercentBase(int axis, bool columnsBySpecies);

private:
    struct KeyCache
    {
        QString key;
        int index = -1;
    };
    struct Lookup;
    struct CountContext;

    IMxAxisInfo* axisInfo(int axis) const;
    bool isRecordLevel(int axis) const;
    bool on(FastRoute route) const { return RouteOn(m_routesOff, route); }
    // Whether the variable's cells keep only their totals along the
    // record-level axes (RecordLevels: each axis', or false where the
    // route is off): a sample variable's, whatever ids it is read by.
    bool sampleTotalsOnly(const MxVarId& varId, const bool recordLevels[3]) const;
    bool groupsByStandardField(int axis, int field) const;
    // Writes: the cell is written through the item (a value aside takes
    // a place), else only read.
    MxVariableItem cellAt(int axis, int var, int col, int row, int page, bool writes = false) const;
    // Whether the analysis measures the variable (at Var in the axis' list)
    // once per sample; while the variables are calculated, as asked at the
    // calculation's start.
    bool isSampleVariable(int axis, int var, const MxVarId& varId) const;
    // The place in the axis' list of a variable (-1: none), its indexes
    // moved as a sample variable's reads move them.
    int findVariable(int axis, int& col, int& row, int& page, const MxVarId& varId) const;
    // The cell of a variable with the sample-variable adjustment of indexes.
    MxVariableItem findCell(int axis, int& col, int& row, int& page, const MxVarId& varId,
                            bool writes = false) const;
    // The cell as findCell finds it, read as ReadCell reads it.
    MxCellRead readCell(int axis, int col, int row, int page, const MxVarId& varId) const;
    MxVariableItem walkCell(int axis, int var, bool sample, int col, int row, int page,
                            const bool* recordLevels, bool writes = false) const;
    // A sample variable's indexes on record-level axes move to the total
    // (RecordLevels: the axes' levels, asked of the axes when nullptr).
    void toSampleTotals(int& col, int& row, int& page, const bool* recordLevels = nullptr) const;
    bool recordLevel(int axis, const bool* recordLevels) const
    {
        return recordLevels ? recordLevels[axis] : isRecordLevel(axis);
    }
    void addValue(const Lookup& l, int col, int row, int page, double value, int flags);
    void addToGroupCell(const Lookup& l, int col, int row, int page, double value, int flags);
    // Whether addToGroupCell takes the indexes (groups or -1, the ignored
    // index -1).
    bool isGroupCell(int axis, int col, int row, int page) const
    {
        auto isGroup = [this](int dim, int index) {
            return index == -1 || (index >= 0 && index < m_axes[dim].Count());
        };
        // The record walk's case: group indexes or -1, the ignored index -1.
        return isGroup(0, row) && isGroup(1, col) && isGroup(2, page) && (axis != 0 || row == -1) &&
               (axis != 1 || col == -1);
    }
    // The positions addToGroupCell stores into; their number.
    static int groupCellOffsets(const MxVariableCells& cells, int axis, int col, int row, int page,
                                int flags, size_t at[8])
    {
        const bool pageTotal = (flags & trPageTotal) && page >= 0 &&
                               ((axis == 2 && col >= 0 && row >= 0) || (axis == 1 && row >= 0) ||
                                (axis == 0 && col >= 0));
        const bool columnTotal = (flags & trColumnTotal) && col >= 0;
        const bool rowTotal = (flags & trRowTotal) && row >= 0 && !(axis == 2 && col == -1);
        const MxCellSlot c = cells.Slot(1, col), r = cells.Slot(0, row);
        const MxCellSlot tc = cells.Slot(1, -1), tr = cells.Slot(0, -1);
        const MxCellSlot pages[2] = {cells.Slot(2, page), cells.Slot(2, -1)};
        int n = 0;
        for (int k = 0; k < (pageTotal ? 2 : 1); ++k) {
            const MxCellSlot p = pages[k];
            at[n++] = cells.Offset(c, r, p);
            if (columnTotal)
                at[n++] = cells.Offset(tc, r, p);
            if (rowTotal) {
                at[n++] = cells.Offset(c, tr, p);
                if (columnTotal)
                    at[n++] = cells.Offset(tc, tr, p);
            }
        }
        return n;
    }

    bool rowSortingOn(MxVarId* sortVar) const;
    // The unused groups of an axis after the used ones, each in its order,
    // by their places alone.
    void moveUnusedGroupsToEnd(int axis);
    bool cellsStandAlone(const MxVarId& v) const;
    int usedGroupCount(int axis) const;
    // The places of the cells a calculated variable reads (itself and its
    // related kinds, statistics and bases), found once per variable rather
    // than once per cell: the variable lists do not change while the
    // variables are calculated.
    struct RelatedPlaces
    {
        struct Place
        {
            MxVarKind kind;
            MxStatistic statistic;
            MxCalcBy calcBy;
            int var;
            bool sample;
        };
        int axis = 0;
        int ownVar = -1;
        bool ownSample = false;
        int count = 0;
        Place places[8];
    };
    RelatedPlaces relatedPlaces(int axis, const MxVarId& v) const;
    // The cell of related(V, Kind, Statistic, CalcBy), as CellValue reads it.
    double relatedValue(RelatedPlaces& places, int col, int row, int page, const MxVarId& v, MxVarKind kind,
                        MxStatistic statistic, MxCalcBy calcBy) const;
    // A variable worked out when read: a mean or spread whose cells stand
    // alone (each reads the cells of its own indexes, or of their totals,
    // of variables the walk filled or worked out before it) keeps none
    // after the calculation, and every read works its cell out with the
    // calculation's formula from the same cells, which nothing changes
    // until the next write: a write to it, to a cell it reads, or a group
    // put in, first lays its cells out as the calculation would have
    // stored them.  So a table by sample keeps no 20 million means and
    // deviations that the user reads a few screens of.
    struct WhenRead
    {
        MxVarId id;
        int axis = 0;
        int var = -1;
        bool sample = false;
        bool recordLevels[3] = {false, false, false};  // as the calculation took them
        RelatedPlaces places;                           // every cell its formula reads
    };
    // The variable's, when it is worked out when read; nullptr otherwise.
    const WhenRead* whenRead(int axis, int var) const
    {
        const std::vector<std::unique_ptr<WhenRead>>& list = m_whenRead[axis];
        return var >= 0 && static_cast<size_t>(var) < list.size() ? list[static_cast<size_t>(var)].get() : nullptr;
    }
    // Whether the calculation may leave the variable (at Position in the
    // list, its cells at Places.ownVar) to be worked out when read, filling
    // Places with what it reads.
    bool mayWorkOutWhenRead(const MxVarId& v, int position, RelatedPlaces& places) const;
    void workOutWhenRead(const MxVarId& v, const RelatedPlaces& places);
    // The cell of a variable worked out when read, at indexes as
    // MxVariableCells::Cell takes them.
    MxCellRead readWhenRead(const WhenRead& w, int col, int row, int page) const;
    // Before a write to the cells of a variable: when the write would
    // change what a variable worked out when read reads, or that variable
    // itself, every such variable gets its cells, as the calculation would
    // have stored them (storeWhenRead; as before a group is put in).
    void beforeWrite(int axis, int var)
    {
        if (m_whenReadCount > 0 && axis >= 0 && axis < 3 && (whenRead(axis, var) || readByWhenRead(axis, var)))
            storeWhenRead();
    }
    bool readByWhenRead(int axis, int var) const
    {
        return var >= 0 && static_cast<size_t>(var) < m_readWhenRead[axis].size() &&
               m_readWhenRead[axis][static_cast<size_t>(var)] != 0;
    }
    void storeWhenRead();
    void forgetWhenRead();
    // Before the groups along a dimension move: a sample variable keeping
    // its total only along a record-level axis was worked out from the
    // first group's cells, which a move would change, so the variables
    // worked out when read get their cells first.
    void beforeMove(int dim);

    // countTotals: a pages-axis count writes its totals after the cell.
    // Places: the variable's places, or nullptr to look each cell up.
    void calculateCell(int axis, int col, int row, int page, const MxVarId& v, bool countTotals,
                       RelatedPlaces* places = nullptr);
    void writeCountTotals(int page, const MxVarId& v, const CountContext& count);
    CountContext countContext(int axis, int page, const MxVarId& v) const;
    bool nonEmpty(const CountContext& c, int axis, int col, int row) const;
    int countAlong(const CountContext& c, int axis, int col, int row) const;
    double cumulated(int axis, int col, int row, int page, const MxVarId& v, int along,
                     double value) const;

    // The cells of one page of a pages-axis variable whose cells stand
    // alone and whose kind reads only cells of its own kind, worked out row
    // by row as calculateCell works them out, each cell it reads taken at
    // an offset from its row's first cell (found once per row) instead of
    // looked up for every read.
    void calculateRowsAtOffsets(int page, const MxVarId& v, const RelatedPlaces& places, int rowCount,
                                int colCount);

    // The place IndexOfVariable found for a variable id lately, by axis: the
    // calculation reads a few related variables for every cell, and a
    // search of the list compared each with every variable before it.
    // Ids that are the same variable (SameVarId) have the same first place,
    // so a remembered id answers for any id it is the same as.
    struct VariablePlace
    {
        MxVarId id;
        int index = -1;
        bool known = false;
    };
    static constexpr int kVariablePlaces = 32;
    static int variablePlaceSlot(const MxVarId& v)
    {
        const unsigned h = static_cast<unsigned>(v.Kind) * 131u + static_cast<unsigned>(v.Statistic) * 31u +
                           static_cast<unsigned>(v.CalcBy) * 7u + static_cast<unsigned>(v.PercentBase) * 3u +
                           static_cast<unsigned>(v.Restrictions) + (v.Cumulative ? 17u : 0u);
        return static_cast<int>(h % kVariablePlaces);
    }
    int searchVariable(int axis, const MxVarId& varId) const;
    void forgetVariablePlaces();

    IMxCatchAnalysis* m_analysis;
    // While the variables are calculated: whether each variable of each
    // axis is a sample variable, asked once instead of for every cell read,
    // and whether each axis is a record-level axis (m_recordLevelsKnown).
    std::vector<char> m_sampleVariables[3];
    bool m_recordLevels[3] = {false, false, false};
    bool m_recordLevelsKnown = false;
    // While the variables are calculated: whether each group of an axis
    // is used, and how many are, asked of the analysis once, when first
    // wanted.  A count of species or of cells counts the used groups of an
    // axis for each of its cells, and the analysis reads its project's
    // fields for each answer.  A group put in or moved makes them unknown
    // (m_usedGroupsLayout).
    mutable std::vector<char> m_usedGroups[3];
    mutable int m_usedGroupCounts[3] = {0, 0, 0};
    mutable bool m_usedGroupsAsked[3] = {false, false, false};
    bool m_usedGroupsKept = false;
    quint64 m_usedGroupsLayout = 0;
    // The used groups of the axis while they are kept (nullptr otherwise),
    // asked of the analysis at the first call.
    const std::vector<char>* keptUsedGroups(int axis) const;
    bool askGroupUsed(int axis, int index) const;
    mutable VariablePlace m_variablePlaces[3][kVariablePlaces];
    MxAxis m_axes[3];
    // By dimension, shared by the cells of every variable: a group put in
    // or moved changes its places, and no variable's cells move.
    MxGroupPlaces m_places[3];
    KeyCache m_cache[3];
    std::vector<MxVariableCells> m_cells[3];  // by axis, as the variable lists
    // By axis, the first variable with cells along every dimension of the
    // axis, whose layout the walk's spots take (-1: none).  A variable with
    // the totals only along some lies otherwise, but the walk adds to it
    // through its own indexes, never at a spot.
    int m_spotVariable[3] = {-1, -1, -1};
    bool m_hasData = false;
    quint64 m_fillNumber = 0;
    quint64 m_layout = 0;
    quint64 m_revision = 0;
    // The revision and layout the last calculation left; a calculation that
    // has not ended leaves none.
    bool m_calculated = false;
    quint64 m_calculatedRevision = 0;
    quint64 m_calculatedLayout = 0;
    FastRoutesOff m_routesOff = kNoRouteOff;
    // By axis and variable: the variables worked out when read, their
    // number, and the variables whose cells they read.
    std::vector<std::unique_ptr<WhenRead>> m_whenRead[3];
    int m_whenReadCount = 0;
    std::vector<char> m_readWhenRead[3];
    size_t m_subtotalsAsideFrom = kSubtotalsAsideFrom;
};
