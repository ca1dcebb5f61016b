// Arithmetic and Pennington estimators, the t table and the statistics
// accessor.
//
// Reference values: R 4.2 (mean, sd, sd/sqrt(n)),
// and an independent python3 computation of Pennington's (1983)
// delta-distribution estimator c = (m/n) exp(ybar) Gm(s^2/2) and its
// variance (m/n) exp(2 ybar) [(m/n) Gm(s^2/2)^2 - (m-1)/(n-1) Gm((m-2) s^2/(m-1))],
// with Gm summed to convergence from Pennington's series
// 1 + (m-1)t/m + sum_j (m-1)^(2j-1) t^j / (m^j (m+1)(m+3)...(m+2j-3) j!).
// The program stops the series at the first term <= 1E-6, so Pennington
// values agree to 1e-6.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "confidence/Estimators.h"
#include "confidence/PavrelEngine.h"
#include "core/base/Error.h"
#include "tests/confidence/PavrelTestSupport.h"

using namespace pavrel;

namespace {

struct EstimatorCase
{
    std::vector<double> values;
    double mean, se;                 // R: mean(x), sd(x)/sqrt(n)
    int m;
    double logMean, logVar;          // python: mean and variance of log(x[x > 0])
    double pennMean, pennSE;         // python, Pennington (1983)
};

}  // namespace

TEST(PavrelEstimators, ArithmeticAndPenningtonAgainstReferenceValues)
{
    const EstimatorCase cases[] = {
        {{0, 0, 2, 4, 8}, 2.8, 1.496663, 3, 1.386294, 0.480453, 2.800028, 1.496697},
        {{0, 0, 0, 1.5, 3.0, 2.2, 0.4, 7.9, 0, 5.1}, 2.01, 0.845044, 6, 0.845391, 1.094167,
         2.147334, 1.044188},
        // m = 1: Pennington's estimate is x1/n with SE x1/n.
        {{0, 0, 0, 3.5}, 0.875, 0.875, 1, 1.252763, 0, 0.875, 0.875},
        // Gm(2, t) = cosh(sqrt(t)).
        {{2.5, 3}, 2.75, 0.25, 2, 1.007452, 0.016621, 2.75, 0.25},
        // One value: its own mean; its SE is not available (n - 1 = 0), not
        // a spread of 0 that would read as a perfectly known mean.
        {{3.5}, 3.5, NAN, 1, 1.252763, 0, 3.5, NAN},
        // All zero: m = 0.
        {{0, 0, 0}, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const EstimatorCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.values));
        const int n = static_cast<int>(c.values.size());
        const ArithmeticSummary a = ArithmeticStatistics(c.values.data(), n, n);
        EXPECT_NEAR(a.Mean, c.mean, 1e-6);
        if (std::isnan(c.se))
            EXPECT_TRUE(std::isnan(a.SE));
        else
            EXPECT_NEAR(a.SE, c.se, 1e-6);

        const PenningtonSums p =
            PenningtonStatistics(c.values.data(), 0, n, kDefaultCut, false, false, false);
        EXPECT_EQ(p.NAboveCut, c.m);
        EXPECT_NEAR(p.LogMean, c.logMean, 1e-6);
        EXPECT_NEAR(p.LogVar, c.logVar, 1e-6);
        EXPECT_EQ(p.BelowMean, 0.0);  // only zeros lie below the cut
        EXPECT_NEAR(PenningtonMean(p.NAboveCut, n, p.LogMean, p.LogVar, p.BelowMean), c.pennMean,
                    1e-6);
        const double pennSE =
            PenningtonSE(p.NAboveCut, n, p.LogMean, p.LogVar, p.BelowMean, p.BelowVar);
        if (std::isnan(c.pennSE))
            EXPECT_TRUE(std::isnan(pennSE));
        else
            EXPECT_NEAR(pennSE, c.pennSE, 1e-6);
    }
}

TEST(PavrelEstimators, PenningtonSumsWithValuesBelowTheCutAndLogs)
{
    // Cut 1.0 over {0, 0.5, 2, 4}: below the cut 0 and 0.5 (n - m = 2),
    // BelowMean = 0.5 / 2; the zero is left out of BelowVar's squares:
    // (0.5 - 0.25)^2 / (2 - 1) = 0.0625.  Hand-worked.
    const double data[] = {0, 0.5, 2, 4};
    PenningtonSums p = PenningtonStatistics(data, 0, 4, 1.0, false, false, false);
    EXPECT_EQ(p.NAboveCut, 2);
    EXPECT_DOUBLE_EQ(p.BelowMean, 0.25);
    EXPECT_DOUBLE_EQ(p.BelowVar, 0.0625);
    EXPECT_DOUBLE_EQ(p.LogMean, (std::log(2.0) + std::log(4.0)) / 2);
    // Exactly one value above the cut: (n - 1)/n x BelowMean + x/n.
    p = PenningtonStatistics(data, 0, 4, 3.0, false, false, false);
    EXPECT_NEAR(PenningtonMean(p.NAboveCut, 4, p.LogMean, p.LogVar, p.BelowMean),
                0.75 * 2.5 / 3 + 4.0 / 4, 1e-12);

    // The same data as logarithms from the first positive value on: the
    // zero before start counts in n but adds nothing; E(x) = exp(x).
    const double logs[] = {0, std::log(0.5), std::log(2.0), std::log(4.0)};
    p = PenningtonStatistics(logs, 1, 4, std::log(1.0) + 1e-12, false, false, true);
    EXPECT_EQ(p.NAboveCut, 2);
    EXPECT_NEAR(p.BelowMean, 0.25, 1e-12);
    EXPECT_NEAR(p.LogMean, (std::log(2.0) + std::log(4.0)) / 2, 1e-12);

    // A cut of exactly 0 becomes 1E-10.
    p = PenningtonStatistics(data, 0, 4, 0, false, false, false);
    EXPECT_EQ(p.Cut, 1e-10);
    EXPECT_EQ(p.NAboveCut, 3);
}

TEST(PavrelEstimators, AutomaticCutByTheRulesOfThumb)
{
    // {0.001, 2, 3, 4}: mean log -0.932451, max log ln 4; rule 1 gives
    // 2 x mean log - max log = -3.251145 > min log, so the cut becomes
    // exp(-3.251145) = 0.038730 (python).  Rule 2 takes 5 % of the
    // arithmetic mean 2.25025 = 0.1125125 as it stands (a data value, used
    // as the cut).
    const double data[] = {0.001, 2, 3, 4};
    PenningtonSums p = PenningtonStatistics(data, 0, 4, kDefaultCut, false, true, false);
    EXPECT_NEAR(p.Cut, 0.0387298334620742, 1e-12);
    EXPECT_EQ(p.NAboveCut, 4);  // the sums are those of the old cut
    p = PenningtonStatistics(data, 0, 4, kDefaultCut, true, true, false, 5.0);
    EXPECT_NEAR(p.Cut, 0.1125125, 1e-12);

    EXPECT_EQ(RuleOneCut(1.0, 3.0, 0.0), std::log(1e-10));  // -1 is not above the min log
    // Rule 2 compares the smallest value itself (exp of its log) with 5 %
    // of the mean: 0.4 < 0.5 applies, 1.22 (= exp(0.2)) does not.
    EXPECT_EQ(RuleTwoCut(10, 5, std::log(0.4)), 0.5);
    EXPECT_EQ(RuleTwoCut(10, 5, 0.2), 1e-10);
    EXPECT_FALSE(RuleTwoApplies(RuleTwoCut(10, 5, 0.2)));
}

TEST(PavrelEstimators, SeriesAndFloatingPointFaults)
{
    // Gm(2, t) = cosh(sqrt(t)) (closed form); Gm(m, 0) = 1; Gm(3, 0.240227)
    // = 1.1666783 (python, full series).
    for (double t : {0.01, 0.7, 4.0})
        EXPECT_NEAR(PenningtonGm(2, t), std::cosh(std::sqrt(t)), 1e-6) << t;
    EXPECT_EQ(PenningtonGm(5, 0), 1.0);
    EXPECT_NEAR(PenningtonGm(3, 0.4804530139182013 / 2), 1.1666783403642524, 1e-6);

    // Faults the formulas do not guard end the command with a message
    // instead of going on with inf or NaN.
    auto message = [](auto&& call) {
        try {
            call();
        } catch (const MxException& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(message([] { PenningtonSE(2, 4, 0, 0, 0, -10); }),
              QStringLiteral("Invalid floating point operation"));
    EXPECT_EQ(message([] { PenningtonGm(0, 1); }),
              QStringLiteral("Floating point division by zero"));
    const double withZero[] = {0, 1, 2};
    EXPECT_EQ(message([&] {
                  // A negative cut takes ln(0).
                  PenningtonStatistics(withZero, 0, 3, -1, false, false, false);
              }),
              QStringLiteral("Floating point division by zero"));

    // Nearly equal values: nine 2s and one 2.00000009.  The two series terms
    // of the variance cancel, and in doubles the radicand comes out as
    // -8.9e-16 (python3, the same formula).  That is a variance of 0, not a
    // fault that would leave the whole table unread.  The mean is
    // 2.000000009 and R's sd(x)/sqrt(10) is 9.0e-9, so the SE is that small.
    PavrelEngine engine;
    std::vector<double> nearlyEqual(9, 2.0);
    nearlyEqual.push_back(2.00000009);
    test::LoadGroups(engine, {nearlyEqual});
    ASSERT_EQ(engine.Sample().GroupCount, 2);
    EXPECT_NEAR(engine.Statistics().PennMean.Get(1), 2.000000009, 1e-12);
    EXPECT_GE(engine.Statistics().PennSE.Get(1), 0.0);
    EXPECT_LT(engine.Statistics().PennSE.Get(1), 1e-8);
}

TEST(PavrelEstimators, TablesAndSmallHelpers)
{
    // The table's single-precision values, not the t distribution:
    // qt(0.975, 25) = 2.059539 and qt(0.975, 19) = 2.093024 in R.
    struct TCase
    {
        int df;
        float t;
    };
    const TCase ts[] = {{1, 12.71f}, {2, 4.3f}, {4, 2.78f}, {18, 2.1f},  {19, 2.09f},
                        {24, 2.09f}, {25, 2.06f}, {30, 2.06f}, {100, 1.98f}, {0, 1.96f},
                        {-3, 1.96f}, {101, 1.96f}};
    for (const TCase& c : ts)
        EXPECT_EQ(TValue95(c.df), static_cast<double>(c.t)) << c.df;
    EXPECT_NE(TValue95(25), 2.06);
    EXPECT_EQ(NormalQuantile(95), static_cast<double>(1.96f));
    EXPECT_EQ(NormalQuantile(97), 0.0);

    EXPECT_EQ(PercentOf(1, 4), 25.0);
    EXPECT_EQ(PercentOf(1, 0), 0.0);
    // sd(c(2, 4)) = 1.414214, SE 1: squares about the mean 3 sum to 2.
    EXPECT_DOUBLE_EQ(StdErrorOfMean(2, 2), 1.0);
    EXPECT_EQ(StdErrorOfMean(1, 0), 0.0);
    EXPECT_DOUBLE_EQ(CVFromSE(4, 2, 0.5), 0.5);
    EXPECT_EQ(CVFromSE(4, 0, 0.5), 0.0);
}

TEST(PavrelEstimators, GroupStatisticsAsShown)
{
    PavrelEngine engine;
    test::LoadGroups(engine, {{0, 0, 2, 4, 8}});
    ASSERT_EQ(engine.Sample().GroupCount, 2);  // the group and its "Total"
    // t(4) = 2.78f: limits -1.360723 and 6.960723 (R's qt would give
    // -1.355403 and 6.955403).
    EXPECT_NEAR(GetGroupStatistic(engine, 0, EstimatorArithmetic, KindLower, false).Value,
                -1.360723, 1e-6);
    EXPECT_NEAR(GetGroupStatistic(engine, 0, EstimatorArithmetic, KindUpper, false).Value,
                6.960723, 1e-6);
    EXPECT_NEAR(GetGroupStatistic(engine, 0, EstimatorArithmetic, KindSD, false).Value, 3.346640,
                1e-6);
    EXPECT_FALSE(GetGroupStatistic(engine, 0, EstimatorPennington, KindSD, false).Valid);

    struct TextCase
    {
        int estimator, kind;
        bool bootstrap;
        const char* text;
    };
    const TextCase texts[] = {
        {EstimatorArithmetic, KindN, false, "5"},
        {EstimatorArithmetic, KindMean, false, "2.80"},
        {EstimatorArithmetic, KindLower, false, "-1.36"},
        {EstimatorPennington, KindMean, false, "2.80"},
        {EstimatorPennington, KindNAboveCut, false, "3"},
        {EstimatorPennington, KindCut, false, "0.00"},
        {EstimatorPennington, KindN, false, "-"},
        {EstimatorArithmetic, KindNAboveCut, false, "-"},
        {EstimatorArithmetic, KindMean, true, "-"},  // no bootstrap yet
        {EstimatorPennington, KindCut, true, "-"},
        {EstimatorArithmetic, KindMax, true, "8.00"},  // min and max always
        {EstimatorArithmetic, 10, false, "-"},
    };
    for (const TextCase& c : texts)
        EXPECT_EQ(GetGroupStatisticText(engine, 0, c.estimator, c.kind, c.bootstrap),
                  QString::fromLatin1(c.text))
            << c.estimator << " " << c.kind << " " << c.bootstrap;
    EXPECT_EQ(BootstrapMarker(engine.Statistics(), 0), QString());
}
