#pragma once

#include <cstdint>

#include <QString>

// Guarded exponentials and logarithms and the small rounding helpers of
// axis labels and number display.  Pure functions; a missing result is a
// quiet NaN, an integer result of a NaN or infinite argument is 0.

// The guard values of SafeExp and SafeLn.
inline constexpr double kSafeExpMinArgument = -103.21086408;  // ln(1.5e-45)
inline constexpr double kSafeExpMaxArgument = 709.66621227;   // ln(1.6e308)
inline constexpr double kSafeExpMaxArgument10 = 308.20411998; // log10(1.6e308)
inline constexpr double kSafeExpMinResult = 1.5e-45;
inline constexpr double kSafeExpMaxResult = 1.6e308;

// 10^x when base10, else e^x; x below -103.21086408 gives 1.5e-45 and a
// result that would exceed 1.6e308 gives 1.6e308 (x above 709.66621227, or
// above 308.20411998 in base 10).
double SafeExp(bool base10, double x);
// log10(x) when base10, else ln(x); x below 1.5e-45 (0 and negatives
// included) gives -103.21086408 in both bases.
double SafeLn(bool base10, double x);
// e^x over the whole double range: only a result that would overflow is
// held at 1.6e308 as SafeExp does; small results stay small (down to 0).
// For model curves, where the single-precision floor of SafeExp would
// flatten a curve far from x = 0 (calendar years) into a constant.
double ExpInDoubleRange(double x);

// Limit counted down until n is a multiple of it; a limit of 0 or less
// gives 1.
int LargestDivisorNotAbove(int n, int limit);
// 10^floor(log10 x).
double PowerOf10Floor(double x);
// abs(floor(log10 x)): the decimals a value below 1 needs; 0 for 0, a
// negative, NaN or an infinite x.
int DecimalsOfMagnitude(double x);
// The number of digits before the decimal point of x >= 1
// (trunc(ln x / ln 10) + 1, exact at and just below powers of ten); -43 for x below
// 1.5e-45 (the SafeLn guard), 0 for NaN and infinities.
int IntegerDigits(double x);

// ceil(x) when roundUp, else floor(x).
double FloorOrCeil(bool roundUp, double x);
// origin + step * FloorOrCeil(roundUp, (x - origin) / step): snaps a value
// to a grid of steps.
double RoundToStep(bool roundUp, double x, double origin, double step);

// A fixed-point number value / 10^decimals as text: the general float text
// with the locale's decimal separator when decimals > 0, else the integer
// text of value.
QString FixedPointToText(std::int64_t value, int decimals);
// value / 10^decimals when decimals > 0, else value.
double FixedPointToFloat(std::int64_t value, int decimals);
// The decimals to show a value with: 0 when x <= 0 (or NaN or infinite);
// with a = floor(log10 x), 1 - a when a <= 0, else 0.
int DisplayDecimals(double x);
