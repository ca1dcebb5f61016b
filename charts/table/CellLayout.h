#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

#include "charts/table/CellFlags.h"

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
    // The slots of the cell at an offset, by dimension (the inverse of
    // Offset).
    void SlotsAt(size_t offset, int slotOf[3]) const
    {
        const auto cols = static_cast<size_t>(caps[1]);
        const auto rows = static_cast<size_t>(caps[0]);
        slotOf[1] = static_cast<int>(offset % cols);
        slotOf[0] = static_cast<int>(offset / cols % rows);
        slotOf[2] = static_cast<int>(offset / cols / rows);
    }
    // The items the arrays hold, slots in use or not.
    size_t Size() const { return static_cast<size_t>(caps[0]) * caps[1] * caps[2]; }
    // The items up to the last cell in use: none after it holds a cell.
    size_t UsedEnd() const { return Offset(used[1] - 1, used[0] - 1, used[2] - 1) + 1; }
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
