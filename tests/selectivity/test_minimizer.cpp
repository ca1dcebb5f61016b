#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "selectivity/Minimizer.h"

// The expected values are worked by hand from the algorithm's steps or are
// the known optima of the test functions.

namespace {

class RecordingListener : public IIterationProgress
{
public:
    void ReportIteration(int iteration) override { told.push_back(iteration); }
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
