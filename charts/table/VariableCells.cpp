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

void MxVariableCells::Restart(int axis, const int groups[3], const bool* totalsOnly)
{
    m_layout = MxCellLayout();
    for (int dim = 0; dim < 3; ++dim) {
        // A rows-axis variable has no rows, a columns-axis one no columns.
        m_has[dim] = (dim == 2 || dim != axis) && !(totalsOnly && totalsOnly[dim]);
        m_layout.used[dim] = m_layout.caps[dim] = m_has[dim] ? groups[dim] + 1 : 1;
    }
    // The arrays keep their room, without the pages of the last fill, and
    // lay the cells out at the first cell handed out (held).
    m_values.clear();
    m_available.clear();
    m_shiftPlaces.clear();
    m_shifts.clear();
    m_reference = 0;
    m_hasReference = false;
    m_aside = false;
    m_asideWhenLarge = false;
    m_asideValues.Clear();
}

void MxVariableCells::hold()
{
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
        if (std::memcmp(&m_values[at], &told, sizeof told) != 0)
            m_asideValues.Take(at, m_values[at]);
    }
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
    m_aside = false;
    if (Held()) {
        m_values.assign(m_available.size());
        for (size_t at = 0; at < m_available.size(); ++at)
            m_values[at] = emptyValue(at);
        m_asideValues.ForEach([this](size_t at, double value) { m_values[at] = value; });
    }
    m_asideValues.Clear();
}

void MxVariableCells::AddShifted(size_t offset, double x, double y)
{
    held();
    if (m_shiftPlaces.empty())
        m_shiftPlaces.assign(m_available.size());
    std::uint32_t& place = m_shiftPlaces[offset];
    if (place == 0) {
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

void MxVariableCells::Insert(int dim, int index)
{
    if (!m_has[dim])
        return;
    const MxCellLayout after = m_layout.Grown(dim);
    if (Held()) {
        if (!m_values.empty())
            MxCellLayout::InsertSlot(m_values, 1, m_layout, after, dim, index);
        MxCellLayout::InsertSlot(m_available, m_layout, after, dim, index);
    }
    if (!m_shiftPlaces.empty())
        MxCellLayout::InsertSlot(m_shiftPlaces, 1, m_layout, after, dim, index);
    // A group put in while a sample runs: its values aside follow their
    // cells (their array grew as the others, and may go now).
    moveAside([&](size_t at) {
        int slotOf[3];
        SlotsAt(at, slotOf[1], slotOf[0], slotOf[2]);
        if (slotOf[dim] >= index)
            ++slotOf[dim];
        return after.Offset(slotOf[1], slotOf[0], slotOf[2]);
    });
    m_layout = after;
    if (Held())
        layAsideWhenLarge();
}

template <class F, class B>
void MxVariableCells::permute(int dim, F f, B bits)
{
    if (!m_has[dim])
        return;
    if (!Held())
        return;
    const size_t step = m_layout.Stride(dim);
    m_layout.ForEachRun(dim, [&](size_t run) {
        if (!m_values.empty())
            f(m_values.begin() + run, step);
        bits(run, step);
        if (!m_shiftPlaces.empty())
            f(m_shiftPlaces.begin() + run, step);
    });
}

void MxVariableCells::moveAsideSlots(int dim, const std::function<int(int)>& newSlot)
{
    if (!m_has[dim])
        return;
    moveAside([&](size_t at) {
        int slotOf[3];
        SlotsAt(at, slotOf[1], slotOf[0], slotOf[2]);
        slotOf[dim] = newSlot(slotOf[dim]);
        return Offset(slotOf[1], slotOf[0], slotOf[2]);
    });
}

void MxVariableCells::Exchange(int dim, int a, int b)
{
    moveGroup(dim, a, b, false);
    moveAsideSlots(dim, [a, b](int slot) { return slot == a ? b : slot == b ? a : slot; });
}

void MxVariableCells::MoveToEnd(int dim, int from)
{
    const int total = m_layout.used[dim] - 1;
    moveGroup(dim, from, total, true);
    moveAsideSlots(dim, [from, total](int slot) {
        return slot == from ? total - 1 : slot > from && slot < total ? slot - 1 : slot;
    });
}

void MxVariableCells::moveGroup(int dim, int from, int to, bool toEnd)
{
    MxCellFlags scratch;
    permute(
        dim,
        [=](auto first, size_t step) {
            if (toEnd)
                std::rotate(first + from * step, first + (from + 1) * step, first + to * step);
            else
                std::swap_ranges(first + from * step, first + (from + 1) * step, first + to * step);
        },
        [&](size_t run, size_t step) {
            const size_t at = run + static_cast<size_t>(from) * step;
            const size_t other = run + static_cast<size_t>(to) * step;
            if (!toEnd) {
                m_available.Swap(at, other, step);
                return;
            }
            // The group's flags go to the last group's place once those
            // of the groups behind it took theirs.
            scratch.assign(step);
            scratch.CopyFrom(m_available, at, 0, step);
            m_available.Move(at, at + step, other - at - step);
            m_available.CopyFrom(scratch, 0, other - step, step);
        });
}

void MxVariableCells::Reorder(int dim, const std::vector<int>& order)
{
    // One run's groups at a time through a copy, kept for the next run.
    std::vector<double> values;
    std::vector<std::uint32_t> shiftPlaces;
    MxCellFlags flags;
    permute(
        dim,
        [&](auto first, size_t step) {
            using T = typename std::iterator_traits<decltype(first)>::value_type;
            std::vector<T>* copy = nullptr;
            if constexpr (std::is_same_v<T, double>)
                copy = &values;
            else
                copy = &shiftPlaces;
            copy->assign(first, first + static_cast<std::ptrdiff_t>(order.size() * step));
            for (size_t i = 0; i < order.size(); ++i) {
                const auto from = copy->begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(order[i]) * step);
                std::copy(from, from + static_cast<std::ptrdiff_t>(step), first + static_cast<std::ptrdiff_t>(i * step));
            }
        },
        [&](size_t run, size_t step) {
            flags.assign(order.size() * step);
            flags.CopyFrom(m_available, run, 0, flags.size());
            for (size_t i = 0; i < order.size(); ++i)
                m_available.CopyFrom(flags, static_cast<size_t>(order[i]) * step, run + i * step, step);
        });
    std::vector<int> placeOf(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        placeOf[static_cast<size_t>(order[i])] = static_cast<int>(i);
    moveAsideSlots(dim, [&placeOf](int slot) {
        return static_cast<size_t>(slot) < placeOf.size() ? placeOf[static_cast<size_t>(slot)] : slot;
    });
}
