#pragma once

#include <cstdint>
#include <limits>

// The raising paths of Round and RoundInt, apart so that the rounding itself
// needs no stack frame and can be inlined where device points are rounded.
[[noreturn, gnu::cold]] void RaiseNotRoundable(double value);

// The one rounding of the system: to the nearest integer, halves to even
// (Round(2.5) = 2, Round(3.5) = 4, Round(-2.5) = -2).  A NaN or a value
// outside the 64-bit range raises EConvertError.
inline std::int64_t Round(double value)
{
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (!(value > -limit - 1024.0 && value < limit)) [[unlikely]]  // also NaN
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

// Round(value) checked to fit into 32 bits (raises EConvertError otherwise).
inline int RoundInt(double value)
{
    const std::int64_t r = Round(value);
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max()) [[unlikely]]
        RaiseNotRoundable(value);
    return static_cast<int>(r);
}
