#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/numerics/Seawater.h"
#include "tests/core/NumericExpect.h"

namespace {
// Published PSS-78 check value (UNESCO 1983): conductivity ratio 1.888091 at
// S = 40, T = 40 degrees C, P = 10000 dbar.
constexpr double kCheckConductivity = 1.888091 * 42.914;  // 81.0255372
}

TEST(Seawater, SalinityFromConductivity)
{
    ExpectAllClose({
        // Standard seawater: ratio 1 at 15 degrees and pressure 0 is S 35.
        {"S(42.914,15,0)", SalinityFromConductivity(42.914, 15, 0), 35, 1e-4 / 35},
        {"S check value", SalinityFromConductivity(kCheckConductivity, 40, 10000), 40, 1e-4 / 40},
        {"S too small", SalinityFromConductivity(0.0005, 15, 0), -99},
        {"Practical S(42.914,15,0)", PracticalSalinity(42.914, 15, 0), 35, 1e-4 / 35},
        {"Practical S check value", PracticalSalinity(kCheckConductivity, 40, 10000), 40,
         1e-4 / 40},
        {"Practical S of C 0", PracticalSalinity(0, 15, 0), 0},
        {"Practical S temperature factor", PracticalSalinity(30, -50, 0), -99},
        {"Practical S of NaN pressure", PracticalSalinity(30, 15, std::nan("")), std::nan("")},
        // Kind 0 is kind 4.
        {"kind 0", SalinityConductivity(0, kCheckConductivity, 40, 10000),
         SalinityFromConductivity(kCheckConductivity, 40, 10000)},
        {"kind 0 too small", SalinityConductivity(0, 0.0005, 15, 0), -99},
        {"kind 9", SalinityConductivity(9, 35, 15, 0), -99},
        {"kind -1", SalinityConductivity(-1, 35, 15, 0), -99},
        // Cell correction: python3 from the same equations with R = C/42.914
        // * (1 - 25 * 6.5e-6 + 10000 * 1.5e-8).
        {"cell S", SalinityFromConductivityCell(40, kCheckConductivity, 10000),
         39.999422687560724, 1e-9},
        {"cell S below 0.01", SalinityFromConductivityCell(15, 0.005, 0), 0},
        {"kind 3 is the cell S", SalinityConductivity(3, kCheckConductivity, 40, 10000),
         SalinityFromConductivityCell(40, kCheckConductivity, 10000)},
        {"cell S of NaN", SalinityFromConductivityCell(15, std::nan(""), 0), std::nan("")},
    });
    // An arithmetic failure in the cell-corrected kind is 99: the
    // temperature factor 1 + 0.0162 (T - 15) is 0 at T = 15 - 1/0.0162.
    EXPECT_EQ(SalinityFromConductivityCell(15 - 1 / 0.0162, 30, 0), 99);
}

TEST(Seawater, ConductivityFromSalinity)
{
    // Inverse of the check value: python3 bisection on the PSS-78 equations
    // gives R = 1.88809116 (published 1.888091); with the cell correction
    // divided out, 81.0265567.
    ExpectAllClose({
        {"kind 1 check", SalinityConductivity(1, 40, 40, 10000), 81.02554385, 1e-5},
        {"kind 1 standard", SalinityConductivity(1, 35, 15, 0), 42.914, 1e-5},
        {"kind 1 too small", SalinityConductivity(1, 0.2, 15, 0), -99},
        {"kind 2 check", SalinityConductivity(2, 40, 40, 10000), 81.02655668, 1e-5},
        {"kind 2 below 0.01", SalinityConductivity(2, 0.005, 15, 0), 0},
    });
    const double c = SalinityConductivity(2, 40, 40, 10000);
    EXPECT_NEAR(SalinityConductivity(3, c, 40, 10000), 40, 1e-6);
}

TEST(Seawater, SoundSpeed)
{
    // Published UNESCO 1983 check value: 1731.995 m/s at S 40, T 40,
    // P 10000 dbar; the pure-water constant at 0, 0, 0.
    EXPECT_NEAR(SoundSpeedUNESCO(40, 40, 10000), 1731.995, 0.001);
    EXPECT_NEAR(SalinityConductivity(5, 40, 40, 10000), 1731.995, 0.001);
    EXPECT_DOUBLE_EQ(SoundSpeedUNESCO(0, 0, 0), 1402.388);
    EXPECT_EQ(SoundSpeedUNESCONonNegative(-1, 10, 100), SoundSpeedUNESCO(0, 10, 100));
    EXPECT_EQ(SalinityConductivity(7, -1, 10, 100), SoundSpeedUNESCO(0, 10, 100));
    EXPECT_EQ(SalinityConductivity(6, 35, 10, 100), SoundSpeedITS90(35, 10, 100));
    // The ITS-90 set re-expresses the same equation for T68 = 1.00024 T90
    // and states a change of at most 0.024 m/s.
    for (double s = 0; s <= 40; s += 10)
        for (double t = 0; t <= 40; t += 5)
            for (double p = 0; p <= 10000; p += 2500)
                EXPECT_NEAR(SoundSpeedITS90(s, t, p), SoundSpeedUNESCO(s, 1.00024 * t, p), 0.025)
                    << s << " " << t << " " << p;
}

TEST(Thermistor, SteinhartHart)
{
    const double a = 1.129148e-3, b = 2.34125e-4, c = 8.76741e-8;
    // python3 math from the Steinhart-Hart equation.
    ExpectAllClose({
        {"10 kOhm", SteinhartHart3(a, b, c, 10000), 24.999668176696332},
        {"5 kOhm", SteinhartHart3(a, b, c, 5000), 41.57212483573795},
        {"R 0", SteinhartHart3(a, b, c, 0), std::nan("")},
        {"R < 0", SteinhartHart4(a, b, 0, c, -1), std::nan("")},
        {"four terms", SteinhartHart4(a, b, 0, c, 10000), SteinhartHart3(a, b, c, 10000)},
        {"zero denominator", SteinhartHart3(0, 0, 0, 10), std::nan("")},
    });
}
