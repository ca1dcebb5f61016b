#include <cmath>

#include <gtest/gtest.h>

#include "core/numerics/Seawater.h"
#include "tests/charts/TrendFixture.h"

namespace {

using namespace TrendData;

struct FitCase {
    const char* what;
    int type = 0;
    bool analytic = true;
    int order = 2;
    bool fixedIntercept = false;
    double intercept = 0;
    bool fixedAsymptote = false;
    int weightPower = 0;
    std::vector<double> x{}, y{}, n{};
    std::vector<double> parameters{};
    // NaN: not checked.
    double r2 = kNaN, s2 = kNaN, seb = kNaN, p = kNaN, ssq = kNaN;
    double tolerance = 1e-5;
};

std::vector<double> SteinhartHartResistances()
{
    return {1000, 2000, 5000, 10000, 20000, 50000, 100000};
}

std::vector<double> SteinhartHartTemperatures(bool fourTerms)
{
    std::vector<double> t;
    for (double r : SteinhartHartResistances())
        t.push_back(fourTerms ? SteinhartHart4(0.0012, 0.00022, 2e-6, 1.2e-7, r)
                              : SteinhartHart3(0.0011, 0.00024, 1e-7, r));
    return t;
}

TEST(TrendFit, FitsOfEveryKindAgainstIndependentValues)
{
    const FitCase cases[] = {
        // summary(lm(y ~ x))
        {.what = "linear", .x = kLinearX, .y = kLinearY, .parameters = {0.05, 1.99},
         .r2 = 0.997305, .s2 = 0.0356667, .seb = 0.0597216, .p = 5.9415e-05},
        // lm(y ~ log(x)); SE b of that regression, s2, R2 and P of the curve
        {.what = "logarithmic", .type = 1, .x = kLogX, .y = kLogY, .parameters = {0.96, 2.149616},
         .r2 = 0.995918, .s2 = 0.0303333, .seb = 0.0794574, .p = 1.10831e-04},
        // lm(log(y) ~ log(x)); raw-scale R2, s2, P: python (t tail with 3 df
        // in closed form); SE b of the log-log regression
        {.what = "power", .type = 2, .x = kPowerX, .y = kPowerY,
         .parameters = {0.0132500, 2.958749}, .r2 = 0.9999275, .s2 = 1.41873, .seb = 0.0109947,
         .p = 2.6224e-07},
        // lm(log(y) ~ x), all on the log scale
        {.what = "exponential", .type = 3, .x = kExpX, .y = kExpY,
         .parameters = {100.316, -0.4923866}, .r2 = 0.9998706, .s2 = 1.04579e-04,
         .seb = 0.00323386, .p = 6.2467e-07},
        // lm(I(log(y) - log(100)) ~ 0 + x)
        {.what = "exponential through 100", .type = 3, .fixedIntercept = true, .intercept = 100,
         .x = kExpX, .y = kExpY, .parameters = {100, -0.4913340}},
        // summary(lm(y ~ 0 + x))
        {.what = "linear through 0", .fixedIntercept = true, .x = kLinearX, .y = kLinearY,
         .parameters = {0, 2.003636}, .s2 = 0.0273182, .seb = 0.0222866},
        // lm(y ~ x + I(x^2)); P: its overall F test on (2, 3) df
        // (trend_reference.R; the variance ratio on (5, 3) df gave 9.9238e-06);
        // SEb: the "Std. Error" of the x coefficient (sqrt(s2 / Sxx),
        // 0.0589361, was no coefficient's error)
        {.what = "polynomial", .type = 4, .x = kPolyX, .y = kPolyY,
         .parameters = {0.21, -0.1046429, 1.0125}, .r2 = 0.99965918, .s2 = 0.0607857,
         .seb = 0.288538939118718, .p = 2.92423443209378e-06, .tolerance = 2e-5},
        // nls(y ~ A/(1 + exp(b - a*x))): s2 = deviance / (n - 3) and the
        // "Std. Error" of b of its summary; R2 adjusted for the 3
        // parameters and its F test on (2, 5) df: trend_reference.R (the
        // adjustment by n - 4 gave 0.99940614; s2 by n - 2 gave 7.08377e-05
        // and the straight line's SE b 2.59739e-4)
        {.what = "logistic", .type = 6, .analytic = false, .x = kLogisticX, .y = kLogisticY,
         .parameters = {0.279484, 7.21424, 0.990643}, .r2 = 0.999524915260339,
         .s2 = 8.5005269377575e-05, .seb = 0.197186877550426, .p = 2.12132696340386e-09,
         .ssq = 4.25026e-4},
        // nls(y ~ 1/(1 + exp(b - a*x)))
        {.what = "logistic, asymptote 1", .type = 6, .analytic = false, .fixedAsymptote = true,
         .x = kLogisticX, .y = kLogisticY, .parameters = {0.273392, 7.085203}, .ssq = 5.74927e-4},
        // nls(..., weights = N)
        {.what = "logistic weighted by N", .type = 6, .analytic = false, .weightPower = 1,
         .x = kLogisticX, .y = kLogisticY, .n = kLogisticN,
         .parameters = {0.280695, 7.233512, 0.987910}},
        // nls(y/sum(y) ~ exp(-(x-m)^2/(2*s^2))/(s*2.5066))
        {.what = "standard normal", .type = 7, .analytic = false, .x = kNormalX, .y = kNormalY,
         .parameters = {23.932139, 1.602221}, .ssq = 2.19103e-05},
        // the same, shifted to a start mean of 0
        {.what = "standard normal about 0", .type = 7, .analytic = false,
         .x = {-4, -3, -2, -1, 0, 1, 2, 3, 4}, .y = kNormalY,
         .parameters = {-0.067861, 1.602221}, .ssq = 2.19103e-05},
        // lm(y ~ x, weights = N)
        {.what = "iterative linear weighted by N", .analytic = false, .weightPower = 1,
         .x = kLinearX, .y = kLinearY, .n = {10, 1, 1, 1, 10},
         .parameters = {0.0862672, 1.998780}},
        // the generating values of the data
        {.what = "Steinhart-Hart 1", .type = 11, .analytic = false,
         .x = SteinhartHartResistances(), .y = SteinhartHartTemperatures(false),
         .parameters = {0.0011, 0.00024, 1e-7}, .tolerance = 1e-6},
        {.what = "Steinhart-Hart 2", .type = 12, .analytic = false,
         .x = SteinhartHartResistances(), .y = SteinhartHartTemperatures(true),
         // the last two terms are nearly collinear in ln R, so the data pin
         // them down less sharply than in the three-term curve
         .parameters = {0.0012, 0.00022, 2e-6, 1.2e-7}, .tolerance = 1e-3},
        // python: the smaller simplex minimum on the proportions from the
        // fit's start and from the points' moments; R's optim from 200
        // random starts agrees.  From the fit's start alone it stopped at
        // the lower minimum (25.7563801, 2.86643434, 0.819378635), SSQ
        // 0.000932016829: fifty times the normal curve's.
        {.what = "skewed normal", .type = 8, .analytic = false, .x = kNormalX, .y = kNormalY,
         .parameters = {23.943035, 1.60233117, 0.013203373}, .ssq = 1.94700325e-05},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        TrendFit fit(c.type, c.analytic);
        fit.trend->SetPolynomialOrder(c.order);
        fit.trend->SetHasFixedIntercept(c.fixedIntercept);
        fit.trend->SetFixedIntercept(c.intercept);
        fit.trend->SetHasFixedAsymptote(c.fixedAsymptote);
        fit.trend->SetFixedAsymptote(1);
        const MxTrendInstance& result = fit.Fit(c.x, c.y, c.n, c.weightPower);
        ASSERT_EQ(result.GetParameters().GetCount(), static_cast<int>(c.parameters.size()));
        for (size_t i = 0; i < c.parameters.size(); ++i) {
            const double expected = c.parameters[i];
            if (expected == 0)
                EXPECT_EQ(result.GetParameter(static_cast<int>(i)), 0);
            else
                ExpectRel("p" + std::to_string(i + 1), result.GetParameter(static_cast<int>(i)),
                          expected, c.tolerance);
        }
        if (!std::isnan(c.r2))
            ExpectRel("R2", result.GetR2(), c.r2);
        if (!std::isnan(c.s2))
            ExpectRel("s2", result.GetResidualVariance(), c.s2);
        if (!std::isnan(c.seb))
            ExpectRel("SEb", result.GetSEb(), c.seb);
        if (!std::isnan(c.p))
            ExpectRel("P", result.GetP(), c.p, 1e-4);
        if (!std::isnan(c.ssq))
            ExpectRel("SSQ", result.GetFinalSSQ(), c.ssq);
    }
}

}  // namespace

namespace {

TEST(TrendFit, SlopeTestedAgainstAValue)
{
    TrendFit fit(0);
    fit.trend->SetHasTestSlope(true);
    fit.trend->SetTestSlope(2);
    // 2 * pt(-|1.99 - 2| / 0.0597216, 3) = 2 * pt(-0.16744, 3) (R)
    ExpectRel("P against 2", fit.Fit(kLinearX, kLinearY).GetP(), 0.8776718, 1e-6);
    // A slope of 0 to test against is the F test of the regression.
    fit.trend->SetTestSlope(0);
    ExpectRel("P against 0", fit.Fit(kLinearX, kLinearY).GetP(), 5.9415e-05, 1e-4);
}

TEST(TrendFit, ZeroYExcludedFromPowerFit)
{
    std::vector<double> x = kPowerX, y = kPowerY;
    x.push_back(35);
    y.push_back(0);
    TrendFit fit(2);
    // ln 0 has no value: no fit (it entered as -103.21 and wrecked the
    // exponent).
    EXPECT_TRUE(std::isnan(fit.Fit(x, y).GetParameter(1)));
    fit.trend->SetExcludeZeroY(true);
    EXPECT_TRUE(fit.trend->IsExcludedPoint(35, 0));
    const MxTrendInstance& result = fit.Fit(x, y);
    EXPECT_EQ(result.GetPointCount(), 5);
    // lm(log(y) ~ log(x)) over the five other points (R)
    ExpectRel("p1", result.GetParameter(0), 0.0132500);
    ExpectRel("p2", result.GetParameter(1), 2.958749);
}

TEST(TrendFit, ExponentialThroughFixedInterceptLeavesTheSetting)
{
    TrendFit fit(3);
    fit.trend->SetHasFixedIntercept(true);
    fit.trend->SetFixedIntercept(100);
    fit.Fit(kExpX, kExpY);
    EXPECT_EQ(fit.trend->GetFixedIntercept(), 100);

    // No logarithm of the intercept or of a y: no fit, nothing raised.
    struct {
        double intercept;
        double firstY;
    } const undefined[] = {{-5, 100}, {0, 100}, {100, 0}, {100, -3}};
    for (const auto& c : undefined) {
        fit.trend->SetFixedIntercept(c.intercept);
        std::vector<double> y = kExpY;
        y[0] = c.firstY;
        const MxTrendInstance& result = fit.Fit(kExpX, y);
        EXPECT_EQ(fit.trend->GetFixedIntercept(), c.intercept);
        EXPECT_TRUE(std::isnan(result.GetParameter(0))) << c.intercept << " " << c.firstY;
        EXPECT_TRUE(std::isnan(result.GetParameter(1))) << c.intercept << " " << c.firstY;
    }
}

TEST(TrendFit, IterativeFitThroughFixedIntercept)
{
    // y - 0 = b x by nonlinear least squares is lm(y ~ 0 + x): b 2.003636 (R).
    TrendFit fit(0, false);
    fit.trend->SetHasFixedIntercept(true);
    const MxTrendInstance& result = fit.Fit(kLinearX, kLinearY);
    ASSERT_EQ(result.GetParameters().GetCount(), 1);
    EXPECT_EQ(result.GetIntercept(), 0);
    ExpectRel("slope", result.GetSlope(), 2.003636);
    ExpectRel("value at 2", result.EvaluateScaled(2), 2 * 2.003636);
}

TEST(TrendFit, EvaluationCap)
{
    // An exponential decay has a negative start value for its rate, which
    // counts by its size: the fit converges well within the cap (it ran to
    // the cap) at nls(y ~ a*exp(b*x)): 100.2101, -0.491026, SSQ 0.783357 (R).
    TrendFit decay(3, false);
    const MxTrendInstance& result = decay.Fit(kExpX, kExpY);
    EXPECT_LT(result.GetIterations(), 20000);
    EXPECT_TRUE(result.GetConverged());
    ExpectRel("a", result.GetParameter(0), 100.2101);
    ExpectRel("b", result.GetParameter(1), -0.491026);
    ExpectRel("SSQ", result.GetFinalSSQ(), 0.783357);

    // A cap of 0 stops after the first sum of squares and one gradient.
    TrendFit capped(6);
    capped.trend->SetMaxIterations(0);
    EXPECT_EQ(capped.Fit(kLogisticX, kLogisticY).GetIterations(), 1 + 3);

    // A difference step of 0 gives no gradient: NaN parameters within the cap.
    TrendFit noStep(6);
    noStep.trend->SetPrecision(0);
    noStep.trend->SetMaxIterations(500);
    const MxTrendInstance& broken = noStep.Fit(kLogisticX, kLogisticY);
    EXPECT_LE(broken.GetIterations(), 500 + 2 * 3);
    EXPECT_TRUE(std::isnan(broken.GetParameter(0)));
    EXPECT_TRUE(std::isnan(broken.GetR2()));
}

TEST(TrendFit, OlderTrendElementStillFits)
{
    // A stored logistic trend without the iteration settings.
    XmlElement node(QStringLiteral("trend"));
    node.setAttribute(QStringLiteral("tft"), QStringLiteral("6"));
    FakeMetaSeries series;
    auto trend = MxTrend::Create(&series, &node);
    MxTrendInstance instance(trend.get(), 0);
    for (size_t i = 0; i < kLogisticX.size(); ++i) {
        instance.GetXValues().SetValue(static_cast<int>(i) + 1, kLogisticX[i]);
        instance.GetYValues().SetValue(static_cast<int>(i) + 1, kLogisticY[i]);
        instance.GetNValues().SetValue(static_cast<int>(i) + 1, 1);
    }
    instance.CalculateFit();
    // nls(y ~ A/(1 + exp(b - a*x))) (R)
    ExpectRel("a", instance.GetParameter(0), 0.279484);
    ExpectRel("b", instance.GetParameter(1), 7.21424);
    ExpectRel("A", instance.GetParameter(2), 0.990643);
}

TEST(TrendFit, NormalCurveFitKeepsTheObservedValues)
{
    TrendFit fit(7);
    const MxTrendInstance& result = fit.Fit(kNormalX, kNormalY);
    for (size_t i = 0; i < kNormalY.size(); ++i)
        EXPECT_EQ(fit.instance->GetYValues().GetValue(static_cast<int>(i) + 1), kNormalY[i]);
    // 167 * the fitted density at 24 (python)
    ExpectRel("value at 24", result.EvaluateScaled(24), 41.5450633);

    // Without any count there is nothing to scale by: no fit, and no
    // spread to measure it by.
    const MxTrendInstance& empty = fit.Fit({1, 2, 3}, {0, 0, 0});
    EXPECT_EQ(empty.GetIterations(), 0);
    EXPECT_TRUE(std::isnan(empty.GetParameter(0)));
    EXPECT_TRUE(std::isnan(empty.GetR2()));
}

TEST(TrendFit, TooFewPointsAndExactFits)
{
    // Fewer points than parameters: no fit at all, no statistics (they
    // read 0).
    TrendFit logistic(6);
    const MxTrendInstance& none = logistic.Fit({1, 2}, {0.1, 0.9});
    EXPECT_FALSE(none.HasEnoughPoints());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(std::isnan(none.GetParameter(i))) << i;
    EXPECT_TRUE(std::isnan(none.GetR2()));
    EXPECT_TRUE(std::isnan(none.GetSEb()));
    EXPECT_TRUE(std::isnan(none.GetP()));
    EXPECT_EQ(none.GetIterations(), 0);

    // A line through two points: exact, R2 1, no degrees of freedom left
    // for the rest (they read 0).
    TrendFit line(0);
    const MxTrendInstance& two = line.Fit({1, 3}, {2, 8});
    EXPECT_DOUBLE_EQ(two.GetParameter(0), -1);
    EXPECT_DOUBLE_EQ(two.GetParameter(1), 3);
    EXPECT_EQ(two.GetR2(), 1);
    EXPECT_TRUE(std::isnan(two.GetP()));
    EXPECT_TRUE(std::isnan(two.GetResidualVariance()));
    EXPECT_TRUE(std::isnan(two.GetSEb()));

    // No spread in x: no line (the parameters stayed 0).
    const MxTrendInstance& tied = line.Fit({2, 2, 2}, {1, 2, 3});
    EXPECT_TRUE(std::isnan(tied.GetParameter(0)));
    EXPECT_TRUE(std::isnan(tied.GetParameter(1)));

    // Collinear points: an exact fit has no residual, so no F test.
    const MxTrendInstance& exact = line.Fit({1, 2, 3, 4}, {3, 5, 7, 9});
    EXPECT_DOUBLE_EQ(exact.GetR2(), 1);
    EXPECT_EQ(exact.GetResidualVariance(), 0);
    EXPECT_TRUE(std::isnan(exact.GetP()));

    // An iterative fit whose y have no spread has no goodness of fit.
    TrendFit flat(0, false);
    const MxTrendInstance& constant = flat.Fit({1, 2, 3, 4}, {5, 5, 5, 5});
    EXPECT_TRUE(std::isnan(constant.GetParameter(0)));
    EXPECT_TRUE(std::isnan(constant.GetR2()));
    EXPECT_TRUE(std::isnan(constant.GetP()));

    // Spline and moving average have no parameters, always enough points
    // and no statistics (R2 read 0).
    for (int type : {5, 9}) {
        TrendFit curve(type);
        const MxTrendInstance& empty = curve.Fit({}, {});
        EXPECT_TRUE(empty.HasEnoughPoints());
        EXPECT_EQ(empty.GetParameters().GetCount(), 0);
        EXPECT_TRUE(std::isnan(empty.GetR2()));
    }
}

}  // namespace

TEST(TrendFit, BandOfALineThroughAFixedInterceptPassesThroughIt)
{
    // x = 1..5, y through the fixed intercept 1: R lm(I(y - 1) ~ 0 + x)
    // gives b = 2.007273, s2 = 0.02677273 on 4 df; predict(..., se.fit =
    // TRUE) gives se.fit 0.02206302 at x = 1 and 0.06618906 at x = 3, so
    // the limits are yhat +/- StudentT95(4) = 2.78 x se.fit (R qt(0.975, 4)
    // = 2.7764).  The free-intercept band would give +/- 0.403041 and
    // +/- 0.232696 there.  At x = 0 the band closes on the intercept.
    TrendFit fit(0);
    fit.trend->SetHasFixedIntercept(true);
    fit.trend->SetFixedIntercept(1);
    MxTrendInstance& line = fit.Fit({1, 2, 3, 4, 5}, {2.9, 5.1, 7.2, 8.8, 11.1});
    ExpectRel("b", line.GetSlope(), 2.007273, 1e-6);
    ExpectRel("upper at 1", line.ConfidenceLimit(true, 1), 3.007273 + 2.78 * 0.02206302, 1e-6);
    ExpectRel("lower at 1", line.ConfidenceLimit(false, 1), 3.007273 - 2.78 * 0.02206302, 1e-6);
    ExpectRel("upper at 3", line.ConfidenceLimit(true, 3), 7.021818 + 2.78 * 0.06618906, 1e-6);
    ExpectRel("at 0", line.ConfidenceLimit(true, 0), 1, 1e-12);
}

TEST(TrendFit, AdjustedR2IsNotAvailableWithoutDegreesOfFreedom)
{
    // A logistic fit (3 parameters) on 3 points stopped after one
    // iteration: n - L - 1 < 0, so the adjusted R2 is NaN, never above 1.
    TrendFit fit(6, false);
    fit.trend->SetMaxIterations(1);
    MxTrendInstance& curve = fit.Fit({1, 2, 3}, {1, 5, 8});
    EXPECT_TRUE(std::isnan(curve.GetR2())) << curve.GetR2();
}
