#pragma once

#include <cmath>
#include <vector>

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Numbers and texts.  Text positions count from 1; 0 means "none".
// Beside these: FormatFloatWidth, FormatFloatSep, TryStrToFloatSep and
// StrToFloatSep in core/FloatText.h.

// --- numbers ----------------------------------------------------------------

// The integer value of the trimmed text (optional sign and decimal digits,
// 32 bits); 0 when it is none.  Never raises.
int StrToIntOrZero(const QString& text);
// StrToFloatSep(text, locale decimal separator, 0).  Never raises.
double StrToFloatOrZero(const QString& text);
// The value of the trimmed text, which must be a number (with the locale's
// decimal separator) or an integer; otherwise EConvertError "'<text>' is
// not a valid floating point value" (or "... integer value"), what pages
// show when an edit holds no number.
double StrToFloat(const QString& text);
int StrToInt(const QString& text);
// The value of the whole text with '.' as decimal point, whatever the
// locale (leading blanks are skipped).  errorPosition is 0 when the text is
// a number, else the 1-based position of the first character that is not
// (one past the end when the text stops short, the last character when the
// value is beyond the range of a double); the value is then 0.
double TextToFloat(const QString& text, int& errorPosition);
// Fixed notation with decimals decimals and '.', without padding.
QString FloatToFixedStr(int decimals, double value);
// FloatToFixedStr when that text reads back as the same value, else the
// general text with '.': how files write reals that must keep small values
// (a scale factor of 0.000001 written with 4 decimals would read back 0).
QString FloatToExactFixedStr(int decimals, double value);
// FormatFloatSep(locale decimal separator, 0, decimals, value, false), the
// count taken between 0 and 1074 (no double has a digit past the 1074th
// decimal).
QString FloatToDecimalsStr(int decimals, double value);
// A stored number as an edit of a page shows it: FloatToDecimalsStr with
// decimals decimals, or with as many more as the value needs to read back
// as itself (a limit of 1.25 on an axis of no decimals shows "1.25": shown
// as "1", the next OK would store 1).
QString FloatToEditText(int decimals, double value);
// A statistic as the user reads it: "not available" when it does not exist
// (NaN or infinite), else FloatToDecimalsStr, except that a value needing
// more than 15 digits takes the general text's shortest exponent form.
QString StatisticText(int decimals, double value);
// The most decimals any page lets the user choose for shown numbers (the
// column page's decimals run from 0 to 100); counts read from files are
// kept between 0 and this.
constexpr int kMaxShownDecimals = 100;

// A '.' or ',' typed into a number is meant as its decimal mark: a number
// takes no digit groups, so either becomes the locale's decimal separator
// ("2.54" typed on a German desktop is 2,54, never 254).  Any other key
// comes back as it is.
QChar DecimalKey(QChar key);

// |x| > 1e-12.  Inline: expression evaluation asks it per record.
inline bool IsNonZero(double x)
{
    return std::fabs(x) > 1e-12;
}

// The ascending numbers k of first..last whose bit k is set in the 32-bit
// mask, shifted in 64 bits: for k >= 32 the mask's sign bit stands for the
// bit.  Negative k are never set.
QList<int> BitNumbers(quint32 mask, int first, int last);

// -1, 0 or 1; a NaN counts as the smallest positive double (4.9e-324), so
// NaN > 0 and NaN = NaN.
int CompareFloats(double a, double b);
void ExchangeFloats(double& a, double& b);

// --- comparing texts --------------------------------------------------------

// -1, 0 or 1 by UTF-16 code units, case-sensitive (byte order for Latin-1
// texts); the empty text is the smallest.
int CompareStrOrdinal(const QString& a, const QString& b);

// The system's ordering of texts, -1, 0 or 1:
// 0. when the delimiter is the locale's decimal separator and both texts
//    are numbers with it, they compare as numbers ("10,25" < "10,5" in
//    de_DE);
// 1. when a delimiter is given (not null) and both texts contain it, both
//    are split as delimited text (DelimitedTextElements); lists of equal
//    length compare element by element, others as whole texts, in both
//    cases without delimiter;
// 2. two numbers with the locale's decimal separator compare as numbers
//    (CompareFloats);
// 3. two dates (TryParseDate) compare as dates;
// 4. else ordinal, except that texts that differ only in the number they
//    end with compare by those numbers ("Net 9" < "Net 10", "A10" = "A010",
//    of any length).
// It is no strict weak ordering ("10" > "9" > "1a" > "10"): never hand it
// to std::sort, std::set or std::map; sort with MergeSortBy or NaturalSort
// (core/NaturalSort.h).
int NaturalCompare(const QString& a, const QString& b, QChar delimiter = QChar());

// A text made ready for many NaturalCompare's: its elements split once and
// each number or date read once, when first compared.  Compare(a, b)
// answers NaturalCompare(a's text, b's text, the delimiter) under the
// locale current when the keys were made, both with the same delimiter.
//
//     const TNaturalKey key(text, ',');
//     for (const TNaturalKey& k : keys)
//         if (TNaturalKey::Compare(k, key) == 0) ...
class TNaturalKey
{
public:
    TNaturalKey(const QString& text, QChar delimiter);
    static int Compare(const TNaturalKey& a, const TNaturalKey& b);
    const QString& Text() const { return m_whole.text; }

    // One element (or the whole text) with what NaturalCompare reads of it.
    struct Element
    {
        enum Reading : signed char { Unread, Read, Failed };
        explicit Element(const QString& t);
        const QString& Text() const { return text; }
        bool Digits() const { return digits; }
        bool Float(double& value) const;
        bool Date(double& value) const;
        qsizetype TrailingStart() const { return trailing; }

        QString text;
        bool digits = false;
        qsizetype trailing = 0;
        QChar separator;
        mutable Reading floatRead = Unread, dateRead = Unread;
        mutable double floatValue = 0, dateValue = 0;
    };
    // As the comparison reads keys.
    QChar Separator() const { return m_separator; }
    const Element& Whole() const { return m_whole; }
    bool HasDelimiter() const { return m_hasDelimiter; }
    const std::vector<Element>& Elements() const { return m_elements; }
    static const Element& ElementOf(const std::vector<Element>& elements, qsizetype i)
    {
        return elements[static_cast<size_t>(i)];
    }

private:
    Element m_whole;
    QChar m_delimiter;
    QChar m_separator;
    bool m_hasDelimiter = false;
    std::vector<Element> m_elements;
};

// The elements of a delimited text: blanks and control characters around
// elements are skipped, an element ends at the delimiter or at a blank, a
// double-quoted element is taken without its quotes (two quotes inside
// stand for one), and a delimiter at the very end adds an empty element.
QStringList DelimitedTextElements(const QString& text, QChar delimiter);

// --- texts ------------------------------------------------------------------

// For a text that ends in digits: their value, and in position the
// position of the last non-digit before them (1 when the text is all
// digits).  -1 and position -1 when the text is empty, does not end in a
// digit, or the number does not fit in 64 bits.
qint64 TrailingNumber(const QString& text, int& position);
// The text without its trailing digits.
QString StripTrailingDigits(const QString& text);

// Every character below the blank becomes a blank, runs of blanks become
// one blank, and the result is trimmed.
QString NormalizeSpaces(const QString& text);
// Tab, line feed and carriage return become blanks.
void ControlCharsToSpaces(QString& text);
// Every line break, "\r\n" or a lone '\r', becomes '\n': a memo gives its
// lines so, while files and texts made for them end lines with "\r\n".
QString WithLineFeeds(QString text);
int CountChar(const QString& text, QChar ch);

// For a text that contains '(' and ends with ')': the part before the first
// '(' trimmed; otherwise the trimmed text.
QString TextBeforeParenthesis(const QString& text);
// For such a text the characters between the first '(' and the final ')';
// otherwise empty.
QString TextInParenthesis(const QString& text);

// A non-empty text that holds neither exactly two apostrophes nor exactly
// two double quotes (anywhere) gets a double quote before and after it.
void QuoteText(QString& text);
// A non-empty text that holds exactly two apostrophes or exactly two double
// quotes (anywhere) loses its first and last character.  Meant for texts
// that QuoteText or the user quoted: "can't won't" becomes "an't won'".
void UnquoteText(QString& text);

// The part after (after true) or before the first ch; the whole text when
// there is none.
QString TextBesideChar(const QString& text, bool after, QChar ch);

// The position of the nearest occurrence of sub at or before (at or after)
// position from, without regard to case; 0 when none or when text is
// shorter than sub.
int SearchBackwardNoCase(const QString& text, const QString& sub, int from);
int SearchForwardNoCase(const QString& text, const QString& sub, int from);

// Deletes every item equal (case-sensitive) to an earlier one.
void RemoveDuplicateStrings(QStringList& list);
// The index of the first largest (smallest) item by NaturalCompare with
// ','; 0 for an empty list.
int IndexOfLargest(const QStringList& list);
int IndexOfSmallest(const QStringList& list);

// dest[i] = source[i] for i = 0 .. n - 1 (dest grows when shorter); raises
// std::out_of_range when source has fewer than n items.
void CopyVariantArray(const QVariantList& source, QVariantList& dest, int n);
