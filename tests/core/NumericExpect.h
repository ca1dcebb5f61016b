#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

// Values the tests call "python" come from tests/core/reference/
// reference_values.py (standard library only, written from the textbook
// formulas or by brute force, never from this code).

// One row of a table of numeric checks: what was computed, what an
// independent source says, and the relative tolerance (absolute below 1).
struct NumericCase
{
    std::string what;
    double actual;
    double expected;
    double tolerance = 1e-12;
};

inline void ExpectClose(const NumericCase& c)
{
    if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(c.actual)) << c.what << " = " << c.actual << ", expected NaN";
        return;
    }
    const double scale = std::max(1.0, std::fabs(c.expected));
    EXPECT_LE(std::fabs(c.actual - c.expected), c.tolerance * scale)
        << c.what << " = " << c.actual << ", expected " << c.expected;
}

inline void ExpectAllClose(std::initializer_list<NumericCase> cases)
{
    for (const NumericCase& c : cases)
        ExpectClose(c);
}
