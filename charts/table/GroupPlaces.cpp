/*
 * Keeps two arrays that are each other's inverse, the slot by group index and the group index by
 * slot, while groups are put in, exchanged or reordered. A group gets its slot once and holds it
 * until Clear, so cells need no moving. A tally of groups out of key order is kept alongside.
 */
#include "charts/table/GroupPlaces.h"

#include <algorithm>
#include <cstddef>
#include <vector>

void MxGroupPlaces::Clear()
{
    m_slots.clear();
    m_indexes.assign(1, -1);
    m_misplaced = 0;
}

void MxGroupPlaces::Insert(int index)
{
    const int n = Count();
    index = std::clamp(index, 0, n);
    // Slots 1 and 2 held by A and C: B put in at 1 takes slot 3, giving slots {1,3,2} and two
    // groups misplaced.
    const int slot = n + 1;
    m_slots.insert(m_slots.begin() + index, slot);
    m_indexes.push_back(index);
    if (index == n)
        return;
    // The groups after it are one place further on; their cells stay.
    for (size_t s = 1; s + 1 < m_indexes.size(); ++s) {
        if (m_indexes[s] >= index)
            ++m_indexes[s];
    }
    m_misplaced = 0;
    for (size_t i = 0; i < m_slots.size(); ++i)
        m_misplaced += misplacedAt(i);
}

void MxGroupPlaces::Exchange(int a, int b)
{
    const auto i = static_cast<size_t>(a), j = static_cast<size_t>(b);
    if (i == j)
        return;
    // Both places leave the tally before the swap and are judged anew after it.
    m_misplaced -= misplacedAt(i) + misplacedAt(j);
    std::swap(m_slots[i], m_slots[j]);
    m_indexes[static_cast<size_t>(m_slots[i])] = a;
    m_indexes[static_cast<size_t>(m_slots[j])] = b;
    m_misplaced += misplacedAt(i) + misplacedAt(j);
}

void MxGroupPlaces::MoveToEnd(int from)
{
    const auto first = m_slots.begin() + from;
    std::rotate(first, first + 1, m_slots.end());
    indexesFromSlots();
}

void MxGroupPlaces::Reorder(const std::vector<int>& order)
{
    std::vector<int> placed;
    placed.reserve(m_slots.size());
    for (const int i : order)
        placed.push_back(m_slots[static_cast<size_t>(i)]);
    m_slots.swap(placed);
    indexesFromSlots();
}

void MxGroupPlaces::indexesFromSlots()
{
    m_misplaced = 0;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        m_indexes[static_cast<size_t>(m_slots[i])] = static_cast<int>(i);
        m_misplaced += misplacedAt(i);
    }
}
