#include <cmath>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "selectivity/NewtonMaximizer.h"
#include "selectivity/SelectivityEngine.h"
#include "tests/selectivity/SelectivityData.h"

// Reference values.  With two meshes and equal intensities every model is a
// binomial glm in R 4.2 (see the conversions below), and the engine's
// log-likelihood is logLik(glm) - sum(lchoose(n1 + n2, n1)):
//   l <- c(16,18,20,22,24,26,28); n1 <- c(2,10,25,30,18,6,2)
//   n2 <- c(1,3,10,22,28,20,8); m1 <- 5; m2 <- 6
//   g0 <- glm(cbind(n1,n2) ~ l, binomial)        # normal location, gamma
//   g1 <- glm(cbind(n1,n2) ~ 0 + l + I(l^2), binomial)   # normal scale
//   g2 <- glm(cbind(n1,n2) ~ log(l), binomial)   # log-normal
// (converted to k, sigma, k1, k2, mu1, alpha as in the textbook SELECT
// parametrisation; cross-checked with an independent Newton fit of the
// binomial models in python3).  The eight-mesh fits are R optim (BFGS,
// analytic gradient, restarted to convergence).  Start values are worked by
// hand from the grid rules.

namespace {

std::string FailureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

ParamVector Params(std::initializer_list<Extended> values)
{
    ParamVector p{};
    std::copy(values.begin(), values.end(), p.begin());
    return p;
}

void ExpectEstimates(const SelectivityEngine& engine, const std::vector<double>& expected,
                     double tolerance, bool relative, const std::string& what)
{
    ASSERT_EQ(engine.Estimates().size(), expected.size()) << what;
    for (std::size_t q = 0; q < expected.size(); ++q) {
        const double tol = relative ? tolerance * std::fabs(expected[q]) : tolerance;
        EXPECT_NEAR(double(engine.Estimates()[q]), expected[q], tol) << what << " parameter " << q;
    }
}

}  // namespace

TEST(SelectivityEstimation, EightMeshDataIsAsGenerated)
{
    // Totals stated with the data set's definition.
    const CatchData d = EightMeshData();
    const double gearTotals[] = {8006, 11325, 14324, 16443, 17319, 16862, 15248, 12857};
    double grand = 0;
    int nonZero = 0, classesCaught = 0;
    for (int j = 0; j < 8; ++j) {
        double total = 0;
        for (double n : d.catches[j]) {
            total += n;
            nonZero += n > 0;
        }
        EXPECT_EQ(total, gearTotals[j]) << "gear " << j + 1;
        grand += total;
    }
    for (int i = 0; i < 40; ++i) {
        double sum = 0;
        for (int j = 0; j < 8; ++j)
            sum += d.catches[j][i];
        classesCaught += sum > 0;
    }
    EXPECT_EQ(grand, 112384);
    EXPECT_EQ(nonZero, 231);
    EXPECT_EQ(classesCaught, 37);
}

TEST(SelectivityEstimation, StartValues)
{
    struct Case
    {
        const char* name;
        CatchData data;
        int model;
        std::vector<double> start;
    };
    // Two meshes: reference gear 1 (93 > 92), L1 18, L2 26; best grid point
    // (4.24, 0.658824).  Eight meshes: reference gear 5, L1 24.5, L2 41.5,
    // best grid point (5.216667, 0.888889).
    const Case cases[] = {
        {"two meshes", TwoMeshData(), 0, {4.24, 3.294118}},
        {"two meshes", TwoMeshData(), 1, {4.24, 0.658824}},
        {"two meshes", TwoMeshData(), 2, {2.648536, 0.636761}},
        {"two meshes", TwoMeshData(), 3, {0.102370, 42.418418}},
        {"two meshes", TwoMeshData(), 4, {4.028, 0.263529, 4.664, 0.988235, 0.2}},
        {"eight meshes", EightMeshData(), 0, {5.216667, 5.333333}},
        {"eight meshes", EightMeshData(), 1, {5.216667, 0.888889}},
        {"eight meshes", EightMeshData(), 2, {3.038153, 0.636761}},
        {"eight meshes", EightMeshData(), 3, {0.151461, 35.442227}},
        {"eight meshes", EightMeshData(), 4, {4.955833, 0.355556, 5.738333, 1.333333, 0.2}},
    };
    for (const Case& c : cases) {
        SelectivityEngine engine;
        LoadEngine(engine, c.data);
        engine.SetModelIndex(c.model);
        engine.FindStartValues();
        const std::string what = std::string(c.name) + " model " + std::to_string(c.model);
        EXPECT_EQ(engine.ModelIndex(), c.model) << what;
        ExpectEstimates(engine, c.start, 1e-6, false, what);
    }

    SelectivityEngine engine;
    LoadEngine(engine, TwoMeshData());
    engine.FindStartValues();
    const StartSearchResult& s = engine.LastStartSearch();
    EXPECT_EQ(s.referenceGear, 1);
    EXPECT_EQ(double(s.referenceTotal), 93);
    EXPECT_EQ(double(s.lengthLow), 18);
    EXPECT_EQ(double(s.lengthHigh), 26);
    // LL at the grid point, independent python3 evaluation of
    // sum n1 ln(r1/(r1+r2)) + n2 ln(r2/(r1+r2)) with the normal-scale curve.
    EXPECT_NEAR(double(s.logLikelihood), -115.784525, 1e-6);

    LoadEngine(engine, EightMeshData());
    engine.FindStartValues();
    EXPECT_EQ(engine.LastStartSearch().referenceGear, 5);
    EXPECT_EQ(double(engine.LastStartSearch().referenceTotal), 17319);
    EXPECT_EQ(double(engine.LastStartSearch().lengthLow), 24.5);
    EXPECT_EQ(double(engine.LastStartSearch().lengthHigh), 41.5);
}

TEST(SelectivityEstimation, StartSearchWidensASingleCaughtClass)
{
    // One class caught: L1 = L2 = 20 widens by half the first midpoint step
    // (1) to 19..21.
    SelectivityEngine engine;
    LoadEngine(engine, TwoGears({18, 20, 22}, {0, 10, 0}, {0, 12, 0}));
    engine.FindStartValues();
    EXPECT_EQ(engine.LastStartSearch().referenceGear, 2);
    EXPECT_EQ(double(engine.LastStartSearch().lengthLow), 19);
    EXPECT_EQ(double(engine.LastStartSearch().lengthHigh), 21);
}

TEST(SelectivityEstimation, Fits)
{
    const struct
    {
        const char* name;
        CatchData data;
        int model;
        std::vector<double> estimates;
        double logLikelihood;
        // Two meshes: absolute; eight meshes: relative.
        double tolerance;
        bool relative;
        // BFGS iterations of R optim(start, fn, gr, method = "BFGS",
        // control = list(reltol = 1e-10)) from the same start values; more
        // than that points to a misread line search.
        int iterationsR;
    } cases[] = {
        {"two meshes", TwoMeshData(), 0, {4.122122, 3.729645}, -115.918851, 1e-6, false, 200},
        {"two meshes", TwoMeshData(), 1, {4.203665, 0.675591}, -115.681895, 1e-6, false, 200},
        {"two meshes", TwoMeshData(), 2, {3.052128, 0.167134}, -116.244021, 1e-6, false, 200},
        // The minimizer ends at k = -0.112485 = (1/m2 - 1/m1)/b; its absolute
        // value is reported.  The LL equals that of the normal location
        // model, as it must with two meshes.
        {"two meshes", TwoMeshData(), 3, {0.112485, 37.849481}, -115.918851, 1e-6, false, 200},
        {"eight meshes", EightMeshData(), 0, {5.145703, 4.596468}, -191960.328094, 1e-5, true, 9},
        {"eight meshes", EightMeshData(), 1, {5.344209, 0.851891}, -194913.835573, 1e-5, true, 6},
        {"eight meshes", EightMeshData(), 2, {3.056082, 0.153026}, -190492.499124, 1e-5, true, 11},
        {"eight meshes", EightMeshData(), 3, {0.127072, 42.227602}, -191733.281972, 1e-5, true, 13},
        // The generating curve was (5, 0.5, 6.5, 0.8, 0.25).
        {"eight meshes", EightMeshData(), 4, {4.999916, 0.499829, 6.499292, 0.800428, 0.250025},
         -186446.608987, 1e-5, true, 19},
    };
    for (FitMethod method : {FitMethod::Newton, FitMethod::VariableMetric}) {
        for (const auto& c : cases) {
            SelectivityEngine engine;
            engine.SetFitMethod(method);
            const std::string what = std::string(c.name) + " model " + std::to_string(c.model)
                                     + " method " + std::to_string(int(method));
            EXPECT_EQ(RunModel(engine, c.data, c.model), kRunConverged) << what;
            EXPECT_GE(engine.IterationCount(), 1) << what;
            EXPECT_LE(engine.IterationCount(), c.iterationsR) << what;
            ExpectEstimates(engine, c.estimates, c.tolerance, c.relative, what);
            ParamVector p{};
            std::copy(engine.Estimates().begin(), engine.Estimates().end(), p.begin());
            EXPECT_NEAR(double(engine.LogLikelihood(p, int(engine.Estimates().size()) - 1)),
                        c.logLikelihood, 1e-6)
                << what;
        }

        // Five parameters for two meshes are too many: no convergence.
        SelectivityEngine engine;
        engine.SetFitMethod(method);
        EXPECT_EQ(RunModel(engine, TwoMeshData(), kBimodalModel), kRunNotConverged);
    }
}

namespace {

// Catches of gears and lengths drawn at random around a bi-modal curve
// times a normal length distribution; mt19937 gives the same numbers
// everywhere.
CatchData RandomCatches(std::mt19937& random)
{
    const auto uniform = [&random] { return double(random()) / 4294967296.0; };
    CatchData d;
    const int gears = 2 + int(uniform() * 5);
    const int classes = 8 + int(uniform() * 25);
    const double width = 0.5 + uniform() * 1.5;
    for (int i = 0; i < classes; ++i)
        d.midpoints.push_back(10 + i * width);
    const double k1 = 3 + uniform() * 3, k2 = 0.3 + uniform() * 0.5;
    const double k3 = k1 * (1.2 + uniform() * 0.5), k4 = 0.5 + uniform(), w = uniform() * 0.5;
    const double centre = d.midpoints[std::size_t(classes / 2)], spread = classes * width / 3;
    const double fish = 50 + uniform() * 3000;
    double m = 2.5 + uniform();
    for (int j = 0; j < gears; ++j) {
        d.sizes.push_back(m);
        d.intensities.push_back(0.5 + uniform() * 1.5);
        std::vector<double> row;
        for (double l : d.midpoints) {
            const double r = std::exp(-(l - k1 * m) * (l - k1 * m) / (2 * k2 * k2 * m * m))
                             + w * std::exp(-(l - k3 * m) * (l - k3 * m) / (2 * k4 * k4 * m * m));
            const double expected = fish * d.intensities.back() * r
                                    * std::exp(-(l - centre) * (l - centre) / (2 * spread * spread));
            row.push_back(std::floor(expected * (0.7 + 0.6 * uniform()) + uniform()));
        }
        d.catches.push_back(row);
        m *= 1.1 + uniform() * 0.2;
    }
    return d;
}

// Fits the data with both methods; where the variable-metric minimizer
// converges, Newton's method must reach the same optimum.  Where it does
// not, the run ends as the minimizer's own.
void ExpectSameOptimum(const CatchData& data, int model, Extended tolerance,
                       const std::string& what)
{
    SelectivityEngine newton, variableMetric;
    variableMetric.SetFitMethod(FitMethod::VariableMetric);
    std::uint8_t status[2] = {99, 99};
    for (SelectivityEngine* engine : {&newton, &variableMetric}) {
        LoadEngine(*engine, data);
        engine->SetTolerance(tolerance);
        engine->SetModelIndex(model);
        engine->RunSelectivityEstimation(status[engine == &newton ? 0 : 1]);
    }
    if (status[1] != kRunConverged) {
        EXPECT_EQ(status[0], status[1]) << what;
        EXPECT_EQ(newton.Estimates(), variableMetric.Estimates()) << what;
        return;
    }
    ASSERT_EQ(status[0], kRunConverged) << what;
    const std::vector<Extended>& a = newton.Estimates();
    const std::vector<Extended>& b = variableMetric.Estimates();
    ASSERT_EQ(a.size(), b.size()) << what;
    for (std::size_t q = 0; q < a.size(); ++q)
        EXPECT_NEAR(double(a[q]), double(b[q]), 1e-6 * std::fabs(double(b[q]))) << what << " " << q;
    ParamVector pa{}, pb{};
    std::copy(a.begin(), a.end(), pa.begin());
    std::copy(b.begin(), b.end(), pb.begin());
    const int high = int(a.size()) - 1;
    EXPECT_NEAR(double(newton.LogLikelihood(pa, high)), double(variableMetric.LogLikelihood(pb, high)),
                1e-6)
        << what;
}

}  // namespace

TEST(SelectivityEstimation, BothFitMethodsReachTheSameOptimum)
{
    // The test data sets at the tests' tolerance and at the engine's own.
    for (Extended tolerance : {1e-10L, Minimizer::kInitialTolerance}) {
        for (const auto& [name, data] : {std::pair{"two meshes", TwoMeshData()},
                                         std::pair{"eight meshes", EightMeshData()}}) {
            for (int model = 0; model < kSelectionModelCount; ++model) {
                ExpectSameOptimum(data, model, tolerance,
                                  std::string(name) + " model " + std::to_string(model)
                                      + " tolerance " + std::to_string(double(tolerance)));
            }
        }
    }

    // Random catches, fitted with the engine's own tolerance.  The
    // bi-modal likelihood of such data can have several maxima, and the
    // two methods, taking different paths, may end on different ones; its
    // curve is compared on the eight-mesh set above.
    std::mt19937 random(20240611);
    for (int set = 0; set < 30; ++set) {
        const CatchData data = RandomCatches(random);
        for (int model = 0; model < kBimodalModel; ++model) {
            ExpectSameOptimum(data, model, Minimizer::kInitialTolerance,
                              "random set " + std::to_string(set) + " model "
                                  + std::to_string(model));
        }
    }
}

namespace {

Extended LikelihoodAtEstimates(const SelectivityEngine& engine)
{
    ParamVector p{};
    std::copy(engine.Estimates().begin(), engine.Estimates().end(), p.begin());
    return engine.LogLikelihood(p, int(engine.Estimates().size()) - 1);
}

}  // namespace

// Reference: R 4.2 optim (Nelder-Mead, then BFGS) of the same likelihood,
// tests/selectivity/reference/bimodal_second_start.R.  From 100 random
// starts it reaches two maxima: LL -11016.309838 at (4.127647, 0.156562,
// 6.013152, 0.254313, 0.502765), 86 times, and LL -25314.952921 with a
// broad first curve at k1 4.921744, k2 1.043061 and the second one beyond
// the lengths caught, 14 times; started where the grid's start ends, it
// stays at the lower one.
TEST(SelectivityEstimation, BimodalFitKeepsTheBetterOfItsTwoStarts)
{
    for (FitMethod method : {FitMethod::Newton, FitMethod::VariableMetric}) {
        SCOPED_TRACE(int(method));
        SelectivityEngine engine;
        engine.SetFitMethod(method);
        LoadEngine(engine, TwoModeData());
        engine.SetModelIndex(kBimodalModel);

        // The grid's start alone ends at the lower maximum.
        std::uint8_t status = 99;
        engine.FindStartValues();
        engine.FitFromEstimates(status);
        ASSERT_EQ(int(status), int(kRunConverged));
        EXPECT_NEAR(double(LikelihoodAtEstimates(engine)), -25314.952921, 1e-5);
        EXPECT_NEAR(double(engine.Estimates()[0]), 4.921744, 1e-4);
        EXPECT_NEAR(double(engine.Estimates()[1]), 1.043061, 1e-4);

        // The run goes on from the normal-scale fit and keeps that maximum.
        EXPECT_EQ(RunModel(engine, TwoModeData(), kBimodalModel), kRunConverged);
        // The variable-metric minimizer stops when the likelihood stops
        // changing, a few 1e-5 short of the point in w.
        ExpectEstimates(engine, {4.127647, 0.156562, 6.013152, 0.254313, 0.502765},
                        method == FitMethod::Newton ? 2e-6 : 3e-5, false, "second start");
        EXPECT_NEAR(double(LikelihoodAtEstimates(engine)), -11016.309838, 1e-5);
        EXPECT_GE(engine.IterationCount(), 1);
    }

    // Where the grid's start reaches the better maximum the run is that fit
    // itself, iterations included.
    for (const auto& [name, data] :
         {std::pair{"eight meshes", EightMeshData()}, std::pair{"two meshes", TwoMeshData()}}) {
        SCOPED_TRACE(name);
        SelectivityEngine first;
        LoadEngine(first, data);
        first.SetModelIndex(kBimodalModel);
        std::uint8_t firstStatus = 99;
        first.FindStartValues();
        first.FitFromEstimates(firstStatus);
        SelectivityEngine run;
        EXPECT_EQ(RunModel(run, data, kBimodalModel), firstStatus);
        EXPECT_EQ(run.Estimates(), first.Estimates());
        EXPECT_EQ(run.IterationCount(), first.IterationCount());
    }
}

// A trammel-net catch whose second mode is narrow: the grid's start and the
// one from the normal-scale fit both end at a lower maximum; the systematic
// starts over the caught range reach R's.  R 4.2 optim from 60
// random starts (tests/selectivity/reference/bimodal_trammel.R) reaches
// four maxima: LL -339.42 and -326.47 (21 times each), -331.54 (once) and
// the largest, -318.824483 at (4.124862, 0.438676, 5.881829, 0.067124,
// 0.131370), 17 times.
TEST(SelectivityEstimation, BimodalFitFindsANarrowSecondMode)
{
    const CatchData data = TrammelNetData();
    for (FitMethod method : {FitMethod::Newton, FitMethod::VariableMetric}) {
        SCOPED_TRACE(int(method));
        SelectivityEngine engine;
        engine.SetFitMethod(method);
        EXPECT_EQ(RunModel(engine, data, kBimodalModel), kRunConverged);
        ExpectEstimates(engine, {4.124862, 0.438676, 5.881829, 0.067124, 0.131370}, 2e-5, true,
                        "trammel net");
        EXPECT_NEAR(double(LikelihoodAtEstimates(engine)), -318.824483, 1e-5);
    }

    // The two starts of before: the grid's, and both modes on the
    // normal-scale curve.
    SelectivityEngine engine;
    LoadEngine(engine, data);
    engine.SetModelIndex(kBimodalModel);
    std::uint8_t status = 99;
    engine.FindStartValues();
    engine.FitFromEstimates(status);
    EXPECT_NEAR(double(LikelihoodAtEstimates(engine)), -326.469938, 1e-5);
    SelectivityEngine normalScale;
    ASSERT_EQ(RunModel(normalScale, data, kDefaultModel), kRunConverged);
    const Extended k1 = normalScale.Estimates()[0], k2 = normalScale.Estimates()[1];
    engine.SetEstimates({k1, k2, k1 + k2, k2, 0.2L});
    engine.FitFromEstimates(status);
    EXPECT_NEAR(double(LikelihoodAtEstimates(engine)), -326.469938, 1e-5);
}

// Seeded bi-modal catches of five meshes 4.0 .. 6.0 with two close modes
// (tests/selectivity/reference/bimodal_close_modes.py, which finds the
// maximum independently: Nelder-Mead from 200 random starts).  Both fit
// methods reach it, and a run is the same run every time.
TEST(SelectivityEstimation, BimodalFitOfCloseModesReachesTheMaximum)
{
    const struct
    {
        const char* what;
        std::vector<std::vector<double>> catches;
        std::vector<double> maximum;
        double logLikelihood;
    } cases[] = {
        {"seed 21",
         {{0, 0, 0, 0, 0, 5, 6, 16, 22, 20, 19, 6, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
          {0, 0, 0, 0, 0, 1, 2, 9, 9, 15, 27, 21, 27, 14, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
          {0, 0, 0, 0, 0, 0, 0, 0, 2, 8, 18, 19, 34, 26, 27, 25, 9, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
          {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 6, 11, 14, 24, 28, 34, 26, 19, 10, 3, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
          {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 12, 11, 21, 29, 29, 26, 19, 17, 14, 9, 3, 1, 0, 0, 0, 0, 0, 0}},
         {4.247585, 0.343497, 4.858285, 0.309901, 1.273507},
         -849.07149661},
        {"seed 22",
         {{0, 0, 0, 1, 0, 1, 6, 18, 23, 22, 24, 10, 7, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
          {0, 0, 0, 0, 0, 0, 0, 2, 5, 18, 24, 34, 22, 13, 18, 11, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
          {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 6, 14, 28, 30, 26, 18, 11, 9, 3, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
          {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, 6, 23, 21, 35, 25, 31, 19, 10, 10, 6, 2, 0, 0, 0, 0, 0, 0, 0},
          {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 4, 8, 17, 17, 23, 22, 15, 20, 10, 6, 2, 1, 1, 0, 0, 0, 0}},
         {4.674974, 0.352837, 5.394940, 0.330239, 0.326791},
         -814.42092928},
    };
    for (const auto& c : cases) {
        CatchData data;
        for (int i = 0; i < 30; ++i)
            data.midpoints.push_back(10.5 + i);
        data.sizes = {4.0, 4.5, 5.0, 5.5, 6.0};
        data.intensities = {1, 1, 1, 1, 1};
        data.catches = c.catches;
        for (FitMethod method : {FitMethod::Newton, FitMethod::VariableMetric}) {
            SCOPED_TRACE(int(method));
            SelectivityEngine engine;
            engine.SetFitMethod(method);
            EXPECT_EQ(RunModel(engine, data, kBimodalModel), kRunConverged);
            ExpectEstimates(engine, c.maximum, 1e-3, true, c.what);
            EXPECT_NEAR(double(LikelihoodAtEstimates(engine)), c.logLikelihood, 1e-5) << c.what;
            SelectivityEngine again;
            again.SetFitMethod(method);
            RunModel(again, data, kBimodalModel);
            EXPECT_EQ(again.Estimates(), engine.Estimates()) << c.what;
        }
    }
}

namespace {

// A catch of five meshes 4.0 .. 6.0 and thirty 1-cm classes from 10.5 whose
// selection curve has two close modes (the second 0.3 to 1 spread above the
// first), drawn by seed: the curve's parameters, then Poisson counts around
// it times a length distribution around 24 cm.  The generator's numbers are
// mapped by hand, as the standard distributions differ between libraries.
CatchData CloseModeCatch(std::uint32_t seed)
{
    std::mt19937 random(seed);
    const auto uniform = [&random] { return double(random()) / 4294967296.0; };
    const double k1 = 4.2 + 0.6 * uniform();
    const double k2 = 0.25 + 0.25 * uniform();
    const double k4 = 0.2 + 0.3 * uniform();
    const double k3 = k1 + (0.3 + 0.7 * uniform()) * std::max(k2, k4);
    const double w = 0.2 + 1.3 * uniform();
    CatchData d;
    for (int i = 0; i < 30; ++i)
        d.midpoints.push_back(10.5 + i);
    d.sizes = {4.0, 4.5, 5.0, 5.5, 6.0};
    d.intensities.assign(5, 1);
    for (double m : d.sizes) {
        std::vector<double> row;
        for (double l : d.midpoints) {
            const double r = std::exp(-(l - k1 * m) * (l - k1 * m) / (2 * (k2 * m) * (k2 * m)))
                             + w * std::exp(-(l - k3 * m) * (l - k3 * m) / (2 * (k4 * m) * (k4 * m)));
            const double mean = 40 * std::exp(-(l - 24) * (l - 24) / 72) * r / (1 + w);
            // Knuth's product of uniforms.
            const double limit = std::exp(-mean);
            int count = 0;
            for (double product = uniform(); product > limit; product *= uniform())
                ++count;
            row.push_back(count);
        }
        d.catches.push_back(row);
    }
    return d;
}

// The best bi-modal maximum of every start, each climbed by Newton's method
// to the run's tolerance: the grid's, the one from the normal-scale fit and
// the design's.  A maximum counts when its curve selects over lengths: each
// component at least a quarter class (0.25 cm) wide at the smallest mesh
// and weighted within 1e-4 .. 1e4 of the other; narrower ones fit the count
// of one class, and the likelihood rises without end towards them.
struct BruteForceMaximum
{
    ParamVector p{};
    Extended logLikelihood = -std::numeric_limits<Extended>::infinity();
    // Where the best start ranks after two Newton steps (0 the highest).
    int bestRank = -1;
};

BruteForceMaximum BestMaximumOfAllStarts(const CatchData& data)
{
    SelectivityEngine engine;
    LoadEngine(engine, data);
    engine.SetModelIndex(kBimodalModel);
    engine.FindStartValues();
    std::vector<std::vector<Extended>> starts{engine.Estimates()};
    SelectivityEngine normalScale;
    if (RunModel(normalScale, data, kDefaultModel) == kRunConverged) {
        const Extended k1 = normalScale.Estimates()[0], k2 = normalScale.Estimates()[1];
        starts.push_back({k1, k2, k1 + k2, k2, 0.2L});
    }
    for (const std::vector<Extended>& start : engine.SpaceFillingBimodalStarts())
        starts.push_back(start);
    engine.SelectModel();
    NewtonMaximizer newton;
    newton.SetObjective([&engine](const ParamVector& p, int high, ObjectiveTerms& terms) {
        engine.LogLikelihoodTerms(p, high, terms);
    });
    const auto selects = [](const ParamVector& p) {
        const Extended w = std::fabs(p[4]);
        return std::fabs(p[1]) * 4 >= 0.25L && std::fabs(p[3]) * 4 >= 0.25L && w >= 1e-4L && w <= 1e4L;
    };
    BruteForceMaximum best;
    std::vector<std::pair<Extended, Extended>> coarseAndFinal;
    for (const std::vector<Extended>& start : starts) {
        ParamVector p = Params({start[0], start[1], start[2], start[3], start[4]});
        Extended coarse = -std::numeric_limits<Extended>::infinity();
        Extended final = coarse;
        try {
            ParamVector q = p;
            newton.Maximize(q, 5, 1e-6L, 2);
            coarse = engine.LogLikelihood(q, 4);
            if (newton.Maximize(p, 5, 1e-10L) && selects(p)) {
                final = engine.LogLikelihood(p, 4);
                if (final > best.logLikelihood) {
                    best.logLikelihood = final;
                    best.p = p;
                }
            }
        } catch (const MxException&) {
        }
        coarseAndFinal.emplace_back(coarse, final);
    }
    // The grid's start is fitted first whatever its rank.
    std::stable_sort(coarseAndFinal.begin() + 1, coarseAndFinal.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = 0; i < coarseAndFinal.size() && best.bestRank < 0; ++i) {
        if (coarseAndFinal[i].second >= best.logLikelihood - 1e-6L)
            best.bestRank = int(i);
    }
    return best;
}

}  // namespace

// The run reaches the best maximum of all its starts, where it lies below
// a start that ranks low after the coarse steps too (seeds 7, 20, 42 and
// 133, searched for: 14, 5, 85 and 23 starts rank above it; on seeds 126
// and 161, 23 and 30 do).  Seeds 117 and 161, searched for among 200,
// have their maximum just beyond a component on a single class, and the
// climbs to it pass through one; on seed 126 the fit from the grid's
// start overflows on its way to a component on one class.  The reference
// is the brute force above.  Each seed is a case of its own: the brute
// force takes seconds a seed.
namespace {

struct CloseModeSeed
{
    std::uint32_t seed;
    // The best maximum lies below a start beyond the few best after the
    // coarse steps.
    bool rankedLow;

    friend void PrintTo(const CloseModeSeed& c, std::ostream* out) { *out << "seed " << c.seed; }
};

class BimodalFit : public testing::TestWithParam<CloseModeSeed>
{
};

TEST_P(BimodalFit, ReachesTheBestMaximumOfAllItsStarts)
{
    const std::uint32_t seed = GetParam().seed;
    const CatchData data = CloseModeCatch(seed);
    const BruteForceMaximum best = BestMaximumOfAllStarts(data);
    ASSERT_TRUE(std::isfinite(best.logLikelihood));
    EXPECT_EQ(best.bestRank > 3, GetParam().rankedLow) << "rank " << best.bestRank;

    SelectivityEngine engine;
    std::uint8_t status = 255;
    EXPECT_EQ(FailureOf([&] { status = RunModel(engine, data, kBimodalModel); }), "no error");
    ASSERT_EQ(int(status), int(kRunConverged));
    EXPECT_NEAR(double(LikelihoodAtEstimates(engine)), double(best.logLikelihood), 1e-6);
    // The run reports the smaller mode first.
    std::vector<double> expected;
    for (int q = 0; q < 5; ++q)
        expected.push_back(double(std::fabs(best.p[q])));
    if (expected[0] > expected[2])
        expected = {expected[2], expected[3], expected[0], expected[1], 1 / expected[4]};
    ExpectEstimates(engine, expected, 1e-4, true, "seed " + std::to_string(seed));
}

INSTANTIATE_TEST_SUITE_P(CloseModes, BimodalFit,
                         testing::Values(CloseModeSeed{2, false}, CloseModeSeed{7, true}, CloseModeSeed{11, false},
                                         CloseModeSeed{20, true}, CloseModeSeed{42, true}, CloseModeSeed{117, false},
                                         CloseModeSeed{126, true}, CloseModeSeed{133, true},
                                         CloseModeSeed{161, true}),
                         [](const testing::TestParamInfo<CloseModeSeed>& info) {
                             return "seed" + std::to_string(info.param.seed);
                         });

}  // namespace

TEST(SelectivityEstimation, AnalyticDerivativesMatchCentralDifferences)
{
    // Central differences (h = 1e-6 relative) of the likelihood itself for
    // the gradient and of the gradient for the Hessian; the second point of
    // each model has negative k, k1, mu1, alpha - 1 or w, where the curves
    // use absolute values.
    const struct
    {
        int model;
        ParamVector point;
    } cases[] = {
        {0, Params({4.24L, 3.294118L})},
        {0, Params({-4.1L, 3.5L})},
        {1, Params({4.24L, 0.658824L})},
        {1, Params({-4.1L, 0.7L})},
        {2, Params({2.648536L, 0.636761L})},
        {2, Params({-3.0L, 0.2L})},
        {3, Params({0.10237L, 42.418418L})},
        {3, Params({-0.11L, -30.0L})},
        {4, Params({4.028L, 0.263529L, 4.664L, 0.988235L, 0.2L})},
        {4, Params({-4.1L, 0.3L, -4.5L, 0.9L, -0.4L})},
    };
    const auto near = [](Extended analytic, Extended numeric) {
        return std::fabs(analytic - numeric) <= 1e-6L * std::max(Extended(1), std::fabs(numeric));
    };
    for (const auto& [name, data] :
         {std::pair{"two meshes", TwoMeshData()}, std::pair{"eight meshes", EightMeshData()}}) {
        SelectivityEngine engine;
        LoadEngine(engine, data);
        for (const auto& c : cases) {
            engine.SetModelIndex(c.model);
            engine.SelectModel();
            const int high = kSelectionModels[std::size_t(c.model)].parameterCount - 1;
            const std::string what = std::string(name) + " model " + std::to_string(c.model)
                                     + " point " + std::to_string(&c - cases);
            ParamVector g{};
            engine.LogLikelihoodGradient(c.point, high, g);
            // The one-pass terms of the Newton fit are those of the
            // separate functions.
            ObjectiveTerms terms;
            engine.LogLikelihoodTerms(c.point, high, terms);
            EXPECT_EQ(terms.value, engine.LogLikelihood(c.point, high)) << what;
            EXPECT_EQ(terms.gradient, g) << what;
            for (int q = 0; q <= high; ++q) {
                const Extended h = 1e-6L * std::fabs(c.point[q]);
                ParamVector up = c.point, down = c.point;
                up[q] += h;
                down[q] -= h;
                const Extended numeric =
                    (engine.LogLikelihood(up, high) - engine.LogLikelihood(down, high)) / (2 * h);
                EXPECT_TRUE(near(g[q], numeric))
                    << what << " gradient " << q << ": " << double(g[q]) << " " << double(numeric);
                ParamVector gUp{}, gDown{};
                engine.LogLikelihoodGradient(up, high, gUp);
                engine.LogLikelihoodGradient(down, high, gDown);
                for (int t = 0; t <= high; ++t) {
                    const Extended second = (gUp[t] - gDown[t]) / (2 * h);
                    EXPECT_TRUE(near(terms.hessian[t][q], second))
                        << what << " Hessian " << t << ", " << q << ": "
                        << double(terms.hessian[t][q]) << " " << double(second);
                }
            }
        }
    }
}

TEST(SelectivityEstimation, PostProcessing)
{
    SelectivityEngine engine;
    std::uint8_t status = 0;

    // The bi-modal curve is reported with the smaller mode first.
    engine.SetModelIndex(kBimodalModel);
    engine.SetEstimates({30, 0.5L, 20, 0.8L, 0.5L});
    engine.PostProcessEstimates(status);
    EXPECT_EQ(status, kRunConverged);
    EXPECT_EQ(engine.Estimates(), (std::vector<Extended>{20, 0.8L, 30, 0.5L, 2}));

    // Without a second component there is nothing to swap (and no 1/w).
    engine.SetEstimates({30, 0.5L, 20, 0.8L, 0});
    engine.PostProcessEstimates(status);
    EXPECT_EQ(status, kRunConverged);
    EXPECT_EQ(engine.Estimates(), (std::vector<Extended>{30, 0.5L, 20, 0.8L, 0}));

    // Negative values become positive.
    engine.SetModelIndex(1);
    engine.SetEstimates({-4.2L, -0.6L});
    engine.PostProcessEstimates(status);
    EXPECT_EQ(engine.Estimates(), (std::vector<Extended>{4.2L, 0.6L}));

    // A gamma alpha at or below 1 is out of range and keeps its signs.
    engine.SetModelIndex(kGammaModel);
    engine.SetEstimates({-0.5L, 0.8L});
    engine.PostProcessEstimates(status);
    EXPECT_EQ(status, kRunOutOfRange);
    EXPECT_EQ(engine.Estimates(), (std::vector<Extended>{-0.5L, 0.8L}));
}

// Where an end is refused as no maximum, checked on D1 (classes of width 2,
// caught midpoints 16..28, so from 15 to 29 with half a class either side)
// at estimates set by hand, each with its reason worked out by hand:
// - the R fit (see Fits) is a maximum;
// - k1 1, k2 0.4: the modes 5 and 6 lie 5 and 3.75 spreads (2 and 2.4)
//   below 15, though class 16 is shared (the curves there differ by e^6.4);
// - k1 2: the modes 10 and 12 lie below 15 too, but within a spread (3.4
//   and 4.1) of it: a fit may end there;
// - k1 242/60: both curves are equally high at 22, (22 - 5 k1)/5 = (6 k1 -
//   22)/6, so class 22 is shared, but the spreads 0.2 and 0.24 lie below
//   half a centimetre, a quarter of the class width;
// - k1 as fitted and k2 0.04: every class goes to one gear (the other's
//   curve lies at least e^-12 below it there);
// - k1 100: modes 500 and 600, beyond ten times the range of 12 cm;
// - a gamma alpha of 0.8 leaves the curve without a mode.
TEST(SelectivityEstimation, EndsWithoutAMaximumAreRefused)
{
    const struct
    {
        const char* what;
        int model;
        std::vector<Extended> estimates;
        FitRefusal refusal;
    } cases[] = {
        {"the fit", 1, {4.203665L, 0.675591L}, FitRefusal::None},
        {"modes far below", 1, {1, 0.4L}, FitRefusal::ModesOutsideTheCaughtLengths},
        {"modes just below", 1, {2, 0.675591L}, FitRefusal::None},
        {"narrow curves", 1, {242.0L / 60, 0.04L}, FitRefusal::SpreadBelowTheClassWidth},
        {"separated", 1, {4.203665L, 0.04L}, FitRefusal::CurvesSeparateTheCatches},
        {"far beyond", 1, {100, 0.675591L}, FitRefusal::FarBeyondTheCaughtLengths},
        {"gamma alpha", kGammaModel, {0.5L, 0.8L}, FitRefusal::GammaAlphaAtOrBelowOne},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SelectivityEngine engine;
        LoadEngine(engine, TwoMeshData());
        engine.SetModelIndex(c.model);
        engine.SelectModel();
        engine.SetEstimates(c.estimates);
        EXPECT_EQ(int(engine.RefusalOfEstimates()), int(c.refusal));
        EXPECT_EQ(SelectivityEngine::FitRefusalText(c.refusal).isEmpty(), c.refusal == FitRefusal::None);
    }
}

// Catches without a maximum: the likelihood keeps rising as a spread goes
// to 0 or the modes run below the lengths caught, and the fit stopped
// where the climb became too small to measure, as converged (deviance 0,
// r² 1; the survey's normal-location fit at k 1e-6 and sigma 0.13 cm, every
// mode below the smallest class).  Every model's run is refused.
TEST(SelectivityEstimation, CatchesWithoutAMaximumAreNotEstimable)
{
    // The disjoint catches have no maximum: a share of 1 for every class's
    // own gear would give the log-likelihood 0, and narrower curves come
    // ever nearer to it (normal scale: the two curves meet where (l - 5 k1)
    // / 5 = (8 k1 - l) / 8, at 22 cm for k1 = 3.575, between the catches).
    {
        SelectivityEngine engine;
        LoadEngine(engine, DisjointCatchData());
        engine.SelectModel();
        Extended before = -std::numeric_limits<Extended>::infinity();
        for (Extended k2 : {0.8L, 0.4L, 0.3L, 0.2L}) {
            const Extended ll = engine.LogLikelihood(Params({3.575L, k2}), 1);
            EXPECT_GT(ll, before) << double(k2);
            EXPECT_LT(ll, 0) << double(k2);
            before = ll;
        }
    }
    const struct
    {
        const char* name;
        CatchData data;
    } cases[] = {
        {"disjoint catches", DisjointCatchData()},
        {"three fish", ThreeFishData()},
        {"net numbers as sizes", NetNumberSurveyData()},
    };
    for (const auto& c : cases) {
        for (int model = 0; model < kSelectionModelCount; ++model) {
            SCOPED_TRACE(std::string(c.name) + " model " + std::to_string(model));
            // The 47 nets' bi-modal run, which climbs from a hundred starts,
            // is held through the program in
            // SelPlotApp.CatchesWithoutAMaximumAreRefusedAndNotSaved.
            if (c.data.sizes.size() > 40 && model == kBimodalModel)
                continue;
            SelectivityEngine engine;
            const std::uint8_t status = RunModel(engine, c.data, model);
            EXPECT_NE(status, kRunConverged);
            if (status == kRunOutOfRange) {
                EXPECT_NE(int(engine.RefusalOfEstimates()), int(FitRefusal::None));
            }
        }
    }
}

// Where a climb comes to a top of the likelihood that is 0 to the last bit
// (every fish to its own gear), the line it searches stays flat however far
// it goes and the bracket overflows.  Whether a run of disjoint catches
// from the grid's start comes to one depends on the last bits of exp and
// log on the machine; so the fit starts at one here: ten fish of each of
// the meshes 4 and 8 at 16 and 32 cm, k1 4 puts both modes on their fish
// (ln r exactly 0, no gradient of their own), and with k2 0.01 each curve
// is e^-20000 at the other gear's fish, so that the gradient is 1e-4924 and
// no step along it moves a bit.  That end is refused for its reason by
// either method, as any end short of it is; catches of nothing keep the
// overflow (FaultsBecomeErrors): nothing is wrong with where they end.
TEST(SelectivityEstimation, ALineWithoutAMinimumEndsWhereTheClimbCameTo)
{
    const CatchData apart{{16, 18, 20, 22, 24, 26, 28, 30, 32}, {4, 8}, {1, 1},
                          {{10, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 10}}};
    for (FitMethod method : {FitMethod::Newton, FitMethod::VariableMetric}) {
        SCOPED_TRACE(int(method));
        SelectivityEngine engine;
        LoadEngine(engine, apart);
        engine.SetFitMethod(method);
        engine.SelectModel();
        engine.SetEstimates({-4, 0.01L});
        ASSERT_EQ(engine.LogLikelihood(Params({-4, 0.01L}), 1), 0);
        std::uint8_t status = 99;
        engine.FitFromEstimates(status);
        EXPECT_EQ(status, kRunOutOfRange);
        EXPECT_EQ(int(engine.RefusalOfEstimates()), int(FitRefusal::CurvesSeparateTheCatches));
        // Made positive as every refused end is.
        EXPECT_EQ(engine.Estimates(), (std::vector<Extended>{4, 0.01L}));
    }
}

TEST(SelectivityEstimation, CurveEdgeCases)
{
    SelectivityEngine engine;
    LoadEngine(engine, TwoMeshData());

    // Normal scale with k2 = 0 selects every length fully.
    engine.SelectModel();
    EXPECT_EQ(double(engine.SelectionValue(2, 3, Params({4, 0}))), 1.0);

    // An index above 4 leaves the installed curves alone.
    engine.SetModelIndex(kGammaModel);
    engine.SelectModel();
    engine.SetModelIndex(7);
    engine.SelectModel();
    EXPECT_EQ(engine.InstalledCurve(), kGammaModel);

    // Catches of 1e-10 and less take no part in the likelihood.
    engine.SetModelIndex(1);
    engine.SelectModel();
    const ParamVector p = Params({4.2L, 0.67L});
    engine.SetCatch(1, 1, 0);
    const Extended without = engine.LogLikelihood(p, 1);
    engine.SetCatch(1, 1, 1e-10);
    EXPECT_EQ(engine.LogLikelihood(p, 1), without);
    engine.SetCatch(1, 1, 2e-10);
    EXPECT_NE(engine.LogLikelihood(p, 1), without);
}

TEST(SelectivityEstimation, FaultsBecomeErrors)
{
    // A zero divisor in a curve ends the evaluation with a message instead
    // of a NaN estimate.
    SelectivityEngine engine;
    LoadEngine(engine, TwoMeshData());
    engine.SetModelIndex(kGammaModel);
    engine.SelectModel();
    EXPECT_EQ(FailureOf([&] { engine.LogLikelihood(Params({0, 42}), 1); }),
              "Floating point division by zero");

    LoadEngine(engine, TwoMeshData());
    engine.SetGearSize(2, 0);
    for (int model : {2, 3}) {
        engine.SetModelIndex(model);
        std::uint8_t status = 99;
        EXPECT_EQ(FailureOf([&] { engine.RunSelectivityEstimation(status); }),
                  "Floating point division by zero")
            << "model " << model;
        EXPECT_EQ(status, 99) << "model " << model;
    }

    // A NaN in the stored data.
    LoadEngine(engine, TwoMeshData());
    engine.SetModelIndex(1);
    engine.SetCatch(1, 3, std::numeric_limits<double>::quiet_NaN());
    std::uint8_t status = 99;
    EXPECT_EQ(FailureOf([&] { engine.RunSelectivityEstimation(status); }),
              "Invalid floating point operation");
    EXPECT_EQ(status, 99);

    // All catches 0: every grid point has LL 0 and the first one is the
    // start, but the flat line cannot be bracketed.
    LoadEngine(engine, TwoGears({16, 18, 20, 22, 24, 26, 28}, std::vector<double>(7, 0.0),
                                std::vector<double>(7, 0.0)));
    EXPECT_EQ(FailureOf([&] { engine.RunSelectivityEstimation(status); }), "Floating point overflow");
    EXPECT_EQ(status, 99);
    EXPECT_EQ(double(engine.LastStartSearch().logLikelihood), 0);
    // Equal totals keep gear 2 (m = 6); both bounds fall on class 1 and
    // widen to 15..17.
    EXPECT_EQ(engine.LastStartSearch().referenceGear, 2);
    EXPECT_NEAR(double(engine.LastStartSearch().k1), 15.4 / 6, 1e-15);
    EXPECT_NEAR(double(engine.LastStartSearch().k2), 2.0 / 36, 1e-15);
    // The bi-modal fit from the grid's start overflows the same way, and
    // no other start has a maximum to take its place: the fault stands.
    engine.SetModelIndex(kBimodalModel);
    EXPECT_EQ(FailureOf([&] { engine.RunSelectivityEstimation(status); }), "Floating point overflow");
    EXPECT_EQ(status, 99);
}

TEST(SelectivityEstimation, BadInput)
{
    SelectivityEngine engine;
    for (auto [gears, classes] : {std::pair{0, 5}, {3, 0}, {-1, 4}, {2, 70000}}) {
        EXPECT_FALSE(engine.AllocateEstimation(gears, classes)) << gears << " x " << classes;
        EXPECT_EQ(engine.GearCount(), 0);
        EXPECT_EQ(engine.ClassCount(), 0);
    }

    // Fewer than two gears or no classes: the run does nothing.
    std::uint8_t status = 77;
    engine.RunSelectivityEstimation(status);
    ASSERT_TRUE(engine.AllocateEstimation(1, 5));
    engine.RunSelectivityEstimation(status);
    EXPECT_EQ(status, 77);

    // A single length class has no second midpoint for the start search.
    LoadEngine(engine, TwoGears({20}, {3}, {0}));
    const std::vector<Extended> before = engine.Estimates();
    EXPECT_EQ(FailureOf([&] { engine.RunSelectivityEstimation(status); }),
              "At least 2 length classes are required to run selectivity.");
    EXPECT_EQ(status, 77);
    EXPECT_EQ(engine.Estimates(), before);

    EXPECT_THROW(engine.SetCatch(3, 1, 1), MxException);
    EXPECT_THROW(engine.SetLengthMidpoint(2, 1), MxException);
}
