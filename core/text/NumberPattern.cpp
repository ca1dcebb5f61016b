/*
 * Writes a number by a pattern of 0 and #: the placeholders are counted, the value is rounded to
 * the most decimals they allow, and the digit text is then trimmed and padded.
 */
#include "core/text/NumberPattern.h"

#include <cmath>

#include "core/text/FloatText.h"
#include "core/base/LocaleSettings.h"

QString FormatFloatPattern(const QString& pattern, double value, QChar decimalSeparator)
{
    if (!std::isfinite(value))
        return GeneralFloatText(value);

    const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
    const QString intPattern = dot < 0 ? pattern : pattern.left(dot);
    const QString fracPattern = dot < 0 ? QString() : pattern.mid(dot + 1);
    // Only 0 counts before the point; a # there has no effect.
    const qsizetype minIntDigits = intPattern.count(QLatin1Char('0'));
    const qsizetype minDecimals = fracPattern.count(QLatin1Char('0'));
    const qsizetype maxDecimals = minDecimals + fracPattern.count(QLatin1Char('#'));

    const QString digits = QString::number(std::fabs(value), 'f', int(maxDecimals));
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString intDigits = point < 0 ? digits : digits.left(point);
    QString fracDigits = point < 0 ? QString() : digits.mid(point + 1);

    // Tested on the rounded digits, so -0.001 under 0.00 shows no minus sign.
    bool isZero = true;
    for (QChar c : digits)
        isZero = isZero && (c == QLatin1Char('0') || c == QLatin1Char('.'));
    // 1.5 under 0.0## arrives as 1.500 and ends as 1.5.
    while (fracDigits.size() > minDecimals && fracDigits.endsWith(QLatin1Char('0')))
        fracDigits.chop(1);
    // A lone 0 goes and returns only where the pattern asks: 0.5 is .5 under #.## and 0.5 under
    // 0.##.
    if (intDigits == QLatin1String("0"))
        intDigits.clear();
    while (intDigits.size() < minIntDigits)
        intDigits.prepend(QLatin1Char('0'));

    QString text;
    if (value < 0 && !isZero)
        text += QLatin1Char('-');
    text += intDigits;
    if (!fracDigits.isEmpty())
        text += decimalSeparator + fracDigits;
    return text;
}

QString FormatFloatPattern(const QString& pattern, double value)
{
    return FormatFloatPattern(pattern, value, LocaleSettings::current().decimalSeparator);
}
