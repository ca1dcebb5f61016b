#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

#include <QChar>
#include <QStringList>

// Sorting by a three-way comparison that need not be a strict weak
// ordering (NaturalCompare is none).  A stable bottom-up merge sort: every
// loop is bounded by indexes, never by what the comparison answers, so any
// comparison ends with a permutation of the input.
//
// compare(a, b) answers < 0, 0 or > 0; items comparing 0 keep their order.
// Container: random access with size() and operator[] (QList, std::vector)
// of default-constructible items.
template <typename Container, typename Compare>
void MergeSortBy(Container& items, Compare compare)
{
    using Value = std::decay_t<decltype(items[0])>;
    const std::size_t n = static_cast<std::size_t>(items.size());
    if (n < 2)
        return;
    std::vector<Value> from;
    from.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        from.push_back(std::move(items[static_cast<decltype(items.size())>(i)]));
    std::vector<Value> to(n);
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, n);
            const std::size_t hi = std::min(lo + 2 * width, n);
            std::size_t i = lo;
            std::size_t j = mid;
            std::size_t k = lo;
            while (i < mid && j < hi)
                to[k++] = compare(from[i], from[j]) <= 0 ? std::move(from[i++]) : std::move(from[j++]);
            while (i < mid)
                to[k++] = std::move(from[i++]);
            while (j < hi)
                to[k++] = std::move(from[j++]);
        }
        from.swap(to);
    }
    for (std::size_t i = 0; i < n; ++i)
        items[static_cast<decltype(items.size())>(i)] = std::move(from[i]);
}

// Sorts texts ascending by NaturalCompare(a, b, delimiter).
void NaturalSort(QStringList& items, QChar delimiter = QChar());
// The indexes of keys in ascending NaturalCompare order (keys unchanged),
// for sorting records or groups by a key text.
std::vector<int> NaturalSortOrder(const QStringList& keys, QChar delimiter = QChar());
