// The automatic cut levels in one unit of measure, the depth limits compared
// at the precision they are stored in, and the single value without an SE.
//
// Reference values: R 4.x, the calls beside each value.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "confidence/Estimators.h"
#include "confidence/PavrelEngine.h"
#include "confidence/SampleTable.h"
#include "tests/confidence/PavrelTestSupport.h"

using namespace pavrel;

namespace {

// The cut the rules give, and the number of values at or above it once the
// sums are taken again with that cut (as the common cut level does).
struct AutoCut
{
    double cut;
    int m;
};

AutoCut RunAutoCut(const std::vector<double>& values, bool rule2)
{
    const int n = static_cast<int>(values.size());
    const PenningtonSums found =
        PenningtonStatistics(values.data(), 0, n, kDefaultCut, rule2, true, false, 5.0);
    const PenningtonSums again =
        PenningtonStatistics(values.data(), 0, n, found.Cut, false, false, false);
    return {found.Cut, again.NAboveCut};
}

std::vector<double> Times(std::vector<double> values, double factor)
{
    for (double& x : values)
        x *= factor;
    return values;
}

}  // namespace

TEST(PavrelEngineChanges, AutomaticCutsDoNotDependOnTheUnitOfMeasure)
{
    struct Case
    {
        const char* what;
        std::vector<double> values;
        bool rule2;
        double cut;  // for the values as given; x 1000 gives 1000 x cut
        int m;
    };
    const Case cases[] = {
        // Rule 2 does not apply (1.2 is not below 5 % of 1.5), so rule 1:
        // R: L<-log(c(1.2,1.5,1.8)); exp(2*mean(L)-max(L)) = 1.216440399
        {"rule 2 not applicable, rule 1", {1.2, 1.5, 1.8}, true, 1.216440399, 2},
        // Rule 2 applies: 0.05 < 5 % of mean(c(0,0.05,1,2,3)) = 0.0605 (R).
        {"rule 2 applicable", {0, 0.05, 1, 2, 3}, true, 0.0605, 3},
        // Rule 1 over values all below 1: the largest log is ln 0.6, not 0.
        // R: L<-log(c(0.02,0.03,0.5,0.6)); exp(2*mean(L)-max(L)) = 0.02236067977
        {"rule 1 below 1", {0.02, 0.03, 0.5, 0.6}, false, 0.02236067977, 3},
    };
    for (const Case& c : cases) {
        for (double factor : {1.0, 1000.0}) {
            SCOPED_TRACE(testing::Message() << c.what << " x " << factor);
            const AutoCut result = RunAutoCut(Times(c.values, factor), c.rule2);
            EXPECT_NEAR(result.cut, c.cut * factor, 1e-6 * factor);
            EXPECT_EQ(result.m, c.m);
        }
    }
    // All zeros: no value above the cut, no rule gives a cut.
    EXPECT_EQ(RunAutoCut({0, 0, 0}, false).cut, kDefaultCut);
    EXPECT_EQ(RunAutoCut({0, 0, 0}, true).cut, kDefaultCut);
}

TEST(PavrelEngineChanges, LimitsAsReadKeepEveryUnit)
{
    // Depths 12.3 and 80.7 are stored in single precision as read; the same
    // limits applied again keep both units, a limit just above 12.3 drops it.
    PavrelEngine engine;
    QString loaded;
    LoadSampleTable(engine, loaded, true,
                    QStringLiteral("H\r\nSpecies\tKg\r\nStation\tDepth\tCod\r\n"
                                   "1\t12.3\t1\r\n2\t80.7\t3\r\n"));
    SampleStore& s = engine.Sample();
    ASSERT_EQ(engine.Statistics().N.Get(1), 2);
    ApplyRowLimits(engine, s.From1, s.Through1, s.From2, s.Through2);
    EXPECT_EQ(engine.Statistics().N.Get(1), 2);
    EXPECT_DOUBLE_EQ(engine.Statistics().Mean.Get(1), 2.0);
    ApplyRowLimits(engine, s.From1, s.Through1, 12.31f, 80.7f);
    EXPECT_EQ(engine.Statistics().N.Get(1), 1);
    // One value left: its SE and limits are not available (shown "-").
    EXPECT_TRUE(std::isnan(engine.Statistics().SE.Get(1)));
    EXPECT_EQ(GetGroupStatisticText(engine, 0, EstimatorArithmetic, KindMean, false),
              QStringLiteral("3.00"));
    for (int kind : {KindSD, KindSE, KindLower, KindUpper})
        EXPECT_EQ(GetGroupStatisticText(engine, 0, EstimatorArithmetic, kind, false),
                  QStringLiteral("-"))
            << kind;
    EXPECT_EQ(GetGroupStatisticText(engine, 0, EstimatorPennington, KindSE, false),
              QStringLiteral("-"));
}
