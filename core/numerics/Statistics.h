#pragma once

#include <cmath>
#include <vector>

#include "core/base/MissingValue.h"

// Fishery and summary statistics, Student's t, regression limits and the
// t and F distributions.  Pure functions on doubles; a missing result is a
// quiet NaN (divisions by zero and empty degrees of freedom included).  Only
// StandardError, MaturityPercentage, InvestigationPercentage and
// RatioStdDev raise (MxException with their own message).

// --- fishery and summary statistics -----------------------------------------

// 100 * |observed - expected| / expected; 100 when expected <= 0.
double PercentDeviation(double observed, double expected);
// coefficient * x^exponent + addend (the expected weight of a length with
// addend 0).
double AllometricValue(double x, double exponent, double coefficient, double addend);
double ToPercent(double x);
double FromPercent(double x);
// numerator / denominator; NaN when the denominator is 0.
double DivideOrNaN(double numerator, double denominator);
// 100 * sd / |mean|; NaN when the mean is NaN or 0.
double CoefficientOfVariation(double sd, double mean);
// The sample standard deviation of the values, accumulated about the mean;
// NaN for fewer than two values.  There is no standard deviation from a
// plain sum and sum of squares: their difference loses the spread of
// values far from 0 (1e8, 1e8 + 1, 1e8 + 2 gave 0).  Where only sums are
// kept, keep the squares about a reference value (RatioStdDev's shift).
double SampleStdDev(const std::vector<double>& values);

// Means and the sums of squared and crossed deviations of (x, y) pairs,
// accumulated about the running means (Welford), so that values far from 0
// (calendar years, 1e8 + i) keep their spread.  Equal values give a spread
// of exactly 0.
class PairMoments
{
public:
    void Add(double x, double y);

    int Count() const { return m_count; }
    double MeanX() const { return m_meanX; }
    double MeanY() const { return m_meanY; }
    // Sum of (x - mean x)^2.
    double Sxx() const { return m_sxx; }
    // Sum of (y - mean y)^2.
    double Syy() const { return m_syy; }
    // Sum of (x - mean x)(y - mean y).
    double Sxy() const { return m_sxy; }

private:
    int m_count = 0;
    double m_meanX = 0;
    double m_meanY = 0;
    double m_sxx = 0;
    double m_syy = 0;
    double m_sxy = 0;
};
// The standard deviation of the ratio estimator r = sumX / sumY,
// sqrt(sum (x - r y)^2 / (n - 1)) / mean y; NaN when n < 2 or the mean of
// Y is 0.  sumX2 is the sum of (x - shift y)^2, the squares about a
// reference ratio near r (0: the plain sum of squares): then values far
// from 0 against their spread (1e8, 1e8 + 1, 1e8 + 2) keep it, where plain
// sums of squares lose it to cancellation.  The other sums are plain.
// With checkY, sumY = 0 while sumX != 0 raises "Y must be nonzero".
// Writes its inputs (but the shift) and result to the debug output.
double RatioStdDev(double n, bool checkY, double sumX, double sumY, double sumX2, double sumY2,
                   double sumXY, double shift = 0);
// The raising path of StandardError, apart so that the rest is inlined
// where a drawing works out the standard error of every point.
[[noreturn, gnu::cold]] void RaiseStandardErrorOfOne();

// sd / sqrt(n); n <= 1 raises "N must be larger than 1" (checked before
// anything else), a NaN sd gives NaN.
inline double StandardError(double n, double sd)
{
    if (n <= 1) [[unlikely]]
        RaiseStandardErrorOfOne();
    if (std::isnan(sd))
        return kNaN;
    return sd / std::sqrt(n);
}
// Condition factor 100 * w / l^exponent; NaN when l <= 0.
double ConditionFactor(double l, double w, double exponent);
// (percentN + percentW) * percentF.
double IndexOfRelativeImportance(double percentN, double percentW, double percentF);
// 100 * mature / staged; NaN when both are 0; raises "G must be larger
// than 0" when staged <= 0 otherwise.
double MaturityPercentage(int mature, int staged);
// 100 * staged / all; NaN when both are 0; raises "N must be larger than 0"
// when all <= 0 otherwise.
double InvestigationPercentage(int staged, int all);
// StudentT95(round(n - 1)) * se when n > 1, else 0.
double ConfidenceHalfWidth95(double se, double n);
// -p ln p with p = percent / 100; NaN when p <= 0.
double ShannonTerm(double percent);
// h / ln(species) when species >= 2, else NaN.
double RelativeEvenness(double species, double h);
// x^2 added count times to 0 (the sum of squares of a record that stands
// for count individuals); 0 for count <= 0.
double RepeatedSquareSum(int count, double x);
// A fractional count has no "count times": convert it explicitly.
double RepeatedSquareSum(double count, double x) = delete;

// --- Student's t and regression limits ----------------------------------------

// The two-sided 95 % critical value of Student's t from a fixed table of
// two decimals; 1.96 for df <= 0 and df > 100.
double StudentT95(int df);
// The 95 % confidence limit of a fitted regression line at x: yHat +/- t *
// sqrt(s^2 * ((x - meanX)^2 / sxx + 1/n)), t = StudentT95(n - 2), n the
// point count, sxx the sum of (x - mean x)^2 and s^2 the residual
// variance.  0 when n <= 0; NaN when n is 1 or 2 or sxx <= 0 (no line).
double RegressionConfidenceLimit(int n, bool upper, double x, double yHat, double meanX,
                                 double sxx, double residualVariance);
// yHat +/- StudentT95(df) * sqrt(fitVariance): the 95 % confidence limit of
// a fitted value whose estimated variance is fitVariance, df being the
// residual degrees of freedom of the fit; NaN when df <= 0 or the variance
// is not a number >= 0.
double FittedValueConfidenceLimit(bool upper, double yHat, double fitVariance, int df);

// --- distributions ------------------------------------------------------------

// ln Gamma(x) by the six-term Lanczos series; NaN for x <= 0.
double LnGamma(double x);
// The continued fraction of the incomplete beta function (modified Lentz).
double BetaContinuedFraction(double a, double b, double x);
// The regularized incomplete beta function I_x(a, b); NaN outside
// 0 <= x <= 1 or for a, b <= 0.
double IncompleteBeta(double x, double a, double b);
// The upper-tail probability of F with df1 and df2 degrees of freedom; NaN
// when a df is <= 0.
double FProbability(int df1, int df2, double f);
// FProbability(df1, df2, (ss1/df1) / (ss2/df2)); NaN when ss2 is 0.
double FTestProbability(int df1, int df2, double ss1, double ss2);
// The two-sided probability of exceeding t with df degrees of freedom
// (Abramowitz and Stegun 26.7.3/26.7.4); NaN when df <= 0.  Callers pass
// |t|: a negative t gives more than 1.
double TProbability(int df, double t);
