#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/numerics/Growth.h"
#include "tests/core/NumericExpect.h"
#include "core/base/MissingValue.h"

namespace {
}

// Expected values: python3 math from the von Bertalanffy formula, 2 pi
// taken as 6.28318530717958 (hand check of the first: 100 (1 - e^-1)).
TEST(Growth, VonBertalanffy)
{
    ExpectAllClose({
        {"VBGFLength(2,100,0.5,0,0,0)", VBGFLength(2, 100, 0.5, 0, 0, 0), 63.212055882855765},
        {"VBGFLength seasonal", VBGFLength(1.25, 100, 0.5, 0, 1, 0.5), 50.56826066989565},
        {"VBGFLength seasonal t0", VBGFLength(3, 80, 0.3, -0.5, 0.5, 0.2), 52.63343992562497},
        {"VBGFT0 plain", VBGFT0(63.212055882855765, 2, 100, 0.5, 0, 0), 0, 1e-9},
        {"VBGFT0 seasonal", VBGFT0(50.56826066989565, 1.25, 100, 0.5, 1, 0.5), 0, 1e-9},
        {"VBGFT0 seasonal t0", VBGFT0(52.63343992562497, 3, 80, 0.3, 0.5, 0.2), -0.5, 1e-9},
        {"VBGFT0 K 0", VBGFT0(50, 2, 100, 0, 0, 0), kNaN},
        // ln(80/40)/0.5.
        {"VBGFGrowthTime(20,60,100,0.5)", VBGFGrowthTime(20, 60, 100, 0.5), 1.3862943611198906},
        {"VBGFGrowthTime at Linf", VBGFGrowthTime(20, 100, 100, 0.5), 0},
        {"VBGFGrowthTime K 0", VBGFGrowthTime(20, 60, 100, 0), 0},
        // -ln(0.02)/K + 0.5.
        {"VBGFLifeSpan(100,0.5)", VBGFLifeSpan(100, 0.5), 8.324046010856293},
        {"VBGFLifeSpan(7,0.3)", VBGFLifeSpan(7, 0.3), 13.540076684760487},
        {"VBGFLifeSpan K 0", VBGFLifeSpan(7, 0), kNaN},
    });
}
