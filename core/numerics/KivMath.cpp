#include "core/numerics/KivMath.h"

#include <cmath>

#include "core/text/FloatText.h"
#include "core/base/LocaleSettings.h"

namespace {

// floor(log10 x) for a finite x > 0.  log10 rounds a value just below a
// power of ten up to that power (log10(999.9999999999999) is exactly 3,
// log10(0.09999999999999999) exactly -1): compare with the power itself.
int FloorLog10(double x)
{
    int k = static_cast<int>(std::floor(std::log10(x)));
    if (x < std::pow(10.0, k))
        --k;
    return k;
}

}  // namespace

double SafeExp(bool base10, double x)
{
    if (x < kSafeExpMinArgument)
        return kSafeExpMinResult;
    if (x > (base10 ? kSafeExpMaxArgument10 : kSafeExpMaxArgument))
        return kSafeExpMaxResult;
    return base10 ? std::pow(10.0, x) : std::exp(x);
}

double ExpInDoubleRange(double x)
{
    if (x > kSafeExpMaxArgument)
        return kSafeExpMaxResult;
    return std::exp(x);
}

double SafeLn(bool base10, double x)
{
    if (x < kSafeExpMinResult)
        return kSafeExpMinArgument;
    return base10 ? std::log10(x) : std::log(x);
}

int LargestDivisorNotAbove(int n, int limit)
{
    if (limit <= 0)
        return 1;
    while (limit > 1 && n % limit != 0)
        --limit;
    return limit;
}

double PowerOf10Floor(double x)
{
    if (!std::isfinite(x) || x <= 0)
        return std::pow(10.0, std::floor(std::log10(x)));
    return std::pow(10.0, FloorLog10(x));
}

int DecimalsOfMagnitude(double x)
{
    if (!std::isfinite(x) || x <= 0)
        return 0;
    return std::abs(FloorLog10(x));
}

int IntegerDigits(double x)
{
    if (!std::isfinite(x))
        return 0;
    // log10 is exact at powers of ten, where a quotient of two natural
    // logarithms in double precision may fall just short (1000 -> 2.9999...).
    const double digits = x < kSafeExpMinResult ? kSafeExpMinArgument / std::log(10.0)
                                                : std::log10(x);
    // From 1 on trunc is floor; below 1 the value's own logarithm is kept.
    const int k = x >= 1 ? FloorLog10(x) : static_cast<int>(std::trunc(digits));
    return k + 1;
}

double FloorOrCeil(bool roundUp, double x)
{
    return roundUp ? std::ceil(x) : std::floor(x);
}

double RoundToStep(bool roundUp, double x, double origin, double step)
{
    return origin + step * FloorOrCeil(roundUp, (x - origin) / step);
}

QString FixedPointToText(std::int64_t value, int decimals)
{
    if (decimals <= 0)
        return QString::number(value);
    return GeneralFloatText(FixedPointToFloat(value, decimals),
                            LocaleSettings::current().decimalSeparator);
}

double FixedPointToFloat(std::int64_t value, int decimals)
{
    if (decimals <= 0)
        return static_cast<double>(value);
    return static_cast<double>(value) / std::pow(10.0, decimals);
}

int DisplayDecimals(double x)
{
    if (!std::isfinite(x) || x <= 0)
        return 0;
    const int a = FloorLog10(x);
    return a <= 0 ? 1 - a : 0;
}
