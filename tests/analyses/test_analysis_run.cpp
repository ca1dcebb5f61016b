// The walk of an analysis over the survey of AnalysisFixture.h: every
// expected value was worked by hand from the nine records; the R line
// beside a mean or spread re-checks it.

#include <gtest/gtest.h>

#include "tests/analyses/AnalysisFixture.h"

namespace {

const QString kTotal;

}  // namespace

TEST(AnalysisRun, LayoutACountsIndividualsSamplesAndOccurrences)
{
    SurveyFixture f;
    MxCatchAnalysis* a = f.LayoutA();
    a->RunAnalysis();
    const MxVarId no = Key(vkIndividuals, msSum), n = Key(vkSamples, msSum),
                  frq = Key(vkFrequency, msSum);
    struct Case { const char* row; const char* col; double no, n, frq; };
    const Case cases[] = {
        {"12", "GN,50", 3, 2, 1}, {"12", "GN,60", 5, 3, 2}, {"12", "", 8, 5, 3},
        {"45", "GN,50", 3, 2, 1}, {"45", "GN,60", 8, 3, 2}, {"45", "", 11, 5, 3},
        {"", "GN,50", 6, 2, 2},   {"", "GN,60", 13, 3, 4},  {"", "", 19, 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " x " + c.col);
        EXPECT_DOUBLE_EQ(f.Cell(no, c.row, c.col), c.no);
        EXPECT_DOUBLE_EQ(f.Cell(n, c.row, c.col), c.n);
        EXPECT_DOUBLE_EQ(f.Cell(frq, c.row, c.col), c.frq);
    }
    EXPECT_EQ(a->GetSampleCount(), 5);
    EXPECT_DOUBLE_EQ(a->GetTotalEffort(), 5);
    EXPECT_DOUBLE_EQ(a->GetEmptyEffortTotal(), 1);
    // The empty catch's class is there but hidden, and last.
    const MxAxis& rows = a->GetGroupTable()->Axis(0);
    ASSERT_EQ(rows.Count(), 3);
    EXPECT_EQ(rows.Key(2), "0");
    EXPECT_FALSE(a->IsRunning());
}
