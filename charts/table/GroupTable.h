#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include <QString>

#include "core/base/FastRoutes.h"
#include "core/base/MissingValue.h"
#include "charts/table/AnalysisServices.h"
#include "charts/table/CellArray.h"
#include "charts/table/CellFlags.h"
#include "charts/table/VarId.h"

// The three-axis summary (cross) table of an analysis: rows (axis 0),
// columns (axis 1) and pages (axis 2).  Each axis has a list of groups (the
// keys the record walk met) and a list of variables.  A rows-axis variable
// has one cell per column group, a columns-axis variable one per row group,
// a pages-axis variable one per row and column group; every variable has
// such a set per page group and for the page total, each with its totals.
// A group index of -1, or the number of groups, addresses the total.

class MxAxisGroupInfo final : public AMxAxisGroupInfo
{
public:
    explicit MxAxisGroupInfo(bool fromData) : m_fromData(fromData) {}
    bool IsFromData() const override { return m_fromData; }
    // The info of every group from the data, or of every group put in
    // empty: an info holds no more than that, so that the groups share two
    // instead of a walk allocating one for each sample it meets.
    static const MxAxisGroupInfo& Of(bool fromData)
    {
        static const MxAxisGroupInfo fromTheData(true), empty(false);
        return fromData ? fromTheData : empty;
    }

private:
    bool m_fromData;
};

// One cell of a variable: its value (0 when created) and whether a value was
// stored into it (false when created).  A reference into the variable's
// cells; a default item stands for "no such cell".
class MxVariableItem
{
public:
    MxVariableItem() = default;
    MxVariableItem(double* value, MxCellFlags& flags, size_t at)
        : m_value(value), m_flagWord(flags.Words() + at / MxCellFlags::kBits),
          m_flag(MxCellFlags::Word(1) << (at % MxCellFlags::kBits))
    {
    }

    explicit operator bool() const { return m_value != nullptr; }
    double& Value() const { return *m_value; }
    bool Available() const { return (*m_flagWord & m_flag) != 0; }
    void SetAvailable() const { *m_flagWord |= m_flag; }

private:
    double* m_value = nullptr;
    // The word that holds the cell's flag, and its bit there.
    MxCellFlags::Word* m_flagWord = nullptr;
    MxCellFlags::Word m_flag = 0;
};

// Accumulates a value into a cell as the record walk does: Min and Max
// keep the smaller or larger value, any other statistic adds (a NaN cell
// takes the value); the cell then holds a value, which AccumulateCell
// marks in its flag.
inline void AccumulateValue(double& cell, bool available, MxStatistic statistic, double value)
{
    if (statistic == msMin) {
        if (!available || !(cell < value))
            cell = value;
    } else if (statistic == msMax) {
        if (!available || !(cell > value))
            cell = value;
    } else {
        cell = std::isnan(cell) ? value : cell + value;
    }
}
inline void AccumulateCell(double& cell, unsigned char& available, MxStatistic statistic, double value)
{
    AccumulateValue(cell, available != 0, statistic, value);
    available = 1;
}
// The same for the cell at an offset of a variable's values and flags.
inline void AccumulateCell(double* values, MxCellFlags& flags, size_t at, MxStatistic statistic, double value)
{
    AccumulateValue(values[at], flags.Test(at), statistic, value);
    flags.Set(at);
}

// Where the cells of one variable lie in its arrays, indexed
// [page][row][column]: along each dimension (0 rows, 1 columns, 2 pages)
// the slots in use within a capacity, so that a new group moves only the
// slots after it, and all the cells only when a capacity grows: putting
// groups in costs a constant per cell.  When the outermost dimension in
// use (the pages, or the rows of a single page) grows, the arrays grow at
// their end (MxCellArray: a large one without moving its cells); when the
// other dimensions have spare slots, they give up those on the way, so
// that a table of many samples holds no empty columns.
struct MxCellLayout
{
    int used[3] = {1, 1, 1};
    int caps[3] = {1, 1, 1};

    size_t Stride(int dim) const
    {
        return dim == 1 ? 1 : dim == 0 ? size_t(caps[1]) : size_t(caps[0]) * caps[1];
    }
    size_t Offset(int colSlot, int rowSlot, int pageSlot) const
    {
        return (static_cast<size_t>(pageSlot) * caps[0] + rowSlot) * caps[1] + colSlot;
    }
    // The items the arrays hold, slots in use or not.
    size_t Size() const { return static_cast<size_t>(caps[0]) * caps[1] * caps[2]; }
    // Whether the arrays keep their room.  Compared field by field: this
    // runs for each array of every variable at every group put in, where a
    // call to compare them as bytes took a third of the insertion's time.
    bool SameCaps(const MxCellLayout& other) const
    {
        return caps[0] == other.caps[0] && caps[1] == other.caps[1] && caps[2] == other.caps[2];
    }
    // Whether a cell lies at the same offset in both, whatever its slots.
    bool SameSlots(const MxCellLayout& other) const
    {
        return SameCaps(other) && used[0] == other.used[0] && used[1] == other.used[1] && used[2] == other.used[2];
    }
    // Along it a cell's place does not depend on the capacity: the arrays
    // grow at their end.
    bool Outermost(int dim) const { return dim == 2 || (dim == 0 && caps[2] == 1); }
    // The layout with one slot more along Dim, a full capacity growing by
    // half.  A dimension that gave up its spare slots lays the cells out
    // anew at its next group, at most once for each growth of the
    // outermost one, which adds half the cells: the cost per cell stays
    // constant.
    MxCellLayout Grown(int dim) const
    {
        MxCellLayout after = *this;
        if (++after.used[dim] <= after.caps[dim])
            return after;
        after.caps[dim] += after.caps[dim] / 2 + 1;
        if (Outermost(dim)) {
            for (int d = 0; d < 3; ++d) {
                if (d != dim)
                    after.caps[d] = after.used[d];
            }
        }
        return after;
    }
    // Calls f(offset of the slot-0 cell) for every run along Dim: one per
    // combination of the slots in use of the other dimensions.
    template <class F>
    void ForEachRun(int dim, F f) const
    {
        const int pages = dim == 2 ? 1 : used[2];
        const int rows = dim == 1 ? used[0] : 1;
        for (int p = 0; p < pages; ++p) {
            for (int r = 0; r < rows; ++r)
                f(Offset(0, r, p));
        }
    }
    // Lays Items (Unit items to a cell) out from Before to After, After
    // being Before.Grown(Dim): the new slot at Index holds default items,
    // as do the slots not in use.
    template <class Items>
    static void InsertSlot(Items& items, size_t unit, const MxCellLayout& before, const MxCellLayout& after, int dim,
                           int index)
    {
        using T = typename Items::value_type;
        const size_t n = static_cast<size_t>(before.used[dim]);
        const auto at = static_cast<size_t>(index);
        if (!before.SameCaps(after)) {
            bool othersKept = true, noneShrinks = true;
            for (int d = 0; d < 3; ++d) {
                othersKept = othersKept && (d == dim || before.caps[d] == after.caps[d]);
                noneShrinks = noneShrinks && before.caps[d] <= after.caps[d];
            }
            if (!before.Outermost(dim) || !othersKept) {
                if (noneShrinks)
                    relayInPlace(items, unit, before, after, dim, index);
                else
                    relayOnce(items, unit, before, after, dim, index);
                return;
            }
            // The cells stay where they are: the arrays grow at their end.
            items.resize(after.Size() * unit);
        }
        // The room is there: the slots from Index on move one place.  The
        // items move and clear as bytes: a default item is all zero bytes,
        // and a shift of three doubles set member by member took a loop of
        // its own at every sample a walk put in.
        static_assert(std::is_trivially_copyable_v<T>, "the items move as bytes");
        const size_t step = before.Stride(dim) * unit;
        before.ForEachRun(dim, [&](size_t run) {
            T* first = items.data() + run * unit + at * step;
            std::memmove(static_cast<void*>(first + step), static_cast<const void*>(first),
                         (n - at) * step * sizeof(T));
            std::memset(static_cast<void*>(first), 0, step * sizeof(T));
        });
    }
    // InsertSlot for the flags of the cells, a bit each.
    static void InsertSlot(MxCellFlags& flags, const MxCellLayout& before, const MxCellLayout& after, int dim,
                           int index);
    // InsertSlot's plain route, for any growth: every cell in use goes to
    // its new place, row by row, in new arrays.
    template <class Items>
    static void Relay(Items& items, size_t unit, const MxCellLayout& before, const MxCellLayout& after, int dim,
                      int index)
    {
        const auto at = static_cast<size_t>(index);
        Items result;
        result.resize(after.Size() * unit);
        const size_t cols = static_cast<size_t>(before.used[1]);
        for (int p = 0; p < before.used[2]; ++p) {
            for (int r = 0; r < before.used[0]; ++r) {
                const int toP = dim == 2 && p >= index ? p + 1 : p;
                const int toR = dim == 0 && r >= index ? r + 1 : r;
                auto from = items.begin() + static_cast<std::ptrdiff_t>(before.Offset(0, r, p) * unit);
                auto to = result.begin() + static_cast<std::ptrdiff_t>(after.Offset(0, toR, toP) * unit);
                if (dim != 1) {
                    std::copy(from, from + static_cast<std::ptrdiff_t>(cols * unit), to);
                } else {
                    std::copy(from, from + static_cast<std::ptrdiff_t>(at * unit), to);
                    std::copy(from + static_cast<std::ptrdiff_t>(at * unit),
                              from + static_cast<std::ptrdiff_t>(cols * unit),
                              to + static_cast<std::ptrdiff_t>((at + 1) * unit));
                }
            }
        }
        items.swap(result);
    }

private:
    // Relay within the arrays themselves, for a growth where no capacity
    // shrinks: every cell then lies at or after its old place, in the same
    // order, so the runs in use move from the last to the first, each into
    // room no run still to move holds, and what lies between them is
    // cleared.  The arrays grow at their end (a table's without moving its
    // pages, MxCellArray): a walk's first fill touches no new memory but
    // that growth, where laying out into new arrays took fresh pages at
    // every growth of an inner capacity.
    template <class Items>
    static void relayInPlace(Items& items, size_t unit, const MxCellLayout& before, const MxCellLayout& after,
                             int dim, int index)
    {
        using T = typename Items::value_type;
        static_assert(std::is_trivially_copyable_v<T>, "the items move as bytes");
        const auto at = static_cast<size_t>(index) * unit;
        const size_t cols = static_cast<size_t>(before.used[1]) * unit;
        const size_t run = dim == 1 ? cols + unit : cols;
        items.resize(after.Size() * unit);
        T* data = items.data();
        const auto clear = [data](size_t from, size_t to) {
            if (to > from)
                std::memset(static_cast<void*>(data + from), 0, (to - from) * sizeof(T));
        };
        // The start of the run placed last: what lies from a run's end up
        // to it is no cell in use.
        size_t next = after.Size() * unit;
        for (int p = before.used[2] - 1; p >= 0; --p) {
            for (int r = before.used[0] - 1; r >= 0; --r) {
                const int toP = dim == 2 && p >= index ? p + 1 : p;
                const int toR = dim == 0 && r >= index ? r + 1 : r;
                T* from = data + before.Offset(0, r, p) * unit;
                const size_t to = after.Offset(0, toR, toP) * unit;
                if (dim != 1) {
                    std::memmove(static_cast<void*>(data + to), static_cast<const void*>(from), cols * sizeof(T));
                } else {
                    // The columns after the new one first: they go
                    // furthest, beyond the place of those before it.
                    std::memmove(static_cast<void*>(data + to + at + unit), static_cast<const void*>(from + at),
                                 (cols - at) * sizeof(T));
                    std::memmove(static_cast<void*>(data + to), static_cast<const void*>(from), at * sizeof(T));
                    clear(to + at, to + at + unit);
                }
                clear(to + run, next);
                next = to;
            }
        }
        clear(0, next);
    }
    // Relay writing each item of the new arrays once, in order: the runs
    // in use copied, every other item a default one, and no more room
    // taken than the layout's.  Arrays that have the room keep it, and the
    // pages they hold: their items go out to a copy and come back laid out
    // anew (a table filled again lays out its first groups in the room of
    // the last fill).
    template <class Items>
    static void relayOnce(Items& items, size_t unit, const MxCellLayout& before, const MxCellLayout& after, int dim,
                          int index)
    {
        const size_t size = after.Size() * unit;
        Items other;
        if (items.capacity() >= size) {
            other.insert(other.end(), items.begin(), items.begin() + static_cast<std::ptrdiff_t>(before.Size() * unit));
            items.resize(0);
            relayInto(other, items, unit, before, after, dim, index);
            return;
        }
        other.reserve(size);
        relayInto(items, other, unit, before, after, dim, index);
        items.swap(other);
    }
    template <class Items>
    static void relayInto(const Items& items, Items& result, size_t unit, const MxCellLayout& before,
                          const MxCellLayout& after, int dim, int index)
    {
        const auto at = static_cast<size_t>(index) * unit;
        const size_t cols = static_cast<size_t>(before.used[1]) * unit;
        for (int p = 0; p < before.used[2]; ++p) {
            for (int r = 0; r < before.used[0]; ++r) {
                const int toP = dim == 2 && p >= index ? p + 1 : p;
                const int toR = dim == 0 && r >= index ? r + 1 : r;
                auto from = items.begin() + static_cast<std::ptrdiff_t>(before.Offset(0, r, p) * unit);
                result.resize(after.Offset(0, toR, toP) * unit);
                if (dim != 1) {
                    result.insert(result.end(), from, from + static_cast<std::ptrdiff_t>(cols));
                } else {
                    result.insert(result.end(), from, from + static_cast<std::ptrdiff_t>(at));
                    result.resize(result.size() + unit);
                    result.insert(result.end(), from + static_cast<std::ptrdiff_t>(at),
                                  from + static_cast<std::ptrdiff_t>(cols));
                }
            }
        }
        result.resize(after.Size() * unit);
    }
};

// Compiled once, optimised, in the library: the unoptimised test programs
// hold InsertSlot to Relay on arrays of millions of doubles.
extern template void MxCellLayout::InsertSlot(std::vector<double>&, size_t, const MxCellLayout&,
                                              const MxCellLayout&, int, int);
extern template void MxCellLayout::Relay(std::vector<double>&, size_t, const MxCellLayout&,
                                         const MxCellLayout&, int, int);

// A few values of a variable's cells kept by their offsets instead of in
// an array of all cells: those a running sample took (see
// MxVariableCells::KeepValuesAside).  A record adds to a handful of cells,
// each found at its own place among a few hundred; the places are
// open-addressed from the offset's, and a sample's end, which drops every
// value, forgets them all at once by a new mark instead of clearing them.
//
//     MxAsideValues aside;
//     aside.Take(at, 0.0) += value;     // per record and cell
//     aside.Drop(at);                   // per cell at the sample's end
class MxAsideValues
{
public:
    size_t Kept() const { return m_kept; }
    // The value kept at the offset; nullptr when none is.
    const double* Find(size_t at) const
    {
        const Place* place = find(at);
        return place && place->kept ? &place->value : nullptr;
    }
    // The value at the offset, Empty kept for it when none was.  Valid
    // until the next Take.
    double& Take(size_t at, double empty)
    {
        if (Place* place = find(at)) {
            if (!place->kept) {
                *place = Place{at, empty, m_mark, true};
                ++m_kept;
            }
            return place->value;
        }
        if ((m_used + 1) * 2 > m_places.size())
            regrow();
        Place& place = m_places[freePlace(at)];
        place = Place{at, empty, m_mark, true};
        ++m_used;
        ++m_kept;
        return place.value;
    }
    // The offset keeps no value any more; false when it kept none.
    bool Drop(size_t at)
    {
        Place* place = find(at);
        if (!place || !place->kept)
            return false;
        place->kept = false;
        if (--m_kept == 0)
            Clear();
        return true;
    }
    // No value kept, the places kept for the next sample.
    void Clear()
    {
        m_kept = m_used = 0;
        if (++m_mark == 0) {
            std::fill(m_places.begin(), m_places.end(), Place{});
            m_mark = 1;
        }
    }
    // F(offset, value) for every value kept, in no order.
    template <class F>
    void ForEach(F f) const
    {
        for (const Place& place : m_places) {
            if (place.mark == m_mark && place.kept)
                f(place.at, place.value);
        }
    }
    // The values kept at the offsets NewOffset(offset) gives; Drops(offset,
    // value) says which go instead.
    template <class F, class D>
    void Move(F newOffset, D drops)
    {
        std::vector<std::pair<size_t, double>> kept;
        ForEach([&](size_t at, double value) {
            if (!drops(at, value))
                kept.emplace_back(newOffset(at), value);
        });
        Clear();
        for (const auto& [at, value] : kept)
            Take(at, value);
    }

private:
    struct Place
    {
        size_t at = 0;
        double value = 0;
        std::uint32_t mark = 0;  // in use while it is m_mark
        bool kept = false;       // in use and not dropped
    };
    size_t home(size_t at) const
    {
        return static_cast<size_t>((static_cast<std::uint64_t>(at) * 0x9e3779b97f4a7c15ULL) >> m_shift);
    }
    Place* find(size_t at) { return const_cast<Place*>(std::as_const(*this).find(at)); }
    const Place* find(size_t at) const
    {
        if (m_places.empty())
            return nullptr;
        const size_t mask = m_places.size() - 1;
        for (size_t i = home(at);; i = (i + 1) & mask) {
            const Place& place = m_places[i];
            if (place.mark != m_mark)
                return nullptr;
            if (place.at == at)
                return &place;
        }
    }
    size_t freePlace(size_t at) const
    {
        const size_t mask = m_places.size() - 1;
        size_t i = home(at);
        while (m_places[i].mark == m_mark)
            i = (i + 1) & mask;
        return i;
    }
    // Room for twice the values kept, the dropped ones' places freed.
    void regrow()
    {
        std::vector<std::pair<size_t, double>> kept;
        ForEach([&](size_t at, double value) { kept.emplace_back(at, value); });
        size_t places = 64;
        while (places < 4 * (kept.size() + 1))
            places *= 2;
        m_places.assign(places, Place{});
        m_shift = 64 - std::countr_zero(places);
        m_mark = 1;
        m_kept = m_used = 0;
        for (const auto& [at, value] : kept)
            Take(at, value);
    }

    std::vector<Place> m_places;
    int m_shift = 64;
    std::uint32_t m_mark = 1;
    size_t m_used = 0;  // places in use, kept or dropped
    size_t m_kept = 0;
};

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

// The totals a value added to a cell reaches besides the cell.
enum MxTotalsReached : int
{
    trNoTotal = 0,
    trRowTotal = 1,
    trColumnTotal = 2,
    trPageTotal = 4,
    trEveryTotal = trRowTotal | trColumnTotal | trPageTotal,
};

class MxGroupTable;

// An axis of the table: its groups (keys with their info) and variables.
class MxAxis
{
public:
    int Index() const { return m_index; }
    // The number of groups, used or not.
    int Count() const { return static_cast<int>(m_groups.size()); }
    const QString& Key(int i) const { return m_groups[static_cast<size_t>(i)].key; }
    const AMxAxisGroupInfo& Info(int i) const { return MxAxisGroupInfo::Of(m_groups[static_cast<size_t>(i)].fromData); }
    const MxVarIdList& Variables() const { return m_variables; }

private:
    friend class MxGroupTable;
    struct Group
    {
        QString key;
        bool fromData = false;
    };

    int m_index = 0;
    std::vector<Group> m_groups;
    MxVarIdList m_variables;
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
        const int c = cells.Slot(1, col), r = cells.Slot(0, row), p = cells.Slot(2, page);
        if ((c | r | p) < 0)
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
    // calculated; with RelatedPlaces off it reads each pair of indexes one
    // at a time.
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
        const int c = cells.Slot(1, col), r = cells.Slot(0, row);
        const int tc = cells.Slot(1, -1), tr = cells.Slot(0, -1);
        const int pages[2] = {cells.Slot(2, page), cells.Slot(2, -1)};
        int n = 0;
        for (int k = 0; k < (pageTotal ? 2 : 1); ++k) {
            const int p = pages[k];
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
    // every cell moved once.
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
    mutable VariablePlace m_variablePlaces[3][kVariablePlaces];
    MxAxis m_axes[3];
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
