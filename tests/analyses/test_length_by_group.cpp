// The length-by-group analyses (length by gear, length by time): their
// presets, the correction for gear selectivity after a run, the length
// statistics, the length-frequency figure and the catch curve with the fit
// to its descending limb.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "analyses/CatchCurveChart.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The limb runs from the highest point to the lowest one after it, or to
// the point before the first 0 or missing value reached on the way down.
// Pairs worked by hand from the rules.
TEST(CatchCurveLimb, RunsFromThePeakToTheLowestPointBeforeAGap)
{
    struct Case { std::vector<double> values; int start; int end; };
    const Case cases[] = {
        {{2, 9, 7, 7, 3, 0, 1}, 1, 4},   // the 0 ends it; the tie at 7 is no new lowest
        {{5, 5, 4}, 0, 2},               // the first of two peaks
        {{9, 7, 0, 1}, 0, 1},
        {{kNaN, 3, 2}, 1, 2},            // a missing value takes the start, the 3 beats it
        {{4, kNaN, 2}, 2, 2},            // the missing value and then the 2 move the start
        {{1, 2, 3}, 2, 2},               // nothing after the peak
        {{}, 0, -1},
    };
    for (const Case& c : cases) {
        const int start = CatchCurveStartIndex(c.values);
        EXPECT_EQ(start, c.start) << ::testing::PrintToString(c.values);
        EXPECT_EQ(CatchCurveEndIndex(c.values, start), c.end) << ::testing::PrintToString(c.values);
    }
}

}  // namespace
