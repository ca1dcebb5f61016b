#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The place of a key in a table of the value for each key of up to 16
// stored bytes: a record walk meets the same few field values (species,
// classes, meshes) record after record, and finds each by its bytes without
// making a text.  A key is the field's bytes as two zero-padded numbers
// (PaddedSlotNumber's, the second 0 for bytes of up to 8), so two keys are
// equal exactly when their bytes are.
//
//     TShortKeyTable<int> classes;
//     const auto [at, isNew] = classes.Insert(a, b, nextClass);   // per record
//     if (const int* known = classes.Find(a, b)) ...
//
// The places are open-addressed and searched one after the other from the
// key's own place; the table doubles its places before it is half full, so
// that a search soon ends at an empty place.  A place is in use while it
// bears the table's mark, so that Forget frees them all at once by a new
// mark, however many places there are.  A pointer into the table holds
// until the next Insert, Forget or Clear.
struct TNoValue
{
};

template <typename Value>
class TShortKeyTable
{
public:
    // The places of a table before its first growth.
    static constexpr std::size_t kFirstPlaces = 64;

    std::size_t Size() const { return m_count; }
    // Forgets every key and frees the places.
    void Clear()
    {
        std::vector<Slot>().swap(m_slots);
        m_count = 0;
    }
    // Forgets every key and keeps the places, for a table filled anew many
    // times with about as many keys: a walk's break or a sample's end.
    void Forget()
    {
        if (m_count == 0)
            return;
        m_count = 0;
        if (++m_mark == 0) {
            for (Slot& slot : m_slots)
                slot.mark = 0;
            m_mark = 1;
        }
    }
    // F(a, b, value) for every key kept, in no order.
    template <class F>
    void ForEach(F f) const
    {
        if (m_count == 0)
            return;
        for (const Slot& slot : m_slots) {
            if (slot.mark == m_mark)
                f(slot.a, slot.b, slot.value);
        }
    }

    Value* Find(std::uint64_t a, std::uint64_t b)
    {
        return const_cast<Value*>(std::as_const(*this).Find(a, b));
    }
    const Value* Find(std::uint64_t a, std::uint64_t b) const
    {
        if (m_slots.empty())
            return nullptr;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = Place(a, b) & mask; m_slots[i].mark == m_mark; i = (i + 1) & mask) {
            if (m_slots[i].a == a && m_slots[i].b == b)
                return &m_slots[i].value;
        }
        return nullptr;
    }

    // The value kept for the key, and true when the key was new and Value
    // was kept for it now.
    std::pair<Value*, bool> Insert(std::uint64_t a, std::uint64_t b, const Value& value)
    {
        if (!m_slots.empty()) {
            const std::size_t mask = m_slots.size() - 1;
            for (std::size_t i = Place(a, b) & mask; m_slots[i].mark == m_mark; i = (i + 1) & mask) {
                if (m_slots[i].a == a && m_slots[i].b == b)
                    return {&m_slots[i].value, false};
            }
        }
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        Slot& slot = m_slots[freePlace(a, b)];
        slot = Slot{a, b, value, m_mark};
        ++m_count;
        return {&slot.value, true};
    }

    // Where the key's search starts, before the mask of the places: the
    // key's bits mixed so that keys differing in any byte, the last of
    // sixteen included, mostly start apart.
    static std::size_t Place(std::uint64_t a, std::uint64_t b)
    {
        std::uint64_t h = a * 0x9e3779b97f4a7c15ULL ^ (b + 0x632be59bd9b4e019ULL);
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        return static_cast<std::size_t>(h);
    }

private:
    struct Slot
    {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        [[no_unique_address]] Value value{};
        std::uint32_t mark = 0;  // in use while it is m_mark
    };
    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
    std::uint32_t m_mark = 1;

    std::size_t freePlace(std::uint64_t a, std::uint64_t b) const
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = Place(a, b) & mask;
        while (m_slots[i].mark == m_mark)
            i = (i + 1) & mask;
        return i;
    }
    void grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(old.empty() ? kFirstPlaces : 2 * old.size(), Slot{});
        const std::uint32_t mark = m_mark;
        m_mark = 1;
        for (Slot& slot : old) {
            if (slot.mark == mark) {
                slot.mark = m_mark;
                m_slots[freePlace(slot.a, slot.b)] = slot;
            }
        }
    }
};
