#pragma once

#include <cstdint>

class QColor;

// Colours as projects store them: 32-bit values $00BBGGRR (red in the low
// byte; not Qt's 0xAARRGGBB).  Negative values are system colours, resolved
// to RGB from the application palette before any arithmetic:
//   -10 window (QPalette::Base), -7 window text (QPalette::Text),
//   -2 button (QPalette::Button).
// Convert to and from QColor only with ToQColor and FromQColor.
using TColor = std::int32_t;

constexpr TColor clWindow = -10;
constexpr TColor clWindowText = -7;
constexpr TColor clButton = -2;

// B * 65536 + G * 256 + R, each taken as a byte.
TColor MakeRGB(int r, int g, int b);

// The RGB value of a colour: system colours looked up, others unchanged
// (an unknown system colour resolves to black).
TColor ResolveColor(TColor c);

int RedOf(TColor c);
int GreenOf(TColor c);
int BlueOf(TColor c);

// Each byte of the resolved colour turned into 255 - byte.
TColor InvertColor(TColor c);
// The grey of the same luminance: Y = Round(0.212671 R + 0.71516 G + 0.072169 B).
TColor GrayOf(TColor c);
// Channel 0 red, 1 green, 2 blue of the resolved colour shaded by F:
// F >= 0 gives Round((1 - F) * V), F < 0 gives V + trunc(|F| * (255 - V)),
// kept within 0..255 and in its channel's position (other channels 0).
TColor ShadeChannel(TColor c, int channel, double f);
// Every channel shaded by F: positive darkens, negative lightens.
TColor DarkenColor(TColor c, double f);
TColor LightenColor(TColor c, double f);

// The system-colour codes of stored files ($FF000005, $FF000008, $FF00000F,
// also read as the unsigned 4278190085, ...) become -10, -7, -2; every other
// value is returned unchanged (cut to 32 bits).
TColor ConvertSystemColor(std::int64_t c);

// The one boundary to Qt's colours.
QColor ToQColor(TColor c);
TColor FromQColor(const QColor& color);
