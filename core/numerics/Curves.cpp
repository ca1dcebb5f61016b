#include "core/numerics/Curves.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/numerics/KivMath.h"
#include "core/numerics/Statistics.h"
#include "core/base/MissingValue.h"

namespace {

constexpr double kBellFloor = 1e-6;
constexpr double kSqrtTwoPi = 2.5066;

// Point k (from 1) of an array is its k-th stored value; reading past the
// stored values gives 0, as growing the array would.
template <typename Array>
auto Point(const Array& a, int k)
{
    const auto& values = a.Values();
    using Value = typename std::decay_t<decltype(values)>::value_type;
    return k >= 1 && k <= static_cast<int>(values.size()) ? values[k - 1] : Value(0);
}

template <typename Array, typename Value>
void SetPoint(Array& a, int k, Value v)
{
    a.SetValue(a.LowerBound() + k - 1, v);
}

double Bell(double sd, double d)
{
    return std::exp(-d * d / (2 * sd * sd)) / (sd * kSqrtTwoPi);
}

// max(v, floor) that keeps a NaN.
double Floored(double v)
{
    return std::isnan(v) ? v : std::max(v, kBellFloor);
}

}  // namespace

// --- bell curves ----------------------------------------------------------------

double NormalCurve(double mean, double sd, double x)
{
    if (sd == 0)
        return 0;
    return Floored(Bell(sd, x - mean));
}

double SkewedNormalCurve(double mean, double sd, double skew, double x)
{
    if (sd == 0)
        return 0;
    const double d = x - mean;
    const double sd3 = sd * sd * sd;
    const double factor = 1 - std::sqrt(sd3) * skew / 2 * (d / sd - d * d * d / (3 * sd3));
    return Floored(Bell(sd, d) * factor);
}

// --- curves and their inverses -------------------------------------------------------

double LogisticCurve(double p1, double p2, double asymptote, double x)
{
    return asymptote / (1 + SafeExp(false, p2 - p1 * x));
}

double InverseLogistic(double p1, double p2, double asymptote, double y)
{
    // The curve takes only values strictly between 0 and its asymptote: at
    // or beyond either there is no x.
    const double fraction = DivideOrNaN(y, asymptote);
    if (p1 == 0 || !(fraction > 0 && fraction < 1))
        return kNaN;
    return FiniteOrNaN((p2 - std::log((asymptote - y) / y)) / p1);
}

double LinearCurve(double a0, double a1, double x)
{
    return PolynomialCurve(1, x, a0, a1, 0, 0, 0);
}

double InverseLinear(double a0, double a1, double y)
{
    if (std::isnan(a0) || std::isnan(a1) || a1 == 0)
        return kNaN;
    return FiniteOrNaN((y - a0) / a1);
}

double LogarithmicCurve(double a, double b, double x)
{
    if (!(x > 0))
        return kNaN;
    return a + b * std::log(x);
}

double InverseLogarithmic(double a, double b, double y)
{
    if (b == 0)
        return kNaN;
    return SafeExp(false, (y - a) / b);
}

double ExponentialCurve(double a, double b, double x)
{
    if (a == 0 && std::isfinite(b * x))
        return 0;
    return FiniteOrNaN(std::copysign(ExpInDoubleRange(std::log(std::fabs(a)) + b * x), a));
}

double InverseExponential(double a, double b, double y)
{
    if (std::isnan(a) || std::isnan(b) || a == 0 || b == 0)
        return kNaN;
    // The logarithms of both, not of y / a: y / a of 30 and 1e91 is below
    // the smallest value SafeLn takes.
    if (y == 0 || std::signbit(y) != std::signbit(a))
        return kNaN;
    return FiniteOrNaN((std::log(std::fabs(y)) - std::log(std::fabs(a))) / b);
}

double PowerCurve(double a, double b, double x)
{
    if (!(x > 0))
        return kNaN;
    return FiniteOrNaN(a * std::pow(x, b));
}

double InversePower(double a, double b, double y)
{
    if (std::isnan(a) || std::isnan(b) || a == 0 || b == 0)
        return kNaN;
    if (y == 0)
        return 0;
    return FiniteOrNaN(std::pow(y / a, 1 / b));
}

double PolynomialCurve(int degree, double x, double a0, double a1, double a2, double a3,
                       double a4)
{
    if (degree < 1 || degree > 4)
        return 0;
    const double coefficients[] = {a1, a2, a3, a4};
    double sum = a0;
    double power = 1;
    for (int i = 0; i < degree; ++i) {
        power *= x;
        sum += coefficients[i] * power;
    }
    return sum;
}

// --- fitting --------------------------------------------------------------------------------

PolynomialFit PolynomialLeastSquares(const std::vector<double>& xs, const std::vector<double>& ys,
                                     int degree, bool useFixedIntercept, double fixedIntercept,
                                     const std::vector<double>& weights)
{
    PolynomialFit fit;
    fit.residualMS = fit.seb = fit.r2 = fit.pValue = kNaN;
    if (degree < 0)
        return fit;
    const bool fixed = useFixedIntercept;
    const double d = fixed ? fixedIntercept : 0;
    const int n = static_cast<int>(std::min(xs.size(), ys.size()));
    const int terms = degree + 1;
    const auto w = [&](int i) { return i < static_cast<int>(weights.size()) ? weights[i] : 1.0; };
    const auto noFit = [&]() {
        fit.coefficients.assign(terms, kNaN);
        fit.coefficientSE.assign(terms, kNaN);
        fit.steps.clear();
        if (fixed)
            fit.coefficients[0] = fixedIntercept;
        return fit;
    };

    double sumW = 0, sumWX = 0, sumWY = 0, sumWX2 = 0, sumWY2 = 0;
    for (int i = 0; i < n; ++i) {
        fit.sumX += xs[i];
        fit.sumX2 += xs[i] * xs[i];
        sumW += w(i);
        sumWX += w(i) * xs[i];
        sumWY += w(i) * ys[i];
        sumWX2 += w(i) * xs[i] * xs[i];
        sumWY2 += w(i) * ys[i] * ys[i];
    }
    if (!(sumW > 0))
        return noFit();
    fit.meanX = sumWX / sumW;
    for (int i = 0; i < n; ++i)
        fit.sxx += w(i) * (xs[i] - fit.meanX) * (xs[i] - fit.meanX);

    // q: values of the current orthonormal polynomial at the points, p: its
    // power-basis coefficients; qPrev, pPrev the polynomial before it.  The
    // constant polynomial 1/sqrt(sum w) starts the recurrence; with a fixed
    // intercept it is not part of the model, so the fit starts at d and the
    // first fitted polynomial is x itself.
    std::vector<double> q(n, 1 / std::sqrt(sumW)), qPrev(n, 0.0), v(n);
    std::vector<double> p(terms, 0.0), pPrev(terms, 0.0), pNew(terms);
    p[0] = q.empty() ? 0 : q[0];
    std::vector<double> out(terms, 0.0);
    // The coefficients of the orthonormal polynomials are uncorrelated with
    // the residual variance each, so that the variance of a power
    // coefficient is the residual variance times the sum of the squares of
    // its share in every polynomial of the model.
    std::vector<double> shares(terms, 0.0);
    std::vector<double> fitted(n, d);
    const auto addTerm = [&]() {
        double c = 0;
        for (int i = 0; i < n; ++i)
            c += w(i) * (ys[i] - d) * q[i];
        for (int i = 0; i < n; ++i)
            fitted[i] += c * q[i];
        for (int j = 0; j < terms; ++j) {
            out[j] += c * p[j];
            shares[j] += p[j] * p[j];
        }
    };
    fit.constant = q.empty() ? 0 : q[0];
    fit.throughIntercept = fixed;
    if (!fixed)
        addTerm();

    double alpha = fixed ? 0 : fit.meanX;
    double beta = 0;
    for (int m = 1; m <= degree; ++m) {
        // With a fixed intercept the polynomial before x is the constant,
        // which the model leaves out: no beta term at the step after x.
        const double b = fixed && m == 2 ? 0 : beta;
        double norm2 = 0;
        double scale2 = 0;
        for (int i = 0; i < n; ++i) {
            v[i] = (xs[i] - alpha) * q[i] - b * qPrev[i];
            norm2 += w(i) * v[i] * v[i];
            scale2 += w(i) * xs[i] * q[i] * xs[i] * q[i];
        }
        const double e = std::sqrt(norm2);
        // A norm of 0 up to rounding: fewer distinct x than the degree needs.
        if (!(e > 1e-10 * std::sqrt(scale2)))
            return noFit();
        pNew[0] = (-alpha * p[0] - b * pPrev[0]) / e;
        for (int j = 1; j < terms; ++j)
            pNew[j] = (p[j - 1] - alpha * p[j] - b * pPrev[j]) / e;
        pPrev.swap(p);
        p.swap(pNew);
        qPrev.swap(q);
        for (int i = 0; i < n; ++i)
            q[i] = v[i] / e;
        addTerm();
        fit.steps.push_back({alpha, b, e});
        beta = e;
        alpha = 0;
        for (int i = 0; i < n; ++i)
            alpha += w(i) * q[i] * q[i] * xs[i];
    }
    fit.coefficients = out;
    if (fixed)
        fit.coefficients[0] = fixedIntercept;

    // The model's own level: the mean of y, or D through a fixed intercept.
    const double level = fixed ? d : sumWY / sumW;
    double sse = 0;
    double ssr = 0;
    for (int i = 0; i < n; ++i) {
        sse += w(i) * (ys[i] - fitted[i]) * (ys[i] - fitted[i]);
        ssr += w(i) * (fitted[i] - level) * (fitted[i] - level);
    }
    // Sums of squares at the level of rounding noise are 0: an exact fit
    // (SSE) or y without spread (SSR) must not yield statistics of noise.
    const double noise = 1e-24 * sumWY2;
    if (sse <= noise)
        sse = 0;
    if (ssr <= noise)
        ssr = 0;
    const int k = degree;
    fit.df = n - k - (fixed ? 0 : 1);
    if (fit.df > 0)
        fit.residualMS = sse / fit.df;
    fit.seb = std::sqrt(DivideOrNaN(fit.residualMS, fixed ? sumWX2 : fit.sxx));
    if (sse + ssr > 0) {
        fit.r2 = ssr / (sse + ssr);
        // R's adjustment: a model through D has no intercept to count.
        if (fit.df > 0)
            fit.r2 = 1 - (1 - fit.r2) * (fixed ? n : n - 1) / fit.df;
    }
    if (k >= 1 && fit.df > 0)
        fit.pValue = FProbability(k, fit.df, DivideOrNaN(ssr / k, fit.residualMS));
    fit.coefficientSE.assign(terms, kNaN);
    for (int j = fixed ? 1 : 0; j < terms; ++j)
        fit.coefficientSE[j] = std::sqrt(fit.residualMS * shares[j]);
    // SEb is the standard error of b1, the coefficient of x: for a line the
    // slope's sqrt(ResidualMS / Sxx) (sum x^2 through D); from degree 2 on
    // that formula is the error of no coefficient of the model.
    if (k >= 2)
        fit.seb = fit.coefficientSE[1];
    return fit;
}

double PolynomialFit::Leverage(double x) const
{
    // No fitted polynomial (too few distinct x, or nothing to fit through D).
    if (coefficients.empty() || std::isnan(coefficients.back())
        || (steps.empty() && throughIntercept))
        return kNaN;
    double previous = 0;
    double current = constant;
    double sum = throughIntercept ? 0 : current * current;
    for (const Step& step : steps) {
        const double next = ((x - step.alpha) * current - step.beta * previous) / step.norm;
        previous = current;
        current = next;
        sum += current * current;
    }
    return sum;
}

void PolynomialRegression(int n, const FloatArray& x, const FloatArray& y, int degree,
                          bool useFixedIntercept, double fixedIntercept, FloatArray& coefficients,
                          double& sumX, double& sumX2, double& residualMS, double& seb,
                          double& r2, double& pValue)
{
    std::vector<double> xs(std::max(n, 0)), ys(std::max(n, 0));
    for (int i = 0; i < n; ++i) {
        xs[i] = Point(x, i + 1);
        ys[i] = Point(y, i + 1);
    }
    const PolynomialFit fit =
        PolynomialLeastSquares(xs, ys, degree, useFixedIntercept, fixedIntercept);
    for (size_t j = 0; j < fit.coefficients.size(); ++j)
        SetPoint(coefficients, static_cast<int>(j) + 1, fit.coefficients[j]);
    sumX = fit.sumX;
    sumX2 = fit.sumX2;
    residualMS = fit.residualMS;
    seb = fit.seb;
    r2 = fit.r2;
    pValue = fit.pValue;
}

double PolynomialValue(const FloatArray& coefficients, int count, int firstPower, double x)
{
    double sum = 0;
    for (int i = 0; i < count; ++i)
        sum += Point(coefficients, i + 1) * std::pow(x, firstPower + i);
    return FiniteOrNaN(sum);
}

// --- natural cubic spline --------------------------------------------------------------

double SplineValue(const FloatArray& x, const FloatArray& y, double at)
{
    const int n = x.GetCount();
    IntArray index;
    FloatArray d2;
    SplineSecondDerivatives(n, x, y, index, d2);
    return SplineInterpolate(n, x, y, at, index, d2);
}

void SplineSecondDerivatives(int n, const FloatArray& x, const FloatArray& y, IntArray& index,
                             FloatArray& d2)
{
    index.SetCount(std::max(n, 0));
    d2.SetCount(std::max(n, 0));
    if (n <= 0)
        return;
    // Exchange sort of the point numbers by x.
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i + 1;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (Point(x, order[j]) < Point(x, order[i]))
                std::swap(order[i], order[j]);
    std::vector<double> xs(n), ys(n);
    for (int i = 0; i < n; ++i) {
        SetPoint(index, i + 1, order[i]);
        xs[i] = Point(x, order[i]);
        ys[i] = Point(y, order[i]);
    }
    // Equal (or NaN) x leave an interval of width 0: no spline.
    for (int i = 0; i + 1 < n; ++i) {
        if (!(xs[i + 1] > xs[i])) {
            for (int k = 1; k <= n; ++k)
                SetPoint(d2, k, kNaN);
            return;
        }
    }
    // Natural spline: m[0] = m[n-1] = 0 and for the inner points
    // h[i-1] m[i-1] + 2 (h[i-1] + h[i]) m[i] + h[i] m[i+1]
    //   = 6 ((y[i+1] - y[i]) / h[i] - (y[i] - y[i-1]) / h[i-1]),
    // solved by forward elimination and back substitution.
    std::vector<double> m(n, 0.0), diag(n, 0.0), rhs(n, 0.0);
    for (int i = 1; i + 1 < n; ++i) {
        const double hl = xs[i] - xs[i - 1];
        const double hr = xs[i + 1] - xs[i];
        diag[i] = 2 * (hl + hr);
        rhs[i] = 6 * ((ys[i + 1] - ys[i]) / hr - (ys[i] - ys[i - 1]) / hl);
        if (i > 1) {
            const double factor = hl / diag[i - 1];
            diag[i] -= factor * hl;
            rhs[i] -= factor * rhs[i - 1];
        }
    }
    for (int i = n - 2; i >= 1; --i) {
        const double hr = xs[i + 1] - xs[i];
        m[i] = (rhs[i] - hr * m[i + 1]) / diag[i];
    }
    for (int i = 0; i < n; ++i)
        SetPoint(d2, i + 1, m[i]);
}

double SplineInterpolate(int n, const FloatArray& x, const FloatArray& y, double at,
                         const IntArray& index, const FloatArray& d2)
{
    if (n <= 0)
        return kNaN;
    const auto xAt = [&](int pos) { return Point(x, Point(index, pos)); };
    const auto yAt = [&](int pos) { return Point(y, Point(index, pos)); };
    if (n == 1)
        return yAt(1);
    // The first interval whose upper end reaches `at`; the last one above
    // the largest x.
    int i = 2;
    while (i < n && xAt(i) < at)
        ++i;
    const double lo = at - xAt(i - 1);
    const double hi = xAt(i) - at;
    const double h = lo + hi;
    return Point(d2, i - 1) * hi * (hi * hi / h - h) / 6 + Point(d2, i) * lo * (lo * lo / h - h) / 6
           + (hi * yAt(i - 1) + lo * yAt(i)) / h;
}
