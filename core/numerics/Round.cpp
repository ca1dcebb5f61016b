#include "core/numerics/Round.h"

#include <cmath>
#include <limits>

#include "core/base/Error.h"

std::int64_t Round(double value)
{
    if (std::isnan(value))
        throw EConvertError("Invalid floating point operation: cannot round NaN");
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (!(value > -limit - 1024.0 && value < limit))
        throw EConvertError(QStringLiteral("Value %1 is out of the integer range").arg(value));
    // std::round is exact but takes halves away from zero; ties go to the
    // even neighbour instead.  Independent of the FPU rounding mode.
    double r = std::round(value);
    if (std::fabs(value - std::trunc(value)) == 0.5) {
        const double lower = std::floor(value);
        r = (std::fmod(lower, 2.0) == 0.0) ? lower : lower + 1.0;
    }
    if (r >= limit)
        throw EConvertError(QStringLiteral("Value %1 is out of the integer range").arg(value));
    return static_cast<std::int64_t>(r);
}

int RoundInt(double value)
{
    const std::int64_t r = Round(value);
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
        throw EConvertError(QStringLiteral("Value %1 is out of the integer range").arg(value));
    return static_cast<int>(r);
}
