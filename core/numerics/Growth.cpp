#include "core/numerics/Growth.h"

#include <cmath>
#include <limits>
#include <utility>

#include "core/numerics/KivMath.h"
#include "core/numerics/Statistics.h"
#include "core/base/MissingValue.h"

namespace {

constexpr double kTwoPi = 6.28318530717958;

// The seasonal oscillation S(u) of the growth curve.
double Seasonal(double u, double k, double c, double wp)
{
    return c * k / kTwoPi * std::sin(kTwoPi * (u - wp + 0.5));
}

}  // namespace

double VBGFLength(double t, double linf, double k, double t0, double c, double wp)
{
    double exponent = k * (t - t0);
    if (c != 0)
        exponent += Seasonal(t, k, c, wp) - Seasonal(t0, k, c, wp);
    return linf * (1 - SafeExp(false, -exponent));
}

double VBGFT0(double l, double t, double linf, double k, double c, double wp)
{
    const double shift = DivideOrNaN(SafeLn(false, 1 - DivideOrNaN(l, linf)), k);
    if (c == 0 || std::isnan(shift))
        return t + shift;
    // K t0 + S(t0) = K t + S(t) + K shift.  S stays within +/- |C K| / (2 pi),
    // so the root lies within that much (over K) of the root without S:
    // bisect that bracket.
    const double target = k * (t + shift) + Seasonal(t, k, c, wp);
    const auto excess = [&](double t0) { return k * t0 + Seasonal(t0, k, c, wp) - target; };
    const double reach = std::fabs(c / kTwoPi);
    double lo = t + shift + Seasonal(t, k, c, wp) / k - reach;
    double hi = lo + 2 * reach;
    if (excess(lo) > 0)
        std::swap(lo, hi);
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        if (mid == lo || mid == hi)
            break;
        (excess(mid) > 0 ? hi : lo) = mid;
    }
    return (lo + hi) / 2;
}

double VBGFGrowthTime(double l1, double l2, double linf, double k)
{
    if (l2 >= linf || k <= 0)
        return 0;
    return SafeLn(false, (linf - l1) / (linf - l2)) / k;
}

double VBGFLifeSpan(double linf, double k)
{
    return DivideOrNaN(-SafeLn(false, 1 - 0.98), k) + 0.5;
}
