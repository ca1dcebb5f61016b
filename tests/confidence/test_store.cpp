// Clamped functions, text helpers and the start values of the engine of
// the confidence-limits program (its settings and parts).
#include <cmath>

#include <gtest/gtest.h>

#include "confidence/Functions.h"
#include "confidence/PavrelEngine.h"
#include "core/base/Error.h"

using namespace pavrel;

TEST(PavrelFunctions, ClampsFormatsAndPadding)
{
    // Single-precision limits: 1.5E-45 is the smallest single, ln of it
    // -103.21086408.
    EXPECT_EQ(ClampedExp(1000), 1.6e308);
    EXPECT_EQ(ClampedExp(-200), 1.5e-45);
    EXPECT_DOUBLE_EQ(ClampedExp(1), M_E);
    EXPECT_EQ(ClampedLn(0), -103.21086408);
    EXPECT_EQ(ClampedLn(1e-46), -103.21086408);
    EXPECT_DOUBLE_EQ(ClampedLn(1e-10), -10 * std::log(10.0));

    struct PadCase
    {
        const char* text;
        int width;
        char mode;
        const char* expected;
    };
    const PadCase pads[] = {
        {"abc", 5, 'l', "  abc"},  {"abcdef", 3, 'R', "abc"}, {"ab", 4, 'r', "ab  "},
        {"abc", 5, 'O', ""},       {"abc", 5, 'x', "abc"},    {"abcdef", 3, 'x', "abc"},
    };
    for (const PadCase& c : pads)
        EXPECT_EQ(PadText(QString::fromLatin1(c.text), c.width, QLatin1Char(c.mode)),
                  QString::fromLatin1(c.expected))
            << c.text << " " << c.mode;

    EXPECT_EQ(FormatNumber(7, 2, -1.5), QStringLiteral("  -1.50"));
    EXPECT_EQ(FormatNumber(0, 2, 2.8), QStringLiteral("2.80"));
    EXPECT_EQ(FormatNumber(10, 2, 12345), QStringLiteral("  12345.00"));
    EXPECT_EQ(BoolToText(true), QStringLiteral("True"));
    EXPECT_EQ(CountEstimators(0b1011), 3);
    EXPECT_EQ(CountEstimators(0xFF), 4);
}

// A lower limit just below 0 rounds to zero and prints as 0 does, without
// a sign ("-0.00" in the list and the report); one that does not round to
// zero keeps it.
TEST(PavrelFunctions, AValueThatRoundsToZeroHasNoSign)
{
    EXPECT_EQ(FormatNumber(7, 2, -0.004), FormatNumber(7, 2, 0));
    EXPECT_EQ(FormatNumber(0, 2, -1e-9), FormatNumber(0, 2, 0));
    EXPECT_EQ(FormatNumber(0, 0, -0.0), QStringLiteral("0"));
    EXPECT_TRUE(FormatNumber(0, 2, -0.006).startsWith(QLatin1Char('-')));
    EXPECT_FALSE(FormatNumber(7, 2, -0.004).contains(QLatin1Char('-')));
}

TEST(PavrelStore, StartValues)
{
    PavrelEngine engine;
    EXPECT_EQ(engine.Settings().Confidence, 95);
    EXPECT_EQ(engine.Settings().BootRuns, 2000);
    EXPECT_EQ(engine.Settings().Rule2Percent, 5.0);
    EXPECT_EQ(engine.Histogram().NClasses, 30);
    EXPECT_EQ(engine.Histogram().FirstPositive, 1);
    EXPECT_EQ(engine.Settings().YLabelCode, QStringLiteral("K"));
    EXPECT_EQ(engine.Settings().PendingYLabelCode, QStringLiteral("K"));
    EXPECT_TRUE(engine.Settings().WhiteBackground);
    EXPECT_EQ(engine.Settings().CheckKeys.count(), 4u);
    for (int key : {13, 27, 38, 40})
        EXPECT_TRUE(engine.Settings().CheckKeys.test(static_cast<std::size_t>(key))) << key;
    EXPECT_EQ(YLabelText(engine.Sample(), QStringLiteral("S")), QStringLiteral("SA/nm\u00B2"));
    engine.Sample().GroupUnit = QStringLiteral("g/m2");
    EXPECT_EQ(YLabelText(engine.Sample(), QStringLiteral("X")), QStringLiteral("g/m2"));
}
