#include <cmath>
#include <limits>

#include <QLoggingCategory>
#include <QStringList>

#include <gtest/gtest.h>

#include "core/base/Error.h"
#include "core/numerics/Statistics.h"
#include "tests/core/NumericExpect.h"
#include "core/base/MissingValue.h"

namespace {


template <typename F>
void ExpectMessage(F&& f, const char* message)
{
    try {
        f();
        ADD_FAILURE() << "no exception, expected \"" << message << "\"";
    } catch (const MxException& e) {
        EXPECT_STREQ(e.what(), message);
    }
}

template <typename Count>
concept SquareSumCountType = requires(Count count) { RepeatedSquareSum(count, 1.0); };

}  // namespace

// Hand values are worked from the textbook formulas; "python" values come
// from a python3 standard-library computation written from the textbook
// formula (not from this code).
TEST(FisheryStatistics, ValuesAndMissingResults)
{
    ExpectAllClose({
        {"PercentDeviation(110,100)", PercentDeviation(110, 100), 10},
        {"PercentDeviation(5,0) expected <= 0", PercentDeviation(5, 0), 100},
        {"AllometricValue(20,3,0.01,0)", AllometricValue(20, 3, 0.01, 0), 80},
        {"AllometricValue(0,-1,1,0) division by 0", AllometricValue(0, -1, 1, 0), kNaN},
        {"ToPercent(0.25)", ToPercent(0.25), 25},
        {"FromPercent(25)", FromPercent(25), 0.25},
        {"DivideOrNaN(6,3)", DivideOrNaN(6, 3), 2},
        {"DivideOrNaN(1,0)", DivideOrNaN(1, 0), kNaN},
        {"CoefficientOfVariation(2,-4)", CoefficientOfVariation(2, -4), 50},
        {"CoefficientOfVariation(0,0)", CoefficientOfVariation(0, 0), kNaN},
        {"CoefficientOfVariation(1,0)", CoefficientOfVariation(1, 0), kNaN},
        {"CoefficientOfVariation(1,NaN)", CoefficientOfVariation(1, kNaN), kNaN},
        // With every y 1 the ratio's SD is the sample SD of x: R
        // sd(c(1,2,3)) = 1; sd(c(1,2)) = sqrt(0.5).
        {"RatioStdDev of 1..3 over y = 1", RatioStdDev(3, true, 6, 3, 14, 3, 6), 1},
        {"RatioStdDev of 1, 2 over y = 1", RatioStdDev(2, true, 3, 2, 5, 2, 3), std::sqrt(0.5)},
        {"RatioStdDev of one value", RatioStdDev(1, true, 1, 1, 1, 1, 1), kNaN},
        // R sd(1e8 + 0:2) = 1: from the plain sums the spread is lost (0).
        {"SampleStdDev(1e8 + 0..2)", SampleStdDev({1e8, 1e8 + 1, 1e8 + 2}), 1},
        {"SampleStdDev(1,2,3)", SampleStdDev({1, 2, 3}), 1},
        {"SampleStdDev(5)", SampleStdDev({5}), kNaN},
        // Six values 0.3 summed in double leave sum^2/n a rounding step above
        // the sum of squares; the spread of identical values is 0.
        {"RatioStdDev of six 0.3 over y = 1", RatioStdDev(6, true, 0.3 + 0.3 + 0.3 + 0.3 + 0.3 + 0.3, 6,
                                                          6 * (0.3 * 0.3), 6, 0.3 + 0.3 + 0.3 + 0.3 + 0.3 + 0.3), 0},
        // R: x=c(2,4,6), y=c(1,2,4), r=sum(x)/sum(y),
        // sqrt(sum((x-r*y)^2)/2)/mean(y) (python gives the same digits).
        {"RatioStdDev(3,..)", RatioStdDev(3, true, 12, 7, 56, 21, 34), 0.32396954829362323},
        // The same with the squares about the ratio 2 of the first pair:
        // sum((x - 2*y)^2) = 4.
        {"RatioStdDev about 2", RatioStdDev(3, true, 12, 7, 4, 21, 34, 2), 0.32396954829362323},
        // R sd(1e8 + 0:2) = 1 from the squares about 1e8, sum((0:2)^2) = 5
        // (the plain squares leave 0).
        {"RatioStdDev about 1e8", RatioStdDev(3, true, 3e8 + 3, 3, 5, 3, 3e8 + 3, 1e8), 1},
        {"RatioStdDev mean Y 0 unchecked", RatioStdDev(3, false, 12, 0, 56, 0, 0), kNaN},
        {"StandardError(4,2)", StandardError(4, 2), 1},
        {"StandardError(4,NaN)", StandardError(4, kNaN), kNaN},
        {"ConditionFactor(20,100,3)", ConditionFactor(20, 100, 3), 1.25},
        {"ConditionFactor(0,100,3)", ConditionFactor(0, 100, 3), kNaN},
        {"IndexOfRelativeImportance(10,20,50)", IndexOfRelativeImportance(10, 20, 50), 1500},
        {"MaturityPercentage(3,12)", MaturityPercentage(3, 12), 25},
        {"MaturityPercentage(0,0)", MaturityPercentage(0, 0), kNaN},
        {"InvestigationPercentage(12,48)", InvestigationPercentage(12, 48), 25},
        {"InvestigationPercentage(0,0)", InvestigationPercentage(0, 0), kNaN},
        // t(10) = 2.23 and t(1) = 12.71 from the table.
        {"ConfidenceHalfWidth95(1,11)", ConfidenceHalfWidth95(1, 11), 2.23},
        {"ConfidenceHalfWidth95(2,2)", ConfidenceHalfWidth95(2, 2), 25.42},
        {"ConfidenceHalfWidth95(1,1)", ConfidenceHalfWidth95(1, 1), kNaN},
        {"ConfidenceHalfWidth95(1,NaN)", ConfidenceHalfWidth95(1, kNaN), kNaN},
        // round(2.5) = 2 (halves to even): t(2) = 4.3, not t(3).
        {"ConfidenceHalfWidth95(1,3.5)", ConfidenceHalfWidth95(1, 3.5), 4.3},
        {"ConfidenceHalfWidth95(1,1e30)", ConfidenceHalfWidth95(1, 1e30), 1.96},
        // R -0.5*log(0.5).
        {"ShannonTerm(50)", ShannonTerm(50), 0.34657359027997264},
        {"ShannonTerm(0)", ShannonTerm(0), kNaN},
        {"ShannonTerm(-10)", ShannonTerm(-10), kNaN},
        {"RelativeEvenness(4,ln 4)", RelativeEvenness(4, std::log(4.0)), 1},
        {"RelativeEvenness(1,0.5)", RelativeEvenness(1, 0.5), kNaN},
        {"RepeatedSquareSum(3,2)", RepeatedSquareSum(3, 2), 12},
        {"RepeatedSquareSum(0,5)", RepeatedSquareSum(0, 5), 0},
    });
}

// Spreads about the mean of values far from 0 (R: x = 1e8 + 0:2, y =
// c(0.3, 0.3, 0.3) and x again: sum((x - mean(x))^2) = 2, the y sums 0
// exactly, sum((x - mean(x)) * (x - mean(x))) = 2).
TEST(FisheryStatistics, PairMomentsKeepTheSpreadFarFromZero)
{
    PairMoments constantY, onX;
    for (double x : {1e8, 1e8 + 1, 1e8 + 2}) {
        constantY.Add(x, 0.3);
        onX.Add(x, x);
    }
    EXPECT_EQ(constantY.Count(), 3);
    EXPECT_EQ(constantY.MeanX(), 1e8 + 1);
    EXPECT_EQ(constantY.Sxx(), 2);
    // Equal values have no spread at all, not a spread of rounding noise.
    EXPECT_EQ(constantY.Syy(), 0);
    EXPECT_EQ(constantY.Sxy(), 0);
    EXPECT_EQ(onX.Sxy(), 2);
}

TEST(FisheryStatistics, CountArgumentsRaiseTheirMessages)
{
    ExpectMessage([] { StandardError(1, 2); }, "N must be larger than 1");
    // The count is checked before the SD: a single value with its NaN SD
    // still raises.
    ExpectMessage([] { StandardError(1, kNaN); }, "N must be larger than 1");
    ExpectMessage([] { MaturityPercentage(3, 0); }, "G must be larger than 0");
    ExpectMessage([] { MaturityPercentage(3, -2); }, "G must be larger than 0");
    ExpectMessage([] { InvestigationPercentage(5, 0); }, "N must be larger than 0");
    ExpectMessage([] { RatioStdDev(3, true, 5, 0, 9, 0, 0); }, "Y must be nonzero");
    // Nothing to divide: no message.
    EXPECT_TRUE(std::isnan(RatioStdDev(3, true, 0, 0, 0, 0, 0)));
}

// Most arguments are doubles, so swapped arguments compile: each row has a
// value that a swapped call would not give.
TEST(FisheryStatistics, ArgumentOrder)
{
    // A fractional number of individuals has no "count times".
    static_assert(SquareSumCountType<int> && !SquareSumCountType<double>);
    EXPECT_DOUBLE_EQ(ConditionFactor(20, 100, 3), 1.25);  // swapped: about 3e-6
    EXPECT_DOUBLE_EQ(ConfidenceHalfWidth95(1, 11), 2.23); // swapped: NaN
}

TEST(FisheryStatistics, RatioStdDevWritesOneDebugLine)
{
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { lines << text; });
    QLoggingCategory::setFilterRules(QStringLiteral("morvex.debug.debug=true"));
    RatioStdDev(3, true, 12, 7, 56, 21, 34);
    QLoggingCategory::setFilterRules(QStringLiteral("morvex.debug.debug=false"));
    RatioStdDev(3, true, 12, 7, 56, 21, 34);
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    // N, SumX, SumY, SumX2, SumY2, SumXY, result.
    EXPECT_EQ(lines.join(QLatin1Char('|')).toStdString(), "3, 12, 7, 56, 21, 34, 0.323969548293623");
}

TEST(StudentT, TableBoundaries)
{
    const struct { int df; double t; } cases[] = {
        {0, 1.96},  {1, 12.71}, {2, 4.3},   {7, 2.37},  {14, 2.15}, {18, 2.1},
        {19, 2.09}, {24, 2.09}, {25, 2.06}, {30, 2.06}, {31, 2.04}, {39, 2.04},
        {40, 2.02}, {50, 2.01}, {60, 2.0},  {79, 2.0},  {80, 1.99}, {99, 1.99},
        {100, 1.98}, {101, 1.96}, {150, 1.96}, {-1, 1.96},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StudentT95(c.df), c.t) << c.df;
}

// x = 1..5, y = 2, 4, 5, 4, 5: R lm gives a = 2.2, b = 0.6, s^2 = 0.8,
// mean x = 3, Sxx = 10.  The band takes t with n - 2 = 3 df (table 3.18): at x = 3,
// 4 +/- 3.18 * 0.4 by hand; at x = 5, 5.2 + 3.18 * sqrt(0.48).  R predict(...,
// interval = "confidence") gives 5.27297852 and 7.40486348 with
// qt(0.975, 3) = 3.1824, within the table's rounding.
TEST(StudentT, RegressionConfidenceLimit)
{
    ExpectAllClose({
        {"upper at 3", RegressionConfidenceLimit(5, true, 3, 4.0, 3, 10, 0.8), 5.272},
        {"lower at 3", RegressionConfidenceLimit(5, false, 3, 4.0, 3, 10, 0.8), 2.728},
        {"upper at 5", RegressionConfidenceLimit(5, true, 5, 5.2, 3, 10, 0.8),
         5.2 + 3.18 * std::sqrt(0.48)},
        {"R, upper at 3", RegressionConfidenceLimit(5, true, 3, 4.0, 3, 10, 0.8), 5.27297852,
         5e-4},
        {"R, upper at 5", RegressionConfidenceLimit(5, true, 5, 5.2, 3, 10, 0.8), 7.40486348,
         5e-4},
        // Points on one x carry no line, so no band (it was the line itself).
        {"tied x: no band", RegressionConfidenceLimit(5, true, 3, 4.0, 3, 0, 0.8), kNaN},
        {"two points", RegressionConfidenceLimit(2, true, 1, 1, 1.5, 0.5, 0), kNaN},
        {"one point", RegressionConfidenceLimit(1, true, 1, 1, 1, 0, 0), kNaN},
        {"no points", RegressionConfidenceLimit(0, true, 1, 1, 0, 0, 0), 0},
    });
}

// R: lgamma, pbeta, pf(F, d1, d2, lower.tail = FALSE), 2 * pt(-abs(t), df).
// Every value was also recomputed in python by Simpson integration of the
// beta, F and t densities (math.lgamma for the constants).
TEST(Distributions, AgainstIndependentValues)
{
    ExpectAllClose({
        {"LnGamma(0.5)", LnGamma(0.5), 0.5723649429247004, 1e-9},
        {"LnGamma(5)", LnGamma(5), 3.178053830347945, 1e-9},
        {"LnGamma(10.3)", LnGamma(10.3), 13.48203678613836, 1e-9},
        {"LnGamma(0)", LnGamma(0), kNaN},
        {"IncompleteBeta(0.3,2,5)", IncompleteBeta(0.3, 2, 5), 0.579825, 1e-7},
        {"IncompleteBeta(0.7,2.5,1.5)", IncompleteBeta(0.7, 2.5, 1.5), 0.5843121477, 1e-7},
        {"IncompleteBeta(0,2,5)", IncompleteBeta(0, 2, 5), 0, 1e-7},
        {"IncompleteBeta(1,2,5)", IncompleteBeta(1, 2, 5), 1, 1e-7},
        {"IncompleteBeta(1.5,2,5)", IncompleteBeta(1.5, 2, 5), kNaN},
        {"FProbability(2,2,3)", FProbability(2, 2, 3), 0.25, 1e-7},
        {"FProbability(1,10,4.96)", FProbability(1, 10, 4.96), 0.0500876506, 1e-7},
        {"FProbability(3,12,2.5)", FProbability(3, 12, 2.5), 0.1091547124, 1e-7},
        {"FProbability(4,7,0)", FProbability(4, 7, 0), 1, 1e-7},
        {"FProbability(1,0,2)", FProbability(1, 0, 2), kNaN},
        {"FProbability(0,3,2)", FProbability(0, 3, 2), kNaN},
        // F = (3.6/1) / (2.4/3) = 4.5.
        {"FTestProbability(1,3,3.6,2.4)", FTestProbability(1, 3, 3.6, 2.4), 0.1240270627, 1e-7},
        {"FTestProbability exact fit", FTestProbability(1, 3, 3.6, 0), kNaN},
        {"TProbability(1,1)", TProbability(1, 1), 0.5, 1e-8},
        {"TProbability(2,2)", TProbability(2, 2), 0.1835034191, 1e-8},
        {"TProbability(3,2)", TProbability(3, 2), 0.1393259686, 1e-8},
        {"TProbability(4,2)", TProbability(4, 2), 0.1161165235, 1e-8},
        {"TProbability(5,2.571)", TProbability(5, 2.571), 0.0499746347, 1e-8},
        {"TProbability(7,2)", TProbability(7, 2), 0.0856193286, 1e-8},
        {"TProbability(10,2.5)", TProbability(10, 2.5), 0.0314468442, 1e-8},
        {"TProbability(30,2.04)", TProbability(30, 2.04), 0.0502395747, 1e-8},
        {"TProbability(2,0)", TProbability(2, 0), 1, 1e-8},
        // A negative t is not folded: 1 - (2/pi)(-pi/4) = 1.5 by hand
        // (callers pass |t|).
        {"TProbability(1,-1)", TProbability(1, -1), 1.5, 1e-8},
        {"TProbability(0,1)", TProbability(0, 1), kNaN},
        {"TProbability(3,NaN)", TProbability(3, kNaN), kNaN},
    });
    // Long series, odd and even (python Simpson integration of the t density).
    EXPECT_NEAR(TProbability(1001, 1.96), 0.0502729077, 1e-8);
    EXPECT_NEAR(TProbability(1000, 1.96), 0.0502731850, 1e-8);
}
