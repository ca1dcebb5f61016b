/*
 * Runs the numeric and number-formatting helpers on fixed inputs and compares the results with
 * values worked out by hand. Doubles go through ExpectAllClose as labelled rows, while integers
 * and texts are compared exactly. The inputs gather at the edges where rounding or overflow would
 * show: zero, negatives, NaN, infinity and the direct neighbours of powers of ten. The tests share
 * only constants, so they can run in any order; inside the last one the locale switch must follow
 * the checks that expect a decimal point.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/numerics/KivMath.h"
#include "core/base/LocaleSettings.h"
#include "tests/core/NumericExpect.h"
#include "core/base/MissingValue.h"

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace

// Thresholds: R log(1.5e-45) = -103.210864077, log(1.6e308) = 709.666212271,
// log10(1.6e308) = 308.204119983.
TEST(SafeExpLn, ClampsInBothBases)
{
    // The first argument selects the base: true is 10, false is e. The lower clamp of SafeLn is
    // one number for both bases: SafeLn(true, 0) must give -103.21086408, the natural logarithm of
    // 1.5e-45, although log10 of it is about -44.8. NaN passes through both functions instead of
    // being clamped.
    ExpectAllClose({
        {"SafeExp(e,-200)", SafeExp(false, -200), 1.5e-45},
        {"SafeExp(e,710)", SafeExp(false, 710), 1.6e308},
        {"SafeExp(e,1)", SafeExp(false, 1), std::exp(1.0)},
        {"SafeExp(10,2)", SafeExp(true, 2), 100},
        {"SafeExp(10,308)", SafeExp(true, 308), 1e308},
        // 10^400 would be infinite.
        {"SafeExp(10,400)", SafeExp(true, 400), 1.6e308},
        {"SafeExp(10,308.3)", SafeExp(true, 308.3), 1.6e308},
        {"SafeExp(10,-200)", SafeExp(true, -200), 1.5e-45},
        {"SafeExp(e,NaN)", SafeExp(false, kNaN), kNaN},
        {"SafeLn(10,0)", SafeLn(true, 0), -103.21086408},
        {"SafeLn(e,-5)", SafeLn(false, -5), -103.21086408},
        {"SafeLn(10,1000)", SafeLn(true, 1000), 3},
        {"SafeLn(e,e^2)", SafeLn(false, std::exp(2.0)), 2},
        {"SafeLn(e,NaN)", SafeLn(false, kNaN), kNaN},
    });
    // 308.2041 lies just under the threshold 308.204119983, so the power is still computed here;
    // the result, slightly below 1.6e308, has to stay finite.
    EXPECT_FALSE(std::isinf(SafeExp(true, 308.2041)));
}

TEST(DisplayHelpers, IntegerResults)
{
    // With a as the floor of log10, DecimalsOfMagnitude expects the absolute value of a: 0.05 has
    // a = -2 and gives 2, 345 has a = 2 and also gives 2. DisplayDecimals expects 1 - a but not
    // less than 0: 0.05 gives 3, 1 gives 1, 10 gives 0. A limit of zero or less makes
    // LargestDivisorNotAbove return 1.
    const struct { const char* what; int actual; int expected; } cases[] = {
        {"LargestDivisorNotAbove(12,5)", LargestDivisorNotAbove(12, 5), 4},
        {"LargestDivisorNotAbove(7,5)", LargestDivisorNotAbove(7, 5), 1},
        {"LargestDivisorNotAbove(12,0)", LargestDivisorNotAbove(12, 0), 1},
        {"LargestDivisorNotAbove(12,-3)", LargestDivisorNotAbove(12, -3), 1},
        {"DecimalsOfMagnitude(0.05)", DecimalsOfMagnitude(0.05), 2},
        {"DecimalsOfMagnitude(345)", DecimalsOfMagnitude(345), 2},
        {"DecimalsOfMagnitude(0)", DecimalsOfMagnitude(0), 0},
        {"DecimalsOfMagnitude(NaN)", DecimalsOfMagnitude(kNaN), 0},
        {"DecimalsOfMagnitude(inf)", DecimalsOfMagnitude(kInf), 0},
        {"IntegerDigits(999)", IntegerDigits(999), 3},
        {"IntegerDigits(1000)", IntegerDigits(1000), 4},
        {"IntegerDigits(0.5)", IntegerDigits(0.5), 1},
        {"IntegerDigits(0)", IntegerDigits(0), -43},
        {"IntegerDigits(NaN)", IntegerDigits(kNaN), 0},
        {"IntegerDigits(inf)", IntegerDigits(kInf), 0},
        {"IntegerDigits(-inf)", IntegerDigits(-kInf), 0},
        {"DisplayDecimals(0.05)", DisplayDecimals(0.05), 3},
        {"DisplayDecimals(0.5)", DisplayDecimals(0.5), 2},
        {"DisplayDecimals(1)", DisplayDecimals(1), 1},
        {"DisplayDecimals(10)", DisplayDecimals(10), 0},
        {"DisplayDecimals(0)", DisplayDecimals(0), 0},
        {"DisplayDecimals(-3)", DisplayDecimals(-3), 0},
        {"DisplayDecimals(NaN)", DisplayDecimals(kNaN), 0},
        {"DisplayDecimals(inf)", DisplayDecimals(kInf), 0},
        // Just below a power of ten log10 rounds up to it; the magnitude is
        // the lower one (hand: 0.09999999999999999 < 0.1 has a = -2).
        {"DisplayDecimals(below 0.1)", DisplayDecimals(std::nextafter(0.1, 0.0)), 3},
        {"DecimalsOfMagnitude(below 0.01)", DecimalsOfMagnitude(std::nextafter(0.01, 0.0)), 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
    // Exact powers of ten have k + 1 digits.
    double power = 1;
    // Powers of ten up to 10^22 are exact in a double, so the repeated product is the true 10^k
    // and nextafter gives its direct neighbour.
    for (int k = 1; k <= 15; ++k) {
        power *= 10;
        EXPECT_EQ(IntegerDigits(power), k + 1) << "10^" << k;
        // The largest double below 10^k has k digits, though log10 of it
        // rounds to exactly k (999.9999999999999 is not a four-digit number).
        EXPECT_EQ(IntegerDigits(std::nextafter(power, 0.0)), k) << "below 10^" << k;
    }
}

TEST(DisplayHelpers, FloatResults)
{
    // Rounding down goes towards minus infinity, not towards zero: -1.2 becomes -2, and -3 with
    // step 5 becomes -5. With origin 1 and step 5 the grid is 1, 6, 11, so 7 rounds up to 11.
    ExpectAllClose({
        {"PowerOf10Floor(345)", PowerOf10Floor(345), 100},
        {"PowerOf10Floor(0.05)", PowerOf10Floor(0.05), 0.01},
        {"PowerOf10Floor(999.9999999999999)", PowerOf10Floor(std::nextafter(1000.0, 0.0)), 100},
        {"PowerOf10Floor(1000)", PowerOf10Floor(1000), 1000},
        {"FloorOrCeil(up,1.2)", FloorOrCeil(true, 1.2), 2},
        {"FloorOrCeil(down,-1.2)", FloorOrCeil(false, -1.2), -2},
        {"RoundToStep(up,7,0,5)", RoundToStep(true, 7, 0, 5), 10},
        {"RoundToStep(down,7,0,5)", RoundToStep(false, 7, 0, 5), 5},
        {"RoundToStep(down,-3,0,5)", RoundToStep(false, -3, 0, 5), -5},
        // Origin before step: (Up, X, Origin, Step); swapped it gives 7.
        {"RoundToStep(up,7,1,5)", RoundToStep(true, 7, 1, 5), 11},
        {"FixedPointToFloat(-25,1)", FixedPointToFloat(-25, 1), -2.5},
        {"FixedPointToFloat(7,0)", FixedPointToFloat(7, 0), 7},
    });
}

TEST(DisplayHelpers, FixedPointText)
{
    // The second argument is the number of decimals: 12345 with 2 gives 123.45. Zero or a negative
    // count leaves the integer as it is, so -5 with -1 stays -5 and is not scaled to -50.
    EXPECT_EQ(FixedPointToText(12345, 2), QStringLiteral("123.45"));
    EXPECT_EQ(FixedPointToText(5, 0), QStringLiteral("5"));
    EXPECT_EQ(FixedPointToText(-5, -1), QStringLiteral("-5"));
    // A class key shown to the user: the locale's decimal separator.
    ScopedLocaleSettings german(QStringLiteral("de_DE"));
    EXPECT_EQ(FixedPointToText(12345, 2), QStringLiteral("123,45"));
}
