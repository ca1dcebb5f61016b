/*
 * Converts, compares, searches and cleans texts. Some number functions take the separator of
 * LocaleSettings::current(), while FloatToFixedStr, FloatToExactFixedStr and TextToFloat stay with
 * '.'. Natural comparison has one set of rules in naturalCompareBy: lists of equal length go
 * element by element, other texts whole, and compareElementsBy tries numbers, dates, trailing
 * digits and plain order in turn. NaturalCompare feeds it PlainKey, which reads the texts anew
 * each time; TNaturalKey splits its text once and remembers what it read.
 */
#include "core/text/StrUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include <QSet>

#include "core/base/Error.h"
#include "core/text/DateTime.h"
#include "core/text/FloatText.h"
#include "core/base/LocaleSettings.h"

namespace {

bool isAsciiNumeral(QChar c)
{
    // ASCII only: the arithmetic with '0' in TrailingNumber would go wrong on other scripts'
    // digits, which QChar::isDigit accepts.
    return c.unicode() >= '0' && c.unicode() <= '9';
}

bool hasAsciiNumeral(const QString& text)
{
    for (QChar c : text)
        if (isAsciiNumeral(c))
            return true;
    return false;
}

// The index (from 0) of the first of the text's trailing digits; the
// text's length when it does not end in a digit.
qsizetype trailingDigitsStart(QStringView text)
{
    qsizetype i = text.size();
    while (i > 0 && isAsciiNumeral(text[i - 1]))
        --i;
    return i;
}

// Compares two digit strings by value, whatever their length.
int compareDigitStrings(QStringView a, QStringView b)
{
    // Without leading zeros the longer text is the larger number, and equal lengths compare digit
    // by digit: 007 is less than 12 and equal to 7. No integer type is involved, so no length
    // overflows.
    while (a.size() > 1 && a.front() == QLatin1Char('0'))
        a = a.mid(1);
    while (b.size() > 1 && b.front() == QLatin1Char('0'))
        b = b.mid(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int sign(int c)
{
    // QString::compare promises only a sign, while indexOfExtreme tests for exactly 1 or -1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// An element of a text as NaturalCompare reads it, each reading done when
// the comparison asks for it.
struct PlainElement
{
    // A reference, so the text must outlive the element.
    const QString& text;
    bool digits;

    explicit PlainElement(const QString& t) : text(t), digits(hasAsciiNumeral(t)) {}
    const QString& Text() const { return text; }
    bool Digits() const { return digits; }
    bool Float(double& value) const
    {
        return TryStrToFloatSep(text, value, LocaleSettings::current().decimalSeparator);
    }
    bool Date(double& value) const { return TryParseDate(text, value); }
    qsizetype TrailingStart() const { return trailingDigitsStart(text); }
};

// NaturalCompare without the list step, over elements that read as
// PlainElement does (TNaturalKey's keep what they read).
template <class Element>
int compareElementsBy(const Element& a, const Element& b)
{
    // Only texts with digits can be numbers or dates.
    if (a.Digits() && b.Digits()) {
        double x = 0;
        double y = 0;
        // Both sides must read as numbers, or both as dates; a mixed pair goes on to the text
        // rules.
        if (a.Float(x) && b.Float(y))
            return CompareFloats(x, y);
        if (a.Date(x) && b.Date(y))
            return CompareFloats(x, y);
    }
    const QString& textA = a.Text();
    const QString& textB = b.Text();
    if (textA == textB)
        return 0;
    if (a.Digits() && b.Digits()) {
        // Item9 and Item10 share the four characters before their trailing digits, so 9 and 10
        // decide, where plain order would put Item10 first. Texts with different beginnings go by
        // plain order.
        const qsizetype startA = a.TrailingStart();
        const qsizetype startB = b.TrailingStart();
        if (startA < textA.size() && startB < textB.size() && startA == startB
            && QStringView(textA).left(startA) == QStringView(textB).left(startB))
            return compareDigitStrings(QStringView(textA).mid(startA), QStringView(textB).mid(startB));
    }
    return CompareStrOrdinal(textA, textB);
}

// A text as NaturalCompare reads it, its elements split when asked for.
struct PlainKey
{
    const QString& text;
    QChar delimiter;

    QChar Separator() const { return LocaleSettings::current().decimalSeparator; }
    PlainElement Whole() const { return PlainElement(text); }
    bool HasDelimiter() const { return text.contains(delimiter); }
    QStringList Elements() const { return DelimitedTextElements(text, delimiter); }
    static PlainElement ElementOf(const QStringList& elements, qsizetype i) { return PlainElement(elements[i]); }
};

// NaturalCompare over keys that read as PlainKey does.
template <class Key>
int naturalCompareBy(const Key& a, const Key& b, QChar delimiter)
{
    // Where the list delimiter is the locale's decimal comma, "10,25" and
    // "10,5" are decimal numbers, not lists: split, 25 would sort after 5.
    if (!delimiter.isNull() && delimiter == a.Separator()) {
        // Decides only when both whole texts are numbers; 1,2,3 is none and goes on to the list
        // step.
        double x = 0;
        double y = 0;
        if (a.Whole().Float(x) && b.Whole().Float(y))
            return CompareFloats(x, y);
    }
    if (!delimiter.isNull() && a.HasDelimiter() && b.HasDelimiter()) {
        // The references keep the lists alive where Elements returns by value, as PlainKey's does;
        // the elements made below refer to their strings.
        const auto& listA = a.Elements();
        const auto& listB = b.Elements();
        // The first differing pair decides; lists of unequal length are compared as whole texts
        // instead.
        if (listA.size() == listB.size()) {
            for (qsizetype i = 0; i < static_cast<qsizetype>(listA.size()); ++i)
                if (const int c = compareElementsBy(Key::ElementOf(listA, i), Key::ElementOf(listB, i)))
                    return c;
            return 0;
        }
    }
    return compareElementsBy(a.Whole(), b.Whole());
}

// Ties keep the earliest index, since only a strictly larger or smaller item replaces best. An
// empty list gives 0, which is no valid index, so callers have to check.
int indexOfExtreme(const QStringList& list, int wanted)
{
    int best = 0;
    for (int i = 1; i < list.size(); ++i)
        if (NaturalCompare(list[i], list[best], QLatin1Char(',')) == wanted)
            best = i;
    return best;
}

}  // namespace

// --- numbers ----------------------------------------------------------------

int StrToIntOrZero(const QString& text)
{
    // A number beyond int's range also clears ok and gives 0.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

double StrToFloatOrZero(const QString& text)
{
    return StrToFloatSep(text, LocaleSettings::current().decimalSeparator, 0.0);
}

QChar DecimalKey(QChar key)
{
    if (key == QLatin1Char('.') || key == QLatin1Char(','))
        return LocaleSettings::current().decimalSeparator;
    return key;
}

QString FloatToFixedStr(int decimals, double value)
{
    return FormatFloatWidthSep(QLatin1Char('.'), 0, decimals, value);
}

double StrToFloat(const QString& text)
{
    double value = 0;
    if (!TryStrToFloatSep(text.trimmed(), value, LocaleSettings::current().decimalSeparator))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

int StrToInt(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

// errorPosition is 0 on success, otherwise the place, counted from 1, where reading stopped: 12x
// gives 3, and 1e gives 3, one past its end. The result is then 0. Leading spaces are skipped; a
// trailing one is an error.
double TextToFloat(const QString& text, int& errorPosition)
{
    const int length = static_cast<int>(text.size());
    int i = 0;
    while (i < length && text.at(i) == QLatin1Char(' '))
        ++i;
    const int start = i;
    auto digitAt = [&](int k) { return k < length && text.at(k) >= QLatin1Char('0') && text.at(k) <= QLatin1Char('9'); };
    auto fail = [&](int k) {
        errorPosition = k + 1;
        return 0.0;
    };
    if (i < length && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    int digits = 0;
    for (; digitAt(i); ++i)
        ++digits;
    if (i < length && text.at(i) == QLatin1Char('.'))
        for (++i; digitAt(i); ++i)
            ++digits;
    if (digits == 0)
        return fail(i);
    if (i < length && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        ++i;
        if (i < length && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
            ++i;
        if (!digitAt(i))
            return fail(i);
        while (digitAt(i))
            ++i;
    }
    if (i < length)
        return fail(i);
    // The text is plain ASCII from here on; from_chars reads no leading '+'.
    QByteArray number = text.mid(start).toLatin1();
    if (number.startsWith('+'))
        number.remove(0, 1);
    double value = 0;
    const auto [end, error] = std::from_chars(number.constData(), number.constData() + number.size(), value);
    // The syntax is already checked, so this is a number outside double's range; the last
    // character is reported.
    if (error != std::errc() || end != number.constData() + number.size())
        return fail(length - 1);
    errorPosition = 0;
    return value;
}

QString FloatToExactFixedStr(int decimals, double value)
{
    const QString fixed = FloatToFixedStr(decimals, value);
    double back = 0;
    // 0.1 with 2 decimals reads back from 0.10 and stays so; 0.125 does not read back from two
    // decimals and takes the general form, as do NaN and infinities.
    if (TryStrToFloatSep(fixed, back, QLatin1Char('.')) && back == value)
        return fixed;
    return GeneralFloatText(value, QLatin1Char('.'));
}

QString FloatToDecimalsStr(int decimals, double value)
{
    // The smallest double, 2^-1074, has 1074 decimals: past them only
    // zeros follow, so a larger count only costs time and memory.
    constexpr int kMostDecimals = 1074;
    return FormatFloatSep(LocaleSettings::current().decimalSeparator, 0, std::clamp(decimals, 0, kMostDecimals),
                          value, false);
}

QString FloatToEditText(int decimals, double value)
{
    // Past 17 decimals a value that still does not read back is small: its
    // general text shows it whole.
    constexpr int kMostFixedDecimals = 20;
    const QChar separator = LocaleSettings::current().decimalSeparator;
    if (!std::isfinite(value))
        return FloatToDecimalsStr(decimals, value);
    // Adds decimals until the text reads back as the same value: 0.125 asked with 2 ends with
    // three. A request above 20 is tried at that count only.
    for (int d = std::max(decimals, 0); d <= std::max(decimals, kMostFixedDecimals); ++d) {
        const QString text = FloatToDecimalsStr(d, value);
        double back = 0;
        if (TryStrToFloatSep(text, back, separator) && back == value)
            return text;
    }
    return GeneralFloatText(value, separator);
}

QString StatisticText(int decimals, double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("not available");
    const double magnitude = std::fabs(value);
    // 1234.5 has floor(3.09) + 1 = 4 whole digits; below 1 the logarithm is negative, or infinite
    // for 0, so one digit is set.
    const int wholeDigits = magnitude < 1 ? 1 : static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    // A double carries 15 sure decimal digits; 1234.5 with 12 decimals would show 16 and takes the
    // general form.
    if (wholeDigits + std::max(decimals, 0) > 15)
        return GeneralFloatText(value, LocaleSettings::current().decimalSeparator);
    return FloatToDecimalsStr(decimals, value);
}

QList<int> BitNumbers(quint32 mask, int first, int last)
{
    // Sign-extended, as a 32-bit mask shifted in 64 bits behaves.
    const qint64 wide = static_cast<qint32>(mask);
    QList<int> result;
    // k is 64 bits wide so that it can pass a last of INT_MAX. Shifts by 64 or more are undefined,
    // hence the cap; past bit 31 the sign repeats, so mask 0x80000000 with last 33 gives 31, 32
    // and 33.
    for (qint64 k = std::max(first, 0); k <= last; ++k)
        if ((wide >> std::min<qint64>(k, 63)) & 1)
            result.append(static_cast<int>(k));
    return result;
}

int CompareFloats(double a, double b)
{
    // NaN stands for the smallest positive double: above 0, below the larger positive values and
    // equal to another NaN. Left alone it would compare equal to any number, as both tests are
    // false.
    const double smallest = std::numeric_limits<double>::denorm_min();
    if (std::isnan(a))
        a = smallest;
    if (std::isnan(b))
        b = smallest;
    return a < b ? -1 : (a > b ? 1 : 0);
}

void ExchangeFloats(double& a, double& b)
{
    std::swap(a, b);
}

// --- comparing texts --------------------------------------------------------

int CompareStrOrdinal(const QString& a, const QString& b)
{
    return sign(QString::compare(a, b, Qt::CaseSensitive));
}

// Blanks separate elements as the delimiter does, and double quotes protect both: a b,"c,d", gives
// a, b, c,d and an empty last element. Characters up to the space count as blanks, tabs and line
// ends included.
QStringList DelimitedTextElements(const QString& text, QChar delimiter)
{
    const QChar quote = QLatin1Char('"');
    const qsizetype n = text.size();
    auto isBlank = [&](qsizetype i) { return text[i].unicode() <= ' '; };
    QStringList elements;
    qsizetype i = 0;
    while (i < n && isBlank(i))
        ++i;
    while (i < n) {
        QString element;
        if (text[i] == quote) {
            ++i;
            while (i < n) {
                // A doubled quote stands for one quote; a single one ends the element. Without a
                // closing quote the element runs to the end of the text.
                if (text[i] == quote) {
                    if (i + 1 < n && text[i + 1] == quote) {
                        element += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                element += text[i++];
            }
        } else {
            const qsizetype start = i;
            // Stops at once on a delimiter, so a,,b yields an empty middle element; the step over
            // the delimiter below keeps the outer loop moving.
            while (i < n && !isBlank(i) && text[i] != delimiter)
                ++i;
            element = text.mid(start, i - start);
        }
        elements.append(element);
        while (i < n && isBlank(i))
            ++i;
        if (i < n && text[i] == delimiter) {
            // A delimiter at the very end announces one more, empty element that the outer loop
            // would not reach.
            if (i + 1 == n)
                elements.append(QString());
            ++i;
            while (i < n && isBlank(i))
                ++i;
        }
    }
    return elements;
}

// Answers -1, 0 or 1, but not as a strict weak ordering: 9 < 10 as numbers, yet 10 < 5x and 5x < 9
// as texts. Sort with MergeSortBy, not std::sort.
int NaturalCompare(const QString& a, const QString& b, QChar delimiter)
{
    return naturalCompareBy(PlainKey{a, delimiter}, PlainKey{b, delimiter}, delimiter);
}

// --- natural keys -----------------------------------------------------------

TNaturalKey::Element::Element(const QString& t) : text(t), digits(hasAsciiNumeral(t)), trailing(trailingDigitsStart(t))
{
}

bool TNaturalKey::Element::Float(double& value) const
{
    // A failed reading is remembered too, so the text is parsed at most once. The const call
    // writes the stored state, so a key shared between threads needs a lock.
    if (floatRead == Unread) {
        floatRead = TryStrToFloatSep(text, floatValue, separator) ? Read : Failed;
    }
    value = floatValue;
    return floatRead == Read;
}

bool TNaturalKey::Element::Date(double& value) const
{
    if (dateRead == Unread)
        dateRead = TryParseDate(text, dateValue) ? Read : Failed;
    value = dateValue;
    return dateRead == Read;
}

TNaturalKey::TNaturalKey(const QString& text, QChar delimiter)
    : m_whole(text), m_delimiter(delimiter), m_separator(LocaleSettings::current().decimalSeparator)
{
    // Must be set before any Float call, as the first reading is kept. A later change of locale
    // does not reach a key already built.
    m_whole.separator = m_separator;
    m_hasDelimiter = !delimiter.isNull() && text.contains(delimiter);
    if (m_hasDelimiter) {
        for (const QString& element : DelimitedTextElements(text, delimiter)) {
            m_elements.emplace_back(element);
            m_elements.back().separator = m_separator;
        }
    }
}

int TNaturalKey::Compare(const TNaturalKey& a, const TNaturalKey& b)
{
    // The delimiter is taken from a alone, so both keys must be built with the same one.
    return naturalCompareBy(a, b, a.m_delimiter);
}

// --- texts ------------------------------------------------------------------

qint64 TrailingNumber(const QString& text, int& position)
{
    // Item12 gives 12 and position 4, the count of characters before the digits; digits alone give
    // position 1. Without trailing digits, or when they exceed qint64, result and position are
    // both -1.
    const qsizetype start = trailingDigitsStart(text);
    position = -1;
    if (start == text.size())
        return -1;
    qint64 value = 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        const int digit = text[i].unicode() - '0';
        // Tested before multiplying, since a signed overflow is undefined.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return -1;
        value = value * 10 + digit;
    }
    position = start == 0 ? 1 : static_cast<int>(start);
    return value;
}

QString StripTrailingDigits(const QString& text)
{
    return text.left(trailingDigitsStart(text));
}

// A run of blanks is only noted, then written as one space before the next visible character, so
// blanks at either end vanish. Control characters count as blanks.
QString NormalizeSpaces(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool pendingBlank = false;
    for (QChar c : text) {
        if (c.unicode() <= ' ') {
            pendingBlank = !out.isEmpty();
            continue;
        }
        if (pendingBlank)
            out += QLatin1Char(' ');
        pendingBlank = false;
        out += c;
    }
    return out;
}

void ControlCharsToSpaces(QString& text)
{
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
}

QString WithLineFeeds(QString text)
{
    // Pairs go first; otherwise CR LF would become two line feeds.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

int CountChar(const QString& text, QChar ch)
{
    return static_cast<int>(text.count(ch));
}

QString TextBeforeParenthesis(const QString& text)
{
    // Cuts at the first parenthesis when the text ends with a closing one: Mass (a) (b) gives
    // Mass.
    const qsizetype open = text.indexOf(QLatin1Char('('));
    if (open >= 0 && text.endsWith(QLatin1Char(')')))
        return text.left(open).trimmed();
    return text.trimmed();
}

QString TextInParenthesis(const QString& text)
{
    const qsizetype open = text.indexOf(QLatin1Char('('));
    // In Mass (kg) the parenthesis is at index 5 of 9 characters, so 9 - 5 - 2 = 2 characters are
    // taken.
    if (open >= 0 && text.endsWith(QLatin1Char(')')))
        return text.mid(open + 1, text.size() - open - 2);
    return QString();
}

namespace {

bool holdsQuotePair(const QString& text)
{
    return text.count(QLatin1Char('\'')) == 2 || text.count(QLatin1Char('"')) == 2;
}

}  // namespace

void QuoteText(QString& text)
{
    // Exactly two quotes of one kind count as quoted already, so a text without double quotes is
    // not quoted again by a second call.
    if (!text.isEmpty() && !holdsQuotePair(text))
        text = QLatin1Char('"') + text + QLatin1Char('"');
}

void UnquoteText(QString& text)
{
    if (!text.isEmpty() && holdsQuotePair(text))
        text = text.mid(1, text.size() - 2);
}

QString TextBesideChar(const QString& text, bool after, QChar ch)
{
    const qsizetype pos = text.indexOf(ch);
    if (pos < 0)
        return text;
    return after ? text.mid(pos + 1) : text.left(pos);
}

// Positions count from 1 and 0 means not found. A from beyond the last possible start is moved
// there: bc in abcabc from 6 is tried at 5 and found.
int SearchBackwardNoCase(const QString& text, const QString& sub, int from)
{
    const qsizetype n = text.size();
    const qsizetype m = sub.size();
    if (m == 0 || n < m)
        return 0;
    for (qsizetype p = std::min<qsizetype>(from, n - m + 1); p >= 1; --p)
        if (QStringView(text).mid(p - 1, m).compare(sub, Qt::CaseInsensitive) == 0)
            return static_cast<int>(p);
    return 0;
}

int SearchForwardNoCase(const QString& text, const QString& sub, int from)
{
    const qsizetype n = text.size();
    const qsizetype m = sub.size();
    if (m == 0 || n < m)
        return 0;
    for (qsizetype p = std::max(from, 1); p <= n - m + 1; ++p)
        if (QStringView(text).mid(p - 1, m).compare(sub, Qt::CaseInsensitive) == 0)
            return static_cast<int>(p);
    return 0;
}

void RemoveDuplicateStrings(QStringList& list)
{
    QSet<QString> seen;
    QStringList kept;
    kept.reserve(list.size());
    // The first of equal items stays, in the old order; case counts. as_const keeps the loop from
    // detaching the list.
    for (const QString& item : std::as_const(list))
        if (!seen.contains(item)) {
            seen.insert(item);
            kept.append(item);
        }
    list = kept;
}

int IndexOfLargest(const QStringList& list)
{
    return indexOfExtreme(list, 1);
}

int IndexOfSmallest(const QStringList& list)
{
    return indexOfExtreme(list, -1);
}

void CopyVariantArray(const QVariantList& source, QVariantList& dest, int n)
{
    if (n <= 0)
        return;
    // Thrown before dest is touched. dest grows to n when shorter but is not cut, so its items
    // past n stay.
    if (source.size() < n)
        throw std::out_of_range("CopyVariantArray: the source has fewer items than asked");
    if (dest.size() < n)
        dest.resize(n);
    for (int i = 0; i < n; ++i)
        dest[i] = source[i];
}
