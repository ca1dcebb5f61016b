// The four small forms of the gear-selectivity program.
#include <array>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "charts/trends/Trend.h"
#include "core/base/LocaleSettings.h"
#include "selectivity/SelPlotApp.h"
#include "selectivity/ui/SelectivityDialogs.h"
#include "tests/selectivity/SelectivityData.h"
#include "tests/selectivity/WorkFiles.h"

using namespace trabex;

namespace {

// Searches every descendant of the form, not only its direct children, and returns the first exact
// match. The text must include the ampersand of the shortcut, so "OK" would not find "&OK". The
// form keeps ownership of the button, and a null return means no match, which callers check before
// clicking.
QAbstractButton* ButtonOf(const QWidget& form, const QString& text)
{
    for (QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// The five rows of a bi-modal fit, every "=" shown.
void ExpectBimodalRows(const TfrmParamEst& dialog, const std::array<const char*, 5>& values)
{
    const char* names[] = {"k1", "k2", "k3", "k4", "w"};
    // The row is streamed into each check because all five share the same lines; without it a
    // failure would not say which parameter was wrong.
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(dialog.ParameterName(row), QString::fromLatin1(names[row])) << row;
        EXPECT_EQ(dialog.ParameterValue(row), QString::fromLatin1(values[std::size_t(row)])) << row;
        EXPECT_TRUE(dialog.ParameterSignShown(row)) << row;
    }
}

// Fills the app's tables directly instead of reading a work file. The app's tables count gears and
// classes from 1 while the test data are zero-based, hence the "- 1" on each data index.
void LoadTwoGears(MxSelPlotApp& app)
{
    const CatchData data = TwoMeshData();
    app.ClassWidth = 2;
    for (int g = 1; g <= 2; ++g) {
        app.GearSizes.SetValue(g, data.sizes[g - 1]);
        app.IntensityFactors1.SetValue(g, 1);
        app.IntensityFactors2.SetValue(g, 1);
    }
    for (int c = 1; c <= int(data.midpoints.size()); ++c) {
        // The table takes the lower limit of a class, the data give its midpoint. With a class
        // width of 2 the limit lies 1 below, so a midpoint of 20 would be entered as 19. Changing
        // the width means changing this offset too.
        app.LengthClasses.SetValue(c, int(data.midpoints[c - 1]) - 1);
        for (int g = 1; g <= 2; ++g)
            app.Catches.SetValue(c, g, int(data.catches[g - 1][c - 1]));
    }
    // Taken only after the loop has entered the classes, so that the count covers them.
    app.ClassCount = app.GetLengthClassCount();
    app.SetFirstGear(1);
    app.SetLastGear(2);
}

TEST(SelectivityDialogs, ParameterDialogShowsTheModelsParameters)
{
    // The expected texts below have a decimal point, so the locale is fixed; under a comma locale
    // the same values would not match.
    ScopedLocaleSettings pinned(QStringLiteral("en_US"));
    MxSelPlotApp app;
    LoadTwoGears(app);
    app.RunEstimation();  // normal scale, the default model
    // An assertion rather than an expectation, since the estimates read below mean nothing after a
    // failed run.
    ASSERT_EQ(app.RunStatus, 0);
    {
        TfrmParamEst dialog(nullptr, app);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Parameter estimations"));
        EXPECT_EQ(dialog.ModelText(), QStringLiteral("Normal Scale"));
        EXPECT_EQ(dialog.IterationText(), QString::number(app.Engine.IterationCount()));
        EXPECT_EQ(dialog.ParameterName(0), QStringLiteral("k1"));
        // QString::number writes a point whatever the locale, which agrees with the dialog only
        // under the locale pinned above.
        EXPECT_EQ(dialog.ParameterValue(0),
                  QString::number(double(app.Engine.Estimates()[0]), 'f', 3));
        // The normal-scale model has two parameters, so the last three of the five rows must be
        // blank, their "=" included.
        for (int row = 2; row < 5; ++row) {
            EXPECT_EQ(dialog.ParameterName(row), QString()) << row;
            EXPECT_EQ(dialog.ParameterValue(row), QString()) << row;
            EXPECT_FALSE(dialog.ParameterSignShown(row)) << row;
        }
        EXPECT_TRUE(dialog.ParameterSignShown(1));
        // R 4.2 on the same catches: glm(cbind(n1, n2) ~ 0 + l + I(l^2),
        // binomial) has deviance 1.092054 on 5 df;
        // pchisq(1.092054, 5, lower.tail = FALSE) = 0.9548046.
        EXPECT_EQ(dialog.ParameterValue(0), QStringLiteral("4.204"));
        EXPECT_EQ(dialog.ParameterValue(1), QStringLiteral("0.676"));
        const char* statistics[3][2] = {
            {"Deviance", "1.092"}, {"Deg. freedom", "5"}, {"p-value", "0.954805"}};
        // The reference values are rounded differently by row: deviance 1.092054 shows as 1.092,
        // the p-value 0.9548046 as 0.954805.
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(dialog.StatisticName(row), QString::fromLatin1(statistics[row][0])) << row;
            EXPECT_EQ(dialog.StatisticValue(row), QString::fromLatin1(statistics[row][1])) << row;
        }
    }

    // No estimation runs here: model and estimates are put into the engine by hand, so this checks
    // the display of five rows apart from the fit.
    app.Engine.SetModelIndex(kBimodalModel);
    app.Engine.SetEstimates({5, 0.5, 6.5, 0.8, 0.25});
    ExpectBimodalRows(TfrmParamEst(nullptr, app), {"5.000", "0.500", "6.500", "0.800", "0.250"});
}

// A bi-modal run on the eight-mesh catches read from a work file (classes
// 10..49 of width 1, labels "4" to "7.5").  The reference is the curve the
// catches were generated from, (5, 0.5, 6.5, 0.8, 0.25); R optim (BFGS from
// the grid start, reltol 1e-10) ends at 4.999916, 0.499829, 6.499292,
// 0.800428, 0.250025.
TEST(SelectivityDialogs, ParameterDialogAfterABimodalRunOfAWorkFile)
{
    ScopedLocaleSettings pinned(QStringLiteral("en_US"));
    MxSelPlotApp app;
    ReadAndRun(app, WorkFileOf(EightMeshData(), "Eight"), kBimodalModel);
    EXPECT_EQ(app.GearCount, 8);
    EXPECT_EQ(app.GearLabels.GetValue(8), QStringLiteral("7.5"));
    // Classes 10 to 49 of width 1 make 49 - 10 + 1 = 40.
    EXPECT_EQ(app.GetLengthClassCount(), 40);
    EXPECT_EQ(app.LengthClasses.At(1), 10);
    ASSERT_EQ(app.RunStatus, 0);

    TfrmParamEst dialog(nullptr, app);
    EXPECT_EQ(dialog.ModelText(), QStringLiteral("Bi-modal"));
    // The third value is 6.499, not the generating 6.5, because the fit ends near 6.499292; the
    // other four round to the generating values at three decimals.
    ExpectBimodalRows(dialog, {"5.000", "0.500", "6.499", "0.800", "0.250"});
    EXPECT_EQ(dialog.StatisticName(1), QStringLiteral("Deg. freedom"));
}

// The bi-modal search climbs from 102 starts (the grid's, the one from the
// normal-scale fit, 100 of a design); on the six meshes of two modes the
// climb that won is not the grid's.  The dialog read "# iterations: 1",
// the fit that settled that climb's maximum.
TEST(SelectivityDialogs, ParameterDialogTellsWhatTheBimodalSearchDid)
{
    MxSelPlotApp app;
    ReadAndRun(app, WorkFileOf(TwoModeData(), "Two modes"), kBimodalModel);
    ASSERT_EQ(app.RunStatus, 0);
    {
        TfrmParamEst dialog(nullptr, app);
        EXPECT_EQ(dialog.StartsText(), QStringLiteral("102"));
        EXPECT_EQ(dialog.IterationText(), QString::number(app.Engine.IterationCount()));
        // The check above only compares the dialog with the engine and would pass if both said 1;
        // this bound makes sure the count is that of the search.
        EXPECT_GT(app.Engine.IterationCount(), 2);
    }
    // Another model climbs from one start: the row is not shown.
    ReadAndRun(app, WorkFileOf(TwoModeData(), "Two modes"), 1);
    ASSERT_EQ(app.RunStatus, 0);
    EXPECT_EQ(TfrmParamEst(nullptr, app).StartsText(), QString());
}

TEST(SelectivityDialogs, CutLevelFollowsTheScrollBarInTheLocale)
{
    ScopedLocaleSettings comma(QStringLiteral("de_DE"));
    TFrmCutLevel dialog(nullptr, 0.1);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set Cut level"));
    // The scroll bar works in hundredths, so a cut level of 0.1 stands at 10 and position 25 reads
    // as 0.25, written with a comma in this locale.
    EXPECT_EQ(dialog.CutScrollBar()->value(), 10);
    EXPECT_EQ(dialog.CutScrollBar()->singleStep(), 5);
    dialog.CutScrollBar()->setValue(25);
    EXPECT_EQ(dialog.CutEdit()->text(), QStringLiteral("0,25"));
    // Halves go to the even neighbour.
    EXPECT_EQ(TFrmCutLevel(nullptr, 0.125).CutScrollBar()->value(), 12);

    // Only what makes a number reaches the edit field.
    QTest::keyClick(dialog.CutEdit(), Qt::Key_A);
    EXPECT_EQ(dialog.CutEdit()->text(), QStringLiteral("0,25"));
    // The int casts give both pairs the same type, which the braced list needs in order to be
    // deduced.
    for (const auto& [text, result] : {std::pair{"&OK", int(TFrmCutLevel::Ok)},
                                       std::pair{"&Cancel", int(TFrmCutLevel::Cancel)}}) {
        // A new box for each button keeps the result of one pass from being seen in the next.
        TFrmCutLevel box(nullptr, 0.1);
        QAbstractButton* button = ButtonOf(box, QString::fromLatin1(text));
        ASSERT_NE(button, nullptr) << text;
        button->click();
        EXPECT_EQ(box.result(), result) << text;
    }
}

TEST(SelectivityDialogs, OptionsShowAndWriteBackTheExploreModelAndResiduals)
{
    auto trend = MxTrend::Create(nullptr);
    trend->SetFunctionType(8);
    trend->SetLnSSQ(true);
    MxSelPlotApp app;
    app.ResidualMode = 1;
    // The settings are made before the page is built, because the checks that follow expect it to
    // show them already.
    TfrmOptions page(nullptr, *trend, app);
    // Button ids start at 0 while the two curves are function types 7 and 8, so type 8 is id 1 and
    // id 0 is written back as 7.
    EXPECT_EQ(page.FittedCurve()->checkedId(), 1);
    EXPECT_EQ(page.SquareSum()->checkedId(), 1);
    EXPECT_EQ(page.ResidualMode()->checkedId(), 1);

    // All three groups go from 1 to 0, so an Apply that left one out would fail its check below.
    page.FittedCurve()->button(0)->setChecked(true);
    page.SquareSum()->button(0)->setChecked(true);
    page.ResidualMode()->button(0)->setChecked(true);
    page.Apply();
    EXPECT_EQ(trend->GetFunctionType(), 7);
    EXPECT_FALSE(trend->GetLnSSQ());
    EXPECT_EQ(app.ResidualMode, 0);
}

TEST(SelectivityDialogs, AboutBox)
{
    TfrmAbout about(nullptr);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Morvex Gear selectivity"));
    const QStringList lines = about.Text().split(QLatin1Char('\n'));
    // Stops the test before the indexed reads if the text is too short, since at() requires a
    // valid index.
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines.at(0), QStringLiteral(" "));
    EXPECT_EQ(lines.at(1), QStringLiteral("Non-linear maximum likelihood estimation of gear selectivity "
                                          "probabilities from 5 basic functions."));
    EXPECT_EQ(lines.at(3), QStringLiteral("This programme loads a text-file created by Morvex I "
                                          "(workfile.txt) or Morvex II (*.tbe) "));
    EXPECT_NE(ButtonOf(about, QStringLiteral("&Close")), nullptr);
}

}  // namespace
