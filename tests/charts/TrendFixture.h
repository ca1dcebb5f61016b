#pragma once

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "charts/trends/Trend.h"
#include "charts/trends/TrendInstance.h"
#include "tests/charts/ChartFakes.h"
#include "tests/support/ReferenceSeries.h"
#include "core/base/MissingValue.h"

// Reference values marked "python" come from tests/charts/reference/
// trend_reference.py (standard library only, textbook formulas, never this
// code); values marked R are quoted from R 4.2, those of the data sets
// below the survey index on printed by tests/charts/reference/
// trend_reference.R.


// |actual - expected| <= tolerance * |expected|; NaN expects NaN.
inline void ExpectRel(const std::string& what, double actual, double expected,
                      double tolerance = 1e-5)
{
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << what << " = " << actual << ", expected NaN";
        return;
    }
    EXPECT_LE(std::fabs(actual - expected), tolerance * std::fabs(expected))
        << what << " = " << actual << ", expected " << expected;
}

// A trend of a series with one instance, filled as the series fills it:
// points the trend excludes are left out.
struct TrendFit {
    FakeMetaSeries series;
    std::unique_ptr<MxTrend> trend = MxTrend::Create(&series);
    std::unique_ptr<MxTrendInstance> instance;

    explicit TrendFit(int type, bool analytic = true)
    {
        trend->SetFunctionType(type);
        if (!analytic)
            trend->SetAnalytic(false);
    }

    MxTrendInstance& Fit(const std::vector<double>& x, const std::vector<double>& y,
                         const std::vector<double>& n = {}, int weightPower = 0)
    {
        instance = std::make_unique<MxTrendInstance>(trend.get(), weightPower);
        instance->Clear();
        int k = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            if (trend->IsExcludedPoint(x[i], y[i]))
                continue;
            ++k;
            instance->GetXValues().SetValue(k, x[i]);
            instance->GetYValues().SetValue(k, y[i]);
            instance->GetNValues().SetValue(k, n.empty() ? 1.0 : n[i]);
            instance->SetMinX(std::min(instance->GetMinX(), x[i]));
            instance->SetMaxX(std::max(instance->GetMaxX(), x[i]));
        }
        instance->CalculateFit();
        return *instance;
    }
};

// The data sets of the tests.
namespace TrendData {
inline const std::vector<double> kLinearX = {1, 2, 3, 4, 5};
inline const std::vector<double> kLinearY = {2.1, 3.9, 6.2, 7.8, 10.1};
inline const std::vector<double> kLogX = {1, 2, 4, 8, 16};
inline const std::vector<double> kLogY = {1.0, 2.5, 3.9, 5.2, 7.1};
inline const std::vector<double> kPowerX = {10, 15, 20, 25, 30};
inline const std::vector<double> kPowerY = {12, 40, 95, 180, 310};
inline const std::vector<double> kExpX = {0, 1, 2, 3, 4};
inline const std::vector<double> kExpY = {100, 62, 37, 23, 14};
inline const std::vector<double> kPolyX = {1, 2, 3, 4, 5, 6};
inline const std::vector<double> kPolyY = {1.2, 3.9, 9.1, 15.8, 25.3, 35.9};
inline const std::vector<double> kLogisticX = {10, 15, 20, 25, 30, 35, 40, 45};
inline const std::vector<double> kLogisticY = {.02, .05, .15, .45, .75, .92, .97, .99};
inline const std::vector<double> kLogisticN = {50, 40, 60, 80, 70, 40, 30, 20};
inline const std::vector<double> kNormalX = {20, 21, 22, 23, 24, 25, 26, 27, 28};
inline const std::vector<double> kNormalY = {2, 8, 20, 35, 42, 33, 18, 7, 2};
// A scattered series, where a test at 5 % matters.
inline const std::vector<double> kScatterX = {1, 2, 3, 4, 5, 6, 7, 8};
inline const std::vector<double> kScatterY = {3.1, 2.4, 4.8, 3.9, 5.6, 4.2, 4.3, 5.9};
// A survey index declining about 10 % a year, 1963 .. 1984.
using ReferenceSeries::Years;
using ReferenceSeries::kIndex;
// Lengths (cm) and weights (g).
inline const std::vector<double> kLengthL = {12, 15, 18, 21, 24, 27, 30, 34, 38};
inline const std::vector<double> kWeightW = {19.6,  39,  72.8,  100.7, 159.7,
                                             242,   330.9, 443.2, 654.4};
// Mean length (cm) at age (years).
inline const std::vector<double> kAges = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
inline const std::vector<double> kLengthAtAge = {22.9, 34.4, 41,   47.5, 52,
                                                 52.4, 55.8, 57.1, 57.9, 58.4};
// Retention of a selection ogive over 25 .. 45 cm, three lengths retaining none.
inline const std::vector<double> kOgiveL = {25, 27, 29, 31, 33, 35, 37, 39, 41, 43, 45};
inline const std::vector<double> kOgiveR = {0, 0, 0.07, 0, 0.21, 0.41, 0.6, 0.87, 0.98, 1, 1};
}  // namespace TrendData
