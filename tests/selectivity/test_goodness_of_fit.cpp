#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "core/base/LocaleSettings.h"
#include "selectivity/SelectivityEngine.h"
#include "tests/selectivity/SelectivityData.h"

// Reference values from R 4.2 unless said otherwise (glm, pchisq, lgamma,
// cor); every R value was also recomputed independently in python3 (a
// Newton fit of the binomial glm, the regularised incomplete gamma by
// series and continued fraction, math.lgamma).  For the two-mesh set:
//   g1 <- glm(cbind(n1,n2) ~ 0 + l + I(l^2), binomial)   (normal scale)

TEST(GoodnessOfFit, Residuals)
{
    // One length class where both gears select fully (k2 = 0), so each
    // fitted catch is half of 10 + 15.
    SelectivityEngine engine;
    LoadEngine(engine, TwoGears({20}, {10}, {15}));
    engine.SetEstimates({4, 0});
    engine.SelectModel();
    EXPECT_EQ(double(engine.FittedCatch(1, 1)), 12.5);

    // sign(y - mu) sqrt(2 (y ln(y/mu) - y + mu)) and (y - mu)/sqrt(mu), by
    // hand: y = 10, mu = 12.5.
    EXPECT_NEAR(double(DevianceResidual(10, 12.5L)), -0.7328908, 1e-7);
    EXPECT_NEAR(double(engine.GetResidual(1, 1, 0)), -0.7328908, 1e-7);
    EXPECT_NEAR(double(engine.PearsonResidual(1, 1)), -0.7071068, 1e-7);
    EXPECT_NEAR(double(engine.GetResidual(1, 1, 1)), -0.7071068, 1e-7);
    EXPECT_NEAR(double(engine.GetResidual(2, 1, 1)), 0.7071068, 1e-7);
    EXPECT_EQ(double(engine.GetResidual(1, 1, 2)), 0.0);

    // y = mu, mu = 0, and a zero cell: sqrt(2 mu).
    EXPECT_EQ(double(DevianceResidual(12.5L, 12.5L)), 0.0);
    EXPECT_EQ(double(DevianceResidual(3, 0)), 0.0);
    EXPECT_NEAR(double(DevianceResidual(0, 0.732795L)), -std::sqrt(2 * 0.732795), 1e-15);

    // The residual plots show 0 below a catch of 1e-10.
    engine.SetCatch(1, 1, 0);
    EXPECT_EQ(double(engine.GetResidual(1, 1, 0)), 0.0);
    EXPECT_EQ(double(engine.GetResidual(1, 1, 1)), 0.0);
}

TEST(GoodnessOfFit, ChiSquareAndLnGammaHalf)
{
    // pchisq(x, nu, lower.tail = FALSE), to 1e-9 relative.
    const struct
    {
        int nu;
        double x, q;
    } tails[] = {
        {8, 10, 0.2650259152973615},  {2, 3, 0.22313016014843},
        {12, 5, 0.9579789618046939},  {10, 90, 5.355926124581608e-15},
        {2, 84, 5.749522264293568e-19}, {600, 650, 0.07718836273766617},
    };
    for (const auto& t : tails) {
        EXPECT_NEAR(double(ChiSquareProbability(t.nu, t.x)), t.q, 1e-9 * t.q)
            << "Q(" << t.nu << ", " << t.x << ")";
    }
    for (int nu : {1, 5, 40})
        EXPECT_EQ(double(ChiSquareProbability(nu, 0)), 1.0) << nu;
    // The asymptotic branch sums nothing for nu = 1 (R: 4.9e-20).
    EXPECT_EQ(double(ChiSquareProbability(1, 84)), 0.0);

    // lgamma(n / 2).
    const struct
    {
        int n;
        double value;
    } gammas[] = {{1, 0.5723649429247004}, {2, 0}, {4, 0}, {7, 1.2009736023470738},
                  {501, 1131.284001332255}};
    for (const auto& g : gammas)
        EXPECT_NEAR(double(LnGammaHalf(g.n)), g.value, 1e-9) << g.n;
}

TEST(GoodnessOfFit, SelectDeviance)
{
    // Normal scale.  R: deviance(g1), df.residual(g1), pchisq(deviance, df,
    // lower.tail = FALSE).  With the gear-1 catch at 28 set to 0 (R: the same
    // glm with n1[7] <- 0) the zero cell of a caught class adds 2 x its
    // fitted catch 0.732795; leaving it out would give 0.803604 on 11 df.
    CatchData zeroCell = TwoMeshData();
    zeroCell.catches[0][6] = 0;
    const struct
    {
        const char* name;
        CatchData data;
        double k1, k2, fittedAt28, deviance;
        int df;
        double p;
    } cases[] = {
        {"two meshes", TwoMeshData(), 4.203665, 0.675591, 1.299878, 1.092054, 5, 0.9548046},
        {"zero cell", zeroCell, 4.176472, 0.623909, 0.732795, 2.269194, 5, 0.8107806},
    };
    for (const auto& c : cases) {
        SelectivityEngine engine;
        ASSERT_EQ(RunModel(engine, c.data, 1), kRunConverged) << c.name;
        EXPECT_NEAR(double(engine.Estimates()[0]), c.k1, 1e-6) << c.name;
        EXPECT_NEAR(double(engine.Estimates()[1]), c.k2, 1e-6) << c.name;
        EXPECT_NEAR(double(engine.FittedCatch(1, 7)), c.fittedAt28, 1e-6) << c.name;
        Extended deviance = 0, p = 0;
        int df = 0;
        engine.DevianceStatistics(deviance, df, p);
        EXPECT_NEAR(double(deviance), c.deviance, 1e-6) << c.name;
        EXPECT_EQ(df, c.df) << c.name;
        EXPECT_NEAR(double(p), c.p, 1e-7) << c.name;
    }
}

TEST(GoodnessOfFit, TwoMeshFittedCatchesAndCurves)
{
    SelectivityEngine engine;
    ASSERT_EQ(RunModel(engine, TwoMeshData(), 1), kRunConverged);

    // fitted(g1) * (n1 + n2).
    const double fitted[] = {2.4457, 9.9628, 24.0317, 29.5357, 19.0811, 6.6452, 1.2999};
    for (int i = 1; i <= 7; ++i)
        EXPECT_NEAR(double(engine.FittedCatch(1, i)), fitted[i - 1], 1e-4) << "class " << i;

    // cor(obs, fitted)^2 over both gears.
    const CatchData d = TwoMeshData();
    const double r2 = GetRSquared(engine, 7, 1, 2, 1,
                                  [&d](int c, int a) { return d.catches[a - 1][c - 1]; });
    EXPECT_NEAR(r2, 0.9954576, 1e-7);
    // The data set's gears may be numbered from elsewhere: gears 3..4 of a
    // data set are engine gears 1..2.
    EXPECT_NEAR(GetRSquared(engine, 7, 3, 4, 3, [&d](int c, int a) { return d.catches[a - 3][c - 1]; }),
                0.9954576, 1e-7);
    // One gear of the range alone pairs its own observed and fitted
    // catches, cor(obs, fitted)^2 of that gear: the second gear's fit is
    // engine gear 2 even when the sum runs over it alone.
    //   R: f <- fitted(glm(cbind(n1,n2) ~ 0 + l + I(l^2), binomial)) * (n1 + n2)
    //      cor(n1, f)^2; cor(n2, (n1 + n2) - f)^2
    auto observed = [&d](int c, int a) { return d.catches[a - 1][c - 1]; };
    EXPECT_NEAR(GetRSquared(engine, 7, 1, 1, 1, observed), 0.9957465, 1e-7);
    EXPECT_NEAR(GetRSquared(engine, 7, 2, 2, 1, observed), 0.9951399, 1e-7);
    // No catches, or a single cell: not defined.
    EXPECT_EQ(GetRSquared(engine, 7, 1, 2, 1, [](int, int) { return 0.0; }), 0.0);
    EXPECT_EQ(GetRSquared(engine, 1, 1, 1, 1, [](int, int) { return 5.0; }), 0.0);

    // Mode k1 m and spread k2 m.
    const double modes[] = {21.018327, 25.221992}, spreads[] = {3.377954, 4.053544};
    for (int j = 1; j <= 2; ++j) {
        EXPECT_NEAR(double(engine.GearMode(j)), modes[j - 1], 1e-6);
        EXPECT_NEAR(double(engine.GearSpread(j)), spreads[j - 1], 1e-6);
    }
}

TEST(GoodnessOfFit, DegreesOfFreedomPerCaughtClass)
{
    // Two gears, five classes caught by both, two classes caught by none:
    // df = 5 x (2 - 1) - parameters.
    SelectivityEngine engine;
    LoadEngine(engine, TwoGears({14, 16, 18, 20, 22, 24, 26}, {0, 2, 10, 25, 30, 18, 0},
                                {0, 1, 3, 10, 22, 28, 0}));
    engine.SetEstimates({4.2L, 0.6L});
    engine.SelectModel();
    Extended deviance = 0, p = 0;
    int df = 0;
    engine.DevianceStatistics(deviance, df, p);
    EXPECT_EQ(df, 3);
    EXPECT_FALSE(std::isnan(p));

    engine.SetModelIndex(kBimodalModel);
    engine.SelectModel();
    engine.SetEstimates({4, 0.5L, 5, 0.5L, 0.2L});
    engine.DevianceStatistics(deviance, df, p);
    EXPECT_EQ(df, 0);
    EXPECT_TRUE(std::isnan(p));
    EXPECT_EQ(engine.GetStatisticText(1), QString());
    EXPECT_EQ(engine.GetStatisticText(2), QStringLiteral("not available"));
}

TEST(GoodnessOfFit, ModesSpreadsAndScaledSelectivity)
{
    SelectivityEngine engine;
    LoadEngine(engine, {{25, 30}, {5, 10}, {1, 1}, {{0, 0}, {0, 0}}});

    // Gamma, by hand: mode m (alpha - 1) k = 5 x 8 x 0.5, spread
    // sqrt(alpha) m k = 3 x 5 x 0.5.
    engine.SetModelIndex(kGammaModel);
    engine.SelectModel();
    engine.SetEstimates({0.5L, 9});
    EXPECT_NEAR(double(engine.GearMode(1)), 20, 1e-15);
    EXPECT_NEAR(double(engine.GearSpread(1)), 7.5, 1e-15);

    // Log-normal at m = m_1: the lognormal mode e^(mu - s^2) and standard
    // deviation sqrt(e^(s^2) - 1) e^(mu + s^2 / 2) (R: exp(3 - 0.04),
    // sqrt(exp(0.04) - 1) * exp(3.02)); the second gear's curve is the
    // first one stretched by m / m_1 = 2.
    engine.SetModelIndex(2);
    engine.SelectModel();
    engine.SetEstimates({3, 0.2L});
    EXPECT_NEAR(double(engine.GearMode(1)), 19.29797, 1e-5);
    EXPECT_NEAR(double(engine.GearSpread(1)), 4.139584, 1e-6);
    EXPECT_NEAR(double(engine.GearMode(2)), 2 * 19.29797, 2e-5);

    // Normal location: the spread is sigma for every gear.
    engine.SetModelIndex(0);
    engine.SelectModel();
    engine.SetEstimates({4, 3});
    EXPECT_EQ(double(engine.GearMode(2)), 40);
    EXPECT_EQ(double(engine.GearSpread(2)), 3);

    // Bi-modal (4, 0.5, 5, 0.5, 2) at m = 5, l = 25: r = e^-2 + 2, scaled
    // by e^(-z^2 / 2) + w with z = (5 - 4) / 0.5, which is exactly 1.
    engine.SetModelIndex(kBimodalModel);
    engine.SelectModel();
    engine.SetEstimates({4, 0.5L, 5, 0.5L, 2});
    EXPECT_EQ(double(engine.SelectivityAt(1, 1)), 1.0);
    // With w < 1 the first component dominates: (4, 0.5, 5, 0.5, 0.5) at
    // l = 20 (its mode) gives (1 + 0.5 e^-2) / (0.5 e^-2 + 1) = 1.
    engine.SetEstimates({4, 0.5L, 5, 0.5L, 0.5L});
    engine.SetLengthMidpoint(2, 20);
    EXPECT_NEAR(double(engine.SelectivityAt(1, 2)), 1.0, 1e-18);

    engine.SetModelIndex(9);
    EXPECT_EQ(double(engine.GearMode(1)), 0.0);
    EXPECT_EQ(double(engine.GearSpread(1)), 0.0);
}

TEST(GoodnessOfFit, StatisticTexts)
{
    SelectivityEngine engine;
    ASSERT_EQ(RunModel(engine, TwoMeshData(), 1), kRunConverged);
    const char* names[] = {"Deviance", "Deg. freedom", "p-value", ""};
    const char* texts[] = {"1.092", "5", "0.954805", "0.000"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(SelectivityEngine::GetStatisticName(i).toStdString(), names[i]);
        EXPECT_EQ(engine.GetStatisticText(i).toStdString(), texts[i]);
    }
    {
        ScopedLocaleSettings pin(QStringLiteral("de_DE"));
        EXPECT_EQ(engine.GetStatisticText(0), QStringLiteral("1,092"));
        EXPECT_EQ(engine.GetStatisticText(2), QStringLiteral("0,954805"));
    }
}
