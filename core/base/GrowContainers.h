#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include "core/base/Error.h"

// The growable containers of the two analysis programs.  Each has one
// lower bound L for all its dimensions (element i is stored at i - L).  Any
// access first makes sure the index exists: an index past the end grows the
// container to exactly i - L + 1 elements (new elements zero, false or
// empty); an index above 10,000,000 raises EOverflowError "Index overflow
// error!".  Growth never shrinks.  There is no common base class and no
// running maximum.  They are named <element>GrowArray and <element>GrowMatrix
// so that they are never taken for core's 1-based FloatArray and IntArray
// (core/base/Arrays.h), which count with GetCount and keep a maximum.
inline constexpr int kMaxContainerIndex = 10000000;

namespace growdetail {

[[noreturn]] void RaiseIndexOverflow();
[[noreturn]] void RaiseBelowLowerBound(int index, int lowerBound);

inline std::size_t Offset(int index, int lowerBound)
{
    if (index > kMaxContainerIndex)
        RaiseIndexOverflow();
    if (index < lowerBound)
        RaiseBelowLowerBound(index, lowerBound);
    return static_cast<std::size_t>(static_cast<std::int64_t>(index) - lowerBound);
}

}  // namespace growdetail

// One-dimensional array.  Storage is the element type except for Booleans,
// which are kept as bytes so that an element has an address.
template <typename T, typename Stored = T>
class GrowArray
{
public:
    explicit GrowArray(int lowerBound = 0) : m_lowerBound(lowerBound) {}

    int LowerBound() const { return m_lowerBound; }
    int Count() const { return static_cast<int>(m_items.size()); }

    // Sets the length; 0 (or less) releases the storage.
    void SetLength(int length)
    {
        if (length <= 0) {
            std::vector<Stored>().swap(m_items);
            return;
        }
        m_items.resize(static_cast<std::size_t>(length), Stored());
    }
    void Clear() { SetLength(0); }

    void EnsureIndex(int index)
    {
        const std::size_t offset = growdetail::Offset(index, m_lowerBound);
        if (offset >= m_items.size())
            m_items.resize(offset + 1, Stored());
    }

    T Get(int index)
    {
        EnsureIndex(index);
        return static_cast<T>(m_items[static_cast<std::size_t>(index - m_lowerBound)]);
    }

    void Put(int index, const T& value)
    {
        EnsureIndex(index);
        m_items[static_cast<std::size_t>(index - m_lowerBound)] = static_cast<Stored>(value);
    }

    // The address of element index (grown first).  It stays valid until the
    // array grows or is cleared: inner loops read through it instead of
    // paying for a checked Get per element.
    Stored* GetItemPointer(int index)
    {
        EnsureIndex(index);
        return m_items.data() + (index - m_lowerBound);
    }

    // The address of the first of count elements, the array grown to at
    // least count elements first; null when count <= 0 and the array is
    // empty.  Valid until the array grows or is cleared.
    Stored* GetSpan(int count)
    {
        if (count > 0)
            EnsureIndex(m_lowerBound + count - 1);
        return m_items.empty() ? nullptr : m_items.data();
    }

    // Read-only view of the elements, without growth.
    const std::vector<Stored>& Items() const { return m_items; }

private:
    int m_lowerBound;
    std::vector<Stored> m_items;
};

// Jagged two-dimensional array: a list of rows, each with its own length.
template <typename T>
class GrowMatrix
{
public:
    explicit GrowMatrix(int lowerBound = 0) : m_lowerBound(lowerBound) {}

    int LowerBound() const { return m_lowerBound; }
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    // Number of columns of row i (i counted from the lower bound); 0 for a
    // row that does not exist.
    int ColumnCount(int row) const
    {
        const std::int64_t r = static_cast<std::int64_t>(row) - m_lowerBound;
        if (r < 0 || r >= static_cast<std::int64_t>(m_rows.size()))
            return 0;
        return static_cast<int>(m_rows[static_cast<std::size_t>(r)].size());
    }

    // Passes when row i exists and is long enough for column j; otherwise
    // Resize(i - L + 1, j - L + 1).
    void EnsureIndex(int row, int column)
    {
        const std::size_t r = growdetail::Offset(row, m_lowerBound);
        const std::size_t c = growdetail::Offset(column, m_lowerBound);
        if (r < m_rows.size() && c < m_rows[r].size())
            return;
        Resize(static_cast<int>(r + 1), static_cast<int>(c + 1));
    }

    // The row list grows to at least rows rows (it never shrinks) and the
    // last of them is set to exactly columns columns.  rows <= 0 empties
    // the matrix.
    void Resize(int rows, int columns)
    {
        if (rows <= 0) {
            std::vector<std::vector<T>>().swap(m_rows);
            return;
        }
        if (static_cast<std::size_t>(rows) > m_rows.size())
            m_rows.resize(static_cast<std::size_t>(rows));
        m_rows[static_cast<std::size_t>(rows - 1)].resize(
            static_cast<std::size_t>(columns > 0 ? columns : 0), T());
    }
    void Clear() { Resize(0, 0); }

    T Get(int row, int column)
    {
        EnsureIndex(row, column);
        return m_rows[static_cast<std::size_t>(row - m_lowerBound)]
                     [static_cast<std::size_t>(column - m_lowerBound)];
    }

    void Put(int row, int column, const T& value)
    {
        EnsureIndex(row, column);
        m_rows[static_cast<std::size_t>(row - m_lowerBound)]
              [static_cast<std::size_t>(column - m_lowerBound)] = value;
    }

private:
    int m_lowerBound;
    std::vector<std::vector<T>> m_rows;
};

using StrGrowArray = GrowArray<QString>;
using FloatGrowArray = GrowArray<double>;
using IntGrowArray = GrowArray<std::int32_t>;
using BooleanGrowArray = GrowArray<bool, std::uint8_t>;
using IntGrowMatrix = GrowMatrix<std::int32_t>;
using FloatGrowMatrix = GrowMatrix<double>;

// The text array and integer matrix of the gear-selectivity program: the
// same containers under the members its code calls them by.
class StrArray : public StrGrowArray
{
public:
    explicit StrArray(int lowerBound = 0) : StrGrowArray(lowerBound) {}
    // The number of texts (new ones empty); 0 frees the storage.
    void SetCount(int count) { SetLength(count); }
    QString GetValue(int index) { return Get(index); }
    void SetValue(int index, const QString& text) { Put(index, text); }
};

class IntMatrix : public IntGrowMatrix
{
public:
    explicit IntMatrix(int lowerBound = 0) : IntGrowMatrix(lowerBound) {}
    // rows <= 0 removes every row; otherwise there are at least rows rows
    // and row number rows (counted from 1) gets exactly columns cells.
    void SetSize(int rows, int columns) { Resize(rows, columns); }
    std::int32_t GetValue(int row, int column) { return Get(row, column); }
    void SetValue(int row, int column, std::int32_t value) { Put(row, column, value); }
};
