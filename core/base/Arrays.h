#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Growable arrays addressed from a lower bound fixed at construction.  They
// grow by themselves when an index past their end is read or written (a
// read answers 0).  An index above 10,000,000 raises EOverflowError (a
// std::overflow_error) "Index overflow error!"; an index below the lower
// bound is a programming error and raises std::out_of_range.
class ContainerBase
{
public:
    explicit ContainerBase(int lowerBound) : m_lowerBound(lowerBound) {}
    int LowerBound() const { return m_lowerBound; }

    static constexpr int kMaxIndex = 10000000;

protected:
    // The storage offset of index, checked against both limits.
    std::size_t checkedOffset(int index) const;

private:
    int m_lowerBound;
};

class FloatArray : public ContainerBase
{
public:
    explicit FloatArray(int lowerBound = 1) : ContainerBase(lowerBound) {}

    // No elements; the storage is freed and the largest value kept.
    void Clear();
    // count elements, new ones 0.0; 0 (or less) frees the storage.
    void SetCount(int count);
    int GetCount() const { return static_cast<int>(m_values.size()); }
    double GetValue(int index);
    void SetValue(int index, double value);
    void EnsureIndex(int index);
    // The largest value ever stored through SetValue (-1.7e308 at first).
    double MaxValue() const { return m_maxValue; }
    // Read access without growth; raises std::out_of_range past the end.
    double At(int index) const;
    const std::vector<double>& Values() const { return m_values; }

private:
    std::size_t ensure(int index);

    std::vector<double> m_values;
    double m_maxValue = -1.7e308;
};

class IntArray : public ContainerBase
{
public:
    explicit IntArray(int lowerBound = 1) : ContainerBase(lowerBound) {}

    // No elements, storage freed, growth allowed again.
    void Clear();
    void SetCount(int count);
    int GetCount() const { return static_cast<int>(m_values.size()); }
    std::int32_t GetValue(int index);
    void SetValue(int index, std::int32_t value);
    // Grows like FloatArray, and raises "Index overflow error!" when growth
    // is not allowed.
    void EnsureIndex(int index);
    std::int32_t At(int index) const;
    // Set at creation and by Clear.
    bool Growable() const { return m_growable; }
    const std::vector<std::int32_t>& Values() const { return m_values; }

private:
    std::size_t ensure(int index);

    std::vector<std::int32_t> m_values;
    bool m_growable = true;
};

// Byte blocks for rebuilding records, offsets counted from 0: remove count
// bytes at offset, or insert count bytes from source at offset.  A range
// outside the block raises std::out_of_range.
void DeleteBytes(std::vector<std::uint8_t>& block, std::size_t offset, std::size_t count);
void InsertBytes(std::vector<std::uint8_t>& block, const std::uint8_t* source, std::size_t count,
                 std::size_t offset);
