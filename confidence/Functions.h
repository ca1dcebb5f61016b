#pragma once

#include <QChar>
#include <QString>

namespace pavrel {

struct PavrelSettings;
struct SampleStore;

// exp(x) bounded to what the program can show: 1.5E-45 below
// x = -103.21086408, 1.6E308 above x = 709.66621227.
double ClampedExp(double x);
// ln(x), with -103.21086408 (ln 1.5E-45) for x below 1.5E-45.
double ClampedLn(double x);

// Fixed-point text of x with decimals digits after a '.', right-aligned in
// width characters (no padding when width is 0 or the text is longer); a
// value that rounds to zero has no sign.
QString FormatNumber(int width, int decimals, double x);
// "True" or "False".
QString BoolToText(bool flag);
// Mode 'L' pads with blanks on the left to width, 'R' on the right, 'O'
// gives an empty text, any other letter leaves the text (case-insensitive);
// then a longer result is cut to width.
QString PadText(const QString& text, int width, QChar mode);

// The list index of the selected group (SelectedGroup - 1).
int SelectedListIndex(const PavrelSettings& settings);
inline int NextIndex(int index) { return index + 1; }
inline int PrevIndex(int index) { return index - 1; }
// Number of the four estimator bits (0 to 3) set in flags.
int CountEstimators(int flags);

// The text of a Y-label code: "C" Catch, "F" Freq, "K" Kg/hour, "N" Number,
// "S" SA/nm², "U" CPUE, "X" the unit of the table; empty for other codes.
QString YLabelText(const SampleStore& sample, const QString& code);

// The messages of the floating-point faults, as the rest of the system
// words them.
inline constexpr const char* kFloatDivisionByZero = "Floating point division by zero";
inline constexpr const char* kFloatOverflow = "Floating point overflow";
inline constexpr const char* kFloatInvalidOperation = "Invalid floating point operation";

// A floating-point fault of a formula (division by zero, invalid operation,
// overflow) ends the command: raises EMathError with one of the messages
// above.
[[noreturn]] void RaiseFloatingPointFault(const char* message);
// ln(x) that faults for x <= 0 instead of giving -inf or NaN.
double CheckedLn(double x);
// sqrt(x) that faults for a negative x instead of giving NaN.
double CheckedSqrt(double x);
// Faults when x is not finite: an overflow for an infinity, an invalid
// operation for NaN.
double CheckedFinite(double x);

}  // namespace pavrel
