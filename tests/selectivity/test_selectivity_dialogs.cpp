// The four small forms of the gear-selectivity program.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "charts/Trend.h"
#include "core/base/LocaleSettings.h"
#include "selectivity/SelPlotApp.h"
#include "selectivity/ui/SelectivityDialogs.h"
#include "tests/selectivity/SelectivityData.h"

using namespace trabex;

namespace {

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
        app.LengthClasses.SetValue(c, int(data.midpoints[c - 1]) - 1);
        for (int g = 1; g <= 2; ++g)
            app.Catches.SetValue(c, g, int(data.catches[g - 1][c - 1]));
    }
    app.ClassCount = app.GetLengthClassCount();
    app.SetFirstGear(1);
    app.SetLastGear(2);
}

TEST(SelectivityDialogs, ParameterDialogShowsTheModelsParameters)
{
    ScopedLocaleSettings pinned(QStringLiteral("en_US"));
    MxSelPlotApp app;
    LoadTwoGears(app);
    app.RunEstimation();  // normal scale, the default model
    ASSERT_EQ(app.RunStatus, 0);
    {
        TfrmParamEst dialog(nullptr, app);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Parameter estimations"));
        EXPECT_EQ(dialog.ModelText(), QStringLiteral("Normal Scale"));
        EXPECT_EQ(dialog.IterationText(), QString::number(app.Engine.IterationCount()));
        EXPECT_EQ(dialog.ParameterName(0), QStringLiteral("k1"));
        EXPECT_EQ(dialog.ParameterValue(0),
                  QString::number(double(app.Engine.Estimates()[0]), 'f', 3));
        for (int row = 2; row < 5; ++row) {
            EXPECT_EQ(dialog.ParameterName(row), QString()) << row;
            EXPECT_EQ(dialog.ParameterValue(row), QString()) << row;
            EXPECT_FALSE(dialog.ParameterSignShown(row)) << row;
        }
        EXPECT_TRUE(dialog.ParameterSignShown(1));
        EXPECT_EQ(dialog.StatisticName(0), MxSelPlotApp::GetStatisticName(0));
        EXPECT_FALSE(dialog.StatisticValue(0).isEmpty());
    }

    app.Engine.SetModelIndex(kBimodalModel);
    app.Engine.SetEstimates({5, 0.5, 6.5, 0.8, 0.25});
    TfrmParamEst bimodal(nullptr, app);
    const char* names[] = {"k1", "k2", "k3", "k4", "w"};
    const char* values[] = {"5.000", "0.500", "6.500", "0.800", "0.250"};
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(bimodal.ParameterName(row), QString::fromLatin1(names[row])) << row;
        EXPECT_EQ(bimodal.ParameterValue(row), QString::fromLatin1(values[row])) << row;
        EXPECT_TRUE(bimodal.ParameterSignShown(row)) << row;
    }
}

TEST(SelectivityDialogs, CutLevelFollowsTheScrollBarInTheLocale)
{
    ScopedLocaleSettings comma(QStringLiteral("de_DE"));
    TFrmCutLevel dialog(nullptr, 0.1);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set Cut level"));
    EXPECT_EQ(dialog.CutScrollBar()->value(), 10);
    EXPECT_EQ(dialog.CutScrollBar()->singleStep(), 5);
    dialog.CutScrollBar()->setValue(25);
    EXPECT_EQ(dialog.CutEdit()->text(), QStringLiteral("0,25"));
    // Halves go to the even neighbour.
    EXPECT_EQ(TFrmCutLevel(nullptr, 0.125).CutScrollBar()->value(), 12);
}

TEST(SelectivityDialogs, OptionsShowAndWriteBackTheExploreModelAndResiduals)
{
    auto trend = MxTrend::Create(nullptr);
    trend->SetFunctionType(8);
    trend->SetLnSSQ(true);
    MxSelPlotApp app;
    app.ResidualMode = 1;
    TfrmOptions page(nullptr, *trend, app);
    EXPECT_EQ(page.FittedCurve()->checkedId(), 1);
    EXPECT_EQ(page.SquareSum()->checkedId(), 1);
    EXPECT_EQ(page.ResidualMode()->checkedId(), 1);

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
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines.at(0), QStringLiteral(" "));
    EXPECT_EQ(lines.at(1), QStringLiteral("Non-linear maximum likelihood estimation of gear selectivity "
                                          "probabilities from 5 basic functions."));
    EXPECT_EQ(lines.at(3), QStringLiteral("This programme loads a text-file created by Morvex I "
                                          "(workfile.txt) or Morvex II (*.tbe) "));
}

}  // namespace
