#include "charts/trends/TrendInstance.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <limits>

#include "charts/base/ChartInterfaces.h"
#include "charts/trends/Trend.h"
#include "core/numerics/Curves.h"
#include "core/numerics/KivMath.h"
#include "core/base/LocaleSettings.h"
#include "core/numerics/Seawater.h"
#include "core/numerics/Statistics.h"
#include "core/text/StrUtils.h"
#include "core/base/MissingValue.h"

namespace {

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

double At(const std::vector<double>& p, size_t i)
{
    return i < p.size() ? p[i] : kNaN;
}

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
    // to_chars, not printf, which would take the process locale's separator.
    char buffer[64];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific,
                                    precision - 1).ptr;
    const QString text = QString::fromLatin1(buffer, end - buffer);
    const int e = text.indexOf(QLatin1Char('e'));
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

double MxTrendInstance::GetParameter(int index) const
{
    return index >= 0 && index < m_parameters.GetCount()
               ? m_parameters.At(m_parameters.LowerBound() + index)
               : kNaN;
}

bool MxTrendInstance::UsesFixedIntercept() const
{
    return m_trend->GetHasFixedIntercept() && !m_trend->GetAnalytic();
}

bool MxTrendInstance::DropsIntercept() const
{
    return UsesFixedIntercept() && m_trend->GetFunctionType() <= kTrendPolynomial;
}

size_t MxTrendInstance::SlopeIndex() const
{
    return DropsIntercept() ? 0 : 1;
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

double MxTrendInstance::Curve(const Vector& p, double x) const
{
    switch (m_trend->GetFunctionType()) {
    case kTrendLinear:
        return LinearCurve(InterceptOf(p), SlopeOf(p), x);
    case kTrendLogarithmic:
        return LogarithmicCurve(InterceptOf(p), SlopeOf(p), x);
    case kTrendPower:
        return PowerCurve(InterceptOf(p), SlopeOf(p), x);
    case kTrendExponential:
        return ExponentialCurve(InterceptOf(p), SlopeOf(p), x);
    case kTrendPolynomial: {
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

double MxTrendInstance::Scale() const
{
    return IsNormalCurveType(m_trend->GetFunctionType()) ? m_sumY * m_classWidth : 1.0;
}

void MxTrendInstance::SetClassWidth(double width)
{
    if (width > 0 && std::isfinite(width))
        m_classWidth = width;
}

double MxTrendInstance::EvaluateScaled(double x) const
{
    return Curve(ParameterVector(), x) * Scale();
}

double MxTrendInstance::Evaluate(double y) const
{
    const Vector p = ParameterVector();
    switch (m_trend->GetFunctionType()) {
    case kTrendLinear:
        return InverseLinear(InterceptOf(p), SlopeOf(p), y);
    case kTrendLogarithmic:
        return InverseLogarithmic(InterceptOf(p), SlopeOf(p), y);
    case kTrendPower:
        return InversePower(InterceptOf(p), SlopeOf(p), y);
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
        if (x > X(i + 1) && n != period)
            continue;
        const double a = MovingAverageAt(i);
        const double b = MovingAverageAt(i + 1);
        const double dx = X(i + 1) - X(i);
        if (dx == 0)
            return a;
        return a + (x - X(i)) / dx * (b - a);
    }
    return kNaN;
}

// --- band and outliers ------------------------------------------------------------------

double MxTrendInstance::LnOfCurve(double x) const
{
    const Vector p = ParameterVector();
    const double a = InterceptOf(p);
    if (!(a > 0))
        return kNaN;
    if (m_trend->GetFunctionType() == kTrendPower)
        return x > 0 ? std::log(a) + SlopeOf(p) * std::log(x) : kNaN;
    return std::log(a) + SlopeOf(p) * x;
}

double MxTrendInstance::ConfidenceLimit(bool upper, double x) const
{
    const int n = PointCount();
    if (n <= 0)
        return 0;
    const double bandX = !m_band.lnX ? x : x > 0 ? std::log(x) : kNaN;
    double limit = kNaN;
    switch (m_band.kind) {
    case Band::Kind::None:
        break;
    case Band::Kind::Line:
        limit = RegressionConfidenceLimit(n, upper, bandX,
                                          m_band.lnY ? LnOfCurve(x) : EvaluateScaled(x),
                                          m_band.meanX, m_band.sxx, m_band.variance);
        break;
    case Band::Kind::Polynomial:
        limit = FittedValueConfidenceLimit(upper, m_band.lnY ? LnOfCurve(x) : EvaluateScaled(x),
                                           m_band.variance * m_band.polynomial.Leverage(bandX),
                                           m_band.df);
        break;
    case Band::Kind::Covariance: {
        const bool lnY = m_band.lnY;
        const auto value = [this, x, lnY](const Vector& q) {
            const double f = Curve(ParametersOf(q), x) * Scale();
            return !lnY ? f : f > 0 ? std::log(f) : kNaN;
        };
        limit = FittedValueConfidenceLimit(upper, value(m_band.internal), CovarianceOf(value),
                                           m_band.df);
        break;
    }
    }
    return m_band.lnY ? ExpInDoubleRange(limit) : limit;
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

double MxTrendInstance::OutlierLimit(bool upper, double value) const
{
    const double q = m_trend->GetOutlierDirection() ? EvaluateScaled(value) : Evaluate(value);
    const double factor = 0.01 * OutlierDeviation();
    return q * (upper ? 1 + factor : 1 - factor);
}

namespace {

// The deviation D is a share of a positive prediction: a curve with no
// value there (a power curve at x <= 0, a constant weight that predicts no
// length) or a prediction at or below 0 marks no outlier.
bool DeviatesBeyond(double observed, double predicted, double d)
{
    return predicted > 0 && 100 * std::fabs(observed - predicted) > predicted * d;
}

}  // namespace

bool MxTrendInstance::IsOutlier(double x, double y) const
{
    const double d = OutlierDeviation();
    if (m_trend->GetOutlierDirection())
        return DeviatesBeyond(y, EvaluateScaled(x), d);
    return DeviatesBeyond(x, Evaluate(y), d);
}

void MxTrendInstance::CountOutliers()
{
    // IsOutlier at every point, with the deviation, the parameters and the
    // scale, the same at each, taken once.
    const double d = OutlierDeviation();
    const bool onY = m_trend->GetOutlierDirection();
    const Vector p = onY ? ParameterVector() : Vector();
    const double scale = onY ? Scale() : 1.0;
    int count = 0;
    for (int i = 1; i <= PointCount(); ++i) {
        const bool outlier =
            onY ? DeviatesBeyond(Y(i), Curve(p, X(i)) * scale, d) : DeviatesBeyond(X(i), Evaluate(Y(i)), d);
        if (outlier)
            ++count;
    }
    m_outlierCount = count;
}

// --- fitting ----------------------------------------------------------------------------

void MxTrendInstance::ClearResults()
{
    m_residualVariance = m_seb = m_r2 = m_p = kNaN;
    ResetSums();
    m_band = Band();
    m_centre = kNaN;
    m_finalSSQ = 0;
    m_iterations = 0;
    m_outlierCount = 0;
    m_converged = true;
    m_note.clear();
}

void MxTrendInstance::NotAvailable(const QString& note)
{
    SetParameterVector(Vector(static_cast<size_t>(m_trend->GetParameterCount()), kNaN));
    m_residualVariance = m_seb = m_r2 = m_p = kNaN;
    m_band = Band();
    m_note = note;
}

QString MxTrendInstance::UndefinedLogarithmNote(bool lnX, bool lnY) const
{
    int count = 0;
    for (int i = 1; i <= PointCount(); ++i) {
        if ((lnX && !(X(i) > 0)) || (lnY && !(Y(i) > 0)))
            ++count;
    }
    if (count == 0)
        return QString();
    const QString values = lnX && lnY ? QStringLiteral("x <= 0 or y <= 0")
                           : lnX      ? QStringLiteral("x <= 0")
                                      : QStringLiteral("y <= 0");
    if (count == 1)
        return QStringLiteral("Not available: 1 point with %1 has no logarithm").arg(values);
    return QStringLiteral("Not available: %1 points with %2 have no logarithm")
        .arg(count)
        .arg(values);
}

void MxTrendInstance::CalculateFit()
{
    ClearResults();
    if (!HasEnoughPoints())
        return;
    const int type = m_trend->GetFunctionType();
    if (type == kTrendSpline || type == kTrendMovingAverage)
        return;

    SetParameterVector(Vector(static_cast<size_t>(m_trend->GetParameterCount()), 0.0));

    if (type <= kTrendPolynomial)
        FitAnalytic();

    // A log-based start that is not available leaves nothing to iterate.
    if (!m_trend->GetAnalytic() && m_note.isEmpty()) {
        // The analytic start's band is not the iterative fit's.
        m_band = Band();
        // The normal curves are fitted to densities (proportions per unit
        // of x); the observed values are put back afterwards exactly as
        // they were.
        std::vector<double> observed;
        if (IsIterativeOnlyTrendType(type)) {
            if (IsNormalCurveType(type))
                observed = m_yValues.Values();
            InitialEstimates();
        }
        if (type == kTrendPolynomial && !m_trend->GetLnSSQ()) {
            FitPolynomialClosedForm();
        } else {
            if (DropsIntercept()) {
                Vector p = ParameterVector();
                if (!p.empty())
                    p.erase(p.begin());
                SetParameterVector(p);
            }
            if (!(IsNormalCurveType(type) && m_sumY == 0))
                FitIterative();
        }
        if (IsNormalCurveType(type) && m_sumY > 0) {
            for (size_t i = 0; i < observed.size(); ++i)
                m_yValues.SetValue(m_yValues.LowerBound() + static_cast<int>(i), observed[i]);
        }
        IterativeStatistics();
    }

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

void MxTrendInstance::FitLeastSquares()
{
    const int type = m_trend->GetFunctionType();
    const bool lnX = type == kTrendLogarithmic || type == kTrendPower;
    const bool lnY = type == kTrendPower || type == kTrendExponential;
    const QString undefined = UndefinedLogarithmNote(lnX, lnY);
    if (!undefined.isEmpty()) {
        NotAvailable(undefined);
        return;
    }
    const int n = PointCount();
    std::vector<double> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
    PairMoments moments;
    for (int i = 1; i <= n; ++i) {
        const double x = lnX ? std::log(X(i)) : X(i);
        const double y = lnY ? std::log(Y(i)) : Y(i);
        xs[static_cast<size_t>(i - 1)] = x;
        ys[static_cast<size_t>(i - 1)] = y;
        AddToSums(x, y);
        moments.Add(x, y);
    }
    // Points on one x carry no line.
    if (n < 2 || !(moments.Sxx() > 0)) {
        NotAvailable(QString());
        return;
    }
    const double b = moments.Sxy() / moments.Sxx();
    const double a = moments.MeanY() - b * moments.MeanX();
    SetParameterVector({lnY ? ExpInDoubleRange(a) : a, b});
    if (!m_trend->GetAnalytic())
        return;  // start values of the iterative fit

    double ssRes = 0;
    double sumY2 = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
        const double r = ys[i] - a - b * xs[i];
        ssRes += r * r;
        sumY2 += ys[i] * ys[i];
    }
    // Residuals of rounding noise: an exact fit, which has no F test.
    if (ssRes <= 1e-24 * sumY2)
        ssRes = 0;
    double ssReg = b * moments.Sxy();
    double total = moments.Syy();
    if (total > 0)
        m_r2 = ssReg / total;
    if (n <= 2)
        return;

    // The standard error of the slope of the regression actually fitted,
    // on the transformed scale, and the band of that regression.
    const double slopeSE = std::sqrt(ssRes / (n - 2) / moments.Sxx());
    m_band.kind = Band::Kind::Line;
    m_band.lnX = lnX;
    m_band.lnY = lnY;
    m_band.df = n - 2;
    m_band.variance = ssRes / (n - 2);
    m_band.meanX = moments.MeanX();
    m_band.sxx = moments.Sxx();
    if (lnX) {
        // Goodness of fit of the logarithmic and power curves is measured
        // against the untransformed y.
        const Components raw = VarianceComponents();
        ssRes = raw.ssRes;
        ssReg = raw.ssReg;
        total = raw.ssTot;
    }
    m_residualVariance = ssRes / (n - 2);
    m_seb = slopeSE;
    if (!(total > 0)) {
        m_r2 = kNaN;
        return;
    }
    m_r2 = ssReg / total;

    const double beta = m_trend->GetTestSlope();
    if (m_trend->GetHasTestSlope() && beta != 0 && m_seb != 0)
        m_p = TProbability(n - 2, std::fabs(b - beta) / m_seb);
    else
        m_p = FTestProbability(1, n - 2, ssReg, ssRes);
}

void MxTrendInstance::FitPolynomial()
{
    const int type = m_trend->GetFunctionType();
    const int k = m_trend->GetParameterCount();
    const double fixedIntercept = m_trend->GetFixedIntercept();
    // Through a fixed intercept the logarithmic, power and exponential
    // trends are the lines of their linearised forms through it: on ln x for
    // the logarithmic and power trends, on ln y through ln D for the power
    // and exponential ones (their a is D).  A logarithm that does not exist
    // leaves no fit; the setting itself is never changed.
    const bool lnX = type == kTrendLogarithmic || type == kTrendPower;
    const bool lnY = type == kTrendPower || type == kTrendExponential;
    std::vector<double> xs = m_xValues.Values(), ys = m_yValues.Values();
    ys.resize(xs.size(), kNaN);
    const int degree = type == kTrendPolynomial ? m_trend->GetPolynomialOrder() : 1;
    double intercept = fixedIntercept;

    if (lnY && !(fixedIntercept > 0)) {
        NotAvailable(QStringLiteral("Not available: the fixed intercept <= 0 has no logarithm"));
        return;
    }
    if (lnX || lnY) {
        const QString undefined = UndefinedLogarithmNote(lnX, lnY);
        if (!undefined.isEmpty()) {
            NotAvailable(undefined);
            return;
        }
        if (lnX) {
            for (double& x : xs)
                x = std::log(x);
        }
        if (lnY) {
            for (double& y : ys)
                y = std::log(y);
            intercept = std::log(fixedIntercept);
        }
    } else if (type == kTrendPolynomial && PointCount() < degree + 1) {
        NotAvailable(QString());
        return;
    }

    const PolynomialFit fit = PolynomialLeastSquares(xs, ys, degree,
                                                     m_trend->GetHasFixedIntercept(), intercept);
    Vector p(static_cast<size_t>(k), kNaN);
    for (size_t i = 0; i < p.size() && i < fit.coefficients.size(); ++i)
        p[i] = fit.coefficients[i];
    if (lnY)
        p[0] = fixedIntercept;
    SetParameterVector(p);
    m_sumX = fit.sumX;
    m_sumXX = fit.sumX2;
    m_residualVariance = fit.residualMS;
    m_seb = fit.seb;
    m_r2 = fit.r2;
    m_p = fit.pValue;
    m_band.kind = Band::Kind::Polynomial;
    m_band.lnX = lnX;
    m_band.lnY = lnY;
    m_band.df = fit.df;
    m_band.variance = fit.residualMS;
    m_band.polynomial = fit;
}

void MxTrendInstance::FitPolynomialClosedForm()
{
    // The least-squares polynomial is exact in closed form, weights and a
    // fixed intercept included: nothing to iterate.  Its covariance is that
    // of the orthonormal polynomials, also where raw powers of x (calendar
    // years) are too nearly collinear for a numerical one.
    const int n = PointCount();
    std::vector<double> weights(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i)
        weights[static_cast<size_t>(i - 1)] = std::pow(N(i), m_weightPower);
    std::vector<double> ys = m_yValues.Values();
    ys.resize(static_cast<size_t>(n), kNaN);
    const PolynomialFit fit =
        PolynomialLeastSquares(m_xValues.Values(), ys, m_trend->GetPolynomialOrder(),
                               DropsIntercept(), m_trend->GetFixedIntercept(), weights);
    Vector p = fit.coefficients;
    if (DropsIntercept() && !p.empty())
        p.erase(p.begin());
    SetParameterVector(p);
    m_iterations = 0;
    m_finalSSQ = SumOfSquares(p);
    m_seb = fit.coefficientSE.size() > 1 ? fit.coefficientSE[1] : kNaN;
    m_band = Band();
    m_band.kind = Band::Kind::Polynomial;
    m_band.df = fit.df;
    m_band.variance = fit.residualMS;
    m_band.polynomial = fit;
}

void MxTrendInstance::FitFrom(const std::vector<double>& start)
{
    ClearResults();
    if (!HasEnoughPoints())
        return;
    SetParameterVector(start);
    FitIterative();
    IterativeStatistics();
    if (m_trend->GetOutlierDirection())
        CountOutliers();
}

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
        if (m_sumY > 0) {
            const double scale = m_sumY * m_classWidth;
            for (int i = 1; i <= n; ++i)
                m_yValues.SetValue(m_yValues.LowerBound() + i - 1, Y(i) / scale);
            p[0] = m_sumX / n;
            p[1] = SampleStdDev(m_xValues.Values());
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

bool MxTrendInstance::MeanAmongTheCatches(const Vector& p) const
{
    if (m_trend->GetFunctionType() != kTrendSkewedNormal || p.empty())
        return true;
    // The skewed normal's cubic factor has lower minima with the mean far
    // off, curves that rise again where nothing was caught: a fit is a
    // curve of the catch only with its mean among the lengths that hold
    // fish.
    double low = kNaN, high = kNaN;
    for (int i = 1; i <= PointCount(); ++i) {
        if (Y(i) > 0) {
            low = std::isnan(low) ? X(i) : std::min(low, X(i));
            high = std::isnan(high) ? X(i) : std::max(high, X(i));
        }
    }
    return std::isnan(low) || (p[0] >= low && p[0] <= high);
}

MxTrendInstance::Vector MxTrendInstance::MomentStart() const
{
    double total = 0, mean = 0;
    for (int i = 1; i <= PointCount(); ++i) {
        total += Y(i);
        mean += Y(i) * X(i);
    }
    if (!(total > 0))
        return {};
    mean /= total;
    double m2 = 0, m3 = 0;
    for (int i = 1; i <= PointCount(); ++i) {
        const double d = X(i) - mean;
        m2 += Y(i) * d * d;
        m3 += Y(i) * d * d * d;
    }
    m2 /= total;
    m3 /= total;
    if (!(m2 > 0))
        return {};
    const double sd = std::sqrt(m2);
    return {mean, sd, m3 / (m2 * sd) / std::sqrt(sd * sd * sd)};
}

bool MxTrendInstance::LogOddsStart(Vector& p) const
{
    // ln(y / (A - y)) = p1 x - p2 over the points strictly between 0 and A.
    const bool fixedAsymptote = m_trend->GetHasFixedAsymptote();
    double a = m_trend->GetFixedAsymptote();
    if (!fixedAsymptote) {
        a = Y(1);
        for (int i = 2; i <= PointCount(); ++i)
            a = std::max(a, Y(i));
    }
    PairMoments moments;
    for (int i = 1; i <= PointCount(); ++i) {
        const double y = Y(i);
        if (y > 0 && y < a)
            moments.Add(X(i), std::log(y / (a - y)));
    }
    if (moments.Count() < 2 || !(moments.Sxx() > 0))
        return false;
    const double slope = moments.Sxy() / moments.Sxx();
    p = {slope, slope * moments.MeanX() - moments.MeanY()};
    if (!fixedAsymptote)
        p.push_back(a);
    return true;
}

double MxTrendInstance::Deviation(const Vector& p, int i) const
{
    const double y = Y(i);
    const double f = Curve(p, X(i));
    if (!m_trend->GetLnSSQ())
        return y - f;
    if (!(y > 0))
        return 0;
    return std::log(y) - std::log(f > 0 ? f : kLnRatioFloor);
}

MxTrendInstance::Vector MxTrendInstance::Deviations(const Vector& q) const
{
    const Vector parameters = ParametersOf(q);
    Vector r(static_cast<size_t>(PointCount()));
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = Deviation(parameters, static_cast<int>(i) + 1);
    return r;
}

double MxTrendInstance::Weight(int i) const
{
    return std::pow(N(i), m_weightPower);
}

double MxTrendInstance::SumOfSquares(const Vector& p) const
{
    double sum = 0;
    for (int i = 1; i <= PointCount(); ++i) {
        const double r = Deviation(p, i);
        sum += Weight(i) * r * r;
    }
    return sum;
}

namespace {

// The Hessian approximation H = L.D.L^T of the iterative fit.
class FactoredHessian
{
public:
    explicit FactoredHessian(size_t k) : m_k(k), m_l(k * k, 0.0), m_d(k, 1.0)
    {
        for (size_t i = 0; i < k; ++i)
            l(i, i) = 1;
    }

    // H := a (k x k, symmetric, by rows) when it factors with clearly
    // positive pivots; otherwise H stays as it is and the result is false.
    bool Assign(const std::vector<double>& a)
    {
        std::vector<double> lower(m_k * m_k, 0.0), d(m_k);
        for (size_t j = 0; j < m_k; ++j) {
            double pivot = a[j * m_k + j];
            for (size_t m = 0; m < j; ++m)
                pivot -= lower[j * m_k + m] * lower[j * m_k + m] * d[m];
            if (!(pivot > 1e-12 * a[j * m_k + j]) || !std::isfinite(pivot))
                return false;
            d[j] = pivot;
            lower[j * m_k + j] = 1;
            for (size_t i = j + 1; i < m_k; ++i) {
                double v = a[i * m_k + j];
                for (size_t m = 0; m < j; ++m)
                    v -= lower[i * m_k + m] * lower[j * m_k + m] * d[m];
                lower[i * m_k + j] = v / pivot;
            }
        }
        m_l = lower;
        m_d = d;
        m_dMin = *std::min_element(d.begin(), d.end());
        return true;
    }

    // s with L.D.L^T.s = -g.
    std::vector<double> Direction(const std::vector<double>& g) const
    {
        std::vector<double> s(m_k);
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
        std::vector<double> v(m_k), beta(m_k);
        for (size_t i = 0; i < m_k; ++i) {
            double w = u[i];
            for (size_t j = 0; j < i; ++j)
                w -= l(i, j) * v[j];
            v[i] = w;
        }
        for (size_t i = 0; i < m_k; ++i) {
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

// The derivatives of the values of f (rows) with respect to each coordinate
// j of q moved by t scales[j], by rows: central differences at the steps h
// and h/2 combined (Richardson), so that a step large against rounding
// still leaves an error of order h^4.
std::vector<double> ScaledJacobian(
    const std::function<std::vector<double>(const std::vector<double>&)>& f,
    const std::vector<double>& q, const std::vector<double>& scales, size_t rows)
{
    constexpr double h = 1e-4;
    const size_t k = q.size();
    std::vector<double> jacobian(rows * k, 0.0);
    const auto central = [&](size_t j, double step) {
        std::vector<double> up = q, down = q;
        up[j] += step * scales[j];
        down[j] -= step * scales[j];
        const std::vector<double> a = f(up), b = f(down);
        std::vector<double> d(rows);
        for (size_t i = 0; i < rows; ++i)
            d[i] = (a[i] - b[i]) / (2 * step);
        return d;
    };
    for (size_t j = 0; j < k; ++j) {
        const std::vector<double> wide = central(j, h), narrow = central(j, h / 2);
        for (size_t i = 0; i < rows; ++i)
            jacobian[i * k + j] = (4 * narrow[i] - wide[i]) / 3;
    }
    return jacobian;
}

// The inverse of the symmetric positive definite a (k x k, by rows) by its
// Cholesky factor; empty when a is not clearly positive definite (the
// parameters are not all determined by the data).
std::vector<double> InverseOfPositiveDefinite(const std::vector<double>& a, size_t k)
{
    std::vector<double> l(k * k, 0.0);
    for (size_t j = 0; j < k; ++j) {
        double pivot = a[j * k + j];
        for (size_t m = 0; m < j; ++m)
            pivot -= l[j * k + m] * l[j * k + m];
        if (!(pivot > 1e-13 * a[j * k + j]) || !std::isfinite(pivot))
            return {};
        l[j * k + j] = std::sqrt(pivot);
        for (size_t i = j + 1; i < k; ++i) {
            double v = a[i * k + j];
            for (size_t m = 0; m < j; ++m)
                v -= l[i * k + m] * l[j * k + m];
            l[i * k + j] = v / l[j * k + j];
        }
    }
    // Column by column: L L' x = e_c.
    std::vector<double> inverse(k * k, 0.0);
    for (size_t c = 0; c < k; ++c) {
        std::vector<double> x(k, 0.0);
        for (size_t i = 0; i < k; ++i) {
            double v = i == c ? 1 : 0;
            for (size_t m = 0; m < i; ++m)
                v -= l[i * k + m] * x[m];
            x[i] = v / l[i * k + i];
        }
        for (size_t i = k; i-- > 0;) {
            double v = x[i];
            for (size_t m = i + 1; m < k; ++m)
                v -= l[m * k + i] * x[m];
            x[i] = v / l[i * k + i];
        }
        for (size_t i = 0; i < k; ++i)
            inverse[i * k + c] = x[i];
    }
    return inverse;
}

}  // namespace

MxTrendInstance::IterativeRun MxTrendInstance::Minimise(Vector p, bool gaussNewtonStart) const
{
    const size_t k = p.size();
    const size_t points = static_cast<size_t>(PointCount());
    const auto deviations = [this](const Vector& q) { return Deviations(q); };
    // The points' weights stay as they are while the fit runs: taken once,
    // not at each of the thousands of sums of squares a fit takes.
    Vector weights(points);
    for (size_t i = 0; i < points; ++i)
        weights[i] = Weight(static_cast<int>(i) + 1);
    const auto sumOfSquares = [&](const Vector& r) {
        double sum = 0;
        for (size_t i = 0; i < points; ++i)
            sum += weights[i] * r[i] * r[i];
        return sum;
    };
    const auto ssq = [&](const Vector& q) { return sumOfSquares(deviations(q)); };
    const std::int64_t maxEvaluations = m_trend->GetMaxIterations();
    const double h = m_trend->GetPrecision();
    const double eps = m_trend->GetConvergence();

    // Scales: the sizes of the start values; a start value of 0 has scale
    // 1.  The accuracy of a step is measured against them, so a negative
    // start value (a decay rate) must count by its size, not its sign.
    Vector scale = p;
    for (double& m : scale)
        m = m == 0 ? 1 : std::fabs(m);
    FactoredHessian hessian(k);
    const Vector r0 = deviations(p);
    double f = sumOfSquares(r0);
    std::int64_t e = 1;
    // The expected reduction of the first step: the starting sum of squares,
    // or 1 when that is not positive or the convergence limit is not.
    double expected = eps > 0 ? f : 1;
    if (expected <= 0)
        expected = 1;

    bool central = false;
    bool converged = false;
    Vector g(k);
    // The difference gradient at p; false when the evaluation cap is reached.
    // With a Gauss-Newton start the first one also gives the differences of
    // the deviations, whose product 2 J^T W J starts the Hessian.
    std::vector<double> jacobian;
    auto gradient = [&]() {
        for (size_t i = 0; i < k; ++i) {
            const double delta = h * scale[i];
            Vector q = p;
            q[i] = p[i] + delta;
            const Vector r = deviations(q);
            const double up = sumOfSquares(r);
            if (central) {
                q[i] = p[i] - delta;
                g[i] = (up - ssq(q)) / (2 * delta);
            } else {
                g[i] = (up - f) / delta;
            }
            if (gaussNewtonStart && e == 1) {
                jacobian.resize(k * points);
                for (size_t n = 0; n < points; ++n)
                    jacobian[i * points + n] = (r[n] - r0[n]) / delta;
            }
        }
        e += static_cast<std::int64_t>(central ? 2 * k : k);
        return e < maxEvaluations;
    };

    enum class Outcome { Stop, Failed, Update };
    bool running = gradient();
    if (!jacobian.empty()) {
        std::vector<double> product(k * k, 0.0);
        for (size_t i = 0; i < k; ++i)
            for (size_t j = 0; j < k; ++j)
                for (size_t n = 0; n < points; ++n)
                    product[i * k + j] += 2 * weights[n] * jacobian[i * points + n] * jacobian[j * points + n];
        hessian.Assign(product);
    }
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
        if (!(g0 >= 0)) {
            const double alphaEps = eps / z;
            double alpha = std::min(-2 * expected / g0, 1.0);
            double trialAlpha = alpha;
            double f1 = 0, f2 = 0;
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
                    f1 = ssq(Moved(p, alpha, s));
                    ++e;
                    trialAlpha = alpha;
                    if (f1 >= f) {
                        step = Step::Contract;
                    } else {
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
                        f1 = ssq(Moved(p, alpha, s));
                        ++e;
                        trialAlpha = alpha;
                        if (f1 >= f) {
                            outcome = Outcome::Update;
                            searching = false;
                        } else {
                            if (f1 + f2 >= 2 * f && 7 * f1 + 5 * f2 > 12 * f)
                                phase = 2;
                            total += alpha;
                            alpha *= 2;
                        }
                    }
                    break;
                case Step::Decide:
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
                    alpha /= 2;
                    f2 = ssq(Moved(p, alpha, s));
                    ++e;
                    if (f2 < f) {
                        total += alpha;
                        f = f2;
                        p = Moved(p, alpha, s);
                        step = Step::Decide;
                    } else {
                        double c = 0.1;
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
            // No step of the required accuracy is left: the first time with
            // forward differences, switch to central ones; the second time
            // the fit has converged.
            if (central) {
                converged = true;
                break;
            }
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
        if (dg <= 0)
            continue;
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
    return {std::move(p), e, converged};
}

MxTrendInstance::Vector MxTrendInstance::InternalOf(const Vector& p) const
{
    if (std::isnan(m_centre))
        return p;
    Vector q = p;
    if (m_trend->GetFunctionType() == kTrendExponential)
        q[0] = ExponentialCurve(p[0], p[1], m_centre);
    else
        q[1] = p[1] - p[0] * m_centre;
    return q;
}

MxTrendInstance::Vector MxTrendInstance::ParametersOf(const Vector& q) const
{
    if (std::isnan(m_centre))
        return q;
    Vector p = q;
    if (m_trend->GetFunctionType() == kTrendExponential) {
        const double lnA = std::log(std::fabs(q[0])) - q[1] * m_centre;
        p[0] = std::copysign(ExpInDoubleRange(lnA), q[0]);
    } else {
        p[1] = q[1] + q[0] * m_centre;
    }
    return p;
}

void MxTrendInstance::FitIterative()
{
    const Vector start = ParameterVector();
    // No start (points on one x): nothing to iterate from.
    for (double v : start) {
        if (!std::isfinite(v))
            return;
    }
    // An exponential is fitted as c e^(b (x - mean x)), c its value at the
    // mean x, and a logistic as A / (1 + e^(c - p1 (x - mean x))), c its log
    // odds at the mean x: over calendar years a and b (p1 and p2) are
    // otherwise so closely tied (a near 1e93 for a decline of 10 % a year
    // from 1963, p2 near 55000 for a maturity ogive over a spawning season
    // in decimal years) that the minimum is out of reach of difference
    // steps.
    const int type = m_trend->GetFunctionType();
    if ((type == kTrendExponential && !DropsIntercept() && start.size() == 2)
        || (type == kTrendLogistic && start.size() >= 2)) {
        double middle = 0;
        for (int i = 1; i <= PointCount(); ++i)
            middle += (X(i) - middle) / i;
        m_centre = middle;
    }
    // The minimisation starts with the identity for the Hessian, its first
    // steps steepest descent, which from a start already close to the
    // minimum (a log-linear start) stop at once, a few tenths of a per cent
    // away from it; a start with the Gauss-Newton Hessian steps to such a
    // minimum directly but can be led astray where the curve has a floor
    // (the skewed normal).  Both run; the better result is kept.
    IterativeRun best;
    double bestSSQ = kNaN;
    const auto fitFrom = [&](const Vector& from) {
        for (bool gaussNewton : {false, true}) {
            IterativeRun run = Minimise(InternalOf(from), gaussNewton);
            const double ssq = SumOfSquares(ParametersOf(run.p));
            // A start that ends in NaN or infinity (the skewed normal with a
            // negative spread) has no curve: it must not hold the place of a
            // later start that ends at the minimum.
            if (!std::isfinite(ssq) || !MeanAmongTheCatches(ParametersOf(run.p)))
                continue;
            if (best.p.empty() || ssq < bestSSQ) {
                best = std::move(run);
                bestSSQ = ssq;
            }
        }
    };
    fitFrom(start);
    // The logistic's fixed start ignores where the data lie (an ogive over
    // 25 .. 45 cm can end decreasing): where the log-odds line starts
    // better, fit from there too.
    Vector other;
    if (type == kTrendLogistic && LogOddsStart(other) && SumOfSquares(other) < SumOfSquares(start))
        fitFrom(other);
    // The skewed normal's fixed start (the spread of the classes, skewness
    // 1) can lead to a lower minimum, with the curve rising again where
    // nothing was caught: the sample's own moments start it too.
    if (type == kTrendSkewedNormal) {
        other = MomentStart();
        if (!other.empty()) {
            fitFrom(other);
            // A catch of two modes has minima on either side of its own
            // moments: the mean a spread either way, and skewness of either
            // sign, start it too.
            const double mean = other[0], sd = other[1];
            for (double shift : {-1.0, 0.0, 1.0}) {
                for (double skew : {-0.5, 0.0, 0.5})
                    fitFrom({mean + shift * sd, sd, skew});
            }
        }
    }
    if (best.p.empty()) {
        // No start ended with a curve: not available rather than the last
        // run's NaN or infinite parameters.
        SetParameterVector(Vector(start.size(), kNaN));
        m_iterations = 0;
        m_finalSSQ = kNaN;
        m_converged = false;
        m_note = QStringLiteral("No start reached a curve");
        return;
    }
    const Vector p = ParametersOf(best.p);
    SetParameterVector(p);
    m_iterations = best.evaluations;
    m_finalSSQ = SumOfSquares(p);
    m_converged = best.converged;
    if (!m_converged)
        m_note = QStringLiteral("No convergence after %1 evaluations")
                     .arg(m_trend->GetMaxIterations());
}

MxTrendInstance::Components MxTrendInstance::VarianceComponents()
{
    Components c;
    ResetSums();
    const int n = PointCount();
    for (int i = 1; i <= n; ++i) {
        AddToSums(X(i), Y(i));
        c.moments.Add(X(i), Y(i));
    }
    const double mean = c.moments.MeanY();
    double sumY2 = 0;
    for (int i = 1; i <= n; ++i) {
        const double fitted = EvaluateScaled(X(i));
        c.ssRes += (Y(i) - fitted) * (Y(i) - fitted);
        c.ssReg += (fitted - mean) * (fitted - mean);
        sumY2 += Y(i) * Y(i);
    }
    // A curve through a constant y is a transformed fit put back (exp(ln y)
    // misses y in the last digit): sums of squares of that rounding noise
    // are 0, so that r2 and p are not available rather than noise (a power
    // curve through y = 5 read r2 0.5).
    const double noise = 1e-24 * sumY2;
    if (c.ssRes <= noise)
        c.ssRes = 0;
    if (c.ssReg <= noise)
        c.ssReg = 0;
    c.ssTot = c.ssReg + c.ssRes;
    return c;
}

void MxTrendInstance::IterativeStatistics()
{
    const Components c = VarianceComponents();
    const int n = PointCount();
    // m fitted parameters, n - m residual degrees of freedom.
    const int m = m_parameters.GetCount();
    const int df = n - m;
    if (df > 0)
        m_residualVariance = c.ssRes / df;
    if (!(c.ssTot > 0)) {
        SetParameterVector(Vector(static_cast<size_t>(m), kNaN));
        m_r2 = m_p = m_seb = kNaN;
        m_band = Band();
        return;
    }
    // The closed-form polynomial brought its own covariance.
    if (m_band.kind != Band::Kind::Polynomial)
        IterativeCovariance();
    if (df <= 0)
        return;
    // A curve with a free level is tested against the mean of y (m - 1 and
    // n - m degrees of freedom); one through a fixed intercept D has no free
    // level and is tested against y = D (where b = 0 leaves each such
    // curve), where R's summary(lm(I(y - D) ~ 0 + x ...)) takes its R2.
    if (DropsIntercept()) {
        const double level = m_trend->GetFixedIntercept();
        double ssLevel = 0;
        for (int i = 1; i <= n; ++i)
            ssLevel += (Y(i) - level) * (Y(i) - level);
        if (!(ssLevel > 0))
            return;
        m_r2 = 1 - (c.ssRes / ssLevel) * n / df;
        m_p = FTestProbability(m, df, std::max(0.0, ssLevel - c.ssRes), c.ssRes);
    } else {
        m_r2 = 1 - (1 - c.ssReg / c.ssTot) * (n - 1) / df;
        m_p = FTestProbability(m - 1, df, c.ssReg, c.ssRes);
    }
}

void MxTrendInstance::IterativeCovariance()
{
    m_seb = kNaN;
    m_band = Band();
    const Vector p = ParameterVector();
    const int n = PointCount();
    const int df = n - static_cast<int>(p.size());
    if (df <= 0 || p.empty())
        return;
    const Vector q = InternalOf(p);
    const size_t k = q.size();
    Vector scales(k);
    for (size_t j = 0; j < k; ++j)
        scales[j] = q[j] != 0 ? std::fabs(q[j]) : 1.0;
    const size_t rows = static_cast<size_t>(n);
    const Vector jacobian =
        ScaledJacobian([this](const Vector& at) { return Deviations(at); }, q, scales, rows);
    Vector product(k * k, 0.0);
    for (size_t i = 0; i < rows; ++i) {
        const double w = Weight(static_cast<int>(i) + 1);
        for (size_t a = 0; a < k; ++a)
            for (size_t b = 0; b < k; ++b)
                product[a * k + b] += w * jacobian[i * k + a] * jacobian[i * k + b];
    }
    m_band.inverse = InverseOfPositiveDefinite(product, k);
    if (m_band.inverse.empty())
        return;
    m_band.kind = Band::Kind::Covariance;
    m_band.lnY = m_trend->GetLnSSQ();
    m_band.df = df;
    // R's sigma^2: the minimised (weighted) sum of squares over n - m.
    m_band.variance = m_finalSSQ / df;
    m_band.internal = q;
    m_band.scales = scales;
    const size_t slope = SlopeIndex();
    if (slope < p.size())
        m_seb = std::sqrt(CovarianceOf([this, slope](const Vector& at) {
            return ParametersOf(at)[slope];
        }));
}

double MxTrendInstance::CovarianceOf(const std::function<double(const Vector&)>& value) const
{
    if (m_band.kind != Band::Kind::Covariance)
        return kNaN;
    const size_t k = m_band.internal.size();
    const Vector g = ScaledJacobian([&](const Vector& at) { return Vector{value(at)}; },
                                    m_band.internal, m_band.scales, 1);
    double sum = 0;
    for (size_t a = 0; a < k; ++a)
        for (size_t b = 0; b < k; ++b)
            sum += g[a] * m_band.inverse[a * k + b] * g[b];
    return m_band.variance * sum;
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
    const int fitted = trend.GetParameterCount() - static_cast<int>(coefficients.size());
    for (int i = 0; i < fitted; ++i)
        coefficients.push_back(GetParameter(i));

    int decimals = trend.GetDecimals();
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
        QString text = exponentAllowed && trend.GetScientificFormat() && std::isfinite(v)
                           ? ExponentText(v, decimals, decimals)
                           : StatisticText(decimals, v);
        QString relation = QStringLiteral("=");
        const double smallest = std::pow(10.0, -decimals);
        if (v != 0 && std::fabs(v) < smallest) {
            text = FloatToDecimalsStr(decimals, smallest);
            relation = QStringLiteral("<");
        }
        m_legendValues.append(MxTrendValue(text, relation));
    };
    auto addCount = [&](std::int64_t count, const QString& suffix = QString()) {
        m_legendValues.append(MxTrendValue(QString::number(count) + suffix, QStringLiteral("=")));
    };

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
