// The data set of the gear-selectivity program: reading work files, the
// gear range, the run, the combined curve and the length-probability file.
#include <cmath>
#include <functional>
#include <string>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/base/Error.h"
#include "analyses/LengthProb.h"
#include "core/base/LocaleSettings.h"
#include "selectivity/SelPlotApp.h"
#include "tests/selectivity/SelectivityData.h"
#include "tests/selectivity/WorkFiles.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

QString WriteText(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Three gears; the third caught nothing.  Rows: a semicolon row with a
// quoted catch and no total, a TAB row with a total, a row whose total
// token is only blanks after a separator, a blank line and a row whose
// class is no number (both passed over).
const QByteArray kWorkFile =
    "Lake Vansjo 2004\r\n"
    "cm\r\n"
    "SEL\r\n"
    "unused\r\n"
    "Mesh\r\n"
    "Effort\r\n"
    "3\r\n"
    "2 cm\r\n"
    "Perca fluviatilis\r\n"
    "18.000\r\n"
    "22\r\n"
    "  45,5 \r\n"
    "A label of more than twenty characters\r\n"
    "10\t42.5\t3.1\r\n"
    "8\t30,25\t2.5\t1\t2\r\n"
    "0\t0\t0\t1\t1\r\n"
    "12;3;0;\"5\"\r\n"
    "14\t4\t1\t0\t5\r\n"
    "16;2;3;0;   \r\n"
    "\r\n"
    "x;1;1;1\r\n";

TEST(SelPlotApp, ReadsAWorkFile)
{
    QTemporaryDir dir;
    MxSelPlotApp app;
    const int skipped = app.LoadFromFile(WriteText(dir, QStringLiteral("d.tbe"), kWorkFile));

    EXPECT_EQ(skipped, 1);  // the "x" row; a blank line is no row
    EXPECT_EQ(app.HeaderText, QStringLiteral("Lake Vansjo 2004"));
    EXPECT_EQ(app.LengthUnit, QStringLiteral("cm"));
    EXPECT_EQ(app.GearWord, QStringLiteral("Mesh"));
    EXPECT_EQ(app.GearValueCaption, QStringLiteral("Effort"));
    EXPECT_EQ(app.GearCount, 3);
    EXPECT_EQ(app.ClassWidth, 2);
    EXPECT_EQ(app.Species, QStringLiteral("Perca fluviatilis"));
    EXPECT_EQ(app.TotalCatch, 18);  // written with decimals, read as a number

    EXPECT_EQ(app.GearLabels.GetValue(2), QStringLiteral("45,5"));
    EXPECT_EQ(app.GearLabels.GetValue(3), QStringLiteral("A label of more than"));
    EXPECT_EQ(app.GearSizes.At(1), 22);
    EXPECT_EQ(app.GearSizes.At(2), 45.5);  // a decimal comma reads too
    EXPECT_EQ(app.GearSizes.At(3), 0);     // not a number

    // "10 TAB 42.5 TAB 3.1": the last text serves both intensity factors.
    EXPECT_EQ(app.GearTotals.At(1), 10);
    EXPECT_EQ(app.MeanLengths.At(1), 42.5);
    EXPECT_EQ(app.LengthSDs.At(1), 3.1);
    EXPECT_EQ(app.IntensityFactors1.At(1), 3.1);
    EXPECT_EQ(app.IntensityFactors2.At(1), 3.1);
    EXPECT_EQ(app.MeanLengths.At(2), 30.25);
    EXPECT_TRUE(std::isnan(app.MeanLengths.At(3)));  // total 0
    EXPECT_TRUE(std::isnan(app.LengthSDs.At(3)));

    ASSERT_EQ(app.GetLengthClassCount(), 3);
    EXPECT_EQ(app.ClassCount, 3);
    const int classes[] = {12, 14, 16};
    const int catches[3][3] = {{3, 0, 5}, {4, 1, 0}, {2, 3, 0}};
    const int totals[] = {8, 5, 5};
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(app.LengthClasses.At(c), classes[c - 1]) << c;
        EXPECT_EQ(app.ClassTotals.At(c), totals[c - 1]) << c;
        for (int g = 1; g <= 3; ++g)
            EXPECT_EQ(app.Catches.GetValue(c, g), catches[c - 1][g - 1]) << c << " " << g;
    }

    // Gear 3 caught nothing and lies at the end: the range is 1..2.
    EXPECT_EQ(app.FirstGear, 1);
    EXPECT_EQ(app.LastGear, 2);
    EXPECT_EQ(app.UsedGearCount, 2);
    EXPECT_EQ(app.CutLevel, 0.1);
    app.SetLastGear(0);
    EXPECT_EQ(app.UsedGearCount, 0);
}

// A file that is no work file empties the data set; one that cannot be
// read leaves it as it was.
TEST(SelPlotApp, AFileThatIsNoWorkFileLeavesAnEmptyDataSet)
{
    QTemporaryDir dir;
    MxSelPlotApp app;
    app.LoadFromFile(WriteText(dir, QStringLiteral("d.tbe"), kWorkFile));
    ASSERT_EQ(app.GearCount, 3);

    QByteArray other = kWorkFile;
    other.replace("SEL", "XYZ");
    app.LoadFromFile(WriteText(dir, QStringLiteral("other.tbe"), other));
    EXPECT_EQ(app.GearCount, 0);
    EXPECT_EQ(app.GearLabels.Count(), 0);
    EXPECT_EQ(app.Species, QString());
    EXPECT_EQ(app.GetLengthClassCount(), 0);
    EXPECT_EQ(app.FirstGear, 1);
    EXPECT_EQ(app.LastGear, 1);

    app.LoadFromFile(WriteText(dir, QStringLiteral("d.tbe"), kWorkFile));
    QByteArray badWidth = kWorkFile;
    badWidth.replace("2 cm\r\n", "two\r\n");
    EXPECT_THROW(app.LoadFromFile(WriteText(dir, QStringLiteral("bad.tbe"), badWidth)), MxException);
    EXPECT_THROW(app.LoadFromFile(dir.filePath(QStringLiteral("missing.tbe"))), MxException);
    EXPECT_EQ(app.GearCount, 3);
    EXPECT_EQ(app.ClassWidth, 2);
    EXPECT_EQ(app.GetLengthClassCount(), 3);
}

TEST(SelPlotApp, NoGearWithACatchSelectsEveryGear)
{
    QTemporaryDir dir;
    QByteArray text = kWorkFile;
    text.replace("10\t42.5\t3.1\r\n8\t30,25", "0\t42.5\t3.1\r\n0\t30,25");
    MxSelPlotApp app;
    app.LoadFromFile(WriteText(dir, QStringLiteral("d.tbe"), text));
    EXPECT_EQ(app.FirstGear, 1);
    EXPECT_EQ(app.LastGear, 3);
}

// Combined curve 0.1, 0.3, 0.5, 0.4, 0.2 over classes 10..18 (width 2,
// cm), maximum 0.5 at class index 3, cut level 0.1, as a converged run
// leaves it.
void SetExampleCurve(MxSelPlotApp& app)
{
    app.RunStatus = kRunConverged;
    app.Species = QStringLiteral("0123_0123");
    app.HeaderText = QStringLiteral("0123 to 0123");
    app.ClassWidth = 2;
    app.LengthUnit = QStringLiteral("cm");
    const double curve[] = {0.1, 0.3, 0.5, 0.4, 0.2};
    for (int c = 1; c <= 5; ++c) {
        app.LengthClasses.SetValue(c, 8 + 2 * c);
        app.CombinedSelectivity.SetValue(c, curve[c - 1]);
    }
    const MxSelPlotApp::Maximum maximum = MxSelPlotApp::FindMaximum(app.CombinedSelectivity, 5);
    app.CombinedMaximum = maximum.Value;
    app.MaximumClass = maximum.Index;
}

TEST(SelPlotApp, WritesTheLengthProbabilityFileByteForByte)
{
    ScopedLocaleSettings comma(QStringLiteral("de_DE"));
    QTemporaryDir dir;
    MxSelPlotApp app;
    SetExampleCurve(app);
    EXPECT_EQ(app.MaximumClass, 3);
    EXPECT_EQ(app.ProposedProbabilityFileName(), QStringLiteral("S_0123_0123_2_cm.sel"));

    const QString path = dir.filePath(QStringLiteral("S_0123_0123_2_cm.sel"));
    ScriptedMessageService::current().expectSaveFile(path);
    ASSERT_TRUE(app.SaveProbabilities());
    const FilePrompt prompt = ScriptedMessageService::current().prompts().constLast();
    EXPECT_EQ(prompt.title, QStringLiteral("Save length probabilities as"));
    EXPECT_EQ(prompt.name, QStringLiteral("S_0123_0123_2_cm.sel"));
    EXPECT_EQ(prompt.defaultExt, QStringLiteral("sel"));
    const QByteArray head =
        "Gear selectivity probabilities by length groups\r\n"
        "0123_0123\r\n"
        "0123 to 0123\r\n"
        "2\tcm\r\n"
        "0.10000\r\n"
        "10\t0.20000\r\n"
        "12\t0.60000\r\n"
        "14\t1.00000\r\n";
    EXPECT_EQ(ReadBytes(path), head + "16\t1\r\n18\t1\r\n");

    app.IncludeDescendingLeg = true;
    app.WriteProbabilities(path);
    EXPECT_EQ(ReadBytes(path), head + "16\t0.80000\r\n18\t0.40000\r\n");

    // A '/' in the species would make a folder of the proposed name.
    app.Species = QStringLiteral("Cod/Haddock");
    EXPECT_EQ(app.ProposedProbabilityFileName(), QStringLiteral("S_Cod_Haddock_2_cm.sel"));
}

TEST(SelPlotApp, WithoutAPositiveMaximumNothingIsSavedOrScaled)
{
    QTemporaryDir dir;
    MxSelPlotApp app;
    app.RunStatus = kRunConverged;
    app.LengthClasses.SetValue(1, 10);
    app.CombinedSelectivity.SetValue(1, 0);
    app.IncludeDescendingLeg = true;
    ScriptedMessageService::current().expect(MsgAnswer::Ok);
    EXPECT_FALSE(app.SaveProbabilities());
    EXPECT_EQ(ScriptedMessageService::current().askedTexts(),
              QStringList{QStringLiteral("No length class has a positive selectivity. Nothing to save.")});
    EXPECT_EQ(app.GetRelativeSelectivity(1, true, false), 1);
}

TEST(SelPlotApp, RelativeSelectivity)
{
    MxSelPlotApp app;
    SetExampleCurve(app);
    struct Case {
        int lengthClass;
        bool leg;
        bool cut;
        double expected;
    } cases[] = {
        {1, false, false, 0.2},  // 0.1 / 0.5
        {2, false, false, 0.6},
        {3, false, false, 1.0},
        {4, false, false, 1.0},  // beyond the maximum class, leg excluded
        {4, true, false, 0.8},
        {5, true, false, 0.4},
        {1, false, true, 0.2},   // above the cut level 0.1
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(app.GetRelativeSelectivity(c.lengthClass, c.leg, c.cut), c.expected) << c.lengthClass;
    app.CutLevel = 0.2;
    EXPECT_EQ(app.GetRelativeSelectivity(1, false, true), 1);  // at the cut level
}

TEST(SelPlotApp, FindMaximumKeepsTheFirstOfEqualValues)
{
    FloatArray values;
    for (double v : {0.0, 0.4, 0.4, 0.1})
        values.SetValue(values.GetCount() + 1, v);
    const auto found = MxSelPlotApp::FindMaximum(values, 4);
    EXPECT_EQ(found.Value, 0.4);
    EXPECT_EQ(found.Index, 2);
    FloatArray zeros;
    zeros.SetCount(3);
    const auto none = MxSelPlotApp::FindMaximum(zeros, 3);
    EXPECT_EQ(none.Value, 0);
    EXPECT_EQ(none.Index, 2147483647);
}

// The two-mesh data of the engine tests as a data set of three gears, the
// middle one with intensity factor 1 of 0.
void LoadTwoMeshes(MxSelPlotApp& app)
{
    const CatchData data = TwoMeshData();
    app.GearCount = 2;
    app.ClassWidth = 2;
    for (int g = 1; g <= 2; ++g) {
        app.GearSizes.SetValue(g, data.sizes[g - 1]);
        app.GearTotals.SetValue(g, 1);
        app.IntensityFactors1.SetValue(g, g == 2 ? 0.0 : 1.0);
        app.IntensityFactors2.SetValue(g, 1);
    }
    for (int c = 1; c <= int(data.midpoints.size()); ++c) {
        app.LengthClasses.SetValue(c, int(data.midpoints[c - 1]) - 1);  // midpoint = class + 1
        for (int g = 1; g <= 2; ++g)
            app.Catches.SetValue(c, g, int(data.catches[g - 1][c - 1]));
    }
    app.ClassCount = app.GetLengthClassCount();
    app.SetFirstGear(1);
    app.SetLastGear(2);
}

TEST(SelPlotApp, ARunFitsTheSameWhetherItIsTheFirstOrTheSecond)
{
    MxSelPlotApp app;
    LoadTwoMeshes(app);
    app.RunEstimation();
    ASSERT_EQ(app.RunStatus, 0);
    const auto first = app.Engine.Estimates();
    // The zero factor counts as 1 from the first run on.
    EXPECT_EQ(app.Engine.FishingIntensity(2), 1);
    EXPECT_GT(app.RSquared, 0);
    EXPECT_GT(app.CombinedMaximum, 0);
    app.RunEstimation();
    EXPECT_EQ(app.Engine.Estimates(), first);

    // The combined curve is the sum of the two gears' selection curves.
    for (int c = 1; c <= app.ClassCount; ++c)
        EXPECT_NEAR(app.CombinedSelectivity.At(c),
                    double(app.Engine.SelectivityAt(1, c) + app.Engine.SelectivityAt(2, c)), 1e-12);
}

// The two meshes 5 and 6 over the classes 15..27 (midpoints 16..28) under
// the normal-scale model.  Reference values from R:
//   k1 4.203665, k2 0.675591 (optim of the Poisson likelihood);
//   probabilities = sum over m = 5, 6 of exp(-(l - k1 m)^2 / (2 (k2 m)^2))
//   at l = 16..28, over their maximum (class index 4).
TEST(SelPlotApp, TheTwoMeshRunMatchesTheReferenceFit)
{
    QTemporaryDir dir;
    MxSelPlotApp app;
    LoadTwoMeshes(app);
    app.RunEstimation();
    ASSERT_EQ(app.RunStatus, 0);
    EXPECT_NEAR(double(app.Engine.Estimates()[0]), 4.203665, 1e-5);
    EXPECT_NEAR(double(app.Engine.Estimates()[1]), 0.675591, 1e-5);
    EXPECT_NEAR(app.RSquared, 0.9954576, 1e-6);
    EXPECT_EQ(app.MaximumClass, 4);

    const double excluded[] = {0.24107, 0.51865, 0.82458, 1.0, 1, 1, 1};
    const double included[] = {0.24107, 0.51865, 0.82458, 1.0, 0.96750, 0.78139, 0.53848};
    for (int c = 1; c <= 7; ++c) {
        EXPECT_NEAR(app.GetRelativeSelectivity(c, false, false), excluded[c - 1], 1e-5) << c;
        EXPECT_NEAR(app.GetRelativeSelectivity(c, true, false), included[c - 1], 1e-5) << c;
    }
    const QString path = dir.filePath(QStringLiteral("d1.sel"));
    app.WriteProbabilities(path);
    const QList<QByteArray> lines = ReadBytes(path).split('\n');
    ASSERT_GE(lines.size(), 12);
    EXPECT_EQ(lines.at(5), "15\t0.24107\r");
    EXPECT_EQ(lines.at(8), "21\t1.00000\r");
    EXPECT_EQ(lines.at(9), "23\t1\r");
}

// The work file the analysis export writes (its golden file, in both
// decimal separators) reads back to what was written.
TEST(SelPlotApp, ReadsTheGoldenWorkFileOfTheExport)
{
    for (const char* name : {"workfile.tbe", "workfile_comma.tbe"}) {
        MxSelPlotApp app;
        app.LoadFromFile(QStringLiteral(MORVEX_TEST_DATA_DIR "/exports/") + QLatin1String(name));
        SCOPED_TRACE(name);
        EXPECT_EQ(app.GearCount, 2);
        EXPECT_EQ(app.ClassWidth, 1);
        EXPECT_EQ(app.LengthUnit, QStringLiteral("cm"));
        EXPECT_EQ(app.GearWord, QStringLiteral("Mesh"));
        EXPECT_EQ(app.GearValueCaption, QStringLiteral("set"));
        EXPECT_EQ(app.Species, QStringLiteral("0123_0123"));
        EXPECT_EQ(app.TotalCatch, 18);
        EXPECT_EQ(app.GearLabels.GetValue(1), QStringLiteral("50"));
        EXPECT_EQ(app.GearSizes.At(2), 60);
        EXPECT_EQ(app.GearTotals.At(1), 10);
        EXPECT_EQ(app.GearTotals.At(2), 8);
        EXPECT_NEAR(app.MeanLengths.At(1), 20.9, 1e-12);
        EXPECT_NEAR(app.MeanLengths.At(2), 22.25, 1e-12);
        EXPECT_NEAR(app.LengthSDs.At(1), 0.738, 1e-12);
        EXPECT_NEAR(app.LengthSDs.At(2), 0.707, 1e-12);
        EXPECT_EQ(app.IntensityFactors1.At(1), 2);
        EXPECT_EQ(app.IntensityFactors2.At(2), 1);
        ASSERT_EQ(app.GetLengthClassCount(), 4);
        const int catches[4][2] = {{3, 0}, {5, 1}, {2, 4}, {0, 3}};
        const int totals[] = {3, 6, 6, 3};
        for (int c = 1; c <= 4; ++c) {
            EXPECT_EQ(app.LengthClasses.At(c), 19 + c);
            EXPECT_EQ(app.ClassTotals.At(c), totals[c - 1]);
            for (int g = 1; g <= 2; ++g)
                EXPECT_EQ(app.Catches.GetValue(c, g), catches[c - 1][g - 1]);
        }
        EXPECT_EQ(app.FirstGear, 1);
        EXPECT_EQ(app.LastGear, 2);
        EXPECT_EQ(app.CutLevel, 0.1);
    }
}

// Variants of the D1 work file and what each reads to.  D1's catches by
// class row, gears 5 and 6.
const int kD1Catches[7][2] = {{2, 1}, {10, 3}, {25, 10}, {30, 22}, {18, 28}, {6, 20}, {2, 8}};

void ExpectD1Catches(MxSelPlotApp& app)
{
    ASSERT_EQ(app.GetLengthClassCount(), 7);
    for (int c = 1; c <= 7; ++c) {
        EXPECT_EQ(app.LengthClasses.At(c), 13 + 2 * c) << c;
        EXPECT_EQ(app.ClassTotals.At(c), kD1Catches[c - 1][0] + kD1Catches[c - 1][1]) << c;
        for (int g = 1; g <= 2; ++g)
            EXPECT_EQ(app.Catches.GetValue(c, g), kD1Catches[c - 1][g - 1]) << c << " " << g;
    }
}

TEST(SelPlotApp, ReaderEdgeCasesOnD1)
{
    struct Case
    {
        const char* name;
        QByteArray from, to;  // replaced in D1
        int skipped;
        std::function<void(MxSelPlotApp&)> check;
        // A file no catch data can be: its message; the data set keeps D1.
        const char* refusal = nullptr;
    };
    const auto refused = [](const char* name, QByteArray from, QByteArray to, const char* message) {
        return Case{name, std::move(from), std::move(to), 0, {}, message};
    };
    const Case cases[] = {
        {"as written", "", "", 0,
         [](MxSelPlotApp& app) {
             ExpectD1Catches(app);
             EXPECT_EQ(app.TotalCatch, 185);
             EXPECT_EQ(app.GearSizes.At(1), 5);
             EXPECT_EQ(app.GearSizes.At(2), 6);
             EXPECT_EQ(app.FirstGear, 1);
             EXPECT_EQ(app.LastGear, 2);
         }},
        {"value line of three numbers", "93.000\t21.677\t2.472\t1.000\t1.000\t0.000", "10\t42.5\t3.1", 0,
         [](MxSelPlotApp& app) {
             EXPECT_EQ(app.GearTotals.At(1), 10);
             EXPECT_EQ(app.MeanLengths.At(1), 42.5);
             EXPECT_EQ(app.LengthSDs.At(1), 3.1);
             EXPECT_EQ(app.IntensityFactors1.At(1), 3.1);
             EXPECT_EQ(app.IntensityFactors2.At(1), 3.1);
         }},
        {"label of 25 characters", "5\r\n6\r\n", "  Mesh five    5 cm wide.\r\n6\r\n", 0,
         [](MxSelPlotApp& app) {
             EXPECT_EQ(app.GearLabels.GetValue(1), QStringLiteral("Mesh five    5 cm"));
             EXPECT_EQ(app.GearSizes.At(1), 0);
         }},
        {"semicolons, quotes and no total", "19\t25.000\t10.000", "19;25;\"10\"", 0,
         [](MxSelPlotApp& app) { ExpectD1Catches(app); }},
        {"separator and blanks after the last catch", "21\t30.000\t22.000", "21\t30\t22\t   ", 0,
         [](MxSelPlotApp& app) { ExpectD1Catches(app); }},
        {"zero total of the first gear", "93.000\t21.677", "0\t21.677", 0,
         [](MxSelPlotApp& app) {
             EXPECT_EQ(app.FirstGear, 2);
             EXPECT_EQ(app.LastGear, 2);
             EXPECT_EQ(app.UsedGearCount, 1);
             EXPECT_TRUE(std::isnan(app.MeanLengths.At(1)));
         }},
        {"zero total of the last gear", "92.000\t23.587", "0\t23.587", 0,
         [](MxSelPlotApp& app) {
             EXPECT_EQ(app.FirstGear, 1);
             EXPECT_EQ(app.LastGear, 1);
         }},
        // Labels that are no numbers do not cost the catches.
        {"labels G5 and G6", "5\r\n6\r\n", "G5\r\nG6\r\n", 0,
         [](MxSelPlotApp& app) {
             ExpectD1Catches(app);
             EXPECT_EQ(app.GearSizes.At(2), 0);
         }},
        {"label 5,5", "5\r\n6\r\n", "5,5\r\n6\r\n", 0,
         [](MxSelPlotApp& app) { EXPECT_EQ(app.GearSizes.At(1), 5.5); }},
        // A row without a class must not overwrite the row before it.
        {"blank line between rows and at the end", "19\t25.000", "\r\n19\t25.000", 0,
         [](MxSelPlotApp& app) { ExpectD1Catches(app); }},
        {"row without a class", "19\t25.000", "x\t1\t2\r\n19\t25.000", 1,
         [](MxSelPlotApp& app) { ExpectD1Catches(app); }},
        {"class total equal to the catches", "27\t2.000\t8.000", "27\t2\t8\t10", 0,
         [](MxSelPlotApp& app) {
             ExpectD1Catches(app);
             EXPECT_EQ(app.ClassTotals.At(7), 10);
         }},
        // Judged by what the bytes hold: an editor's byte order mark is no
        // text, and an older single-byte file keeps its letters.
        {"UTF-8 with a byte order mark", "D1 test", "\xef\xbb\xbf" "D1 test", 0,
         [](MxSelPlotApp& app) {
             EXPECT_EQ(app.HeaderText, QStringLiteral("D1 test species"));
             ExpectD1Catches(app);
         }},
        {"UTF-8 species", "D1\r\n", "Bl\xc3\xa5" "D1\r\n", 0,
         [](MxSelPlotApp& app) { EXPECT_EQ(app.Species, QStringLiteral("Bl\u00e5" "D1")); }},
        {"Latin-1 species", "D1\r\n", "Bl\xe5" "D1\r\n", 0,
         [](MxSelPlotApp& app) {
             EXPECT_EQ(app.Species, QStringLiteral("Bl\u00e5" "D1"));
             ExpectD1Catches(app);
         }},
        refused("negative catch", "19\t25.000", "19\t-25",
                "Line 17 of \"d1.tbe\": the catch of gear 1 \"-25\" is negative. The file was not read."),
        refused("catch beyond the whole numbers", "21\t30.000\t22.000", "21\t30.000\t3e9",
                "Line 18 of \"d1.tbe\": the catch of gear 2 \"3e9\" is larger than 2147483647. "
                "The file was not read."),
        // A token is read whole: cut to ten characters this one would pass
        // for a tenth of itself.
        refused("catch of eleven digits", "21\t30.000\t22.000", "21\t30.000\t12345678901.000",
                "Line 18 of \"d1.tbe\": the catch of gear 2 \"12345678901.000\" is larger than 2147483647. "
                "The file was not read."),
        refused("catch that is no number", "23\t18.000\t28.000", "23\t18.000\tmany",
                "Line 19 of \"d1.tbe\": the catch of gear 2 \"many\" is no number. The file was not read."),
        refused("missing catch", "25\t6.000\t20.000", "25\t6.000",
                "Line 20 of \"d1.tbe\": the catch of gear 2 is missing. The file was not read."),
        refused("negative class total", "27\t2.000\t8.000", "27\t2.000\t8.000\t-10",
                "Line 21 of \"d1.tbe\": the class total \"-10\" is negative. The file was not read."),
        refused("catches beyond the whole numbers together", "15\t2.000\t1.000", "15\t2000000000\t2000000000",
                "Line 15 of \"d1.tbe\": the catches add up to 4000000000, more than 2147483647. "
                "The file was not read."),
        refused("class beyond the whole numbers", "15\t2.000", "1e12\t2.000",
                "Line 15 of \"d1.tbe\": the length class \"1e12\" is beyond 2147483647. The file was not read."),
        // Rounded into the whole-number matrix, 2.5 fish read as 2.
        refused("a fraction of a fish", "19\t25.000\t10.000", "19\t25.000\t2.5",
                "Line 17 of \"d1.tbe\": the catch of gear 2 \"2.5\" is not a whole number of fish. "
                "The file was not read."),
        refused("negative length class", "15\t2.000", "-18\t2.000",
                "Line 15 of \"d1.tbe\": the length class \"-18\" is not a whole length between 0 and 100000. "
                "The file was not read."),
        refused("length class of the largest whole number", "27\t2.000", "2147483647\t2.000",
                "Line 21 of \"d1.tbe\": the length class \"2147483647\" is not a whole length between 0 and "
                "100000. The file was not read."),
        refused("length class given twice", "23\t18.000", "19\t18.000",
                "Line 19 of \"d1.tbe\": the length class 19 was given on line 17 already. The file was not read."),
        refused("a catch column more than the gears", "27\t2.000\t8.000", "27\t2.000\t8.000\t10\t4",
                "Line 21 of \"d1.tbe\": the row holds \"4\" after the catches of its 2 gears and the class "
                "total. The file was not read."),
        // Read as the class total, an extra catch column in a file written
        // without totals passed without a word.
        refused("a catch column more than the gears, no totals", "27\t2.000\t8.000", "27\t2.000\t8.000\t4",
                "Line 21 of \"d1.tbe\": the class total \"4\" is not 10, the sum of the catches of its 2 gears. "
                "The file was not read."),
        refused("gear count that is no number", "set\r\n2\r\n", "set\r\ntwo\r\n",
                "Line 7 of \"d1.tbe\": the number of gears \"two\" is not a whole number of 0 or more. "
                "The file was not read."),
        refused("negative gear count", "set\r\n2\r\n", "set\r\n-2\r\n",
                "Line 7 of \"d1.tbe\": the number of gears \"-2\" is not a whole number of 0 or more. "
                "The file was not read."),
        refused("no class width", "set\r\n2\r\n2\r\n", "set\r\n2\r\nwide\r\n",
                "Line 8 of \"d1.tbe\": the line \"wide\" does not start with the length class width. "
                "The file was not read."),
        refused("total catch that is no number", "185.000", "many",
                "Line 10 of \"d1.tbe\": the total catch \"many\" is no number. The file was not read."),
        refused("missing total catch", "D1\r\n185.000\r\n", "D1\r\n\r\n",
                "Line 10 of \"d1.tbe\": the total catch is missing. The file was not read."),
        refused("gear total that is no number", "93.000\t21.677", "ninety\t21.677",
                "Line 13 of \"d1.tbe\": the total of gear 1 \"ninety\" is no number. The file was not read."),
        refused("empty value line", "93.000\t21.677\t2.472\t1.000\t1.000\t0.000", "",
                "Line 13 of \"d1.tbe\": the total of gear 1 is missing. The file was not read."),
        refused("length SD that is no number", "23.587\t2.594", "23.587\tn/a",
                "Line 14 of \"d1.tbe\": the length SD of gear 2 \"n/a\" is no number. The file was not read."),
        refused("value line ending in a TAB", "92.000\t23.587\t2.594\t1.000\t1.000\t0.000", "92.000\t",
                "Line 14 of \"d1.tbe\": the mean length of gear 2 is missing. The file was not read."),
        refused("negative intensity factor", "2.594\t1.000", "2.594\t-1.000",
                "Line 14 of \"d1.tbe\": the intensity factor 1 of gear 2 \"-1.000\" is negative. "
                "The file was not read."),
        refused("mesh of 1e300", "5\r\n6\r\n", "5\r\n1e300\r\n",
                "Line 12 of \"d1.tbe\": the gear size \"1e300\" is not between 0 and 100000. "
                "The file was not read."),
        refused("class width 0", "set\r\n2\r\n2\r\n", "set\r\n2\r\n0\r\n",
                "Line 8 of \"d1.tbe\": the length class width 0 is not a positive whole number. "
                "The file was not read."),
        refused("class width -2", "set\r\n2\r\n2\r\n", "set\r\n2\r\n-2 cm\r\n",
                "Line 8 of \"d1.tbe\": the length class width -2 is not a positive whole number. "
                "The file was not read."),
        // Refused before anything is made for 200000 gears.
        refused("more gears than the file has lines for", "set\r\n2\r\n", "set\r\n200000\r\n",
                "Line 7 of \"d1.tbe\": the number of gears 200000 needs 400010 lines before the catch rows, "
                "but the file holds only 21 lines. The file was not read."),
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray text = kD1WorkFile;
        if (!c.from.isEmpty()) {
            ASSERT_TRUE(text.contains(c.from));
            text.replace(c.from, c.to);
        }
        if (QByteArray(c.name).startsWith("blank line"))
            text += "\r\n";
        MxSelPlotApp app;
        if (c.refusal) {
            app.LoadFromFile(WriteWorkFile(dir, QStringLiteral("d1.tbe"), kD1WorkFile));
            const QString path = WriteWorkFile(dir, QStringLiteral("d1.tbe"), text);
            try {
                app.LoadFromFile(path);
                ADD_FAILURE() << "read";
            } catch (const MxException& e) {
                EXPECT_EQ(e.message(), QString::fromUtf8(c.refusal).replace("d1.tbe", path));
            }
            ExpectD1Catches(app);
            EXPECT_EQ(app.GearCount, 2);
            EXPECT_EQ(app.ClassWidth, 2);
            continue;
        }
        EXPECT_EQ(app.LoadFromFile(WriteWorkFile(dir, QStringLiteral("d1.tbe"), text)), c.skipped);
        c.check(app);
    }
}

// D1 read from its work file, fitted under the normal-scale model, written
// as a length-probability file and read back by the length analyses.
// R 4.2: glm(cbind(n1, n2) ~ 0 + l + I(l^2), binomial) gives k1 4.203665,
// k2 0.675591; the probabilities are sum over m = 5, 6 of
// exp(-(l - k1 m)^2 / (2 (k2 m)^2)) at l = 16..28 over their maximum.
TEST(SelPlotApp, D1ProbabilitiesReadBackByTheLengthAnalyses)
{
    ScopedLocaleSettings pinned(QStringLiteral("en_US"));
    QTemporaryDir dir;
    MxSelPlotApp app;
    app.LoadFromFile(WriteWorkFile(dir, QStringLiteral("d1.tbe"), kD1WorkFile));
    app.RunEstimation();
    ASSERT_EQ(app.RunStatus, 0);
    EXPECT_NEAR(double(app.Engine.Estimates()[0]), 4.203665, 1e-6);
    EXPECT_NEAR(double(app.Engine.Estimates()[1]), 0.675591, 1e-6);
    EXPECT_EQ(app.MaximumClass, 4);
    EXPECT_EQ(app.ProposedProbabilityFileName(), QStringLiteral("S_D1_2_cm.sel"));

    const QString path = dir.filePath(app.ProposedProbabilityFileName());
    app.WriteProbabilities(path);
    MxLengthProb file;
    file.ReadSelectivityFile(path);
    EXPECT_EQ(file.Species(), QStringLiteral("D1"));
    EXPECT_EQ(file.ClassWidth(), 2);
    EXPECT_EQ(file.LengthUnit(), QStringLiteral("cm"));
    EXPECT_EQ(file.Probabilities().CutLevel(), 0.1);
    ASSERT_EQ(file.Probabilities().Count(), 7);
    // The classes beyond the maximum are written as "1": nothing to divide.
    const double expected[] = {0.24107, 0.51865, 0.82458, 1, 1, 1, 1};
    for (int c = 0; c < 7; ++c) {
        EXPECT_NEAR(SelectivityProbability(file.Probabilities(), QString::number(15 + 2 * c)),
                    expected[c], 1e-5)
            << 15 + 2 * c;
    }
}

// Gamma on D1.  With two meshes the gamma curve's likelihood is that of a
// binomial glm in l (R 4.2: glm(cbind(n1, n2) ~ l, binomial), converted to
// k = (1/m2 - 1/m1) / b, alpha as in the engine tests): k 0.112485 (the
// minimizer ends at -0.112485; the curve uses |k|), alpha 37.849481.
TEST(SelPlotApp, GammaOnD1ReportsTheAbsoluteK)
{
    ScopedLocaleSettings pinned(QStringLiteral("en_US"));
    MxSelPlotApp app;
    ReadAndRun(app, kD1WorkFile, kGammaModel);
    ASSERT_EQ(app.RunStatus, 0);
    EXPECT_EQ(MxSelPlotApp::GetParameterName(kGammaModel, 0), QStringLiteral("k"));
    EXPECT_EQ(app.GetParameterText(0), QStringLiteral("0.112"));
    EXPECT_EQ(MxSelPlotApp::GetParameterName(kGammaModel, 1), QStringLiteral("Alpha"));
    EXPECT_EQ(app.GetParameterText(1), QStringLiteral("37.849"));
    EXPECT_EQ(app.GetParameterText(2), QString());
}

// The six-mesh two-mode catch as a work file: the bi-modal estimate is the
// maximum likelihood fit, not the lower maximum the grid's start ends at.
// R 4.2 optim from 100 starts (reference/bimodal_second_start.R): 4.127647,
// 0.156562, 6.013152, 0.254313, 0.502765.
TEST(SelPlotApp, BimodalEstimateOfATwoModeWorkFile)
{
    ScopedLocaleSettings pinned(QStringLiteral("en_US"));
    MxSelPlotApp app;
    ReadAndRun(app, WorkFileOf(TwoModeData(), "Two modes"), kBimodalModel);
    EXPECT_EQ(app.UsedGearCount, 6);
    EXPECT_EQ(app.RunStatus, 0);
    EXPECT_TRUE(ScriptedMessageService::current().asked().isEmpty());
    const char* texts[] = {"4.128", "0.157", "6.013", "0.254", "0.503"};
    for (int q = 0; q < 5; ++q)
        EXPECT_EQ(app.GetParameterText(q), QString::fromLatin1(texts[q])) << q;
}

TEST(SelPlotApp, ARunOfOneGearShowsNoEarlierRun)
{
    MxSelPlotApp app;
    LoadTwoMeshes(app);
    app.RunEstimation();
    ASSERT_EQ(app.RunStatus, 0);
    app.SetLastGear(1);
    app.RunEstimation();
    EXPECT_EQ(app.RunStatus, MxSelPlotApp::kNoRun);
    EXPECT_EQ(app.RSquared, 0);
    EXPECT_EQ(app.CombinedMaximum, 0);
    EXPECT_EQ(app.CombinedSelectivity.GetCount(), 0);
    EXPECT_TRUE(ScriptedMessageService::current().asked().isEmpty());
    MxSelPlotApp::ShowRunError(MxSelPlotApp::kNoRun);  // silent too
}

// A run that fails leaves nothing to save: the engine still holds the
// estimates of the run before (D1's), and a combined curve made of them
// would be written for Morvex2 to correct this file's catches by.
TEST(SelPlotApp, AFailedRunLeavesNoCurveToSave)
{
    QTemporaryDir dir;
    MxSelPlotApp app;
    app.LoadFromFile(WriteWorkFile(dir, QStringLiteral("d1.tbe"), kD1WorkFile));
    app.RunEstimation();
    ASSERT_EQ(app.RunStatus, 0);
    ASSERT_TRUE(app.HasCombinedCurve());

    // One length class: the run's error box, no results.
    const qsizetype rows = kD1WorkFile.indexOf("17\t");
    app.LoadFromFile(WriteWorkFile(dir, QStringLiteral("one.tbe"), kD1WorkFile.left(rows)));
    ScriptedMessageService& messages = ScriptedMessageService::current();
    messages.expect(MsgAnswer::Ok);
    app.RunEstimation();
    EXPECT_EQ(messages.askedTexts(),
              QStringList{"At least 2 length classes are required to run selectivity."});
    EXPECT_EQ(app.RunStatus, MxSelPlotApp::kNoRun);
    EXPECT_FALSE(app.HasCombinedCurve());
    EXPECT_EQ(app.CombinedSelectivity.GetCount(), 0);
    EXPECT_EQ(app.RunRefusal(),
              QStringList{"Not estimable: At least 2 length classes are required to run selectivity."});
    messages.expect(MsgAnswer::Ok);
    EXPECT_FALSE(app.SaveProbabilities());
    EXPECT_EQ(messages.askedTexts().last(),
              QStringLiteral("No selectivity has been estimated. Nothing to save."));
    EXPECT_TRUE(messages.prompts().isEmpty());
}

// Three meshes that caught one length distribution tell nothing of
// selection: the log-normal likelihood rises without end (the fit ran to mu1
// 21367, sigma 139, a combined maximum of 5.1e-46, and offered it for
// saving), and five bi-modal parameters for two meshes climb to modes far
// beyond the lengths caught.  Each is out of range, with its box, and
// nothing can be saved; a run that did not converge cannot be saved either.
TEST(SelPlotApp, DegenerateFitsAreOutOfRangeAndNotSaved)
{
    const QByteArray sameDistribution = "Same\r\ncm\r\nSEL\r\n\r\nMesh\r\nset\r\n3\r\n2\r\nS\r\n0\r\n5\r\n6\r\n7\r\n"
                                        "93\t0\t0\t1\t1\r\n93\t0\t0\t1\t1\r\n93\t0\t0\t1\t1\r\n"
                                        "15\t2\t2\t2\r\n17\t10\t10\t10\r\n19\t25\t25\t25\r\n21\t30\t30\t30\r\n"
                                        "23\t18\t18\t18\r\n25\t6\t6\t6\r\n27\t2\t2\t2\r\n";
    const struct
    {
        const char* what;
        QByteArray file;
        int model;
        std::uint8_t status;
        QString box;
    } cases[] = {
        {"one length distribution, log-normal", sameDistribution, 2, kRunOutOfRange,
         QStringLiteral("Parameter estimates out of range")},
        {"two meshes, bi-modal", kD1WorkFile, kBimodalModel, kRunNotConverged,
         QStringLiteral("# Iterations has exceeded 200.\nModel fit has not converged")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MxSelPlotApp app;
        ScriptedMessageService& messages = ScriptedMessageService::current();
        messages.expect(MsgAnswer::Ok);
        ReadAndRun(app, c.file, c.model);
        EXPECT_EQ(app.RunStatus, c.status);
        EXPECT_EQ(messages.askedTexts().last(), c.box);
        EXPECT_FALSE(app.HasCombinedCurve());
        messages.expect(MsgAnswer::Ok);
        EXPECT_FALSE(app.SaveProbabilities());
        EXPECT_EQ(messages.askedTexts().last(),
                  QStringLiteral("The last estimate has no valid selectivity curve. Nothing to save."));
        EXPECT_TRUE(messages.prompts().isEmpty());
    }
}

// Catches whose likelihood has no maximum (disjoint catches of two meshes,
// three fish in three classes, net numbers standing in as sizes) ran to
// status 0 with deviance 0, r² 1 and a curve that could be saved; so did
// the bi-modal run of three meshes with one catch.  Every
// model's run is refused now, with its box; nothing can be saved, and the
// refusal is there for the pages to say, with its reason.
TEST(SelPlotApp, CatchesWithoutAMaximumAreRefusedAndNotSaved)
{
    const struct
    {
        const char* what;
        QByteArray file;
    } cases[] = {
        {"disjoint catches", WorkFileOf(DisjointCatchData(), "Disjoint")},
        {"three fish", WorkFileOf(ThreeFishData(), "Three fish")},
        {"net numbers as sizes", WorkFileOf(NetNumberSurveyData(), "Lake")},
        {"one catch in three meshes", WorkFileOf(SameCatchesData(), "Same")},
    };
    const QString outOfRange = QStringLiteral("Parameter estimates out of range");
    const QString notConverged = QStringLiteral("# Iterations has exceeded 200.\nModel fit has not converged");
    for (const auto& c : cases) {
        for (int model = 0; model < kSelectionModelCount; ++model) {
            SCOPED_TRACE(std::string(c.what) + " model " + std::to_string(model));
            MxSelPlotApp app;
            ScriptedMessageService& messages = ScriptedMessageService::current();
            messages.clearAsked();
            messages.expect(MsgAnswer::Ok);
            ReadAndRun(app, c.file, model);
            ASSERT_TRUE(app.RunStatus == kRunOutOfRange || app.RunStatus == kRunNotConverged)
                << int(app.RunStatus);
            const bool refusedRange = app.RunStatus == kRunOutOfRange;
            EXPECT_EQ(messages.askedTexts(), QStringList{refusedRange ? outOfRange : notConverged});
            EXPECT_FALSE(app.HasCombinedCurve());
            EXPECT_EQ(app.CombinedSelectivity.GetCount(), 0);
            EXPECT_EQ(app.RSquared, 0);
            const QStringList refusal = app.RunRefusal();
            ASSERT_EQ(refusal.size(), 2) << refusal.join(QLatin1Char('|')).toStdString();
            if (refusedRange) {
                EXPECT_EQ(refusal[0], QStringLiteral("Not estimable: Parameter estimates out of range"));
                EXPECT_FALSE(refusal[1].isEmpty());
            } else {
                EXPECT_EQ(refusal, (QStringList{QStringLiteral("Not estimable: # Iterations has exceeded 200."),
                                                QStringLiteral("Model fit has not converged")}));
            }
            messages.expect(MsgAnswer::Ok);
            EXPECT_FALSE(app.SaveProbabilities());
            EXPECT_EQ(messages.askedTexts().last(),
                      QStringLiteral("The last estimate has no valid selectivity curve. Nothing to save."));
            EXPECT_TRUE(messages.prompts().isEmpty());
        }
    }
}

TEST(SelPlotApp, RunMessagesAndNames)
{
    ScriptedMessageService::current().expect(MsgAnswer::Ok);
    ScriptedMessageService::current().expect(MsgAnswer::Ok);
    MxSelPlotApp::ShowRunError(2);
    MxSelPlotApp::ShowRunError(4);
    MxSelPlotApp::ShowRunError(0);
    EXPECT_EQ(ScriptedMessageService::current().askedTexts(),
              (QStringList{QStringLiteral("# Iterations has exceeded 200.\nModel fit has not converged"),
                           QStringLiteral("Parameter estimates out of range")}));
    EXPECT_EQ(MxSelPlotApp::GetModelName(4), QStringLiteral("Bi-modal"));
    EXPECT_EQ(MxSelPlotApp::GetModelName(5), QString());
    EXPECT_EQ(MxSelPlotApp::GetParameterName(2, 1), QStringLiteral("Sigma"));
    EXPECT_EQ(MxSelPlotApp::GetParameterName(2, 2), QString());
    EXPECT_EQ(MxSelPlotApp::GetParameterName(4, 4), QStringLiteral("w"));
}

TEST(SelPlotApp, WorkFileNumbers)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"45.5", true, 45.5}, {"45,5", true, 45.5}, {" 18.000 ", true, 18},
        {"1,234.5", false, 0},  // a digit grouping is not a decimal comma
        {"1,2,3", false, 0},    {"G1", false, 0},   {"", false, 0},
    };
    for (const Case& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(WorkFileNumber(QString::fromLatin1(c.text), ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

}  // namespace
