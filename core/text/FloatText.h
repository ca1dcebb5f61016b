#pragma once

#include <QByteArrayView>
#include <QChar>
#include <QString>

// Numbers in text.  Project files always pass '.' as the separator; texts
// shown to the user pass the locale's (LocaleSettings).

// The general text of a value: at most 15 significant digits, trailing
// zeros dropped, exponent form ("1E-6", "1.5E20") outside
// 1e-5 <= |x| < 1e15, "NAN", "INF", "-INF"; -0 is written "0".
QString GeneralFloatText(double value, QChar separator = QLatin1Char('.'));

// Fixed notation with Decimals decimals right-aligned in Width characters
// (the printf format "%W.Df", Width taken modulo 256), with the locale's
// decimal separator.
QString FormatFloatWidth(int width, int decimals, double value);
// The same with an explicit decimal separator.
QString FormatFloatWidthSep(QChar separator, int width, int decimals, double value);

// Empty when emptyForZero and value is 0; otherwise, with separator as the
// decimal separator: width -1 gives the general text of the value rounded
// (halves to even) to decimals decimals, any other width FormatFloatWidth.
QString FormatFloatSep(QChar separator, int width, int decimals, double value,
                       bool emptyForZero = false);

// A number as tables show it, with the locale's separators: Decimals
// decimals (0..18) after the value is cut to 15 significant digits, digit
// groups when Grouping is on; the general text from 1e15 on (and for NaN
// and infinities).  1234.5 with 1 decimal and grouping is "1,234.5" in
// en_US, "1.234,5" in de_DE.
QString FixedFloatText(double value, int decimals, bool grouping);

// Strict, locale-free conversion of text (not trimmed): optional sign,
// digits with at most one separator, optional exponent.  "nan", "inf", hex
// and group separators are no numbers.
bool TryStrToFloatSep(QStringView text, double& value, QChar separator);
// The same for single-byte (Latin-1) text, read without a copy: the value
// is that of the text's characters, bit for bit.
bool TryStrToFloatSep(QByteArrayView latin1, double& value, QChar separator);

// The value of the trimmed text, or def when it is no number.
double StrToFloatSep(const QString& text, QChar separator, double def);
