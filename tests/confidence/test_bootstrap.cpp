// The bootstrap: generator, resampling, percentiles, sorting and the
// group driver.
//
// Reference values come from exact integer arithmetic of the generator in
// python3 (s = s x 134775813 + 1 mod 2^32, draw = high 32 bits of s x n),
// and for Pennington runs from python3's Pennington (1983) estimator on the
// same resamples.
#include <cmath>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "confidence/Bootstrap.h"
#include "confidence/Estimators.h"
#include "confidence/PavrelEngine.h"
#include "core/base/Error.h"
#include "tests/confidence/PavrelTestSupport.h"

using namespace pavrel;
using pavrel::test::TraceRecorder;

namespace {

// Loads the engine's own work array, which the caller then passes to RunBootstrap as the values to
// draw from. Clearing first keeps a shorter list from being followed by leftovers of an earlier,
// longer one.
void FillWork1(PavrelEngine& engine, const std::vector<double>& values)
{
    engine.Work().Work1.Clear();
    for (std::size_t i = 0; i < values.size(); ++i)
        engine.Work().Work1.Put(static_cast<int>(i), values[i]);
}

}  // namespace

// Seed 0 with n = 5, by hand: s becomes 1, and 1 x 5 has no high part, so the draw is 0; s becomes
// 134775814, and 673879070 is still below 2^32, so 0 again. As s stays below 2^32, a draw lies in
// 0..n-1 and can serve directly as an array index.
TEST(PavrelBootstrap, GeneratorSequences)
{
    struct Case
    {
        std::uint32_t seed, n;
        std::vector<std::uint32_t> draws;
    };
    const Case cases[] = {
        {0, 5, {0, 0, 4, 1, 1, 3, 1, 0, 1, 2}},
        {12345, 10, {3, 2, 0, 5, 6, 3, 4, 0, 0, 9}},
    };
    for (const Case& c : cases) {
        // The state carries over from draw to draw, so each case needs a new generator to start
        // from its own seed.
        RunTimeRandom random(c.seed);
        std::vector<std::uint32_t> draws;
        for (std::size_t i = 0; i < c.draws.size(); ++i)
            draws.push_back(random.Next(c.n));
        EXPECT_EQ(draws, c.draws) << c.seed;
    }
}

TEST(PavrelBootstrap, ArithmeticResamplesWith32BitCounts)
{
    PavrelEngine engine;
    engine.SetTraceSink(nullptr);
    engine.SetSeedSource([] { return 0u; });
    int labels = 0;
    QString firstLabel;
    const ProgressLabel progress = [&](const QString& text) {
        if (labels++ == 0)
            firstLabel = text;
    };
    FillWork1(engine, {1, 2, 3, 4, 5});
    RunBootstrap(engine, 1, engine.Work().Work1, 3, progress, false, 5, 5);
    // These are the seed 0 draws of GeneratorSequences used as indexes: 0, 0, 4, 1, 1 pick 1, 1,
    // 5, 2, 2 with mean 2.2, and 3, 1, 0, 1, 2 pick 4, 2, 1, 2, 3 with mean 2.4. The second run
    // continues the sequence; reseeding per run would give 2.2 again.
    EXPECT_EQ(engine.Bootstrap().BootEstimates, (std::vector<double>{2.2, 2.4, 2.2}));
    EXPECT_EQ(labels, 3);
    EXPECT_EQ(firstLabel, QStringLiteral("     1"));
    // mean(c(2.2, 2.4, 2.2)) = 2.266667, sd = 0.1154701 (hand-worked).
    EXPECT_NEAR(engine.Bootstrap().BootMeanValue, 2.266667, 1e-6);
    // The bootstrap SE is the SD of the estimates themselves, with divisor B - 1 and no further
    // division by sqrt(B): sqrt(0.0266667 / 2) = 0.1154701.
    EXPECT_NEAR(engine.Statistics().BootSE.Get(1), 0.1154701, 1e-7);

    // 70,000 values: with 16-bit counts only the first 70000 mod 65536 =
    // 4464 values would be drawn and the estimates would be about 2257.
    std::vector<double> big(70000);
    // Each value equals its index, so an estimate shows how far the draws reach: over the full
    // range it lies near 34999.5.
    std::iota(big.begin(), big.end(), 0.0);
    FillWork1(engine, big);
    engine.SetSeedSource([] { return 12345u; });
    RunBootstrap(engine, 1, engine.Work().Work1, 2, nullptr, false, 70000, 70000);
    EXPECT_EQ(engine.Bootstrap().BootEstimates,
              (std::vector<double>{35024.38382857143, 34878.13202857143}));
}

// Each percentile is the mean of the estimates at i - 1, i and i + 1, each index clamped to
// 0..B-1. For B = 10 the upper i is round(9.75) = 10, so 9, 10 and 11 all clamp to 9.
TEST(PavrelBootstrap, ThreePointPercentiles)
{
    PavrelEngine engine;
    TraceRecorder trace(engine);
    struct Case
    {
        int b, confidence;
        double lower, median, upper;
    };
    // E = 0..B-1.  B = 2000: estimates 49-51, 999-1001, 1949-1951 (R's
    // quantile(type = 7) would give 49.975, 999.5 and 1949.025: the rule
    // differs on purpose).  B = 10: the indexes are clamped into 0..9, so
    // the lower value is (0 + 0 + 1) / 3.  B = 100: i = round(2.5) = 2 and
    // j = round(97.5) = 98, halves to even.
    const Case cases[] = {
        {2000, 95, 50, 1000, 1950},
        {10, 95, 1.0 / 3, 5, 9},
        {100, 95, 2, 50, 98},
        {2000, 90, 100, 1000, 1900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.b);
        std::vector<double> estimates(static_cast<std::size_t>(c.b));
        std::iota(estimates.begin(), estimates.end(), 0.0);
        BootstrapPercentiles(engine, 1, estimates, false, c.confidence);
        EXPECT_DOUBLE_EQ(engine.Statistics().BootLower.Get(1), c.lower);
        // BootMean receives the three-point median, not the mean of the estimates; that mean is in
        // BootMeanValue.
        EXPECT_DOUBLE_EQ(engine.Statistics().BootMean.Get(1), c.median);
        EXPECT_DOUBLE_EQ(engine.Statistics().BootUpper.Get(1), c.upper);
    }
    // Only the last case, at 90 % confidence, cuts 5 % from each tail; the 95 % cases cut 2.5 %.
    EXPECT_TRUE(trace.contains(QStringLiteral("  5.0 % percentile = 100.00")));
    EXPECT_TRUE(trace.contains(QStringLiteral(" 95.0 % percentile = 1900.00")));
}

// The steps share one engine and build on each other: the Pennington run, then an arithmetic run
// that must leave it marked as done, then refused runs that must leave both in place.
TEST(PavrelBootstrap, GroupRunsForBothEstimators)
{
    PavrelEngine engine;
    TraceRecorder trace(engine);
    test::LoadGroups(engine, {{0, 0, 2, 4, 8}});
    // Saved before the run because the Pennington bootstrap computes the same estimator on
    // resamples, and those results must not replace the group's own.
    const double pennMean = engine.Statistics().PennMean.Get(1);
    const double pennSE = engine.Statistics().PennSE.Get(1);
    const double logVar = engine.Statistics().LogVar.Get(1);
    test::RecordingView view;
    engine.SetView(&view);
    engine.Settings().SelectedGroup = 1;
    engine.SetSeedSource([] { return 7u; });
    engine.Settings().BootRuns = 5;

    // Pennington, seed 7, B = 5 (python): estimates 2.4, 1.6, 3.598453,
    // 3.187400, 4.015872; sd 0.966617; three-point values 1.866667,
    // 3.061951 and 4.015872 (upper index clamped).
    BootstrapGroup(engine, 1, true, true);
    // Sorted, the estimates are 1.6, 2.4, 3.187400, 3.598453, 4.015872. The lower index 0 averages
    // 1.6, 1.6 and 2.4; the median index round(2.5) = 2 averages the middle three.
    EXPECT_NEAR(engine.Statistics().PennBootMean.Get(1), 3.0619507767704413, 1e-6);
    EXPECT_NEAR(engine.Statistics().PennBootLower.Get(1), 1.8666666666666665, 1e-6);
    EXPECT_NEAR(engine.Statistics().PennBootUpper.Get(1), 4.015872057532053, 1e-6);
    EXPECT_NEAR(engine.Statistics().PennBootSE.Get(1), 0.9666174966067148, 1e-6);
    EXPECT_TRUE(engine.Statistics().PennBootDone.Get(1));
    EXPECT_FALSE(engine.Statistics().AritBootDone.Get(1));
    // The group's own estimate is that of its real values.
    EXPECT_EQ(engine.Statistics().PennMean.Get(1), pennMean);
    EXPECT_EQ(engine.Statistics().PennSE.Get(1), pennSE);
    EXPECT_EQ(engine.Statistics().LogVar.Get(1), logVar);
    EXPECT_EQ(engine.Statistics().BootMean.Get(1), 0.0);
    // The marker and text functions count groups from 0, while the statistics arrays hold the same
    // group at 1.
    EXPECT_EQ(BootstrapMarker(engine.Statistics(), 0), QStringLiteral("PB"));
    // The view is drawn once for the whole command, not once for each of the five runs.
    EXPECT_EQ(view.drawn.size(), 1u);
    EXPECT_TRUE(trace.contains(QStringLiteral("RANDOM GENERATOR SEED =       7.00")));
    EXPECT_TRUE(trace.contains(QStringLiteral("Run = 5 Nobs = 5 PEN = True")));
    EXPECT_TRUE(trace.contains(QStringLiteral("SORTING OBS ARRAYS:")));

    engine.Settings().BootRuns = 1;  // one estimate: no SD
    BootstrapGroup(engine, 1, true, false);
    EXPECT_TRUE(std::isnan(engine.Statistics().BootSE.Get(1)));
    // With B = 1 all three indexes clamp to 0, so the median is the single estimate itself.
    EXPECT_EQ(engine.Statistics().BootMean.Get(1), engine.Bootstrap().BootEstimates[0]);
    EXPECT_EQ(BootstrapMarker(engine.Statistics(), 0), QStringLiteral("AB/PB"));
    EXPECT_EQ(GetGroupStatisticText(engine, 0, EstimatorArithmetic, KindMean, true),
              QString::number(engine.Bootstrap().BootEstimates[0], 'f', 2));

    // B <= 0 is refused and changes nothing.
    const double bootMean = engine.Statistics().BootMean.Get(1);
    for (int runs : {0, -1}) {
        engine.Settings().BootRuns = runs;
        try {
            BootstrapGroup(engine, 1, true, false);
            // Reached only if nothing was thrown; FAIL also leaves the test at once, so the
            // remaining run count is not tried.
            FAIL() << runs;
        } catch (const MxException& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("The number of bootstrap runs must be at least 1."));
        }
        EXPECT_EQ(engine.Statistics().BootMean.Get(1), bootMean);
        EXPECT_TRUE(engine.Statistics().AritBootDone.Get(1));
        EXPECT_TRUE(engine.Statistics().PennBootDone.Get(1));
    }
}

// Three equal values are refused just like a single one, with the same trace message. Unlike a bad
// run count this throws nothing: the command returns with no estimates, no done flag and no
// redraw.
TEST(PavrelBootstrap, EqualOrSingleValuesAreRefused)
{
    for (const std::vector<double>& values :
         {std::vector<double>{3, 3, 3}, std::vector<double>{4}}) {
        PavrelEngine engine;
        TraceRecorder trace(engine);
        test::LoadGroups(engine, {values, {1, 2, 3}});
        test::RecordingView view;
        engine.SetView(&view);
        engine.Settings().BootRuns = 10;
        BootstrapGroup(engine, 1, true, true);
        EXPECT_TRUE(trace.contains(QStringLiteral(" PROCEDURE ABORTED - NUMBER OF OBSERVATIONS <= 1")));
        EXPECT_FALSE(engine.Statistics().PennBootDone.Get(1));
        EXPECT_TRUE(engine.Bootstrap().BootEstimates.empty());
        EXPECT_EQ(view.drawn.size(), 0u);
    }
}

// The two 3s look alike in the sorted values, so only the companions can show that the one from
// index 0 still precedes the one from index 2.
TEST(PavrelBootstrap, StableSortMovesBothCompanions)
{
    PavrelEngine engine;
    FloatGrowArray values(0), rows(0), other(0);
    const double v[] = {3, 1, 3, 2};
    for (int i = 0; i < 4; ++i) {
        values.Put(i, v[i]);
        rows.Put(i, i);
        other.Put(i, 10 * i);
    }
    SortObservations(engine, 4, values, rows, false, other);
    const double sorted[] = {1, 2, 3, 3};
    const double order[] = {1, 3, 0, 2};  // ties keep their order
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(values.Get(i), sorted[i]) << i;
        EXPECT_EQ(rows.Get(i), order[i]) << i;
        EXPECT_EQ(other.Get(i), 10 * order[i]) << i;
    }
}
