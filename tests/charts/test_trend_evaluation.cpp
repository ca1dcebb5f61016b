#include <cmath>

#include <gtest/gtest.h>

#include "core/base/LocaleSettings.h"
#include "tests/charts/TrendFixture.h"

namespace {

using namespace TrendData;

TEST(TrendEvaluation, ConfidenceBand)
{
    // Half widths 3.18 * se.fit of predict(lm(y ~ x), se.fit = TRUE) (R;
    // t of 3 degrees of freedom from the 95 % table).
    TrendFit linear(0);
    const MxTrendInstance& line = linear.Fit(kLinearX, kLinearY);
    struct {
        double x, fitted, half;
    } const band[] = {{3, 6.02, 0.268580}, {1, 2.04, 0.465194}, {5, 10.0, 0.465194}};
    for (const auto& b : band) {
        ExpectRel("upper", line.ConfidenceLimit(true, b.x), b.fitted + b.half, 1e-6);
        ExpectRel("lower", line.ConfidenceLimit(false, b.x), b.fitted - b.half, 1e-6);
    }

    // The exponential band on the log scale, transformed back:
    // exp(fit +/- 3.18 se.fit) of predict(lm(log(y) ~ x)) at 2 (R).
    TrendFit exponential(3);
    const MxTrendInstance& curve = exponential.Fit(kExpX, kExpY);
    ExpectRel("exp lower", curve.ConfidenceLimit(false, 2), 36.929529, 1e-6);
    ExpectRel("exp upper", curve.ConfidenceLimit(true, 2), 38.019460, 1e-6);

    // No points: 0; two points leave no degrees of freedom: NaN.
    EXPECT_EQ(linear.Fit({}, {}).ConfidenceLimit(true, 1), 0);
    EXPECT_EQ(exponential.Fit({}, {}).ConfidenceLimit(true, 1), 0);
    EXPECT_TRUE(std::isnan(linear.Fit({1, 2}, {1, 3}).ConfidenceLimit(true, 1)));
}

TEST(TrendEvaluation, InverseAndScaledValues)
{
    TrendFit linear(0);
    EXPECT_DOUBLE_EQ(linear.Fit(kLinearX, kLinearY).Evaluate(6.02), 3);

    struct {
        int type;
        std::vector<double> parameters;
        double y, x;
    } const inverses[] = {
        {1, {1, 2}, 1 + 2 * std::log(5.0), 5},    // p1 + p2 ln x
        {2, {2, 3}, 2 * 64, 4},                   // p1 x^p2
        {2, {2, 3}, 0, 0},                        // y = 0 has x = 0
        {3, {100, -0.5}, 100 * std::exp(-1.0), 2}, // a e^(b x)
        {6, {0.5, 5, 2}, 1, 10},                  // A / (1 + e^(p2 - p1 x))
        {6, {0.5, 5, 2}, 0, 0},                   // y <= 0 gives 0
        {6, {0.5, 5, 2}, -1, 0},
        {10, {1, 2}, 3, 0},                       // the empty type
        {4, {1, 2, 3}, 6, kNaN},                  // no inverse
        {7, {0, 1}, 0.1, kNaN},
        {11, {1, 2, 3}, 10, kNaN},
    };
    for (const auto& c : inverses) {
        TrendFit fit(c.type);
        MxTrendInstance instance(fit.trend.get(), 0);
        for (size_t i = 0; i < c.parameters.size(); ++i)
            instance.GetParameters().SetValue(static_cast<int>(i) + 1, c.parameters[i]);
        ExpectRel("type " + std::to_string(c.type), instance.Evaluate(c.y), c.x, 1e-12);
    }

    // A NaN or zero parameter has no inverse.
    TrendFit fit(0);
    MxTrendInstance instance(fit.trend.get(), 0);
    EXPECT_TRUE(std::isnan(instance.Evaluate(1)));

    // A spline through two points is the straight line between them.
    TrendFit spline(5);
    const MxTrendInstance& through = spline.Fit({0, 10}, {1, 21});
    EXPECT_DOUBLE_EQ(through.EvaluateScaled(2.5), 6);
}

TEST(TrendEvaluation, MovingAverage)
{
    TrendFit fit(9);
    fit.trend->SetPolynomialOrder(3);
    const MxTrendInstance& result = fit.Fit({1, 2, 3, 4, 5, 6}, {2, 4, 6, 8, 10, 12});
    // stats::filter(y, rep(1/3, 3), sides = 1) gives NA, NA, 4, 6, 8, 10
    // (R); before the third point the average holds its first value.
    const double averages[] = {4, 4, 4, 6, 8, 10};
    for (int c = 1; c <= 6; ++c)
        EXPECT_DOUBLE_EQ(result.MovingAverageAt(c), averages[c - 1]) << c;
    struct {
        double x, value;
    } const curve[] = {{4.5, 7}, {6, 10}, {2, 4}, {0, 4}, {3, 4}, {7, kNaN}};
    for (const auto& c : curve)
        ExpectRel("value at " + std::to_string(c.x), result.EvaluateScaled(c.x), c.value, 1e-12);

    const MxTrendInstance& constant = fit.Fit({1, 2, 3, 4, 5}, {5, 5, 5, 5, 5});
    for (double x : {1.0, 2.0, 2.5, 3.0, 4.5, 5.0})
        EXPECT_DOUBLE_EQ(constant.EvaluateScaled(x), 5) << x;

    // A period longer than the series averages all of it.
    fit.trend->SetPolynomialOrder(10);
    EXPECT_DOUBLE_EQ(fit.Fit({1, 2, 3}, {1, 2, 6}).EvaluateScaled(2.5), 3);
    EXPECT_TRUE(std::isnan(fit.Fit({}, {}).EvaluateScaled(1)));
    EXPECT_EQ(fit.Fit({4}, {7}).EvaluateScaled(1), 7);
}

TEST(TrendEvaluation, Outliers)
{
    // Linear fit 0.05 + 1.99 x; a point is an outlier when it deviates from
    // the prediction by more than 20 %.
    TrendFit fit(0);
    MxTrendInstance& line = fit.Fit(kLinearX, kLinearY);
    EXPECT_EQ(line.GetOutlierCount(), 0);
    EXPECT_FALSE(line.IsOutlier(3, 6.02 * 1.19));
    EXPECT_TRUE(line.IsOutlier(3, 6.02 * 1.21));
    ExpectRel("upper limit", line.OutlierLimit(true, 3), 6.02 * 1.2, 1e-12);
    ExpectRel("lower limit", line.OutlierLimit(false, 3), 6.02 * 0.8, 1e-12);
    // A prediction at or below 0 has no share to deviate by: no outlier.
    EXPECT_FALSE(line.IsOutlier(-1, -1.94));

    // On x: the inverse at y against x.
    fit.trend->SetOutlierDirection(false);
    EXPECT_FALSE(line.IsOutlier(3 * 1.19, 6.02));
    EXPECT_TRUE(line.IsOutlier(3 * 1.21, 6.02));
    ExpectRel("limit on x", line.OutlierLimit(true, 6.02), 3 * 1.2, 1e-12);

    // The deviation is a logarithm on a log-transformed x axis.
    fit.series.xAxis().logTransform = true;
    ExpectRel("natural", line.OutlierDeviation(), std::log(20.0), 1e-12);
    fit.series.chart.log10 = true;
    ExpectRel("base 10", line.OutlierDeviation(), std::log10(20.0), 1e-12);

    // A power curve has no value at x <= 0: there is nothing to deviate
    // from, so such a point is no outlier.
    TrendFit power(2);
    std::vector<double> x = kPowerX, y = kPowerY;
    x.push_back(-1);
    y.push_back(5);
    const MxTrendInstance& curve = power.Fit(x, y);
    EXPECT_FALSE(curve.IsOutlier(-1, 5));
    EXPECT_FALSE(curve.IsOutlier(0, 5));
}

TEST(TrendEvaluation, LegendValues)
{
    TrendFit fit(0);
    MxTrendInstance& line = fit.Fit(kLinearX, kLinearY);
    auto texts = [&] {
        QStringList list;
        for (const MxTrendValue& v : line.GetLegendValues())
            list << v.Relation + v.Text;
        return list;
    };

    // Defaults: r², p and N with automatic decimals (R2 2, P 6, at most 4).
    line.TrendLegendValues();
    EXPECT_EQ(texts(), QStringList({"=0.9973", "<0.0001", "=5"}));
    {
        ScopedLocaleSettings pin(QStringLiteral("de_DE"));
        line.TrendLegendValues();
        EXPECT_EQ(texts(), QStringList({"=0,9973", "<0,0001", "=5"}));
    }

    // Coefficients and SE b; a coefficient below 10^-c shows as "< 10^-c".
    fit.trend->SetShowCoefficients(true);
    fit.trend->SetShowSEb(true);
    fit.trend->SetShowR2(false);
    fit.trend->SetShowPValue(false);
    fit.trend->SetShowN(false);
    fit.trend->SetShowOutlierCount(true);
    line.TrendLegendValues();
    // c = DisplayDecimals of 0.05 (3), 1.99 (0), 0.0597 (3)
    EXPECT_EQ(texts(), QStringList({"=0.050", "=1.990", "=0.060", "=0"}));
    fit.trend->SetDefaultDecimals(false);
    fit.trend->SetDecimals(1);
    line.TrendLegendValues();
    EXPECT_EQ(texts(), QStringList({"<0.1", "=2.0", "<0.1", "=0"}));
    fit.trend->SetScientificFormat(true);
    fit.trend->SetDecimals(3);
    line.TrendLegendValues();
    EXPECT_EQ(texts(), QStringList({"=5.00E-002", "=1.99E+000", "=5.97E-002", "=0"}));

    // An iterative fit through a fixed intercept shows the intercept first.
    TrendFit through(0, false);
    through.trend->SetHasFixedIntercept(true);
    through.trend->SetFixedIntercept(0.5);
    through.trend->SetShowCoefficients(true);
    through.trend->SetShowR2(false);
    through.trend->SetShowPValue(false);
    through.trend->SetShowN(false);
    through.trend->SetShowIterations(true);
    MxTrendInstance& iterative = through.Fit(kLinearX, kLinearY);
    iterative.TrendLegendValues();
    ASSERT_EQ(iterative.GetLegendValues().size(), 4);
    EXPECT_EQ(iterative.GetLegendValues()[0].Text, "0.50");
    EXPECT_EQ(iterative.GetLegendValues()[2].Text, QString::number(iterative.GetIterations()));

    // The moving average's N carries its period.
    TrendFit average(9);
    average.trend->SetPolynomialOrder(3);
    average.trend->SetShowR2(false);
    average.trend->SetShowPValue(false);
    MxTrendInstance& moving = average.Fit({1, 2, 3, 4}, {1, 2, 3, 4});
    moving.TrendLegendValues();
    ASSERT_EQ(moving.GetLegendValues().size(), 1);
    EXPECT_EQ(moving.GetLegendValues()[0].Text, "4, Period = 3");
}

TEST(TrendEvaluation, ClearEmptiesThePointsOnly)
{
    TrendFit fit(0);
    MxTrendInstance& line = fit.Fit(kLinearX, kLinearY);
    line.TrendLegendValues();
    line.Clear();
    EXPECT_EQ(line.GetMinX(), 1.7e308);
    EXPECT_EQ(line.GetMaxX(), -1.7e308);
    EXPECT_EQ(line.GetPointCount(), 0);
    EXPECT_TRUE(std::isnan(line.GetParameter(0)));
    EXPECT_TRUE(line.GetLegendValues().isEmpty());
    ExpectRel("R2 stays", line.GetR2(), 0.997305);
}

}  // namespace
