#pragma once

#include <cstring>

// Whether two doubles are the same bit for bit: a fast route's cells
// against its plain route's, a NaN against a NaN of the same bits.
inline bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
