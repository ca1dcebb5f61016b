#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "core/base/Error.h"
#include "core/text/FloatText.h"
#include "core/text/NumberPattern.h"
#include "core/base/LocaleSettings.h"
#include "core/numerics/Round.h"
#include "core/text/StrUtils.h"
#include "tests/support/ProcessLocale.h"

// Expected values below are worked by hand from the rules: ties go to the
// even neighbour; the general text keeps 15 significant digits.

TEST(Round, HalvesGoToEven)
{
    const struct { double in; long long out; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4},
        {2.4999, 2}, {2.5001, 3}, {-0.4, 0}, {0.49999999999999994, 0},
        {4503599627370497.0, 4503599627370497LL},
        {-0.5, 0}, {-1.5, -2}, {-0.6, -1}, {0.6, 1}, {-1.4999, -1},
        // Halves where a double has no more fraction than them (2^51 + 0.5,
        // 2^51 + 1.5), and the largest doubles inside the 64-bit range.
        {2251799813685248.5, 2251799813685248LL}, {2251799813685249.5, 2251799813685250LL},
        {-2251799813685249.5, -2251799813685250LL},
        {9223372036854774784.0, 9223372036854774784LL}, {-9223372036854774784.0, -9223372036854774784LL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Round(c.in), c.out) << c.in;
}

TEST(Round, NanAndOutOfRangeRaise)
{
    EXPECT_THROW(Round(std::nan("")), MxException);
    EXPECT_THROW(Round(1e19), MxException);
    EXPECT_THROW(Round(-1e19), MxException);
    EXPECT_THROW(Round(std::numeric_limits<double>::infinity()), MxException);
    EXPECT_THROW(RoundInt(3e9), MxException);
    EXPECT_THROW(RoundInt(std::nan("")), MxException);
}

TEST(Round, RoundIntTakesEveryValueThatRoundsInto32Bits)
{
    // The ends of the 32-bit range and the halves beyond them: -2^31 - 0.5
    // goes to the even -2^31, 2^31 - 0.5 to 2^31, one too many.
    const auto next = [](double from, double towards) { return std::nextafter(from, towards); };
    const struct { double in; int out; } fits[] = {
        {-2147483648.5, -2147483647 - 1}, {next(-2147483648.5, 0), -2147483647 - 1},
        {next(2147483647.5, 0), 2147483647}, {2147483647.0, 2147483647}, {-2147483647.5, -2147483647 - 1},
        {2.5, 2}, {-3.5, -4}, {0.5, 0}, {-0.5, 0}, {1.5, 2},
    };
    for (const auto& c : fits)
        EXPECT_EQ(RoundInt(c.in), c.out) << std::setprecision(17) << c.in;
    for (const double out : {2147483647.5, next(-2147483648.5, -3e9), 2147483648.0, -2147483649.0})
        EXPECT_THROW(RoundInt(out), MxException) << std::setprecision(17) << out;
}

TEST(Round, AgreesWithTheLibrarysNearestEvenRounding)
{
    // std::nearbyint in the default rounding mode rounds halves to even;
    // generated values of every size, and halves and their neighbours.
    std::mt19937_64 random(20261217);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> power(-3, 62);
    std::uniform_int_distribution<long long> halves(-(1LL << 40), 1LL << 40);
    for (int i = 0; i < 200000; ++i) {
        const double half = static_cast<double>(halves(random)) + 0.5;
        for (const double value : {std::ldexp(unit(random), power(random)), half, std::nextafter(half, 0.0),
                                   std::nextafter(half, half * 2)}) {
            ASSERT_EQ(Round(value), static_cast<long long>(std::nearbyint(value))) << std::setprecision(17) << value;
            if (std::abs(value) < 2e9) {
                ASSERT_EQ(RoundInt(value), static_cast<long long>(std::nearbyint(value)))
                    << std::setprecision(17) << value;
            }
        }
    }
}

TEST(FloatText, GeneralText)
{
    const struct { double in; const char* out; } cases[] = {
        {0.1 + 0.2, "0.3"}, {1e-6, "1E-6"}, {1.5e20, "1.5E20"}, {-0.0, "0"},
        {0.0, "0"}, {2.5, "2.5"}, {-2.5, "-2.5"}, {100.0, "100"}, {1e-5, "0.00001"},
        {123456789012345.0, "123456789012345"}, {1e15, "1E15"}, {-1.25e-7, "-1.25E-7"},
        {1.0 / 3.0, "0.333333333333333"}, {2.0 / 3.0, "0.666666666666667"},
        {std::nan(""), "NAN"}, {HUGE_VAL, "INF"}, {-HUGE_VAL, "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GeneralFloatText(c.in).toStdString(), c.out) << c.in;
    EXPECT_EQ(GeneralFloatText(2.5, QLatin1Char(',')), QStringLiteral("2,5"));
}

TEST(FloatText, FormatFloatSep)
{
    EXPECT_EQ(FormatFloatSep(QLatin1Char(','), -1, 2, 3.14159), QStringLiteral("3,14"));
    EXPECT_EQ(FormatFloatSep(QLatin1Char('.'), -1, 2, 2.5), QStringLiteral("2.5"));
    EXPECT_EQ(FormatFloatSep(QLatin1Char('.'), -1, 2, 0.0, true), QString());
    EXPECT_EQ(FormatFloatSep(QLatin1Char('.'), -1, 2, 0.0, false), QStringLiteral("0"));
    EXPECT_EQ(FormatFloatSep(QLatin1Char('.'), -1, 0, 2.5), QStringLiteral("2"));
    EXPECT_EQ(FormatFloatSep(QLatin1Char('.'), -1, 1, 0.25), QStringLiteral("0.2"));
    EXPECT_EQ(FormatFloatSep(QLatin1Char('.'), 0, 4, 10.5), QStringLiteral("10.5000"));
    EXPECT_EQ(FormatFloatSep(QLatin1Char(','), 6, 1, 10.25), QStringLiteral("  10,2"));
    EXPECT_EQ(FormatFloatSep(QLatin1Char('.'), -1, 2, std::nan("")), QStringLiteral("NAN"));
    EXPECT_EQ(FormatFloatSep(QLatin1Char('.'), -1, 2, 1e300), QStringLiteral("1E300"));
}

TEST(FloatText, FormatFloatWidthUsesLocaleSeparator)
{
    EXPECT_EQ(FormatFloatWidth(8, 2, 3.14159), QStringLiteral("    3.14"));
    EXPECT_EQ(FormatFloatWidth(256 + 5, 1, 2.0), QStringLiteral("  2.0"));
    ScopedLocaleSettings german(QStringLiteral("de_DE"));
    EXPECT_EQ(FormatFloatWidth(6, 2, 3.14159), QStringLiteral("  3,14"));
}

// The programs run under the desktop's process locale; the separator of
// these texts is the one passed (or the LocaleSettings one), never the
// process's: project files hold '.' on a German desktop too.
TEST(FloatText, TextsIgnoreTheProcessLocale)
{
    ScopedProcessLocale german("de_DE.UTF-8");
    const struct { char separator; int width; int decimals; double value; const char* out; } cases[] = {
        {'.', 0, 16, 1.0, "1.0000000000000000"}, {'.', 0, 4, 100.0, "100.0000"},
        {'.', 0, 4, -0.625, "-0.6250"}, {',', 8, 2, -3.14159, "   -3,14"},
        {'.', 0, 1, 10.25, "10.2"},  // 10.25 is exact: the tie goes to the even digit
        {'.', 0, 0, 2.5, "2"}, {'.', 0, 2, 1e20, "100000000000000000000.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloatWidthSep(QLatin1Char(c.separator), c.width, c.decimals, c.value).toStdString(), c.out)
            << c.value;
    EXPECT_EQ(FloatToFixedStr(4, 20.3), QStringLiteral("20.3000"));
    EXPECT_EQ(FormatFloatWidth(6, 2, 3.14159), QStringLiteral("  3.14"));  // en_US settings
    EXPECT_EQ(FixedFloatText(1234.5, 1, true), QStringLiteral("1,234.5"));
    EXPECT_EQ(GeneralFloatText(0.1 + 0.2), QStringLiteral("0.3"));
}

TEST(FloatText, FixedTextWithGroupsInTheLocale)
{
    ScopedLocaleSettings english(QStringLiteral("en_US"));
    const struct { double in; int decimals; bool grouping; const char* out; } cases[] = {
        {1234.5, 1, true, "1,234.5"}, {1234.5, 1, false, "1234.5"},
        {1234567.0, 0, true, "1,234,567"}, {123.0, 0, true, "123"},
        {-1234.56, 2, true, "-1,234.56"}, {0.125, 2, false, "0.12"},  // a tie goes to the even digit
        {2.675, 2, false, "2.68"},  // 2.67499999999999982236431605997495353221893310546875 cut to 15 digits
        {-0.0004, 2, false, "0.00"}, {5.0, 3, false, "5.000"}, {1e15, 2, true, "1E15"},
        {999.96, 1, true, "1,000.0"}, {0.05, 0, false, "0"}, {0.0051, 2, false, "0.01"},
        {0.1 + 0.2, 16, false, "0.3000000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FixedFloatText(c.in, c.decimals, c.grouping).toStdString(), c.out) << c.in;
    ScopedLocaleSettings german(QStringLiteral("de_DE"));
    EXPECT_EQ(FixedFloatText(1234.5, 1, true), QStringLiteral("1.234,5"));
}

TEST(FloatText, StrictParsing)
{
    const struct { const char* text; char sep; bool ok; double value; } cases[] = {
        {"10.5000", '.', true, 10.5}, {"-2", '.', true, -2}, {"+3.5e2", '.', true, 350},
        {"1E-6", '.', true, 1e-6}, {".5", '.', true, 0.5}, {"5.", '.', true, 5},
        {"3,25", ',', true, 3.25},
        {"nan", '.', false, 0}, {"inf", '.', false, 0}, {"0x10", '.', false, 0},
        {"1,000.5", '.', false, 0}, {"1.2.3", '.', false, 0}, {"", '.', false, 0},
        {" 1", '.', false, 0}, {"1 ", '.', false, 0}, {"1e", '.', false, 0},
        {"-", '.', false, 0}, {"3.25", ',', false, 0}, {"abc", '.', false, 0},
    };
    for (const auto& c : cases) {
        double v = -1;
        EXPECT_EQ(TryStrToFloatSep(QString::fromLatin1(c.text), v, QLatin1Char(c.sep)), c.ok)
            << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_DOUBLE_EQ(StrToFloatSep(QStringLiteral("  7.25 "), QLatin1Char('.'), 0), 7.25);
    EXPECT_DOUBLE_EQ(StrToFloatSep(QStringLiteral("x"), QLatin1Char('.'), -9), -9);
}

// The single-byte reading (the import's tokens) answers as the text reading
// does, bit for bit, on seeded tokens of number characters and others:
// signs, both separators, exponents, blanks, a Latin-1 letter and numbers
// longer than the digits kept on the stack.
TEST(FloatText, SingleByteReadingAgreesWithTheTextReading)
{
    const char alphabet[] = "0123456789012345678901234567890123456789..,,+-eE x\xB7";
    std::mt19937 random(58);
    int numbers = 0;
    for (int n = 0; n < 60000; ++n) {
        std::string token;
        const int length = n % 500 == 0 ? 60 + static_cast<int>(random() % 40) : static_cast<int>(random() % 9);
        for (int i = 0; i < length; ++i)
            token += alphabet[random() % (sizeof alphabet - 1)];
        const QString text = QString::fromLatin1(token.data(), static_cast<qsizetype>(token.size()));
        for (const QChar sep : {QChar(u'.'), QChar(u','), QChar(0xB7)}) {
            double fromText = -1;
            double fromBytes = -1;
            const bool okText = TryStrToFloatSep(text, fromText, sep);
            const bool okBytes = TryStrToFloatSep(QByteArrayView(token.data(), static_cast<qsizetype>(token.size())),
                                                  fromBytes, sep);
            ASSERT_EQ(okBytes, okText) << token << " sep " << int(sep.unicode());
            ASSERT_EQ(std::memcmp(&fromBytes, &fromText, sizeof fromText), 0) << token;
            numbers += okText ? 1 : 0;
        }
    }
    // The draw reaches numbers as well as refusals.
    EXPECT_GT(numbers, 20000);
}

TEST(FloatText, NumberPatterns)
{
    // Each text worked by hand from the pattern: required digits "0",
    // optional "#", trailing optional zeros and a bare separator dropped.
    const struct
    {
        const char* pattern;
        double value;
        const char* text;
    } patterns[] = {
        {"0.000", 0.0005, "0.001"}, {"0.000", -2.5, "-2.500"}, {"0.000", -0.0001, "0.000"},
        {"#", 0, ""},               {"#", 12, "12"},           {"#", -3, "-3"},
        {"0.000000", 1e-7, "0.000000"}, {"#.##", 0.5, ".5"},   {"0.0#", 2, "2.0"},
        // The masks of the sample table handed to the confidence-limits
        // program: no digit grouping, no exponent, one integer digit.
        {"0.##########", 2.5, "2.5"},                {"0.##########", 3, "3"},
        {"0.###########", 0.12345678901, "0.12345678901"},
        {"0.##########", 1234567.25, "1234567.25"},  {"0.##########", 1e-11, "0"},
        {"0.##########", 1e15, "1000000000000000"},
    };
    for (const auto& c : patterns) {
        EXPECT_EQ(FormatFloatPattern(QString::fromLatin1(c.pattern), c.value, QLatin1Char('.'))
                      .toStdString(),
                  c.text)
            << c.pattern << " " << c.value;
    }
    EXPECT_EQ(FormatFloatPattern(QStringLiteral("0.##########"), 2.5, QLatin1Char(',')),
              QStringLiteral("2,5"));
    EXPECT_EQ(FormatFloatPattern(QStringLiteral("0.###"), std::nan(""), QLatin1Char('.')),
              QStringLiteral("NAN"));
}
