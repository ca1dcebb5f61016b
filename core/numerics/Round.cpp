#include "core/numerics/Round.h"

#include <cmath>
#include <limits>

#include "core/base/Error.h"

namespace {

// The raising paths stand apart so that the rounding itself needs no stack
// frame (the drawing rounds every device point).
[[noreturn, gnu::cold, gnu::noinline]] void RaiseNotRoundable(double value)
{
    if (std::isnan(value))
        throw EConvertError("Invalid floating point operation: cannot round NaN");
    throw EConvertError(QStringLiteral("Value %1 is out of the integer range").arg(value));
}

}  // namespace

std::int64_t Round(double value)
{
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (!(value > -limit - 1024.0 && value < limit))  // also NaN
        RaiseNotRoundable(value);
    // Truncation is exact and independent of the FPU rounding mode, and so
    // is what it leaves; that decides the way, ties to the even neighbour.
    // Without branches: which way a device point goes is a coin toss.
    const auto whole = static_cast<std::int64_t>(value);
    const double rest = value - static_cast<double>(whole);
    const std::int64_t odd = whole & 1;
    const std::int64_t up = static_cast<std::int64_t>(rest > 0.5) | (static_cast<std::int64_t>(rest == 0.5) & odd);
    const std::int64_t down = static_cast<std::int64_t>(rest < -0.5) | (static_cast<std::int64_t>(rest == -0.5) & odd);
    return whole + up - down;
}

int RoundInt(double value)
{
    const std::int64_t r = Round(value);
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
        RaiseNotRoundable(value);
    return static_cast<int>(r);
}
