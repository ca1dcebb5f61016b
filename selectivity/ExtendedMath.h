#pragma once

// Extended-precision arithmetic of the selectivity engine.
//
// Every computation of the engine is done in long double (the 80-bit x87
// extended type on x86-64 Linux); stored data stay doubles.  Floating-point
// faults must end a run with a message instead of carrying on with inf or
// NaN, so the engine checks divisors and results explicitly and throws
// EFloatingPointError; it never relies on signal trapping.

#include <cmath>
#include <limits>

#include "core/base/Error.h"

#if defined(__FAST_MATH__)
#error "The selectivity engine relies on IEEE semantics; do not build it with -ffast-math."
#endif

using Extended = long double;

static_assert(std::numeric_limits<Extended>::digits >= 64,
              "The selectivity engine needs an extended type with at least a 64-bit mantissa.");

// A division by zero, an overflow or an invalid operation in the engine.
// The engine's name for the shared floating-point fault of core.
using EFloatingPointError = EMathError;

namespace fpmsg {
inline constexpr const char* kDivisionByZero = "Floating point division by zero";
inline constexpr const char* kOverflow = "Floating point overflow";
inline constexpr const char* kInvalid = "Invalid floating point operation";
}  // namespace fpmsg

// The bounds of the safe exponential and logarithm.
inline constexpr Extended kSafeExpLowArg = -11355.125903215L;
inline constexpr Extended kSafeExpHighArg = 11282.6669556708L;
inline constexpr Extended kSafeTiny = 3.4e-4932L;
inline constexpr Extended kSafeHuge = 1e4900L;

// e^x bounded to [3.4e-4932, 1e4900].
inline Extended SafeExpExt(Extended x)
{
    if (x < kSafeExpLowArg)
        return kSafeTiny;
    if (x > kSafeExpHighArg)
        return kSafeHuge;
    return std::exp(x);
}

// ln x, with every x below 3.4e-4932 (zero and negatives included) giving
// the logarithm of the lower bound.
inline Extended SafeLnExt(Extended x)
{
    if (x < kSafeTiny)
        return kSafeExpLowArg;
    return std::log(x);
}

// Throws when x is not finite: NaN is an invalid operation, inf an overflow.
[[noreturn]] void ThrowNonFinite(Extended x);

inline Extended CheckFinite(Extended x)
{
    if (!std::isfinite(x))
        ThrowNonFinite(x);
    return x;
}

// num / den with the faults of the x87 unit: 0/0 is invalid, x/0 a
// division by zero, a quotient beyond the range an overflow.
inline Extended CheckedDiv(Extended num, Extended den)
{
    if (den == 0) {
        throw EFloatingPointError(num == 0 || std::isnan(num) ? fpmsg::kInvalid
                                                               : fpmsg::kDivisionByZero);
    }
    return CheckFinite(num / den);
}
