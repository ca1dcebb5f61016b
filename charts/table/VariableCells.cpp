/*
 * Manages the storage behind one variable's cells: a value, a flag and optionally a shift place
 * per cell, all addressed by the same layout offset. Restart sets the layout without laying out
 * cells; the first access goes through hold, which sizes the arrays. From then on the flags decide
 * what a cell without a stored value reads as: NaN when set, 0 when clear. That lets values move
 * between the dense array and the sparse aside store, so flags and layout must stay in step with
 * both.
 */
#include "charts/table/VariableCells.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

#include "charts/table/CellLayout.h"
#include "core/base/FastRoutes.h"
#include "core/base/MissingValue.h"

void MxVariableCells::Restart(int axis, const int groups[3], const bool* totalsOnly, const MxGroupPlaces* places)
{
    m_shared = places;
    // The cells the last fill used, whose pages the arrays keep.
    const size_t used = m_layout.UsedEnd();
    for (int dim = 0; dim < 3; ++dim) {
        m_ownPlaces[dim].Clear();
        // Own places start as the identity, group g at place g; with shared places they stay empty
        // and the editing methods below leave them alone.
        if (!places)
            for (int g = 0; g < groups[dim]; ++g)
                m_ownPlaces[dim].Insert(g);
    }
    m_layout = MxCellLayout();
    for (int dim = 0; dim < 3; ++dim) {
        // A rows-axis variable has no rows, a columns-axis one no columns.
        m_has[dim] = (dim == 2 || dim != axis) && !(totalsOnly && totalsOnly[dim]);
        // With 4 groups a dimension gets 5 slots, one of them for the total; a dimension the
        // variable lacks gets 1, so every index falls on slot 0.
        m_layout.used[dim] = m_layout.caps[dim] = m_has[dim] ? groups[dim] + 1 : 1;
    }
    // The arrays keep their room and the pages the last fill used, and lay
    // the cells out at the first cell handed out (held).
    m_values.clear(used);
    m_available.clear(used);
    m_shiftPlaces.clear(used);
    m_shifts.clear(m_shifts.size());
    m_reference = 0;
    m_hasReference = false;
    m_aside = false;
    m_asideWhenLarge = false;
    m_asideValues.Clear();
}

void MxVariableCells::hold()
{
    // Must come before the value array is sized: a block already large enough then never allocates
    // it.
    layAsideWhenLarge();
    if (!m_aside)
        m_values.assign(m_layout.Size());
    m_available.assign(m_layout.Size());
}

double& MxVariableCells::asideValue(size_t at)
{
    return m_asideValues.Take(at, emptyValue(at));
}

double MxVariableCells::asideValueAt(size_t at) const
{
    const double* aside = m_asideValues.Find(at);
    return aside ? *aside : emptyValue(at);
}

void MxVariableCells::layAsideWhenLarge()
{
    if (m_aside || !m_asideWhenLarge || Size() < m_asideFrom)
        return;
    CountRoute(FastRoute::SubtotalsAside);
    m_aside = true;
    if (m_values.empty())
        return;
    for (size_t at = 0; at < m_values.size(); ++at) {
        const double told = emptyValue(at);
        // Compares bits because NaN never equals NaN: a NaN under a set flag is skipped, while
        // 2.5, or a -0.0 under a clear flag, is kept aside.
        if (std::memcmp(&m_values[at], &told, sizeof told) != 0)
            m_asideValues.Take(at, m_values[at]);
    }
    // Swapping with an empty temporary hands the old array to it, to be released with it.
    MxCellArray<double>().swap(m_values);
}

void MxVariableCells::SettleAside()
{
    if (!m_aside || m_asideValues.Kept() == 0)
        return;
    m_asideValues.Move([](size_t at) { return at; },
                       [this](size_t at, double value) {
                           const double told = emptyValue(at);
                           return std::memcmp(&value, &told, sizeof told) == 0;
                       });
}

void MxVariableCells::bringValuesBack()
{
    // m_asideWhenLarge stays set, so a later GroupAdded can lay the values aside again and drop
    // the array.
    m_aside = false;
    if (Held()) {
        m_values.assign(m_available.size());
        // First every cell gets what its flag tells, then the stored exceptions overwrite theirs.
        for (size_t at = 0; at < m_available.size(); ++at)
            m_values[at] = emptyValue(at);
        m_asideValues.ForEach([this](size_t at, double value) { m_values[at] = value; });
    }
    m_asideValues.Clear();
}

// For example, (6, 2) fixes the shift at 3 and adds 0; then (5, 1) gives u = 2 and adds 4, leaving
// taken at 2 and takenSquares at 5.
void MxVariableCells::AddShifted(size_t offset, double x, double y)
{
    held();
    if (m_shiftPlaces.empty())
        m_shiftPlaces.assign(m_available.size());
    std::uint32_t& place = m_shiftPlaces[offset];
    if (place == 0) {
        // Places count from 1 in 32 bits, so one more shift would wrap to 0, which means none.
        if (m_shifts.size() == std::numeric_limits<std::uint32_t>::max())
            throw std::bad_alloc();
        m_shifts.resize(m_shifts.size() + 1);
        place = static_cast<std::uint32_t>(m_shifts.size());
    }
    CellShift& s = m_shifts[place - 1];
    // With y = 0 the observation is x whatever the shift: wait for one
    // that fixes it.
    if (!s.known && y != 0 && std::isfinite(x / y)) {
        s.shift = x / y;
        s.known = true;
    }
    const double u = x - s.shift * y;
    s.takenSquares += y * y;
    s.taken += 1;
    Accumulate(offset, msSum, u * u);
}

// The old m_layout is replaced only after all moves, since they compute old offsets from it.
void MxVariableCells::GroupAdded(int dim)
{
    if (!m_has[dim])
        return;
    // The new slot follows those in use: only a growth of the room along
    // a dimension that is not the outermost lays the cells out anew.
    const MxCellLayout after = m_layout.Grown(dim);
    const int slot = m_layout.used[dim];
    if (Held()) {
        if (!m_values.empty())
            MxCellLayout::InsertSlot(m_values, 1, m_layout, after, dim, slot);
        MxCellLayout::InsertSlot(m_available, m_layout, after, dim, slot);
    }
    if (!m_shiftPlaces.empty())
        MxCellLayout::InsertSlot(m_shiftPlaces, 1, m_layout, after, dim, slot);
    // Values aside follow their cells when the room grew.
    if (!after.SameCaps(m_layout)) {
        moveAside([&](size_t at) {
            int slotOf[3];
            m_layout.SlotsAt(at, slotOf);
            // SlotsAt fills rows, columns, pages, whereas Offset takes the column first.
            return after.Offset(slotOf[1], slotOf[0], slotOf[2]);
        });
    }
    m_layout = after;
    if (Held())
        layAsideWhenLarge();
}

void MxVariableCells::Insert(int dim, int index)
{
    // Under shared places this does nothing, so the cells then grow only through a direct
    // GroupAdded call.
    if (m_shared || !m_has[dim])
        return;
    m_ownPlaces[dim].Insert(index);
    GroupAdded(dim);
}

// Only the index-to-slot places change; values, flags and shifts stay at their offsets.
void MxVariableCells::Exchange(int dim, int a, int b)
{
    if (!m_shared && m_has[dim])
        m_ownPlaces[dim].Exchange(a, b);
}

void MxVariableCells::MoveToEnd(int dim, int from)
{
    if (!m_shared && m_has[dim])
        m_ownPlaces[dim].MoveToEnd(from);
}

void MxVariableCells::Reorder(int dim, const std::vector<int>& order)
{
    if (!m_shared && m_has[dim])
        m_ownPlaces[dim].Reorder(order);
}
