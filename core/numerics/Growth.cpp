#include "core/numerics/Growth.h"

#include <cmath>
#include <limits>

#include "core/numerics/KivMath.h"
#include "core/numerics/Statistics.h"

namespace {

constexpr double kTwoPi = 6.28318530717958;

double SeasonalPhase(double t, double wp)
{
    return std::sin(kTwoPi * (t - wp + 0.5));
}

}  // namespace

double VBGFLength(double t, double linf, double k, double t0, double c, double wp)
{
    double exponent = k * (t - t0);
    if (c != 0)
        exponent += c * k / kTwoPi * SeasonalPhase(t, wp);
    return linf * (1 - SafeExp(false, -exponent));
}

double VBGFT0(double l, double t, double linf, double k, double c, double wp)
{
    double t0 = t + DivideOrNaN(SafeLn(false, 1 - DivideOrNaN(l, linf)), k);
    if (c != 0)
        t0 += c * SeasonalPhase(t, wp) / kTwoPi;
    return t0;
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
