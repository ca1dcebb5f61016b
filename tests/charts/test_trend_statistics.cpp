#include <cmath>

#include <gtest/gtest.h>

#include "tests/charts/TrendFixture.h"

// The statistics a trend shows against R, on data where a formula that
// reads plausibly gives a plainly wrong number.  Every R value here is
// printed by tests/charts/reference/trend_reference.R; the band half widths
// take t from the trends' own 95 % table (its value for the degrees of
// freedom is written beside each).

namespace {

using namespace TrendData;

// The 95 % band of the fit at x.
void ExpectBand(const MxTrendInstance& fit, double x, double lower, double upper, double tolerance)
{
    ExpectRel("lower at " + std::to_string(x), fit.ConfidenceLimit(false, x), lower, tolerance);
    ExpectRel("upper at " + std::to_string(x), fit.ConfidenceLimit(true, x), upper, tolerance);
}

void ExpectNotAvailable(const MxTrendInstance& fit)
{
    for (int i = 0; i < fit.GetParameters().GetCount(); ++i)
        EXPECT_TRUE(std::isnan(fit.GetParameter(i))) << "p" << i + 1;
    EXPECT_TRUE(std::isnan(fit.GetR2()));
    EXPECT_TRUE(std::isnan(fit.GetP()));
    EXPECT_TRUE(std::isnan(fit.GetSEb()));
    EXPECT_TRUE(std::isnan(fit.GetResidualVariance()));
}

// The p of a polynomial is R's overall F test of summary(lm(...)); the
// ratio of total to residual variance it was gave 0.252 for the scattered
// series below, where the line's own test gives 0.045.
TEST(TrendStatistics, PolynomialPIsTheRegressionFTest)
{
    struct {
        const char* what;
        std::vector<double> x, y;
        double linearP;
    } const cases[] = {
        {"scattered", kScatterX, kScatterY, 4.49501641860117e-02},
        {"survey index", Years(), kIndex, 2.30810463107408e-09},
        {"straight", kLinearX, kLinearY, 5.9415e-05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TrendFit line(kTrendLinear);
        const double linearP = line.Fit(c.x, c.y).GetP();
        ExpectRel("linear P", linearP, c.linearP, 1e-4);
        TrendFit polynomial(kTrendPolynomial);
        polynomial.trend->SetPolynomialOrder(1);
        ExpectRel("degree 1 P", polynomial.Fit(c.x, c.y).GetP(), linearP, 1e-10);
    }
    // overallP(lm(y ~ x + I(x^2)))
    TrendFit quadratic(kTrendPolynomial);
    ExpectRel("degree 2 P", quadratic.Fit(kScatterX, kScatterY).GetP(), 1.51927336829948e-01,
              1e-9);
}

// a e^(b x) over calendar years: b x near -210 was cut at SafeExp's -103.2,
// which drew the whole curve as one constant (3.8e48) while a and b were
// right.  exp(predict(lm(log(index) ~ years))).
TEST(TrendStatistics, ExponentialOverCalendarYears)
{
    TrendFit analytic(kTrendExponential);
    const MxTrendInstance& curve = analytic.Fit(Years(), kIndex);
    ExpectRel("ln a", std::log(curve.GetParameter(0)), 215.075678668347, 1e-10);
    ExpectRel("b", curve.GetParameter(1), -0.106739833412, 1e-9);
    ExpectRel("at 1963", curve.EvaluateScaled(1963), 256.0533140951273, 1e-9);
    ExpectRel("at 1970", curve.EvaluateScaled(1970), 121.2927259963972, 1e-9);
    ExpectRel("at 1984", curve.EvaluateScaled(1984), 27.2172014409016, 1e-9);
    // exp(fit -/+ 2.09 se.fit) at 1970 (20 df)
    ExpectRel("lower", curve.ConfidenceLimit(false, 1970), 112.387834918176, 1e-9);
    ExpectRel("upper", curve.ConfidenceLimit(true, 1970), 130.903183519356, 1e-9);
    ExpectRel("inverse", curve.Evaluate(121.2927259963972), 1970, 1e-12);

    // nls(index ~ c * exp(b * (years - mean(years)))): the iterative fit
    // started from clamped values ended at a sum of squares of 3e98.  a
    // itself (2.2325e98) moves by 2000 times the relative error of b, so
    // the curve is compared instead.
    TrendFit iterative(kTrendExponential, false);
    const MxTrendInstance& nls = iterative.Fit(Years(), kIndex);
    EXPECT_TRUE(nls.GetConverged());
    EXPECT_TRUE(nls.GetNote().isEmpty());
    EXPECT_LT(nls.GetIterations(), 20000);
    ExpectRel("nls b", nls.GetParameter(1), -0.112513728076582, 1e-5);
    ExpectRel("nls at 1970", nls.EvaluateScaled(1970), 122.049275766173, 1e-6);
    ExpectRel("nls SSQ", nls.GetFinalSSQ(), 7474.45774736025, 1e-8);
}

// Zero retention has no logarithm.  Taken as ln 0 = -103.2 it gave a power
// exponent of 184 and an exponential rate of 5.2 with r2 0.52 and p 0.012;
// lm(log(r) ~ log(L)) refuses.  So does a logarithmic trend at x = 0 (it
// gave r2 0.49).
TEST(TrendStatistics, UndefinedLogarithmsMakeTheFitNotAvailable)
{
    struct {
        int type;
        bool analytic;
        std::vector<double> x, y;
        QString note;
    } const cases[] = {
        {kTrendPower, true, kOgiveL, kOgiveR,
         QStringLiteral("Not available: 3 points with x <= 0 or y <= 0 have no logarithm")},
        {kTrendPower, false, kOgiveL, kOgiveR,
         QStringLiteral("Not available: 3 points with x <= 0 or y <= 0 have no logarithm")},
        {kTrendExponential, true, kOgiveL, kOgiveR,
         QStringLiteral("Not available: 3 points with y <= 0 have no logarithm")},
        {kTrendExponential, false, kOgiveL, kOgiveR,
         QStringLiteral("Not available: 3 points with y <= 0 have no logarithm")},
        {kTrendLogarithmic, true, {0, 1, 2, 3, 4}, kLinearY,
         QStringLiteral("Not available: 1 point with x <= 0 has no logarithm")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        TrendFit fit(c.type, c.analytic);
        const MxTrendInstance& result = fit.Fit(c.x, c.y);
        ExpectNotAvailable(result);
        EXPECT_EQ(result.GetNote(), c.note);
        EXPECT_TRUE(std::isnan(result.EvaluateScaled(35)));
    }

    // With zero y excluded the other points are the data:
    // lm(log(r) ~ log(L), subset = r > 0).
    TrendFit power(kTrendPower);
    power.trend->SetExcludeZeroY(true);
    const MxTrendInstance& result = power.Fit(kOgiveL, kOgiveR);
    EXPECT_EQ(result.GetPointCount(), 8);
    EXPECT_TRUE(result.GetNote().isEmpty());
    ExpectRel("ln a", std::log(result.GetParameter(0)), -23.36167224925303, 1e-10);
    ExpectRel("b", result.GetParameter(1), 6.25060124684577, 1e-10);
}

TEST(TrendStatistics, IterativeFitsEndAtTheMinimumOrSaySo)
{
    // The logistic's fixed start (p1 0.25, p2 2.5) lies left of the whole
    // ogive; from there the fit ended decreasing, L50 -0.98 cm.
    // nls(r ~ 1/(1 + exp(b - a L))).
    TrendFit ogive(kTrendLogistic);
    ogive.trend->SetHasFixedAsymptote(true);
    ogive.trend->SetFixedAsymptote(1);
    const MxTrendInstance& selection = ogive.Fit(kOgiveL, kOgiveR);
    EXPECT_TRUE(selection.GetConverged());
    ExpectRel("a", selection.GetParameter(0), 0.5488292495426099, 1e-5);
    ExpectRel("b", selection.GetParameter(1), 19.6681030313755407, 1e-5);
    ExpectRel("L50", selection.Evaluate(0.5), 35.8364701731308699, 1e-6);
    ExpectRel("SSQ", selection.GetFinalSSQ(), 0.0134374211141899, 1e-8);

    // A fit stopped by the evaluation cap says so.
    TrendFit capped(kTrendExponential, false);
    capped.trend->SetMaxIterations(12);
    const MxTrendInstance& stopped = capped.Fit(Years(), kIndex);
    EXPECT_FALSE(stopped.GetConverged());
    EXPECT_EQ(stopped.GetNote(), QStringLiteral("No convergence after 12 evaluations"));

    // A polynomial has its exact least squares in closed form, also when
    // weighted: lm(y ~ x + I(x^2), weights = N).  Iterated from the
    // unweighted fit it stopped near that start (c0 0.210).
    TrendFit polynomial(kTrendPolynomial, false);
    const MxTrendInstance& weighted = polynomial.Fit(kPolyX, kPolyY, {10, 1, 1, 1, 1, 10}, 1);
    EXPECT_EQ(weighted.GetIterations(), 0);
    EXPECT_TRUE(weighted.GetConverged());
    ExpectRel("c0", weighted.GetParameter(0), 0.291716089254255, 1e-10);
    ExpectRel("c1", weighted.GetParameter(1), -0.111673517322374, 1e-10);
    ExpectRel("c2", weighted.GetParameter(2), 1.008206106870229, 1e-10);
}

// The band of the regression actually fitted.  A logarithmic trend's band
// was built from sums of x, not ln x: 22 % too narrow at age 1 and 23 %
// too wide at age 10.  predict(lm(length ~ log(age)), se.fit = TRUE),
// t 2.31 (8 df); the power band is that of lm(log(W) ~ log(L)), t 2.37 (7
// df), transformed back (on the raw scale it was 4.3 .. 35.5 g at 12 cm).
TEST(TrendStatistics, BandsOnTheFittedScale)
{
    TrendFit logarithmic(kTrendLogarithmic);
    const MxTrendInstance& growth = logarithmic.Fit(kAges, kLengthAtAge);
    TrendFit power(kTrendPower);
    const MxTrendInstance& weight = power.Fit(kLengthL, kWeightW);
    struct {
        const MxTrendInstance& fit;
        double x, lower, upper;
    } const limits[] = {{growth, 1, 21.3225687659083, 26.3212012545195},
                        {growth, 10, 59.0043044373319, 62.1729602197431},
                        {weight, 12, 18.4108206254735, 21.5185677992272},
                        {weight, 24, 156.0690760091323, 168.5584902594131},
                        {weight, 38, 610.2206788403639, 696.0217472292637}};
    for (const auto& l : limits)
        ExpectBand(l.fit, l.x, l.lower, l.upper, 1e-10);
}

// A line through a fixed intercept D is R's lm(I(y - D) ~ 0 + x): R2 =
// 1 - SSE / sum((y - D)^2) and the adjusted 1 - (1 - R2) n / (n - k) (the
// trend shows the adjusted value), p the F test of that model.  The R2
// about the mean of y, adjusted for an intercept the model does not have,
// gave 0.571 here.  Fitted iteratively the same model has the same
// statistics (its p was F(1, n - 2) of the spread about the mean, 0.018).
TEST(TrendStatistics, FixedInterceptStatisticsAreThoseOfTheModelThroughIt)
{
    for (bool analytic : {true, false}) {
        SCOPED_TRACE(analytic);
        TrendFit fit(kTrendLinear, analytic);
        fit.trend->SetHasFixedIntercept(true);
        fit.trend->SetFixedIntercept(2);
        const MxTrendInstance& result = fit.Fit(kScatterX, kScatterY);
        ExpectRel("adjusted R2", result.GetR2(), 0.875558361059603940, 1e-6);
        ExpectRel("P", result.GetP(), 0.000129606657998488, 1e-5);
    }
}

// Undefined statistics are not available, never 0 or the previous fit's.
TEST(TrendStatistics, DegenerateInputs)
{
    TrendFit line(kTrendLinear);
    // Five points, then two: the two-point line has no p of its own (it
    // kept the five points' 5.9e-5).
    line.Fit(kLinearX, kLinearY);
    MxTrendInstance& two = *line.instance;
    two.GetXValues().Clear();
    two.GetYValues().Clear();
    two.GetXValues().SetValue(1, 1);
    two.GetXValues().SetValue(2, 3);
    two.GetYValues().SetValue(1, 2);
    two.GetYValues().SetValue(2, 8);
    two.CalculateFit();
    EXPECT_DOUBLE_EQ(two.GetParameter(1), 3);
    EXPECT_EQ(two.GetR2(), 1);
    EXPECT_TRUE(std::isnan(two.GetP()));
    EXPECT_TRUE(std::isnan(two.GetSEb()));
    EXPECT_TRUE(std::isnan(two.GetResidualVariance()));

    // One x: no line (it was a = b = 0, p = 0).
    ExpectNotAvailable(line.Fit({2, 2, 2}, {1, 2, 3}));

    // Constant y: R gives coefficients 5 and 0 with standard error 0 and
    // sigma 0, r.squared NaN and no F test (r2 and p read 0).
    for (double level : {5.0, 0.3, 1e8 + 0.3}) {
        SCOPED_TRACE(level);
        const MxTrendInstance& flat = line.Fit({1, 2, 3, 4}, {level, level, level, level});
        EXPECT_EQ(flat.GetParameter(1), 0);
        EXPECT_EQ(flat.GetSEb(), 0);
        EXPECT_TRUE(std::isnan(flat.GetR2()));
        EXPECT_TRUE(std::isnan(flat.GetP()));
    }
    TrendFit quadratic(kTrendPolynomial);
    const MxTrendInstance& flat = quadratic.Fit({1, 2, 3, 4}, {0.3, 0.3, 0.3, 0.3});
    EXPECT_TRUE(std::isnan(flat.GetR2()));
    EXPECT_TRUE(std::isnan(flat.GetP()));

    // A power curve through constant y: R lm(log(y) ~ log(x)) gives b 0
    // and sigma 0; on the curve's own scale both sums of squares are 0, so
    // r2 and p are 0 / 0.  exp(ln 5) is 4.999999999999999: the rounding
    // noise read r2 0.5 and p 0.29 (F(1, 2) = 2).
    for (double level : {5.0, 7.0, 1e8 + 0.3}) {
        SCOPED_TRACE(level);
        TrendFit power(kTrendPower);
        const MxTrendInstance& curve = power.Fit({1, 2, 3, 4}, {level, level, level, level});
        ExpectRel("a", curve.GetParameter(0), level, 1e-14);
        EXPECT_EQ(curve.GetParameter(1), 0);
        EXPECT_EQ(curve.GetSEb(), 0);
        EXPECT_EQ(curve.GetResidualVariance(), 0);
        EXPECT_TRUE(std::isnan(curve.GetR2()));
        EXPECT_TRUE(std::isnan(curve.GetP()));
    }

    // Iterative: with as many points as parameters there is no adjusted R2
    // and no test (it gave r2 1 and p 2e-10).
    TrendFit logistic(kTrendLogistic);
    const MxTrendInstance& three = logistic.Fit({20, 30, 40}, {0.1, 0.6, 0.9});
    EXPECT_TRUE(std::isnan(three.GetR2()));
    EXPECT_TRUE(std::isnan(three.GetP()));
}

// A line over x = 1e8 + 1 .. 20: sums of x^2 less (sum x)^2 / n kept
// nothing of the spread of x (the slope came out 0.09 % off).  lm(y ~ i).
TEST(TrendStatistics, LineFarFromZero)
{
    const ReferenceSeries::Line data = ReferenceSeries::FarFromZero();
    TrendFit fit(kTrendLinear);
    const MxTrendInstance& line = fit.Fit(data.x, data.y);
    ExpectRel("slope", line.GetParameter(1), 4.94962406015038e-01, 1e-9);
    ExpectRel("SEb", line.GetSEb(), 1.29925885310707e-02, 1e-9);
    ExpectRel("R2", line.GetR2(), 9.87749153102537e-01, 1e-12);
    ExpectRel("P", line.GetP(), 1.15925174667706e-18, 1e-6);
}

}  // namespace

namespace {

using namespace TrendData;

// An iterative fit has m parameters: s2 = SSQ / (n - m), and its "SE b"
// is that of the parameter the legend calls b from the fit's own
// covariance, s2 (J'WJ)^-1, as summary(nls(...)) gives it.  Both were
// those of a straight line: SSQ / (n - 2) and sqrt(s2 / Sxx) (0.16 for the
// exponential below, 0.44 for the power curve, 0.65 over the years).
TEST(TrendStatistics, IterativeStandardErrorsAreThoseOfTheNlsCovariance)
{
    struct {
        const char* what;
        int type;
        std::vector<double> x, y, n;
        int weightPower = 0;
        bool fixedIntercept = false;
        double intercept = 0;
        double seb, s2 = kNaN;
    } const cases[] = {
        // nls(y ~ a * exp(b * x))
        {"exponential", kTrendExponential, kExpX, kExpY, {}, 0, false, 0, 0.00461159674457289,
         0.261118997345052},
        // nls(index ~ c * exp(b * (years - mean(years))))
        {"exponential over years", kTrendExponential, Years(), kIndex, {}, 0, false, 0,
         0.00806782433789165},
        // nls(W ~ a * L^b)
        {"power", kTrendPower, kLengthL, kWeightW, {}, 0, false, 0, 0.0784055026442881,
         117.174245503535},
        // nls(y ~ 2 + b * x): one parameter, n - 1 degrees of freedom (the
        // n - 2 of a line gave s2 0.928)
        {"line through 2", kTrendLinear, kScatterX, kScatterY, {}, 0, true, 2,
         0.0624335753782014, 0.795182072829131},
        // summary(lm(y ~ x, weights = N)): SE of x
        {"weighted line", kTrendLinear, kLinearX, kLinearY, {10, 1, 1, 1, 10}, 1, false, 0,
         0.0232450298071916},
        // nls(y / sum(y) ~ exp(-(x - mu)^2 / (2 s^2)) / (s * 2.5066)): SE of s
        {"standard normal", kTrendStandardNormal, kNormalX, kNormalY, {}, 0, false, 0,
         0.00781793415882932},
        // summary(lm(y ~ x + I(x^2), weights = N)): SE of x
        {"weighted polynomial", kTrendPolynomial, kPolyX, kPolyY, {10, 1, 1, 1, 1, 10}, 1, false,
         0, 0.200184970481461},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TrendFit fit(c.type, false);
        fit.trend->SetHasFixedIntercept(c.fixedIntercept);
        fit.trend->SetFixedIntercept(c.intercept);
        const MxTrendInstance& result = fit.Fit(c.x, c.y, c.n, c.weightPower);
        EXPECT_TRUE(result.GetConverged());
        ExpectRel("SE b", result.GetSEb(), c.seb, 1e-5);
        if (!std::isnan(c.s2))
            ExpectRel("s2", result.GetResidualVariance(), c.s2, 1e-8);
    }
}

// The band of an iterative fit is that of its covariance: for a line
// predict(lm(y ~ x, weights = N), se.fit = TRUE), t 3.18 (3 df); for the
// logistic the delta method, g' vcov(nls(...)) g with g the gradient of
// the curve, t 2.57 (5 df).  Both were straight-line bands on n - 2 df
// (the logistic's 0.1543 .. 0.1718 at 20).
TEST(TrendStatistics, IterativeBandsFromTheCovariance)
{
    TrendFit line(kTrendLinear, false);
    const MxTrendInstance& weighted = line.Fit(kLinearX, kLinearY, {10, 1, 1, 1, 10}, 1);
    TrendFit logistic(kTrendLogistic);
    const MxTrendInstance& ogive = logistic.Fit(kLogisticX, kLogisticY);
    struct {
        const MxTrendInstance& fit;
        double x, lower, upper;
    } const limits[] = {
        {weighted, 1, 1.88173341631740, 2.28836202376744},
        {weighted, 3, 5.94303607416990, 6.22218131713445},
        {weighted, 6, 11.81692546006138, 12.34097485807224},
        {ogive, 20, 0.145919901722284, 0.180152968624710},
        {ogive, 27.5, 0.591367222859235, 0.628617819156063},
        {ogive, 40, 0.957892063697624, 0.986516209630127},
    };
    for (const auto& l : limits)
        ExpectBand(l.fit, l.x, l.lower, l.upper, 1e-6);
}

// The band of a polynomial is that of the polynomial fitted,
// predict(lm(...), se.fit = TRUE), through D the model through it; t from
// the table for its residual degrees of freedom.  The straight-line band
// it was gave 0.622 .. 1.614 at x = 1 for the quadratic, and 1.062 ..
// 3.883 for the line through 2 at x = 1.
TEST(TrendStatistics, PolynomialBandIsThatOfTheFittedModel)
{
    TrendFit quadratic(kTrendPolynomial);
    const MxTrendInstance& free = quadratic.Fit(kPolyX, kPolyY);
    TrendFit throughOne(kTrendPolynomial);
    throughOne.trend->SetHasFixedIntercept(true);
    throughOne.trend->SetFixedIntercept(1);
    const MxTrendInstance& fixed = throughOne.Fit(kPolyX, kPolyY);
    TrendFit throughTwo(kTrendLinear);
    throughTwo.trend->SetHasFixedIntercept(true);
    throughTwo.trend->SetFixedIntercept(2);
    const MxTrendInstance& line = throughTwo.Fit(kScatterX, kScatterY);
    TrendFit cubic(kTrendPolynomial);
    cubic.trend->SetPolynomialOrder(3);
    const MxTrendInstance& years = cubic.Fit(Years(), kIndex);
    TrendFit iterated(kTrendPolynomial, false);
    const MxTrendInstance& weighted = iterated.Fit(kPolyX, kPolyY, {10, 1, 1, 1, 1, 10}, 1);
    struct {
        const char* what;
        const MxTrendInstance& fit;
        double x, lower, upper;
    } const limits[] = {
        // lm(y ~ x + I(x^2)), t 3.18 (3 df)
        {"quadratic", free, 1, 0.407277462136492, 1.828436823577793},
        {"quadratic", free, 3.5, 11.754417692319024, 12.739332307680968},
        {"quadratic", free, 6, 35.321563176422195, 36.742722537863493},
        // lm(I(y - 1) ~ 0 + x + I(x^2)) + 1, t 2.78 (4 df)
        {"quadratic through 1", fixed, 2, 3.67372638904599, 4.57582718238258},
        {"quadratic through 1", fixed, 6, 35.41938651695440, 36.89177419733132},
        // lm(I(y - 2) ~ 0 + x) + 2, t 2.37 (7 df)
        {"line through 2", line, 1, 2.32458144590661, 2.62051659330907},
        {"line through 2", line, 8, 4.59665156725290, 6.96413274647259},
        // lm(idx ~ poly(yr, 3)), t 2.1 (18 df): orthogonal polynomials
        {"cubic over years", years, 1970, 102.34459968499553, 134.03056153822072},
        {"cubic over years", years, 1984, -7.05700278206595, 54.87312926427929},
        // lm(y ~ x + I(x^2), weights = N), t 3.18 (3 df)
        {"weighted, iterative", weighted, 1, 0.924414904588381, 1.452082453015840},
        {"weighted, iterative", weighted, 6, 35.653261058434538, 36.180928606861997},
    };
    for (const auto& l : limits) {
        SCOPED_TRACE(l.what);
        ExpectBand(l.fit, l.x, l.lower, l.upper, 1e-8);
    }
}

// Through a fixed intercept D a logarithmic trend is a + b ln x with a = D,
// R's lm(I(L - D) ~ 0 + log(age)), and a power trend a x^b with a = D,
// lm(I(log(W) - log(D)) ~ 0 + log(L)) (its statistics on the log scale, as
// the exponential's through D).  Both fitted a raw quadratic through D
// and drew its linear coefficient as b (8.26 for the lengths, -8.21 for
// the weights).  Fitted iteratively, the intercept stays D: nls(L ~ 20 + b
// log(age)), nls(W ~ 0.012 L^b).
TEST(TrendStatistics, LogarithmicAndPowerThroughAFixedIntercept)
{
    TrendFit logarithmic(kTrendLogarithmic);
    logarithmic.trend->SetHasFixedIntercept(true);
    logarithmic.trend->SetFixedIntercept(20);
    const MxTrendInstance& growth = logarithmic.Fit(kAges, kLengthAtAge);
    EXPECT_EQ(growth.GetParameter(0), 20);
    ExpectRel("log b", growth.GetParameter(1), 18.0553646998711, 1e-10);
    ExpectRel("log SE b", growth.GetSEb(), 0.410458873279873, 1e-9);
    ExpectRel("log s2", growth.GetResidualVariance(), 4.65841593175873, 1e-9);
    ExpectRel("log adjusted R2", growth.GetR2(), 0.994855875867666, 1e-10);
    ExpectRel("log P", growth.GetP(), 8.10207940858986e-12, 1e-6);
    // + 20, t 2.26 (9 df)
    ExpectRel("log lower at 2", growth.ConfidenceLimit(false, 2), 31.8720361274028, 1e-10);
    ExpectRel("log upper at 10", growth.ConfidenceLimit(true, 10), 63.7099768578512, 1e-10);

    TrendFit power(kTrendPower);
    power.trend->SetHasFixedIntercept(true);
    power.trend->SetFixedIntercept(0.012);
    const MxTrendInstance& weight = power.Fit(kLengthL, kWeightW);
    EXPECT_EQ(weight.GetParameter(0), 0.012);
    ExpectRel("power b", weight.GetParameter(1), 2.99284305042140, 1e-10);
    ExpectRel("power SE b", weight.GetSEb(), 4.97436012995824e-03, 1e-9);
    ExpectRel("power s2", weight.GetResidualVariance(), 2.21039534501936e-03, 1e-9);
    ExpectRel("power adjusted R2", weight.GetR2(), 0.999975137804652, 1e-10);
    ExpectRel("power P", weight.GetP(), 6.52243443242929e-20, 1e-6);
    // 0.012 exp(fit -/+ 2.31 se.fit) (8 df)
    ExpectRel("power lower at 12", weight.ConfidenceLimit(false, 12), 19.7970606183960, 1e-10);
    ExpectRel("power upper at 38", weight.ConfidenceLimit(true, 38), 668.9267096811190, 1e-10);

    // No logarithm of D or of an x: not available.
    power.trend->SetFixedIntercept(0);
    ExpectNotAvailable(power.Fit(kLengthL, kWeightW));
    EXPECT_EQ(power.instance->GetNote(),
              QStringLiteral("Not available: the fixed intercept <= 0 has no logarithm"));
    const MxTrendInstance& atZero = logarithmic.Fit({0, 1, 2, 3}, {1, 2, 3, 4});
    ExpectNotAvailable(atZero);
    EXPECT_EQ(atZero.GetNote(), QStringLiteral("Not available: 1 point with x <= 0 has no logarithm"));

    TrendFit logIterated(kTrendLogarithmic, false);
    logIterated.trend->SetHasFixedIntercept(true);
    logIterated.trend->SetFixedIntercept(20);
    const MxTrendInstance& nlsGrowth = logIterated.Fit(kAges, kLengthAtAge);
    EXPECT_EQ(nlsGrowth.GetIntercept(), 20);
    ExpectRel("nls log b", nlsGrowth.GetSlope(), 18.0553647065695, 1e-6);
    ExpectRel("nls log SE b", nlsGrowth.GetSEb(), 0.410458876232444, 1e-5);
    ExpectRel("nls log at e", nlsGrowth.EvaluateScaled(std::exp(1.0)), 38.0553647065695, 1e-6);
    TrendFit powerIterated(kTrendPower, false);
    powerIterated.trend->SetHasFixedIntercept(true);
    powerIterated.trend->SetFixedIntercept(0.012);
    const MxTrendInstance& nlsWeight = powerIterated.Fit(kLengthL, kWeightW);
    EXPECT_EQ(nlsWeight.GetIntercept(), 0.012);
    ExpectRel("nls power b", nlsWeight.GetSlope(), 2.99518993609681, 1e-6);
    ExpectRel("nls power SE b", nlsWeight.GetSEb(), 0.0031390289786908, 1e-5);
    ExpectRel("nls power SSQ", nlsWeight.GetFinalSSQ(), 820.677433401909, 1e-8);
}

// A logistic over dates far from 0: a maturity ogive over one spawning
// season, in decimal years 2004.30 .. 2004.70.  There p2 = p1 L50 near
// 55000 is so closely tied to p1 that the fit in p1 and p2 stopped far from
// the minimum and called it converged (p1 26.06, SSQ 0.01404 with the
// asymptote fixed); fitted about the mean date it ends where R's nls does
// on the centred model, nls(r ~ 1 / (1 + exp(c - a (t - mean(t))))), b =
// c + a mean(t).
TEST(TrendStatistics, LogisticOverCalendarDates)
{
    std::vector<double> dates;
    for (int i = 0; i <= 10; ++i)
        dates.push_back(2004.3 + 0.04 * i);
    TrendFit fixed(kTrendLogistic);
    fixed.trend->SetHasFixedAsymptote(true);
    fixed.trend->SetFixedAsymptote(1);
    const MxTrendInstance& maturity = fixed.Fit(dates, kOgiveR);
    EXPECT_TRUE(maturity.GetConverged());
    ExpectRel("a", maturity.GetParameter(0), 27.4415209423144, 1e-5);
    ExpectRel("b", maturity.GetParameter(1), 55006.9878085427, 1e-5);
    ExpectRel("L50", maturity.Evaluate(0.5), 2004.51672938153, 1e-9);
    ExpectRel("SSQ", maturity.GetFinalSSQ(), 0.0134374211148661, 1e-8);
    // sqrt(g' vcov g), g = (mean(t), 1): the error of b = c + a mean(t)
    ExpectRel("SE b", maturity.GetSEb(), 4805.46762337634, 1e-5);

    TrendFit free(kTrendLogistic);
    const MxTrendInstance& ogive = free.Fit(dates, kOgiveR);
    EXPECT_TRUE(ogive.GetConverged());
    ExpectRel("A", ogive.GetParameter(2), 1.02728270665922, 1e-5);
    ExpectRel("L50, A free", ogive.Evaluate(ogive.GetParameter(2) / 2), 2004.51969861070, 1e-9);
    ExpectRel("SSQ, A free", ogive.GetFinalSSQ(), 0.0120593033934602, 1e-8);
}

}  // namespace
