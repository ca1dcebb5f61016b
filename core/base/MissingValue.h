#pragma once

#include <limits>

// The missing value of the numerics, the expression language and the
// summary table: a quiet NaN.
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
