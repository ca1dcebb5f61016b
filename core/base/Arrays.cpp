/*
 * Keeps numbers in vectors addressed from a configurable lower bound, and edits byte vectors by
 * range. The reading and writing methods pass their index to ensure, which checks it, grows the
 * vector if needed and returns the storage offset, so the index is converted once per access. At
 * uses checkedOffset directly and therefore does not grow the array.
 */
#include "core/base/Arrays.h"

#include <stdexcept>
#include <string>

#include "core/base/Error.h"

std::size_t ContainerBase::checkedOffset(int index) const
{
    if (index > kMaxIndex)
        throw EOverflowError("Index overflow error!");
    if (index < m_lowerBound)
        throw std::out_of_range("Index " + std::to_string(index) + " is below the lower bound "
                                + std::to_string(m_lowerBound));
    // The subtraction runs in 64 bits because a very negative lower bound could overflow int. With
    // lower bound -2, index 0 gives offset 2.
    return static_cast<std::size_t>(static_cast<std::int64_t>(index) - m_lowerBound);
}

// --- FloatArray -------------------------------------------------------------

void FloatArray::Clear()
{
    std::vector<double>().swap(m_values);
}

void FloatArray::SetCount(int count)
{
    // Shrinking discards the tail for good: going from five elements to two and back to five
    // leaves 0.0 in the last three.
    if (count <= 0)
        Clear();
    else
        m_values.resize(static_cast<std::size_t>(count), 0.0);
}

std::size_t FloatArray::ensure(int index)
{
    const std::size_t offset = checkedOffset(index);
    if (offset >= m_values.size())
        m_values.resize(offset + 1, 0.0);
    return offset;
}

void FloatArray::EnsureIndex(int index)
{
    ensure(index);
}

double FloatArray::GetValue(int index)
{
    return m_values[ensure(index)];
}

void FloatArray::SetValue(int index, double value)
{
    m_values[ensure(index)] = value;
    // A NaN fails this comparison, so it is stored without affecting the maximum.
    if (value > m_maxValue)
        m_maxValue = value;
}

double FloatArray::At(int index) const
{
    // An index above kMaxIndex still raises EOverflowError here, because checkedOffset runs before
    // the vector's own range check.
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
    // Emptying the array this way does not touch m_growable, whereas Clear turns it back on.
    if (count <= 0)
        std::vector<std::int32_t>().swap(m_values);
    else
        m_values.resize(static_cast<std::size_t>(count), 0);
}

std::size_t IntArray::ensure(int index)
{
    const std::size_t offset = checkedOffset(index);
    if (offset >= m_values.size()) {
        // Only growth is refused; indexes within the present size stay readable and writable.
        if (!m_growable)
            throw EOverflowError("Index overflow error!");
        m_values.resize(offset + 1, 0);
    }
    return offset;
}

void IntArray::EnsureIndex(int index)
{
    ensure(index);
}

std::int32_t IntArray::GetValue(int index)
{
    return m_values[ensure(index)];
}

void IntArray::SetValue(int index, std::int32_t value)
{
    m_values[ensure(index)] = value;
}

std::int32_t IntArray::At(int index) const
{
    return m_values.at(checkedOffset(index));
}

// --- byte blocks ------------------------------------------------------------

void DeleteBytes(std::vector<std::uint8_t>& block, std::size_t offset, std::size_t count)
{
    // For a block of 10 bytes, offset 8 leaves room for 2, so a count of 3 is rejected without
    // computing a sum that might wrap.
    if (offset > block.size() || count > block.size() - offset)
        throw std::out_of_range("DeleteBytes: the range lies outside the block");
    block.erase(block.begin() + static_cast<std::ptrdiff_t>(offset),
                block.begin() + static_cast<std::ptrdiff_t>(offset + count));
}

void InsertBytes(std::vector<std::uint8_t>& block, const std::uint8_t* source, std::size_t count,
                 std::size_t offset)
{
    if (offset > block.size())
        throw std::out_of_range("InsertBytes: the offset lies outside the block");
    // A null source is accepted with a zero count, but the offset has been checked by then and
    // must be valid even so.
    if (count == 0)
        return;
    if (!source)
        throw std::invalid_argument("InsertBytes: no source bytes");
    // An offset equal to the size appends. The source must not point into the block itself, since
    // the insertion may move its storage.
    block.insert(block.begin() + static_cast<std::ptrdiff_t>(offset), source, source + count);
}
