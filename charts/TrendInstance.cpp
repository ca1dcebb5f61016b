/*
 * Fits one trend curve to a set of points, evaluates it in both directions and prepares its legend
 * values. CalculateFit runs a closed-form regression first for the types that have one; a
 * non-analytic trend then refines those start values, or rough estimates, with a quasi-Newton
 * search over the sum of squares. The coefficients end up in m_parameters, and the curve, the
 * confidence band and the outlier test read them together with the running sums and the residual
 * variance. Several steps of a fit rewrite those sums, so the order of calls matters.
 */
#include "charts/TrendInstance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "charts/ChartInterfaces.h"
#include "charts/Trend.h"
#include "core/numerics/Curves.h"
#include "core/numerics/KivMath.h"
#include "core/base/LocaleSettings.h"
#include "core/numerics/Seawater.h"
#include "core/numerics/Statistics.h"
#include "core/text/StrUtils.h"
#include "core/base/MissingValue.h"

namespace {

// An empty range is stored inverted, minimum above maximum, so the first real x compared with it
// replaces both ends.
constexpr double kEmptyRangeMin = 1.7e308;
constexpr double kEmptyRangeMax = -1.7e308;
// The legend shows at most this many automatic decimals.
constexpr int kMaxAutoDecimals = 4;
// A prediction of 0 or less in a log-ratio residual counts as this.
constexpr double kLnRatioFloor = 1e-6;

bool IsNormalCurveType(int type)
{
    return type == kTrendStandardNormal || type == kTrendSkewedNormal;
}

// A coefficient the vector does not hold reads as NaN, which makes the curve undefined instead of
// reading past the end.
double At(const std::vector<double>& p, size_t i)
{
    return i < p.size() ? p[i] : kNaN;
}

// The vector counts from 0 and the array is filled from index 1, hence the shift by one.
FloatArray ToFloatArray(const std::vector<double>& values)
{
    FloatArray array;
    array.SetCount(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        array.SetValue(static_cast<int>(i) + 1, values[i]);
    return array;
}

// value in exponent form with `precision` significant digits and at least
// `digits` exponent digits (at most 4), e.g. 1.23E+002, with the locale's
// separator.
QString ExponentText(double value, int precision, int digits)
{
    if (!std::isfinite(value))
        return FloatToDecimalsStr(0, value);
    precision = std::clamp(precision, 1, 18);
    digits = std::clamp(digits, 0, 4);
    char buffer[64];
    // The C format gives at least two exponent digits; the code below trims or pads them. 123 with
    // precision 3 and 3 digits becomes 1.23E+02 here and 1.23E+002 at the end; with 1 digit the
    // exponent would shrink to 2.
    std::snprintf(buffer, sizeof buffer, "%.*E", precision - 1, value);
    const QString text = QString::fromLatin1(buffer);
    const int e = text.indexOf(QLatin1Char('E'));
    QString mantissa = text.left(e);
    mantissa.replace(QLatin1Char('.'), LocaleSettings::current().decimalSeparator);
    const QChar sign = text.at(e + 1);
    QString exponent = text.mid(e + 2);
    while (exponent.size() > 1 && exponent.size() > digits && exponent.startsWith(QLatin1Char('0')))
        exponent.remove(0, 1);
    exponent = exponent.rightJustified(digits, QLatin1Char('0'));
    return mantissa + QLatin1Char('E') + sign + exponent;
}

}  // namespace

MxTrendInstance::MxTrendInstance(AMxTrend* trend, int weightPower)
    : m_trend(trend), m_weightPower(weightPower)
{
}

// --- access -----------------------------------------------------------------------------

double MxTrendInstance::X(int i) const
{
    // Points are numbered from 1 whatever the array's lower bound is. There is no range check
    // here, unlike in Y and N, so i has to lie within 1 and the point count.
    return m_xValues.At(m_xValues.LowerBound() + i - 1);
}

double MxTrendInstance::Y(int i) const
{
    return i <= m_yValues.GetCount() ? m_yValues.At(m_yValues.LowerBound() + i - 1) : kNaN;
}

double MxTrendInstance::N(int i) const
{
    // A series that hands no sample size leaves every point a weight of 1.
    return i <= m_nValues.GetCount() ? m_nValues.At(m_nValues.LowerBound() + i - 1) : 1.0;
}

MxTrendInstance::Vector MxTrendInstance::ParameterVector() const
{
    return m_parameters.Values();
}

void MxTrendInstance::SetParameterVector(const Vector& p)
{
    m_parameters = ToFloatArray(p);
}

// The index counts from 0 in the stored vector, so after a dropped intercept index 0 is the slope.
double MxTrendInstance::GetParameter(int index) const
{
    return index >= 0 && index < m_parameters.GetCount()
               ? m_parameters.At(m_parameters.LowerBound() + index)
               : kNaN;
}

// An analytic fit keeps the fixed intercept inside its coefficient vector, so only the iterative
// fit treats it as something outside.
bool MxTrendInstance::UsesFixedIntercept() const
{
    return m_trend->GetHasFixedIntercept() && !m_trend->GetAnalytic();
}

// For these types the iterative fit stores a vector without the intercept. All readers of the
// vector have to ask this first, because it shifts each index by one: with a fixed intercept of 2
// and a slope of 3 the vector is {3}, not {2, 3}.
bool MxTrendInstance::DropsIntercept() const
{
    const int type = m_trend->GetFunctionType();
    return UsesFixedIntercept()
           && (type == kTrendLinear || type == kTrendExponential || type == kTrendPolynomial);
}

double MxTrendInstance::InterceptOf(const Vector& p) const
{
    return DropsIntercept() ? m_trend->GetFixedIntercept() : At(p, 0);
}

double MxTrendInstance::SlopeOf(const Vector& p) const
{
    return DropsIntercept() ? At(p, 0) : At(p, 1);
}

double MxTrendInstance::GetIntercept() const
{
    return InterceptOf(ParameterVector());
}

double MxTrendInstance::GetSlope() const
{
    return SlopeOf(ParameterVector());
}

bool MxTrendInstance::HasEnoughPoints() const
{
    return PointCount() >= m_trend->GetParameterCount();
}

// Empties the points, coefficients and legend, but leaves the sums and fit statistics as they
// were; CalculateFit resets the sums itself.
void MxTrendInstance::Clear()
{
    m_minX = kEmptyRangeMin;
    m_maxX = kEmptyRangeMax;
    m_xValues.Clear();
    m_yValues.Clear();
    m_nValues.Clear();
    m_parameters.Clear();
    m_legendValues.clear();
}

void MxTrendInstance::ResetSums()
{
    m_sumX = m_sumXX = m_sumY = m_sumYY = m_sumXY = 0;
}

void MxTrendInstance::AddToSums(double x, double y)
{
    m_sumX += x;
    m_sumXX += x * x;
    m_sumY += y;
    m_sumYY += y * y;
    m_sumXY += x * y;
}

// --- curves -----------------------------------------------------------------------------

double MxTrendInstance::Asymptote(const Vector& p) const
{
    return m_trend->GetHasFixedAsymptote() ? m_trend->GetFixedAsymptote() : At(p, 2);
}

// Evaluates the curve for a given vector rather than the stored one, so the search can try
// candidates without touching m_parameters. Normal curves come out as proportions here;
// EvaluateScaled brings them back to the units of y.
double MxTrendInstance::Curve(const Vector& p, double x) const
{
    switch (m_trend->GetFunctionType()) {
    case kTrendLinear:
        return LinearCurve(InterceptOf(p), SlopeOf(p), x);
    case kTrendLogarithmic:
        return LogarithmicCurve(At(p, 0), At(p, 1), x);
    case kTrendPower:
        return PowerCurve(At(p, 0), At(p, 1), x);
    case kTrendExponential:
        return ExponentialCurve(InterceptOf(p), SlopeOf(p), x);
    case kTrendPolynomial: {
        // When the intercept was dropped, the first stored coefficient belongs to x, not to the
        // constant, so the fixed intercept is added separately.
        const FloatArray coefficients = ToFloatArray(p);
        const int count = coefficients.GetCount();
        if (DropsIntercept())
            return m_trend->GetFixedIntercept() + PolynomialValue(coefficients, count, 1, x);
        return PolynomialValue(coefficients, count, 0, x);
    }
    case kTrendSpline:
        return SplineValue(m_xValues, m_yValues, x);
    case kTrendLogistic:
        return LogisticCurve(At(p, 0), At(p, 1), Asymptote(p), x);
    case kTrendStandardNormal:
        return NormalCurve(At(p, 0), At(p, 1), x);
    case kTrendSkewedNormal:
        return SkewedNormalCurve(At(p, 0), At(p, 1), At(p, 2), x);
    case kTrendMovingAverage:
        return MovingAverageValue(x);
    case kTrendEmpty:
        return 0;
    case kTrendSteinhartHart1:
        return SteinhartHart3(At(p, 0), At(p, 1), At(p, 2), x);
    case kTrendSteinhartHart2:
        return SteinhartHart4(At(p, 0), At(p, 1), At(p, 2), At(p, 3), x);
    default:
        return kNaN;
    }
}

// Normal curves are fitted to y divided by its sum, and this factor undoes that: with a sum of 200
// a curve value of 0.1 stands for 20. It depends on m_sumY holding the sum of the observed values
// at the time of the call.
double MxTrendInstance::Scale() const
{
    return IsNormalCurveType(m_trend->GetFunctionType()) ? m_sumY : 1.0;
}

double MxTrendInstance::EvaluateScaled(double x) const
{
    return Curve(ParameterVector(), x) * Scale();
}

// The inverse of the curve: the x at which it reaches y. Types without a case here, such as
// polynomials and normal curves, give NaN.
double MxTrendInstance::Evaluate(double y) const
{
    const Vector p = ParameterVector();
    switch (m_trend->GetFunctionType()) {
    case kTrendLinear:
        return InverseLinear(InterceptOf(p), SlopeOf(p), y);
    case kTrendLogarithmic:
        return InverseLogarithmic(At(p, 0), At(p, 1), y);
    case kTrendPower:
        return InversePower(At(p, 0), At(p, 1), y);
    case kTrendExponential:
        return InverseExponential(InterceptOf(p), SlopeOf(p), y);
    case kTrendLogistic:
        if (y <= 0)
            return 0;
        return InverseLogistic(At(p, 0), At(p, 1), Asymptote(p), y);
    case kTrendEmpty:
        return 0;
    default:
        return kNaN;
    }
}

// The mean of the period of points ending at point c. Points before the first full period share
// its mean: with period 3, c = 1 and c = 3 both average points 1 to 3. The period is cut to the
// number of points, so the loop stays inside the data.
double MxTrendInstance::MovingAverageAt(int c) const
{
    const int n = PointCount();
    const int period = std::min(n, m_trend->GetPolynomialOrder());
    if (period < 1 || c > n)
        return kNaN;
    const int first = std::max(1, c - period + 1);
    double sum = 0;
    for (int i = first; i < first + period; ++i)
        sum += Y(i);
    return sum / period;
}

// Joins the averages at neighbouring points by straight lines. The search for the interval takes
// the first point whose successor is not below x, so it relies on the points being in ascending
// order of x. Beyond the last point the result is NaN, unless the period covers all points.
double MxTrendInstance::MovingAverageValue(double x) const
{
    const int n = PointCount();
    if (n == 0)
        return kNaN;
    if (n == 1)
        return Y(1);
    const int period = std::min(n, m_trend->GetPolynomialOrder());
    if (period < 1)
        return kNaN;
    // Before the first complete period the curve holds its first value.
    if (n > period && x < X(period))
        return MovingAverageAt(period);
    for (int i = 1; i < n; ++i) {
        // When the period covers all points, each average is the same overall mean, so the first
        // interval serves for any x, even beyond the data.
        if (x > X(i + 1) && n != period)
            continue;
        const double a = MovingAverageAt(i);
        const double b = MovingAverageAt(i + 1);
        const double dx = X(i + 1) - X(i);
        // Two points with the same x leave nothing to interpolate over and would divide by zero.
        if (dx == 0)
            return a;
        return a + (x - X(i)) / dx * (b - a);
    }
    return kNaN;
}

// --- band and outliers ------------------------------------------------------------------

double MxTrendInstance::ConfidenceLimit(bool upper, double x) const
{
    const int n = PointCount();
    const double yHat = EvaluateScaled(x);
    // An analytic exponential is fitted as a line through ln y, so its residual variance is on the
    // log scale and the band has to be computed there too.
    const bool lnScale = m_trend->GetAnalytic() && m_trend->GetFunctionType() == kTrendExponential;
    if (!lnScale)
        return RegressionConfidenceLimit(n, upper, x, yHat, m_sumX, m_sumXX, m_residualVariance);
    if (n <= 0)
        return 0;
    const double lnYHat = yHat > 0 ? std::log(yHat) : kNaN;
    // Going back through the exponential makes the band uneven around the curve: limits of ln 10
    // plus and minus ln 2 become 20 and 5.
    return SafeExp(false, RegressionConfidenceLimit(n, upper, x, lnYHat, m_sumX, m_sumXX,
                                                    m_residualVariance));
}

double MxTrendInstance::OutlierDeviation() const
{
    double d = m_trend->GetOutlierDeviation();
    const IMxMetaSeriesPlane* series = m_trend->GetMetaSeries();
    const IMxAxisScale* xAxis = SeriesXAxis(series);
    if (xAxis && xAxis->GetLogTransform()) {
        const IMxChartScale* chart = SeriesChart(series);
        d = SafeLn(chart && chart->GetLog10(), d);
    }
    return d;
}

// With the outlier direction set, value is an x and the limit lies around the predicted y;
// otherwise value is a y and the limit lies around the predicted x. A deviation of 20 around a
// prediction of 50 gives 60 and 40.
double MxTrendInstance::OutlierLimit(bool upper, double value) const
{
    const double q = m_trend->GetOutlierDirection() ? EvaluateScaled(value) : Evaluate(value);
    const double factor = 0.01 * OutlierDeviation();
    return q * (upper ? 1 + factor : 1 - factor);
}

bool MxTrendInstance::IsOutlier(double x, double y) const
{
    const double d = OutlierDeviation();
    double observed, predicted;
    // The distance is measured along y or along x, matching OutlierLimit. With a prediction of 50
    // and a deviation of 20 an observed 60 still passes (1000 <= 1000), while 61 gives 1100 and is
    // an outlier.
    if (m_trend->GetOutlierDirection()) {
        observed = y;
        predicted = EvaluateScaled(x);
    } else {
        observed = x;
        predicted = Evaluate(y);
    }
    // Written so that an undefined prediction (or value) is an outlier.
    return !(100 * std::fabs(observed - predicted) <= predicted * d);
}

void MxTrendInstance::CountOutliers()
{
    int count = 0;
    for (int i = 1; i <= PointCount(); ++i) {
        if (IsOutlier(X(i), Y(i)))
            ++count;
    }
    m_outlierCount = count;
}

// --- fitting ----------------------------------------------------------------------------

void MxTrendInstance::CalculateFit()
{
    // Too few points leave the earlier coefficients and statistics untouched, so the caller has to
    // clear the instance if old results must not survive.
    if (!HasEnoughPoints())
        return;
    const int type = m_trend->GetFunctionType();
    // These two curves are computed straight from the points and have no coefficients to fit.
    if (type == kTrendSpline || type == kTrendMovingAverage)
        return;

    m_residualVariance = m_seb = m_r2 = 0;
    ResetSums();
    // The zeros remain when a regression gives up early, for example when all x are equal, and
    // they give the vector its full length for InitialEstimates to write into.
    SetParameterVector(Vector(static_cast<size_t>(m_trend->GetParameterCount()), 0.0));

    // Runs for iterative trends as well, where the regression result serves as the start value.
    // The comparison relies on the numbering of the types, with the regression types up to and
    // including the polynomial.
    if (type <= kTrendPolynomial)
        FitAnalytic();

    if (!m_trend->GetAnalytic()) {
        // The normal curves are fitted to proportions; the observed values
        // are put back afterwards exactly as they were.
        std::vector<double> observed;
        if (IsIterativeOnlyTrendType(type)) {
            if (IsNormalCurveType(type))
                observed = m_yValues.Values();
            InitialEstimates();
        }
        // The start vector still carries the fixed intercept in front. It has to go before the
        // search, which would otherwise vary it like any other coefficient.
        if (DropsIntercept()) {
            Vector p = ParameterVector();
            if (!p.empty())
                p.erase(p.begin());
            SetParameterVector(p);
        }
        // With a sum of 0 no proportions can be formed, so there is nothing to fit a normal curve
        // to.
        if (!(IsNormalCurveType(type) && m_sumY == 0))
            FitIterative();
        // The saved values are written back instead of multiplying by the sum, which could differ
        // in the last digits. This has to happen before IterativeStatistics, which compares the
        // scaled curve with the observed y.
        if (IsNormalCurveType(type) && m_sumY > 0) {
            for (size_t i = 0; i < observed.size(); ++i)
                m_yValues.SetValue(m_yValues.LowerBound() + static_cast<int>(i), observed[i]);
        }
        IterativeStatistics();
    }

    // Predicting x from y needs Evaluate, and the types numbered below the polynomial all have an
    // inverse there.
    if (m_trend->GetOutlierDirection() || type < kTrendPolynomial)
        CountOutliers();
}

void MxTrendInstance::FitAnalytic()
{
    const int type = m_trend->GetFunctionType();
    if (type <= kTrendExponential && !m_trend->GetHasFixedIntercept())
        FitLeastSquares();
    else
        FitPolynomial();
}

// Fits a straight line through x and y, or through their logarithms where the curve becomes a line
// that way. For the points (1, 2), (2, 4), (3, 5) the sums give sxxN = 3 * 14 - 36 = 6 and sxyN =
// 3 * 25 - 66 = 9, so b = 1.5 and a = (11 - 9) / 3 = 0.67.
void MxTrendInstance::FitLeastSquares()
{
    const int type = m_trend->GetFunctionType();
    const bool lnX = type == kTrendLogarithmic || type == kTrendPower;
    const bool lnY = type == kTrendPower || type == kTrendExponential;
    const int n = PointCount();
    for (int i = 1; i <= n; ++i) {
        const double x = lnX ? SafeLn(false, X(i)) : X(i);
        const double y = lnY ? SafeLn(false, Y(i)) : Y(i);
        AddToSums(x, y);
    }
    const double sxxN = n * m_sumXX - m_sumX * m_sumX;
    // Both spreads carry a factor n. The negated test also catches a NaN, such as one from an
    // undefined logarithm, besides equal x values.
    if (n < 2 || !(sxxN > 0))
        return;
    const double sxyN = n * m_sumXY - m_sumX * m_sumY;
    const double b = sxyN / sxxN;
    // With ln y as the response the line's constant is ln a, so it is turned back before it is
    // stored.
    double a = (m_sumY - b * m_sumX) / n;
    if (lnY)
        a = SafeExp(false, a);
    SetParameterVector({a, b});
    if (!m_trend->GetAnalytic())
        return;  // start values of the iterative fit

    const double ssYY = m_sumYY - m_sumY * m_sumY / n;
    double ssReg = b * sxyN / n;
    // The difference of two sums can fall below 0 by rounding on an exact fit.
    double ssRes = std::max(0.0, ssYY - ssReg);
    double total = ssYY;
    if (ssYY != 0)
        m_r2 = ssReg / ssYY;
    if (n <= 2)
        return;

    // The standard error of the slope of the regression actually fitted,
    // on the transformed scale.
    const double slopeSE =
        std::sqrt(DivideOrNaN(ssRes / (n - 2), m_sumXX - m_sumX * m_sumX / n));
    // The slope's standard error had to be taken before this call, because it replaces the
    // logarithmic sums with plain ones and zeroes m_seb and m_r2. It evaluates the stored
    // coefficients, so they must already be set.
    if (lnX) {
        // Goodness of fit of the logarithmic and power curves is measured
        // against the untransformed y.
        VarianceComponents(ssRes, ssReg, total);
    }
    m_residualVariance = ssRes / (n - 2);
    m_seb = lnX ? slopeSE
                : std::sqrt(DivideOrNaN(m_residualVariance, m_sumXX - m_sumX * m_sumX / n));
    if (total == 0)
        return;
    m_r2 = ssReg / total;

    const double beta = m_trend->GetTestSlope();
    // A slope other than 0 to test against uses the t test on its distance from b; otherwise the F
    // test asks whether the regression explains anything. An exact fit has no residual to test
    // against and gives NaN.
    if (m_trend->GetHasTestSlope() && beta != 0 && m_seb != 0)
        m_p = TProbability(n - 2, std::fabs(b - beta) / m_seb);
    else if (ssRes != 0)
        m_p = FTestProbability(1, n - 2, ssReg, ssRes);
    else
        m_p = kNaN;
}

void MxTrendInstance::FitPolynomial()
{
    const int type = m_trend->GetFunctionType();
    const int n = PointCount();
    const int k = m_trend->GetParameterCount();
    const double fixedIntercept = m_trend->GetFixedIntercept();
    FloatArray coefficients;
    // Copies exactly count coefficients, padding with NaN when the regression returned fewer, so
    // the vector keeps the length its readers expect.
    auto keepCoefficients = [&](int count) {
        Vector p(static_cast<size_t>(count), kNaN);
        for (int i = 0; i < count && i < coefficients.GetCount(); ++i)
            p[static_cast<size_t>(i)] = coefficients.At(coefficients.LowerBound() + i);
        SetParameterVector(p);
    };

    if (type == kTrendLinear && m_trend->GetHasFixedIntercept()) {
        PolynomialRegression(n, m_xValues, m_yValues, 1, true, fixedIntercept, coefficients, m_sumX,
                             m_sumXX, m_residualVariance, m_seb, m_r2, m_p);
        keepCoefficients(k);
        return;
    }

    if (type == kTrendExponential && m_trend->GetHasFixedIntercept()) {
        // ln y = ln a + b x through ln a.  Without a logarithm of every
        // value there is no fit; the setting itself is never changed.
        bool defined = fixedIntercept > 0;
        FloatArray lnY;
        lnY.SetCount(n);
        for (int i = 1; i <= n && defined; ++i) {
            defined = Y(i) > 0;
            lnY.SetValue(i, defined ? std::log(Y(i)) : kNaN);
        }
        if (!defined) {
            SetParameterVector(Vector(static_cast<size_t>(k), kNaN));
            return;
        }
        PolynomialRegression(n, m_xValues, lnY, 1, true, std::log(fixedIntercept), coefficients,
                             m_sumX, m_sumXX, m_residualVariance, m_seb, m_r2, m_p);
        keepCoefficients(k);
        Vector p = ParameterVector();
        // The regression ran on ln y, so its first coefficient is ln a; the curve needs a itself.
        p[0] = std::exp(p[0]);
        SetParameterVector(p);
        return;
    }

    const int order = m_trend->GetPolynomialOrder();
    // A polynomial of order m has m + 1 coefficients; a cubic therefore needs at least 4 points.
    if (n >= order + 1) {
        PolynomialRegression(n, m_xValues, m_yValues, order, m_trend->GetHasFixedIntercept(),
                             fixedIntercept, coefficients, m_sumX, m_sumXX, m_residualVariance,
                             m_seb, m_r2, m_p);
        keepCoefficients(k);
    }
}

// Supplies start values for the types that have no regression to start from. It reads point 1
// before the loop, so there must be at least one point.
void MxTrendInstance::InitialEstimates()
{
    const int type = m_trend->GetFunctionType();
    const int n = PointCount();
    double minX = X(1), maxX = X(1), maxY = Y(1);
    ResetSums();
    for (int i = 1; i <= n; ++i) {
        const double x = X(i), y = Y(i);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
        AddToSums(x, y);
    }

    Vector p = ParameterVector();
    switch (type) {
    case kTrendLogistic:
        p = {0.25, 0.125 * (maxX - minX)};
        if (!m_trend->GetHasFixedAsymptote())
            p.push_back(maxY);
        break;
    case kTrendStandardNormal:
    case kTrendSkewedNormal:
        // The y values themselves are overwritten with proportions, which is why CalculateFit
        // saves them first. m_sumY keeps the original total: y of 2, 6 and 2 become 0.2, 0.6 and
        // 0.2 while the sum stays 10.
        if (m_sumY > 0) {
            for (int i = 1; i <= n; ++i)
                m_yValues.SetValue(m_yValues.LowerBound() + i - 1, Y(i) / m_sumY);
            p[0] = m_sumX / n;
            p[1] = StdDevFromSums(n, m_sumX, m_sumXX);
            // A spread of 0 would make the curve degenerate, so a quarter of the mean stands in
            // for it.
            if (p[1] == 0)
                p[1] = p[0] / 4;
            if (type == kTrendSkewedNormal)
                p[2] = 1;
        }
        break;
    case kTrendSteinhartHart1:
        p = {0.001338, 0.00029056, 8.31e-08};
        break;
    case kTrendSteinhartHart2:
        p = {0.001338, 0.00029056, 8.31e-08, 1e-08};
        break;
    default:
        break;
    }
    SetParameterVector(p);
}

// The function the search minimises. Each squared residual is weighted by the sample size raised
// to the weight power: a size of 4 counts 1, 4 or 16 times for the powers 0, 1 and 2. In log-ratio
// mode the residual is ln(y / f), and points with y of 0 or less add nothing.
double MxTrendInstance::SumOfSquares(const Vector& p) const
{
    const bool lnRatio = m_trend->GetLnSSQ();
    double sum = 0;
    for (int i = 1; i <= PointCount(); ++i) {
        const double y = Y(i);
        double f = Curve(p, X(i));
        double r;
        if (lnRatio) {
            if (y > 0) {
                if (f <= 0)
                    f = kLnRatioFloor;
                r = SafeLn(false, y / f);
            } else {
                r = 0;
            }
        } else {
            r = y - f;
        }
        sum += std::pow(N(i), m_weightPower) * r * r;
    }
    return sum;
}

namespace {

// The Hessian approximation H = L.D.L^T of the iterative fit.
class FactoredHessian
{
public:
    // Starts as the identity matrix, so the first search direction is plain steepest descent.
    explicit FactoredHessian(size_t k) : m_k(k), m_l(k * k, 0.0), m_d(k, 1.0)
    {
        for (size_t i = 0; i < k; ++i)
            l(i, i) = 1;
    }

    // s with L.D.L^T.s = -g.
    std::vector<double> Direction(const std::vector<double>& g) const
    {
        std::vector<double> s(m_k);
        // Solves in three passes: forward through L, division by D, then backward through the
        // transpose of L. Positive elements in D make the result a descent direction for any
        // nonzero gradient.
        for (size_t i = 0; i < m_k; ++i) {
            double v = -g[i];
            for (size_t j = 0; j < i; ++j)
                v -= l(i, j) * s[j];
            s[i] = v;
        }
        for (size_t i = 0; i < m_k; ++i)
            s[i] /= m_d[i];
        for (size_t i = m_k; i-- > 0;) {
            for (size_t j = i + 1; j < m_k; ++j)
                s[i] -= l(j, i) * s[j];
        }
        return s;
    }

    // H := H + sigma.u.u^T, keeping every diagonal element positive.
    void Update(double sigma, std::vector<double> u)
    {
        // First solves L.v = u; v then gives the change of each diagonal element. u is a copy
        // because the last loop overwrites it.
        std::vector<double> v(m_k), beta(m_k);
        for (size_t i = 0; i < m_k; ++i) {
            double w = u[i];
            for (size_t j = 0; j < i; ++j)
                w -= l(i, j) * v[j];
            v[i] = w;
        }
        for (size_t i = 0; i < m_k; ++i) {
            // A negative sigma can push an element to 0 or below through rounding. The smallest
            // element met so far then takes its place, which keeps the matrix positive definite.
            double d = m_d[i] + sigma * v[i] * v[i];
            if (d <= 0)
                d = m_dMin;
            if (d < m_dMin)
                m_dMin = d;
            m_d[i] = d;
            beta[i] = sigma * v[i] / d;
            sigma -= beta[i] * beta[i] * d;
        }
        for (size_t i = 0; i + 1 < m_k; ++i) {
            for (size_t j = i + 1; j < m_k; ++j) {
                // u[j] has to be reduced with the old l(j, i) before that element changes;
                // swapping the two lines would give a wrong factor.
                u[j] -= v[i] * l(j, i);
                l(j, i) += beta[i] * u[j];
            }
        }
    }

private:
    double& l(size_t i, size_t j) { return m_l[i * m_k + j]; }
    double l(size_t i, size_t j) const { return m_l[i * m_k + j]; }

    size_t m_k;
    std::vector<double> m_l;
    std::vector<double> m_d;
    double m_dMin = 1;
};

double Dot(const std::vector<double>& a, const std::vector<double>& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += a[i] * b[i];
    return sum;
}

// a + t.b
std::vector<double> Moved(const std::vector<double>& a, double t, const std::vector<double>& b)
{
    std::vector<double> result(a);
    for (size_t i = 0; i < a.size(); ++i)
        result[i] += t * b[i];
    return result;
}

}  // namespace

// Minimises SumOfSquares by a quasi-Newton method: a gradient from differences, a direction from
// the factored Hessian, a line search along it, then a Hessian update. It ends when the evaluation
// limit is reached or when the line search fails with central differences already in use.
void MxTrendInstance::FitIterative()
{
    Vector p = ParameterVector();
    const size_t k = p.size();
    const std::int64_t maxEvaluations = m_trend->GetMaxIterations();
    const double h = m_trend->GetPrecision();
    const double eps = m_trend->GetConvergence();

    // Scales: the start values, signed; a start value of 0 has scale 1.
    Vector scale = p;
    for (double& m : scale) {
        if (m == 0)
            m = 1;
    }
    FactoredHessian hessian(k);
    double f = SumOfSquares(p);
    std::int64_t e = 1;
    // The expected reduction of the first step: the starting sum of squares,
    // or 1 when that is not positive or the convergence limit is not.
    double expected = eps > 0 ? f : 1;
    if (expected <= 0)
        expected = 1;

    bool central = false;
    Vector g(k);
    // The difference gradient at p; false when the evaluation cap is reached.
    auto gradient = [&]() {
        for (size_t i = 0; i < k; ++i) {
            // The difference step is relative to the start value, so coefficients of very
            // different size, such as 0.001 and 1e-08, each get a fitting step.
            const double delta = h * scale[i];
            Vector q = p;
            q[i] = p[i] + delta;
            const double up = SumOfSquares(q);
            if (central) {
                q[i] = p[i] - delta;
                g[i] = (up - SumOfSquares(q)) / (2 * delta);
            } else {
                // The forward difference reuses f, so f must be the sum of squares at the current
                // p.
                g[i] = (up - f) / delta;
            }
        }
        // The limit is tested after the evaluations, so the count can pass it: with 3
        // coefficients, 98 becomes 101 under a limit of 100.
        e += static_cast<std::int64_t>(central ? 2 * k : k);
        return e < maxEvaluations;
    };

    enum class Outcome { Stop, Failed, Update };
    bool running = gradient();
    while (running) {
        const Vector s = hessian.Direction(g);
        double z = 0;
        for (size_t i = 0; i < k; ++i) {
            if (z * scale[i] < std::fabs(s[i]))
                z = std::fabs(s[i]) / scale[i];
        }
        const double g0 = Dot(g, s);

        // Line search along s; p always stays at p_start + total.s.
        Outcome outcome = Outcome::Failed;
        double total = 0;
        const double fStart = f;
        // g0 is the slope of the sum of squares along s. If it does not point downhill, the search
        // is skipped and the outcome stays Failed.
        if (!(g0 >= 0)) {
            const double alphaEps = eps / z;
            // The first step assumes that the last reduction repeats, but does not go beyond the
            // full step of 1: an expected reduction of 3 with a slope of -12 gives min(6 / 12, 1)
            // = 0.5.
            double alpha = std::min(-2 * expected / g0, 1.0);
            double trialAlpha = alpha;
            double f1 = 0, f2 = 0;
            // Phase 0 may still extend the step, phase 1 follows a contraction and takes the next
            // success without extending, and phase 2 accepts one last point and ends the search.
            int phase = 0;
            enum class Step { Trial, Accept, Decide, Contract } step = Step::Trial;
            bool searching = true;
            while (searching) {
                switch (step) {
                case Step::Trial:
                    if (e >= maxEvaluations) {
                        outcome = Outcome::Stop;
                        searching = false;
                        break;
                    }
                    f1 = SumOfSquares(Moved(p, alpha, s));
                    ++e;
                    trialAlpha = alpha;
                    if (f1 >= f) {
                        step = Step::Contract;
                    } else {
                        // f2 keeps the value at the start of the line for the curvature test in
                        // Accept, since f itself moves on with p.
                        f2 = f;
                        total += alpha;
                        step = Step::Accept;
                    }
                    break;
                case Step::Accept:
                    // Move to the point just evaluated; while the first
                    // phase succeeds, try twice as far.
                    p = Moved(p, trialAlpha, s);
                    f = f1;
                    if (phase == 2) {
                        outcome = Outcome::Update;
                        searching = false;
                    } else if (phase == 1) {
                        step = Step::Decide;
                    } else if (e >= maxEvaluations) {
                        outcome = Outcome::Stop;
                        searching = false;
                    } else {
                        f1 = SumOfSquares(Moved(p, alpha, s));
                        ++e;
                        trialAlpha = alpha;
                        if (f1 >= f) {
                            outcome = Outcome::Update;
                            searching = false;
                        } else {
                            // Ends the extension once the gains flatten out. With 10 at the start,
                            // 4 now and 3 at the trial point, 13 >= 8 and 71 > 48, so the trial
                            // point is the last one; with 10, 6 and 1 the first test fails and the
                            // search goes on.
                            if (f1 + f2 >= 2 * f && 7 * f1 + 5 * f2 > 12 * f)
                                phase = 2;
                            // The point just evaluated is already counted in total, and p follows
                            // at the next Accept through trialAlpha. A first step of 0.5 thus
                            // leads to total distances of 0.5, 1, 2 and 4.
                            total += alpha;
                            alpha *= 2;
                        }
                    }
                    break;
                case Step::Decide:
                    // A gain over a distance shorter than alphaEps counts as no progress, although
                    // p and f keep the better point.
                    outcome = total < alphaEps ? Outcome::Failed : Outcome::Update;
                    searching = false;
                    break;
                case Step::Contract:
                    if (alpha < alphaEps) {
                        outcome = Outcome::Failed;
                        searching = false;
                        break;
                    }
                    if (e >= maxEvaluations) {
                        outcome = Outcome::Stop;
                        searching = false;
                        break;
                    }
                    // Tries the half step before interpolating, which gives three values at equal
                    // distances: f at 0, f2 at the half step and f1 at the full one.
                    alpha /= 2;
                    f2 = SumOfSquares(Moved(p, alpha, s));
                    ++e;
                    if (f2 < f) {
                        total += alpha;
                        f = f2;
                        p = Moved(p, alpha, s);
                        step = Step::Decide;
                    } else {
                        double c = 0.1;
                        // The minimum of the parabola through those three values, in units of the
                        // half step. With f = 4, f2 = 5 and f1 = 12, c = 1 + 0.5 * (-8) / 6 =
                        // 0.33, so a first step of 1 shrinks to 0.5 and then to 0.17. The lower
                        // bound of 0.1 keeps a single contraction from collapsing the step.
                        if (f1 + f > 2 * f2)
                            c = 1 + 0.5 * (f - f1) / (f + f1 - 2 * f2);
                        if (c < 0.1)
                            c = 0.1;
                        alpha *= c;
                        phase = 1;
                        step = Step::Trial;
                    }
                    break;
                }
            }
        }

        if (outcome == Outcome::Stop)
            break;
        if (outcome == Outcome::Failed) {
            // The first failure switches to central differences; the second
            // ends the fit.
            if (central)
                break;
            // Central differences cost twice the evaluations but are more accurate near the
            // minimum, where forward differences drown in rounding. The Hessian is kept and the
            // same point is tried again.
            central = true;
            running = gradient();
            continue;
        }

        // Update the Hessian approximation with the step really taken.
        const double alpha = total;
        const Vector gOld = g;
        running = gradient();
        if (!running)
            break;
        const double g1 = Dot(g, s);
        expected = fStart - f;
        const double dg = g1 - g0;
        // Without positive curvature along the step an update could spoil the positive definite
        // matrix, so the old one stays in use with the new gradient.
        if (dg <= 0)
            continue;
        // Chooses between two rank-two updates: the DFP formula when the measured curvature
        // exceeds what the matrix predicted, the BFGS formula otherwise. Both use that H.s equals
        // minus the old gradient, so no matrix product is needed. In each pair the positive term
        // goes first, so that subtracting the second starts from larger diagonal elements.
        if (dg + alpha * g0 > 0) {
            const double zeta = alpha / (dg - alpha * g0);
            Vector u(k);
            for (size_t i = 0; i < k; ++i)
                u[i] = (dg * zeta - 1) * gOld[i] + g[i];
            hessian.Update(1 / (zeta * dg * dg), u);
            hessian.Update(-zeta, gOld);
        } else {
            Vector u(k);
            for (size_t i = 0; i < k; ++i)
                u[i] = g[i] - gOld[i];
            hessian.Update(1 / (alpha * dg), u);
            hessian.Update(1 / g0, gOld);
        }
    }

    // This counts evaluations of the sum of squares, gradients included, not rounds of the loop.
    // The final evaluation below is not counted.
    m_iterations = e;
    m_finalSSQ = SumOfSquares(p);
    SetParameterVector(p);
}

// Rebuilds the sums from the untransformed points and splits the variation around the mean of y
// into a fitted and a residual part. It zeroes the stored statistics, so callers set them
// afterwards.
void MxTrendInstance::VarianceComponents(double& ssRes, double& ssReg, double& ssTot)
{
    ResetSums();
    m_residualVariance = m_seb = m_r2 = 0;
    const int n = PointCount();
    for (int i = 1; i <= n; ++i) {
        const double x = X(i), y = Y(i);
        AddToSums(x, y);
    }
    const double mean = m_sumY / n;
    ssRes = ssReg = 0;
    for (int i = 1; i <= n; ++i) {
        // The normal curves scale by m_sumY here, so the loop above must have completed the sum
        // first.
        const double fitted = EvaluateScaled(X(i));
        ssRes += (Y(i) - fitted) * (Y(i) - fitted);
        ssReg += (fitted - mean) * (fitted - mean);
    }
    // The total is the sum of the two parts, which keeps their ratio between 0 and 1 even for
    // curves where it differs from the spread of y.
    ssTot = ssReg + ssRes;
}

void MxTrendInstance::IterativeStatistics()
{
    double ssRes, ssReg, ssTot;
    VarianceComponents(ssRes, ssReg, ssTot);
    const int n = PointCount();
    if (n <= 2)
        return;
    m_residualVariance = ssRes / (n - 2);
    m_seb = std::sqrt(DivideOrNaN(m_residualVariance, m_sumXX - m_sumX * m_sumX / n));
    // The negated test catches a NaN as well as a total of 0. Coefficients and statistics then all
    // become undefined.
    if (!(ssTot > 0)) {
        SetParameterVector(Vector(static_cast<size_t>(m_parameters.GetCount()), kNaN));
        m_r2 = m_p = kNaN;
        return;
    }
    m_r2 = ssReg / ssTot;
    m_p = FTestProbability(1, n - 2, ssReg, ssRes);
    const int length = m_parameters.GetCount();
    // Adjusts R2 for the number of fitted coefficients, not counting a dropped intercept: 10
    // points, 2 coefficients and 0.9 give 1 - 9 / 7 * 0.1 = 0.87. The test avoids a division by
    // zero.
    if (n - length != 1)
        m_r2 = 1 - static_cast<double>(n - 1) / (n - length - 1) * (1 - m_r2);
}

// --- legend -----------------------------------------------------------------------------

void MxTrendInstance::TrendLegendValues()
{
    m_legendValues.clear();
    const AMxTrend& trend = *m_trend;

    // The coefficients: an iteratively fitted fixed intercept first, then
    // the vector, as many as the legend has captions for.
    Vector coefficients;
    if (DropsIntercept())
        coefficients.push_back(trend.GetFixedIntercept());
    // The parameter count includes a fixed intercept, so one fewer is read from the vector when
    // that was added above.
    const int fitted = trend.GetParameterCount() - static_cast<int>(coefficients.size());
    for (int i = 0; i < fitted; ++i)
        coefficients.push_back(GetParameter(i));

    int decimals = trend.GetDecimals();
    // Automatic decimals follow the most demanding of the values actually shown, so switching one
    // on can lengthen the others. The cap also limits the exponent format, which takes its digits
    // from the same number.
    if (trend.GetDefaultDecimals()) {
        decimals = 0;
        auto widen = [&](double v) { decimals = std::max(decimals, DisplayDecimals(std::fabs(v))); };
        if (trend.GetShowCoefficients()) {
            for (double v : coefficients)
                widen(v);
        }
        if (trend.GetShowSEb())
            widen(m_seb);
        if (trend.GetShowR2())
            widen(m_r2);
        if (trend.GetShowPValue())
            widen(m_p);
        decimals = std::min(decimals, kMaxAutoDecimals);
    }

    auto addReal = [&](double v, bool exponentAllowed) {
        QString text = exponentAllowed && trend.GetScientificFormat()
                           ? ExponentText(v, decimals, decimals)
                           : FloatToDecimalsStr(decimals, v);
        QString relation = QStringLiteral("=");
        const double smallest = std::pow(10.0, -decimals);
        // A value that would round away is shown as below the smallest one that can be displayed:
        // 0.00003 with 4 decimals becomes < 0.0001. This also replaces an exponent text; an exact
        // 0 keeps its equals sign.
        if (v != 0 && std::fabs(v) < smallest) {
            text = FloatToDecimalsStr(decimals, smallest);
            relation = QStringLiteral("<");
        }
        m_legendValues.append(MxTrendValue(text, relation));
    };
    auto addCount = [&](std::int64_t count, const QString& suffix = QString()) {
        m_legendValues.append(MxTrendValue(QString::number(count) + suffix, QStringLiteral("=")));
    };

    // The values carry no captions, only a text and a relation, so their order from here on
    // identifies them and has to match the order of the captions.
    if (trend.GetShowCoefficients()) {
        for (double v : coefficients)
            addReal(v, true);
    }
    if (trend.GetShowSEb())
        addReal(m_seb, true);
    if (trend.GetShowR2())
        addReal(m_r2, false);
    if (trend.GetShowPValue())
        addReal(m_p, false);
    if (trend.GetShowN()) {
        if (trend.GetFunctionType() == kTrendMovingAverage)
            addCount(PointCount(),
                     QStringLiteral(", Period = ") + QString::number(trend.GetPolynomialOrder()));
        else
            addCount(PointCount());
    }
    if (trend.GetShowOutlierCount())
        addCount(m_outlierCount);
    if (trend.GetShowIterations()) {
        addCount(m_iterations);
        addReal(m_finalSSQ, true);
    }
}
