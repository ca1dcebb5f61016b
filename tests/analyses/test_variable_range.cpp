/*
 * Holds a value range to its rules: which numbers it contains when selecting inside or outside its
 * limits, what a copy takes over, and how its condition and limits pass through the attributes of
 * a "SelRan" element. A new range and one read from an element without attributes start from
 * different defaults, so the tests treat them apart. Tests of the written text pin a desktop with
 * a decimal point and one with a comma, since the text must be the same on both.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "analyses/VariableRange.h"
#include "core/base/LocaleSettings.h"

namespace {

// NaN compares false with any limit, so whether a range contains it depends on how the condition
// is put, not on the limits.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(VariableRange, NewRangeHoldsEveryFiniteValueAndNaNOnlyOutside)
{
    MxVariableRange range(nullptr);
    for (double x : {-1.7e308, -1.0, 0.0, 1e-300, 1.7e308})
        EXPECT_TRUE(range.Contains(x)) << x;
    EXPECT_FALSE(range.Contains(kNaN));
}

// Outside means strictly below the minimum or strictly above the maximum: with 10 to 20, 9.99 and
// 20.01 meet it, while 10 and 20 themselves do not. NaN counts as outside.
TEST(VariableRange, OutsideRangeExcludesItsLimits)
{
    MxVariableRange range(nullptr);
    range.SetSelectInside(false);
    range.SetMinValue(10);
    range.SetMaxValue(20);
    struct Case { double x; bool meets; };
    for (const Case& c : {Case{9.99, true}, Case{20.01, true}, Case{kNaN, true},
                          Case{10, false}, Case{20, false}, Case{15, false}})
        EXPECT_EQ(range.Contains(c.x), c.meets) << c.x;
}

TEST(VariableRange, CopyTakesConditionAndLimitsButKeepsItsVariable)
{
    // The condition and both limits are set unlike a new range's (inside, -1.7e308 to 1.7e308), so
    // that one left uncopied would show.
    MxVariableRange source(nullptr);
    source.SetSelectInside(false);
    source.SetMinValue(-2.5);
    source.SetMaxValue(7);
    auto* variable = reinterpret_cast<IMxReportVariable*>(&source);  // only compared
    MxVariableRange copy = MxVariableRange::CreateCopy(source, variable);
    EXPECT_FALSE(copy.GetSelectInside());
    EXPECT_EQ(copy.GetMinValue(), -2.5);
    EXPECT_EQ(copy.GetMaxValue(), 7.0);
    EXPECT_EQ(copy.GetVariable(), variable);
}

// The default limits are written as full fixed-point texts (309 digits for
// -1.7e308) and must read back exactly, whatever the user's separator.
TEST(VariableRange, DefaultLimitsRoundTripInEveryLocale)
{
    for (const char* name : {"en_US", "de_DE"}) {
        ScopedLocaleSettings pin(QString::fromLatin1(name));
        MxVariableRange range(nullptr);
        XmlElement node(QStringLiteral("SelRan"));
        range.Save(node);
        EXPECT_EQ(node.attribute(QStringLiteral("sein")), QStringLiteral("True"));
        const QString minText = node.attribute(QStringLiteral("mixva"));
        // The double nearest to 1.7e308 lies slightly below it, so its full digits begin 1699999
        // and not 17.
        EXPECT_TRUE(minText.startsWith(QStringLiteral("-1699999"))) << name;
        EXPECT_TRUE(minText.endsWith(QStringLiteral(".0000"))) << name;
        // The sign, 309 digits before the point, and the point with its four decimals.
        EXPECT_EQ(minText.size(), 1 + 309 + 5) << name;
        MxVariableRange back(nullptr, &node);
        EXPECT_TRUE(back.GetSelectInside());
        EXPECT_EQ(back.GetMinValue(), -1.7e308) << name;
        EXPECT_EQ(back.GetMaxValue(), 1.7e308) << name;

        // The same node is saved to again, so the new limits must replace the long texts. Both fit
        // four decimals exactly.
        range.SetMinValue(-0.125);
        range.SetMaxValue(12.5);
        range.Save(node);
        EXPECT_EQ(node.attribute(QStringLiteral("mixva")), QStringLiteral("-0.1250"));
        EXPECT_EQ(node.attribute(QStringLiteral("maxva")), QStringLiteral("12.5000"));
    }
}

TEST(VariableRange, AbsentAttributesTakeTheReadDefaults)
{
    XmlElement node(QStringLiteral("SelRan"));
    // Without "sein" the range selects outside, unlike a new range. The absent minimum becomes
    // 5e-324, the smallest positive double, so that 0 lies below it.
    MxVariableRange range(nullptr, &node);
    EXPECT_FALSE(range.GetSelectInside());
    EXPECT_EQ(range.GetMinValue(), 5e-324);
    EXPECT_EQ(range.GetMaxValue(), 1.7e308);
    // A limit that is no number reads 0; one with a decimal comma, as
    // older versions wrote it on such desktops, its value.
    node.setAttribute(QStringLiteral("mixva"), QStringLiteral("1.5x"));
    // Opening again replaces the limit read before; the malformed text gives 0, neither its
    // leading 1.5 nor the absent-limit value 5e-324.
    range.Open(node);
    EXPECT_EQ(range.GetMinValue(), 0.0);
    node.setAttribute(QStringLiteral("mixva"), QStringLiteral("1,5"));
    range.Open(node);
    EXPECT_EQ(range.GetMinValue(), 1.5);
}

}  // namespace

namespace {

// Limits that four decimals would lose are written so that they read back
// exactly; the others keep the four-decimal text files always had.  R:
// sprintf("%.4f", 5e-05) gives "0.0001", so the old form turned 0.00005
// into 0.0001 and the absent-limit value 5e-324 into 0 (0 then inside).
TEST(VariableRange, LimitsThatFourDecimalsLoseReadBackExactly)
{
    for (const char* name : {"en_US", "de_DE"}) {
        ScopedLocaleSettings pin(QString::fromLatin1(name));
        struct Case { double value; const char* text; };
        for (const Case& c : {Case{0.00005, "5e-05"}, Case{5e-324, "5e-324"}, Case{12.5, "12.5000"},
                              Case{-3, "-3.0000"}, Case{0.000001, "1e-06"}}) {
            MxVariableRange range(nullptr);
            range.SetMinValue(c.value);
            // The text is compared for the minimum only; the maximum, given the same value, is
            // held by reading it back.
            range.SetMaxValue(c.value);
            XmlElement node(QStringLiteral("SelRan"));
            range.Save(node);
            EXPECT_EQ(node.attribute(QStringLiteral("mixva")), QString::fromLatin1(c.text)) << name;
            MxVariableRange back(nullptr, &node);
            EXPECT_EQ(back.GetMinValue(), c.value) << c.text;
            EXPECT_EQ(back.GetMaxValue(), c.value) << c.text;
        }
    }
}

TEST(VariableRange, AbsentLowerLimitSurvivesASaveAndStillLeavesZeroOutside)
{
    XmlElement read(QStringLiteral("SelRan"));
    // Only the condition is given, because an absent one would select outside and turn the two
    // Contains checks below around. The minimum is left to its read default.
    read.setAttribute(QStringLiteral("sein"), QStringLiteral("True"));
    MxVariableRange range(nullptr, &read);
    XmlElement saved(QStringLiteral("SelRan"));
    range.Save(saved);
    MxVariableRange back(nullptr, &saved);
    EXPECT_EQ(back.GetMinValue(), 5e-324);
    EXPECT_FALSE(back.Contains(0.0));
    EXPECT_TRUE(back.Contains(1e-300));
}

}  // namespace
