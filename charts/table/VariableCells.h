#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/base/MissingValue.h"
#include "charts/table/AsideValues.h"
#include "charts/table/CellArray.h"
#include "charts/table/CellFlags.h"
#include "charts/table/CellLayout.h"
#include "charts/table/VarId.h"
#include "charts/table/VariableItem.h"

// The cells of one variable in one block, indexed [page][row][column]; along
// each dimension one slot per group and the total slot last, so that -1 and
// the number of groups both address the total.  A rows-axis variable has a
// single row slot (it ignores the row), a columns-axis variable a single
// column slot.
class MxVariableCells
{
public:
    // Dimensions by index: 0 rows, 1 columns, 2 pages.  TotalsOnly, when
    // given, names the dimensions along which the variable has its total
    // cells only, as one it ignores: a sample variable's cells along a
    // record-level axis, which every read and add moves to the total
    // (MxGroupTable::toSampleTotals).  A table by sample then keeps one
    // effort or samples count per sample instead of one per species.
    MxVariableCells(int axis, const int groups[3], const bool* totalsOnly = nullptr)
    {
        Restart(axis, groups, totalsOnly);
    }
    // The cells as new, the arrays keeping their room: a table filled
    // again grows within the room it already has instead of moving its
    // cells at each growth, and takes no more memory than its first fill.
    void Restart(int axis, const int groups[3], const bool* totalsOnly = nullptr);

    // The cell; none when an index is outside -1 .. number of groups.
    MxVariableItem Cell(int col, int row, int page)
    {
        const int r = slot(0, row), c = slot(1, col), p = slot(2, page);
        if (r < 0 || c < 0 || p < 0)
            return MxVariableItem();
        return At(c, r, p);
    }
    // The same to read only: a cell whose value lies aside (KeepValuesAside)
    // is read without a place taken for it.  Valid until the next read.
    MxVariableItem Peek(int col, int row, int page) const
    {
        const int r = slot(0, row), c = slot(1, col), p = slot(2, page);
        if (r < 0 || c < 0 || p < 0)
            return MxVariableItem();
        auto& self = const_cast<MxVariableCells&>(*this);
        if (!m_aside)
            return self.At(c, r, p);
        const size_t i = Offset(c, r, p);
        self.held();
        self.m_peeked = ValueAt(i);
        return MxVariableItem(&self.m_peeked, self.m_available, i);
    }

    // The slot of a group index along a dimension (-1 when outside; always
    // 0 along a dimension the variable does not have) and the cell at slots.
    int Slot(int dim, int index) const { return slot(dim, index); }
    MxVariableItem At(int colSlot, int rowSlot, int pageSlot)
    {
        const size_t i = Offset(colSlot, rowSlot, pageSlot);
        held();
        if (m_aside) [[unlikely]]
            return MxVariableItem(&asideValue(i), m_available, i);
        return MxVariableItem(&m_values[i], m_available, i);
    }
    // The walk's direct access: the position of the cell at slots among
    // the values and the flags.
    size_t Offset(int colSlot, int rowSlot, int pageSlot) const { return m_layout.Offset(colSlot, rowSlot, pageSlot); }
    // The slots of the cell at an offset (the inverse of Offset).
    void SlotsAt(size_t offset, int& colSlot, int& rowSlot, int& pageSlot) const
    {
        const auto cols = static_cast<size_t>(m_layout.caps[1]);
        const auto rows = static_cast<size_t>(m_layout.caps[0]);
        colSlot = static_cast<int>(offset % cols);
        rowSlot = static_cast<int>(offset / cols % rows);
        pageSlot = static_cast<int>(offset / cols / rows);
    }
    // The group index of a slot: -1 for the total and along a dimension the
    // variable does not have.
    int IndexOfSlot(int dim, int slot) const { return !m_has[dim] || slot == m_layout.used[dim] - 1 ? -1 : slot; }
    bool HasDimension(int dim) const { return m_has[dim]; }
    // The arrays hold Size items, once held: the cells at the slots in
    // use, and room for more (0, no value) up to each dimension's
    // capacity.  Values laid aside come back into their array first.
    double* Values()
    {
        if (m_aside)
            bringValuesBack();
        held();
        return m_values.data();
    }
    MxCellFlags& Flags()
    {
        held();
        return m_available;
    }
    size_t Size() const { return m_layout.Size(); }
    // Whether the cells take memory: a variable takes none while no cell
    // was handed out since its start.
    bool Held() const { return !m_available.empty(); }

    // A sample's subtotals are the walk's scratch: a sample adds its
    // values into them and at its end, once they went into the sums, each
    // cell it reached is emptied (NaN, with a value).  Their cells then
    // hold NaN where a sample reached them and 0 where none did, which the
    // flags tell, but for the running sample's: those few values lie aside
    // by their offsets, and only the flags take a bit for every cell.  A
    // table by sample keeps a subtotal for each sample and species, and
    // kept a value for each of them.  The values go aside once the cells
    // number From or more: a small table adds a sample's values faster in
    // their array, which takes little memory.
    void KeepValuesAside(size_t from = 0)
    {
        m_asideFrom = from;
        m_asideWhenLarge = true;
        layAsideWhenLarge();
    }
    bool ValuesAside() const { return m_aside; }
    // The value at an offset, without a place taken for it.
    double ValueAt(size_t at) const
    {
        if (m_available.empty())
            return 0;
        if (!m_aside) [[likely]]
            return m_values[at];
        return asideValueAt(at);
    }
    // Whether the cell at an offset holds a value, without a place taken.
    bool FlagAt(size_t at) const { return !m_available.empty() && m_available.Test(at); }
    // AccumulateCell at an offset.
    void Accumulate(size_t at, MxStatistic statistic, double value)
    {
        held();
        AccumulateValue(m_aside ? asideValue(at) : m_values[at], m_available.Test(at), statistic, value);
        m_available.Set(at);
    }
    // The cell at an offset emptied as a sample's end leaves it: NaN, with
    // a value.
    void Empty(size_t at)
    {
        held();
        m_available.Set(at);
        if (!m_aside) {
            m_values[at] = kNaN;
            return;
        }
        m_asideValues.Drop(at);
    }
    // Forgets the values laid aside that their flags tell again (cells
    // emptied by their indexes, or only read).
    void SettleAside();
    const MxCellLayout& Layout() const { return m_layout; }

    // The reference ratio about which the variable's squares are
    // accumulated (AddSquare); 0 until one is set.
    double Reference() const { return m_reference; }
    bool HasReference() const { return m_hasReference; }
    void SetReference(double value)
    {
        m_reference = value;
        m_hasReference = true;
    }

    // Squares about each cell's own shift, as the walk keeps the squares of
    // what a sample adds to a cell (AddShifted): the shift (the cell's
    // first x / y with y != 0), and the squared denominators and number of
    // the samples the cell took.  Only the cells that took a sample have
    // one: a count of 32 bits keeps it at three doubles.
    struct CellShift
    {
        double shift = 0;
        double takenSquares = 0;
        std::uint32_t taken = 0;
        bool known = false;

        // Squares (NaN: none yet) with those of the samples counted (N of
        // them, sumY2 their y squared) that the cell did not take: each
        // adds (0 - K y)^2.
        double WithNotTaken(double squares, double n, double sumY2) const
        {
            const double notTaken = n > taken ? sumY2 - takenSquares : 0;
            return (std::isnan(squares) ? 0 : squares) + shift * shift * notTaken;
        }
    };
    // The cell's at an offset; nullptr while the cell has none (as if it
    // had a shift not known yet).
    const CellShift* ShiftAt(size_t offset) const
    {
        const std::uint32_t place = m_shiftPlaces.empty() ? 0 : m_shiftPlaces[offset];
        return place == 0 ? nullptr : &m_shifts[place - 1];
    }
    // Adds (x - K y)^2 to the cell at an offset, K the cell's shift, and
    // counts the sample as taken.
    void AddShifted(size_t offset, double x, double y);

    // A new group slot before index along the dimension.
    void Insert(int dim, int index);
    void Exchange(int dim, int a, int b);
    // Moves group from to the last group place; the ones after move up.
    void MoveToEnd(int dim, int from);
    // Puts the groups along the dimension in a new order at once: place i
    // takes the cells of group Order[i]; the total stays last.
    void Reorder(int dim, const std::vector<int>& order);

private:
    // The arrays of values and flags, laid out for the cells in use, from
    // the first hand-out of a cell on; the flags alone while the values
    // lie aside.
    void held()
    {
        if (m_available.empty()) [[unlikely]]
            hold();
    }
    void hold();
    // What a cell whose value is not aside holds.
    double emptyValue(size_t at) const { return m_available.Test(at) ? kNaN : 0.0; }
    // The place of the value at an offset, taken when it has none.
    double& asideValue(size_t at);
    double asideValueAt(size_t at) const;
    // Every value laid aside to its place after the cells moved: NewOffset
    // gives a cell's offset from its old one.
    template <class F>
    void moveAside(F newOffset)
    {
        if (m_asideValues.Kept() > 0)
            m_asideValues.Move(newOffset, [](size_t, double) { return false; });
    }
    // The same after the groups along Dim moved: NewSlot gives a slot's
    // new place.
    void moveAsideSlots(int dim, const std::function<int(int)>& newSlot);
    // The values back in their array, and none aside from now on.
    void bringValuesBack();
    // Lays the values aside when the cells are as many as KeepValuesAside
    // asked: those the flags do not tell go by their offsets, and their
    // array goes.
    void layAsideWhenLarge();
    int slot(int dim, int index) const
    {
        if (!m_has[dim])
            return 0;
        const int total = m_layout.used[dim] - 1;
        if (index == -1)
            return total;
        return index < 0 || index > total ? -1 : index;
    }
    // Exchanges two groups, or moves one to the end (To: the total's slot).
    void moveGroup(int dim, int from, int to, bool toEnd);
    // Calls f(first item of a run, stride) on the values and the places of
    // the shifts, and bits(offset of the run, stride) on the flags.
    template <class F, class B>
    void permute(int dim, F f, B bits);

    bool m_has[3];
    MxCellLayout m_layout;  // 1 slot along a dimension the variable does not have
    // Values and flags (a bit each) in two arrays, as dense as the walk's scattered
    // access wants them; both empty while no cell was handed out (held),
    // so that a variable worked out after the walk, a mean or a standard
    // deviation, takes no memory while the walk fills a table by sample
    // and puts its groups in.
    MxCellArray<double> m_values;
    MxCellFlags m_available;
    // Where each cell's shift lies in m_shifts, counted from 1 (0: none),
    // moving with the cells; empty while no cell has one.  A table by
    // sample has a shift in each cell of a species caught in the sample,
    // and none in the others: the place of 4 bytes in every cell costs
    // less than a shift of 24 in every cell.
    MxCellArray<std::uint32_t> m_shiftPlaces;
    MxCellArray<CellShift> m_shifts;  // in the order the cells took them
    // Values aside (KeepValuesAside), by offset.
    bool m_aside = false;
    bool m_asideWhenLarge = false;
    size_t m_asideFrom = 0;
    MxAsideValues m_asideValues;
    double m_peeked = 0;  // the value Peek read last
    // One for all cells, so that the cells' sums still add up to the totals.
    double m_reference = 0;
    bool m_hasReference = false;
};
