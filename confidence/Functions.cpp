/*
 * Gives the statistics and drawing code its bounded maths, number texts and fault reports. The
 * Clamped functions replace a result that would leave the range by a fixed bound, while the
 * Checked ones throw EMathError through RaiseFloatingPointFault. No function keeps state between
 * calls.
 */
#include "confidence/Functions.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "confidence/PavrelEngine.h"
#include "core/base/Error.h"
#include "core/text/FloatText.h"

namespace pavrel {

double ClampedExp(double x)
{
    // NaN fails both comparisons and comes out of std::exp as NaN.
    if (x < -103.21086408)
        return 1.5e-45;
    if (x > 709.66621227)
        return 1.6e308;
    return std::exp(x);
}

double ClampedLn(double x)
{
    if (x < 1.5e-45)
        return -103.21086408;
    return std::log(x);
}

QString FormatNumber(int width, int decimals, double x)
{
    const QString text = FormatFloatWidthSep(QLatin1Char('.'), width, decimals, x);
    // A small negative value (a lower limit just below 0) rounds to zero:
    // it prints as 0, not -0.00.
    const bool zero = std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    if (std::isfinite(x) && std::signbit(x) && zero)
        return FormatFloatWidthSep(QLatin1Char('.'), width, decimals, 0.0);
    return text;
}

QString BoolToText(bool flag)
{
    return flag ? QStringLiteral("True") : QStringLiteral("False");
}

QString PadText(const QString& text, int width, QChar mode)
{
    QString result = text;
    switch (mode.toUpper().unicode()) {
    case 'L':
        result = text.rightJustified(width, QLatin1Char(' '));
        break;
    case 'R':
        result = text.leftJustified(width, QLatin1Char(' '));
        break;
    case 'O':
        result.clear();
        break;
    default:
        break;
    }
    // The cut takes characters off the right in modes L and R alike: "abcd" at width 3 gives
    // "abc". A negative width gives an empty text.
    if (result.size() > width)
        result.truncate(width < 0 ? 0 : width);
    return result;
}

int SelectedListIndex(const PavrelSettings& settings)
{
    return settings.SelectedGroup - 1;
}

int CountEstimators(int flags)
{
    // Bits above the fourth are masked off: flags 22 (binary 10110) gives 2.
    return std::popcount(static_cast<unsigned>(flags) & 0xFu);
}

QString YLabelText(const SampleStore& sample, const QString& code)
{
    if (code == QLatin1String("X"))
        return sample.GroupUnit;
    static const std::pair<const char*, const char*> kLabels[] = {
        {"C", "Catch"}, {"F", "Freq"}, {"K", "Kg/hour"}, {"N", "Number"},
        {"S", "SA/nm\u00B2"}, {"U", "CPUE"},
    };
    for (const auto& [key, label] : kLabels) {
        if (code == QLatin1String(key))
            return QString::fromUtf8(label);
    }
    return QString();
}

void RaiseFloatingPointFault(const char* message)
{
    throw EMathError(message);
}

double CheckedLn(double x)
{
    if (x == 0)
        RaiseFloatingPointFault(kFloatDivisionByZero);
    // The negated test also catches NaN, which a plain x <= 0 would let through.
    if (!(x > 0))
        RaiseFloatingPointFault(kFloatInvalidOperation);
    return std::log(x);
}

double CheckedSqrt(double x)
{
    if (!(x >= 0))
        RaiseFloatingPointFault(kFloatInvalidOperation);
    return std::sqrt(x);
}

double CheckedFinite(double x)
{
    // NaN comes first because isfinite is false for it too, and it would be reported as an
    // overflow.
    if (std::isnan(x))
        RaiseFloatingPointFault(kFloatInvalidOperation);
    if (!std::isfinite(x))
        RaiseFloatingPointFault(kFloatOverflow);
    return x;
}

}  // namespace pavrel
