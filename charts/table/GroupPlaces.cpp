#include "charts/table/GroupPlaces.h"

#include <algorithm>
#include <cstddef>
#include <vector>

void MxGroupPlaces::Clear()
{
    m_slots.clear();
    m_indexes.assign(1, -1);
    m_inKeyOrder = true;
}

void MxGroupPlaces::Insert(int index)
{
    const int n = Count();
    index = std::clamp(index, 0, n);
    const int slot = n + 1;
    m_slots.insert(m_slots.begin() + index, slot);
    m_indexes.push_back(index);
    if (index == n)
        return;
    // The groups after it are one place further on; their cells stay.
    m_inKeyOrder = false;
    for (size_t s = 1; s + 1 < m_indexes.size(); ++s) {
        if (m_indexes[s] >= index)
            ++m_indexes[s];
    }
}

void MxGroupPlaces::Exchange(int a, int b)
{
    std::swap(m_slots[static_cast<size_t>(a)], m_slots[static_cast<size_t>(b)]);
    indexesFromSlots();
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
    m_inKeyOrder = true;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        m_indexes[static_cast<size_t>(m_slots[i])] = static_cast<int>(i);
        m_inKeyOrder = m_inKeyOrder && m_slots[i] == static_cast<int>(i) + 1;
    }
}
