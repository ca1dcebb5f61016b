// Fitted catches, residuals, deviance with its chi-square p-value, and the
// selection probability, mode and spread of each gear's curve.

#include <cmath>
#include <limits>

#include "core/text/NumberPattern.h"
#include "selectivity/SelectivityEngine.h"

namespace {

constexpr Extended kPi = 3.141592653589793238462643383279502884L;

}  // namespace

// Shares the total catch of the class among the gears in proportion to intensity times curve
// value, so the fitted catches add up to the observed total. With intensities 1 and 2, curve
// values 0.5 and 0.25 and a total of 30, s is 1 and both gears get 15. Each call overwrites
// m_curveScratch, although the method is const.
void SelectivityEngine::FitClass(int lengthClass, const ParamVector& p,
                                 std::vector<Extended>& fitted) const
{
    fitted.assign(std::size_t(m_gearCount), 0);
    Extended caught = 0;
    Extended s = 0;
    for (int k = 1; k <= m_gearCount; ++k) {
        caught += CatchAt(k, lengthClass);
        m_curveScratch[k - 1] = Curve(k, lengthClass, p);
        s += Extended(m_intensities[k - 1]) * m_curveScratch[k - 1].r;
    }
    // A sum of zero passes this check, but the divisions below then throw.
    CheckFinite(s);
    for (int j = 1; j <= m_gearCount; ++j) {
        fitted[j - 1] =
            CheckedDiv(m_curveScratch[j - 1].r * caught * Extended(m_intensities[j - 1]), s);
    }
}

Extended SelectivityEngine::FittedCatch(int gear, int lengthClass) const
{
    CheckGear(gear);
    CheckClass(lengthClass);
    std::vector<Extended> fitted;
    FitClass(lengthClass, CurrentParams(), fitted);
    return fitted[gear - 1];
}

Extended DevianceResidual(Extended y, Extended mu)
{
    if (mu == 0)
        return 0;
    // For y = 0 the bounded logarithm stays finite and is multiplied away, leaving v = 2 mu: with
    // mu = 2 the residual is -2.
    const Extended v = 2 * (y * SafeLnExt(CheckedDiv(y, mu)) - y + mu);
    // When y and mu nearly agree, rounding can leave v just below zero, which must not reach the
    // root.
    const Extended d = v > 0 ? std::sqrt(v) : 0;
    return CheckFinite(y < mu ? -d : d);
}

// Measures the gap in units of the root of the fitted catch: 10 caught against 4 fitted gives (10
// - 4) / 2 = 3. A fitted catch of zero gives 0 instead of a division.
Extended SelectivityEngine::PearsonResidual(int gear, int lengthClass) const
{
    const Extended e = FittedCatch(gear, lengthClass);
    const Extended y = CatchAt(gear, lengthClass);
    return e > 0 ? CheckFinite((y - e) / std::sqrt(e)) : 0;
}

Extended SelectivityEngine::GetResidual(int gear, int lengthClass, int mode) const
{
    CheckGear(gear);
    CheckClass(lengthClass);
    const double y = CatchAt(gear, lengthClass);
    // A cell below the threshold has no residual of its own, while DevianceStatistics still adds
    // its share if the class takes part.
    if (y < static_cast<double>(kCatchThreshold))
        return 0;
    switch (mode) {
    case 0:
        return DevianceResidual(y, FittedCatch(gear, lengthClass));
    case 1:
        return PearsonResidual(gear, lengthClass);
    default:
        return 0;
    }
}

void SelectivityEngine::DevianceStatistics(Extended& deviance, int& degreesOfFreedom,
                                           Extended& pValue) const
{
    // The SELECT deviance: a length class with a catch in any gear takes
    // part with all its cells (a zero cell adds 2 x its fitted catch), and
    // each such class has G - 1 free cells.
    const ParamVector p = CurrentParams();
    std::vector<Extended> fitted;
    Extended sum = 0;
    int classes = 0;
    for (int i = 1; i <= m_classCount; ++i) {
        bool caught = false;
        for (int j = 1; j <= m_gearCount && !caught; ++j)
            caught = IsCounted(CatchAt(j, i));
        if (!caught)
            continue;
        ++classes;
        FitClass(i, p, fitted);
        for (int j = 1; j <= m_gearCount; ++j) {
            const Extended d = DevianceResidual(CatchAt(j, i), fitted[j - 1]);
            sum += d * d;
        }
    }
    deviance = CheckFinite(sum);
    const int parameters = m_modelIndex == kBimodalModel ? 5 : 2;
    // Six classes and four gears under a two-parameter model leave 6 x 3 - 2 = 16. With few
    // classes this can reach zero or less; the p-value is then NaN, which GetStatisticText puts
    // into words.
    degreesOfFreedom = classes * (m_gearCount - 1) - parameters;
    pValue = degreesOfFreedom > 0 ? ChiSquareProbability(degreesOfFreedom, deviance)
                                  : std::numeric_limits<Extended>::quiet_NaN();
}

Extended LnGammaHalf(int n)
{
    if (n <= 500) {
        Extended s = 0;
        int k = n;
        while (k > 2) {
            k -= 2;
            s += std::log(Extended(k) / 2);
        }
        if (n % 2 != 0)
            s += std::log(kPi) / 2;
        return s;
    }
    // Stirling's series with two correction terms replaces the long loop for large n.
    const Extended x = Extended(n) / 2;
    return (x - 0.5L) * std::log(x) - x + std::log(2 * kPi) / 2 + 1 / (12 * x)
           - 1 / (360 * x * x * x);
}

// Gives the chance that a chi-square variable exceeds x. Far out in the upper tail it sums that
// tail directly, because 1 minus a lower tail close to 1 would lose all its digits; elsewhere it
// sums the lower tail and subtracts.
Extended ChiSquareProbability(int degreesOfFreedom, Extended x)
{
    const Extended nu = degreesOfFreedom;
    const Extended h = x / 2;
    const Extended a = nu / 2;
    if (h <= 0)
        return 1;
    if (h >= a && h >= 42) {
        // Asymptotic series of the upper tail (a finite sum for even nu).
        const Extended exponent = (a - 1) * std::log(h) - h - LnGammaHalf(degreesOfFreedom);
        Extended g = exponent > -1000 ? std::exp(exponent) : 0;
        Extended sum = 0;
        Extended k = 0;
        for (;;) {
            if ((2 * h - nu + k) * 5e-21L >= g * h)
                break;
            // Stops an odd nu before the factor nu - k turns negative. For even nu the factor
            // reaches zero, and the test above ends the loop.
            if (nu - k - 1 <= 0)
                break;
            sum += g;
            k += 2;
            g = g * (nu - k) / 2 / h;
        }
        return CheckFinite(std::fabs(sum));
    }
    // Series of the lower tail.
    const Extended exponent = a * std::log(h) - h - LnGammaHalf(degreesOfFreedom + 2);
    // Below e^-1000 the first term is taken as zero.
    Extended f = exponent > -1000 ? std::exp(exponent) : 0;
    Extended sum = 0;
    Extended k = 0;
    // The left side is negative while the terms can still grow, so the loop cannot stop before
    // their peak; after it, the test bounds the remaining tail by about 1e-20. For nu = 2 and x =
    // 2 the terms 0.368, 0.184, 0.061 and so on add up to 0.632, giving 0.368.
    while ((nu + k - 2 * h) * 1e-20L < (nu + k) * f) {
        sum += f;
        f = CheckedDiv(f * 2 * h, nu + k + 2);
        k += 2;
    }
    return CheckFinite(std::fabs(1 - sum));
}

Extended SelectivityEngine::SelectivityAt(int gear, int lengthClass) const
{
    CheckGear(gear);
    CheckClass(lengthClass);
    const ParamVector p = CurrentParams();
    const Extended r = Curve(gear, lengthClass, p).r;
    if (m_modelIndex != kBimodalModel)
        return r;
    // The bimodal value is divided by the height of the two-peak sum at the centre of the heavier
    // peak: p[2] when the weight w is at least 1, otherwise p[0]. With w = 2 and z = 2 the divisor
    // is e^-2 + 2 = 2.135.
    const Extended w = p[4];
    if (w >= 1) {
        const Extended z = CheckedDiv(p[2] - p[0], p[1]);
        return CheckedDiv(r, std::exp(-(z * z) / 2) + w);
    }
    const Extended z = CheckedDiv(p[2] - p[0], p[3]);
    return CheckedDiv(r, w * std::exp(-(z * z) / 2) + 1);
}

Extended SelectivityEngine::GearMode(int gear) const
{
    CheckGear(gear);
    const ParamVector p = CurrentParams();
    const Extended m = m_sizes[gear - 1];
    switch (m_modelIndex) {
    case 0:
    case 1:
    case kBimodalModel:
        // For the bimodal model this is the centre of the first peak alone, whatever the weight of
        // the second.
        return CheckFinite(m * p[0]);
    case 2:
        // The curve shifts by the log of the size ratio to the first gear. A ratio of 1.2 with
        // p[0] = 3 and p[1] = 0.2 gives 1.2 x e^2.96, about 23.2.
        return CheckFinite(std::exp(SafeLnExt(CheckedDiv(m, m_sizes[0])) + p[0] - p[1] * p[1]));
    case kGammaModel:
        return CheckFinite(m * (p[1] - 1) * p[0]);
    default:
        return 0;
    }
}

Extended SelectivityEngine::GearSpread(int gear) const
{
    CheckGear(gear);
    const ParamVector p = CurrentParams();
    const Extended m = m_sizes[gear - 1];
    switch (m_modelIndex) {
    case 0:
        return CheckFinite(p[1]);
    case 1:
    case kBimodalModel:
        return CheckFinite(p[1] * m);
    case 2: {
        const Extended s2 = p[1] * p[1];
        // The lognormal standard deviation: the second factor is the mean, the first the
        // coefficient of variation, which is the same for every gear.
        return CheckFinite(std::sqrt(std::fabs(std::exp(s2) - 1))
                           * std::exp(SafeLnExt(CheckedDiv(m, m_sizes[0])) + p[0] + s2 / 2));
    }
    case kGammaModel:
        // Here p[1] acts as the shape and m * p[0] as the scale. With m = 5, p[1] = 4 and p[0] =
        // 1.5 the spread is 15 and the mode 22.5.
        return CheckFinite(std::sqrt(p[1]) * m * p[0]);
    default:
        return 0;
    }
}

QString SelectivityEngine::GetStatisticName(int index)
{
    switch (index) {
    case 0:
        return QStringLiteral("Deviance");
    case 1:
        return QStringLiteral("Deg. freedom");
    case 2:
        return QStringLiteral("p-value");
    default:
        return QString();
    }
}

QString SelectivityEngine::GetStatisticText(int index) const
{
    // An unknown index is answered before the fit is evaluated, so it cannot raise a
    // floating-point fault there.
    if (index < 0 || index > 2)
        return FormatFloatPattern(QStringLiteral("0.000"), 0.0);
    Extended deviance = 0, pValue = 0;
    int df = 0;
    DevianceStatistics(deviance, df, pValue);
    switch (index) {
    case 0:
        return FormatFloatPattern(QStringLiteral("0.000"), double(deviance));
    case 1:
        return FormatFloatPattern(QStringLiteral("#"), double(df));
    default:
        if (std::isnan(pValue))
            return QStringLiteral("not available");
        return FormatFloatPattern(QStringLiteral("0.000000"), double(pValue));
    }
}

// Squares the linear correlation between observed and fitted catches over all cells of the chosen
// gears. Since it measures correlation, fitted catches that are off by a constant factor still
// score 1.
double GetRSquared(const SelectivityEngine& engine, int classCount, int firstGear, int lastGear, int rangeFirstGear,
                   const ObservedCatchFn& observedCatch)
{
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int a = firstGear; a <= lastGear; ++a) {
        for (int c = 1; c <= classCount; ++c) {
            const double x = observedCatch(c, a);
            // The engine numbers its gears from 1 within its range, so gear 5 of a range starting
            // at 3 is engine gear 3. The two calls also take class and gear in opposite order.
            const double y = static_cast<double>(engine.FittedCatch(a - rangeFirstGear + 1, c));
            n += 1;
            sx += x;
            sy += y;
            sxx += x * x;
            syy += y * y;
            sxy += x * y;
        }
    }
    if (n <= 1 || sx <= 0)
        return 0;
    const double product = (n * sxx - sx * sx) * (n * syy - sy * sy);
    // The product is zero when either side does not vary, and rounding can make it negative; both
    // cases end in an R-squared of 0.
    const double root = product > 0 ? std::sqrt(product) : 0;
    if (!(root > 0))
        return 0;
    const double r = (n * sxy - sx * sy) / root;
    return r * r;
}
