/*
 * Keeps numbers in vectors addressed from a configurable lower bound, and cuts or inserts ranges
 * in byte vectors. Element access goes through checkedOffset, which rejects an index outside the
 * limits and turns the rest into storage offsets. GetValue and SetValue first call EnsureIndex, so
 * even a read can enlarge the array, while At leaves the size alone.
 */
#include "core/Arrays.h"

#include "core/Error.h"

namespace {

constexpr int kMaxIndex = 10000000;

[[noreturn]] void overflow()
{
    throw EOverflowError("Index overflow error!");
}

}  // namespace

std::size_t ContainerBase::checkedOffset(int index) const
{
    if (index > kMaxIndex)
        overflow();
    if (index < m_lowerBound)
        throw MxException(QStringLiteral("Index %1 is below the lower bound %2")
                              .arg(index)
                              .arg(m_lowerBound));
    // Widening to 64 bits first keeps a very negative lower bound from overflowing int. With lower
    // bound 1, index 5 gives offset 4.
    return static_cast<std::size_t>(static_cast<std::int64_t>(index) - m_lowerBound);
}

// --- FloatArray -------------------------------------------------------------

void FloatArray::Clear()
{
    // Swapping with an empty vector releases the memory, which clear() would keep as capacity.
    std::vector<double>().swap(m_values);
}

void FloatArray::SetCount(int count)
{
    if (count <= 0) {
        Clear();
        return;
    }
    m_values.resize(static_cast<std::size_t>(count), 0.0);
}

void FloatArray::EnsureIndex(int index)
{
    const std::size_t offset = checkedOffset(index);
    // With lower bound 1 and three elements, index 6 gives offset 5, so the vector grows to six
    // and the gap reads 0.0.
    if (offset >= m_values.size())
        m_values.resize(offset + 1, 0.0);
}

double FloatArray::GetValue(int index)
{
    EnsureIndex(index);
    return m_values[checkedOffset(index)];
}

void FloatArray::SetValue(int index, double value)
{
    EnsureIndex(index);
    m_values[checkedOffset(index)] = value;
    // The maximum only rises: overwriting the largest element with a smaller value does not lower
    // it.
    if (value > m_maxValue)
        m_maxValue = value;
}

double FloatArray::At(int index) const
{
    return m_values.at(checkedOffset(index));
}

// --- IntArray ---------------------------------------------------------------

void IntArray::Clear()
{
    std::vector<std::int32_t>().swap(m_values);
    m_growable = true;
}

void IntArray::SetCount(int count)
{
    if (count <= 0) {
        // Unlike Clear, this leaves m_growable as it is, so an array closed to growth stays
        // closed.
        std::vector<std::int32_t>().swap(m_values);
        return;
    }
    m_values.resize(static_cast<std::size_t>(count), 0);
}

void IntArray::EnsureIndex(int index)
{
    const std::size_t offset = checkedOffset(index);
    if (offset >= m_values.size()) {
        if (!m_growable)
            overflow();
        m_values.resize(offset + 1, 0);
    }
}

std::int32_t IntArray::GetValue(int index)
{
    EnsureIndex(index);
    return m_values[checkedOffset(index)];
}

void IntArray::SetValue(int index, std::int32_t value)
{
    EnsureIndex(index);
    m_values[checkedOffset(index)] = value;
}

std::int32_t IntArray::At(int index) const
{
    return m_values.at(checkedOffset(index));
}

// --- byte blocks ------------------------------------------------------------

void DeleteBytes(std::vector<std::uint8_t>& block, std::size_t offset, std::size_t count)
{
    // Comparing count with the space left after offset avoids the wraparound that offset + count
    // could produce.
    if (offset > block.size() || count > block.size() - offset)
        throw MxException(QStringLiteral("Byte range outside the block"));
    block.erase(block.begin() + static_cast<std::ptrdiff_t>(offset),
                block.begin() + static_cast<std::ptrdiff_t>(offset + count));
}

void InsertBytes(std::vector<std::uint8_t>& block, const std::uint8_t* source, std::size_t count,
                 std::size_t offset)
{
    if (offset > block.size())
        throw MxException(QStringLiteral("Byte range outside the block"));
    block.insert(block.begin() + static_cast<std::ptrdiff_t>(offset), source, source + count);
}
