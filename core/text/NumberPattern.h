#pragma once

#include <QChar>
#include <QString>

// The program's number patterns: "0" is a required digit, "#" an optional
// digit and "." the decimal separator ("0.000", "#", "0.000000").  The value
// is rounded to the pattern's decimals; optional decimals drop trailing
// zeros and an integer part of 0 without a required digit is left out, so
// "#" shows 0 as an empty text.  Non-finite values give "NAN", "INF" or
// "-INF".
QString FormatFloatPattern(const QString& pattern, double value, QChar decimalSeparator);

// The same with the locale's decimal separator (LocaleSettings).
QString FormatFloatPattern(const QString& pattern, double value);
