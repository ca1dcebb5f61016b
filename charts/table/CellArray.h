#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include <sys/mman.h>

// The items of a summary table's cells: a growable array of plain items
// whose default is all zero bytes (0.0, no flag, an empty shift), as much of
// std::vector as the cell layouts use.  A table of many samples grows its
// rows at the arrays' end one sample at a time; a vector moves every cell
// into new memory at each growth of its capacity and writes the new room
// item by item.  Here a large array lives in pages of its own that the
// system maps anew at a growth without copying them, and the room it adds
// is zero from the start, so that a growth costs the pages the cells then
// take and nothing for those already there: the room beyond the cells in
// use is never written, and takes no memory until cells move into it.  A
// small one, below MappedFrom bytes, stays on the heap, whose growth copies
// the cells and clears the new room item by item: from a quarter of a
// megabyte on, that cost a table by sample half of its first run.
template <class T, size_t MappedFrom = (size_t(256) << 10)>
class MxCellArray
{
    static_assert(std::is_trivially_copyable_v<T>, "the items move as bytes");

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    MxCellArray() = default;
    MxCellArray(const MxCellArray& other) { insert(end(), other.begin(), other.end()); }
    MxCellArray(MxCellArray&& other) noexcept { swap(other); }
    MxCellArray& operator=(MxCellArray other) noexcept
    {
        swap(other);
        return *this;
    }
    ~MxCellArray() { release(); }

    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    T* data() { return m_items; }
    const T* data() const { return m_items; }
    T* begin() { return m_items; }
    T* end() { return m_items + m_size; }
    const T* begin() const { return m_items; }
    const T* end() const { return m_items + m_size; }
    T& operator[](size_t i) { return m_items[i]; }
    const T& operator[](size_t i) const { return m_items[i]; }

    // N default items.
    void assign(size_t n)
    {
        m_size = 0;
        resize(n);
    }
    // The items after the first N go; the new ones up to N are default.
    void resize(size_t n)
    {
        if (n > m_capacity)
            reserve(std::max(n, m_capacity + m_capacity / 2));
        if (n > m_size) {
            // Beyond m_zeroFrom the pages are as the system gave them.
            const size_t stale = std::min(n, std::max(m_zeroFrom, m_size));
            if (stale > m_size)
                std::memset(static_cast<void*>(m_items + m_size), 0, (stale - m_size) * sizeof(T));
            m_zeroFrom = std::max(m_zeroFrom, n);
        }
        m_size = n;
    }
    // No items, the room kept, and the pages of the first Kept items with
    // it: a table filled again clears the items it takes as it grows, in
    // pages it already holds, where pages given back to the system came
    // back one fault at a time, each cleared by the system, and a repeated
    // run touched as much fresh memory as the first.  Kept is what the last
    // fill used; a mapped array gives back the pages after those, so that
    // clearing its room as it grows again takes no page the last fill left
    // untouched, and a repeated run holds no more memory than the first.
    void clear(size_t kept = 0)
    {
        m_size = 0;
        if (!m_mapped)
            return;
        const size_t from = pageRounded(std::min(kept, m_capacity) * sizeof(T));
        const size_t zeroFrom = (from + sizeof(T) - 1) / sizeof(T);
        if (zeroFrom < m_zeroFrom &&
            ::madvise(reinterpret_cast<char*>(m_items) + from, pageRounded(m_capacity * sizeof(T)) - from,
                      MADV_DONTNEED) == 0)
            m_zeroFrom = zeroFrom;
    }
    void reserve(size_t n)
    {
        if (n > m_capacity)
            grow(n);
    }
    // Appends the items; only at the end (the cells of a group are put in
    // by moving slots, never by inserting items in between).
    T* insert(const T* at, const T* first, const T* last)
    {
        assert(at == m_items + m_size && "MxCellArray::insert appends only");
        const auto count = static_cast<size_t>(last - first);
        const size_t from = static_cast<size_t>(at - m_items);
        if (m_size + count > m_capacity)
            reserve(std::max(m_size + count, m_capacity + m_capacity / 2));
        if (count > 0)
            std::memcpy(static_cast<void*>(m_items + from), first, count * sizeof(T));
        m_size += count;
        m_zeroFrom = std::max(m_zeroFrom, m_size);
        return m_items + from;
    }
    void swap(MxCellArray& other) noexcept
    {
        std::swap(m_items, other.m_items);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_zeroFrom, other.m_zeroFrom);
        std::swap(m_mapped, other.m_mapped);
    }

    // Whether the array has pages of its own.
    bool Mapped() const { return m_mapped; }

private:
    static size_t pageRounded(size_t bytes)
    {
        constexpr size_t page = 4096;
        return (bytes + page - 1) / page * page;
    }
    void grow(size_t n)
    {
        const size_t bytes = n * sizeof(T);
        if (bytes < MappedFrom) {
            void* items = std::realloc(static_cast<void*>(m_items), bytes);
            if (!items)
                throw std::bad_alloc();
            m_items = static_cast<T*>(items);
            m_capacity = n;
            // The heap's room holds whatever it held.
            m_zeroFrom = m_capacity;
            return;
        }
        const size_t mapped = pageRounded(bytes);
        void* items = nullptr;
        if (m_mapped) {
            items = ::mremap(static_cast<void*>(m_items), pageRounded(m_capacity * sizeof(T)), mapped, MREMAP_MAYMOVE);
        } else {
            items = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (items != MAP_FAILED) {
                if (m_size > 0)
                    std::memcpy(items, static_cast<const void*>(m_items), m_size * sizeof(T));
                std::free(static_cast<void*>(m_items));
                m_zeroFrom = m_size;
            }
        }
        if (items == MAP_FAILED)
            throw std::bad_alloc();
        m_items = static_cast<T*>(items);
        m_mapped = true;
        m_capacity = mapped / sizeof(T);
    }
    void release()
    {
        if (m_mapped)
            ::munmap(static_cast<void*>(m_items), pageRounded(m_capacity * sizeof(T)));
        else
            std::free(static_cast<void*>(m_items));
        m_items = nullptr;
        m_size = m_capacity = m_zeroFrom = 0;
        m_mapped = false;
    }

    T* m_items = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    // The items from here to the capacity are zero bytes.
    size_t m_zeroFrom = 0;
    bool m_mapped = false;
};
