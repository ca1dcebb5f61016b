/*
 * Turns doubles into text and back with to_chars and from_chars, so the process locale has no say.
 * FormatFloatSep chooses between the fixed form of FormatFloatWidthSep and the general form of
 * GeneralFloatText. FixedFloatText instead rounds on a string of decimal digits and builds whole
 * part, groups and decimals from it. Both TryStrToFloatSep overloads, and StrToFloatSep through
 * them, end in one parsing template that rewrites the text in the form from_chars reads.
 */
#include "core/text/FloatText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "core/base/LocaleSettings.h"
#include "core/numerics/Round.h"

namespace {

QString specialText(double value)
{
    // NaN goes first: it fails the comparison below and would come out as INF.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

}  // namespace

QString GeneralFloatText(double value, QChar separator)
{
    if (!std::isfinite(value))
        return specialText(value);
    // -0.0 equals 0.0 too, so its sign is dropped here.
    if (value == 0.0)
        return QStringLiteral("0");

    // A whole number within 15 digits is its integer text (the general rule
    // below gives the same): the common case of codes, counts and meshes
    // needs no decimal conversion.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    // 15 significant digits, d.dddddddddddddde±x; to_chars gives the same
    // digits as printf's %.14e without the locale and format parsing, which
    // matters when exports and grids format millions of values.
    char sci[40];
    // One digit plus 14 decimals make the 15 significant digits. Without a sign, sci[0] is the
    // first digit and sci[1] the point; at most 21 characters are written, for a three-digit
    // exponent.
    const auto [sciEnd, ec] = std::to_chars(sci, sci + sizeof sci, std::fabs(value),
                                            std::chars_format::scientific, 14);
    (void)ec;
    const char* ePos = std::find(sci, sciEnd, 'e');
    int exponent = 0;
    // from_chars takes a '-' but no '+', so the '+' of "e+20" is stepped over.
    std::from_chars(ePos + 1 + (ePos[1] == '+' ? 1 : 0), sciEnd, exponent);
    char digits[16];
    int digitCount = 0;
    digits[digitCount++] = sci[0];
    for (const char* p = sci + 2; p < ePos; ++p)
        digits[digitCount++] = *p;
    while (digitCount > 1 && digits[digitCount - 1] == '0')
        --digitCount;

    // out holds single bytes: a separator beyond ASCII is written as '.' and replaced in the
    // finished text, where that is the only point.
    const char decimal = separator.unicode() < 0x80 ? static_cast<char>(separator.unicode()) : '.';
    char out[48];
    int n = 0;
    if (value < 0)
        out[n++] = '-';
    // Exponents -5 to 14 are written plainly: 0.00001 keeps its zeros, 0.000001 becomes 1E-6.
    if (exponent < -5 || exponent >= 15) {
        out[n++] = digits[0];
        if (digitCount > 1) {
            out[n++] = decimal;
            for (int i = 1; i < digitCount; ++i)
                out[n++] = digits[i];
        }
        out[n++] = 'E';
        n = static_cast<int>(std::to_chars(out + n, out + sizeof out, exponent).ptr - out);
    } else if (exponent < 0) {
        out[n++] = '0';
        out[n++] = decimal;
        // 2.5e-3 has exponent -3 and digits 25: two zeros after the point give 0.0025.
        for (int i = 0; i < -exponent - 1; ++i)
            out[n++] = '0';
        for (int i = 0; i < digitCount; ++i)
            out[n++] = digits[i];
    } else {
        // 1234.5 has exponent 3, so four digits stand before the point. Zeros replace dropped
        // trailing ones: 99.99999999999999 rounds to digit 1 with exponent 2 and gives 100.
        const int intDigits = exponent + 1;
        for (int i = 0; i < intDigits; ++i)
            out[n++] = i < digitCount ? digits[i] : '0';
        if (digitCount > intDigits) {
            out[n++] = decimal;
            for (int i = intDigits; i < digitCount; ++i)
                out[n++] = digits[i];
        }
    }
    QString result = QString::fromLatin1(out, n);
    if (separator.unicode() >= 0x80)
        result.replace(QLatin1Char('.'), separator);
    return result;
}

QString FormatFloatWidthSep(QChar separator, int width, int decimals, double value)
{
    // % keeps the sign of a negative width; the second step brings it into 0..255, so -1 becomes
    // 255.
    width = ((width % 256) + 256) % 256;
    if (decimals < 0)
        decimals = 0;
    if (!std::isfinite(value))
        return specialText(value).rightJustified(width, QLatin1Char(' '));
    // to_chars, not printf: printf follows the process locale, which the
    // application sets from the desktop, and project files must hold '.'.
    char buf[700];
    // 300 decimals at most keep the text within buf: sign, 309 whole digits, point and decimals
    // come to 611 characters.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed,
                                         std::min(decimals, 300));
    std::string text = ec == std::errc() ? std::string(buf, end) : std::string();
    if (decimals > 300)
        text += std::string(static_cast<size_t>(decimals - 300), '0');
    QString result = QString::fromLatin1(text.c_str()).rightJustified(width, QLatin1Char(' '));
    if (separator != QLatin1Char('.'))
        result.replace(QLatin1Char('.'), separator);
    return result;
}

QString FormatFloatWidth(int width, int decimals, double value)
{
    return FormatFloatWidthSep(LocaleSettings::current().decimalSeparator, width, decimals, value);
}

QString FormatFloatSep(QChar separator, int width, int decimals, double value, bool emptyForZero)
{
    if (emptyForZero && value == 0.0)
        return QString();
    // -1 has to be caught here, as FormatFloatWidthSep would read it as width 255.
    if (width != -1)
        return FormatFloatWidthSep(separator, width, decimals, value);
    double rounded = value;
    // Negative decimals leave the value unrounded. With 2 decimals 0.125 scales to 12.5, rounds to
    // the even 12 and comes back as 0.12.
    if (std::isfinite(value) && decimals >= 0 && decimals <= 300) {
        const double scale = std::pow(10.0, decimals);
        const double scaled = value * scale;
        // Beyond 2^53 a double has no fraction left to round away.
        if (std::isfinite(scaled) && std::fabs(scaled) < 9.0e15)
            rounded = static_cast<double>(Round(scaled)) / scale;
    }
    return GeneralFloatText(rounded, separator);
}

namespace {

// The value to 15 significant digits, rounded in decimal (halves to even)
// to Decimals decimals: the digits of value * 10^decimals, without sign.
std::string FixedDigits(double value, int decimals)
{
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14).ptr;
    const std::string s(buf, end);
    const auto ePos = s.find('e');
    const int exponent = std::stoi(s.substr(ePos + 1));
    const std::string digits = s.substr(0, 1) + s.substr(2, ePos - 2);  // 15 digits
    // How many of the 15 digits survive: 1234.5 with 1 decimal has exponent 3 and keeps 5, giving
    // 12345. Beyond 15, zeros are added; below 0 the value is under a tenth of the last decimal
    // and gives 0.
    const int keep = exponent + 1 + decimals;
    if (keep >= static_cast<int>(digits.size()))
        return digits + std::string(static_cast<size_t>(keep) - digits.size(), '0');
    if (keep < 0)
        return "0";
    std::string kept = digits.substr(0, static_cast<size_t>(keep));
    const char first = digits[static_cast<size_t>(keep)];
    const bool restZero = digits.find_first_not_of('0', static_cast<size_t>(keep) + 1) == std::string::npos;
    const bool lastOdd = !kept.empty() && (kept.back() - '0') % 2 == 1;
    // A tie goes to the even digit: with 0 decimals 2.5 gives 2 and 3.5 gives 4. An empty kept
    // counts as even, so 0.5 gives 0.
    const bool up = first > '5' || (first == '5' && (!restZero || lastOdd));
    if (up) {
        // The carry runs left through nines: 9.96 with 1 decimal keeps 99, turns to 00 and gets a
        // 1 in front, so 100 stands for 10.0.
        int i = static_cast<int>(kept.size()) - 1;
        for (; i >= 0 && kept[static_cast<size_t>(i)] == '9'; --i)
            kept[static_cast<size_t>(i)] = '0';
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[static_cast<size_t>(i)];
    }
    return kept.empty() ? "0" : kept;
}

}  // namespace

QString FixedFloatText(double value, int decimals, bool grouping)
{
    const LocaleSettings& locale = LocaleSettings::current();
    if (!std::isfinite(value) || std::fabs(value) >= 1e15)
        return GeneralFloatText(value, locale.decimalSeparator);
    decimals = std::clamp(decimals, 0, 18);
    std::string digits = FixedDigits(value, decimals);
    // At least one digit must stand before the decimals: 0.05 with 2 decimals arrives as 5 and
    // becomes 005, split into 0 and 05.
    if (digits.size() < static_cast<size_t>(decimals) + 1)
        digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
    const std::string whole = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
    QString result;
    // "-0.00" of a tiny negative value reads as 0.
    if (value < 0 && digits.find_first_not_of('0') != std::string::npos)
        result += QLatin1Char('-');
    for (size_t i = 0; i < whole.size(); ++i) {
        // A separator goes in where a multiple of three digits is left: before the 2 and the 5 of
        // 1234567.
        if (grouping && i > 0 && (whole.size() - i) % 3 == 0)
            result += locale.thousandSeparator;
        result += QLatin1Char(whole[i]);
    }
    if (decimals > 0) {
        result += locale.decimalSeparator;
        result += QString::fromLatin1(digits.c_str() + whole.size());
    }
    return result;
}

namespace {

char16_t CharAt(QStringView text, qsizetype i)
{
    return text[i].unicode();
}

char16_t CharAt(QByteArrayView text, qsizetype i)
{
    // Through unsigned char, bytes from 0x80 up give their Latin-1 code rather than a wrapped
    // negative one, so they can match a separator.
    return static_cast<unsigned char>(text[i]);
}

// One reading for texts and single-byte tokens, so that both give the same
// value bit for bit.  The digits are gathered on the stack: a number that
// long is rare, and its digits go to a string.
template <typename Text>
bool TryTextToFloat(Text text, double& value, char16_t separator)
{
    constexpr size_t kLocal = 64;
    char local[kLocal];
    std::string heap;
    char* ascii = local;
    // Each input character yields at most one output character, so the text's size is room enough.
    if (static_cast<size_t>(text.size()) + 2 > kLocal) {
        heap.resize(static_cast<size_t>(text.size()) + 2);
        ascii = heap.data();
    }
    size_t used = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (CharAt(text, i) == u'+' || CharAt(text, i) == u'-')) {
        if (CharAt(text, i) == u'-')
            ascii[used++] = '-';
        ++i;
    }
    // Counts digits on both sides of the separator, so "5." and ".5" pass and a lone separator
    // does not.
    int mantissaDigits = 0;
    bool seenSeparator = false;
    for (; i < n; ++i) {
        const char16_t c = CharAt(text, i);
        if (c >= u'0' && c <= u'9') {
            ascii[used++] = static_cast<char>(c);
            ++mantissaDigits;
        } else if (c == separator && !seenSeparator) {
            ascii[used++] = '.';
            seenSeparator = true;
        } else {
            break;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (i < n && (CharAt(text, i) == u'e' || CharAt(text, i) == u'E')) {
        ascii[used++] = 'e';
        ++i;
        if (i < n && (CharAt(text, i) == u'+' || CharAt(text, i) == u'-')) {
            ascii[used++] = static_cast<char>(CharAt(text, i));
            ++i;
        }
        int expDigits = 0;
        for (; i < n && CharAt(text, i) >= u'0' && CharAt(text, i) <= u'9'; ++i) {
            ascii[used++] = static_cast<char>(CharAt(text, i));
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    // Leftover characters reject the text, blanks and a second separator included.
    if (i != n)
        return false;
    double result = 0;
    const auto [ptr, ec] = std::from_chars(ascii, ascii + used, result);
    // A number out of double's range, such as 1e400, fails here; value is written only on success.
    if (ec != std::errc() || ptr != ascii + used)
        return false;
    value = result;
    return true;
}

}  // namespace

bool TryStrToFloatSep(QStringView text, double& value, QChar separator)
{
    return TryTextToFloat(text, value, separator.unicode());
}

bool TryStrToFloatSep(QByteArrayView latin1, double& value, QChar separator)
{
    return TryTextToFloat(latin1, value, separator.unicode());
}

double StrToFloatSep(const QString& text, QChar separator, double def)
{
    double value = 0;
    return TryStrToFloatSep(text.trimmed(), value, separator) ? value : def;
}
