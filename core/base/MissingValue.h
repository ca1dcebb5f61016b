#pragma once

#include <cmath>
#include <limits>

// The missing value of the numerics, the expression language and the
// summary table: a quiet NaN.
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A result that overflowed or divided by zero is not available.
inline double FiniteOrNaN(double v)
{
    return std::isinf(v) ? kNaN : v;
}
