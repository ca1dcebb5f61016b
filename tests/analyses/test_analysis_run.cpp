// The walk of an analysis over the survey of AnalysisFixture.h: every
// expected value was worked by hand from the nine records; the R line
// beside a mean or spread re-checks it.

#include <gtest/gtest.h>

#include <memory>

#include "tests/analyses/AnalysisFixture.h"

namespace {

// The walk finds a key it met before without comparing it with every
// class: each class must sit where the plain search of the table finds it.
void ExpectClassesWhereThePlainSearchFindsThem(MxCatchAnalysis& a)
{
    const MxGroupTable& t = *a.GetGroupTable();
    for (int axis = 0; axis < 3; ++axis) {
        for (int i = 0; i < t.NumberOfGroups(axis); ++i)
            EXPECT_EQ(t.FindGroup(axis, t.Axis(axis).Key(i), 0, false), i) << axis << " " << i;
    }
}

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
    ExpectClassesWhereThePlainSearchFindsThem(*a);
}

TEST(AnalysisRun, StandardEffortRaisesEachBasicSample)
{
    // Std 2: each basic sample raised by 100 / its relative effort (S4 and
    // S5 by 0.5, S5 outside the query).
    SurveyFixture f;
    MxCatchAnalysis* a = f.LayoutA();
    a->SetStd(MxCatchAnalysis::StdRelativeEffort);
    a->RunAnalysis();
    const MxVarId no = Key(vkIndividuals, msSum);
    EXPECT_DOUBLE_EQ(f.Cell(no, "12", "GN,50"), 3);
    EXPECT_DOUBLE_EQ(f.Cell(no, "12", "GN,60"), 3);
    EXPECT_DOUBLE_EQ(f.Cell(no, "45", "GN,50"), 3);
    EXPECT_DOUBLE_EQ(f.Cell(no, "45", "GN,60"), 5);
    EXPECT_DOUBLE_EQ(f.Cell(no, "", ""), 14);
}

TEST(AnalysisRun, MonthColumnsCountSamplesAndFleets)
{
    SurveyFixture f;
    MxCatchAnalysis* a = f.NewAnalysis();
    a->Axis(0)->SetGroupField(f.Field("Species"));
    a->Axis(1)->SetGroupField(f.Field("Date"));
    a->Axis(1)->SetTimeInterval(tiMonth);
    const MxVarId no = Key(vkIndividuals, msSum), n = Key(vkSamples, msSum),
                  nb = Key(vkBasicSamples, msSum);
    for (const MxVarId& key : {no, n, nb})
        a->Axis(2)->AddVariable(key, QString(), false);
    a->RunAnalysis();
    EXPECT_EQ(a->Axis(1)->GroupLabel("3"), "March");
    EXPECT_DOUBLE_EQ(f.Cell(no, "12", "3"), 4);
    EXPECT_DOUBLE_EQ(f.Cell(no, "12", "4"), 4);
    EXPECT_DOUBLE_EQ(f.Cell(no, "45", "3"), 5);
    EXPECT_DOUBLE_EQ(f.Cell(no, "45", "4"), 7);  // record 9 too: no query
    EXPECT_DOUBLE_EQ(f.Cell(n, "", "3"), 3);
    EXPECT_DOUBLE_EQ(f.Cell(n, "", "4"), 2);
    EXPECT_DOUBLE_EQ(f.Cell(nb, "", "3"), 3);
    EXPECT_DOUBLE_EQ(f.Cell(nb, "", "4"), 2);
    EXPECT_EQ(a->GetSampleCount(), 5);
    ExpectClassesWhereThePlainSearchFindsThem(*a);

    // By fleet the two meshes of S1 and S2 form one sample.
    a->SetAbsEff(true);
    a->RunAnalysis();
    EXPECT_DOUBLE_EQ(f.Cell(n, "", "3"), 2);
    EXPECT_DOUBLE_EQ(f.Cell(n, "", "4"), 2);
    EXPECT_DOUBLE_EQ(f.Cell(nb, "", "3"), 3);
    EXPECT_DOUBLE_EQ(f.Cell(nb, "", "4"), 2);
    EXPECT_EQ(a->GetSampleCount(), 4);
}

TEST(AnalysisRun, RankTestsSelectAsTheirLabelsSay)
{
    // Ranks in the query: 1 (N 1, 1, 6), 2 (N 2, 2), 3 (N 3, 4).  The codes
    // once read "<" as >= and ">" as <=, which gave 11 and 12.
    SurveyFixture f;
    MxCatchAnalysis* a = f.LayoutA();
    const struct { int test; double total; } cases[] = {{0, 4}, {1, 8}, {2, 7}, {3, 15}};
    for (const auto& c : cases) {
        MxVarId key = Key(vkIndividuals, msSum);
        key.Restrictions = vrRankTest;
        key.RankTest = c.test;
        key.RankLevel = 2;
        a->Axis(2)->AddVariable(key, QString(), false);
    }
    a->RunAnalysis();
    for (const auto& c : cases) {
        MxVarId key = Key(vkIndividuals, msSum);
        key.Restrictions = vrRankTest;
        key.RankTest = c.test;
        key.RankLevel = 2;
        SCOPED_TRACE(c.test);
        EXPECT_DOUBLE_EQ(f.Cell(key, "", ""), c.total);
    }
}

TEST(AnalysisRun, UnknownSexIsAClassUnlessExcluded)
{
    SurveyFixture f;
    MxCatchAnalysis* a = f.NewAnalysis();
    a->SetQuery(f.smallFish);
    a->Axis(0)->SetGroupField(f.Field("Sex"));
    a->Axis(1)->SetGroupField(f.Field("Mesh"));
    const MxVarId no = Key(vkIndividuals, msSum);
    a->Axis(2)->AddVariable(no, QString(), false);
    a->RunAnalysis();
    EXPECT_DOUBLE_EQ(f.Cell(no, "F", "GN,50"), 4);
    EXPECT_DOUBLE_EQ(f.Cell(no, "F", "GN,60"), 4);
    EXPECT_DOUBLE_EQ(f.Cell(no, "M", "GN,50"), 2);
    EXPECT_DOUBLE_EQ(f.Cell(no, "M", "GN,60"), 1);
    EXPECT_DOUBLE_EQ(f.Cell(no, "X", "GN,50"), 0);
    EXPECT_DOUBLE_EQ(f.Cell(no, "X", "GN,60"), 8);
    EXPECT_EQ(a->Axis(0)->GroupLabel("X"), "Unknown");
    EXPECT_DOUBLE_EQ(f.Cell(no, "", "GN,50"), 6);
    EXPECT_DOUBLE_EQ(f.Cell(no, "", "GN,60"), 13);

    // Excluded, the unknown sex leaves the totals too.
    a->Axis(0)->SetExcludeUnknown(true);
    a->RunAnalysis();
    EXPECT_EQ(f.IndexOf(0, "X"), -2);
    EXPECT_DOUBLE_EQ(f.Cell(no, "", "GN,50"), 6);
    EXPECT_DOUBLE_EQ(f.Cell(no, "", "GN,60"), 5);
}

TEST(AnalysisRun, MeansAndSpreadsBySampleAndIndividual)
{
    SurveyFixture f;
    MxCatchAnalysis* a = f.LayoutA();
    const MxVarId weight = Key(vkWeight, msMean, cbIndividuals);
    const MxVarId condition = Key(vkConditionFactor, msMean, cbIndividuals);
    const MxVarId perSample = Key(vkIndividuals, msMean, cbSamples);
    for (const MxVarId& key : {weight, condition, perSample})
        a->Axis(2)->AddVariable(key, QString(), false);
    a->RunAnalysis();
    // (80 + 300) / (1 + 2)
    EXPECT_NEAR(f.Cell(weight, "12", "GN,50"), 126.666667, 1e-6);
    // R: weighted.mean(c(1, 0.96), c(1, 2))
    EXPECT_NEAR(f.Cell(condition, "12", "GN,50"), 0.973333, 1e-6);
    const MxVarId sd = SDVarId(perSample);
    const struct { const char* row; const char* col; double mean, sd; } cases[] = {
        {"12", "GN,60", 1.666667, 2.081666},  // R: sd(c(1, 4, 0))
        {"12", "", 1.6, 1.81659},             // R: sd(c(3, 1, 0, 4, 0))
        {"", "", 3.8, 4.266146},              // R: sd(c(6, 3, 0, 10, 0))
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " x " + c.col);
        EXPECT_NEAR(f.Cell(perSample, c.row, c.col), c.mean, 1e-6);
        EXPECT_NEAR(f.Cell(sd, c.row, c.col), c.sd, 1e-5);
    }
}

TEST(AnalysisRun, CondensedRowsNumberTheSamplesOfEachMesh)
{
    SurveyFixture f;
    MxCatchAnalysis* a = f.NewAnalysis();
    a->SetQuery(f.smallFish);
    a->Axis(0)->SetGroupField(0);
    a->Axis(0)->SetCondensed(true);
    a->Axis(1)->SetGroupField(f.Field("Mesh"));
    const MxVarId no = Key(vkIndividuals, msSum);
    a->Axis(2)->AddVariable(no, QString(), false);
    a->RunAnalysis();
    EXPECT_DOUBLE_EQ(f.Cell(no, "1", "GN,50"), 6);
    EXPECT_DOUBLE_EQ(f.Cell(no, "1", "GN,60"), 3);
    EXPECT_DOUBLE_EQ(f.Cell(no, "2", "GN,50"), 0);
    EXPECT_DOUBLE_EQ(f.Cell(no, "2", "GN,60"), 10);
    EXPECT_DOUBLE_EQ(f.Cell(no, "3", "GN,60"), 0);
    MxGroupTable& t = *a->GetGroupTable();
    EXPECT_TRUE(t.IsAvailable(2, f.IndexOf(1, "GN,50"), f.IndexOf(0, "2"), -1, no));
    EXPECT_FALSE(t.IsAvailable(2, f.IndexOf(1, "GN,50"), f.IndexOf(0, "3"), -1, no));
}

TEST(AnalysisRun, AClassPutInBetweenMovesTheClassesAfterIt)
{
    // Ranks come as 1, 2, 3, then 0 (the empty catch) goes first; later
    // ranks must still reach their own classes.
    SurveyFixture f;
    MxCatchAnalysis* a = f.NewAnalysis();
    a->Axis(0)->SetGroupField(f.Field("Species"));
    a->Axis(1)->SetGroupField(f.Field("Rank"));
    const MxVarId no = Key(vkIndividuals, msSum);
    a->Axis(2)->AddVariable(no, QString(), false);
    a->RunAnalysis();
    ASSERT_EQ(f.IndexOf(1, "0"), 0);
    EXPECT_DOUBLE_EQ(f.Cell(no, "", "1"), 8);
    EXPECT_DOUBLE_EQ(f.Cell(no, "", "2"), 5);
    EXPECT_DOUBLE_EQ(f.Cell(no, "", "3"), 7);
    ExpectClassesWhereThePlainSearchFindsThem(*a);
}

// A record's class is that of the text its value shows, also where the walk
// finds the class of a value it met before without making the text again,
// in every locale.  Lengths in classes of 50: the first record's
// 199.99999999999997 shows as "200" (15 digits) and falls into class 200,
// not 150 where its integer part would put it; the second's 249.95 (shown
// with the locale's separator) into 200; record 7's 198 into 150.
// Individuals by hand: 200: records 1, 2 (1 + 2); 150: record 7 (4); 250:
// record 4 (1); 100: records 3, 5, 8 (3 + 2 + 6); 300: record 9 (1).
TEST(AnalysisRun, AClassIsThatOfTheTextTheValueShows)
{
    for (const char* locale : {"", "en_US", "de_DE"}) {
        SCOPED_TRACE(locale);
        SurveyFixture f;
        KIVBinaryDataSet& ds = *f.data->GetDataset();
        ds.First();
        for (double length : {199.99999999999997, 249.95}) {
            ds.Edit();
            ds.SetAsFloat(f.Field("Length"), length);
            ds.Post();
            ds.MoveBy(1);
        }
        const std::unique_ptr<ScopedLocaleSettings> pin =
            *locale ? std::make_unique<ScopedLocaleSettings>(QString::fromLatin1(locale))
                    : std::make_unique<ScopedLocaleSettings>(LocaleSettings{});
        MxCatchAnalysis* a = f.NewAnalysis();
        a->Axis(0)->SetGroupField(f.Field("Length"));
        a->Axis(0)->SetIntervalKind(MxIntervalKind::Fixed);
        a->Axis(0)->SetFixedInterval(50);
        a->Axis(1)->SetGroupField(f.Field("Species"));
        const MxVarId no = Key(vkIndividuals, msSum);
        a->Axis(2)->AddVariable(no, QString(), false);
        // Twice: the second run meets every value as the first did.
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            a->RunAnalysis();
            const struct { const char* row; double no; } cases[] = {
                {"200", 3}, {"150", 4}, {"250", 1}, {"100", 11}, {"300", 1}, {"", 20}};
            for (const auto& c : cases)
                EXPECT_DOUBLE_EQ(f.Cell(no, c.row, ""), c.no) << c.row;
            ExpectClassesWhereThePlainSearchFindsThem(*a);
        }
    }
}
