#include <cmath>

#include <gtest/gtest.h>

#include "tests/charts/TrendFixture.h"

// The statistics a trend shows against R, on data where a formula that
// reads plausibly gives a plainly wrong number.  Every R value here is
// printed by tests/charts/reference/trend_reference.R; the band half widths
// take t from the trends' own 95 % table (its value for the degrees of
// freedom is written beside each).

namespace {

using namespace TrendData;

void ExpectNotAvailable(const MxTrendInstance& fit)
{
    for (int i = 0; i < fit.GetParameters().GetCount(); ++i)
        EXPECT_TRUE(std::isnan(fit.GetParameter(i))) << "p" << i + 1;
    EXPECT_TRUE(std::isnan(fit.GetR2()));
    EXPECT_TRUE(std::isnan(fit.GetP()));
    EXPECT_TRUE(std::isnan(fit.GetSEb()));
    EXPECT_TRUE(std::isnan(fit.GetResidualVariance()));
}

// The p of a polynomial is R's overall F test of summary(lm(...)); the
// ratio of total to residual variance it was gave 0.252 for the scattered
// series below, where the line's own test gives 0.045.
TEST(TrendStatistics, PolynomialPIsTheRegressionFTest)
{
    struct {
        const char* what;
        std::vector<double> x, y;
        double linearP;
    } const cases[] = {
        {"scattered", kScatterX, kScatterY, 4.49501641860117e-02},
        {"survey index", Years(), kIndex, 2.30810463107408e-09},
        {"straight", kLinearX, kLinearY, 5.9415e-05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TrendFit line(kTrendLinear);
        const double linearP = line.Fit(c.x, c.y).GetP();
        ExpectRel("linear P", linearP, c.linearP, 1e-4);
        TrendFit polynomial(kTrendPolynomial);
        polynomial.trend->SetPolynomialOrder(1);
        ExpectRel("degree 1 P", polynomial.Fit(c.x, c.y).GetP(), linearP, 1e-10);
    }
    // overallP(lm(y ~ x + I(x^2)))
    TrendFit quadratic(kTrendPolynomial);
    ExpectRel("degree 2 P", quadratic.Fit(kScatterX, kScatterY).GetP(), 1.51927336829948e-01,
              1e-9);
}

// a e^(b x) over calendar years: b x near -210 was cut at SafeExp's -103.2,
// which drew the whole curve as one constant (3.8e48) while a and b were
// right.  exp(predict(lm(log(index) ~ years))).
TEST(TrendStatistics, ExponentialOverCalendarYears)
{
    TrendFit analytic(kTrendExponential);
    const MxTrendInstance& curve = analytic.Fit(Years(), kIndex);
    ExpectRel("ln a", std::log(curve.GetParameter(0)), 215.075678668347, 1e-10);
    ExpectRel("b", curve.GetParameter(1), -0.106739833412, 1e-9);
    ExpectRel("at 1963", curve.EvaluateScaled(1963), 256.0533140951273, 1e-9);
    ExpectRel("at 1970", curve.EvaluateScaled(1970), 121.2927259963972, 1e-9);
    ExpectRel("at 1984", curve.EvaluateScaled(1984), 27.2172014409016, 1e-9);
    // exp(fit -/+ 2.09 se.fit) at 1970 (20 df)
    ExpectRel("lower", curve.ConfidenceLimit(false, 1970), 112.387834918176, 1e-9);
    ExpectRel("upper", curve.ConfidenceLimit(true, 1970), 130.903183519356, 1e-9);
    ExpectRel("inverse", curve.Evaluate(121.2927259963972), 1970, 1e-12);

    // nls(index ~ c * exp(b * (years - mean(years)))): the iterative fit
    // started from clamped values ended at a sum of squares of 3e98.  a
    // itself (2.2325e98) moves by 2000 times the relative error of b, so
    // the curve is compared instead.
    TrendFit iterative(kTrendExponential, false);
    const MxTrendInstance& nls = iterative.Fit(Years(), kIndex);
    EXPECT_TRUE(nls.GetConverged());
    EXPECT_TRUE(nls.GetNote().isEmpty());
    EXPECT_LT(nls.GetIterations(), 20000);
    ExpectRel("nls b", nls.GetParameter(1), -0.112513728076582, 1e-5);
    ExpectRel("nls at 1970", nls.EvaluateScaled(1970), 122.049275766173, 1e-6);
    ExpectRel("nls SSQ", nls.GetFinalSSQ(), 7474.45774736025, 1e-8);
}

// Zero retention has no logarithm.  Taken as ln 0 = -103.2 it gave a power
// exponent of 184 and an exponential rate of 5.2 with r2 0.52 and p 0.012;
// lm(log(r) ~ log(L)) refuses.  So does a logarithmic trend at x = 0 (it
// gave r2 0.49).
TEST(TrendStatistics, UndefinedLogarithmsMakeTheFitNotAvailable)
{
    struct {
        int type;
        bool analytic;
        std::vector<double> x, y;
        QString note;
    } const cases[] = {
        {kTrendPower, true, kOgiveL, kOgiveR,
         QStringLiteral("Not available: 3 points with x <= 0 or y <= 0 have no logarithm")},
        {kTrendPower, false, kOgiveL, kOgiveR,
         QStringLiteral("Not available: 3 points with x <= 0 or y <= 0 have no logarithm")},
        {kTrendExponential, true, kOgiveL, kOgiveR,
         QStringLiteral("Not available: 3 points with y <= 0 have no logarithm")},
        {kTrendExponential, false, kOgiveL, kOgiveR,
         QStringLiteral("Not available: 3 points with y <= 0 have no logarithm")},
        {kTrendLogarithmic, true, {0, 1, 2, 3, 4}, kLinearY,
         QStringLiteral("Not available: 1 point with x <= 0 has no logarithm")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        TrendFit fit(c.type, c.analytic);
        const MxTrendInstance& result = fit.Fit(c.x, c.y);
        ExpectNotAvailable(result);
        EXPECT_EQ(result.GetNote(), c.note);
        EXPECT_TRUE(std::isnan(result.EvaluateScaled(35)));
    }

    // With zero y excluded the other points are the data:
    // lm(log(r) ~ log(L), subset = r > 0).
    TrendFit power(kTrendPower);
    power.trend->SetExcludeZeroY(true);
    const MxTrendInstance& result = power.Fit(kOgiveL, kOgiveR);
    EXPECT_EQ(result.GetPointCount(), 8);
    EXPECT_TRUE(result.GetNote().isEmpty());
    ExpectRel("ln a", std::log(result.GetParameter(0)), -23.36167224925303, 1e-10);
    ExpectRel("b", result.GetParameter(1), 6.25060124684577, 1e-10);
}

TEST(TrendStatistics, IterativeFitsEndAtTheMinimumOrSaySo)
{
    // The logistic's fixed start (p1 0.25, p2 2.5) lies left of the whole
    // ogive; from there the fit ended decreasing, L50 -0.98 cm.
    // nls(r ~ 1/(1 + exp(b - a L))).
    TrendFit ogive(kTrendLogistic);
    ogive.trend->SetHasFixedAsymptote(true);
    ogive.trend->SetFixedAsymptote(1);
    const MxTrendInstance& selection = ogive.Fit(kOgiveL, kOgiveR);
    EXPECT_TRUE(selection.GetConverged());
    ExpectRel("a", selection.GetParameter(0), 0.5488292495426099, 1e-5);
    ExpectRel("b", selection.GetParameter(1), 19.6681030313755407, 1e-5);
    ExpectRel("L50", selection.Evaluate(0.5), 35.8364701731308699, 1e-6);
    ExpectRel("SSQ", selection.GetFinalSSQ(), 0.0134374211141899, 1e-8);

    // A fit stopped by the evaluation cap says so.
    TrendFit capped(kTrendExponential, false);
    capped.trend->SetMaxIterations(12);
    const MxTrendInstance& stopped = capped.Fit(Years(), kIndex);
    EXPECT_FALSE(stopped.GetConverged());
    EXPECT_EQ(stopped.GetNote(), QStringLiteral("No convergence after 12 evaluations"));

    // A polynomial has its exact least squares in closed form, also when
    // weighted: lm(y ~ x + I(x^2), weights = N).  Iterated from the
    // unweighted fit it stopped near that start (c0 0.210).
    TrendFit polynomial(kTrendPolynomial, false);
    const MxTrendInstance& weighted = polynomial.Fit(kPolyX, kPolyY, {10, 1, 1, 1, 1, 10}, 1);
    EXPECT_EQ(weighted.GetIterations(), 0);
    EXPECT_TRUE(weighted.GetConverged());
    ExpectRel("c0", weighted.GetParameter(0), 0.291716089254255, 1e-10);
    ExpectRel("c1", weighted.GetParameter(1), -0.111673517322374, 1e-10);
    ExpectRel("c2", weighted.GetParameter(2), 1.008206106870229, 1e-10);
}

// The band of the regression actually fitted.  A logarithmic trend's band
// was built from sums of x, not ln x: 22 % too narrow at age 1 and 23 %
// too wide at age 10.  predict(lm(length ~ log(age)), se.fit = TRUE),
// t 2.31 (8 df); the power band is that of lm(log(W) ~ log(L)), t 2.37 (7
// df), transformed back (on the raw scale it was 4.3 .. 35.5 g at 12 cm).
TEST(TrendStatistics, BandsOnTheFittedScale)
{
    TrendFit logarithmic(kTrendLogarithmic);
    const MxTrendInstance& growth = logarithmic.Fit(kAges, kLengthAtAge);
    TrendFit power(kTrendPower);
    const MxTrendInstance& weight = power.Fit(kLengthL, kWeightW);
    struct {
        const MxTrendInstance& fit;
        double x, lower, upper;
    } const limits[] = {{growth, 1, 21.3225687659083, 26.3212012545195},
                        {growth, 10, 59.0043044373319, 62.1729602197431},
                        {weight, 12, 18.4108206254735, 21.5185677992272},
                        {weight, 24, 156.0690760091323, 168.5584902594131},
                        {weight, 38, 610.2206788403639, 696.0217472292637}};
    for (const auto& l : limits) {
        ExpectRel("lower at " + std::to_string(l.x), l.fit.ConfidenceLimit(false, l.x), l.lower,
                  1e-10);
        ExpectRel("upper at " + std::to_string(l.x), l.fit.ConfidenceLimit(true, l.x), l.upper,
                  1e-10);
    }
}

// A line through a fixed intercept D is R's lm(I(y - D) ~ 0 + x): R2 =
// 1 - SSE / sum((y - D)^2) and the adjusted 1 - (1 - R2) n / (n - k) (the
// trend shows the adjusted value), p the F test of that model.  The R2
// about the mean of y, adjusted for an intercept the model does not have,
// gave 0.571 here.  Fitted iteratively the same model has the same
// statistics (its p was F(1, n - 2) of the spread about the mean, 0.018).
TEST(TrendStatistics, FixedInterceptStatisticsAreThoseOfTheModelThroughIt)
{
    for (bool analytic : {true, false}) {
        SCOPED_TRACE(analytic);
        TrendFit fit(kTrendLinear, analytic);
        fit.trend->SetHasFixedIntercept(true);
        fit.trend->SetFixedIntercept(2);
        const MxTrendInstance& result = fit.Fit(kScatterX, kScatterY);
        ExpectRel("adjusted R2", result.GetR2(), 0.875558361059603940, 1e-6);
        ExpectRel("P", result.GetP(), 0.000129606657998488, 1e-5);
    }
}

// Undefined statistics are not available, never 0 or the previous fit's.
TEST(TrendStatistics, DegenerateInputs)
{
    TrendFit line(kTrendLinear);
    // Five points, then two: the two-point line has no p of its own (it
    // kept the five points' 5.9e-5).
    line.Fit(kLinearX, kLinearY);
    MxTrendInstance& two = *line.instance;
    two.GetXValues().Clear();
    two.GetYValues().Clear();
    two.GetXValues().SetValue(1, 1);
    two.GetXValues().SetValue(2, 3);
    two.GetYValues().SetValue(1, 2);
    two.GetYValues().SetValue(2, 8);
    two.CalculateFit();
    EXPECT_DOUBLE_EQ(two.GetParameter(1), 3);
    EXPECT_EQ(two.GetR2(), 1);
    EXPECT_TRUE(std::isnan(two.GetP()));
    EXPECT_TRUE(std::isnan(two.GetSEb()));
    EXPECT_TRUE(std::isnan(two.GetResidualVariance()));

    // One x: no line (it was a = b = 0, p = 0).
    ExpectNotAvailable(line.Fit({2, 2, 2}, {1, 2, 3}));

    // Constant y: R gives coefficients 5 and 0 with standard error 0 and
    // sigma 0, r.squared NaN and no F test (r2 and p read 0).
    for (double level : {5.0, 0.3, 1e8 + 0.3}) {
        SCOPED_TRACE(level);
        const MxTrendInstance& flat = line.Fit({1, 2, 3, 4}, {level, level, level, level});
        EXPECT_EQ(flat.GetParameter(1), 0);
        EXPECT_EQ(flat.GetSEb(), 0);
        EXPECT_TRUE(std::isnan(flat.GetR2()));
        EXPECT_TRUE(std::isnan(flat.GetP()));
    }
    TrendFit quadratic(kTrendPolynomial);
    const MxTrendInstance& flat = quadratic.Fit({1, 2, 3, 4}, {0.3, 0.3, 0.3, 0.3});
    EXPECT_TRUE(std::isnan(flat.GetR2()));
    EXPECT_TRUE(std::isnan(flat.GetP()));

    // Iterative: with as many points as parameters there is no adjusted R2
    // and no test (it gave r2 1 and p 2e-10).
    TrendFit logistic(kTrendLogistic);
    const MxTrendInstance& three = logistic.Fit({20, 30, 40}, {0.1, 0.6, 0.9});
    EXPECT_TRUE(std::isnan(three.GetR2()));
    EXPECT_TRUE(std::isnan(three.GetP()));
}

// A line over x = 1e8 + 1 .. 20: sums of x^2 less (sum x)^2 / n kept
// nothing of the spread of x (the slope came out 0.09 % off).  lm(y ~ i).
TEST(TrendStatistics, LineFarFromZero)
{
    const ReferenceSeries::Line data = ReferenceSeries::FarFromZero();
    TrendFit fit(kTrendLinear);
    const MxTrendInstance& line = fit.Fit(data.x, data.y);
    ExpectRel("slope", line.GetParameter(1), 4.94962406015038e-01, 1e-9);
    ExpectRel("SEb", line.GetSEb(), 1.29925885310707e-02, 1e-9);
    ExpectRel("R2", line.GetR2(), 9.87749153102537e-01, 1e-12);
    ExpectRel("P", line.GetP(), 1.15925174667706e-18, 1e-6);
}

}  // namespace
