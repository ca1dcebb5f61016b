/*
 * Takes colours apart and rebuilds them with red in the low byte. Whatever needs the channels goes
 * through ResolveColor first, which turns a system colour into plain RGB. The palette is read at
 * each call, so the result for a system colour follows a palette change.
 */
#include "core/drawing/Colors.h"

#include <algorithm>
#include <cmath>

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

#include "core/numerics/Round.h"

TColor MakeRGB(int r, int g, int b)
{
    // Masking wraps instead of clamping: 256 becomes 0 and -1 becomes 255.
    return static_cast<TColor>(((b & 0xFF) << 16) | ((g & 0xFF) << 8) | (r & 0xFF));
}

TColor ResolveColor(TColor c)
{
    if (c >= 0)
        return c & 0xFFFFFF;
    // A stored code such as 0xFF000005 is also negative as a TColor, so it is brought to clWindow
    // before the switch.
    c = ConvertSystemColor(c);
    QPalette::ColorRole role;
    switch (c) {
    case clWindow: role = QPalette::Base; break;
    case clWindowText: role = QPalette::Text; break;
    case clButton: role = QPalette::Button; break;
    default: return 0;
    }
    const QColor color = QGuiApplication::palette().color(QPalette::Active, role);
    return MakeRGB(color.red(), color.green(), color.blue());
}

int RedOf(TColor c)
{
    return ResolveColor(c) & 0xFF;
}

int GreenOf(TColor c)
{
    return (ResolveColor(c) >> 8) & 0xFF;
}

int BlueOf(TColor c)
{
    return (ResolveColor(c) >> 16) & 0xFF;
}

TColor InvertColor(TColor c)
{
    return ResolveColor(c) ^ 0xFFFFFF;
}

TColor GrayOf(TColor c)
{
    // Pure red gives 0.212671 * 255 = 54.2, so a grey of 54 in each channel.
    const double y = 0.212671 * RedOf(c) + 0.71516 * GreenOf(c) + 0.072169 * BlueOf(c);
    const int grey = static_cast<int>(std::min<std::int64_t>(Round(y), 255));
    return MakeRGB(grey, grey, grey);
}

TColor ShadeChannel(TColor c, int channel, double f)
{
    if (channel < 0 || channel > 2)
        return 0;
    const int shift = 8 * channel;
    const int v = (ResolveColor(c) >> shift) & 0xFF;
    // Factors beyond +-1 give the same clamped result as +-1; NaN shades nothing.
    f = std::isnan(f) ? 0.0 : std::clamp(f, -1.0, 1.0);
    // For a channel value of 100, a factor of 0.25 gives 75, and -0.25 gives 100 + trunc(38.75) =
    // 138.
    std::int64_t shaded;
    if (f >= 0)
        shaded = Round((1.0 - f) * v);
    else
        shaded = v + static_cast<std::int64_t>(std::trunc(std::fabs(f) * (255 - v)));
    shaded = std::clamp<std::int64_t>(shaded, 0, 255);
    return static_cast<TColor>(shaded << shift);
}

TColor DarkenColor(TColor c, double f)
{
    return ShadeChannel(c, 0, f) | ShadeChannel(c, 1, f) | ShadeChannel(c, 2, f);
}

TColor LightenColor(TColor c, double f)
{
    return DarkenColor(c, -f);
}

TColor ConvertSystemColor(std::int64_t c)
{
    // The cast lets both readings of a stored code meet the same case: -16777211 and 4278190085
    // are both 0xFF000005.
    switch (static_cast<std::uint32_t>(c)) {
    case 0xFF000005u: return clWindow;
    case 0xFF000008u: return clWindowText;
    case 0xFF00000Fu: return clButton;
    default: return static_cast<TColor>(static_cast<std::uint32_t>(c));
    }
}

QColor ToQColor(TColor c)
{
    const TColor rgb = ResolveColor(c);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor FromQColor(const QColor& color)
{
    return MakeRGB(color.red(), color.green(), color.blue());
}
