/*
 * Sorts texts, or just their indexes, with NaturalCompare; MergeSortBy keeps items that compare
 * equal in their order.
 */
#include "core/text/NaturalSort.h"

#include <numeric>

#include "core/text/StrUtils.h"

void NaturalSort(QStringList& items, QChar delimiter)
{
    MergeSortBy(items, [delimiter](const QString& a, const QString& b) {
        return NaturalCompare(a, b, delimiter);
    });
}

std::vector<int> NaturalSortOrder(const QStringList& keys, QChar delimiter)
{
    std::vector<int> order(static_cast<std::size_t>(keys.size()));
    // Starting from 0, 1, 2 leaves equal keys in index order; keys 10, 9 give 1, 0.
    std::iota(order.begin(), order.end(), 0);
    MergeSortBy(order, [&keys, delimiter](int a, int b) {
        return NaturalCompare(keys[a], keys[b], delimiter);
    });
    return order;
}
