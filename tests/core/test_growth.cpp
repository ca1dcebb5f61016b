#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/numerics/Growth.h"
#include "tests/core/NumericExpect.h"
#include "core/base/MissingValue.h"

namespace {
}

// Expected values: python3 math from the von Bertalanffy formula, 2 pi
// taken as 6.28318530717958 (hand check of the first: 100 (1 - e^-1)); the
// seasonal curve from R (Somers 1988, tests/core/reference/
// numerics_reference.R): Linf (1 - exp(-K (t - t0) - S(t) + S(t0))).
TEST(Growth, VonBertalanffy)
{
    ExpectAllClose({
        {"VBGFLength(2,100,0.5,0,0,0)", VBGFLength(2, 100, 0.5, 0, 0, 0), 63.212055882855765},
        // S(t0) = 0 here: the same as without the S(t0) term.
        {"VBGFLength seasonal", VBGFLength(1.25, 100, 0.5, 0, 1, 0.5), 50.5682606698956},
        // Was 52.63343992562497 without S(t0).
        {"VBGFLength seasonal t0", VBGFLength(3, 80, 0.3, -0.5, 0.5, 0.2), 53.2477914926775},
        // The curve starts at 0 at t0 whatever C (it gave 3.30 without S(t0)).
        {"VBGFLength seasonal at t0", VBGFLength(-0.1, 80, 0.6, -0.1, 0.75, 1), 0, 1e-12},
        {"VBGFLength seasonal at 1.3", VBGFLength(1.3, 80, 0.6, -0.1, 0.75, 1), 41.439128986098},
        {"VBGFT0 plain", VBGFT0(63.212055882855765, 2, 100, 0.5, 0, 0), 0, 1e-9},
        {"VBGFT0 seasonal", VBGFT0(50.5682606698956, 1.25, 100, 0.5, 1, 0.5), 0, 1e-9},
        {"VBGFT0 seasonal t0", VBGFT0(53.2477914926775, 3, 80, 0.3, 0.5, 0.2), -0.5, 1e-9},
        {"VBGFT0 seasonal at 1.3", VBGFT0(41.439128986098, 1.3, 80, 0.6, 0.75, 1), -0.1, 1e-9},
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
