#pragma once

#include <vector>

#include "core/base/Arrays.h"

// The model curves of trend lines with their inverses, the least-squares
// polynomial fit and the natural cubic spline.  Pure functions; a missing
// result is a quiet NaN.  Exponentials and logarithms are SafeExp and SafeLn
// in base e, except where their single-precision guards would distort a
// curve: the exponential curve and its inverse work in the log domain over
// the whole double range, and a logarithm of x <= 0 has no curve value.
// Point arrays are read from their first stored value as point 1 (a point
// past the stored values reads as 0, as a growable array does).

// --- bell curves ----------------------------------------------------------------

// max(exp(-(x - mean)^2 / (2 sd^2)) / (sd * 2.5066), 1e-6); 0 when sd = 0.
double NormalCurve(double mean, double sd, double x);
// The normal curve times (1 - sqrt(sd^3) * skew/2 * (d/sd - d^3/(3 sd^3))),
// d = x - mean, with the same floor; 0 when sd = 0.
double SkewedNormalCurve(double mean, double sd, double skew, double x);

// --- curves and their inverses -------------------------------------------------------

// asymptote / (1 + e^(p2 - p1 x)).
double LogisticCurve(double p1, double p2, double asymptote, double x);
// (p2 - ln(asymptote / y - 1)) / p1; NaN when p1 is 0 or y is not strictly
// between 0 and the asymptote (the curve never reaches such a y).
double InverseLogistic(double p1, double p2, double asymptote, double y);
// a0 + a1 x.
double LinearCurve(double a0, double a1, double x);
// (y - a0) / a1; NaN when a0 or a1 is NaN or a1 = 0.
double InverseLinear(double a0, double a1, double y);
// a + b ln x for x > 0, NaN otherwise.
double LogarithmicCurve(double a, double b, double x);
// e^((y - a) / b); NaN when b = 0.
double InverseLogarithmic(double a, double b, double y);
// a e^(b x) as sign(a) e^(ln|a| + b x), so that a far from 1 with x far
// from 0 (a = 1e91, b = -0.1 over calendar years) keeps its value; 0 for
// a = 0, 1.6e308 (signed) where the value would overflow.
double ExponentialCurve(double a, double b, double x);
// (ln|y| - ln|a|) / b; NaN when a or b is NaN or 0, or y is not of a's sign.
double InverseExponential(double a, double b, double y);
// a x^b for x > 0, NaN otherwise.
double PowerCurve(double a, double b, double x);
// (y / a)^(1/b); 0 for y = 0; NaN when a or b is NaN or 0.
double InversePower(double a, double b, double y);
// a0 + a1 x + ... up to the power degree (1..4); 0 for any other degree.
double PolynomialCurve(int degree, double x, double a0, double a1, double a2, double a3,
                       double a4);

// --- fitting --------------------------------------------------------------------------------

// A least-squares polynomial of degree k with its statistics, as R's
// summary(lm(y ~ x + ... + I(x^k))) gives them, or, through a fixed
// intercept D, summary(lm(I(y - D) ~ 0 + x + ... + I(x^k))):
// - df = n - k - 1 (n - k through D); residualMS = SSE/df;
// - SSR = sum (fitted - mean y)^2 (sum (fitted - D)^2 through D);
// - r2 = SSR / (SSR + SSE), adjusted to 1 - (1 - r2)(n - 1)/df (n/df
//   through D) when df > 0;
// - pValue: the overall F test, FProbability(k, df, (SSR/k) / residualMS);
// - seb: the standard error of the coefficient of x, for a line
//   sqrt(residualMS / sxx), sxx = sum (x - mean x)^2 (sum x^2 through D);
// - coefficientSE: the standard error of each coefficient, R's "Std.
//   Error" (NaN for D itself);
// - Leverage(x) times residualMS: the variance of the fitted value at x, as
//   predict(..., se.fit = TRUE) gives it squared.
// Undefined statistics (df <= 0, divisions by zero, an exact fit's F) are
// NaN; so are the coefficients when fewer distinct x than the polynomial
// needs.  Sums of squares at the level of rounding noise count as 0.
struct PolynomialFit
{
    // One step of the recurrence of the orthonormal polynomials:
    // q_m(x) = ((x - alpha) q_(m-1)(x) - beta q_(m-2)(x)) / norm.
    struct Step
    {
        double alpha, beta, norm;
    };

    // c0 .. ck, the constant first (D itself through a fixed intercept).
    std::vector<double> coefficients;
    std::vector<double> coefficientSE;
    double sumX = 0, sumX2 = 0;
    double meanX = 0, sxx = 0;
    int df = 0;
    double residualMS, seb, r2, pValue;
    // The orthonormal polynomials of the fit: q_0 = constant (a term of the
    // model only without a fixed intercept), then one step per degree.
    double constant = 0;
    bool throughIntercept = false;
    std::vector<Step> steps;

    // The sum of the squares of the model's orthonormal polynomials at x:
    // x0' (X'WX)^-1 x0 of the fitted model; NaN without a fit.
    double Leverage(double x) const;
};

// The fit by orthogonal polynomials (Forsythe's three-term recurrence),
// which keeps its accuracy on x far from 0 (calendar years) where the
// normal equations of raw powers do not.  Weights, when given (one per
// point), weigh the squared residuals of the coefficients' fit; the
// statistics are those of the weighted sums.
PolynomialFit PolynomialLeastSquares(const std::vector<double>& x, const std::vector<double>& y,
                                     int degree, bool useFixedIntercept, double fixedIntercept,
                                     const std::vector<double>& weights = {});

// PolynomialLeastSquares on the n points (x[i], y[i]) with its results in
// the fit's output arrays: coefficients[1..degree + 1], sumX, sumX2,
// residualMS, seb, r2 and pValue.
void PolynomialRegression(int n, const FloatArray& x, const FloatArray& y, int degree,
                          bool useFixedIntercept, double fixedIntercept, FloatArray& coefficients,
                          double& sumX, double& sumX2, double& residualMS, double& seb,
                          double& r2, double& pValue);
// Sum over i = 0 .. count - 1 of coefficients[i + 1] * x^(firstPower + i).
double PolynomialValue(const FloatArray& coefficients, int count, int firstPower, double x);

// --- natural cubic spline --------------------------------------------------------------

// The natural cubic spline through the points (x[i], y[i]), i = 1 .. count
// of x, at `at`: NaN without points, the point's y with one point, NaN at
// every `at` when two points share an x.  Below the smallest x the first
// interval's cubic is used, above the largest the last one's.  Sorts and
// solves anew on every call; to evaluate many values, call
// SplineSecondDerivatives once and SplineInterpolate for each value.
double SplineValue(const FloatArray& x, const FloatArray& y, double at);
// index[1..n] := the point numbers ordered by ascending x; d2[1..n] := the
// second derivatives by sorted position (0 at both ends).  Two equal x (or
// a NaN x) make every d2 NaN.
void SplineSecondDerivatives(int n, const FloatArray& x, const FloatArray& y, IntArray& index,
                             FloatArray& d2);
// The spline of SplineSecondDerivatives at `at`.
double SplineInterpolate(int n, const FloatArray& x, const FloatArray& y, double at,
                         const IntArray& index, const FloatArray& d2);
