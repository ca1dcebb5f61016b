#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/base/ShortKeyTable.h"

// A few values of a variable's cells kept by their offsets instead of in
// an array of all cells: those a running sample took (see
// MxVariableCells::KeepValuesAside).  A record adds to a handful of cells,
// each found at its own place among a few hundred, by its offset as the
// key; a sample's end, which drops every value, forgets them all at once
// (TShortKeyTable::Forget) instead of clearing them.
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
        const Place* place = m_places.Find(at, 0);
        return place && place->kept ? &place->value : nullptr;
    }
    // The value at the offset, Empty kept for it when none was.  Valid
    // until the next Take.
    double& Take(size_t at, double empty)
    {
        const auto [place, isNew] = m_places.Insert(at, 0, Place{empty, true});
        if (isNew) {
            ++m_kept;
        } else if (!place->kept) {
            *place = Place{empty, true};
            ++m_kept;
        }
        return place->value;
    }
    // The offset keeps no value any more; false when it kept none.  Its
    // place stays taken until every value is dropped.
    bool Drop(size_t at)
    {
        Place* place = m_places.Find(at, 0);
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
        m_kept = 0;
        m_places.Forget();
    }
    // F(offset, value) for every value kept, in no order.
    template <class F>
    void ForEach(F f) const
    {
        m_places.ForEach([&f](std::uint64_t at, std::uint64_t, const Place& place) {
            if (place.kept)
                f(static_cast<size_t>(at), place.value);
        });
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
        double value = 0;
        bool kept = false;  // dropped places keep their key until Clear
    };
    TShortKeyTable<Place> m_places;
    size_t m_kept = 0;
};
