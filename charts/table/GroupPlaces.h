#pragma once

#include <cstddef>
#include <vector>

// A place in a variable's arrays along one dimension: where a group's cells
// (or the total's) lie, which is not the group's index.  A slot is had of an
// index only through MxGroupPlaces (or MxVariableCells::Slot), and the
// cells' offsets take slots only, so that no reader takes a group's index
// for the place of its cells.
class MxCellSlot
{
public:
    constexpr MxCellSlot() = default;
    constexpr explicit MxCellSlot(int at) : m_at(at) {}
    // -1: no cell there.
    constexpr int At() const { return m_at; }
    constexpr bool Valid() const { return m_at >= 0; }
    friend constexpr bool operator==(MxCellSlot a, MxCellSlot b) { return a.m_at == b.m_at; }

private:
    int m_at = -1;
};

constexpr bool AllValid(MxCellSlot a, MxCellSlot b, MxCellSlot c)
{
    return (a.At() | b.At() | c.At()) >= 0;
}

// Where the groups of one dimension of the summary table keep their cells:
// the total first, then each group in the order it was put in.  A group put
// in takes the slot after the last, wherever its key puts it among the
// others, and a group moved or the groups sorted change the places only:
// the cells of the groups already there never move for either, and a table
// of a million samples or of classes met in no order fills without moving a
// cell.  The index of a group is its place in key order, as every reader
// names it; this maps the one to the other.
class MxGroupPlaces
{
public:
    int Count() const { return static_cast<int>(m_slots.size()); }
    // The slot of a group index; -1 and the number of groups both address
    // the total (slot 0); an index outside those has none.
    MxCellSlot Slot(int index) const
    {
        const auto n = m_slots.size();
        if (index == -1 || static_cast<size_t>(index) == n)
            return MxCellSlot(0);
        return static_cast<size_t>(index) < n ? MxCellSlot(m_slots[static_cast<size_t>(index)]) : MxCellSlot();
    }
    // The group index whose cells lie at a slot: -1 for the total's.
    int IndexOf(MxCellSlot slot) const
    {
        const auto at = static_cast<size_t>(slot.At());
        return at >= 1 && at < m_indexes.size() ? m_indexes[at] : -1;
    }
    // Whether every group's cells lie in key order (slot = index + 1).
    bool InKeyOrder() const { return m_misplaced == 0; }

    void Clear();
    // A group put in before Index (Count: after the others): its cells at
    // the slot after the last.
    void Insert(int index);
    // Exchanges the places of two groups.
    void Exchange(int a, int b);
    // Group From to the last place; the ones after it move up one place.
    void MoveToEnd(int from);
    // Place i takes group Order[i] (every group once).
    void Reorder(const std::vector<int>& order);

private:
    void indexesFromSlots();
    int misplacedAt(size_t index) const { return m_slots[index] != static_cast<int>(index) + 1 ? 1 : 0; }

    std::vector<int> m_slots;            // by group index, from 1
    std::vector<int> m_indexes = {-1};   // by slot: the group's index, -1 for the total
    // The groups whose cells lie elsewhere than in key order: a sort
    // exchanges two groups at a time, and looking at every group after
    // each exchange made a sort of many rows take the square of their
    // number.
    size_t m_misplaced = 0;
};
