#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "core/numerics/Curves.h"
#include "tests/core/NumericExpect.h"
#include "tests/support/ReferenceSeries.h"
#include "core/base/MissingValue.h"

namespace {


FloatArray Array(const std::vector<double>& values)
{
    FloatArray a;
    for (std::size_t i = 0; i < values.size(); ++i)
        a.SetValue(static_cast<int>(i) + 1, values[i]);
    return a;
}

struct Fit
{
    FloatArray coefficients;
    double sumX, sumX2, residualMS, seb, r2, pValue;
};

Fit Regress(const std::vector<double>& x, const std::vector<double>& y, int degree,
            bool fixed = false, double intercept = 0)
{
    Fit f;
    PolynomialRegression(static_cast<int>(x.size()), Array(x), Array(y), degree, fixed, intercept,
                         f.coefficients, f.sumX, f.sumX2, f.residualMS, f.seb, f.r2, f.pValue);
    return f;
}

}  // namespace

// Expected values: python3 math from the formulas (R dnorm(x, m, s) *
// sqrt(2*pi) / 2.5066 for the bell curves), or by hand where exact.
TEST(Curves, ValuesAndInverses)
{
    const double e = std::exp(1.0);
    ExpectAllClose({
        {"NormalCurve(0,1,0)", NormalCurve(0, 1, 0), 0.39894678049948135},
        {"NormalCurve(0,1,1)", NormalCurve(0, 1, 1), 0.24197345396658157},
        {"NormalCurve(10,2,13)", NormalCurve(10, 2, 13), 0.0647595283169133},
        {"NormalCurve(0,1,10) floor", NormalCurve(0, 1, 10), 1e-6},
        {"NormalCurve(0,0,1)", NormalCurve(0, 0, 1), 0},
        {"NormalCurve(NaN,1,0)", NormalCurve(kNaN, 1, 0), kNaN},
        {"NormalCurve(0,1,NaN)", NormalCurve(0, 1, kNaN), kNaN},
        {"SkewedNormalCurve(0,1,1,1)", SkewedNormalCurve(0, 1, 1, 1), 0.16131563597772103},
        {"SkewedNormalCurve(0,1,0.5,-1)", SkewedNormalCurve(0, 1, 0.5, -1), 0.28230236296101185},
        {"SkewedNormalCurve skew 0", SkewedNormalCurve(10, 2, 0, 13), NormalCurve(10, 2, 13)},
        {"SkewedNormalCurve(0,0,1,1)", SkewedNormalCurve(0, 0, 1, 1), 0},
        {"LogisticCurve(0.5,10,200,24)", LogisticCurve(0.5, 10, 200, 24), 176.15941559557646},
        {"InverseLogistic", InverseLogistic(0.5, 10, 200, 176.15941559557646), 24, 1e-9},
        {"InverseLogistic P1 0", InverseLogistic(0, 10, 200, 50), kNaN},
        {"InverseLogistic Y 0", InverseLogistic(0.5, 10, 200, 0), kNaN},
        // The curve never reaches its asymptote nor passes it: no x (R:
        // (10 - log(200/300 - 1)) / 0.5 is NaN; the SafeLn of the negative
        // A/y - 1 made it (10 + 103.21086408) / 0.5 = 226.42172816).
        {"InverseLogistic Y > asymptote", InverseLogistic(0.5, 10, 200, 300), kNaN},
        {"InverseLogistic Y = asymptote", InverseLogistic(0.5, 10, 200, 200), kNaN},
        {"InverseLogistic Y < 0", InverseLogistic(0.5, 10, 200, -5), kNaN},
        // A falling asymptote below 0: y between it and 0 has an x.
        {"InverseLogistic negative asymptote",
         InverseLogistic(0.5, 10, -200, -176.15941559557646), 24, 1e-9},
        {"LinearCurve(2.2,0.6,3)", LinearCurve(2.2, 0.6, 3), 4},
        // (A, B, Y): swapped as (Y, A, B) it gives about -1.545.
        {"InverseLinear(2.2,0.6,4)", InverseLinear(2.2, 0.6, 4), 3},
        {"InverseLinear(2.2,0,4)", InverseLinear(2.2, 0, 4), kNaN},
        {"InverseLinear(NaN,1,4)", InverseLinear(kNaN, 1, 4), kNaN},
        {"LogarithmicCurve(1,2,e)", LogarithmicCurve(1, 2, e), 3},
        // No logarithm of 0: no curve (it was 1 + 2 ln(1.5e-45)).
        {"LogarithmicCurve(1,2,0)", LogarithmicCurve(1, 2, 0), kNaN},
        {"InverseLogarithmic(1,2,3)", InverseLogarithmic(1, 2, 3), e},
        {"InverseLogarithmic(1,0,3)", InverseLogarithmic(1, 0, 3), kNaN},
        {"ExponentialCurve(2,0.5,2)", ExponentialCurve(2, 0.5, 2), 5.43656365691809},
        {"InverseExponential(2,0.5,..)", InverseExponential(2, 0.5, 5.43656365691809), 2},
        {"InverseExponential(0,0.5,1)", InverseExponential(0, 0.5, 1), kNaN},
        {"InverseExponential(2,0.5,-1)", InverseExponential(2, 0.5, -1), kNaN},
        {"PowerCurve(0.01,3,20)", PowerCurve(0.01, 3, 20), 80},
        {"PowerCurve(2,3,-1)", PowerCurve(2, 3, -1), kNaN},
        {"PowerCurve(2,3,0)", PowerCurve(2, 3, 0), kNaN},
        {"InversePower(0.01,3,80)", InversePower(0.01, 3, 80), 20},
        {"InversePower(2,3,0)", InversePower(2, 3, 0), 0},
        {"InversePower(2,0,5)", InversePower(2, 0, 5), kNaN},
        {"PolynomialCurve(2,2,1,2,3,0,0)", PolynomialCurve(2, 2, 1, 2, 3, 0, 0), 17},
        {"PolynomialCurve(4,2,1,1,1,1,1)", PolynomialCurve(4, 2, 1, 1, 1, 1, 1), 31},
        {"PolynomialCurve(0,..)", PolynomialCurve(0, 2, 1, 2, 3, 0, 0), 0},
        {"PolynomialCurve(5,..)", PolynomialCurve(5, 2, 1, 2, 3, 4, 5), 0},
        {"PolynomialValue([2.2,0.6],2,0,3)", PolynomialValue(Array({2.2, 0.6}), 2, 0, 3), 4},
        {"PolynomialValue([1,2],2,1,2)", PolynomialValue(Array({1, 2}), 2, 1, 2), 10},
    });
}

// The exponential of a survey index declining about 10 % a year from 1963
// is a = e^215.0757 (coef(lm(log(idx) ~ yr)), tests/core/reference/
// numerics_reference.R): b x is near -210 there, far below the -103.2 at
// which SafeExp stops, so a e^(b x) taken as it reads is one constant.
TEST(Curves, ExponentialFarFromZero)
{
    const double lnA = 215.075678668347, b = -0.106739833412;
    const double a = std::exp(lnA);
    ExpectAllClose({
        // exp(lnA + b * 1970)
        {"at 1970", ExponentialCurve(a, b, 1970), 121.292725948934, 1e-12},
        {"negative a", ExponentialCurve(-a, b, 1970), -121.292725948934, 1e-12},
        {"a 0", ExponentialCurve(0, b, 1970), 0},
        // (log(100) - lnA) / b
        {"inverse of 100", InverseExponential(a, b, 100), 1971.808478189898, 1e-12},
    });
}

// Coefficients, residual mean squares and standard errors: R lm (as quoted
// for each case) and, independently, the normal equations solved exactly in
// python fractions.  P values: R's overall F test of summary(lm(...)),
// pf(F, k, df, lower.tail = FALSE), from tests/core/reference/
// numerics_reference.R.
TEST(PolynomialRegression, FreeIntercept)
{
    Fit line = Regress({1, 2, 3, 4, 5}, {2, 4, 5, 4, 5}, 1);
    ExpectAllClose({
        {"a", line.coefficients.At(1), 2.2},
        {"b", line.coefficients.At(2), 0.6},
        {"SumX", line.sumX, 15},
        {"SumX2", line.sumX2, 55},
        {"ResidualMS", line.residualMS, 0.8},
        {"SEb", line.seb, 0.282842712474619},
        {"R2 (adj.r.squared)", line.r2, 0.4666666666666667},
        // F = (SSR/1) / ResidualMS = 4.5 on (1, 3) df; the ratio of the total
        // to the residual variance gave 0.3163500414.
        {"PValue", line.pValue, 0.124027062657554, 1e-9},
    });
    Fit quadratic = Regress({1, 2, 3, 4, 5, 6}, {2, 3, 5, 9, 14, 20}, 2);
    ExpectAllClose({
        {"c0", quadratic.coefficients.At(1), 2.3},
        {"c1", quadratic.coefficients.At(2), -0.9964285714285714},
        {"c2", quadratic.coefficients.At(3), 0.6607142857142857},
        {"ResidualMS", quadratic.residualMS, 0.04047619047619048},
        {"R2", quadratic.r2, 0.9991800906723256},
        // SEb is the standard error of the x coefficient:
        // summary(lm(y ~ x + I(x^2)))$coefficients["x", "Std. Error"]
        // (sqrt(ResidualMS / Sxx), 0.0481, is no coefficient's error).
        {"SEb", quadratic.seb, 0.2354525964394283, 1e-12},
        // summary(lm(y ~ x + I(x^2))): F on (2, 3) df (was 3.700342e-05).
        {"PValue", quadratic.pValue, 1.0911277883818e-05, 1e-11},
    });
}

// With a fixed intercept the polynomial passes through (0, D): the fitted
// values start at D, not at the mean of y - D (which gave SSE 48 for the
// exact line y = 2x below).
TEST(PolynomialRegression, FixedIntercept)
{
    // R lm(I(y-1) ~ 0 + x): slope 1.9, sigma^2 0.23333333, Std. Error
    // 0.08819171, Pr(>|t|) 0.00021884 (the F test of one term is the t
    // test), adj.r.squared 0.991437 from 1 - 0.7/109 and n/(n - 1) (the R2
    // about the mean of y, 0.944, was neither R2 of a model through 1).
    Fit line = Regress({1, 2, 3, 4}, {3, 5, 6, 9}, 1, true, 1);
    ExpectAllClose({
        {"intercept", line.coefficients.At(1), 1},
        {"slope", line.coefficients.At(2), 1.9},
        {"ResidualMS", line.residualMS, 0.23333333333333334},
        {"SEb", line.seb, 0.08819171036881969},
        {"PValue", line.pValue, 2.18844165e-04, 1e-8},
        {"R2", line.r2, 0.991437308868501, 1e-12},
    });
    Fit exactLine = Regress({1, 2, 3}, {2, 4, 6}, 1, true, 0);
    ExpectAllClose({
        {"slope", exactLine.coefficients.At(2), 2},
        {"ResidualMS", exactLine.residualMS, 0},
        {"SEb", exactLine.seb, 0},
        {"PValue: t of a zero error", exactLine.pValue, kNaN},
        {"R2", exactLine.r2, 1},
    });
    // R lm(I(y-2) ~ 0 + x + I(x^2)).
    Fit quadratic = Regress({1, 2, 3, 4, 5}, {3, 6, 11, 18, 27.5}, 2, true, 2);
    ExpectAllClose({
        {"intercept", quadratic.coefficients.At(1), 2},
        {"c1", quadratic.coefficients.At(2), -0.11335403726708075},
        {"c2", quadratic.coefficients.At(3), 1.0388198757763976},
        {"ResidualMS", quadratic.residualMS, 0.016045548654244308},
        // summary(): adj.r.squared and the overall F test on (2, 3) df.
        {"R2", quadratic.r2, 0.999920111781657, 1e-12},
        {"PValue", quadratic.pValue, 3.31856997153117e-07, 1e-12},
    });
    // Degree 3 through a fixed intercept: R lm(I(y-0.5) ~ 0 + x + I(x^2) +
    // I(x^3)).
    Fit cubic = Regress({1, 2, 3, 4, 5, 6, 7}, {1, 3, 2, 5, 7, 6, 9}, 3, true, 0.5);
    ExpectAllClose({
        {"intercept", cubic.coefficients.At(1), 0.5},
        {"c1", cubic.coefficients.At(2), 0.6202582728006457, 1e-10},
        {"c2", cubic.coefficients.At(3), 0.12651331719128328, 1e-10},
        {"c3", cubic.coefficients.At(4), -0.007062146892655367, 1e-10},
        {"ResidualMS", cubic.residualMS, 1.396640435835351, 1e-10},
    });
}

// A polynomial over calendar years: raw powers of 1963 .. 1984 are so
// nearly collinear that R's lm drops the cubic as aliased, and the normal
// equations solved in double put the fitted value at 1970 4.5 % off
// (123.56); the orthogonal polynomials keep it.  R lm(idx ~ poly(yr, 3)).
TEST(PolynomialRegression, CalendarYears)
{
    Fit cubic = Regress(ReferenceSeries::Years(), ReferenceSeries::kIndex, 3);
    ExpectAllClose({
        {"fit at 1970", PolynomialValue(cubic.coefficients, 4, 0, 1970), 118.187580611608, 1e-9},
        {"fit at 1984", PolynomialValue(cubic.coefficients, 4, 0, 1984), 23.9080632411067, 1e-9},
        {"ResidualMS", cubic.residualMS, 412.663258325326, 1e-9},
        {"R2", cubic.r2, 0.926000016967248, 1e-10},
        {"PValue", cubic.pValue, 5.68625351148223e-11, 1e-15},
    });
}

// x = 1e8 + 1 .. 20: the sum of squares of x less sum(x)^2/n keeps only
// rounding noise of the spread (SE b came out 0.5 % off).  R lm(y ~ i)
// with x = 1e8 + i: the slope, its error and test are the same.
TEST(PolynomialRegression, FarFromZero)
{
    const ReferenceSeries::Line data = ReferenceSeries::FarFromZero();
    Fit line = Regress(data.x, data.y, 1);
    ExpectAllClose({
        {"slope", line.coefficients.At(2), 0.494962406015038, 1e-9},
        {"SEb", line.seb, 0.0129925885310707, 1e-9},
        {"ResidualMS", line.residualMS, 0.112256892230576, 1e-9},
        {"PValue", line.pValue, 1.15925174667706e-18, 1e-24},
    });
}

TEST(PolynomialRegression, NoDegreesOfFreedomOrTooFewDistinctX)
{
    // A line through two points: exact, nothing left to estimate spread.
    Fit exact = Regress({1, 2}, {3, 5}, 1);
    ExpectAllClose({
        {"a", exact.coefficients.At(1), 1},
        {"b", exact.coefficients.At(2), 2},
        {"ResidualMS", exact.residualMS, kNaN},
        {"SEb", exact.seb, kNaN},
        {"PValue", exact.pValue, kNaN},
        {"R2", exact.r2, 1},
    });
    // Three points on two distinct x cannot carry a parabola; x = 0.1 three
    // times leaves only rounding noise in the spread.
    for (const Fit& f : {Regress({1, 1, 2}, {1, 2, 3}, 2), Regress({0.1, 0.1, 0.1}, {1, 2, 3}, 1)}) {
        ExpectAllClose({
            {"c0", f.coefficients.At(1), kNaN},
            {"c1", f.coefficients.At(2), kNaN},
            {"ResidualMS", f.residualMS, kNaN},
            {"SEb", f.seb, kNaN},
            {"R2", f.r2, kNaN},
            {"PValue", f.pValue, kNaN},
        });
    }
    // A fixed intercept with every x at 0: no slope.
    Fit flat = Regress({0, 0, 0}, {1, 2, 3}, 1, true, 1);
    ExpectAllClose({
        {"intercept", flat.coefficients.At(1), 1},
        {"slope", flat.coefficients.At(2), kNaN},
        {"SEb", flat.seb, kNaN},
    });
    // Constant y: SSE + SSR = 0.
    Fit level = Regress({1, 2, 3}, {4, 4, 4}, 1);
    ExpectAllClose({
        {"b", level.coefficients.At(2), 0, 1e-12},
        {"R2", level.r2, kNaN},
        {"PValue", level.pValue, kNaN},
    });
}

// R splinefun(x, y, method = "natural") inside the range, and the same
// values from a python3 exact-fraction solution of the natural spline
// system (second derivatives 0, 3, 0 and 0, -3.75, 3.75, 0).  Outside the
// range the end intervals' cubics continue (hand from the interpolation
// formula; R extrapolates linearly there instead).
TEST(Spline, NaturalCubic)
{
    const FloatArray x1 = Array({1, 2, 3}), y1 = Array({1, 4, 9});
    const FloatArray x2 = Array({0, 1, 3, 4}), y2 = Array({0, 2, 1, 3});
    const FloatArray x2s = Array({3, 0, 4, 1}), y2s = Array({1, 0, 3, 2});
    ExpectAllClose({
        {"1.5", SplineValue(x1, y1, 1.5), 2.3125},
        {"2.5", SplineValue(x1, y1, 2.5), 6.3125},
        {"0.5", SplineValue(x2, y2, 0.5), 1.234375},
        {"2", SplineValue(x2, y2, 2), 1.5},
        {"3.5", SplineValue(x2, y2, 3.5), 1.765625},
        {"4", SplineValue(x2, y2, 4), 3},
        {"shuffled 0.5", SplineValue(x2s, y2s, 0.5), 1.234375},
        {"shuffled 2", SplineValue(x2s, y2s, 2), 1.5},
        {"shuffled 3.5", SplineValue(x2s, y2s, 3.5), 1.765625},
        {"below", SplineValue(x2, y2, -1), -2},
        {"above", SplineValue(x2, y2, 5), 5},
        {"further above", SplineValue(x2, y2, 6), 3.25},
        {"two points are a line", SplineValue(Array({1, 3}), Array({2, 6}), 2.5), 5},
        {"one point", SplineValue(Array({2}), Array({7}), 10), 7},
        {"no point", SplineValue(FloatArray(), FloatArray(), 1), kNaN},
        {"tied x", SplineValue(Array({1, 1, 2}), Array({1, 2, 3}), 1.5), kNaN},
        {"tied x at a point", SplineValue(Array({1, 1, 2}), Array({1, 2, 3}), 2), kNaN},
        {"NaN at", SplineValue(x1, y1, kNaN), kNaN},
    });
}

TEST(Spline, PreparedOnceEvaluatesTheSame)
{
    const FloatArray x = Array({3, 0, 4, 1}), y = Array({1, 0, 3, 2});
    IntArray index;
    FloatArray d2;
    SplineSecondDerivatives(4, x, y, index, d2);
    EXPECT_EQ(index.Values(), (std::vector<std::int32_t>{2, 4, 1, 3}));
    for (double at : {-1.0, 0.5, 2.0, 3.5, 6.0})
        EXPECT_DOUBLE_EQ(SplineInterpolate(4, x, y, at, index, d2), SplineValue(x, y, at)) << at;
}
