/*
 * Checks the decimals a new variable gets from its key, and how a variable's layout is saved to an
 * XML element and opened from it. The round trip saves a filled layout, opens it into a new one
 * and saves that again, so that equality is judged on the document's bytes. The read test starts
 * from a hand-made element, to hold what absent and malformed attributes do.
 */
#include <gtest/gtest.h>

#include "tests/analyses/VarIdSupport.h"

#include "analyses/VariableLayout.h"
#include "core/base/LocaleSettings.h"

namespace {


TEST(VariableLayout, DecimalsOfNewVariables)
{
    struct Case { MxVarId key; int decimals; };
    const Case cases[] = {
        {TestVarId(vkWeight, msSum, cbNone, 0), 0}, {TestVarId(vkWeight, msSum, cbNone, 1), 3},
        {TestVarId(vkShannon, msSum), 3},   {TestVarId(vkEvenness, msSum), 2},
        {TestVarId(vkIndividuals, msSum), 0}, {TestVarId(vkIndividuals, msMean), 1},
        {TestVarId(vkWeight, msStdDev, cbRecords, 1), 1},
    };
    // The message prints only the kind; rows of one kind are told apart by their expected
    // decimals, 0, 3 and 1 for vkWeight.
    for (const Case& c : cases)
        EXPECT_EQ(NewVariableDecimals(c.key), c.decimals) << int(c.key.Kind);
}

TEST(VariableLayout, RoundTripIsIdenticalInEveryLocale)
{
    MxVariableLayout layout;
    layout.Decimals = 2;
    layout.ShowZeros = layout.ConditionalFormat = layout.MarkNew = true;
    layout.Color = 15658734;
    layout.ConditionalColor = 255;
    layout.SelectRange.SetSelectInside(false);
    // A limit with a fraction, so that a separator taken from the desktop would show in the bytes.
    layout.SelectRange.SetMinValue(1.25);
    layout.Alignment = 2;
    layout.Border = layout.ThousandSeparator = layout.ZerosInRed = layout.AdHocChart = true;
    layout.UseDefaultLabel = false;
    layout.Label = QStringLiteral("/data/catch.txt");
    QByteArray first;
    for (const char* name : {"en_US", "de_DE"}) {
        ScopedLocaleSettings pin(QString::fromLatin1(name));
        XmlDocument doc(QStringLiteral("RepVar"));
        SaveVariableLayout(layout, *doc.root());
        MxVariableLayout back;
        OpenVariableLayout(*doc.root(), back);
        XmlDocument again(QStringLiteral("RepVar"));
        SaveVariableLayout(back, *again.root());
        EXPECT_EQ(again.toByteArray(), doc.toByteArray()) << name;
        // Filled in the en_US pass, so that the de_DE pass is compared with bytes written under
        // the other separator.
        if (first.isEmpty())
            first = doc.toByteArray();
        EXPECT_EQ(doc.toByteArray(), first) << name;
    }
}

TEST(VariableLayout, ReadDefaultsAndSystemColours)
{
    XmlElement node(QStringLiteral("RepVar"));
    node.setAttribute(QStringLiteral("COL"), QStringLiteral("4278190085"));
    MxVariableLayout layout;
    layout.SelectRange.SetMinValue(3);
    OpenVariableLayout(node, layout);
    EXPECT_EQ(layout.Color, -10);  // the stored window colour
    EXPECT_EQ(layout.ConditionalColor, -2);
    EXPECT_FALSE(layout.ConditionalFormat);
    EXPECT_FALSE(layout.MarkNew);
    EXPECT_FALSE(layout.UseDefaultLabel);
    EXPECT_EQ(layout.Alignment, 0);
    EXPECT_EQ(layout.SelectRange.GetMinValue(), 3.0);  // no "SelRan": kept

    // "2.5" is no whole number and the read throws; the 4 set beforehand shows that Decimals keeps
    // its value.
    node.setAttribute(QStringLiteral("ND"), QStringLiteral("2.5"));
    layout.Decimals = 4;
    EXPECT_ANY_THROW(OpenVariableLayout(node, layout));
    EXPECT_EQ(layout.Decimals, 4);
}

}  // namespace
