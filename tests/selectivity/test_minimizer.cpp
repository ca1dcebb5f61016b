#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "selectivity/Minimizer.h"
#include "selectivity/NewtonMaximizer.h"
#include "selectivity/SelectivityEngine.h"
#include "tests/selectivity/SelectivityData.h"

// The expected values are worked by hand from the algorithm's steps or are
// the known optima of the test functions.

namespace {

class RecordingListener : public IIterationProgress
{
public:
    void ReportIteration(int iteration) override { told.push_back(iteration); }
    void ReportSearch(SearchPass, int, int) override {}
    std::vector<int> told;
};

std::string FloatingPointFailureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EFloatingPointError& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

TEST(Minimizer, BracketAndBrentOnParabolas)
{
    // (x - 5)^2 from (0, 1): a golden step to 2.618..., the parabola hits 5
    // beyond C, one more golden step to 5 + GOLD (5 - 2.618...).
    Extended a = 0, b = 1, c = 0, fa, fb, fc;
    BracketMinimum([](Extended x) { return (x - 5) * (x - 5); }, a, b, c, fa, fb, fc);
    EXPECT_NEAR(double(a), 2.61803398874989, 1e-13);
    EXPECT_NEAR(double(b), 5.0, 1e-13);
    EXPECT_NEAR(double(c), 8.85410196624968, 1e-13);
    EXPECT_NEAR(double(fb), 0.0, 1e-20);

    // Brent inside (0, 1, 2) with the minimum at the middle point: every
    // trial is worse, so X stays exactly 1.
    Extended xMin = -1;
    bool converged = false;
    const Extended f = BrentMinimize([](Extended x) { return (x - 1) * (x - 1); }, 0, 1, 2, 1e-4L,
                                     xMin, converged);
    EXPECT_TRUE(converged);
    EXPECT_EQ(double(xMin), 1.0);
    EXPECT_EQ(double(f), 0.0);
}

TEST(Minimizer, MaximisesSmoothObjectives)
{
    struct Case
    {
        const char* name;
        Minimizer::Objective objective;
        Minimizer::Gradient gradient;
        ParamVector start;
        double x0, x1, tolerance;
    };
    const Case cases[] = {
        // -[(p0 - 3)^2 + 10 (p1 + 1)^2] has its maximum at (3, -1).
        {"quadratic",
         [](const ParamVector& p, int) {
             return -((p[0] - 3) * (p[0] - 3) + 10 * (p[1] + 1) * (p[1] + 1));
         },
         [](const ParamVector& p, int, ParamVector& g) {
             g[0] = -2 * (p[0] - 3);
             g[1] = -20 * (p[1] + 1);
         },
         {0, 0, 0, 0, 0}, 3, -1, 1e-5},
        // Rosenbrock from (-1.2, 1): optimum (1, 1) (R optim, BFGS, gives
        // 0.9998, 0.9996 with its default tolerance).
        {"rosenbrock",
         [](const ParamVector& p, int) {
             return -(100 * (p[1] - p[0] * p[0]) * (p[1] - p[0] * p[0]) + (1 - p[0]) * (1 - p[0]));
         },
         [](const ParamVector& p, int, ParamVector& g) {
             g[0] = 400 * p[0] * (p[1] - p[0] * p[0]) + 2 * (1 - p[0]);
             g[1] = -200 * (p[1] - p[0] * p[0]);
         },
         {-1.2L, 1, 0, 0, 0}, 1, 1, 1e-4},
    };
    for (const Case& c : cases) {
        Minimizer minimizer;
        minimizer.SetObjective(c.objective, c.gradient);
        minimizer.SetTolerance(1e-10L);
        ParamVector p = c.start;
        EXPECT_TRUE(minimizer.MinimizeObjective(p, 1)) << c.name;
        EXPECT_NEAR(double(p[0]), c.x0, c.tolerance) << c.name;
        EXPECT_NEAR(double(p[1]), c.x1, c.tolerance) << c.name;
    }
}

TEST(Minimizer, ListenerIsToldEveryIteration)
{
    Minimizer minimizer;
    EXPECT_EQ(minimizer.Tolerance(), 1e-20L);
    minimizer.SetObjective(
        [](const ParamVector& p, int) {
            return -(100 * (p[1] - p[0] * p[0]) * (p[1] - p[0] * p[0]) + (1 - p[0]) * (1 - p[0]));
        },
        [](const ParamVector& p, int, ParamVector& g) {
            g[0] = 400 * p[0] * (p[1] - p[0] * p[0]) + 2 * (1 - p[0]);
            g[1] = -200 * (p[1] - p[0] * p[0]);
        });
    minimizer.SetTolerance(1e-10L);
    RecordingListener listener;
    minimizer.SetProgressListener(&listener);
    ParamVector p{-1.2L, 1, 0, 0, 0};
    minimizer.MinimizeObjective(p, 1);
    ASSERT_GE(listener.told.size(), 2u);
    for (std::size_t i = 0; i < listener.told.size(); ++i)
        EXPECT_EQ(listener.told[i], int(i) + 1);
    EXPECT_EQ(minimizer.IterationCount(), listener.told.back());
}

TEST(Minimizer, LinesWithoutMinimumOverflow)
{
    // An objective that rises without bound (its negative falls along the
    // search line) and a flat one, whose bracket never closes, both end in
    // the bracket guard.
    const struct
    {
        const char* name;
        Minimizer::Objective objective;
        Minimizer::Gradient gradient;
    } cases[] = {
        {"unbounded", [](const ParamVector& p, int) { return p[0] + p[1]; },
         [](const ParamVector&, int, ParamVector& g) { g[0] = g[1] = 1; }},
        {"flat", [](const ParamVector&, int) { return Extended(7); },
         [](const ParamVector&, int, ParamVector& g) { g[0] = g[1] = 0; }},
    };
    for (const auto& c : cases) {
        Minimizer minimizer;
        minimizer.SetObjective(c.objective, c.gradient);
        minimizer.SetTolerance(1e-10L);
        ParamVector p{};
        EXPECT_EQ(FloatingPointFailureOf([&] { minimizer.MinimizeObjective(p, 1); }), "Floating point overflow")
            << c.name;
    }

    // A line that falls towards minus infinity never meets the C > 1.1e1000
    // guard; it must end at the first abscissa that is no longer finite.
    Extended a = 0, b = 1, c = 0, fa, fb, fc;
    EXPECT_EQ(FloatingPointFailureOf([&] { BracketMinimum([](Extended x) { return x; }, a, b, c, fa, fb, fc); }),
              "Floating point overflow");
}

namespace {

// -(x^2 - 1)^2 - y^2: maxima at (+-1, 0), a saddle at (0, 0).
void DoubleHump(const ParamVector& p, int, ObjectiveTerms& t)
{
    const Extended x = p[0], y = p[1];
    t.value = -(x * x - 1) * (x * x - 1) - y * y;
    t.gradient = {-4 * x * (x * x - 1), -2 * y, 0, 0, 0};
    t.hessian = {};
    t.hessian[0][0] = -(12 * x * x - 4);
    t.hessian[1][1] = -2;
}

// The negative Rosenbrock function; maximum 0 at (1, 1).
void NegativeRosenbrock(const ParamVector& p, int, ObjectiveTerms& t)
{
    const Extended x = p[0], y = p[1];
    t.value = -(100 * (y - x * x) * (y - x * x) + (1 - x) * (1 - x));
    t.gradient = {400 * x * (y - x * x) + 2 * (1 - x), -200 * (y - x * x), 0, 0, 0};
    t.hessian = {};
    t.hessian[0][0] = 400 * y - 1200 * x * x - 2;
    t.hessian[0][1] = t.hessian[1][0] = 400 * x;
    t.hessian[1][1] = -200;
}

}  // namespace

TEST(NewtonMaximizer, ReachesTheMaximum)
{
    struct Case
    {
        const char* name;
        NewtonMaximizer::Evaluate evaluate;
        ParamVector start;
        int n;
        std::vector<double> optimum;
        int iterationCap;
    };
    const Case cases[] = {
        // One full step reaches the top of a quadratic; the next finds
        // nothing more.
        {"quadratic",
         [](const ParamVector& p, int, ObjectiveTerms& t) {
             t.value = -((p[0] - 3) * (p[0] - 3) + 10 * (p[1] + 1) * (p[1] + 1)
                         + (p[0] - 3) * (p[1] + 1) + p[2] * p[2]);
             t.gradient = {-(2 * (p[0] - 3) + (p[1] + 1)), -(20 * (p[1] + 1) + (p[0] - 3)),
                           -2 * p[2], 0, 0};
             t.hessian = {};
             t.hessian[0] = {-2, -1, 0, 0, 0};
             t.hessian[1] = {-1, -20, 0, 0, 0};
             t.hessian[2][2] = -2;
         },
         {0, 0, 5, 0, 0}, 3, {3, -1, 0}, 2},
        {"rosenbrock", NegativeRosenbrock, {-1.2L, 1, 0, 0, 0}, 2, {1, 1}, 30},
        // The start lies between the humps, where the function curves up in
        // x: the step must still go uphill, to the hump on the rising side.
        {"from near a saddle", DoubleHump, {0.1L, 0.5L, 0, 0, 0}, 2, {1, 0}, 30},
        {"from the other side", DoubleHump, {-0.2L, -0.5L, 0, 0, 0}, 2, {-1, 0}, 30},
    };
    for (const Case& c : cases) {
        NewtonMaximizer newton;
        newton.SetObjective(c.evaluate);
        RecordingListener listener;
        newton.SetProgressListener(&listener);
        ParamVector p = c.start;
        EXPECT_TRUE(newton.Maximize(p, c.n, 1e-20L)) << c.name;
        for (int i = 0; i < c.n; ++i)
            EXPECT_NEAR(double(p[i]), c.optimum[std::size_t(i)], 1e-12) << c.name << " " << i;
        EXPECT_LE(newton.IterationCount(), c.iterationCap) << c.name;
        ASSERT_FALSE(listener.told.empty()) << c.name;
        for (std::size_t i = 0; i < listener.told.size(); ++i)
            EXPECT_EQ(listener.told[i], int(i) + 1) << c.name;
        EXPECT_EQ(newton.IterationCount(), listener.told.back()) << c.name;
    }
}

// A climb taken one iteration at a time, the terms of its point handed on,
// goes the way of the climb in one call, bit for bit: on the test
// functions and on the bi-modal likelihood of the generated two-mode catch
// from the space-filling starts.
TEST(NewtonMaximizer, AClimbInPartsIsTheClimbInOne)
{
    struct Case
    {
        const char* name;
        NewtonMaximizer::Evaluate evaluate;
        ParamVector start;
        int n;
    };
    std::vector<Case> cases = {
        {"rosenbrock", NegativeRosenbrock, {-1.2L, 1, 0, 0, 0}, 2},
        {"from near a saddle", DoubleHump, {0.1L, 0.5L, 0, 0, 0}, 2},
    };
    SelectivityEngine engine;
    LoadEngine(engine, TwoModeData());
    engine.SetModelIndex(kBimodalModel);
    engine.SelectModel();
    const auto likelihood = [&engine](const ParamVector& p, int high, ObjectiveTerms& t) {
        engine.LogLikelihoodTerms(p, high, t);
    };
    const std::vector<std::vector<Extended>> starts = engine.SpaceFillingBimodalStarts();
    ASSERT_GE(starts.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        ParamVector p{};
        std::copy(starts[i].begin(), starts[i].end(), p.begin());
        cases.push_back({"two-mode catch", likelihood, p, 5});
    }
    int converged = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewtonMaximizer newton;
        newton.SetObjective(c.evaluate);
        constexpr int kCap = 40;
        ParamVector inOne = c.start;
        bool oneConverged = false;
        try {
            oneConverged = newton.Maximize(inOne, c.n, 1e-10L, kCap);
        } catch (const EFloatingPointError&) {
            continue;
        }
        ParamVector inParts = c.start;
        ObjectiveTerms terms;
        c.evaluate(inParts, c.n - 1, terms);
        bool partsConverged = false;
        for (int its = 0; its < kCap && !partsConverged; ++its) {
            const ParamVector before = inParts;
            partsConverged = newton.Maximize(inParts, c.n, 1e-10L, 1, terms);
            if (!partsConverged && inParts == before)
                break;
        }
        EXPECT_EQ(partsConverged, oneConverged);
        EXPECT_EQ(inParts, inOne);
        ObjectiveTerms there;
        c.evaluate(inParts, c.n - 1, there);
        EXPECT_EQ(terms.value, there.value);
        converged += oneConverged;
    }
    // The climbs reach maxima, not only their first steps.
    EXPECT_GE(converged, 6);
}

// The engine's climbs take only the value at a trial point and the terms
// of the point taken from the curves kept there (the last two trial
// points'): every climb from the design's starts ends where the climb
// that takes each value and each point's terms afresh ends, after as many
// iterations, bit for bit.
TEST(NewtonMaximizer, KeptCurvesClimbAsCurvesTakenAfresh)
{
    const std::vector<std::pair<const char*, CatchData>> catches = {
        {"two modes", TwoModeData()}, {"trammel net", TrammelNetData()}, {"eight meshes", EightMeshData()}};
    int converged = 0;
    for (const auto& [name, data] : catches) {
        for (const int model : {1, kBimodalModel}) {
            SCOPED_TRACE(std::string(name) + (model == kBimodalModel ? ", bi-modal" : ", normal scale"));
            SelectivityEngine engine, afresh;
            LoadEngine(engine, data);
            LoadEngine(afresh, data);
            engine.SetModelIndex(kBimodalModel);
            engine.FindStartValues();
            const std::vector<std::vector<Extended>> starts = engine.SpaceFillingBimodalStarts();
            ASSERT_GE(starts.size(), 10u);
            for (SelectivityEngine* e : {&engine, &afresh}) {
                e->SetModelIndex(model);
                e->SelectModel();
            }
            const int n = model == kBimodalModel ? 5 : 2;
            NewtonMaximizer plain, fast;
            // LogLikelihood keeps no curves, so the terms take theirs anew.
            plain.SetObjective(
                [&afresh](const ParamVector& p, int high, ObjectiveTerms& t) { afresh.LogLikelihoodTerms(p, high, t); },
                [&afresh](const ParamVector& p, int high) { return afresh.LogLikelihood(p, high); });
            fast.SetObjective(
                [&engine](const ParamVector& p, int high, ObjectiveTerms& t) { engine.LogLikelihoodTerms(p, high, t); },
                [&engine](const ParamVector& p, int high) { return engine.TrialLogLikelihood(p, high); });
            for (const std::vector<Extended>& start : starts) {
                ParamVector byPlain{}, byFast{};
                std::copy(start.begin(), start.begin() + n, byPlain.begin());
                byFast = byPlain;
                bool plainConverged = false, fastConverged = false;
                try {
                    plainConverged = plain.Maximize(byPlain, n, 1e-10L, 40);
                } catch (const EFloatingPointError&) {
                    EXPECT_THROW(fast.Maximize(byFast, n, 1e-10L, 40), EFloatingPointError);
                    continue;
                }
                fastConverged = fast.Maximize(byFast, n, 1e-10L, 40);
                EXPECT_EQ(fastConverged, plainConverged);
                EXPECT_EQ(byFast, byPlain);
                EXPECT_EQ(fast.IterationCount(), plain.IterationCount());
                converged += plainConverged;
            }
        }
    }
    // The climbs reach maxima, not only their first steps.
    EXPECT_GE(converged, 100);
}

TEST(NewtonMaximizer, FaultsAndObjectivesWithoutMaximum)
{
    // ln x - x has its maximum at 1.  From 3 the first Newton step lands on
    // -3, where the logarithm faults: the step is shortened instead.
    const auto logMinusX = [](const ParamVector& p, int, ObjectiveTerms& t) {
        if (p[0] <= 0)
            throw EFloatingPointError(fpmsg::kInvalid);
        t.value = std::log(p[0]) - p[0];
        t.gradient = {1 / p[0] - 1, 0, 0, 0, 0};
        t.hessian = {};
        t.hessian[0][0] = -1 / (p[0] * p[0]);
    };
    NewtonMaximizer newton;
    newton.SetObjective(logMinusX);
    ParamVector p{3, 0, 0, 0, 0};
    EXPECT_TRUE(newton.Maximize(p, 1, 1e-20L));
    EXPECT_NEAR(double(p[0]), 1.0, 1e-15);

    // A fault at the first point goes to the caller.
    p = {-1, 0, 0, 0, 0};
    EXPECT_EQ(FloatingPointFailureOf([&] { newton.Maximize(p, 1, 1e-20L); }),
              "Invalid floating point operation");

    // A plane rises without end and a flat function has no maximum: no
    // convergence, and no fault either.
    const NewtonMaximizer::Evaluate noMaximum[] = {
        [](const ParamVector& q, int, ObjectiveTerms& t) {
            t = {};
            t.value = q[0] + q[1];
            t.gradient = {1, 1, 0, 0, 0};
        },
        [](const ParamVector&, int, ObjectiveTerms& t) {
            t = {};
            t.value = 7;
        },
    };
    for (const auto& evaluate : noMaximum) {
        newton.SetObjective(evaluate);
        p = {};
        EXPECT_FALSE(newton.Maximize(p, 2, 1e-10L));
    }
}
