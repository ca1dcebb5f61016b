#pragma once

#include <cstdint>
#include <vector>

// Growable arrays addressed from a lower bound fixed at construction.  They
// grow by themselves when an index past their end is read or written; an
// index above 10,000,000 raises EOverflowError "Index overflow error!", an
// index below the lower bound raises MxException.
class ContainerBase
{
public:
    explicit ContainerBase(int lowerBound) : m_lowerBound(lowerBound) {}
    int LowerBound() const { return m_lowerBound; }

protected:
    // The storage offset of index i, checked.
    std::size_t checkedOffset(int index) const;

private:
    int m_lowerBound;
};

class FloatArray : public ContainerBase
{
public:
    explicit FloatArray(int lowerBound = 1) : ContainerBase(lowerBound) {}

    void Clear();
    void SetCount(int count);
    int GetCount() const { return static_cast<int>(m_values.size()); }
    double GetValue(int index);
    void SetValue(int index, double value);
    void EnsureIndex(int index);
    // The largest value ever stored (-1.7e308 at first; Clear keeps it).
    double MaxValue() const { return m_maxValue; }
    // Read access without growth, for indexes known to be in range.
    double At(int index) const;
    const std::vector<double>& Values() const { return m_values; }

private:
    std::vector<double> m_values;
    double m_maxValue = -1.7e308;
};

class IntArray : public ContainerBase
{
public:
    explicit IntArray(int lowerBound = 1) : ContainerBase(lowerBound) {}

    void Clear();
    void SetCount(int count);
    int GetCount() const { return static_cast<int>(m_values.size()); }
    std::int32_t GetValue(int index);
    void SetValue(int index, std::int32_t value);
    void EnsureIndex(int index);
    std::int32_t At(int index) const;
    // When off, growing raises "Index overflow error!"; Clear turns it on.
    bool Growable() const { return m_growable; }
    void SetGrowable(bool growable) { m_growable = growable; }
    const std::vector<std::int32_t>& Values() const { return m_values; }

private:
    std::vector<std::int32_t> m_values;
    bool m_growable = true;
};

// Byte blocks for rebuilding records: remove count bytes at offset, or
// insert count bytes from source at offset.  Raise MxException when the
// range lies outside the block.
void DeleteBytes(std::vector<std::uint8_t>& block, std::size_t offset, std::size_t count);
void InsertBytes(std::vector<std::uint8_t>& block, const std::uint8_t* source, std::size_t count,
                 std::size_t offset);
