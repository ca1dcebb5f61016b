/*
 * Checks the settings side of a chart trend: the values a new trend starts with, how they depend
 * on one another, and how they survive being written to XML and read back. Most tests build a
 * trend with MxTrend::Create, change it through its setters and compare getters, captions or saved
 * attributes. The reading tests pass an XML node to Create, so the settings come from attributes
 * instead of the starting values, and these two sets of defaults differ. The last two tests go on
 * to fit data, through the TrendFit fixture, with a trend that was read from a node.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "charts/trends/Trend.h"
#include "core/base/Error.h"
#include "tests/charts/ChartFakes.h"
#include "tests/charts/TrendFixture.h"

namespace {

// Returns the names in the order in which the node lists its attributes, without sorting, so that
// a comparison with a fixed list also checks the order of writing.
QStringList AttributeNames(const XmlElement& node)
{
    QStringList names;
    for (const auto& attribute : node.attributes())
        names << attribute.first;
    return names;
}

TEST(TrendSettings, NewTrendValues)
{
    // The trend keeps the address of this series, so the series is declared first and thus
    // destroyed after the trend.
    FakeMetaSeries series;
    auto trend = MxTrend::Create(&series);
    EXPECT_EQ(trend->GetMetaSeries(), &series);
    EXPECT_TRUE(trend->GetAnalytic());
    EXPECT_EQ(trend->GetFunctionType(), 0);
    EXPECT_EQ(trend->GetPolynomialOrder(), 2);
    EXPECT_EQ(trend->GetDrawSteps(), 100);
    EXPECT_EQ(trend->GetMaxIterations(), 20000);
    // Exact comparison is fine for these reals: nothing has been calculated, so the stored double
    // is the one the same literal gives here.
    EXPECT_EQ(trend->GetPrecision(), 5e-6);
    EXPECT_EQ(trend->GetConvergence(), 0.005);
    EXPECT_EQ(trend->GetDecimals(), 3);
    EXPECT_EQ(trend->GetOutlierDeviation(), 20);
    // Checked as a group, so a failure doesn't name the switch. Count through the array, or test
    // the getters one by one, to find it.
    const bool onByDefault[] = {trend->GetShowR2(), trend->GetShowN(), trend->GetShowFunctionType(),
                                trend->GetShowPValue(), trend->GetDefaultDecimals(),
                                trend->GetDefaultLegendPos(), trend->GetLegendLeft(),
                                trend->GetLegendTop(), trend->GetOutlierDirection(),
                                trend->GetExtrapolate()};
    for (bool on : onByDefault)
        EXPECT_TRUE(on);
    const bool offByDefault[] = {trend->GetHasFixedAsymptote(), trend->GetHasTestSlope(),
                                 trend->GetHasFixedIntercept(), trend->GetCenterMovingAverage(),
                                 trend->GetExcludeZeroY(), trend->GetLnSSQ(),
                                 trend->GetShowCoefficients(), trend->GetShowSEb(),
                                 trend->GetShowOutlierCount(), trend->GetShowCaption(),
                                 trend->GetShowIterations(), trend->GetScientificFormat(),
                                 trend->GetFreeLegendPos(), trend->GetUseTrendFilter(),
                                 trend->GetDefaultTrendFilter()};
    for (bool off : offByDefault)
        EXPECT_FALSE(off);
    EXPECT_TRUE(trend->GetFilterRegions().isEmpty());

    // The derived default trend starts with both filter switches on, where the plain trend above
    // has both off.
    auto defaultTrend = MxTrend::Create<MxDefaultTrend>(&series);
    EXPECT_TRUE(defaultTrend->HasDefaultTrendFilter());
    EXPECT_TRUE(defaultTrend->GetUseTrendFilter());
    EXPECT_TRUE(defaultTrend->GetDefaultTrendFilter());
}

TEST(TrendSettings, TypesWithoutAnalyticFitTurnIterative)
{
    auto trend = MxTrend::Create(nullptr);
    for (int type : {6, 7, 8, 11, 12}) {
        // Set again in every pass because the type before it has just switched it off. Without
        // this line the check would hold from the second type on, whatever SetFunctionType did.
        trend->SetAnalytic(true);
        trend->SetFunctionType(type);
        EXPECT_FALSE(trend->GetAnalytic()) << type;
    }
    // Type 12 has left the trend iterative, and going back to type 0, which does have an analytic
    // fit, doesn't switch the method back. The change goes one way, and a caller has to ask for
    // the analytic fit again.
    trend->SetFunctionType(0);
    EXPECT_FALSE(trend->GetAnalytic());
    for (int type : {0, 1, 2, 3, 4, 5, 9, 10}) {
        trend->SetAnalytic(true);
        trend->SetFunctionType(type);
        EXPECT_TRUE(trend->GetAnalytic()) << type;
    }
    EXPECT_EQ(TrendTypeName(0), "Linear");
    // Type 10 has a name of its own although it is marked as not used, so the valid range is 0 to
    // 12 without a gap. Numbers on either side of it give an empty string, not an error.
    EXPECT_EQ(TrendTypeName(10), "Empty - not used");
    EXPECT_EQ(TrendTypeName(12), "Steinhart-Hart temperature 2");
    EXPECT_EQ(TrendTypeName(13), "");
    EXPECT_EQ(TrendTypeName(-1), "");
}

TEST(TrendSettings, ParameterCountsAndCaptions)
{
    // The superscript two is given by its code point, so the expected caption doesn't depend on
    // the encoding of this source file.
    const QString r2 = QStringLiteral("r") + QChar(0x00B2);
    // The count covers the intercept too: type 4 with order 4 has 4 + 1 = 5 parameters, a and b1
    // to b4. A single coefficient after a is called b without a number, as for type 4 with order
    // 1. Fixing the asymptote takes one parameter from type 6, 3 to 2, which turns b1 and b2 into
    // b. The order has no effect on type 0, which keeps 2 parameters with order 2. Types 5 and 9
    // have no parameters, so their captions start with the SE entry.
    struct {
        int type, order;
        bool fixedAsymptote;
        int count;
        QStringList coefficients;
        QString seCaption;
    } const cases[] = {
        {0, 2, false, 2, {"a", "b"}, "SE b"},
        {1, 2, false, 2, {"a", "b"}, "SE b"},
        {2, 2, false, 2, {"a", "b"}, "SE trend"},
        {4, 4, false, 5, {"a", "b1", "b2", "b3", "b4"}, "SE trend"},
        {4, 0, false, 1, {"a"}, "SE b"},
        {4, 1, false, 2, {"a", "b"}, "SE trend"},
        {5, 2, false, 0, {}, "SE trend"},
        {6, 2, false, 3, {"a", "b1", "b2"}, "SE trend"},
        {6, 2, true, 2, {"a", "b"}, "SE trend"},
        {8, 2, false, 3, {"a", "b1", "b2"}, "SE trend"},
        {9, 2, false, 0, {}, "SE trend"},
        {10, 2, false, 2, {"a", "b"}, "SE trend"},
        {12, 2, false, 4, {"a", "b1", "b2", "b3"}, "SE trend"},
    };
    auto trend = MxTrend::Create(nullptr);
    // These four are off in a new trend. r², p and N are on already, so they need no call here.
    trend->SetShowCoefficients(true);
    trend->SetShowSEb(true);
    trend->SetShowOutlierCount(true);
    trend->SetShowIterations(true);
    for (const auto& c : cases) {
        // One trend serves all the cases, so all three settings are given each time. Otherwise the
        // fixed asymptote of the second type 6 case would carry over into type 8.
        trend->SetFunctionType(c.type);
        trend->SetPolynomialOrder(c.order);
        trend->SetHasFixedAsymptote(c.fixedAsymptote);
        EXPECT_EQ(trend->GetParameterCount(), c.count) << c.type;
        // The list must be rebuilt after a change of settings. It is replaced, not extended: the
        // whole list is compared in each pass, so captions left from the case before would fail.
        trend->UpdateLegendCaptions();
        const QStringList rest{c.seCaption, r2, "p", "N", "Out", "Iterations", "OLS"};
        EXPECT_EQ(trend->GetLegendCaptions(), c.coefficients + rest) << c.type;
    }

    // The defaults show r², p and N only.
    auto plain = MxTrend::Create(nullptr);
    plain->UpdateLegendCaptions();
    EXPECT_EQ(plain->GetLegendCaptions(), QStringList({r2, "p", "N"}));
}

TEST(TrendSettings, ExcludedPoints)
{
    FakeMetaSeries series;
    auto trend = MxTrend::Create(&series);
    trend->SetExcludeZeroY(true);
    EXPECT_TRUE(trend->IsExcludedPoint(3, 0));
    EXPECT_FALSE(trend->IsExcludedPoint(3, 1));

    auto region = MxSeriesRegion::Create(&series);
    // The region spans x 0 to 10 and y 5 to 8. Of the points tried below, (3, 6) lies inside, (3,
    // 0) is too low and (11, 6) too far right.
    region->SetXFrom(0);
    region->SetXTo(10);
    region->SetYFrom(5);
    region->SetYTo(8);
    // The list takes a plain pointer, and the region stays owned by the local variable.
    trend->GetFilterRegions().append(region.get());
    // Switched off so that the region alone decides from here on. With it on, (3, 0) would still
    // be excluded for its zero y.
    trend->SetExcludeZeroY(false);
    EXPECT_FALSE(trend->IsExcludedPoint(3, 6)) << "the filter is off";
    trend->SetUseTrendFilter(true);
    EXPECT_TRUE(trend->IsExcludedPoint(3, 6));
    EXPECT_FALSE(trend->IsExcludedPoint(3, 0));
    EXPECT_FALSE(trend->IsExcludedPoint(11, 6));

    // The default filter empties the list only when it is in use, and frees
    // no region.
    trend->UpdateDefaultFilter();
    EXPECT_EQ(trend->GetFilterRegions().size(), 1);
    trend->SetDefaultTrendFilter(true);
    trend->UpdateDefaultFilter();
    EXPECT_TRUE(trend->GetFilterRegions().isEmpty());
    EXPECT_TRUE(region->Selects(3, 6));

    // A region freed by its owner drops out of the list.
    trend->GetFilterRegions().append(region.get());
    // Nothing in this test has switched the filter off since it was turned on, so the point is
    // accepted because the region is gone, not because filtering stopped.
    region.reset();
    EXPECT_FALSE(trend->IsExcludedPoint(3, 6));
}

TEST(TrendSettings, SaveWritesEveryAttributeInOrder)
{
    FakeMetaSeries series;
    auto trend = MxTrend::Create(&series);
    XmlElement node(QStringLiteral("trend"));
    trend->Save(node);
    // The whole list is compared, so an attribute that is added, dropped or moved fails here.
    EXPECT_EQ(AttributeNames(node),
              QStringList({"anl",    "tft",   "pol",    "fasy",  "hfasy",  "hslope", "slope",
                           "fint",   "hfint", "cema",   "ezv",   "dres",   "nui",    "pre",
                           "con",    "lnt",   "minwpo", "maxwpo", "dco",   "dseb",   "dr2",
                           "din",    "dino",  "ffEx",   "dfu",   "dca",    "dpv",    "defdec",
                           "numdec", "dlp",   "flp",    "ltl",   "lat",    "miob",   "utrfi",
                           "dtrfi",  "outbyd", "extpt", "outldev"}));
    EXPECT_EQ(node.attribute("anl"), "True");
    EXPECT_EQ(node.attribute("nui"), "20000");
    // The number of decimals depends on the setting: precision and convergence are written with
    // six, so 5e-6 still shows, while the asymptote and the outlier deviation have four.
    EXPECT_EQ(node.attribute("pre"), "0.000005");
    EXPECT_EQ(node.attribute("con"), "0.005000");
    EXPECT_EQ(node.attribute("fasy"), "0.0000");
    EXPECT_EQ(node.attribute("outldev"), "20.0000");
    EXPECT_EQ(node.attribute("dres"), "100");
    // Filter regions are the child elements, and a new trend has none.
    EXPECT_EQ(node.childCount(), 0);
}

TEST(TrendSettings, XmlRoundTrip)
{
    FakeMetaSeries series;
    auto trend = MxTrend::Create(&series);
    // Each switch set below gets the opposite of its value in a new trend, so a reader that left
    // the starting value in place would be caught.
    trend->SetFunctionType(4);
    trend->SetPolynomialOrder(3);
    trend->SetFixedAsymptote(1.5);
    trend->SetHasFixedAsymptote(true);
    trend->SetTestSlope(-2.25);
    trend->SetHasTestSlope(true);
    trend->SetFixedIntercept(7.125);
    trend->SetHasFixedIntercept(true);
    trend->SetCenterMovingAverage(true);
    trend->SetExcludeZeroY(true);
    trend->SetDrawSteps(250);
    trend->SetMaxIterations(500);
    // 1e-5 and 0.0125 have no exact binary form, but both fit into six decimals, so the text read
    // back gives the same double as the literal and can be compared exactly.
    trend->SetPrecision(1e-5);
    trend->SetConvergence(0.0125);
    trend->SetLnSSQ(true);
    trend->SetMinWeightPower(1);
    trend->SetMaxWeightPower(2);
    trend->SetShowCoefficients(true);
    trend->SetShowSEb(true);
    trend->SetShowR2(false);
    trend->SetShowN(false);
    trend->SetShowOutlierCount(true);
    trend->SetScientificFormat(true);
    trend->SetShowFunctionType(false);
    trend->SetShowCaption(true);
    trend->SetShowPValue(false);
    trend->SetShowIterations(true);
    trend->SetDefaultDecimals(false);
    trend->SetDecimals(5);
    trend->SetDefaultLegendPos(false);
    trend->SetFreeLegendPos(true);
    trend->SetLegendLeft(false);
    trend->SetLegendTop(false);
    trend->SetMinObservations(3.5);
    trend->SetUseTrendFilter(true);
    // With the default filter on, UpdateDefaultFilter would empty the region list. Saving must not
    // do that: the region appended below is still expected in the node.
    trend->SetDefaultTrendFilter(true);
    trend->SetOutlierDirection(false);
    trend->SetExtrapolate(false);
    trend->SetOutlierDeviation(12.5);
    auto region = MxSeriesRegion::Create(&series);
    region->SetXTo(4);
    region->SetSelectInside(false);
    trend->GetFilterRegions().append(region.get());

    XmlElement node(QStringLiteral("trend"));
    trend->Save(node);
    ASSERT_EQ(node.childrenNamed(QStringLiteral("trefi")).size(), 1);

    // A second series, so that the checks at the end can tell whether the region belongs to the
    // series that reads or to the one that wrote.
    FakeMetaSeries other;
    auto back = MxTrend::Create(&other, &node);
    // Type 4 allows an analytic fit, so reading the type after the method leaves the method as it
    // was saved.
    EXPECT_TRUE(back->GetAnalytic());
    EXPECT_EQ(back->GetFunctionType(), 4);
    EXPECT_EQ(back->GetPolynomialOrder(), 3);
    EXPECT_EQ(back->GetFixedAsymptote(), 1.5);
    EXPECT_TRUE(back->GetHasFixedAsymptote());
    EXPECT_EQ(back->GetTestSlope(), -2.25);
    EXPECT_TRUE(back->GetHasTestSlope());
    EXPECT_EQ(back->GetFixedIntercept(), 7.125);
    EXPECT_TRUE(back->GetHasFixedIntercept());
    EXPECT_TRUE(back->GetCenterMovingAverage());
    EXPECT_TRUE(back->GetExcludeZeroY());
    EXPECT_EQ(back->GetDrawSteps(), 250);
    EXPECT_EQ(back->GetMaxIterations(), 500);
    EXPECT_EQ(back->GetPrecision(), 1e-5);
    EXPECT_EQ(back->GetConvergence(), 0.0125);
    EXPECT_TRUE(back->GetLnSSQ());
    EXPECT_EQ(back->GetMinWeightPower(), 1);
    EXPECT_EQ(back->GetMaxWeightPower(), 2);
    EXPECT_TRUE(back->GetShowCoefficients());
    EXPECT_TRUE(back->GetShowSEb());
    EXPECT_FALSE(back->GetShowR2());
    EXPECT_FALSE(back->GetShowN());
    EXPECT_TRUE(back->GetShowOutlierCount());
    EXPECT_TRUE(back->GetScientificFormat());
    EXPECT_FALSE(back->GetShowFunctionType());
    EXPECT_TRUE(back->GetShowCaption());
    EXPECT_FALSE(back->GetShowPValue());
    EXPECT_FALSE(back->GetShowIterations()) << "never stored";
    EXPECT_FALSE(back->GetDefaultDecimals());
    EXPECT_EQ(back->GetDecimals(), 5);
    EXPECT_FALSE(back->GetDefaultLegendPos());
    EXPECT_TRUE(back->GetFreeLegendPos());
    EXPECT_FALSE(back->GetLegendLeft());
    EXPECT_FALSE(back->GetLegendTop());
    EXPECT_EQ(back->GetMinObservations(), 3.5);
    EXPECT_TRUE(back->GetUseTrendFilter());
    EXPECT_TRUE(back->GetDefaultTrendFilter());
    EXPECT_FALSE(back->GetOutlierDirection());
    EXPECT_FALSE(back->GetExtrapolate());
    EXPECT_EQ(back->GetOutlierDeviation(), 12.5);

    // The region was made in the reading series' plane and handed to it.
    ASSERT_EQ(back->GetFilterRegions().size(), 1);
    // Both sizes are asserted, not just expected, because first() and front() on an empty list
    // would be undefined. The series owns the region, and the trend's list points to the same
    // object.
    ASSERT_EQ(other.regions.size(), 1u);
    MxSeriesRegion* read = back->GetFilterRegions().first();
    EXPECT_EQ(read, other.regions.front().get());
    EXPECT_EQ(read->GetMetaSeries(), &other);
    EXPECT_FALSE(read->GetSelectInside());
    EXPECT_EQ(read->GetXTo(), 4);

    // Reading again appends without emptying the list.
    back->Open(node);
    EXPECT_EQ(back->GetFilterRegions().size(), 2);
}

TEST(TrendSettings, ReadDefaultsOfAbsentAndBadAttributes)
{
    // A node without attributes doesn't give a new trend. The method reads as iterative, the order
    // as 0 instead of 2, and r² is hidden, while the trend filter is on where a new trend has it
    // off.
    XmlElement empty(QStringLiteral("trend"));
    auto trend = MxTrend::Create(nullptr, &empty);
    EXPECT_FALSE(trend->GetAnalytic());
    EXPECT_EQ(trend->GetPolynomialOrder(), 0);
    EXPECT_EQ(trend->GetDrawSteps(), 100);
    EXPECT_TRUE(trend->GetDefaultDecimals());
    EXPECT_EQ(trend->GetDecimals(), 3);
    EXPECT_TRUE(trend->GetUseTrendFilter());
    EXPECT_FALSE(trend->GetDefaultTrendFilter());
    EXPECT_FALSE(trend->GetOutlierDirection());
    EXPECT_FALSE(trend->GetShowR2());
    // Without the attribute, as a new trend: a deviation of 0 would make
    // every point off the curve an outlier.
    EXPECT_EQ(trend->GetOutlierDeviation(), 20);
    // Older projects have no iteration settings: a new trend's are used.
    EXPECT_EQ(trend->GetMaxIterations(), 20000);
    EXPECT_EQ(trend->GetPrecision(), 5e-6);
    EXPECT_EQ(trend->GetConvergence(), 0.005);

    // The method is read before the type.
    XmlElement logistic(QStringLiteral("trend"));
    // The analytic method is taken first and type 6 then turns it off. Read the other way round,
    // the trend would end up analytic with a type that has no such fit.
    logistic.setAttribute(QStringLiteral("anl"), QStringLiteral("True"));
    logistic.setAttribute(QStringLiteral("tft"), QStringLiteral("6"));
    logistic.setAttribute(QStringLiteral("fasy"), QStringLiteral("bad"));
    trend = MxTrend::Create(nullptr, &logistic);
    EXPECT_FALSE(trend->GetAnalytic());
    EXPECT_EQ(trend->GetFixedAsymptote(), 0) << "an unreadable real reads 0";

    XmlElement badInteger(QStringLiteral("trend"));
    badInteger.setAttribute(QStringLiteral("pol"), QStringLiteral("two"));
    // Unlike a real, an integer or a boolean that can't be read stops the reading with an
    // exception.
    EXPECT_THROW(MxTrend::Create(nullptr, &badInteger), EConvertError);
    XmlElement badBool(QStringLiteral("trend"));
    badBool.setAttribute(QStringLiteral("ezv"), QStringLiteral("maybe"));
    EXPECT_THROW(MxTrend::Create(nullptr, &badBool), EConvertError);

    // A decimals count beyond what any page offers (every shown number
    // would take seconds) reads as the largest; a negative one as none.
    for (const auto& [text, read] : {std::pair{"20080329", kMaxShownDecimals}, {"-3", 0}}) {
        XmlElement decimals(QStringLiteral("trend"));
        decimals.setAttribute(QStringLiteral("numdec"), QString::fromLatin1(text));
        EXPECT_EQ(MxTrend::Create(nullptr, &decimals)->GetDecimals(), read) << text;
    }
}

// Reals keep their fixed decimals unless those would lose the value: a
// fixed intercept of 0.00004 written as "0.0000" made the exponential fit
// through it not available, and a step of 1e-7 read back as 0.
TEST(TrendSettings, SmallRealsKeepTheirValueThroughAFile)
{
    FakeMetaSeries series;
    auto trend = MxTrend::Create(&series);
    XmlElement fresh(QStringLiteral("trend"));
    trend->Save(fresh);
    EXPECT_EQ(fresh.attribute("fint"), "0.0000");
    EXPECT_EQ(fresh.attribute("pre"), "0.000005");

    trend->SetFunctionType(kTrendExponential);
    trend->SetHasFixedIntercept(true);
    // With the usual four decimals this would be written as 0.0000, and the precision below with
    // six as 0.000000, so both need the longer form.
    trend->SetFixedIntercept(0.00004);
    trend->SetPrecision(1e-7);
    XmlElement node(QStringLiteral("trend"));
    trend->Save(node);

    TrendFit fit(kTrendExponential);
    // The trend read from the node replaces the fixture's own before the fit, and is made for the
    // fixture's series so that both belong together.
    fit.trend = MxTrend::Create(&fit.series, &node);
    EXPECT_EQ(fit.trend->GetFixedIntercept(), 0.00004);
    EXPECT_EQ(fit.trend->GetPrecision(), 1e-7);
    MxTrendInstance& instance = fit.Fit(TrendData::kExpX, TrendData::kExpY);
    // The intercept is held fixed, so it comes back exactly. A fit that isn't available has NaN
    // parameters, so a finite rate shows that it was carried out.
    EXPECT_EQ(instance.GetParameter(0), 0.00004);
    EXPECT_TRUE(std::isfinite(instance.GetParameter(1)));
}

// The linear fit of R's lm(y ~ x) for x = 1..5, y = 2.1, 3.9, 6.2, 7.8,
// 10.3 is -0.03 + 2.03 x; every point lies within 5 % of it in y and in x.
TEST(TrendSettings, AnOldTrendCountsOutliersWithTheNewDeviation)
{
    const std::vector<double> y = {2.1, 3.9, 6.2, 7.8, 10.3};
    for (bool byY : {true, false}) {
        XmlElement old(QStringLiteral("trend"));
        // Without this attribute the trend would read as iterative. The deviation is left out on
        // purpose, so the 20 of a new trend applies.
        old.setAttribute(QStringLiteral("anl"), QStringLiteral("True"));
        old.setAttribute(QStringLiteral("outbyd"), byY ? QStringLiteral("True") : QStringLiteral("False"));
        TrendFit fit(kTrendLinear);
        fit.trend = MxTrend::Create(&fit.series, &old);
        MxTrendInstance& instance = fit.Fit(TrendData::kLinearX, y);
        ExpectRel("a", instance.GetParameter(0), -0.03, 1e-9);
        ExpectRel("b", instance.GetParameter(1), 2.03, 1e-9);
        EXPECT_EQ(instance.GetOutlierCount(), 0) << byY;

        // The residuals are 0.10, -0.13, 0.14, -0.29 and 0.18. None is 0, so with no deviation
        // allowed all five points count as outliers, which a missing attribute read as 0 would
        // have caused above.
        fit.trend->SetOutlierDeviation(0);
        EXPECT_EQ(fit.Fit(TrendData::kLinearX, y).GetOutlierCount(), 5) << byY;
    }
}

}  // namespace
