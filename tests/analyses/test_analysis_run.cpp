// The walk of an analysis over the survey of AnalysisFixture.h: every
// expected value was worked by hand from the nine records; the R line
// beside a mean or spread re-checks it.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "queries/FieldRanges.h"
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

// Gives the first records of the survey these lengths.
void SetLengths(SurveyFixture& f, std::initializer_list<double> lengths)
{
    KIVBinaryDataSet& ds = *f.data->GetDataset();
    ds.First();
    for (double length : lengths) {
        ds.Edit();
        ds.SetAsFloat(f.Field("Length"), length);
        ds.Post();
        ds.MoveBy(1);
    }
}

// The settings of a locale by name; "" for C.
std::unique_ptr<ScopedLocaleSettings> PinLocale(const char* locale)
{
    return *locale ? std::make_unique<ScopedLocaleSettings>(QString::fromLatin1(locale))
                   : std::make_unique<ScopedLocaleSettings>(LocaleSettings{});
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

// A table column's variable takes the values of its Data column, at the
// column's level: Duration, of the sample, once per sample (S1 to S5 given
// 2, 3, 5, 7 and 11 h, the empty catch S3 on mesh 50 among them), Length,
// of the record, from every record with a catch.  By hand: Duration per
// mesh 2 + 5 = 7 and 3 + 7 + 11 = 21, every species' row showing its
// mesh's total as a sample variable does; Length per species and mesh
// 200 + 250, 118, 262 + 198 and 131 + 142 + 320 mm.
TEST(AnalysisRun, ATableColumnGivesItsColumnsValuesAtTheColumnsLevel)
{
    SurveyFixture f;
    const double durations[] = {2, 2, 2, 3, 3, 5, 7, 7, 11};
    KIVBinaryDataSet& ds = *f.data->GetDataset();
    for (int r = 0; r < 9; ++r) {
        ds.SetRecNo(r + 1);
        ds.Edit();
        ds.SetFieldText(f.Field("Duration"), QString::number(durations[r]));
        ds.Post();
    }
    MxCatchAnalysis* a = f.NewAnalysis();
    a->Axis(0)->SetGroupField(f.Field("Species"));
    a->Axis(1)->SetGroupField(f.Field("Mesh"));
    for (const char* column : {"Duration", "Length"}) {
        MxVarId key = Key(vkTableColumn, msSum);
        key.Unit = f.data->GetColumnIdAt(f.Field(column) - 1);
        a->Axis(2)->AddVariable(key, QString(), false);
    }
    a->RunAnalysis();
    // As the report reads them: by the variables' keys, which the run
    // linked to their columns.
    const MxVarId duration = a->Axis(2)->Variable(0)->VarId(), length = a->Axis(2)->Variable(1)->VarId();
    const struct { const char* row; const char* col; double duration, length; } cases[] = {
        {"12", "GN,50", 7, 450},  {"45", "GN,50", 7, 118},  {"", "GN,50", 7, 568},
        {"12", "GN,60", 21, 460}, {"45", "GN,60", 21, 593}, {"", "", 28, 1621},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " x " + c.col);
        EXPECT_DOUBLE_EQ(f.Cell(duration, c.row, c.col), c.duration);
        EXPECT_DOUBLE_EQ(f.Cell(length, c.row, c.col), c.length);
    }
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

// A record's squares and products of its raised number and weight, and
// the spreads per record made from them.  By hand from the nine records:
// species 12 has (number, weight) (1, 80), (2, 300) at mesh 50 and (1, 210),
// (4, 360) at mesh 60; species 45 has (3, 45) at mesh 50 and (2, 40),
// (6, 170), (1, 500) at mesh 60.
TEST(AnalysisRun, SquaresAndProductsOfNumberAndWeight)
{
    SurveyFixture f;
    MxCatchAnalysis* a = f.NewAnalysis();
    a->Axis(0)->SetGroupField(f.Field("Species"));
    a->Axis(1)->SetGroupField(f.Field("Mesh"));
    const MxVarId number = Key(vkIndividuals, msMean, cbRecords), weight = Key(vkWeight, msMean, cbRecords);
    const MxVarId numberSquares = Key(vkIndividuals, msSumOfSquares), weightSquares = Key(vkWeight, msSumOfSquares);
    const MxVarId numberTimesNumber = Key(vkIndividuals, msSumTimesIndividuals);
    const MxVarId weightTimesNumber = Key(vkWeight, msSumTimesIndividuals);
    for (const MxVarId& key : {number, weight, numberSquares, weightSquares, numberTimesNumber, weightTimesNumber})
        a->Axis(2)->AddVariable(key, QString(), false);
    a->RunAnalysis();
    const struct {
        const char* row; const char* col;
        double numberSquares, weightSquares, weightTimesNumber, numberSd, weightSd;
    } cases[] = {
        // R: sd(c(1, 2)); sd(c(80, 300))
        {"12", "GN,50", 1 + 4, 6400 + 90000, 80 + 600, 0.7071068, 155.563492},
        // R: sd(c(1, 2, 1, 4)); sd(c(80, 300, 210, 360))
        {"12", "", 1 + 4 + 1 + 16, 6400 + 90000 + 44100 + 129600, 80 + 600 + 210 + 1440, 1.4142136, 121.757957},
        // R: sd(c(3, 2, 6, 1)); sd(c(45, 40, 170, 500))
        {"45", "", 9 + 4 + 36 + 1, 2025 + 1600 + 28900 + 250000, 135 + 80 + 1020 + 500, 2.1602469, 216.039155},
    };
    const MxVarId numberSd = SDVarId(number), weightSd = SDVarId(weight);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " x " + c.col);
        EXPECT_DOUBLE_EQ(f.Cell(numberSquares, c.row, c.col), c.numberSquares);
        EXPECT_DOUBLE_EQ(f.Cell(numberTimesNumber, c.row, c.col), c.numberSquares);
        EXPECT_DOUBLE_EQ(f.Cell(weightSquares, c.row, c.col), c.weightSquares);
        EXPECT_DOUBLE_EQ(f.Cell(weightTimesNumber, c.row, c.col), c.weightTimesNumber);
        EXPECT_NEAR(f.Cell(numberSd, c.row, c.col), c.numberSd, 1e-6);
        EXPECT_NEAR(f.Cell(weightSd, c.row, c.col), c.weightSd, 1e-6);
    }
}

// Values far from 0 against their spread keep the digits of the spread.
// Every caught record gets 2 fish, the weight 2 (offset + s) and the
// length offset + s, with s 1, 3, 0, 2, 0, -, 4, 1, 2 for records 1 to 9
// (the empty catch left as it is).  By hand (the textbook sample SD, as
// R's sd): Beta beta at mesh 60 (records 5, 8, 9) has by records
// sd(2 (offset + c(0, 1, 2))) = 2, by individuals the ratio's
// sqrt(sum((w - r n)^2) / 2) / mean(n) with r = offset + 1, sqrt(8 / 2) /
// 2 = 1, the lengths sd(offset + c(0, 1, 2)) = 1, each CV 100 / (offset +
// 1); the table's total of the eight records is twice, once and once
// sd(c(1, 3, 0, 2, 0, 4, 1, 2)) = 1.4078859531733587 (Python's
// statistics.stdev).  Plain sums of squares gave 0 at 1e8 and 181.02 at
// 1e10.
TEST(AnalysisRun, SpreadsOfValuesFarFromZero)
{
    const MxVarId spreads[] = {Key(vkWeight, msStdDev, cbRecords), Key(vkWeight, msStdDev, cbIndividuals),
                               Key(vkLength, msStdDev, cbRecords)};
    const double beta60[] = {2, 1, 1};
    constexpr double kSteps = 1.4078859531733587;
    const double total[] = {2 * kSteps, kSteps, kSteps};
    const double steps[] = {1, 3, 0, 2, 0, 0, 4, 1, 2};
    for (const double offset : {0.0, 1e6, 1e8, 1e10}) {
        SCOPED_TRACE(offset);
        SurveyFixture f;
        KIVBinaryDataSet& ds = *f.data->GetDataset();
        ds.First();
        for (int record = 1; record <= 9; ++record, ds.MoveBy(1)) {
            if (record == 6)
                continue;
            const double s = steps[record - 1];
            ds.Edit();
            ds.SetAsFloat(f.Field("Number"), 2);
            ds.SetAsFloat(f.Field("Weight"), 2 * (offset + s));
            ds.SetAsFloat(f.Field("Length"), offset + s);
            ds.Post();
        }
        MxCatchAnalysis* a = f.NewAnalysis();
        a->Axis(0)->SetGroupField(f.Field("Species"));
        a->Axis(1)->SetGroupField(f.Field("Mesh"));
        const auto cvOf = [](MxVarId v) {
            v.Statistic = msVariationCoef;
            return v;
        };
        for (const MxVarId& sd : spreads) {
            a->Axis(2)->AddVariable(sd, QString(), false);
            a->Axis(2)->AddVariable(cvOf(sd), QString(), false);
        }
        a->RunAnalysis();
        for (size_t i = 0; i < std::size(spreads); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(f.Cell(spreads[i], "45", "GN,60"), beta60[i], 1e-9 * beta60[i]);
            EXPECT_NEAR(f.Cell(cvOf(spreads[i]), "45", "GN,60"), 100 / (offset + 1), 1e-9 * 100 / (offset + 1));
            EXPECT_NEAR(f.Cell(spreads[i], "", ""), total[i], 1e-9 * total[i]);
        }
    }
}

// Spreads per sample (by effort and by samples) of values far from 0
// keep their digits too, the samples a cell did not catch in counted as
// 0.  Each sample's absolute effort is its duration (1, 2, 1, 4, 3 for S1
// to S5), each caught record's weight the effort times (offset + s), with
// s as in SpreadsOfValuesFarFromZero.  Every value below comes from
// tests/analyses/reference/sample_spreads.py (fractions; by samples
// Python's statistics.stdev at offset 0).  Beta beta at mesh 60 (S2, S4,
// S5) has weights per effort offset + 0, 1, 2: by effort 0.8249 at every
// offset, where plain sums of squares gave 0 at 1e8.
TEST(AnalysisRun, SpreadsBySampleOfValuesFarFromZero)
{
    const MxVarId byEffort = Key(vkWeight, msMean, cbEffort), bySamples = Key(vkWeight, msMean, cbSamples);
    const double durations[] = {1, 1, 1, 2, 2, 1, 4, 4, 3};
    const double steps[] = {1, 3, 0, 2, 0, 0, 4, 1, 2};
    struct Case { const char* row; const char* col; double byEffort, bySamples; };
    const struct { double offset; Case cases[4]; } offsets[] = {
        {0, {{"45", "GN,60", 0.82485397967852181, 3.0550504633038935},
             {"12", "GN,60", 2.299877732779263, 8.3266639978645305},
             {"12", "GN,50", 2.8284271247461903, 2.8284271247461903},
             {"", "", 2.0850373242219611, 7.6941536246685382}}},
        {1e6, {{"45", "GN,60", 0.82485397967852181, 1000002.0000026667},
               {"12", "GN,60", 587946.86359277542, 2000008.0000013334},
               {"12", "GN,50", 1414216.3908002197, 1414216.3908002197},
               {"", "", 747809.83287324209, 2880979.3126746328}}},
        {1e8, {{"45", "GN,60", 0.82485397967852181, 100000002.00000003},
               {"12", "GN,60", 58794475.70701313, 200000008.00000003},
               {"12", "GN,50", 141421359.06573662, 141421359.06573662},
               {"", "", 74780832.395455852, 288097213.0722546}}},
        {1e10, {{"45", "GN,60", 0.82485397967852181, 10000000002},
                {"12", "GN,60", 5879447360.0491133, 20000000008},
                {"12", "GN,50", 14142135626.559378, 14142135626.559378},
                {"", "", 7478083088.6538515, 28809720589.030365}}},
    };
    for (const auto& o : offsets) {
        SCOPED_TRACE(o.offset);
        SurveyFixture f;
        dynamic_cast<TDataSourceTable*>(f.data)->SetEffortExpression(0, QStringLiteral("Field('Duration')"));
        KIVBinaryDataSet& ds = *f.data->GetDataset();
        ds.First();
        for (int record = 1; record <= 9; ++record, ds.MoveBy(1)) {
            ds.Edit();
            ds.SetAsFloat(f.Field("Duration"), durations[record - 1]);
            if (record != 6)
                ds.SetAsFloat(f.Field("Weight"), durations[record - 1] * (o.offset + steps[record - 1]));
            ds.Post();
        }
        MxCatchAnalysis* a = f.NewAnalysis();
        a->Axis(0)->SetGroupField(f.Field("Species"));
        a->Axis(1)->SetGroupField(f.Field("Mesh"));
        a->Axis(2)->AddVariable(SDVarId(byEffort), QString(), false);
        a->Axis(2)->AddVariable(SDVarId(bySamples), QString(), false);
        a->RunAnalysis();
        for (const Case& c : o.cases) {
            SCOPED_TRACE(std::string(c.row) + " x " + c.col);
            EXPECT_NEAR(f.Cell(SDVarId(byEffort), c.row, c.col), c.byEffort, 1e-9 * c.byEffort);
            EXPECT_NEAR(f.Cell(SDVarId(bySamples), c.row, c.col), c.bySamples, 1e-9 * c.bySamples);
        }
    }
}

// Smallest and largest lengths keep the extremes of their records, cell by
// cell and in the totals, while the sums beside them add; the empty catch
// has no length.  By hand from the nine records: species 12 has 200, 250
// (mesh 50) and 262, 198 (mesh 60); species 45 has 118 (mesh 50) and 131,
// 142, 320 (mesh 60).
TEST(AnalysisRun, LengthMinAndMaxKeepTheExtremesBesideTheSums)
{
    SurveyFixture f;
    MxCatchAnalysis* a = f.NewAnalysis();
    a->Axis(0)->SetGroupField(f.Field("Species"));
    a->Axis(1)->SetGroupField(f.Field("Mesh"));
    const MxVarId low = Key(vkLength, msMin), no = Key(vkIndividuals, msSum), high = Key(vkLength, msMax);
    for (const MxVarId& key : {low, no, high})
        a->Axis(2)->AddVariable(key, QString(), false);
    a->RunAnalysis();
    const struct { const char* row; const char* col; double low, no, high; } cases[] = {
        {"12", "GN,50", 200, 3, 250}, {"12", "GN,60", 198, 5, 262}, {"12", "", 198, 8, 262},
        {"45", "GN,50", 118, 3, 118}, {"45", "GN,60", 131, 9, 320}, {"45", "", 118, 12, 320},
        {"", "GN,50", 118, 6, 250},   {"", "GN,60", 131, 14, 320},  {"", "", 118, 20, 320},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " x " + c.col);
        EXPECT_DOUBLE_EQ(f.Cell(low, c.row, c.col), c.low);
        EXPECT_DOUBLE_EQ(f.Cell(no, c.row, c.col), c.no);
        EXPECT_DOUBLE_EQ(f.Cell(high, c.row, c.col), c.high);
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

// Occurrences count each class once per basic sample (a mesh of a sample),
// also when a class goes in before classes the running one already met.
// Lengths in classes of 50, the first records 260, 270 (250 twice) and then
// 210 (200, put in before 250); rows by station.  By hand, basic samples
// 1/50 (records 1-3), 1/60 (4, 5), 3/60 (7, 8) and 4/60 (9): 250 in 1/50
// and 1/60 (records 1, 2, 4: 1 + 2 + 1 fish), 200 in 1/50 (record 3: 3),
// 100 in 1/60 and 3/60 (records 5, 8: 2 + 6), 150 in 3/60 (record 7: 4),
// 300 in 4/60 (record 9: 1).
TEST(AnalysisRun, OccurrencesCountOnceWhenAClassGoesInBetweenWithinASample)
{
    SurveyFixture f;
    SetLengths(f, {260, 270, 210});
    MxCatchAnalysis* a = f.NewAnalysis();
    a->Axis(0)->SetGroupField(f.Field("Station"));
    MxAxisInfo* lengths = a->Axis(1);
    lengths->SetGroupField(f.Field("Length"));
    lengths->SetIntervalKind(MxIntervalKind::Fixed);
    lengths->SetFixedInterval(50);
    const MxVarId no = Key(vkIndividuals, msSum), frq = Key(vkFrequency, msSum);
    a->Axis(2)->AddVariable(no, QString(), false);
    a->Axis(2)->AddVariable(frq, QString(), false);
    a->RunAnalysis();
    const struct
    {
        const char* length;
        double no, frq;
    } cases[] = {{"250", 4, 2}, {"200", 3, 1}, {"100", 8, 2}, {"150", 4, 1}, {"300", 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_DOUBLE_EQ(f.Cell(no, "", c.length), c.no);
        EXPECT_DOUBLE_EQ(f.Cell(frq, "", c.length), c.frq);
    }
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
        SetLengths(f, {199.99999999999997, 249.95});
        const std::unique_ptr<ScopedLocaleSettings> pin = PinLocale(locale);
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

// Classes of 10 over lengths at and near class edges, halves, negative and
// fractional lengths, in every locale: each record falls into the class of
// the text its length shows (15 digits), also where the walk takes the
// class from the stored number.  Columns are ordered: classes met later go
// in between, and the records after them must still reach the classes that
// moved.  Individuals by hand: 150: records 1 (149.99999999999997 shows
// "150"), 3 (155.5) and 9 (150.00000000000003): 1 + 3 + 1; -10: records 2
// (-0.5), 5 (-10.000000000000002 shows "-10") and 7 (-10): 2 + 2 + 4; 140:
// record 4 (144.5): 1; 10: record 8 (9.999999999999998 shows "10"): 6; the
// empty catch's 0.05 makes class 0 with none.
TEST(AnalysisRun, FixedClassesFollowTheShownLengthAtEdgesAndBelowZero)
{
    const std::initializer_list<double> lengths = {149.99999999999997, -0.5, 155.5, 144.5, -10.000000000000002,
                                                   0.05, -10, 9.999999999999998, 150.00000000000003};
    for (const char* locale : {"", "en_US", "de_DE"}) {
        SCOPED_TRACE(locale);
        SurveyFixture f;
        SetLengths(f, lengths);
        const std::unique_ptr<ScopedLocaleSettings> pin = PinLocale(locale);
        MxCatchAnalysis* a = f.NewAnalysis();
        a->Axis(0)->SetGroupField(f.Field("Species"));
        a->Axis(1)->SetGroupField(f.Field("Length"));
        a->Axis(1)->SetIntervalKind(MxIntervalKind::Fixed);
        a->Axis(1)->SetFixedInterval(10);
        const MxVarId no = Key(vkIndividuals, msSum);
        a->Axis(2)->AddVariable(no, QString(), false);
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            a->RunAnalysis();
            const struct { const char* col; double no; } cases[] = {
                {"150", 5}, {"140", 1}, {"-10", 8}, {"10", 6}, {"", 20}};
            for (const auto& c : cases)
                EXPECT_DOUBLE_EQ(f.Cell(no, "", c.col), c.no) << c.col;
            EXPECT_EQ(f.IndexOf(1, "0"), 1);
            EXPECT_EQ(a->GetGroupTable()->NumberOfGroups(1), 5);
            ExpectClassesWhereThePlainSearchFindsThem(*a);
        }
    }
}

TEST(AnalysisRun, FieldRangesTakeTheSampleFieldsOfEveryWalkedRecordAndTheRecordFieldsOfThoseTaken)
{
    // Record 9 (S5, Length 320) lies outside the query: its sample's
    // Station counts, its Length and Weight do not.  When the walk stops at
    // a sample without effort (record 7, a sample of its own with Station
    // 3), that record's Station counts and its Weight (360) does not: the
    // walk adds nothing of it.  The empty catch's zeros (record 6) are no
    // lengths or weights.
    struct Case
    {
        const char* name;
        int stationRecord;    // the record given Station 3
        int noEffortRecord;   // the record without effort; 0 for none
        const char* station;  // its range, then Length's and Weight's
        const char* length;
        const char* weight;
    };
    const Case cases[] = {
        {"record outside the query", 9, 0, "1_3", "118_262", "40_360"},
        {"walk stopped at a sample", 7, 7, "1_3", "118_262", "40_300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurveyFixture f;
        KIVBinaryDataSet& ds = *f.data->GetDataset();
        ds.SetRecNo(c.stationRecord);
        ds.Edit();
        ds.SetFieldText(f.Field("Station"), QStringLiteral("3"));
        ds.Post();
        if (c.noEffortRecord > 0) {
            // No number (0 / 0) for Weight 360, record 7's; 1 for the others.
            dynamic_cast<TDataSourceTable*>(f.data)->SetEffortExpression(
                0, QStringLiteral("(Field('Weight') - 360) / (Field('Weight') - 360)"));
        }
        MxCatchAnalysis* a = f.LayoutA();
        ASSERT_TRUE(a->GetBuildRangeInfo());
        if (c.noEffortRecord > 0)
            Messages().expect(MsgAnswer::Ok);
        a->RunAnalysis();
        if (c.noEffortRecord > 0) {
            EXPECT_EQ(Messages().askedTexts(),
                      QStringList{"The walk stopped at record 7: its sample has no effort value."});
        }
        Messages().clearAsked();
        AMxFieldRanges* ranges = a->GetFieldRanges();
        ASSERT_NE(ranges, nullptr);
        auto range = [&](const char* caption) {
            AMxFieldRangeEntry* e = ranges->GetEntry(f.Field(caption) - 1);
            return e ? (e->GetMin() + QLatin1Char('_') + e->GetMax()).toStdString() : std::string();
        };
        EXPECT_EQ(range("Station"), c.station);
        EXPECT_EQ(range("Length"), c.length);
        EXPECT_EQ(range("Weight"), c.weight);
    }
}

TEST(AnalysisRun, AnEmptyCatchAddsNoFishWhereverItsSpeciesMarkComesBack)
{
    // Record 6 (S3) is an empty catch; here it names 5 fish of 90 g, and a
    // second empty catch of 4 fish of 70 g, a sample of its own, comes
    // last: the run answers each record by its species mark, the second
    // one as the first, and neither adds fish or weight.  The other
    // records count as before (record 9 lies outside the query).
    SurveyFixture f;
    KIVBinaryDataSet& ds = *f.data->GetDataset();
    auto set = [&](const char* caption, const char* text) { ds.SetFieldText(f.Field(caption), QString::fromLatin1(text)); };
    ds.SetRecNo(6);
    ds.Edit();
    set("Number", "5");
    set("Weight", "90");
    ds.Post();
    ds.Append();
    ds.SetAsFloat(f.Field("Date"), EncodeDate(2004, 4, 3));
    set("Station", "3");
    set("Species", "0");
    set("Gear", "GN");
    set("Mesh", "60");
    set("Relative effort", "100");
    set("Duration", "1");
    set("Setting type", "0");
    set("Number", "4");
    set("Length", "0");
    set("Weight", "70");
    set("Sex", "X");
    set("Gonadal stage", "-1");
    set("Stratum", "0");
    set("Rank", "0");
    ds.Post();
    MxCatchAnalysis* a = f.LayoutA();
    const MxVarId no = Key(vkIndividuals, msSum), weight = Key(vkWeight, msSum);
    a->Axis(2)->AddVariable(weight, QString(), false);
    a->RunAnalysis();
    // As LayoutACountsIndividualsSamplesAndOccurrences: 8 of 12, 11 of 45.
    EXPECT_DOUBLE_EQ(f.Cell(no, "12", ""), 8);
    EXPECT_DOUBLE_EQ(f.Cell(no, "45", ""), 11);
    EXPECT_DOUBLE_EQ(f.Cell(no, "", ""), 19);
    // 80 + 300 + 210 + 360 of 12, 45 + 40 + 170 of 45.
    EXPECT_DOUBLE_EQ(f.Cell(weight, "12", ""), 950);
    EXPECT_DOUBLE_EQ(f.Cell(weight, "", ""), 1205);
    EXPECT_EQ(a->GetSampleCount(), 6);
    EXPECT_DOUBLE_EQ(a->GetEmptyEffortTotal(), 2);
}
