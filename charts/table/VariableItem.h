#pragma once

#include <cmath>
#include <cstddef>

#include "charts/table/CellFlags.h"
#include "charts/table/VarId.h"

// One cell of a variable: its value (0 when created) and whether a value was
// stored into it (false when created).  A reference into the variable's
// cells; a default item stands for "no such cell".
class MxVariableItem
{
public:
    MxVariableItem() = default;
    MxVariableItem(double* value, MxCellFlags& flags, size_t at)
        : m_value(value), m_flagWord(flags.Words() + at / MxCellFlags::kBits),
          m_flag(MxCellFlags::Word(1) << (at % MxCellFlags::kBits))
    {
    }

    explicit operator bool() const { return m_value != nullptr; }
    double& Value() const { return *m_value; }
    bool Available() const { return (*m_flagWord & m_flag) != 0; }
    void SetAvailable() const { *m_flagWord |= m_flag; }

private:
    double* m_value = nullptr;
    // The word that holds the cell's flag, and its bit there.
    MxCellFlags::Word* m_flagWord = nullptr;
    MxCellFlags::Word m_flag = 0;
};

// Accumulates a value into a cell as the record walk does: Min and Max
// keep the smaller or larger value, any other statistic adds (a NaN cell
// takes the value); the cell then holds a value, which AccumulateCell
// marks in its flag.
inline void AccumulateValue(double& cell, bool available, MxStatistic statistic, double value)
{
    if (statistic == msMin) {
        if (!available || !(cell < value))
            cell = value;
    } else if (statistic == msMax) {
        if (!available || !(cell > value))
            cell = value;
    } else {
        cell = std::isnan(cell) ? value : cell + value;
    }
}
inline void AccumulateCell(double& cell, unsigned char& available, MxStatistic statistic, double value)
{
    AccumulateValue(cell, available != 0, statistic, value);
    available = 1;
}
// The same for the cell at an offset of a variable's values and flags.
inline void AccumulateCell(double* values, MxCellFlags& flags, size_t at, MxStatistic statistic, double value)
{
    AccumulateValue(values[at], flags.Test(at), statistic, value);
    flags.Set(at);
}
