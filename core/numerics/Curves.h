#pragma once

#include "core/base/Arrays.h"

// The model curves of trend lines with their inverses, the least-squares
// polynomial fit and the natural cubic spline.  Pure functions; a missing
// result is a quiet NaN.  Exponentials and logarithms are SafeExp and SafeLn
// in base e.  Point arrays are read from their first stored value as point 1
// (a point past the stored values reads as 0, as a growable array does).

// --- bell curves ----------------------------------------------------------------

// max(exp(-(x - mean)^2 / (2 sd^2)) / (sd * 2.5066), 1e-6); 0 when sd = 0.
double NormalCurve(double mean, double sd, double x);
// The normal curve times (1 - sqrt(sd^3) * skew/2 * (d/sd - d^3/(3 sd^3))),
// d = x - mean, with the same floor; 0 when sd = 0.
double SkewedNormalCurve(double mean, double sd, double skew, double x);

// --- curves and their inverses -------------------------------------------------------

// asymptote / (1 + e^(p2 - p1 x)).
double LogisticCurve(double p1, double p2, double asymptote, double x);
// (p2 - ln(asymptote / y - 1)) / p1; NaN when p1 or y is 0.
double InverseLogistic(double p1, double p2, double asymptote, double y);
// a0 + a1 x.
double LinearCurve(double a0, double a1, double x);
// (y - a0) / a1; NaN when a0 or a1 is NaN or a1 = 0.
double InverseLinear(double a0, double a1, double y);
// a + b ln x (ln of x <= 0 is -103.21086408).
double LogarithmicCurve(double a, double b, double x);
// e^((y - a) / b); NaN when b = 0.
double InverseLogarithmic(double a, double b, double y);
// a e^(b x).
double ExponentialCurve(double a, double b, double x);
// ln(y / a) / b; NaN when a or b is NaN or 0.
double InverseExponential(double a, double b, double y);
// a x^b for x > 0, NaN otherwise.
double PowerCurve(double a, double b, double x);
// (y / a)^(1/b); 0 for y = 0; NaN when a or b is NaN or 0.
double InversePower(double a, double b, double y);
// a0 + a1 x + ... up to the power degree (1..4); 0 for any other degree.
double PolynomialCurve(int degree, double x, double a0, double a1, double a2, double a3,
                       double a4);

// --- fitting --------------------------------------------------------------------------------

// Least-squares polynomial of the given degree through the n points (x[i],
// y[i]) by orthogonal polynomials (Forsythe's three-term recurrence).  With
// useFixedIntercept the polynomial passes through (0, fixedIntercept): only
// the powers 1..degree are fitted.  Outputs: coefficients[1..degree + 1]
// (the constant first), sumX, sumX2, residualMS = SSE/df (df = n - degree,
// one less without a fixed intercept), seb, r2 (adjusted unless
// n = degree + 1) and pValue.  Without a fixed intercept seb =
// sqrt(residualMS / (sumX2 - sumX^2/n)) and pValue = FProbability(n - 1,
// df, (SST/(n - 1)) / residualMS); with one seb = sqrt(residualMS / sumX2)
// and pValue = TProbability(df, |coefficients[2] / seb|).  Undefined
// statistics (df <= 0, zero divisors) are NaN; fewer distinct x than the
// polynomial needs make the fitted coefficients NaN as well.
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
