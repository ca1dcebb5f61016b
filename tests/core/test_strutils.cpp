/*
 * Checks the text helpers with GoogleTest: natural comparison and sorting, splitting of delimited
 * lists, tolerant number conversions and small string utilities. Tables pair inputs with the
 * expected answers, and loops run each row through the function under test. Where an answer
 * depends on the decimal separator or date order, a test first pins locale settings, which must
 * stay in scope while the comparisons run. NaturalCompare is first checked against fixed answers
 * and then serves as the reference for the prepared keys.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/LocaleSettings.h"
#include "core/text/NaturalSort.h"
#include "core/text/StrUtils.h"

namespace {

// '.' as decimal separator and day-first dates with '/'.
LocaleSettings dayFirstSettings()
{
    // The locale supplies the remaining fields; the three set below are fixed by hand, so the
    // expected values do not hinge on the locale data installed with Qt.
    LocaleSettings s = LocaleSettings::fromLocale(QLocale(QStringLiteral("en_GB")));
    s.decimalSeparator = QLatin1Char('.');
    s.shortDateFormat = QStringLiteral("dd/MM/yyyy");
    s.dateSeparator = QLatin1Char('/');
    return s;
}

QString L(const char* text)
{
    return QString::fromUtf8(text);
}

}  // namespace

TEST(NaturalCompare, OrdersListsNumbersDatesAndTexts)
{
    ScopedLocaleSettings pin(dayFirstSettings());
    const QChar comma = QLatin1Char(',');
    // A default QChar is U+0000, used here to mean that texts are not split as lists.
    const QChar none;
    // Rows are chosen so that a simpler rule would fail. "31-12-2007" sorts before "01-01-2008" as
    // a date, though its first character is greater. The 25-digit numbers differ only in the last
    // digit, which a double would lose, and 20 against 21 digits overflows 64 bits. With the
    // comma, "x 2,1" against "x 10,1" is decided at the second element, 2 < 10; "1,2,3" against
    // "1,10" has three elements against two, so the whole texts decide, '2' > '1'.
    const struct { const char* a; const char* b; QChar delimiter; int expected; } cases[] = {
        {"10", "9", comma, 1},
        {"1,10", "1,9", comma, 1},
        {"b", "a10", comma, 1},
        {"Net 9", "Net 10", none, -1},
        {"A10", "A010", none, 0},
        {"31-12-2007", "01-01-2008", none, -1},
        {"31/12/2007", "1/1/2008", none, -1},
        {"nan", "1", none, 1},        // no number: ordinal
        {"NAN", "1", none, 1},
        {"inf", "1", none, 1},
        {"0x10", "9", none, -1},      // hex is no number
        {"1,000", "999", none, -1},   // nor are group separators
        {"1e3", "999", none, 1},
        {"-5", "-10", none, 1},
        {"Net 1234567890123456789012345", "Net 1234567890123456789012346", none, -1},
        {"Net 99999999999999999999", "Net 100000000000000000000", none, -1},
        {"9", "1a", none, 1},         // the three of a cycle
        {"1a", "10", none, 1},
        {"abc", "abc", comma, 0},
        {"", "a", none, -1},
        {"B", "a", none, -1},         // case-sensitive code units
        {"Net9", "Net 10", none, 1},  // different prefixes: ordinal
        // lists: quoted elements, blanks split, unequal lengths compare whole
        {"\"a,b\",2", "\"a,b\",10", comma, -1},
        {"x 2,1", "x 10,1", comma, -1},
        {"1,2,3", "1,10", comma, 1},
        {"2,", "2,1", comma, -1},
        {"1, 9", "1,10", comma, -1},
        {"\"a\"\"b\",1", "\"a\"\"b\",1", comma, 0},
    };
    for (const auto& c : cases) {
        const QString a = L(c.a);
        const QString b = L(c.b);
        EXPECT_EQ(NaturalCompare(a, b, c.delimiter), c.expected) << c.a << " vs " << c.b;
        // Swapping the operands must negate the answer, and 0 must stay 0; a comparison that
        // favours one side fails here.
        EXPECT_EQ(NaturalCompare(b, a, c.delimiter), -c.expected) << c.b << " vs " << c.a;
    }

    // Under a decimal comma, numbers with it are numbers, not lists; lists
    // of other elements still split.
    ScopedLocaleSettings german(QStringLiteral("de_DE"));
    // "1,5" against "1,25" tells the two readings apart: as numbers 1.5 > 1.25 gives 1, while as
    // lists 5 < 25 would give -1. "1,2,3" is no number even here.
    const struct { const char* a; const char* b; int expected; } german_cases[] = {
        {"1,5", "1,25", 1},
        {"10,25", "10,5", -1},
        {"10,5", "9,75", 1},
        {"10,5", "10,50", 0},
        {"-0,5", "0,25", -1},
        {"x 2,1", "x 10,1", -1},
        {"1,2,3", "1,10", 1},
    };
    for (const auto& c : german_cases) {
        EXPECT_EQ(NaturalCompare(L(c.a), L(c.b), comma), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(NaturalCompare(L(c.b), L(c.a), comma), -c.expected) << c.b << " vs " << c.a;
    }
    // Without a delimiter argument the decimal comma is still read as part of the number.
    EXPECT_EQ(NaturalCompare(L("1,5"), L("1,25")), 1);
}

// Keys made ready once answer as NaturalCompare on every pair, each key
// compared many times (what it read before kept), with and without the
// list delimiter, under a decimal point and a decimal comma: the cases
// above and seeded texts of digits, separators, signs, quotes and letters.
TEST(NaturalCompare, KeysMadeReadyCompareAsTheTexts)
{
    std::vector<QString> texts = {
        L("10"), L("9"), L("1a"), L("1,10"), L("1,9"), L("b"), L("a10"), L("Net 9"), L("Net 10"), L("A10"),
        L("A010"), L("31-12-2007"), L("01-01-2008"), L("31/12/2007"), L("1/1/2008"), L("nan"), L("inf"),
        L("0x10"), L("1,000"), L("999"), L("1e3"), L("-5"), L("-10"), L(""), L("B"), L("a"), L("Net9"),
        L("\"a,b\",2"), L("\"a,b\",10"), L("x 2,1"), L("x 10,1"), L("1,2,3"), L("2,"), L("2,1"), L("1, 9"),
        L("1,5"), L("1,25"), L("10,50"), L("-0,5"), L("0,25"), L("G1,10"), L("G2,10"), L("G1,9"), L("50"),
        L("50.0"), L("7.5"),
    };
    // The fixed seed yields the same texts on each run, so a failing pair can be reproduced.
    std::mt19937 random(58);
    const char alphabet[] = "0123456789,,.. /-\"aGx";
    for (int i = 0; i < 300; ++i) {
        QString text;
        // Lengths run from 0 to 6, so empty texts occur as well.
        const int size = static_cast<int>(random() % 7);
        // The - 1 keeps the literal's terminating NUL out of the draw. Comma and point stand twice
        // in the alphabet, which makes lists and decimals more frequent.
        for (int k = 0; k < size; ++k)
            text += QLatin1Char(alphabet[random() % (sizeof alphabet - 1)]);
        texts.push_back(text);
    }
    for (const char* locale : {"point", "de_DE"}) {
        // The optional lets one of two constructors be picked at run time. It is destroyed at the
        // end of each pass, so one locale's pin is gone before the next is made.
        std::optional<ScopedLocaleSettings> pin;
        if (std::string(locale) == "point")
            pin.emplace(dayFirstSettings());
        else
            pin.emplace(L(locale));
        for (const QChar delimiter : {QChar(QLatin1Char(',')), QChar()}) {
            // Keys are built anew for each locale and delimiter, while the pin is in force, so
            // they and NaturalCompare work under the same settings.
            std::vector<TNaturalKey> keys;
            for (const QString& t : texts)
                keys.emplace_back(t, delimiter);
            // Both loops stop after five mismatches per combination; otherwise one broken rule
            // could report a large share of the roughly 120,000 ordered pairs.
            int differ = 0;
            for (size_t i = 0; i < texts.size() && differ < 5; ++i) {
                for (size_t j = 0; j < texts.size() && differ < 5; ++j) {
                    const int expected = NaturalCompare(texts[i], texts[j], delimiter);
                    if (TNaturalKey::Compare(keys[i], keys[j]) != expected) {
                        ADD_FAILURE() << locale << ": " << texts[i].toStdString() << " vs "
                                      << texts[j].toStdString() << " should give " << expected;
                        ++differ;
                    }
                }
            }
        }
    }
}

TEST(NaturalCompare, DelimitedElements)
{
    // Blanks separate elements, but blanks around a comma add none, while two adjacent commas
    // enclose an empty element. Inside quotes a doubled quote stands for one, and an unclosed
    // quote runs to the end of the text. Blank text gives no elements at all. QString() equals any
    // empty string, so null and empty are not told apart here.
    const struct { const char* text; QStringList elements; } cases[] = {
        {"a,b", {L("a"), L("b")}},
        {" a , b ", {L("a"), L("b")}},
        {"a b,c", {L("a"), L("b"), L("c")}},
        {"a,", {L("a"), QString()}},
        {",a", {QString(), L("a")}},
        {"a,,b", {L("a"), QString(), L("b")}},
        {"\"x, \"\"y\"\"\",z", {L("x, \"y\""), L("z")}},
        {"\"open", {L("open")}},
        {"\t\r\n", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DelimitedTextElements(L(c.text), QLatin1Char(',')), c.elements) << c.text;
}

TEST(NaturalSort, EndsOnACycleAndSortsOrderedTexts)
{
    // "10" > "9" > "1a" > "10": no strict weak ordering, yet the sort ends
    // with a permutation of its input.
    QStringList cycle;
    for (int i = 0; i < 1000; ++i)
        cycle << L("10") << L("9") << L("1a");
    QStringList sorted = cycle;
    NaturalSort(sorted, QLatin1Char(','));
    // Only size and counts are checked, since a cycle has no correct order. 3000 entries with 1000
    // of each text prove that nothing was lost or doubled.
    ASSERT_EQ(sorted.size(), cycle.size());
    for (const char* t : {"10", "9", "1a"})
        EXPECT_EQ(sorted.count(L(t)), 1000) << t;

    QStringList names{L("Net 10"), L("Net 9"), L("Net 09"), L("Alestes"), L("Net 1"), L("10"), L("9.5")};
    NaturalSort(names);
    EXPECT_EQ(names, QStringList({L("9.5"), L("10"), L("Alestes"), L("Net 1"), L("Net 9"),
                                  L("Net 09"), L("Net 10")}));  // stable: 9 before 09

    const QStringList keys{L("b"), L("a"), L("c"), L("a")};
    // The result lists input indices in sorted order: the two "a" at 1 and 3 keep their order,
    // then "b" at 0 and "c" at 2.
    EXPECT_EQ(NaturalSortOrder(keys), (std::vector<int>{1, 3, 0, 2}));
}

TEST(Numbers, CompareFloatsAndBits)
{
    const double nan = std::nan("");
    // NaN ranks as the smallest positive double: above 0 and -1, below 1e-300, equal to denorm_min
    // and to itself. This gives it a fixed place, where the built-in operators would answer false.
    const struct { double a, b; int expected; } cases[] = {
        {nan, 0, 1}, {nan, -1, 1}, {nan, 1e-300, -1}, {nan, nan, 0},
        {nan, std::numeric_limits<double>::denorm_min(), 0}, {1, 2, -1}, {2, 2, 0}, {-0.0, 0.0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareFloats(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(CompareFloats(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }

    // The arguments are the value and the first and last position. Positions above 31 repeat bit
    // 31, as in a sign extension: 0x80000001 yields 32 and 33 too, whereas 0x40000000 yields just
    // 30 up to position 70. Negative positions yield nothing.
    EXPECT_EQ(BitNumbers(0x80000001u, 30, 33), QList<int>({31, 32, 33}));
    EXPECT_EQ(BitNumbers(0x5u, 0, 3), QList<int>({0, 2}));
    EXPECT_EQ(BitNumbers(0x1u, -3, 1), QList<int>({0}));
    EXPECT_EQ(BitNumbers(0x40000000u, 0, 70), QList<int>({30}));
    EXPECT_EQ(BitNumbers(0x80000000u, 62, 65), QList<int>({62, 63, 64, 65}));

    // Values very close to zero count as zero: 2e-12 is still non-zero, -1e-12 no longer is.
    EXPECT_TRUE(IsNonZero(2e-12));
    EXPECT_FALSE(IsNonZero(-1e-12));
    double a = 1;
    double b = 2;
    ExchangeFloats(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
}

TEST(Numbers, TextConversionsNeverRaise)
{
    // Text that is not wholly an int gives 0 rather than a partial value: "1.5" is not cut to 1,
    // and 2147483648, one above the int maximum, does not wrap.
    const struct { const char* text; int value; } ints[] = {
        {"42", 42}, {" -7 ", -7}, {"+3", 3}, {"1.5", 0}, {"0x1A", 0}, {"abc", 0}, {"", 0},
        {"2147483648", 0}, {"1,000", 0},
    };
    for (const auto& c : ints)
        EXPECT_EQ(StrToIntOrZero(L(c.text)), c.value) << c.text;

    const struct { const char* text; double value; } floats[] = {
        {" 2.5 ", 2.5}, {"nan", 0}, {"inf", 0}, {"0x10", 0}, {"1,000.5", 0}, {"1e-3", 0.001}, {"-", 0},
    };
    for (const auto& c : floats)
        EXPECT_EQ(StrToFloatOrZero(L(c.text)), c.value) << c.text;

    EXPECT_EQ(FloatToFixedStr(2, 3.14159), L("3.14"));
    // -2.5 is exact in binary, so this is a true tie, and it goes to the even digit; 1234.25 with
    // one decimal likewise gives 1234.2.
    EXPECT_EQ(FloatToFixedStr(0, -2.5), L("-2"));
    // Under a decimal comma the two formatters part: FloatToFixedStr keeps the point,
    // FloatToDecimalsStr writes the locale's separator.
    ScopedLocaleSettings german(QStringLiteral("de_DE"));
    EXPECT_EQ(FloatToFixedStr(1, 1234.25), L("1234.2"));
    EXPECT_EQ(FloatToDecimalsStr(2, 3.14159), L("3,14"));
    // Counts no display needs: a negative one is none; a huge one (a
    // damaged file) is cut where a double's digits end.  0.1 is exactly
    // 0.1000000000000000055511151231257827021181583404541015625 as a double
    // (55 decimals; Python: decimal.Decimal(0.1)), zeros follow.
    EXPECT_EQ(FloatToDecimalsStr(-3, 12.75), L("13"));
    const QString huge = FloatToDecimalsStr(std::numeric_limits<int>::max(), 0.1);
    // The 2 covers "0,". The smallest double is 2^-1074, so no double needs more than 1074
    // decimals.
    EXPECT_EQ(huge.size(), 2 + 1074);
    EXPECT_TRUE(huge.startsWith(L("0,1000000000000000055511151231257827021181583404541015625")));
    EXPECT_EQ(huge.mid(2 + 55), QString(1074 - 55, QLatin1Char('0')));
}

TEST(Texts, TrailingNumbersAndSpaces)
{
    // The position is the 0-based index of the first trailing digit, 7 in "Station12", but 1 for
    // the all-digit "12". Without a number, both outputs are -1. Twenty nines do not fit qint64
    // and count as no number, yet StripTrailingDigits still removes them.
    const struct { const char* text; qint64 number; int position; const char* stripped; } cases[] = {
        {"Station12", 12, 7, "Station"},
        {"12", 12, 1, ""},
        {"Net", -1, -1, "Net"},
        {"", -1, -1, ""},
        {"Net 007", 7, 4, "Net "},
        {"x99999999999999999999", -1, -1, "x"},
    };
    for (const auto& c : cases) {
        // Starting at 0 shows that the call itself writes the -1.
        int position = 0;
        EXPECT_EQ(TrailingNumber(L(c.text), position), c.number) << c.text;
        EXPECT_EQ(position, c.position) << c.text;
        EXPECT_EQ(StripTrailingDigits(L(c.text)), L(c.stripped)) << c.text;
    }

    EXPECT_EQ(NormalizeSpaces(L("\t a \r\n  b\x01 c  ")), L("a b c"));
    EXPECT_EQ(NormalizeSpaces(L(" \t ")), QString());
    // Tab, line feed and carriage return are each replaced by one space, without merging; \x01
    // stays, unlike in NormalizeSpaces, which treats it as a blank.
    QString text = L("a\tb\nc\rd\x01");
    ControlCharsToSpaces(text);
    EXPECT_EQ(text, L("a b c d\x01"));
    EXPECT_EQ(CountChar(L("a,b,,c"), QLatin1Char(',')), 3);
}

TEST(Texts, QuotesParenthesesAndSearch)
{
    // Two like quote characters mark a text as quoted wherever they stand, so "can't won't" gains
    // no quotes, and unquoting takes off its first and last character. The single apostrophe in
    // "it's" does not count.
    const struct { const char* in; const char* quoted; const char* unquoted; } quotes[] = {
        {"a'b'c", "a'b'c", "'b'"},
        {"abc", "\"abc\"", "abc"},
        {"\"abc\"", "\"abc\"", "abc"},
        {"can't won't", "can't won't", "an't won'"},
        {"it's", "\"it's\"", "it's"},
        {"", "", ""},
    };
    for (const auto& c : quotes) {
        QString q = L(c.in);
        QuoteText(q);
        EXPECT_EQ(q, L(c.quoted)) << c.in;
        QString u = L(c.in);
        UnquoteText(u);
        EXPECT_EQ(u, L(c.unquoted)) << c.in;
    }

    // The parenthesis counts only when it closes the text; with " x" after it, the whole trimmed
    // text is the part before. Nested ones are taken from the outermost opening.
    EXPECT_EQ(TextBeforeParenthesis(L(" Length (cm)")), L("Length"));
    EXPECT_EQ(TextInParenthesis(L(" Length (cm)")), L("cm"));
    EXPECT_EQ(TextInParenthesis(L("a (b (c))")), L("b (c)"));
    EXPECT_EQ(TextBeforeParenthesis(L(" Length (cm) x ")), L("Length (cm) x"));
    EXPECT_EQ(TextInParenthesis(L("Length (cm) x")), QString());
    // The split is at the first '=', and true selects the part after it. A text without the
    // character comes back whole.
    EXPECT_EQ(TextBesideChar(L("key=value=x"), true, QLatin1Char('=')), L("value=x"));
    EXPECT_EQ(TextBesideChar(L("key=value"), false, QLatin1Char('=')), L("key"));
    EXPECT_EQ(TextBesideChar(L("plain"), true, QLatin1Char('=')), L("plain"));

    const QString hay = L("abcABCabc");
    // Positions are 1-based and 0 means not found; the matches lie at 1, 4 and 7. The start itself
    // counts, so 4 finds 4 both ways, while from 5 the search goes back to 4 or on to 7. A start
    // past the end still finds 7 backward.
    const struct { int from; int backward; int forward; } searches[] = {
        {1, 1, 1}, {2, 1, 4}, {4, 4, 4}, {5, 4, 7}, {7, 7, 7}, {8, 7, 0}, {100, 7, 0}, {0, 0, 1},
    };
    for (const auto& c : searches) {
        EXPECT_EQ(SearchBackwardNoCase(hay, L("Abc"), c.from), c.backward) << c.from;
        EXPECT_EQ(SearchForwardNoCase(hay, L("Abc"), c.from), c.forward) << c.from;
    }
    EXPECT_EQ(SearchForwardNoCase(L("ab"), L("abc"), 1), 0);
}

TEST(Texts, Lists)
{
    QStringList list{L("b"), L("a"), L("B"), L("b"), L("a"), L("c")};
    RemoveDuplicateStrings(list);
    EXPECT_EQ(list, QStringList({L("b"), L("a"), L("B"), L("c")}));

    // Elements compare naturally, so "10" beats "9", and the first of equal ones wins, index 1
    // rather than 3. An empty list also answers 0, so callers must check for emptiness before
    // indexing.
    const QStringList sizes{L("9"), L("10"), L("2"), L("10"), L("1")};
    EXPECT_EQ(IndexOfLargest(sizes), 1);
    EXPECT_EQ(IndexOfSmallest(sizes), 4);
    EXPECT_EQ(IndexOfLargest({}), 0);
    EXPECT_EQ(IndexOfSmallest({}), 0);

    QVariantList dest{0, 0};
    // The destination grows from two to three elements to take the count; a count beyond the
    // source throws instead.
    CopyVariantArray({1, L("x"), 3}, dest, 3);
    EXPECT_EQ(dest, QVariantList({1, L("x"), 3}));
    EXPECT_THROW(CopyVariantArray({1}, dest, 2), std::out_of_range);
}
