#pragma once

#include <cmath>
#include <cstdint>

// The raising paths of Round and RoundInt, apart so that the rounding itself
// needs no stack frame and can be inlined where device points are rounded.
[[noreturn, gnu::cold]] void RaiseNotRoundable(double value);

// Value, known to lie within the 64-bit range, to the nearest integer,
// halves to even.  Truncation is exact and independent of the FPU rounding
// mode, and so is what it leaves; that decides the way.  Without branches:
// which way a device point goes is a coin toss.  Comparisons of the size of
// what is left (never a NaN) need no check of unordered operands.
inline std::int64_t RoundWithinRange(double value)
{
    const auto whole = static_cast<std::int64_t>(value);
    const double rest = value - static_cast<double>(whole);
    const double size = std::fabs(rest);
    // Away from zero beyond the half, and at the half from an odd Whole.
    const std::int64_t away = static_cast<std::int64_t>(size > 0.5) | (static_cast<std::int64_t>(size >= 0.5) & whole);
    // 0 upwards, -1 downwards: Away, negated downwards.
    const std::int64_t down = -static_cast<std::int64_t>(rest < 0.0);
    return whole + (((away & 1) ^ down) - down);
}

// The one rounding of the system: to the nearest integer, halves to even
// (Round(2.5) = 2, Round(3.5) = 4, Round(-2.5) = -2).  A NaN or a value
// outside the 64-bit range raises EConvertError.
inline std::int64_t Round(double value)
{
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (!(value > -limit - 1024.0 && value < limit)) [[unlikely]]  // also NaN
        RaiseNotRoundable(value);
    return RoundWithinRange(value);
}

// Round(value) checked to fit into 32 bits (raises EConvertError otherwise):
// the values from -2^31 - 0.5 (whose tie goes to the even -2^31) up to, not
// including, 2^31 - 0.5 (whose tie goes to 2^31).
inline int RoundInt(double value)
{
    if (!(value >= -2147483648.5 && value < 2147483647.5)) [[unlikely]]  // also NaN
        RaiseNotRoundable(value);
    return static_cast<int>(RoundWithinRange(value));
}
